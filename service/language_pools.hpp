#pragma once
// The engine objects of each registered language, kept between requests: one pool of
// spelling checkers and one of grammar checkers per primary language identifier, the lookup
// from a request's language name to them, and the idle collector that empties them.
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "engine/pipeline/front.hpp"
#include "server/core/garbage_collector.hpp"
#include "vantil/pool.hpp"

namespace VexOSX {

// The key both pools are used with.
inline constexpr std::int32_t pool_key = 0;

struct language_pools {
  const lxt::language_entry* entry = nullptr;  // not owned
  vantil::pool<lxt::spell_checker> spell_checkers;
  vantil::pool<lxt::gram_checker> gram_checkers;
};

// Keyed by the primary language identifier; filled before serving starts, then fixed.
using language_pools_map = std::map<std::uint16_t, language_pools>;
language_pools_map& all_language_pools();

// The record that serves a language name: its own primary language's, else the first
// registered one; null when none is registered.
language_pools* find_language_pools(std::string_view language);
// Only the record of the name's own primary language (grammar requests); null otherwise.
language_pools* find_exact_language_pools(std::string_view language);
// The primary identifier of a language name; 127 for a name the language-tag map lacks.
std::uint16_t primary_language_of(std::string_view language);

// Lends an object of the record's pool for one scope and gives it back at its end; builds a
// new one from the record's entry when the pool is empty.
template <class T>
class lent {
 public:
  lent(vantil::pool<T>& pool, std::unique_ptr<T> object)
      : pool_(pool), object_(std::move(object)) {}
  ~lent() {
    if (object_) pool_.push(pool_key, std::move(object_));
  }
  lent(const lent&) = delete;
  lent& operator=(const lent&) = delete;
  T& operator*() const { return *object_; }
  T* operator->() const { return object_.get(); }

 private:
  vantil::pool<T>& pool_;
  std::unique_ptr<T> object_;
};

lent<lxt::spell_checker> lend_spell_checker(language_pools& record);
lent<lxt::gram_checker> lend_gram_checker(language_pools& record);

// The service's idle collector: every request that uses the engine pings it; after 300
// seconds without one it deletes the idle objects of every record.
class garbage_collector : public VexStr::garbage_collector {
 public:
  garbage_collector();
  // Deletes every idle object of every record, in map order; lent objects are not touched.
  static void release_all();
};
garbage_collector& the_garbage_collector();

}  // namespace VexOSX
