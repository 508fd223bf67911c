/*
 * Turns each lexicon lemma into one lemma record and one entry with the same index, which later
 * steps use to find them. Words are shared: a form that occurs under several lemmas is stored once
 * and collects a reading from each.
 */
#include "tools/data_compiler/collection_build.hpp"

#include <string_view>
#include <unordered_map>

#include "tools/data_compiler/text.hpp"

namespace data_compiler {

namespace cw = collection_writer;

std::uint8_t case_class(const std::string& lemma) {
  // Capitals are tested first, since such a word also starts with one. An empty lemma gives 0.
  if (all_capitals(lemma)) return 2;
  const auto t = to_u32(lemma);
  return !t.empty() && is_upper(t[0]) ? 1 : 0;
}

cw::collection build_collection(const lexicon& lex, std::uint32_t date) {
  cw::collection c;
  c.date = date;
  c.lemmas.reserve(lex.size());
  c.entries.reserve(lex.size());
  std::unordered_map<std::string, std::size_t> word_index;  // entity form -> word
  word_index.reserve(lex.size() * 8);
  for (std::size_t i = 0; i < lex.size(); ++i) {
    const lemma_entry& l = lex.lemmas()[i];
    cw::lemma rec;
    rec.kind = 0;
    rec.text = to_entity(l.lemma);
    rec.index_letter = l.pos;
    // Forms group their MSDs in the order the forms first come.
    std::unordered_map<std::string_view, std::size_t> group_of;
    std::vector<std::size_t> word_of;  // per group
    for (const auto& f : l.forms) {
      auto it = group_of.find(f.form);
      if (it == group_of.end()) {
        std::string form = to_entity(f.form);
        // Keyed by the entity form over all lemmas, unlike group_of, which starts afresh for each
        // lemma.
        auto [w, new_word] = word_index.emplace(form, c.words.size());
        if (new_word) c.words.push_back({form, {}});
        word_of.push_back(w->second);
        rec.forms.push_back({std::move(form), {}});
        it = group_of.emplace(f.form, rec.forms.size() - 1).first;
      }
      rec.forms[it->second].msds.push_back(f.msd);
      cw::reading r;
      r.entry = cw::code::entry(i);
      r.msd = f.msd;
      c.words[word_of[it->second]].readings.push_back(std::move(r));
    }
    c.lemmas.push_back(std::move(rec));

    cw::entry e;
    // A first MSD "Ggdn" turns napisati into "napisati+Gg"; without forms the part of speech
    // stands alone.
    e.text = to_entity(l.entry) + "+" +
             (l.forms.empty() ? std::string(1, l.pos) : l.forms[0].msd.substr(0, 2));
    if (l.induced) e.text += kInducedMark;
    e.class_bits = case_class(l.lemma);
    e.lemma = cw::code::lemma(i);
    c.entries.push_back(std::move(e));
  }
  return c;
}

}  // namespace data_compiler
