// Small lexicons for the tagger tests: a collection written by the collection writer, opened
// over its image with an MSD table of its own, and a Slovenian tagger over it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/lexicon/collection/collection_test_support.hpp"
#include "engine/lexicon/tagger/tagger.hpp"

namespace tagger_test {

using namespace collection_test;

// Builds a description word by word: entries by their text, readings by entry and MSD.
class lexicon_builder {
 public:
  lexicon_builder() { d_.lemmas = {Inflected("lema", {{"lema", {"Sozei---e"}}})}; }

  // The entry of `text` (made on first use).
  std::size_t entry(const std::string& text) {
    for (std::size_t i = 0; i < d_.entries.size(); ++i) {
      if (d_.entries[i].text == text) return i;
    }
    d_.entries.push_back(Entry(text, 0));
    return d_.entries.size() - 1;
  }
  // Adds readings {entry text, MSD} to a word form.
  lexicon_builder& word(const std::string& form,
                        const std::vector<std::pair<std::string, std::string>>& readings) {
    cw::word_form* f = nullptr;
    for (auto& existing : d_.words) {
      if (existing.word == form) f = &existing;
    }
    if (!f) f = &d_.words.emplace_back(cw::word_form{form, {}});
    for (const auto& [text, msd] : readings) f->readings.push_back(Reading(entry(text), msd));
    return *this;
  }
  cw::collection& description() { return d_; }

 private:
  cw::collection d_;
};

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
