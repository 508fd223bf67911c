/*
 * Registers the handlers of the api/v2/ endpoints and creates the server's three API controllers
 * around one shared object mapper. Each table row ties an HTTP method and path to a member
 * function; the lambda registered for it later calls that member with the request and its
 * exchange.
 */
#include "server/api/controller.hpp"

#include "server/api/dto.hpp"
#include "server/api/endpoint_descriptions.hpp"
#include "server/api/flexer.hpp"
#include "server/api/languages.hpp"
#include "server/api/tinymce.hpp"
#include "server/core/request_log.hpp"

namespace VexStr::RivivoroZodo {

ApiController::ApiController(std::shared_ptr<http::object_mapper> mapper)
    : api_controller(std::move(mapper), "api/v2/") {
  using member = http::response (ApiController::*)(const http::request&, http::exchange&);
  const struct {
    const char* name;
    const char* method;
    const char* path;
    member run;
  } endpoints[] = {
      {"getLanguages", "GET", "languages", &ApiController::getLanguages},
      {"postConfigInfo", "POST", "configinfo", &ApiController::postConfigInfo},
      {"postCheck", "POST", "check", &ApiController::postCheck},
      {"postConsistencyReport", "POST", "x-consistencyReport",
       &ApiController::postConsistencyReport},
      {"getSynonyms", "GET", "synonyms/{language}/{term}", &ApiController::getSynonyms},
  };
  // The table is local to the constructor, so the lambda copies the member pointer. It keeps a
  // bare this, so the controller must outlive its registered endpoints.
  for (const auto& e : endpoints)
    add_endpoint(e.method, e.path, endpoint_description(e.name),
                 [this, run = e.run](const http::request& r, http::exchange& x) {
                   return (this->*run)(r, x);
                 });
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
  // Only the last user may move the mapper; moved earlier, it would reach the later controllers as
  // a null pointer.
  c.flexer = std::make_shared<Flexer::ApiController>(std::move(mapper));
  c.descriptions = api_descriptions();
  return c;
}

}  // namespace VexStr
