#pragma once
// The API documentation: the OpenAPI 3.0.0 document of the API controllers' endpoints,
// generated once from their descriptions and served at "api-docs/oas-3.0.0.json", and the
// documentation UI: its page at "swagger/ui" and its files at "swagger/{filename}".
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/core/router.hpp"

namespace VexStr::http {

struct document_info {
  std::string title;
  std::string description;
  std::string version;
  std::string contact_name;
  std::string contact_url;
};

// The paths of the controllers' endpoints, then those of `described` ({"endpoints":
// [{"method", "path", "operation"}...], "schemas": {...}}, may be null), whose schemas become
// the document's components.
json openapi_document(const std::vector<std::shared_ptr<api_controller>>& controllers,
                      const document_info& info, const json& described = json());

// The documentation UI's files, read into memory when made.
class documentation_resources {
 public:
  // The files, in the order they are registered.
  static const std::vector<std::string>& file_names();

  // No files: the UI page and its files are not served.
  documentation_resources() = default;
  // Every file of file_names() from folder; std::runtime_error "cannot read documentation
  // file <path>" when one cannot be read.
  explicit documentation_resources(const std::filesystem::path& folder);

  // Null when there is no such file.
  const std::string* find(std::string_view name) const;
  bool empty() const { return files_.empty(); }

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

// The folder of the documentation UI's files among the server's resources.
std::filesystem::path documentation_folder();

class documentation_controller : public api_controller {
 public:
  documentation_controller(std::shared_ptr<object_mapper> mapper,
                           const std::vector<std::shared_ptr<api_controller>>& controllers,
                           const document_info& info,
                           std::shared_ptr<const documentation_resources> resources = nullptr,
                           const json& described = json());

  const json& document() const { return document_; }

 private:
  json document_;
  std::shared_ptr<const documentation_resources> resources_;
};

}  // namespace VexStr::http
