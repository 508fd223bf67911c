#include "tools/data_compiler/thesaurus_data.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "engine/lexicon/thesaurus/thesaurus_file.hpp"
#include "tools/data_compiler/text.hpp"

namespace data_compiler {
namespace {

constexpr std::size_t kMaxGroups = 4999;
constexpr std::size_t kMaxRuleBytes = 990000;
// A headword unknown to the lexicon inflects like the lemmas that share its last letters:
// at most this many, at least the shortest; shorter words are left alone.
constexpr std::size_t kLongestEnding = 6;
constexpr std::size_t kShortestEnding = 1;
constexpr std::size_t kShortestWord = 3;
// Every so many headwords in a group give the read-back two inflected queries (each query
// costs a few dozen lookups).
constexpr std::size_t kSampleEvery = 41;

struct labelled {
  char category;
  char pos;  // part of speech of the lexicon's lemmas
};

labelled category_of(const std::string& label) {
  if (label == "(sam.)") return {'0', 'S'};
  if (label == "(prid.)") return {'3', 'P'};
  if (label == "(gl.)") return {'2', 'G'};
  if (label == "(prisl.)") return {'1', 'R'};
  if (label == "(zaim.)") return {'1', 'Z'};
  return {'1', 0};
}

// A term without its register label ("afna (žargon)" is "afna").
std::string bare(const std::string& term) {
  const auto at = term.find(" (");
  return term.substr(0, at);
}

using rule_set = std::set<std::string>;

// Rules "form ending:lemma ending" of a lemma's one-word forms.
rule_set rules_of(const lemma_entry& l) {
  rule_set rules;
  const auto lemma = to_u32(l.lemma);
  for (const auto& f : l.forms) {
    if (f.form == l.lemma || f.form.find(' ') != std::string::npos) continue;
    const auto form = to_u32(f.form);
    std::size_t p = 0;
    while (p < lemma.size() && p < form.size() && lemma[p] == form[p]) ++p;
    if (p == 0) continue;  // another stem: no ending rule reaches it
    rules.insert(to_utf8(form.substr(p)) + ":" + to_utf8(lemma.substr(p)));
  }
  return rules;
}

std::pair<std::string, std::string> halves(const std::string& rule) {
  const auto colon = rule.find(':');
  return {rule.substr(0, colon), rule.substr(colon + 1)};
}

// Whether every rule leaves a stem of the word: its lemma ending ends the word, and
// something comes before it.
bool fits(const rule_set& rules, const std::u32string& word) {
  for (const auto& rule : rules) {
    const auto ending = to_u32(halves(rule).second);
    if (ending.size() >= word.size() ||
        word.compare(word.size() - ending.size(), ending.size(), ending) != 0)
      return false;
  }
  return true;
}

// The forms the rules make of a word.
std::vector<std::string> forms_of(const rule_set& rules, const std::string& word) {
  std::vector<std::string> out;
  for (const auto& rule : rules) {
    const auto [suffix, ending] = halves(rule);
    out.push_back(word.substr(0, word.size() - ending.size()) + suffix);
  }
  return out;
}

// Key of lemmas that end alike: part of speech, capital or small first letter, ending.
std::string ending_key(char pos, const std::u32string& word, std::size_t length) {
  std::string key{pos, is_upper(word.front()) ? 'U' : 'l'};
  return key + to_utf8(word.substr(word.size() - length));
}

// Paradigms of lexicon lemmas by their endings, counted for the endings asked for.
class paradigm_finder {
 public:
  explicit paradigm_finder(const lexicon& lex) : lex_(lex) {}

  // Asks for the endings of a word that may need them.
  void want(char pos, const std::string& word) {
    const auto w = to_u32(word);
    for (std::size_t k = kShortestEnding; k <= kLongestEnding && k < w.size(); ++k)
      wanted_[ending_key(pos, w, k)];
  }

  void count() {
    std::unordered_map<std::string, int> ids;
    for (const auto& l : lex_.lemmas()) {
      if (l.forms.empty() || l.lemma.find(' ') != std::string::npos) continue;
      const auto w = to_u32(l.lemma);
      std::vector<std::map<int, int>*> slots;
      for (std::size_t k = kShortestEnding; k <= kLongestEnding && k < w.size(); ++k) {
        if (auto it = wanted_.find(ending_key(l.pos, w, k)); it != wanted_.end())
          slots.push_back(&it->second);
      }
      if (slots.empty()) continue;
      auto rules = rules_of(l);
      if (rules.empty()) continue;
      std::string sig;
      for (const auto& r : rules) sig += r + ' ';
      auto [it, fresh] = ids.emplace(sig, static_cast<int>(paradigms_.size()));
      if (fresh) paradigms_.push_back(std::move(rules));
      for (auto* slot : slots) ++(*slot)[it->second];
    }
  }

  // The paradigm of the lemmas that share the longest ending with the word and whose rules
  // fit it: the one whose forms `forms` knows most of, then the most common one.
  const rule_set* find(char pos, const std::string& word,
                       const std::set<std::string>* forms) const {
    const auto w = to_u32(word);
    if (w.size() < kShortestWord) return nullptr;
    for (std::size_t k = std::min(kLongestEnding, w.size() - 1); k >= kShortestEnding; --k) {
      const auto it = wanted_.find(ending_key(pos, w, k));
      if (it == wanted_.end()) continue;
      const rule_set* best = nullptr;
      std::pair<int, int> best_score{-1, -1};
      for (const auto& [id, n] : it->second) {
        const auto& rules = paradigms_[static_cast<std::size_t>(id)];
        if (!fits(rules, w)) continue;
        int known = 0;
        if (forms) {
          for (const auto& f : forms_of(rules, word)) known += static_cast<int>(forms->count(f));
        }
        if (std::pair(known, n) > best_score) {
          best_score = {known, n};
          best = &rules;
        }
      }
      if (best) return best;
    }
    return nullptr;
  }

 private:
  const lexicon& lex_;
  std::unordered_map<std::string, std::map<int, int>> wanted_;  // ending key: paradigm, lemmas
  std::vector<rule_set> paradigms_;
};

struct parsed_entry {
  std::vector<char> pos;  // parts of speech of its meanings, in order
};

// A headword of several words that a one-word query may mean: a word with its reflexive
// "se" or "si" ("šaliti se"), or a pronoun with its fixed words ("kdor koli"). Its first word
// inflects. Other phrases (a verb with its object, a noun with its adjective) are not what
// a query of one of their words asks for.
bool inflects_by_first_word(const std::string& headword, char pos) {
  const auto words = split(headword, ' ');
  return pos == 'Z' || words[1] == "se" || words[1] == "si";
}

}  // namespace

thesaurus_content thesaurus_from_mythes(const std::filesystem::path& dat, const lexicon& lex,
                                        const std::set<std::string>* forms) {
  std::ifstream in(dat, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + dat.string());
  thesaurus_content out;
  std::string line;
  std::getline(in, line);  // the character set
  std::set<std::string> seen;
  std::vector<parsed_entry> parsed;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto head = split(latin2_to_utf8(line), '|');
    if (head.size() != 2) continue;
    const int count = std::atoi(head[1].c_str());
    lxt::writer::thesaurus_entry e;
    e.headword = head[0];
    parsed_entry p;
    for (int k = 0; k < count && std::getline(in, line); ++k) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto fields = split(latin2_to_utf8(line), '|');
      if (fields.size() < 2) continue;
      const auto c = category_of(fields[0]);
      if (c.pos && std::find(p.pos.begin(), p.pos.end(), c.pos) == p.pos.end())
        p.pos.push_back(c.pos);
      lxt::writer::thesaurus_meaning m;
      m.category = c.category;
      for (std::size_t f = 1; f < fields.size(); ++f) {
        if (!fields[f].empty()) m.terms.push_back(fields[f]);
      }
      if (m.terms.empty()) continue;
      m.headword = bare(m.terms.front());
      for (const auto& t : m.terms) {
        if (bare(t) != e.headword) {
          m.headword = bare(t);
          break;
        }
      }
      e.meanings.push_back(std::move(m));
    }
    if (e.meanings.empty() || !seen.insert(e.headword).second) continue;
    out.counts.meanings += e.meanings.size();
    parsed.push_back(std::move(p));
    out.source.entries.push_back(std::move(e));
  }
  const std::size_t n = out.source.entries.size();
  out.counts.headwords = n;

  // The inflecting word of each headword (the first of a phrase), and the rest as the
  // ending rules write it: "~" for each space, which the file sorts as a space.
  std::vector<std::string> stem_word(n), rest(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& h = out.source.entries[i].headword;
    const auto space = h.find(' ');
    if (space == std::string::npos) {
      stem_word[i] = h;
    } else if (!parsed[i].pos.empty() && inflects_by_first_word(h, parsed[i].pos.front())) {
      stem_word[i] = h.substr(0, space);
      rest[i] = h.substr(space);
      std::replace(rest[i].begin(), rest[i].end(), ' ', '~');
    } else {
      ++out.counts.other_phrases;
    }
  }

  // Rules per headword: from its lemma in the lexicon, else from lemmas that end alike.
  enum class source { none, lemma, dictionary, ending, uninflected };
  std::vector<rule_set> rules(n);
  std::vector<source> how(n, source::none);
  paradigm_finder finder(lex);
  for (std::size_t i = 0; i < n; ++i) {
    if (stem_word[i].empty()) continue;
    // The labelled parts of speech first; the labels are wrong now and then ("hiša" as a verb).
    std::string tried(parsed[i].pos.begin(), parsed[i].pos.end());
    for (char pos : std::string("SPGZ")) {
      if (tried.find(pos) == std::string::npos) tried += pos;
    }
    for (char pos : tried) {
      const std::size_t l = lex.find_lemma(stem_word[i], pos);
      if (l == lexicon::npos) continue;
      rules[i] = rules_of(lex.lemmas()[l]);
      // A dictionary lemma with its lemma form only says little: try the endings.
      if (rules[i].empty() && lex.lemmas()[l].induced) continue;
      how[i] = rules[i].empty()          ? source::uninflected
               : lex.lemmas()[l].induced ? source::dictionary
                                         : source::lemma;
      break;
    }
    if (how[i] == source::none && !parsed[i].pos.empty())
      finder.want(parsed[i].pos.front(), stem_word[i]);
  }
  finder.count();
  for (std::size_t i = 0; i < n; ++i) {
    if (how[i] != source::none || stem_word[i].empty() || parsed[i].pos.empty()) continue;
    if (const auto* found = finder.find(parsed[i].pos.front(), stem_word[i], forms)) {
      rules[i] = *found;
      how[i] = source::ending;
    }
  }

  // Ending groups: headwords that inflect alike share one group of rules.
  std::vector<std::string> signature(n);
  std::map<std::string, std::size_t> uses;
  for (std::size_t i = 0; i < n; ++i) {
    if (rules[i].empty()) continue;
    std::string sig;
    for (const auto& r : rules[i]) sig += (sig.empty() ? "" : " ") + r + rest[i];
    if (!rest[i].empty()) sig += " :" + rest[i];  // the bare first word
    signature[i] = sig;
    ++uses[sig];
  }
  std::vector<std::pair<std::size_t, std::string>> by_use;
  for (const auto& [sig, k] : uses) by_use.emplace_back(k, sig);
  std::stable_sort(by_use.begin(), by_use.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::map<std::string, int> group;
  std::string text;
  for (const auto& [k, sig] : by_use) {
    if (group.size() == kMaxGroups || text.size() + sig.size() + 1 > kMaxRuleBytes) break;
    if (!text.empty()) text += '/';
    text += sig;
    group[sig] = static_cast<int>(group.size()) + 1;
  }
  out.source.cross_references = text;
  out.counts.groups = group.size();
  for (const auto& [sig, g] : group) out.counts.rules += split(sig, ' ').size();

  for (std::size_t i = 0; i < n; ++i) {
    const auto it = group.find(signature[i]);
    if (it == group.end()) {
      const char pos = parsed[i].pos.empty() ? 0 : parsed[i].pos.front();
      if (how[i] == source::uninflected || (!stem_word[i].empty() && (pos == 0 || pos == 'R'))) {
        ++out.counts.uninflected;
      } else if (!stem_word[i].empty()) {
        ++out.counts.unknown;
      }
      continue;
    }
    auto& e = out.source.entries[i];
    e.group = it->second;
    ++out.counts.with_group;
    if (!rest[i].empty()) ++out.counts.phrases;
    if (how[i] == source::lemma) ++out.counts.by_lemma;
    if (how[i] == source::dictionary) ++out.counts.by_dictionary;
    if (how[i] == source::ending) ++out.counts.by_ending;
    if (i % kSampleEvery != 0) continue;
    // A sample of inflected forms for the round trip: the first and the middle rule's.
    const std::vector<std::string> list(rules[i].begin(), rules[i].end());
    std::vector<std::size_t> picks{0};
    if (list.size() > 1) picks.push_back(list.size() / 2);
    for (std::size_t r : picks) {
      const auto form = forms_of({list[r]}, stem_word[i]).front();
      if (form != stem_word[i]) out.inflected.emplace_back(form, e.headword);
    }
  }
  return out;
}

std::string thesaurus_rule_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char at[4] = {};
  if (!in.seekg(64) || !in.read(reinterpret_cast<char*>(at), 4)) return {};
  const std::streamoff offset =
      at[0] | at[1] << 8 | at[2] << 16 | static_cast<std::streamoff>(at[3]) << 24;
  std::string text;
  if (!in.seekg(offset) || !std::getline(in, text, '$')) return {};
  return text + '$';
}

}  // namespace data_compiler
