#pragma once
// The descriptions of the API endpoints of the check protocol, the TinyMCE spellchecker and the
// inflection interface (summary, request body with examples, documented answer) and the
// schemas of their data types, as the OpenAPI document shows them. Kept in
// endpoint_descriptions.json.
#include <string_view>

#include "server/core/json_mapping.hpp"

namespace VexStr {

// {"endpoints": [{"name", "method", "path", "operation"}...], "schemas": {...}}
const http::json& api_descriptions();

// The OpenAPI operation object of the endpoint; std::out_of_range for a name not described.
const http::json& endpoint_description(std::string_view name);

}  // namespace VexStr
