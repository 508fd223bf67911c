#include "server/core/documentation.hpp"

#include <cctype>

namespace VexStr::http {

json openapi_document(const std::vector<std::shared_ptr<api_controller>>& controllers, const document_info& info) {
  json doc = json::object();
  doc["openapi"] = "3.0.0";
  doc["info"] = {{"title", info.title}, {"description", info.description}, {"version", info.version}};
  json paths = json::object();
  for (const auto& c : controllers) {
    if (!c) continue;
    for (const endpoint& e : c->endpoints()) {
      std::string method = e.method;
      for (char& ch : method) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      paths["/" + e.path][method] = e.description.is_null() ? json::object() : e.description;
    }
  }
  doc["paths"] = std::move(paths);
  return doc;
}

documentation_controller::documentation_controller(std::shared_ptr<object_mapper> mapper,
                                                   const std::vector<std::shared_ptr<api_controller>>& controllers,
                                                   const document_info& info)
    : api_controller(std::move(mapper), ""), document_(openapi_document(controllers, info)) {
  add_endpoint("GET", "api-docs/oas-3.0.0.json", json(),
               [this](const request&, exchange&) { return json_answer(200, document_); });
}

}  // namespace VexStr::http
