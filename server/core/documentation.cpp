/*
 * Builds the OpenAPI document from the controllers' endpoints and serves it together with the
 * documentation UI. The document is assembled once, when the controller is made, and the UI's
 * files are read into memory before that, so requests only read state that no longer changes. The
 * routes are lambdas that answer from this stored data. Without UI files, the document is the one
 * thing served.
 */
#include "server/core/documentation.hpp"

#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platx/paths.hpp"

namespace VexStr::http {

namespace {

// OpenAPI names operations by lowercase method, so "POST" becomes "post". The cast to unsigned
// char is needed because tolower is undefined for negative values other than EOF.
std::string lower_method(std::string method) {
  for (char& ch : method) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return method;
}

// The UI page: the documentation UI over this server's own API document.
constexpr const char* ui_page = R"html(<!DOCTYPE html>
<html lang="en">
<head>
  <meta charset="utf-8">
  <title>Morvik Veskal Web Service</title>
  <link rel="stylesheet" href="swagger-ui.css">
  <link rel="icon" type="image/png" href="favicon-32x32.png" sizes="32x32">
  <link rel="icon" type="image/png" href="favicon-16x16.png" sizes="16x16">
</head>
<body>
  <div id="swagger-ui"></div>
  <script src="swagger-ui-bundle.js"></script>
  <script src="swagger-ui-standalone-preset.js"></script>
  <script>
    window.onload = function () {
      window.ui = SwaggerUIBundle({
        url: "../api-docs/oas-3.0.0.json",
        dom_id: "#swagger-ui",
        deepLinking: true,
        validatorUrl: null,
        presets: [SwaggerUIBundle.presets.apis, SwaggerUIStandalonePreset],
        plugins: [SwaggerUIBundle.plugins.DownloadUrl],
        layout: "StandaloneLayout"
      });
    };
  </script>
</body>
</html>
)html";

// Only the ending decides, so "swagger-ui.js.map" is sent as application/json and not as
// JavaScript. Names with none of these endings go out as plain bytes.
std::string_view content_type_of(std::string_view name) {
  auto ends = [&](std::string_view end) {
    return name.size() >= end.size() && name.substr(name.size() - end.size()) == end;
  };
  if (ends(".png")) return "image/png";
  if (ends(".html")) return "text/html; charset=utf-8";
  if (ends(".js")) return "application/javascript";
  if (ends(".css")) return "text/css";
  if (ends(".map")) return "application/json";
  return "application/octet-stream";
}

response file_response(std::string_view content_type, std::string body) {
  response r;
  r.headers.add("Content-Type", std::string(content_type));
  r.body = std::move(body);
  return r;
}

}  // namespace

json openapi_document(const std::vector<std::shared_ptr<api_controller>>& controllers,
                      const document_info& info, const json& described) {
  json doc = json::object();
  doc["openapi"] = "3.0.0";
  doc["info"] = {
      {"title", info.title}, {"description", info.description}, {"version", info.version}};
  if (!info.contact_name.empty())
    doc["info"]["contact"] = {{"name", info.contact_name}, {"url", info.contact_url}};
  json paths = json::object();
  for (const auto& c : controllers) {
    if (!c) continue;
    // Indexing creates the path's entry on first use, so two methods on one path end up side by
    // side in the same object.
    for (const endpoint& e : c->endpoints())
      paths["/" + e.path][lower_method(e.method)] =
          e.description.is_null() ? json::object() : e.description;
  }
  if (described.is_object()) {
    // Runs after the controllers, so an entry with the same path and method replaces theirs. An
    // entry that lacks path, method or operation makes at throw, and no document results.
    for (const json& e : described.value("endpoints", json::array()))
      paths["/" + e.at("path").get<std::string>()]
           [lower_method(e.at("method").get<std::string>())] = e.at("operation");
  }
  doc["paths"] = std::move(paths);
  if (described.is_object() && described.contains("schemas"))
    doc["components"] = {{"schemas", described["schemas"]}};
  return doc;
}

const std::vector<std::string>& documentation_resources::file_names() {
  static const std::vector<std::string> names = {"favicon-16x16.png",
                                                 "favicon-32x32.png",
                                                 "index.html",
                                                 "oauth2-redirect.html",
                                                 "swagger-ui-bundle.js",
                                                 "swagger-ui-bundle.js.map",
                                                 "swagger-ui-es-bundle-core.js",
                                                 "swagger-ui-es-bundle-core.js.map",
                                                 "swagger-ui-es-bundle.js",
                                                 "swagger-ui-es-bundle.js.map",
                                                 "swagger-ui-standalone-preset.js",
                                                 "swagger-ui-standalone-preset.js.map",
                                                 "swagger-ui.css",
                                                 "swagger-ui.css.map",
                                                 "swagger-ui.js",
                                                 "swagger-ui.js.map"};
  return names;
}

documentation_resources::documentation_resources(const std::filesystem::path& folder) {
  for (const std::string& name : file_names()) {
    const std::filesystem::path path = folder / name;
    std::ifstream in(path, std::ios::binary);
    // On Linux a directory can be opened as a stream, so the second test is what turns it away.
    if (!in || !std::filesystem::is_regular_file(path))
      throw std::runtime_error("cannot read documentation file " + path.string());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read documentation file " + path.string());
    files_.emplace(name, std::move(text));
  }
}

// The map's transparent comparison takes the string_view without building a string. The returned
// pointer stays good as long as this object does, since no method changes the files after
// construction.
const std::string* documentation_resources::find(std::string_view name) const {
  const auto it = files_.find(name);
  return it == files_.end() ? nullptr : &it->second;
}

std::filesystem::path documentation_folder() {
  return platx::paths::resources_dir("VexStr") / "oatpp-swagger" / "res";
}

// The initialiser list builds the document from the controllers passed in, so this controller's
// own endpoints, added in the body, are not listed.
documentation_controller::documentation_controller(
    std::shared_ptr<object_mapper> mapper,
    const std::vector<std::shared_ptr<api_controller>>& controllers, const document_info& info,
    std::shared_ptr<const documentation_resources> resources, const json& described)
    : api_controller(std::move(mapper), ""),
      document_(openapi_document(controllers, info, described)),
      resources_(std::move(resources)) {
  // The lambda holds this, so the controller must outlive every use of its endpoints.
  add_endpoint("GET", "api-docs/oas-3.0.0.json", json(),
               [this](const request&, exchange&) { return json_answer(200, document_); });
  // A null pointer and an empty set mean the same here: neither UI route is added.
  if (!resources_ || resources_->empty()) return;
  // The page's relative links resolve under /swagger/: "swagger-ui.css" goes to the endpoint
  // below, and "../api-docs/oas-3.0.0.json" to the one above.
  add_endpoint("GET", "swagger/ui", json(), [](const request&, exchange&) {
    return file_response("text/html; charset=utf-8", ui_page);
  });
  add_endpoint("GET", "swagger/{filename}", json(), [this](const request& r, exchange&) {
    const std::string& name = r.path_parameters.at("filename");
    // Looks the name up among the loaded files and not on disk, so a name outside file_names()
    // gives 404.
    const std::string* file = resources_->find(name);
    if (!file) throw error(404, "Not Found");
    return file_response(content_type_of(name), *file);
  });
}

}  // namespace VexStr::http
