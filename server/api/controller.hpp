#pragma once
// The RivivoroZodo protocol's controller under "api/v2/": the languages list, the
// configuration info, the check, the consistency report and the synonyms.
#include <chrono>
#include <cstddef>
#include <cstdint>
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
  http::response postConfigInfo(const http::request& r, http::exchange& x);
  http::response postCheck(const http::request& r, http::exchange& x);
  http::response postConsistencyReport(const http::request& r, http::exchange& x);
  http::response getSynonyms(const http::request& r, http::exchange& x);
};

}  // namespace VexStr::RivivoroZodo

namespace VexStr {

// Relayed configuration-info answers are kept this long, for this many language values.
inline constexpr std::chrono::seconds config_info_lifetime{600};
inline constexpr std::size_t config_info_cache_capacity = 64;

// The name of a synonym category ("" for a category without one).
const char16_t* synonym_category_name(std::uint32_t category);

// The API controllers of the program, for server_options.controllers.
api_controllers make_api_controllers(std::shared_ptr<http::object_mapper> mapper);

}  // namespace VexStr
