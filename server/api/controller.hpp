#pragma once
// The RivivoroZodo protocol's controller under "api/v2/": the languages list and the check.
#include <cstddef>
#include <memory>

#include "server/core/app_components.hpp"
#include "server/core/router.hpp"

namespace VexStr::RivivoroZodo {

// The largest check request body; a larger one is answered 413.
inline constexpr std::size_t max_check_body = 1024 * 1024;
// The longest text a local check takes, in UTF-16 units; a longer one is answered 413.
inline constexpr std::size_t max_text_length = 10000;

class ApiController : public http::api_controller {
 public:
  explicit ApiController(std::shared_ptr<http::object_mapper> mapper);

  http::response getLanguages(const http::request& r, http::exchange& x);
  http::response postCheck(const http::request& r, http::exchange& x);
};

}  // namespace VexStr::RivivoroZodo

namespace VexStr {

// The API controllers of the program, for server_options.controllers.
api_controllers make_api_controllers(std::shared_ptr<http::object_mapper> mapper);

}  // namespace VexStr
