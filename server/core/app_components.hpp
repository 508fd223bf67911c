#pragma once
// The server's long-lived objects, built in order and registered by type in the component
// registry; destroying them stops the connection handler first and then withdraws them in
// the reverse order.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "server/core/component_registry.hpp"
#include "server/core/connection_handler.hpp"
#include "server/core/documentation.hpp"
#include "server/core/engine_objects.hpp"
#include "server/core/garbage_collector.hpp"
#include "server/core/interceptors.hpp"
#include "server/core/json_mapping.hpp"
#include "server/core/router.hpp"

namespace VexStr {

// The API controllers, each built with the shared object mapper; any may be absent.
struct api_controllers {
  std::shared_ptr<http::api_controller> rivivorozodo;  // "api/v2/"
  std::shared_ptr<http::api_controller> tinymce;       // "tinymce/v4/"
  std::shared_ptr<http::api_controller> flexer;        // "flexer/v1/"
  // Descriptions and schemas the API document lists (see http::openapi_document); may be null.
  http::json descriptions;
};
using controller_factory = std::function<api_controllers(std::shared_ptr<http::object_mapper>)>;

class AppComponents {
 public:
  // documentation_files: the folder of the documentation UI's files; empty: no UI.
  explicit AppComponents(
      const controller_factory& make_controllers = {},
      std::chrono::nanoseconds idle_interval = garbage_collector::server_idle_interval,
      const std::filesystem::path& documentation_files = {});
  ~AppComponents();
  AppComponents(const AppComponents&) = delete;
  AppComponents& operator=(const AppComponents&) = delete;

 private:
  template <class T>
  using entry = std::optional<component<T>>;

  entry<detector_pool> detectors_;
  entry<spell_checker_pools> spell_checkers_;
  entry<gram_checker_pools> gram_checkers_;
  entry<thesaurus_pools> thesauri_;
  entry<upstream_pool> upstream_connections_;
  entry<garbage_collector> collector_;
  entry<http::object_mapper> mapper_;
  entry<http::api_controller> flexer_;
  entry<http::api_controller> rivivorozodo_;
  entry<http::api_controller> tinymce_;
  entry<http::document_info> document_info_;
  entry<http::documentation_resources> documentation_resources_;
  entry<http::documentation_controller> documentation_;
  entry<http::router> router_;
  entry<http::allow_options_global> options_interceptor_;
  entry<ResponseInterceptor> cors_interceptor_;
  entry<http::connection_handler> connection_handler_;
};

// The process-wide holder; replacing it releases the replaced components.
void set_app_components(std::shared_ptr<AppComponents> components);

}  // namespace VexStr
