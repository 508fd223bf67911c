// Small lexicons for the tagger tests: a collection written by the collection writer, opened
// over its image with an MSD table of its own, and a Slovenian tagger over it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/lexicon/collection_test_support.hpp"
#include "engine/lexicon/tagger.hpp"

namespace tagger_test {

using namespace collection_test;

struct tagged_lexicon {
  opened_ptr c;
  std::unique_ptr<PrOznacevalnikSL> tagger;

  explicit tagged_lexicon(const cw::collection& description, PrEndingEntry* endings = nullptr,
                          const PrFusedFormEntry* fused = nullptr)
      : c(Open(description, endings, fused)),
        tagger(std::make_unique<PrOznacevalnikSL>((*c).collection.get())) {}

  PrOznacevalnikSL* operator->() const { return tagger.get(); }
  std::string Msd(const PrReading& r) const { return Trimmed(c->MsdString(r.msd)); }

  // A reading as "entry text/MSD" (trailing "-" left out), with "@span" when it covers
  // more than one token.
  std::string Show(const PrReading& r) const {
    std::string s = Describe(*c, r);
    if (r.span != 1) s += "@" + std::to_string(r.span);
    return s;
  }
  std::vector<std::string> Show(const std::vector<PrReading>& readings) const {
    std::vector<std::string> out;
    for (const auto& r : readings) out.push_back(Show(r));
    return out;
  }
  // MSDs of readings, trailing "-" left out.
  std::vector<std::string> Msds(const std::vector<PrReading>& readings) const {
    std::vector<std::string> out;
    for (const auto& r : readings) out.push_back(Msd(r));
    return out;
  }
};

}  // namespace tagger_test
