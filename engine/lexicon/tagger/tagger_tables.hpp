// Static tables of the tagger's word analysis: the nonstandard endings of known words and
// the variant endings tried on known words. The rows live in data/tagger/*.tsv and are
// compiled into the engine by tools/tagger_tables.
#pragma once

#include <cstdint>

// One row of the nonstandard-ending table; the table ends with a row whose ending is null.
struct PrNonstandardEnding {
  const char* ending;       // entity text
  const char* replacement;  // may be empty
  const char* msd_prefix;   // a reading of the rewritten word must begin with it
  char marker;              // 19th MSD letter of the readings kept
  std::uint8_t early;       // 1: tried before the other rewrites
  std::uint8_t min_length;  // 0, or the shortest word (bytes) the row applies to
};

// One row of the variant-ending table; the table ends with a row whose ending is null.
struct PrVariantEnding {
  const char* ending;
  const char* replacement;
  const char* lemma_part;  // the lemma must contain it; null for any lemma
  const char* msd_prefix;
  char marker;
};

namespace lxt::tagging {

const PrNonstandardEnding* NonstandardEndings();
const PrVariantEnding* VariantEndings();

}  // namespace lxt::tagging
