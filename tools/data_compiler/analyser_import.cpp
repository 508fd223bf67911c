#include "tools/data_compiler/analyser_import.hpp"

#include <unordered_map>

namespace data_compiler {
namespace {

// Words derived inside the analyser (participles of verbs, possessive adjectives of
// names) become lemmas of their own, named by their masculine singular nominative.
struct derived_word {
  std::string base;
  std::string source;  // "pp" or "pos"
  std::vector<form_msd> forms;
};

bool nominative_masculine(const std::string& msd) {
  // Adjective layout: gender, number, case at letters 4-6, definiteness at 7.
  return msd.compare(3, 3, "mei") == 0 && msd[6] != 'd';
}

// The analyser writes the neuter singular nominative and accusative of an ordinal with a
// soft stem with the hard ending ("tretjo" for "tretje"): the form an MSD gets.
std::string form_for(const std::string& form, const std::string& msd) {
  const bool neuter_ordinal = msd.size() >= 5 && msd.compare(0, 4, "Kvse") == 0 &&
                              (msd[4] == 'i' || msd[4] == 't');
  if (!neuter_ordinal || form.size() < 2 || form.back() != 'o') return form;
  const std::string stem = form.substr(0, form.size() - 1);
  for (const char* soft : {"j", "c", "\u010d", "\u0161", "\u017e"}) {
    if (stem.ends_with(soft)) return stem + "e";
  }
  return form;
}

}  // namespace

import_result import_analyses(const std::vector<att_path>& paths, const import_tables& t,
                              lexicon& lex) {
  import_result r;
  std::vector<derived_word> derived;
  std::unordered_map<std::string, std::size_t> derived_index;

  for (const att_path& p : paths) {
    ++r.analyses;
    auto a = parse_analysis(p.analysis);
    if (!a) {
      r.malformed.push_back(p.form + "\t" + p.analysis);
      continue;
    }
    auto msds = t.tags.map_cached(a->tags);
    if (!msds) {
      r.unmapped.emplace(tag_string(a->tags), p.form + " = " + p.analysis);
      continue;
    }
    if (msds->empty()) {
      ++r.dropped;
      continue;
    }
    std::string lemma = a->lemma;
    std::string entry;
    if (const std::string* change = t.changes.find(a->tags, lemma)) {
      if (*change == "!drop") {
        ++r.dropped;
        continue;
      }
      if ((*change)[0] == '>') lemma = change->substr(1);
      if ((*change)[0] == '=') entry = change->substr(1);
    }
    if (entry.empty()) entry = lemma;
    // One preposition entry per governed case, named with it ("v (m)").
    if (a->tags[0] == "pr") entry += std::string(" (") + (*msds)[0][3] + ")";
    if (const std::string* letters = t.classes.find(a->tags, lemma)) {
      for (auto& m : *msds) apply_letters(m, *letters);
    }
    const bool participle = a->tags.size() > 3 && a->tags[0] == "vblex" && a->tags[3] == "pp";
    const bool possessive = !a->second_lemma.empty() && a->tags[0] == "np";
    if (participle || possessive) {
      const std::string source = participle ? "pp" : "pos";
      const std::string k = lemma + '\t' + source;
      auto [it, fresh] = derived_index.emplace(k, derived.size());
      if (fresh) derived.push_back({lemma, source, {}});
      for (auto& m : *msds) derived[it->second].forms.push_back({p.form, m});
      continue;
    }
    const std::size_t l = lex.lemma_of(lemma, (*msds)[0][0], entry, a->tags[0]);
    for (auto& m : *msds) r.readings += lex.add(l, form_for(p.form, m), m);
  }

  for (const derived_word& d : derived) {
    std::string name;
    for (const auto& f : d.forms) {
      if (nominative_masculine(f.msd)) {
        name = f.form;
        break;
      }
    }
    if (name.empty()) name = d.forms.front().form;
    // A participle names its verb ("pospravljen/5pospraviti").
    const std::string entry = d.source == "pp" ? name + "/5" + d.base : name;
    const std::size_t l = lex.lemma_of(name, 'P', entry, d.source);
    for (const auto& f : d.forms) r.readings += lex.add(l, f.form, f.msd);
  }
  return r;
}

}  // namespace data_compiler
