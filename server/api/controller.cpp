#include "server/api/controller.hpp"

#include "server/api/dto.hpp"
#include "server/api/flexer.hpp"
#include "server/api/languages.hpp"
#include "server/api/tinymce.hpp"
#include "server/core/request_log.hpp"

namespace VexStr::RivivoroZodo {

namespace {

http::json answer_description(const char* summary, const char* schema) {
  http::json content = {{"application/json", {{"schema", {{"$ref", std::string("#/components/schemas/") + schema}}}}}};
  return {{"summary", summary}, {"responses", {{"200", {{"description", "OK"}, {"content", content}}}}}};
}

}  // namespace

ApiController::ApiController(std::shared_ptr<http::object_mapper> mapper) : api_controller(std::move(mapper), "api/v2/") {
  add_endpoint("GET", "languages", answer_description("Get a list of supported languages", "Language"),
               [this](const http::request& r, http::exchange& x) { return getLanguages(r, x); });
  http::json check = answer_description("Check a text for possible grammar issues", "CheckResult");
  check["requestBody"] = {{"content", {{"application/x-www-form-urlencoded", {{"schema", {{"type", "string"}}}}}}}};
  add_endpoint("POST", "check", std::move(check),
               [this](const http::request& r, http::exchange& x) { return postCheck(r, x); });
}

http::response ApiController::getLanguages(const http::request& r, http::exchange&) {
  log_request(r);
  return json_answer(200, DTO::to_json(*current_languages(r)));
}

}  // namespace VexStr::RivivoroZodo

namespace VexStr {

api_controllers make_api_controllers(std::shared_ptr<http::object_mapper> mapper) {
  api_controllers c;
  c.rivivorozodo = std::make_shared<RivivoroZodo::ApiController>(mapper);
  c.tinymce = std::make_shared<TinyMCE::ApiController>(mapper);
  c.flexer = std::make_shared<Flexer::ApiController>(std::move(mapper));
  return c;
}

}  // namespace VexStr
