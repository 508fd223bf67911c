/*
 * Derives strip-and-add rules from a lemma's forms and applies them to other lemmas, working on
 * code points so that "š" counts as one letter.
 */
#include "tools/data_compiler/paradigm.hpp"

#include "tools/data_compiler/text.hpp"

namespace data_compiler {

std::vector<paradigm_rule> paradigm_of(const lemma_entry& l) {
  const auto lemma = to_u32(l.lemma);
  std::vector<paradigm_rule> out;
  out.reserve(l.forms.size());
  for (const auto& f : l.forms) {
    const auto form = to_u32(f.form);
    std::size_t common = 0;
    while (common < lemma.size() && common < form.size() && lemma[common] == form[common]) ++common;
    // "jezik" and "jezika" share five letters, giving strip 0 and add "a".
    out.push_back({lemma.size() - common, form.substr(common), f.msd});
  }
  return out;
}

std::u32string apply_rule(const std::u32string& lemma, const paradigm_rule& r) {
  // A rule that would strip the whole lemma yields an empty form, which inflect_like leaves out.
  if (r.strip >= lemma.size()) return {};
  return lemma.substr(0, lemma.size() - r.strip) + r.add;
}

std::vector<form_msd> inflect_like(const std::string& lemma, const lemma_entry& model) {
  const auto text = to_u32(lemma);
  std::vector<form_msd> out;
  for (const auto& r : paradigm_of(model)) {
    const auto form = apply_rule(text, r);
    if (!form.empty()) out.push_back({to_utf8(form), r.msd});
  }
  return out;
}

}  // namespace data_compiler
