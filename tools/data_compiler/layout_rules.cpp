#include "tools/data_compiler/layout_rules.hpp"

#include <stdexcept>
#include <unordered_set>

#include "tools/data_compiler/tag_map.hpp"
#include "tools/data_compiler/text.hpp"

namespace data_compiler {

numeral_values numeral_values::load(std::istream& in, const std::string& name) {
  numeral_values v;
  for_each_row(in, [&](const std::vector<std::string>& f, int number) {
    if (f.size() != 2 || std::atoi(f[1].c_str()) <= 0) {
      throw std::runtime_error(name + ":" + std::to_string(number) +
                               ": a row needs a word and its value");
    }
    v.words_[f[0]] = std::atoi(f[1].c_str());
  });
  return v;
}

int numeral_values::value(std::string_view word) const {
  if (auto it = words_.find(std::string(word)); it != words_.end()) return it->second;
  for (std::size_t at = word.find("in"); at != std::string_view::npos;
       at = word.find("in", at + 1)) {
    const int left = value(word.substr(0, at));
    const int right = value(word.substr(at + 2));
    if (left > 0 && left < 10 && right >= 20) return left + right;
  }
  return 0;
}

namespace {

// Positions (0-based) of case, the definiteness letter and the animacy letter by part of
// speech, for the masculine singular accusative.
struct animacy_layout {
  int gender, number, kase, animacy;
};

bool layout_of(char pos, animacy_layout& l) {
  switch (pos) {
    case 'P':
      l = {3, 4, 5, 8};
      return true;
    case 'Z':
      l = {3, 4, 5, 12};
      return true;
    case 'K':
      l = {2, 3, 4, 9};
      return true;
    case 'S':
      l = {2, 3, 4, 7};
      return true;
    default:
      return false;
  }
}

// The animacy of a masculine singular accusative is that of the nominative when the
// forms agree (inanimate) and that of the genitive when they agree (animate).
std::size_t settle_animacy(lemma_entry& l) {
  animacy_layout at{};
  if (!layout_of(l.pos, at)) return 0;
  std::unordered_map<std::string, std::vector<std::string>> by_case;  // MSD without case -> forms
  auto masked = [&](std::string m, char kase) {
    m[static_cast<std::size_t>(at.kase)] = kase;
    m[static_cast<std::size_t>(at.animacy)] = '-';
    if (l.pos == 'P' || l.pos == 'K') m[6] = '-';
    return m;
  };
  bool any = false;
  for (const auto& f : l.forms) any |= f.msd.find(kAnimacyByForm) != std::string::npos;
  if (!any) return 0;
  for (const auto& f : l.forms) {
    const char c = f.msd[static_cast<std::size_t>(at.kase)];
    if (c == 'i' || c == 'r') by_case[masked(f.msd, c)].push_back(f.form);
  }
  std::size_t settled = 0;
  std::vector<form_msd> out;
  for (auto& f : l.forms) {
    const auto q = f.msd.find(kAnimacyByForm);
    if (q == std::string::npos) {
      out.push_back(std::move(f));
      continue;
    }
    ++settled;
    auto has = [&](char kase) {
      const auto it = by_case.find(masked(f.msd, kase));
      if (it == by_case.end()) return false;
      for (const auto& x : it->second) {
        if (x == f.form) return true;
      }
      return false;
    };
    const bool animate = l.pos != 'S' && has('r');
    const bool inanimate = l.pos != 'S' && has('i');
    if (animate) out.push_back({f.form, f.msd.substr(0, q) + 'd' + f.msd.substr(q + 1)});
    if (inanimate) out.push_back({f.form, f.msd.substr(0, q) + 'n' + f.msd.substr(q + 1)});
    if (!animate && !inanimate)
      out.push_back({f.form, f.msd.substr(0, q) + '-' + f.msd.substr(q + 1)});
  }
  l.forms = std::move(out);
  return settled;
}

// The analyser spells the neuter singular nominative and accusative of soft-stem
// adjectives in -ji with the hard ending ("zadnjo leto"); it is "-je" ("zadnje leto").
std::size_t respell_soft_neuters(lexicon& lex, std::size_t i) {
  lemma_entry& l = lex.at(i);
  if (l.pos != 'P' || !l.lemma.ends_with("ji")) return 0;
  std::size_t respelled = 0;
  for (auto& f : l.forms) {
    if (f.msd[3] == 's' && f.msd[4] == 'e' && (f.msd[5] == 'i' || f.msd[5] == 't') &&
        f.form.ends_with("jo")) {
      f.form.back() = 'e';
      ++respelled;
    }
  }
  if (respelled != 0) lex.reindex(i);
  return respelled;
}

}  // namespace

layout_counts settle_letters(lexicon& lex, const numeral_values& numerals) {
  layout_counts n;
  for (std::size_t i = 0; i < lex.size(); ++i) n.soft_neuters += respell_soft_neuters(lex, i);
  // Neuter singular nominatives of qualitative and relational adjectives: adverbs spelled
  // like them are manner adverbs.
  std::unordered_set<std::string> neuter;
  for (const auto& l : lex.lemmas()) {
    if (l.pos != 'P') continue;
    for (const auto& f : l.forms) {
      if ((f.msd[1] == 'k' || f.msd[1] == 'v') && f.msd.compare(2, 4, "osei") == 0)
        neuter.insert(f.form);
    }
  }
  const std::size_t count = lex.size();
  for (std::size_t i = 0; i < count; ++i) {
    lemma_entry& l = lex.at(i);
    if (l.forms.empty()) continue;
    n.animacy += settle_animacy(l);
    if (l.pos == 'S') {
      bool plural = true;
      for (const auto& f : l.forms) plural &= f.msd[3] == 'm';
      if (plural && l.forms.size() > 1) {
        ++n.plural_only;
        for (auto& f : l.forms) f.msd[8] = 'e';
      }
    }
    if (l.pos == 'K' && l.source == "num") {
      // A collective numeral in the neuter singular nominative and accusative governs the
      // genitive plural, as a cardinal of five does: "dvoje hlač", "troje vrat".
      for (auto& f : l.forms) {
        if (f.msd[1] == 'l' && f.msd[2] == 's' && f.msd[3] == 'e' &&
            (f.msd[4] == 'i' || f.msd[4] == 't')) {
          ++n.governing;
          f.msd[10] = 'm';
          f.msd[11] = 'r';
        }
      }
      const int v = numerals.value(l.lemma);
      if (v > 0) {
        ++n.numerals;
        l.entry += "'" + std::to_string(v);
        for (auto& f : l.forms) {
          if (f.msd[1] == 'g' && v >= 5 && (f.msd[4] == 'i' || f.msd[4] == 't') &&
              f.msd[3] == 'm') {
            ++n.governing;
            f.msd[3] = 'e';
            f.msd[10] = 'm';
            f.msd[11] = 'r';
          }
        }
      }
    }
    if (l.pos == 'D') {
      for (auto& f : l.forms) {
        if (f.form == "s" || f.form == "z" || f.form == "k" || f.form == "h") f.msd[5] = f.form[0];
      }
    }
    if (l.pos == 'R' && neuter.count(l.lemma)) {
      for (auto& f : l.forms) {
        if (f.msd[1] == 'p') {
          f.msd[1] = 'n';
          ++n.manner;
        }
      }
    }
    if (l.source == "vbser") {
      // The auxiliary is also the full verb "biti": the same forms with type "p" and no
      // aspect, after the auxiliary's readings.
      const std::size_t forms = l.forms.size();
      for (std::size_t k = 0; k < forms; ++k) {
        std::string m = lex.at(i).forms[k].msd;
        m[1] = 'p';
        m[14] = '-';
        n.auxiliary += lex.add(i, lex.at(i).forms[k].form, m);
      }
    }
    lex.reindex(i);
  }
  return n;
}

}  // namespace data_compiler
