#pragma once
// The pools of engine objects that the server lends to requests: one pool of language
// detectors, and per loaded engine language one pool each of spelling checkers, grammar
// checkers and thesauri, plus the pool of upstream connections. Every pool is used with the
// key 0, but for the checkers of short texts (see short_text_pool_key).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "engine/pipeline/front.hpp"
#include "vantil/http/connection.hpp"
#include "vantil/pool.hpp"

namespace VexStr {

using detector_object = lxt::detector;
using spell_checker_object = lxt::spell_checker;
using gram_checker_object = lxt::gram_checker;
using thesaurus_object = lxt::thesaurus;
using http_connection_object = http_connection;

// The key every server pool is used with.
inline constexpr std::int32_t pool_key = 0;
// Grammar and spell checkers of short texts wait under a key of their own, so that a burst of
// long checks taking every idle checker never leaves a short check to build one.
inline constexpr std::int32_t short_text_pool_key = 1;

// One pool per position of the engine's loaded-language list.
template <class T>
class pool_array {
 public:
  explicit pool_array(std::size_t count)
      : count_(count), pools_(std::make_unique<vantil::pool<T>[]>(count)) {}

  std::size_t size() const noexcept { return count_; }
  // Raises std::out_of_range for a position the engine does not have.
  vantil::pool<T>& at(std::ptrdiff_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= count_)
      throw std::out_of_range("no pool for this language");
    return pools_[static_cast<std::size_t>(index)];
  }
  void clear() {
    for (std::size_t i = 0; i < count_; ++i) pools_[i].clear();
  }

 private:
  std::size_t count_;
  std::unique_ptr<vantil::pool<T>[]> pools_;
};

using detector_pool = vantil::pool<detector_object>;
using spell_checker_pools = pool_array<spell_checker_object>;
using gram_checker_pools = pool_array<gram_checker_object>;
using thesaurus_pools = pool_array<thesaurus_object>;
using upstream_pool = vantil::pool<http_connection_object>;

// Languages the engine loads: the Slovenian pair.
inline constexpr std::size_t engine_language_count = 1;

}  // namespace VexStr
