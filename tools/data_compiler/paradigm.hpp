// A lemma's inflection as rules relative to the lemma text: each form is the lemma without
// its last `strip` letters followed by `add`. Lemmas that end alike can share the rules.
#pragma once

#include <string>
#include <vector>

#include "tools/data_compiler/lexicon.hpp"

namespace data_compiler {

struct paradigm_rule {
  std::size_t strip = 0;  // letters (code points) taken from the end of the lemma
  std::u32string add;
  std::string msd;
  bool operator==(const paradigm_rule&) const = default;
};

std::vector<paradigm_rule> paradigm_of(const lemma_entry& l);
// The form of a lemma under a rule; empty when the lemma is too short.
std::u32string apply_rule(const std::u32string& lemma, const paradigm_rule& r);
// The forms of a lemma inflected like a model lemma.
std::vector<form_msd> inflect_like(const std::string& lemma, const lemma_entry& model);

}  // namespace data_compiler
