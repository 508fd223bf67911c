/*
 * Parses the endpoint descriptions linked into the program as JSON text and looks up one
 * endpoint's operation by scanning them for its name.
 */
#include "server/api/endpoint_descriptions.hpp"

#include <stdexcept>
#include <string>

namespace VexStr {

extern const char endpoint_descriptions_text[];

const http::json& api_descriptions() {
  // Parsed on the first call only; the references handed out stay good until the program ends.
  static const http::json descriptions = http::json::parse(endpoint_descriptions_text);
  return descriptions;
}

const http::json& endpoint_description(std::string_view name) {
  for (const http::json& e : api_descriptions().at("endpoints"))
    if (e.at("name").get_ref<const std::string&>() == name) return e.at("operation");
  throw std::out_of_range("no description of endpoint " + std::string(name));
}

}  // namespace VexStr
