/*
 * Builds the service's objects in one constructor and keeps the current set in a process-wide
 * holder. Pools and the collector come first, then the mapper shared by controllers and
 * documentation, then the router, and last the connection handler with its interceptors. Objects
 * are passed on as they are created, so a new one must come after those it needs.
 */
#include "server/core/app_components.hpp"

#include <typeinfo>
#include <utility>

#include "server/core/shared_holder.hpp"
#include "veskal/version.hpp"

namespace VexStr {

AppComponents::AppComponents(const controller_factory& make_controllers,
                             std::chrono::nanoseconds idle_interval,
                             const std::filesystem::path& documentation_files) {
  detectors_.emplace(std::make_shared<detector_pool>());
  spell_checkers_.emplace(std::make_shared<spell_checker_pools>(engine_language_count));
  gram_checkers_.emplace(std::make_shared<gram_checker_pools>(engine_language_count));
  thesauri_.emplace(std::make_shared<thesaurus_pools>(engine_language_count));
  upstream_connections_.emplace(std::make_shared<upstream_pool>());
  collector_.emplace(
      std::make_shared<garbage_collector>(&garbage_collector::release_all, idle_interval));
  auto mapper =
      std::make_shared<http::object_mapper>(http::object_mapper::serializer_config{false});
  mapper_.emplace(mapper);

  // Without a factory all controllers are null; their components then stay empty and the router
  // gets only the documentation controller.
  const api_controllers c = make_controllers ? make_controllers(mapper) : api_controllers{};
  // For a polymorphic class typeid follows the pointer and gives the type of the object itself, so
  // null has to be ruled out first.
  if (c.flexer) flexer_.emplace(c.flexer, typeid(*c.flexer));
  if (c.rivivorozodo) rivivorozodo_.emplace(c.rivivorozodo, typeid(*c.rivivorozodo));
  if (c.tinymce) tinymce_.emplace(c.tinymce, typeid(*c.tinymce));

  auto info = std::make_shared<http::document_info>(http::document_info{
      "Morvik Veskal Web Service", "Grammar-proofing services for HTTP-based clients",
      veskal::version, "Morvik", "https://www.morvik.si/"});
  document_info_.emplace(info);
  auto resources = documentation_files.empty()
                       ? std::make_shared<http::documentation_resources>()
                       : std::make_shared<http::documentation_resources>(documentation_files);
  documentation_resources_.emplace(resources);
  // The controller list may contain nulls here, unlike the router's, where they are skipped.
  auto documentation = std::make_shared<http::documentation_controller>(
      mapper, std::vector{c.rivivorozodo, c.tinymce, c.flexer}, *info, resources, c.descriptions);
  documentation_.emplace(documentation);

  auto router = std::make_shared<http::router>();
  for (const auto& controller : {c.rivivorozodo, c.tinymce, c.flexer})
    if (controller) router->add_controller(controller);
  router->add_controller(documentation);
  router_.emplace(router);

  auto options = std::make_shared<http::allow_options_global>();
  options_interceptor_.emplace(options);
  auto cors = std::make_shared<ResponseInterceptor>();
  cors_interceptor_.emplace(cors);
  auto handler = std::make_shared<http::connection_handler>(router);
  handler->add_request_interceptor(options);
  handler->add_response_interceptor(cors);
  connection_handler_.emplace(handler);
}

AppComponents::~AppComponents() {
  // No endpoint may run while the components go away.
  if (connection_handler_) connection_handler_->get()->stop();
}

namespace {
shared_holder<AppComponents> holder;
}  // namespace

// The caller's reference moves into the holder. The destructor, which stops the connection
// handler, runs only when the last shared_ptr to the components is gone.
void set_app_components(std::shared_ptr<AppComponents> components) {
  holder.set(std::move(components));
}

}  // namespace VexStr
