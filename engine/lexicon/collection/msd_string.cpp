/*
 * Turns a code into its string through a collection, treating a null collection like an unknown
 * code.
 */
#include <stdexcept>

#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/msd.hpp"

namespace lxt {

const char* msd_string(PrZbirka0* collection, msd_code code) {
  const char* text = collection ? collection->MsdString(code) : nullptr;
  if (!text) throw std::invalid_argument("unknown MSD code");
  return text;
}

}  // namespace lxt
