// The lexical weight of a reading, from the lexical weight list the analysis object read at
// construction (engine/analysis/rules/lexical_weights.hpp).
#include "engine/analysis/core/analysis.hpp"
#include "engine/lexicon/collection/collection.hpp"

std::int32_t PrAnaliza1::LookupLexicalWeight(std::int32_t entry, std::uint32_t msd) {
  if (collection == nullptr) return 0;
  // Every weight of the list fits 32 bits.
  return static_cast<std::int32_t>(lexical_weights.Weight(entry, collection->MsdString(msd)));
}
