#include "tools/data_compiler/multiword.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <unordered_map>

#include "engine/lexicon/collection/collection_format.hpp"
#include "tools/data_compiler/hand_data.hpp"
#include "tools/data_compiler/text.hpp"

namespace data_compiler {

namespace cw = collection_writer;

unit_word_prefixes add_unit_expressions(const std::filesystem::path& file, lexicon& lex,
                                        std::size_t& readings) {
  unit_word_prefixes prefixes;
  for (const auto& row : read_rows(file)) {
    const auto words = row.empty() ? std::vector<std::string>{} : split(row[0], ' ');
    if (words.size() < 2 || row.size() != words.size() + 2 || row[1].empty() ||
        row[1].size() > 19) {
      std::string text;
      for (const auto& f : row) text += (text.empty() ? "" : "\t") + f;
      throw std::runtime_error(
          file.filename().string() +
          ": a row needs the expression, its MSD and a prefix per word: " + text);
    }
    std::string msd = row[1];
    msd.resize(19, '-');
    // Prepositional expressions name their governed case as the prepositions do.
    const std::string entry = msd[0] == 'D' ? row[0] + " (" + msd[3] + ")" : row[0];
    std::size_t l = lex.find(row[0], msd[0], entry);
    if (l == lexicon::npos) l = lex.lemma_of(row[0], msd[0], entry, "unit");
    readings += lex.add(l, row[0], msd);
    prefixes[row[0]] = std::vector<std::string>(row.begin() + 2, row.end());
  }
  return prefixes;
}

std::string unit_word_lemma(const std::string& word) {
  for (const char* name : {"$vejica", "$vezaj", "$posevnica"}) {
    if (lxt::collection::LemmaSpelling(name) == word) return name;
  }
  return word;
}

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// 0-based positions of gender, number and case by part of speech.
struct agreement {
  std::size_t gender = kNone, number = kNone, kase = kNone;
  bool any() const { return kase != kNone; }
};

agreement agreement_of(char pos) {
  switch (pos) {
    case 'S':
    case 'K':
    case 'E':
      return {2, 3, 4};
    case 'P':
    case 'Z':
      return {3, 4, 5};
    default:
      return {};
  }
}

bool same_or_free(char a, char b) { return a == b || a == '-' || b == '-'; }

// Whether a word's reading agrees in gender, number and case with one of the phrase's MSDs.
bool agrees(const std::string& word, const std::vector<std::string>& phrase) {
  const agreement w = agreement_of(word[0]);
  if (!w.any()) return true;
  for (const auto& p : phrase) {
    const agreement a = agreement_of(p[0]);
    if (!a.any()) return true;
    if (same_or_free(word[w.gender], p[a.gender]) && same_or_free(word[w.number], p[a.number]) &&
        same_or_free(word[w.kase], p[a.kase])) {
      return true;
    }
  }
  return false;
}

bool has_prefix(const std::string& msd, const std::string& prefix) {
  for (std::size_t i = 0; i < prefix.size() && i < msd.size(); ++i) {
    if (prefix[i] != '-' && prefix[i] != msd[i]) return false;
  }
  return true;
}

// A punctuation mark inside a unit ("namesto , da", written wrongly) stands for its pseudo-word.
bool is_word(const std::string& w) {
  if (unit_word_lemma(w) != w) return true;
  const auto t = to_u32(w);
  if (t.empty()) return false;
  for (char32_t c : t) {
    if (!is_upper(c) && !is_lower(c)) return false;
  }
  return true;
}

// The variables of a unit: number, case and gender of agreeing words, and one digit per
// further position that varies in the words of the phrase's own part of speech.
class variables {
 public:
  explicit variables(char part_of_speech) : pos_(part_of_speech) {}

  // The letters all the MSDs share, "-" where they differ, and variables where they vary
  // with the phrase.
  std::string template_of(const std::vector<std::string>& msds) {
    std::string t = msds.front();
    std::array<bool, 19> varies{};
    for (const auto& m : msds) {
      for (std::size_t i = 0; i < 19; ++i) varies[i] = varies[i] || m[i] != t[i];
    }
    for (std::size_t i = 0; i < 19; ++i) {
      if (varies[i]) t[i] = '-';
    }
    const agreement a = agreement_of(t[0]);
    if (a.any()) {
      if (varies[a.number]) t[a.number] = '0';
      if (varies[a.kase]) t[a.kase] = '1';
      if (varies[a.gender]) t[a.gender] = '2';
    }
    if (t[0] != pos_) return t;
    for (std::size_t i = 1; i < 18; ++i) {
      if (!varies[i] || (t[i] >= '0' && t[i] <= '2')) continue;
      auto it = further_.find(i);
      if (it == further_.end() && next_ <= '9') it = further_.emplace(i, next_++).first;
      if (it != further_.end()) t[i] = it->second;
    }
    return t;
  }

 private:
  char pos_;
  std::map<std::size_t, char> further_;
  char next_ = '3';
};

struct form_group {
  std::string form;
  std::vector<std::string> msds;
  std::vector<std::string> words;
};

class unit_builder {
 public:
  unit_builder(const lexicon& lex, const unit_word_prefixes& prefixes)
      : lex_(lex), prefixes_(prefixes) {
    for (std::size_t i = 0; i < lex.size(); ++i) {
      for (const auto& f : lex.lemmas()[i].forms) {
        if (f.form.find(' ') != std::string::npos) continue;
        by_form_[f.form].push_back({i, &f.msd});
        // Pseudo-words of punctuation are found by the mark a unit spells them with.
        if (const std::string_view mark = lxt::collection::LemmaSpelling(f.form); mark != f.form)
          by_form_[std::string(mark)].push_back({i, &f.msd});
      }
    }
  }

  void add(std::size_t i, cw::collection& c, unit_result& r) {
    const lemma_entry& l = lex_.lemmas()[i];
    if (l.forms.empty() || l.forms[0].form.find(' ') == std::string::npos) return;
    // MSDs that set the same agreement letters form one class: a template's variables give
    // the MSDs of one class ("kdor koli" is "Zz---i" from the analyser and "Zz-mei" by hand).
    std::map<std::string, std::vector<form_group>> classes;
    std::vector<form_group> all;
    for (const auto& f : l.forms) {
      if (f.form.find(' ') == std::string::npos) continue;
      const agreement a = agreement_of(f.msd[0]);
      std::string mask(1, f.msd[0]);
      for (std::size_t p : {a.gender, a.number, a.kase})
        mask += p != kNone && f.msd[p] != '-' ? 'x' : '-';
      for (auto* groups : {&classes[mask], &all}) {
        auto g = std::find_if(groups->begin(), groups->end(),
                              [&](const form_group& x) { return x.form == f.form; });
        if (g == groups->end()) g = groups->insert(groups->end(), {f.form, {}, split(f.form, ' ')});
        g->msds.push_back(f.msd);
      }
    }
    const std::size_t n = all[0].words.size();
    for (const auto& g : all) {
      bool words = g.words.size() == n;
      for (const auto& w : g.words) words = words && is_word(w);
      if (!words) return fail(r, l, "a form that is not a run of words: " + g.form);
    }
    std::vector<cw::unit> units;
    for (const auto& [mask, groups] : classes) {
      std::string why = units_of(l, groups, i, units);
      if (!why.empty()) return fail(r, l, why);
    }
    for (auto& u : units) c.entries[u.words[0].entry.value].units.push_back(std::move(u));
    r.units += units.size();
    ++r.lemmas;
    const bool strict = l.source == "unit" || l.source == "hand";
    for (const auto& g : all) r.forms.push_back({c.entries[i].text, g.form, n, g.msds, strict});
  }

 private:
  void fail(unit_result& r, const lemma_entry& l, const std::string& why) {
    r.problems.push_back("no unit for \"" + l.entry + "\": " + why);
  }

  // The units of one class of a lemma's forms; the reason when there are none.
  std::string units_of(const lemma_entry& l, const std::vector<form_group>& groups, std::size_t i,
                       std::vector<cw::unit>& units) const {
    const std::size_t n = groups[0].words.size();
    const auto prefix_it = prefixes_.find(l.lemma);
    const std::vector<std::string>* prefixes =
        prefix_it == prefixes_.end() ? nullptr : &prefix_it->second;
    std::vector<std::size_t> entries(n);
    std::vector<std::string> templates(n);
    variables vars(groups[0].msds[0][0]);
    bool inflects = false;
    for (std::size_t k = 0; k < n; ++k) {
      const std::string none;
      const std::string& prefix = prefixes && k < prefixes->size() ? (*prefixes)[k] : none;
      bool constant = true;
      for (const auto& g : groups) constant = constant && g.words[k] == groups[0].words[k];
      inflects = inflects || !constant;
      std::vector<std::string> kept;
      entries[k] = word_lemma(groups, k, prefix, !constant, kept);
      if (entries[k] == kNone) return "no reading for the word \"" + groups[0].words[k] + "\"";
      templates[k] = constant ? kept.front() : vars.template_of(kept);
      if (!constant) settle_free_letters(groups, k, entries[k], kept, templates[k]);
    }

    std::vector<std::string> wholes;
    if (inflects) {
      std::vector<std::string> all;
      for (const auto& g : groups) all.insert(all.end(), g.msds.begin(), g.msds.end());
      std::string whole = vars.template_of(all);
      // A variable no word binds stays free.
      for (char& ch : whole) {
        if (ch < '0' || ch > '9') continue;
        bool bound = false;
        for (const auto& t : templates) bound = bound || t.find(ch) != std::string::npos;
        if (!bound) ch = '-';
      }
      wholes.push_back(whole);
    } else {
      wholes = groups[0].msds;
    }
    for (const auto& whole : wholes) {
      cw::unit u;
      u.unit_code = cw::code::entry(i);
      u.msd = whole;
      for (std::size_t k = 0; k < n; ++k) {
        const auto first = to_u32(groups[0].words[k]);
        u.words.push_back(
            {cw::code::entry(entries[k]), is_upper(first[0]) ? 1u : 0u, templates[k]});
      }
      units.push_back(std::move(u));
    }
    return {};
  }

  // A letter left free where the word's readings differ outside agreement ("angleški" is
  // "Pvomein" and "Pvomeid") lets both readings make the same unit reading. Such a position
  // takes a letter every form has a reading for ("-" in a reading matches any letter).
  void settle_free_letters(const std::vector<form_group>& groups, std::size_t k, std::size_t lemma,
                           const std::vector<std::string>& kept, std::string& t) const {
    for (std::size_t i = 1; i < 18; ++i) {
      if (t[i] != '-') continue;
      for (const auto& candidate : kept) {
        const char letter = candidate[i];
        if (letter == '-') continue;
        bool every = true;
        for (const auto& g : groups) {
          bool has = false;
          for (const auto& [li, msd] : readings_of(g.words[k])) {
            has = has || (li == lemma && ((*msd)[i] == letter || (*msd)[i] == '-') &&
                          std::find(kept.begin(), kept.end(), *msd) != kept.end());
          }
          every = every && has;
        }
        if (every) {
          t[i] = letter;
          break;
        }
      }
    }
  }

  const std::vector<std::pair<std::size_t, const std::string*>>& readings_of(
      const std::string& form) const {
    static const std::vector<std::pair<std::size_t, const std::string*>> none;
    auto it = by_form_.find(form);
    if (it == by_form_.end()) it = by_form_.find(lowercase(form));
    return it == by_form_.end() ? none : it->second;
  }

  // The first lemma that has word k of every form with a reading that fits the prefix and
  // (for a word that inflects with the phrase) agrees with the form's MSDs; `kept` gets those
  // readings, those of the first form first.
  std::size_t word_lemma(const std::vector<form_group>& groups, std::size_t k,
                         const std::string& prefix, bool agreeing,
                         std::vector<std::string>& kept) const {
    for (const auto& [candidate, unused] : readings_of(groups[0].words[k])) {
      kept.clear();
      bool all = true;
      for (const auto& g : groups) {
        bool found = false;
        for (const auto& [li, msd] : readings_of(g.words[k])) {
          if (li != candidate || !has_prefix(*msd, prefix) || (agreeing && !agrees(*msd, g.msds)))
            continue;
          kept.push_back(*msd);
          found = true;
        }
        all = all && found;
        if (!all) break;
      }
      if (all) return candidate;
    }
    return kNone;
  }

  const lexicon& lex_;
  const unit_word_prefixes& prefixes_;
  std::unordered_map<std::string, std::vector<std::pair<std::size_t, const std::string*>>> by_form_;
};

}  // namespace

unit_result attach_units(const lexicon& lex, const unit_word_prefixes& prefixes,
                         cw::collection& c) {
  unit_result r;
  unit_builder b(lex, prefixes);
  for (std::size_t i = 0; i < lex.size(); ++i) b.add(i, c, r);
  return r;
}

}  // namespace data_compiler
