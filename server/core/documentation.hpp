#pragma once
// The API documentation: the OpenAPI 3.0.0 document of the API controllers' endpoints,
// generated once from the descriptions the endpoints carry and served at
// "api-docs/oas-3.0.0.json".
#include <memory>
#include <string>
#include <vector>

#include "server/core/router.hpp"

namespace VexStr::http {

struct document_info {
  std::string title;
  std::string description;
  std::string version;
};

json openapi_document(const std::vector<std::shared_ptr<api_controller>>& controllers, const document_info& info);

class documentation_controller : public api_controller {
 public:
  documentation_controller(std::shared_ptr<object_mapper> mapper,
                           const std::vector<std::shared_ptr<api_controller>>& controllers, const document_info& info);

  const json& document() const { return document_; }

 private:
  json document_;
};

}  // namespace VexStr::http
