#include "server/core/json_mapping.hpp"

namespace VexStr::http {

json without_null_fields(const json& value) {
  if (value.is_object()) {
    json out = json::object();
    for (auto it = value.begin(); it != value.end(); ++it)
      if (!it.value().is_null()) out[it.key()] = without_null_fields(it.value());
    return out;
  }
  if (value.is_array()) {
    json out = json::array();
    for (const json& item : value) out.push_back(without_null_fields(item));
    return out;
  }
  return value;
}

std::string object_mapper::write(const json& value) const {
  // Invalid UTF-8 in a text becomes U+FFFD rather than failing the whole answer.
  if (config_.include_null_fields)
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
  return without_null_fields(value).dump(-1, ' ', false, json::error_handler_t::replace);
}

json object_mapper::read(std::string_view text) const {
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    // Syntax errors and numbers out of range ("1E400") alike: the text is not a document.
    throw std::invalid_argument(e.what());
  }
}

}  // namespace VexStr::http
