/*
 * Answers lexeme property lookups from a hash table with open addressing and asks the collection
 * on a miss. A slot is live only while its generation equals the cache's, so Reset empties the
 * table by stepping one number. Reset has to come before the first Lookup on a default cache,
 * whose generation is 0 like that of its unused slots.
 */
#include "engine/analysis/core/property_cache.hpp"

#include "engine/lexicon/collection/collection.hpp"

namespace {

lexeme_properties ask(std::uint32_t code, PrZbirka0* collection) {
  lexeme_properties p;
  if (collection != nullptr) {
    collection->LexemeInfo(code, &p.value1, &p.byte1, &p.byte2, &p.value2, &p.value3, &p.value4);
  }
  return p;
}

}  // namespace

property_cache::property_cache(std::uint32_t generation) : slots_(slots), generation_(generation) {}

void property_cache::Reset() {
  if (++generation_ == 0) {
    // After the wrap an old slot could match a number used again, so all go back to 0, which Reset
    // never leaves as the current generation.
    for (slot& s : slots_) s.generation = 0;
    generation_ = 1;
  }
  fill_ = 0;
}

const lexeme_properties& property_cache::Lookup(std::uint32_t code, PrZbirka0* collection) {
  int i = SlotOf(code);
  // The probe ends because the fill limit of 6144 leaves at least 2048 of the 8192 slots free.
  while (slots_[static_cast<std::size_t>(i)].generation == generation_) {
    const slot& s = slots_[static_cast<std::size_t>(i)];
    if (s.code == code) return s.properties;
    i = (i + 1) % slots;
  }
  return Fill(code, i, collection);
}

const lexeme_properties& property_cache::Fill(std::uint32_t code, int index,
                                              PrZbirka0* collection) {
  if (static_cast<std::int32_t>(code) <= 0) {
    scratch_ = lexeme_properties{};
    return scratch_;
  }
  if (fill_ < fill_limit) {
    slot& s = slots_[static_cast<std::size_t>(index)];
    s.code = code;
    s.generation = generation_;
    s.properties = ask(code, collection);
    ++fill_;
    return s.properties;
  }
  scratch_ = ask(code, collection);
  return scratch_;
}
