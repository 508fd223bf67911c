#pragma once
// The inflection interface under "flexer/v1/": every lemma a word or phrase can belong to,
// with its paradigm, the matched meanings and the lemma's descriptions, in XML or JSON.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "server/api/inflection/paradigm_writer.hpp"
#include "server/core/router.hpp"

namespace VexStr::Flexer {

// The largest inflection request body; a larger one is answered 413.
inline constexpr std::size_t max_inflect_body = 1024 * 1024;
inline constexpr int max_lemmas = 512;
inline constexpr int max_meaning_codes = 8192;

// The lemmas of a lookup, each once, in first-seen order, with the union of their meanings in
// first-seen order. Lemma i's meanings are codes[offsets[i] .. offsets[i] + counts[i]).
std::vector<lemma_meanings> kept_lemmas(const std::int32_t* entries, const std::int32_t* offsets,
                                        const std::int32_t* counts, const std::uint32_t* codes,
                                        int count, int code_count);

class ApiController : public http::api_controller {
 public:
  explicit ApiController(std::shared_ptr<http::object_mapper> mapper);

  http::response postInflect(const http::request& r, http::exchange& x);
};

}  // namespace VexStr::Flexer
