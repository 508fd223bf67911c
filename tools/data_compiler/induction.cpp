#include "tools/data_compiler/induction.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "tools/data_compiler/paradigm.hpp"
#include "tools/data_compiler/text.hpp"

namespace data_compiler {
namespace {

struct model {
  char pos = 0;
  bool capital = false;
  std::vector<paradigm_rule> rules;
  std::vector<std::pair<std::size_t, std::u32string>> shapes;  // distinct (strip, add)
  std::size_t support = 0;                                     // analyser lemmas with it
};

std::string signature_of(char pos, bool capital, const std::vector<paradigm_rule>& rules) {
  std::vector<std::string> parts;
  for (const auto& r : rules)
    parts.push_back(std::to_string(r.strip) + to_utf8(r.add) + "/" + r.msd);
  std::sort(parts.begin(), parts.end());
  std::string s(1, pos);
  s += capital ? 'C' : 'c';
  for (const auto& p : parts) s += "|" + p;
  return s;
}

bool is_vowel(char32_t c) { return c == U'a' || c == U'e' || c == U'i' || c == U'o' || c == U'u'; }

bool letters_only(const std::u32string& w) {
  for (char32_t c : w) {
    if (!is_upper(c) && !is_lower(c)) return false;
  }
  return !w.empty();
}

char32_t without_mark(char32_t c) {
  switch (c) {
    case U'č':
    case U'ć':
      return U'c';
    case U'š':
      return U's';
    case U'ž':
      return U'z';
    case U'đ':
      return U'd';
    default:
      return c;
  }
}

// The text with its letters small and their marks dropped; false when it had none.
bool marks_dropped(std::u32string& w) {
  bool any = false;
  for (char32_t& c : w) {
    c = lower(c);
    const char32_t plain = without_mark(c);
    any |= plain != c;
    c = plain;
  }
  return any;
}

}  // namespace

std::unordered_set<std::string> function_word_forms(const lexicon& lex) {
  std::unordered_set<std::string> words;
  for (const auto& l : lex.lemmas()) {
    // Closed classes and the auxiliary: the words a look-alike would shadow in every rule.
    const bool closed = l.pos == 'D' || l.pos == 'V' || l.pos == 'Z' || l.pos == 'L';
    if (l.induced || !(closed || (l.pos == 'G' && l.lemma == "biti"))) continue;
    for (const auto& f : l.forms) words.insert(lowercase(f.form));
  }
  return words;
}

listed_word_filter::listed_word_filter(const hunspell_dictionary& known, const lexicon& lex) {
  auto know = [&](const std::string& form) {
    if (!known_.insert(form).second) return;
    std::u32string plain = to_u32(form);
    if (marks_dropped(plain)) unmarked_.insert(plain);
  };
  for (const auto& f : known.forms) know(f);
  for (const auto& l : lex.lemmas()) {
    for (const auto& f : l.forms) know(f.form);
  }
  for (const auto& form : function_word_forms(lex)) {
    const std::u32string f = to_u32(form);
    function_words_.insert(f);
    for (std::size_t i = 0; i < f.size(); ++i) {
      function_dropped_.insert(f.substr(0, i) + f.substr(i + 1));
      std::u32string changed = f;
      changed[i] = U'*';
      function_changed_.insert(changed);
    }
  }
}

bool listed_word_filter::near_function_word(const std::u32string& w) const {
  if (function_dropped_.count(w)) return true;  // a letter added to a function word
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (function_words_.count(w.substr(0, i) + w.substr(i + 1))) return true;  // one dropped
    std::u32string changed = w;
    changed[i] = U'*';
    if (function_changed_.count(changed)) return true;
    if (i + 1 < w.size()) {
      std::u32string swapped = w;
      std::swap(swapped[i], swapped[i + 1]);
      if (function_words_.count(swapped)) return true;
    }
  }
  return false;
}

listed_word_filter::verdict listed_word_filter::judge(const std::string& word) const {
  if (known_.count(word)) return verdict::known;
  const std::u32string w = to_u32(word);
  if (!w.empty() && is_lower(w[0]) && known_.count(capitalised(word))) return verdict::small_name;
  std::u32string plain = w;
  if (!marks_dropped(plain) && unmarked_.count(plain)) return verdict::marks_dropped;
  if (!w.empty() && is_lower(w[0]) && near_function_word(w)) return verdict::near_function_word;
  return verdict::admitted;
}

induction_counts induce_lemmas(const hunspell_dictionary& dictionary, lexicon& lex,
                               const induction_settings& settings) {
  induction_counts n;
  std::unordered_set<std::string> known, analysed;
  for (const auto& l : lex.lemmas()) {
    for (const auto& f : l.forms) {
      known.insert(f.form);
      if (!l.induced) analysed.insert(f.form);
    }
  }
  const std::unordered_set<std::string> attested(dictionary.forms.begin(), dictionary.forms.end());

  // Paradigms of the analyser's inflected lemmas, found by the ending they need.
  std::vector<model> models;
  std::unordered_map<std::string, std::size_t> by_signature;
  std::unordered_map<std::u32string, std::vector<std::size_t>> by_ending;
  std::size_t longest = 0;
  for (const auto& l : lex.lemmas()) {
    if (l.induced || (l.pos != 'S' && l.pos != 'P' && l.pos != 'G') || l.forms.size() < 2) continue;
    if (l.source != "n" && l.source != "np" && l.source != "adj" && l.source != "vblex") continue;
    const auto lemma = to_u32(l.lemma);
    if (!letters_only(lemma)) continue;
    auto rules = paradigm_of(l);
    std::size_t strip = 0;
    for (const auto& r : rules) strip = std::max(strip, r.strip);
    if (strip + 1 > lemma.size()) continue;
    const bool capital = is_upper(lemma[0]);
    const auto sig = signature_of(l.pos, capital, rules);
    auto [it, fresh] = by_signature.emplace(sig, models.size());
    if (fresh) {
      model m;
      m.pos = l.pos;
      m.capital = capital;
      for (const auto& r : rules) {
        const std::pair<std::size_t, std::u32string> shape{r.strip, r.add};
        if (std::find(m.shapes.begin(), m.shapes.end(), shape) == m.shapes.end())
          m.shapes.push_back(shape);
      }
      m.rules = std::move(rules);
      models.push_back(std::move(m));
    }
    ++models[it->second].support;
    const auto ending = lemma.substr(lemma.size() - strip - 1);
    auto& list = by_ending[ending];
    if (std::find(list.begin(), list.end(), it->second) == list.end()) list.push_back(it->second);
    longest = std::max(longest, ending.size());
  }

  // A common noun whose forms are also those of an adjective or a verb needs one of its dual
  // or plural dative, locative or instrumental forms attested: "lanska", "lanske", "lanski"
  // are an adjective's forms ("lanskega" is there), "počutita", "počutite", "počutiti" a
  // verb's ("počutil"), "robova", "robove" the plural of "rob" ("robovih"); a noun's "-ah",
  // "-am", "-ama", "-ami" are none of these. A noun without such a look-alike ("moka") needs
  // no plural.
  auto has = [&](const std::u32string& form) { return attested.count(to_utf8(form)) > 0; };
  auto looks_like_other_words = [&](const std::u32string& lemma) {
    if (lemma.size() < 3 || !is_vowel(lemma.back())) return false;
    const auto stem = lemma.substr(0, lemma.size() - 1);
    const auto before = lemma.substr(0, lemma.size() - 2);
    const char32_t last = lemma[lemma.size() - 2];
    return has(stem + U"ega") || has(stem + U"emu") || has(stem + U"ih") ||
           (last == U't' && has(before + U"l")) || (last == U'l' && has(before + U"ti"));
  };
  auto shows_plural_case = [&](const model& m, const std::u32string& stem) {
    if (m.pos != 'S' || m.capital || !looks_like_other_words(stem)) return true;
    for (const auto& r : m.rules) {
      if ((r.msd[3] != 'm' && r.msd[3] != 'd') ||
          (r.msd[4] != 'd' && r.msd[4] != 'm' && r.msd[4] != 'o'))
        continue;
      const auto form = apply_rule(stem, r);
      if (!form.empty() && has(form)) return true;
    }
    return false;
  };

  // The best paradigm for a word taken as a lemma, or models.size().
  auto best_model = [&](const std::u32string& stem) {
    const bool capital = is_upper(stem[0]);
    std::size_t best = models.size();
    double best_share = 0;
    std::size_t best_ending = 0;
    for (std::size_t k = std::min(longest, stem.size() - 1); k >= 1; --k) {
      const auto it = by_ending.find(stem.substr(stem.size() - k));
      if (it == by_ending.end()) continue;
      for (std::size_t id : it->second) {
        const model& m = models[id];
        if (m.capital != capital || m.shapes.size() < settings.min_shapes) continue;
        std::size_t found = 0, missing = 0;
        const auto allowed =
            static_cast<std::size_t>(static_cast<double>(m.shapes.size()) * (1 - settings.share));
        for (const auto& [strip, add] : m.shapes) {
          const auto form = apply_rule(stem, {strip, add, {}});
          if (!form.empty() && attested.count(to_utf8(form))) {
            ++found;
          } else if (++missing > allowed) {
            break;
          }
        }
        if (missing > allowed || found < std::min(settings.min_found, m.shapes.size())) continue;
        if (!shows_plural_case(m, stem)) continue;
        const double share = static_cast<double>(found) / static_cast<double>(m.shapes.size());
        const bool better =
            best == models.size() || k > best_ending ||
            (k == best_ending &&
             (share > best_share || (share == best_share && m.support > models[best].support)));
        if (better) {
          best = id;
          best_share = share;
          best_ending = k;
        }
      }
    }
    return best;
  };

  // The feminine noun paradigm in -a that fits a lemma best by its ending, or models.size().
  auto feminine_model = [&](const std::u32string& lemma) {
    for (std::size_t k = std::min(longest, lemma.size() - 1); k >= 1; --k) {
      const auto it = by_ending.find(lemma.substr(lemma.size() - k));
      if (it == by_ending.end()) continue;
      std::size_t best = models.size();
      for (std::size_t id : it->second) {
        const model& m = models[id];
        const bool feminine =
            m.pos == 'S' && !m.capital &&
            std::all_of(m.rules.begin(), m.rules.end(),
                        [](const paradigm_rule& r) { return r.msd[2] == 'z'; }) &&
            std::any_of(m.rules.begin(), m.rules.end(), [&](const paradigm_rule& r) {
              return r.msd.compare(3, 2, "ei") == 0 && apply_rule(lemma, r) == lemma;
            });
        if (feminine && (best == models.size() || m.support > models[best].support)) best = id;
      }
      if (best != models.size()) return best;
    }
    return models.size();
  };
  auto induce = [&](const std::u32string& lemma, const model& m) {
    const std::string name = to_utf8(lemma);
    const std::size_t l = lex.lemma_of(name, m.pos, name, "induced");
    lex.at(l).induced = true;
    ++n.lemmas;
    for (const auto& r : m.rules) {
      const auto form = to_utf8(apply_rule(lemma, r));
      // A placed verb's participle leaves the analyser's words alone: "deti" would make "del",
      // "dela" and "delo" participles and every "To delo je ..." a past tense.
      if (r.msd.compare(0, 4, "Gpdr") == 0 && analysed.count(form)) continue;
      if (attested.count(form) && !(settings.reserved && settings.reserved->count(form))) {
        n.readings += lex.add(l, form, r.msd);
        known.insert(form);
      }
    }
  };

  for (const auto& entry : dictionary.entries) {
    const bool stem_known = known.count(entry.stem) > 0;
    bool placed = false;
    // A stem whose entry gives "-a", "-e", "-i" and "-o" is a feminine noun in -a ("mišk":
    // "miška", "miške", "miški", "miško"), whatever else the entry or the analyser makes of it
    // ("mišek"'s "miška", "mišku"; the masculine "pik"; "rob" is both): no masculine or neuter
    // paradigm has an "-o" beside "-e". The dictionary gives no plural to reach the share, and
    // without this "miško" became a neuter. An adjective's entry has the four too, and "-ega"
    // or "-emu".
    if (const auto stem = to_u32(entry.stem); letters_only(stem) && !is_vowel(stem.back())) {
      const auto has_form = [&](std::u32string_view end) {
        return std::find(entry.forms.begin(), entry.forms.end(), to_utf8(stem + std::u32string(end))) !=
               entry.forms.end();
      };
      const auto feminine = stem + U"a";
      if (has_form(U"a") && has_form(U"e") && has_form(U"i") && has_form(U"o") &&
          !known.count(to_utf8(stem + U"o")) && !has(stem + U"ega") && !has(stem + U"emu")) {
        if (const std::size_t m = feminine_model(feminine); m != models.size()) {
          induce(feminine, models[m]);
          placed = true;
        }
      }
    }
    if (stem_known) continue;
    // The stem is mostly the lemma; where it is not (feminine nouns keep the stem of the
    // genitive plural), one of the forms it makes is.
    std::u32string lemma;
    std::size_t best = models.size();
    for (std::size_t k = 0; k <= entry.forms.size() && best == models.size(); ++k) {
      const std::string& candidate = k == 0 ? entry.stem : entry.forms[k - 1];
      if ((k > 0 && (candidate == entry.stem || known.count(candidate)))) continue;
      lemma = to_u32(candidate);
      if (!letters_only(lemma)) continue;
      best = best_model(lemma);
      // A form taken as the lemma must be a noun whose genitive plural the stem is: "hiša"
      // ("hiš"), not a noun "podreta" made of the verb "podreti"'s forms (its dative), nor
      // "ognja" of "ogenj".
      if (k > 0 && best != models.size()) {
        const auto stem = to_u32(entry.stem);
        const auto& rules = models[best].rules;
        const bool genitive_plural =
            std::any_of(rules.begin(), rules.end(), [&](const paradigm_rule& r) {
              return r.msd[0] == 'S' && r.msd[3] == 'm' && r.msd[4] == 'r' &&
                     apply_rule(lemma, r) == stem;
            });
        if (!genitive_plural) best = models.size();
      }
    }
    if (best != models.size() && settings.min_new_forms > 1) {
      std::unordered_set<std::string> fresh;
      for (const auto& r : models[best].rules) {
        const auto form = to_utf8(apply_rule(lemma, r));
        if (attested.count(form) && !known.count(form) &&
            !(settings.reserved && settings.reserved->count(form)))
          fresh.insert(form);
      }
      if (fresh.size() < settings.min_new_forms) best = models.size();
    }
    if (best == models.size()) {
      n.unmatched += placed ? 0 : 1;
      continue;
    }
    induce(lemma, models[best]);
  }
  return n;
}

hunspell_dictionary read_word_list(const std::filesystem::path& file,
                                   const hunspell_dictionary& known,
                                   const listed_word_filter* filter, listed_word_counts* counts) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  hunspell_dictionary d;
  d.forms = known.forms;
  // Lists made from running text hold words in capitals and at a sentence start: a word in
  // capitals is taken in small letters, a capitalised word only when the list lacks it in
  // small letters (so it stays a name), a word with a capital inside (two words run
  // together) not at all.
  std::vector<std::string> words;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto text = to_u32(line);
    if (!letters_only(text)) continue;
    const bool capitals = text.size() > 1 && all_capitals(line);
    bool inner_capital = false;
    for (std::size_t i = 1; i < text.size(); ++i) inner_capital |= is_upper(text[i]);
    if (inner_capital && !capitals) continue;
    words.push_back(capitals ? lowercase(line) : line);
  }
  const std::unordered_set<std::string> listed(words.begin(), words.end());
  std::unordered_set<std::string> taken;
  for (const auto& w : words) {
    if (is_upper(to_u32(w)[0]) &&
        (listed.count(lowercase(w)) ||
         std::binary_search(known.forms.begin(), known.forms.end(), lowercase(w)))) {
      continue;
    }
    if (!taken.insert(w).second) continue;
    if (filter) {
      const auto v = filter->judge(w);
      if (counts) ++counts->by_verdict[static_cast<std::size_t>(v)];
      if (v != listed_word_filter::verdict::known && v != listed_word_filter::verdict::admitted)
        continue;
    }
    d.forms.push_back(w);
    d.entries.push_back({w, {}});
  }
  std::sort(d.forms.begin(), d.forms.end());
  d.forms.erase(std::unique(d.forms.begin(), d.forms.end()), d.forms.end());
  return d;
}

std::size_t derive_adverbs(lexicon& lex, const std::vector<std::string>* dictionary) {
  auto attested = [&](const std::string& form) {
    return !dictionary || std::binary_search(dictionary->begin(), dictionary->end(), form);
  };
  // Neuter singular nominatives of qualitative and relational adjectives by degree.
  struct source {
    std::size_t lemma;
    std::map<char, std::string> degrees;
  };
  std::vector<source> adjectives;
  std::unordered_map<std::string, std::string> adjective_of;  // positive neuter -> adjective
  for (std::size_t i = 0; i < lex.size(); ++i) {
    const auto& l = lex.lemmas()[i];
    if (l.pos != 'P' || l.forms.empty() || (dictionary && !l.induced)) continue;
    source s{i, {}};
    for (const auto& f : l.forms) {
      if ((f.msd[1] == 'k' || f.msd[1] == 'v') && f.msd.compare(3, 3, "sei") == 0 &&
          !s.degrees.count(f.msd[2])) {
        s.degrees[f.msd[2]] = f.form;
      }
    }
    if (!s.degrees.count('o')) continue;
    adjective_of.emplace(s.degrees['o'], l.lemma);
    adjectives.push_back(std::move(s));
  }
  std::size_t made = 0;
  for (std::size_t i = 0; i < lex.size(); ++i) {
    auto& l = lex.at(i);
    if (l.pos != 'R' || l.entry != l.lemma) continue;
    if (const auto it = adjective_of.find(l.lemma); it != adjective_of.end())
      l.entry = l.lemma + "/6" + it->second;
  }
  for (const auto& s : adjectives) {
    const std::string adverb = s.degrees.at('o');
    if (lex.find_lemma(adverb, 'R') != lexicon::npos || !attested(adverb)) continue;
    const auto& adjective = lex.lemmas()[s.lemma];
    const std::string name = adjective.lemma;
    const std::size_t l = lex.lemma_of(adverb, 'R', adverb + "/6" + name, "derived");
    lex.at(l).induced = true;
    for (const auto& [degree, form] : s.degrees) {
      if (!attested(form)) continue;
      std::string msd = "Rn";
      msd += degree;
      msd.resize(19, '-');
      lex.add(l, form, msd);
    }
    ++made;
  }
  return made;
}

std::size_t derive_present_participles(lexicon& lex, const std::vector<std::string>& dictionary) {
  auto attested = [&](const std::u32string& form) {
    return std::binary_search(dictionary.begin(), dictionary.end(), to_utf8(form));
  };
  auto ends_with = [](const std::u32string& w, std::u32string_view end) {
    return w.size() > end.size() && w.compare(w.size() - end.size(), end.size(), end) == 0;
  };
  std::size_t model = lexicon::npos;
  for (std::size_t i = 0; i < lex.size(); ++i) {
    const auto& l = lex.lemmas()[i];
    const auto name = to_u32(l.lemma);
    if (l.source == "pp" && (ends_with(name, U"oč") || ends_with(name, U"eč")) &&
        (model == lexicon::npos || l.forms.size() > lex.lemmas()[model].forms.size()))
      model = i;
  }
  if (model == lexicon::npos) return 0;
  const lemma_entry pattern = lex.lemmas()[model];

  std::map<std::string, std::string> verb_of;  // participle -> verb
  for (const auto& l : lex.lemmas()) {
    if (l.pos != 'G' || l.induced || l.source != "vblex" || l.lemma == "biti") continue;
    for (const auto& f : l.forms) {
      if (f.msd.compare(0, 6, "Gppstm") != 0 || f.msd[8] != 'n' || f.msd[14] != 'n') continue;
      const auto form = to_u32(f.form);
      std::u32string participle;
      if (ends_with(form, U"ajo")) {
        participle = form + U"č";
      } else if (ends_with(form, U"ijo")) {
        participle = form.substr(0, form.size() - 3) + U"eč";
      } else if (ends_with(form, U"ejo") && !ends_with(form, U"čejo") && !ends_with(form, U"žejo")) {
        // "tečejo" and "strižejo" go back to their k and g ("tekoč", "strigoč").
        participle = form.substr(0, form.size() - 3) + U"oč";
      } else {
        continue;
      }
      if (attested(participle) && attested(participle + U"a") && attested(participle + U"o"))
        verb_of.emplace(to_utf8(participle), l.lemma);
    }
  }
  std::size_t made = 0;
  for (const auto& [participle, verb] : verb_of) {
    if (lex.find_lemma(participle, 'P') != lexicon::npos) continue;
    const std::size_t l = lex.lemma_of(participle, 'P', participle + "/5" + verb, "derived");
    lex.at(l).induced = true;
    for (const auto& f : inflect_like(participle, pattern)) lex.add(l, f.form, f.msd);
    ++made;
  }
  return made;
}

}  // namespace data_compiler
