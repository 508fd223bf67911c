#pragma once
// The languages a client may check: those of the upstream server, then the engine's own that
// the upstream list lacks. The list is built at most once every 600 seconds.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "server/api/dto.hpp"
#include "server/api/language.hpp"
#include "server/core/http.hpp"

namespace VexStr {

using language_list = std::vector<RivivoroZodo::DTO::Language>;

struct languages_cache {
  std::mutex mutex;
  std::shared_ptr<const language_list> list;
  std::int64_t expiry_us = 0;  // system clock; the list is valid before it
};
languages_cache& the_languages_cache();

inline constexpr std::chrono::seconds languages_lifetime{600};

// The cached list, refreshed when it has expired. The upstream request is made without the
// cache's lock held, so a slow upstream server holds up no request that finds a valid list.
std::shared_ptr<const language_list> current_languages(const http::request& r);

// The engine's languages appended to an upstream list, named in the request's language.
void add_engine_languages(language_list& list, language_id request_language);

}  // namespace VexStr
