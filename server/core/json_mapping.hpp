#pragma once
// JSON of the API data types. Data types are ordered JSON objects whose fields are null until
// set; the mapper leaves null fields out of what it writes and accepts fields in a body that
// a data type does not declare (readers simply ignore them).
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace VexStr::http {

using json = nlohmann::ordered_json;

class object_mapper {
 public:
  struct serializer_config {
    bool include_null_fields = false;
  };

  object_mapper() = default;
  explicit object_mapper(serializer_config config) : config_(config) {}

  std::string write(const json& value) const;
  // Raises std::invalid_argument with the parser's message on malformed text.
  json read(std::string_view text) const;

  static constexpr std::string_view content_type = "application/json";

 private:
  serializer_config config_;
};

// Object fields of JSON objects whose value is null, removed at every depth. Null items of
// arrays stay: they are values, not absent fields.
json without_null_fields(const json& value);

// A field of a data type: absent and null both read as no value; a value of another type
// raises std::invalid_argument naming the field.
template <class T>
std::optional<T> get_field(const json& object, const char* name) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return std::nullopt;
  try {
    return it->template get<T>();
  } catch (const nlohmann::json::exception&) {
    throw std::invalid_argument(std::string("invalid value of field \"") + name + "\"");
  }
}

template <class T>
void set_field(json& object, const char* name, const std::optional<T>& value) {
  if (value)
    object[name] = *value;
  else
    object[name] = nullptr;
}

}  // namespace VexStr::http
