// The segment analysis of a whole sentence. Until the phrase search, clause combination and
// sentence assembly are built, it finds no analysis: it only starts the segment's property
// cache afresh and takes up a cancel request, so no segment gets a string.
#include "engine/analysis/core/analysis.hpp"
#include "engine/lexicon/collection/collection.hpp"

void PrAnaliza1::AnalyseSegment() {
  ResetPropertyCache();
  vantil::progress<unsigned long>* progress = collection != nullptr ? collection->progress() : nullptr;
  if (progress != nullptr && progress->cancel()) cancelled = 1;
}
