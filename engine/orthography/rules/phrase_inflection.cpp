#include "engine/orthography/rules/phrase_inflection.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using Pos = PartOfSpeech;

bool starts(const char* s, const char* prefix) {
  return s != nullptr && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}
// The character k places after a node's '(' ('\0' past the string's end).
char at_node(const char* node, int k) {
  for (int i = 0; i < k; ++i) {
    if (node[i] == '\0') return '\0';
  }
  return node[k];
}

// Where case, number and gender stand in an MSD of part of speech `pos`; -1 for none.
int case_at(char pos) { return one_of(pos, "SEK") ? 4 : one_of(pos, "PZ") ? 5 : -1; }
int number_at(char pos) { return one_of(pos, "EK") ? 3 : one_of(pos, "PZ") ? 4 : -1; }
int gender_at(char pos) { return one_of(pos, "SEK") ? 2 : one_of(pos, "PZ") ? 3 : -1; }
// The animacy letter, which only the masculine singular accusative sets.
int animacy_at(char pos) { return pos == 'S' ? 7 : pos == 'P' ? 8 : pos == 'K' ? 9 : -1; }

// A 19-letter work copy of an MSD string.
struct WorkMsd {
  std::array<char, 20> m{};
  explicit WorkMsd(const char* msd) {
    const std::string copy = WorkMsdOf(msd);
    std::copy(copy.begin(), copy.end(), m.begin());
  }
  char& operator[](int k) { return m[static_cast<std::size_t>(k)]; }
  char operator[](int k) const { return m[static_cast<std::size_t>(k)]; }
  const char* c_str() const { return m.data(); }
};

// The animacy letter of a regenerated word: only a masculine singular accusative has one
// (mode 1 inanimate, 2 animate); any other form would find no match with it set.
void set_animacy(WorkMsd& m, int mode) {
  const char pos = m[0];
  const int a = animacy_at(pos);
  if (a < 0) return;
  m[a] = '-';
  const bool masculine_accusative = m[case_at(pos)] == 't' && m[gender_at(pos)] == 'm' &&
                                    m[pos == 'S' ? 3 : number_at(pos)] == 'e';
  if (mode != 0 && masculine_accusative && one_of(pos, "PK")) m[a] = mode == 1 ? 'n' : 'd';
}

// The plural letters in place of the dual ones of a noun, adjective, pronoun or numeral.
void plural_for_dual(WorkMsd& m) {
  const char pos = m[0];
  const int k = pos == 'S' ? 3 : number_at(pos);
  if (k >= 0 && m[k] == 'd') m[k] = 'm';
  if (pos == 'S' && m[8] == 'd') m[8] = 'm';
}

// An adjective or numeral of quantity ("več", "pet"): the words after it stand in the genitive.
bool quantity_word(const WorkMsd& m) {
  return (m[0] == 'P' && m[1] == 'o' && m[11] == 'm' && m[12] == 'r') ||
         (m[0] == 'K' && m[1] == 'g' && m[11] == 'r');
}

}  // namespace

// The tokens of a phrase, with the node they came from (null for a token list).
struct PhraseInflection::Phrase {
  const char* node = nullptr;
  std::vector<int> tokens;

  static Phrase of(const char* node, int mode) {
    Phrase p;
    p.node = node;
    if (node == nullptr || node[0] != '(') return p;
    std::vector<int> refs(PrPravopisnik1::reference_capacity);
    const int n = ParseTagNumbers(node, refs.data(), static_cast<int>(refs.size()), mode, nullptr);
    refs.resize(static_cast<std::size_t>(std::max(n, 0)));
    p.tokens = std::move(refs);
    return p;
  }
  static Phrase of(std::span<const int> tokens) {
    Phrase p;
    p.tokens.assign(tokens.begin(), tokens.end());
    std::sort(p.tokens.begin(), p.tokens.end());
    p.tokens.erase(std::unique(p.tokens.begin(), p.tokens.end()), p.tokens.end());
    if (p.tokens.size() > PrPravopisnik1::reference_capacity)
      p.tokens.resize(PrPravopisnik1::reference_capacity);
    return p;
  }
  int size() const { return static_cast<int>(tokens.size()); }
  int operator[](int i) const { return tokens[static_cast<std::size_t>(i)]; }
  // Whether the node's first child begins with `prefix`.
  bool first_child(const char* prefix) const {
    return node != nullptr && at_node(node, 6) == '(' && starts(node + 6, prefix);
  }
  bool label(const char* l) const {
    return node != nullptr && at_node(node, 2) != '\0' && std::strncmp(node + 2, l, 3) == 0;
  }
};

namespace {

// What the walks share: token access, the room check and the form building.
class Walk {
 public:
  Walk(const SegmentWords& w, std::string& out) : w_(w), out_(out) {}

  bool fits(std::size_t bytes) const { return out_.size() + bytes < PhraseInflection::room; }
  // Appends `s` when it fits.
  bool append(std::string_view s) {
    if (!fits(s.size())) {
      if (gap_from_ != std::string::npos) out_.resize(gap_from_);  // no spacing left hanging
      return false;
    }
    out_.append(s);
    gap_from_ = std::string::npos;
    return true;
  }
  // Token t as written; nothing when it starts where `previous` starts (a word the tokenizer
  // split in two).
  bool copy(int t, int previous = -1, bool lower_first = false) {
    if (previous >= 0 && w_.exists(previous) && w_.start(previous) == w_.start(t)) return true;
    std::string s(w_.text(t));
    if (lower_first && !s.empty()) {
      const std::size_t k = s[0] == '&' ? 1 : 0;
      if (k < s.size() && s[k] >= 'A' && s[k] <= 'Z') s[k] = static_cast<char>(s[k] - 'A' + 'a');
    }
    return append(s);
  }
  // The block's spacing between token t and token t + 1.
  bool gap(int t) {
    if (!w_.exists(t + 1)) return true;
    const int end = w_.start(t) + w_.length(t);
    const int next = w_.start(t + 1);
    if (end >= next) return true;
    const std::size_t from = out_.size();
    if (!append(std::string_view(w_.block_text() + end, next - end))) return false;
    gap_from_ = from;
    return true;
  }

  bool has_readings(int t) const { return w_.has_readings(t); }
  const PrReading& first(int t) const { return w_.BlockView::reading(w_.first_reading(t)); }
  bool has_entry(int t) const { return has_readings(t) && first(t).entry != 0; }
  WorkMsd msd(int t) const { return WorkMsd(w_.token_msd(t)); }
  int span(int t) const { return has_readings(t) ? w_.span(w_.first_reading(t)) : 1; }

  // The lemma a form of token t is built from: the base entry the word's frame record names
  // (a variant entry points to its base; an aspect pair record names the word itself), or a tagged reading of the plain type when the word
  // is a lexicon-marked variant ('w', 'y'). Edits the type letter of `m` in that case.
  std::int32_t lemma(int t, WorkMsd& m) const {
    PrZbirka0& lex = *w_.checker().collection;
    std::int32_t entry = first(t).entry;
    std::int32_t lemma = 0;
    PrFrame frame;
    if (lex.FormFrames(entry, &frame) == 0) {  // 0: the entry has a frame record
      lemma = FrameLemma(lex, frame);
      const char plain = m[0] == 'S' && one_of(m[1], "wy")   ? 'o'
                         : m[0] == 'P' && one_of(m[1], "wy") ? 'd'
                         : m[0] == 'R' && m[1] == 'w'        ? 'n'
                                                             : 0;
      if (plain != 0) {
        WorkMsd own = msd(t);
        own[1] = plain;
        for (const PrReading& r : w_.tagged_readings(t)) {
          if (std::strncmp(w_.checker().MsdOf(r), own.c_str(), 18) == 0) {
            lemma = lex.LemmaCode(r.entry);
            m[1] = plain;
            m[18] = '-';
            break;
          }
        }
      }
    }
    return lemma != 0 ? lemma : lex.LemmaCode(entry);
  }

  // The form of `lemma` in `m`; empty when the lexicon has none.
  std::string form(std::int32_t lemma, const WorkMsd& m, lxt::msd_code* code = nullptr) const {
    return FormOf(*w_.checker().collection, lemma, m.c_str(), code);
  }
  const char* msd_string(lxt::msd_code code) const {
    return w_.checker().collection->MsdString(code);
  }

  // The adjective, pronoun and numeral retries of a form that the lexicon does not have.
  std::string form_with_retries(std::int32_t lemma, WorkMsd m, char own_8,
                                lxt::msd_code* code = nullptr) const {
    if (std::string f = form(lemma, m, code); !f.empty()) return f;
    if (m[0] == 'P' && m[6] != '-') {  // definiteness only the masculine singular shows
      m[6] = '-';
      return form(lemma, m, code);
    }
    if (m[0] == 'Z' && one_of(own_8, "nd")) {
      m[8] = '-';
      if (std::string f = form(lemma, m, code); !f.empty()) return f;
    }
    if (m[0] == 'K') {
      m[3] = m[10] = m[11] = '-';
      return form(lemma, m, code);
    }
    return {};
  }

  // The animacy a phrase put into the accusative takes: 1 inanimate, 2 animate, 0 unknown.
  // From the node's positional code, or, for a token list, from its first masculine
  // singular noun's accusative.
  int animacy(const PhraseInflection::Phrase& p) const {
    if (p.node != nullptr) {
      const char* n = p.label("SFR") || at_node(p.node, 6) != '(' ? p.node : p.node + 6;
      std::array<char, 11> code{};
      VprTagToPositional(n, code.data(), w_.checker().collection, nullptr, 0, 0, -1);
      return code[6] == 'n' ? 1 : code[6] == 'd' ? 2 : 0;
    }
    for (const int t : p.tokens) {
      if (!has_entry(t)) continue;
      WorkMsd m = msd(t);
      if (m[0] != 'S' || m[2] != 'm' || m[3] != 'e') continue;
      m[4] = 't';
      m[7] = '-';
      m[18] = '-';
      lxt::msd_code code = 0;
      if (form(lemma(t, m), m, &code).empty()) return 0;
      const char a = WorkMsd(msd_string(code))[7];
      return a == 'n' ? 1 : a == 'd' ? 2 : 0;
    }
    return 0;
  }

  const SegmentWords& w_;
  std::string& out_;
  std::size_t gap_from_ = std::string::npos;  // where the spacing before the next word began
};

}  // namespace

// ---- case ----

int PhraseInflection::InflectPhraseCase(std::string& out, const char* node, char fromCase,
                                        char toCase, CaseFlags flags) const {
  if (node == nullptr || node[0] != '(') return 0;
  if (at_node(node, 6) == '(' && starts(node + 6, "(-ODV")) return 0;
  if (std::strncmp(node + 2, "PDO", 3) == 0) return 0;
  if (at_node(node, 6) == '(' && starts(node + 6, "(-SFR:(-DSF:(-JED:(-NOZ") &&
      std::strlen(node) > 32) {
    // A pronoun phrase, spelt from the node's letters: kind, number, gender, person.
    const char kind = node[29], number = node[30], gender = node[31], person = node[32];
    const std::string_view form_kind = kind == 'p' && toCase != 'i' ? "-s" : "--";
    std::string s;
    if (gender == 's') {
      WorkMsd m(w_.checker().collection->MsdString(0));
      m[0] = 'Z';
      m[1] = 'k';
      m[3] = 's';
      m[4] = number;
      m[5] = toCase;
      PrZbirka0& lex = *w_.checker().collection;
      const char* f = lex.LemmaForm(lex.LemmaCode(w_.checker().entryTa), m.c_str(), nullptr, 0);
      if (f != nullptr && f[0] != '\0')
        s = f;
      else
        AppendPronounForm(s, person, 's', number, toCase, form_kind);
    } else {
      AppendPronounForm(s, person, gender, number, toCase, form_kind);
    }
    if (s.size() >= room) return 0;
    out = s;
    return 1;
  }
  return Case(out, Phrase::of(node, 2), fromCase, toCase, flags);
}

int PhraseInflection::InflectPhraseCase(std::string& out, std::span<const int> tokens,
                                        char fromCase, char toCase, CaseFlags flags) const {
  return Case(out, Phrase::of(tokens), fromCase, toCase, flags);
}

int PhraseInflection::Case(std::string& out, const Phrase& p, char fromCase, char toCase,
                           CaseFlags flags) const {
  if (p.size() == 0) return 0;
  Walk walk(w_, out);
  const int animacy =
      toCase == 't' && one_of(fromCase, "dimor") ? walk.animacy(p) : 0;
  int stage = 0;  // 0 before the head, 1 after a preposition, 2 after a noun changed
  bool seen = false;
  bool quantity = false;  // the words stand in the genitive after a quantity word
  int i = 0;
  while (i < p.size()) {
    const int t = p[i];
    const int previous = i > 0 ? p[i - 1] : -1;
    const bool readings = walk.has_readings(t);
    const WorkMsd own = walk.msd(t);
    const char pos = own[0];
    const int c = case_at(pos);
    bool ok = true;
    int consumed = 1;
    if (readings && pos == 'D') {
      stage = 1;
      ok = walk.copy(t, previous);
    } else if (stage != 0 && !seen && readings &&
               (pos == 'V' || (pos == 'I' && own[1] == 'v'))) {
      ok = walk.copy(t);
      stage = 0;
    } else if (stage != 0 && !seen && !readings && w_.symbol(t) && w_.text(t) == ",") {
      ok = walk.copy(t);
      stage = 0;
    } else if (readings && (stage == 0 || (stage == 2 && pos == 'S' && one_of(own[1], "im"))) &&
               walk.has_entry(t) && one_of(pos, "EKSPZ") && c >= 0 && own[c] == fromCase) {
      if (pos == 'Z' && one_of(own[1], "sp") && flags.cliticPossessive && own[10] == 'p') {
        std::string s;
        AppendPronounForm(s, own[2], own[3], own[4], toCase, own[9] == 's' ? "ds" : "d-");
        ok = walk.append(s);
      } else {
        WorkMsd m = own;
        const std::int32_t lemma = walk.lemma(t, m);
        m[c] = toCase;
        m[18] = '-';
        set_animacy(m, animacy);
        if (flags.boundPronoun && pos == 'Z' && own[1] == 'o') m[8] = 'n';
        // The genitive after "pet" or "več" is plural; the genitive dual, spelt the same
        // ("pet hiš"), must not make a dual of it.
        if (quantity) plural_for_dual(m);
        if (const std::string f = walk.form_with_retries(lemma, m, own[8]); !f.empty()) {
          ok = walk.append(f);
          consumed = walk.span(t);
        } else {
          ok = walk.copy(t);
        }
        if (pos == 'S') stage = 2;
      }
    } else if (stage == 1 && !seen && readings && walk.has_entry(t) && c >= 0 &&
               own[c] == fromCase) {
      seen = true;
      ok = walk.copy(t, previous);
    } else {
      ok = walk.copy(t, previous, flags.lowerFirst && i == 0);
    }
    if (!ok) break;
    i += consumed;
    const int last = p[std::min(i, p.size()) - 1];
    if (walk.has_readings(last) && quantity_word(walk.msd(last)) && one_of(fromCase, "it") &&
        !one_of(toCase, "irt")) {
      fromCase = 'r';
      quantity = true;
    }
    if (i >= p.size() || p[i] != p[i - 1] + 1) break;
    if (!walk.gap(p[i - 1])) break;
  }
  return std::min(i, p.size());
}

// ---- number and gender ----

namespace {

// The nodes a number or gender change leaves alone: an apposition, a predicative, a
// pronoun phrase.
bool refused_for_change(const char* node) {
  if (node == nullptr || node[0] != '(') return true;
  if (at_node(node, 6) == '(' &&
      (starts(node + 6, "(-ODV") || starts(node + 6, "(-SFR:(-DSF:(-JED:(-NOZ")))
    return true;
  return std::strncmp(node + 2, "PDO", 3) == 0;
}

}  // namespace

namespace {

// The words a number or gender change walks over, and the letters it edits.
struct Change {
  enum class What { number, gender } what;
  char from, to;
  int animacy = 0;
};

bool matches(const Change& ch, const WorkMsd& m) {
  const char pos = m[0];
  if (ch.what == Change::What::number) {
    if (pos == 'S') return m[8] == ch.from || m[8] == 'd';
    const int k = number_at(pos);
    return k >= 0 && (m[k] == ch.from || m[k] == 'd' || ch.from == '-');
  }
  if (pos == 'S') return false;  // nouns keep their gender
  const int k = gender_at(pos);
  return k >= 0 && (m[k] == ch.from || ch.from == '-');
}

void edit(const Change& ch, WorkMsd& m) {
  const char pos = m[0];
  if (ch.what == Change::What::gender) {
    char& g = m[gender_at(pos)];
    g = ch.to != '-' ? ch.to : g == 'm' ? 'z' : g == 'z' ? 'm' : '-';
    return;
  }
  const char own = pos == 'S' ? m[8] : m[number_at(pos)];
  const char to = ch.to != '-' ? ch.to : own == 'e' ? 'm' : 'e';
  const bool genitive = ch.to != 'd';
  if (pos == 'S') {
    m[3] = '-';
    if (genitive) m[4] = 'r';
    m[8] = ch.to;
  } else {
    m[number_at(pos)] = to;
    if (genitive) m[case_at(pos)] = 'r';
  }
  set_animacy(m, ch.animacy);
  if (m[18] == 'n') m[18] = '-';
}

}  // namespace

int PhraseInflection::InflectPhraseNumber(std::string& out, const char* node, char fromNumber,
                                          char toNumber, int lastSkipped) const {
  if (refused_for_change(node)) return 0;
  return Number(out, Phrase::of(node, 0), fromNumber, toNumber, lastSkipped);
}

int PhraseInflection::InflectPhraseNumber(std::string& out, std::span<const int> tokens,
                                          char fromNumber, char toNumber, int lastSkipped) const {
  return Number(out, Phrase::of(tokens), fromNumber, toNumber, lastSkipped);
}

int PhraseInflection::InflectPhraseGender(std::string& out, const char* node, char fromGender,
                                          char toGender, int lastSkipped) const {
  if (refused_for_change(node)) return 0;
  return Gender(out, Phrase::of(node, 0), fromGender, toGender, lastSkipped);
}

int PhraseInflection::InflectPhraseGender(std::string& out, std::span<const int> tokens,
                                          char fromGender, char toGender, int lastSkipped) const {
  return Gender(out, Phrase::of(tokens), fromGender, toGender, lastSkipped);
}

namespace {

// The walk of a number or gender change: words before a preposition may change, everything
// after it is copied. 0 when no word changed.
int change_walk(const SegmentWords& w, std::string& out, const PhraseInflection::Phrase& p,
                Change ch, int lastSkipped) {
  if (p.size() == 0) return 0;
  Walk walk(w, out);
  const std::size_t before = out.size();
  if (ch.what == Change::What::number) ch.animacy = walk.animacy(p);
  int stage = 0;
  bool changed = false;
  int i = 0;
  while (i < p.size() && p[i] <= lastSkipped) ++i;
  while (i < p.size()) {
    const int t = p[i];
    const WorkMsd own = walk.msd(t);
    const char pos = own[0];
    const bool readings = walk.has_readings(t);
    bool ok = true;
    int consumed = 1;
    if (readings && pos == 'D') {
      stage = 1;
      ok = walk.copy(t);
    } else if (stage == 2 && readings && pos == 'V') {
      stage = 0;
      ok = walk.copy(t);
    } else if (readings && stage != 1 && walk.has_entry(t) && one_of(pos, "EKSPZ") &&
               matches(ch, own)) {
      WorkMsd m = own;
      const std::int32_t lemma = walk.lemma(t, m);
      edit(ch, m);
      lxt::msd_code code = 0;
      if (const std::string f = walk.form_with_retries(lemma, m, own[8], &code); !f.empty()) {
        ok = walk.append(f);
        consumed = walk.span(t);
        // A noun whose form came out plural counts only with the change it was asked for.
        if (!(ch.what == Change::What::number && pos == 'S' &&
              WorkMsd(walk.msd_string(code))[3] == 'm'))
          changed = ok || changed;
      } else {
        ok = walk.copy(t);
      }
      if (pos == 'S') stage = 2;
    } else {
      ok = walk.copy(t);
    }
    if (!ok) break;
    i += consumed;
    if (i >= p.size() || p[i] != p[i - 1] + 1) break;
    if (!walk.gap(p[i - 1])) break;
  }
  if (!changed) {
    out.resize(before);
    return 0;
  }
  return std::min(i, p.size());
}

}  // namespace

int PhraseInflection::Number(std::string& out, const Phrase& p, char fromNumber, char toNumber,
                             int lastSkipped) const {
  return change_walk(w_, out, p, {Change::What::number, fromNumber, toNumber}, lastSkipped);
}

int PhraseInflection::Gender(std::string& out, const Phrase& p, char fromGender, char toGender,
                             int lastSkipped) const {
  return change_walk(w_, out, p, {Change::What::gender, fromGender, toGender}, lastSkipped);
}

// ---- verbs ----

int PhraseInflection::InflectVerbPhrase(std::string& out, const char* node, char person,
                                        char number, char gender) const {
  if (node == nullptr || node[0] != '(' || at_node(node, 6) != '(' || at_node(node, 10) == '\0')
    return 0;
  const char* label = node + 8;
  if (std::strncmp(label, "GPO", 3) != 0 && std::strncmp(label, "GNE", 3) != 0 &&
      std::strncmp(label, "GGL", 3) != 0)
    return 0;
  return Verbs(out, Phrase::of(node, 0), person, number, gender);
}

int PhraseInflection::InflectVerbPhrase(std::string& out, std::span<const int> tokens,
                                        char person, char number, char gender) const {
  return Verbs(out, Phrase::of(tokens), person, number, gender);
}

int PhraseInflection::Verbs(std::string& out, const Phrase& p, char person, char number,
                            char gender) const {
  if (p.size() == 0) return 0;
  Walk walk(w_, out);
  const std::size_t before = out.size();
  const auto differs = [](char own, char wanted) {
    return wanted != 0 && own != '-' && own != wanted;
  };
  bool changed = false;
  for (int i = 0; i < p.size();) {
    const int t = p[i];
    const WorkMsd own = walk.msd(t);
    bool ok = true;
    int consumed = 1;
    bool rebuilt = false;
    // A reading marked 'g' is the dual that a plural form stands for ("gremo" after
    // "midva"): the word as written has the plural.
    const char written_number = own[18] == 'g' && own[5] == 'd' ? 'm' : own[5];
    if (walk.has_entry(t) && own[0] == 'G' &&
        (differs(own[4], person) || differs(written_number, number) ||
         differs(own[6], gender))) {
      WorkMsd m = own;
      if (person != 0 && m[4] != '-') m[4] = person;
      if (number != 0 && m[5] != '-') m[5] = number;
      if (gender != 0 && m[6] != '-') m[6] = gender;
      m[18] = '-';
      const std::int32_t lemma = w_.checker().FindRelatedLemma(
          w_.data(), block_.tagged != nullptr ? *block_.tagged : w_.data(), t, 0);
      std::string f = walk.form(lemma, m);
      if (f.empty() && m[14] != '-') {
        m[14] = '-';
        f = walk.form(lemma, m);
      }
      if (!f.empty()) {
        ok = walk.append(f);
        changed = changed || ok;
        consumed = walk.span(t);
        rebuilt = true;
      }
    }
    if (!rebuilt) ok = walk.copy(t);
    if (!ok) break;
    i += consumed;
    if (i < p.size() && p[i] == p[i - 1] + 1 && !walk.gap(p[i - 1])) break;
  }
  if (!changed) {
    out.resize(before);
    return 0;
  }
  return p.size();
}

// ---- copy ----

int PhraseInflection::CopyPhraseText(std::string& out, const char* node) const {
  return Copy(out, Phrase::of(node, 2));
}

int PhraseInflection::CopyPhraseText(std::string& out, std::span<const int> tokens) const {
  return Copy(out, Phrase::of(tokens));
}

int PhraseInflection::Copy(std::string& out, const Phrase& p) const {
  if (p.size() == 0) return 0;
  Walk walk(w_, out);
  int i = 0;
  while (i < p.size()) {
    if (i > 0 && (p[i] != p[i - 1] + 1 || !walk.gap(p[i - 1]))) break;
    if (!walk.copy(p[i])) break;
    ++i;
  }
  return i;
}

// ---- forms, frame items and pronouns ----

std::string FormOf(PrZbirka0& lexicon, std::int32_t lemma, const char* msd, lxt::msd_code* code) {
  const char* f = lemma != 0 ? lexicon.LemmaForm(lemma, msd, code, 0) : nullptr;
  if (f == nullptr || f[0] == '\0') return {};
  return f[0] == '=' && f[1] != '\0' ? f + 1 : f;
}

char PhraseInflection::FrameItemCase(int itemType, char polarity, const std::uint32_t* frameFlags,
                                     char voice) {
  switch (itemType) {
    case 1:
    case 2:
      return 'i';
    case 3:
      return 'r';
    case 4:
      return 'd';
    case 5:
    case 30:
    case 31: {
      if (voice == 't') return 'i';  // the object of a passive clause is its subject
      if (frameFlags != nullptr && polarity != 0) {
        const bool bit = (*frameFlags & 2u) != 0;
        if ((polarity == 'n' && !bit) || (polarity == 'd' && bit)) return 'r';
      }
      return 't';
    }
    default:
      return 't';
  }
}

void AppendPronounForm(std::string& out, char person, char gender, char number,
                       char grammaticalCase, std::string_view formKind) {
  const bool short_form = !formKind.empty() && formKind[0] == 'd';
  const bool reflexive = formKind.size() > 1 && formKind[1] == 's';
  struct Forms {
    const char* full;
    const char* short_form;  // null: the full form
  };
  const auto put = [&](Forms f) {
    out += short_form && f.short_form != nullptr ? f.short_form : f.full;
  };
  if (reflexive) {
    switch (grammaticalCase) {
      case 'd': return put({"sebi", "si"});
      case 'm': return put({"sebi", nullptr});
      case 'o': return put({"sabo", nullptr});
      case 'r': return put({"sebe", nullptr});
      case 't': return put({"sebe", "se"});
      default: return put({"se", nullptr});
    }
  }
  // Columns: 1st sg, 1st pl, 2nd sg, 2nd pl (and polite), 3rd sg m, f, n, 3rd pl.
  enum Column { p1s, p1p, p2s, p2p, m3, f3, n3, pl3 };
  const bool singular = number == 'e';
  Column col;
  if (person == 'p') {
    col = singular ? p1s : p1p;
  } else if (person == 'd' || person == 'v') {
    col = singular && person == 'd' ? p2s : p2p;
  } else if (!singular) {
    col = pl3;
  } else {
    col = gender == 'z' ? f3 : gender == 'm' ? m3 : n3;
  }
  static constexpr Forms dative[] = {{"meni", "mi"}, {"nam", nullptr},   {"tebi", "ti"},
                                     {"vam", nullptr}, {"njemu", "mu"},  {"njej", "ji"},
                                     {"onemu", nullptr}, {"njim", "jim"}};
  static constexpr Forms locative[] = {{"meni", nullptr}, {"nas", nullptr}, {"tebi", nullptr},
                                       {"vas", nullptr},  {"njem", nullptr}, {"njej", nullptr},
                                       {"njem", nullptr}, {"njih", nullptr}};
  static constexpr Forms instrumental[] = {{"mano", nullptr}, {"nami", nullptr},
                                           {"tabo", nullptr}, {"vami", nullptr},
                                           {"njim", nullptr}, {"njo", nullptr},
                                           {"njim", nullptr}, {"njimi", nullptr}};
  static constexpr Forms genitive[] = {{"mene", "me"}, {"nas", nullptr},  {"tebe", "te"},
                                       {"vas", nullptr}, {"njega", "ga"}, {"nje", "je"},
                                       {"onega", nullptr}, {"njih", "jih"}};
  static constexpr Forms accusative[] = {{"mene", "me"}, {"nas", nullptr}, {"tebe", "te"},
                                         {"vas", nullptr}, {"njega", "ga"}, {"njo", "jo"},
                                         {"ono", nullptr}, {"njih", "jih"}};
  const bool feminine = gender == 'z';
  static constexpr Forms nominative[] = {{"jaz", nullptr}, {"mi", nullptr},  {"ti", nullptr},
                                         {"vi", nullptr},  {"on", nullptr},  {"ona", nullptr},
                                         {"ono", nullptr}, {"oni", nullptr}};
  switch (grammaticalCase) {
    case 'd': return put(dative[col]);
    case 'm': return put(locative[col]);
    case 'o': return put(instrumental[col]);
    case 'r': return put(genitive[col]);
    case 't': return put(accusative[col]);
    default:
      if (feminine && col == p1p) return put({"me", nullptr});
      if (feminine && col == pl3) return put({"one", nullptr});
      return put(nominative[col]);
  }
}
