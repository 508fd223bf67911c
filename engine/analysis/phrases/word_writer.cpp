// The word writer: the word part of a node ("{entry;codes}[tokens]<msd>") for the words of a
// phrase record, with the lexical weights and the word rules added to the score; the
// expansion of chart references in a node string; and the reading selection of a chart item.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/analysis/strings/analysis_string.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using D = PrPodatkiBesedila;
using analysis::PhraseRecord;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Appends to a caller's buffer; nothing at or beyond capacity - 1, numbers need capacity - 10.
class appender {
 public:
  appender(char* out, int position, int capacity) : out_(out), p_(position), capacity_(capacity) {}
  bool text(std::string_view s) {
    if (out_ == nullptr || p_ + static_cast<int>(s.size()) >= capacity_ - 1) return fail();
    std::memcpy(out_ + p_, s.data(), s.size());
    p_ += static_cast<int>(s.size());
    out_[p_] = '\0';
    return true;
  }
  bool number(unsigned long long value, bool hex) {
    if (p_ >= capacity_ - 10) return fail();
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value, hex ? 16 : 10);
    return text(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
  }
  int position() const { return p_; }
  bool failed() const { return failed_; }
  const char* written() const { return out_; }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }
  char* out_;
  int p_;
  int capacity_;
  bool failed_ = false;
};

// A byte loop over a few letters: the score rows ask this for every reading they weigh, and a
// library search costs more than the loop here.
bool letter_in(char c, std::string_view set) {
  if (c == '\0') return false;
  for (const char l : set)
    if (l == c) return true;
  return false;
}

// Origin letters of readings that come from guesses or doubtful sources.
bool doubtful_origin(char l) { return (l >= 'g' && l <= 'n') || letter_in(l, "CEGNTZw"); }

// What a score row needs beyond its reading's MSD and the phrase's first word.
enum class penalty_case {
  always,
  one_token,               // the phrase is one token
  two_tokens,              // the phrase is two tokens
  primere_follows,         // two tokens, the second "primere"
  verb_phrase_written,     // the node written so far holds a guessed verb phrase
  subject_clause_written,  // the node written so far holds a subject clause
  glued_ne,                // after a comma, a token that starts with "ne"
  clause_after_kot,        // after a comma, and "je", "so" or "sta" follows
};

// A change to a reading's score. It applies when the reading's origin letter (MSD position
// 19) is one of `origins` (empty: any), its MSD starts as `msd` does ('.' any letter), the
// phrase's first token is `word` (empty: any) and `when` holds. Of the rows of one chain (1 to
// 31) only the first that applies counts.
struct word_penalty {
  std::string_view origins;
  std::string_view msd;
  std::string_view word;
  std::int64_t change;
  int chain = 0;
  penalty_case when = penalty_case::always;
};

using enum penalty_case;

// The reading a word part is written for.
constexpr word_penalty reading_penalties[] = {
    {"", "Si......m", "", -1000000},
    {"", "Sm......m", "", -1000000},
    {"", "Si......d", "", -400000000},
    {"", "Sm......d", "", -400000000},
    {"", "Dperd", "", -1000},
    {"", "Oz", "", -1000000},
    {"", "Ob", "", -1000000},
    {"", "Oh", "", 900000},
    {"i", "", "", -20000000},
    {"i", "", "brat", -350000000},
    {"k", "", "", -100000000},
    {"D", "", "", -100000},
    {"c", "", "", -100},
    {"d", "", "", -100000000},
    // Guesses and doubtful sources (see doubtful_origin).
    {"ghijklnCGNTZw", "", "", -10000000},
    {"m", "", "", -9850000},
    {"E", "", "", -100000},
    {"g", "G.p.td", "", -60000000, 1},
    {"g", "G.p", "", -500000, 1},
    {"g", "G.d", "", -600000, 1},
    {"g", "Pg", "", -50000000, 1},
    {"g", "P", "", -500000, 1},
    {"g", "S", "", -500000, 1, verb_phrase_written},
    {"g", "S.s", "", -100000000, 1},
    {"g", "S", "", -900000000, 1},
    {"g", "", "", -500000, 1},
    {"g", "", "vedli", -300000000},
    {"h", "", "", -1000},
    {"w", "", "", -110000000},
    {"C", "", "", -100000000},
    {"C", "", "Slovencev", -1000000000},
    {"N", "", "", -100000000},
    {"N", "", "naslov", -300000000},
    {"m", "", "mam", -90000000},
    {"m", "", "mamo", -90000000},
    {"m", "R", "kk", -500000000},
    {"n", "", "&ccaron;e", -250000000},
    {"n", "G", "ni", -1000000000, 0, two_tokens},
    {"n", "", "migi", 80000000},
    {"n", "", "polen", 800000},
    {"n", "", "primerja", -80000000},
    {"n", "", "sme", -80000000},
    {"n", "G.pste", "", -10000000},
    {"n", "Rk", "zlo", -2000000000},
    {"n", "", "ga", -2000000000},
    {"n", "", "velik", -80000000},
    {"n", "", "izvedi", -150000000},
    {"n", "", "vedli", -300000000},
    // Verbs of saying read as something else.
    {"O", "", "dejal", -2000000000, 2},
    {"O", "", "povedal", -2000000000, 2},
    {"O", "", "rekel", -2000000000, 2},
    {"O", "", "ponovil", -2000000000, 2},
    {"O", "", "zapisal", -2000000000, 2},
    {"O", "", "prejel", -2000000000, 2},
    {"O", "", "", -200000000, 2, subject_clause_written},
    {"O", "", "", -20000000, 2},
    {"Y", "", "na", -2000000000, 3, primere_follows},
    {"Y", "", "", -100000, 3},
    {"y", "", "", -1000000000},
    {"x", "", "", -1000},
    {"v", "Vdedn", "", -50000000},
    {"I", "", "", -100000},
    {"Q", "", "nato", -10000000000},
    {"V", "", "", -10000},
    {"L", "", "", -90000000, 4, glued_ne},
    {"L", "", "", -1000000, 4},
    {"", "Somet", "kot", -230000000, 0, clause_after_kot},
    {"", "Somei", "kot", -230000000, 0, clause_after_kot},
    {"", "Rw", "stoje", -100000000},
    {"", "Rw", "bogate", -100000000},
    {"", "Rw", "temne", -1000000000},
    {"b", "G", "jeze", -1000000000},
};

// The phrase's other words.
constexpr word_penalty other_word_penalties[] = {
    {"", "Zs..d.d", "", 1000},
    {"D", "", "", -100000},
    {"G", "", "", -100000000},
    {"d", "", "", -100000000},
    {"ghijklm", "", "", -10000000},
    {"n", "G", "ni", -1000000000, 0, two_tokens},
    {"n", "Z", "je", -2000000000, 0, one_token},
    {"f", "", "", -2000000000},
};

bool msd_matches(std::string_view msd, std::string_view pattern) {
  if (msd.size() < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '.' && pattern[i] != msd[i]) return false;
  return true;
}

// Of a table, per origin letter, the rows in table order that a reading of that origin can
// meet: those without origin letters and those that list it (0: no origin letter). Most
// rows name origins few readings have, and every word part is weighed against the table.
class rows_by_origin {
 public:
  explicit rows_by_origin(std::span<const word_penalty> rows) {
    for (std::size_t c = 0; c < rows_.size(); ++c) {
      for (const word_penalty& row : rows) {
        if (row.origins.empty() || letter_in(static_cast<char>(c), row.origins))
          rows_[c].push_back(&row);
      }
    }
  }
  const std::vector<const word_penalty*>& operator[](char origin) const {
    return rows_[static_cast<unsigned char>(origin)];
  }

 private:
  std::array<std::vector<const word_penalty*>, 256> rows_;
};

const rows_by_origin reading_rows(reading_penalties);
const rows_by_origin other_word_rows(other_word_penalties);

// The sum of the rows that apply to a reading with this MSD.
template <class WordIs, class Holds>
std::int64_t score_change(const rows_by_origin& rows, std::string_view msd, WordIs&& word_is,
                          Holds&& holds) {
  std::int64_t change = 0;
  unsigned settled = 0;  // chains whose row has applied
  const char origin = msd.size() >= 19 ? msd[18] : '\0';
  for (const word_penalty* r : rows[origin]) {
    const word_penalty& row = *r;
    const unsigned chain = row.chain == 0 ? 0u : 1u << row.chain;
    if ((settled & chain) != 0) continue;
    if (!msd_matches(msd, row.msd) || (!row.word.empty() && !word_is(row.word)) || !holds(row.when))
      continue;
    change += row.change;
    settled |= chain;
  }
  return change;
}

// Whether `c` holds for phrase record `r` with `out` (the node so far) written.
bool penalty_holds(penalty_case c, const PrAnaliza1& a, const PhraseRecord& r, const char* out) {
  const int T = r.start;
  switch (c) {
    case penalty_case::always:
      return true;
    case penalty_case::one_token:
      return r.tokenCount == 1;
    case penalty_case::two_tokens:
      return r.tokenCount == 2;
    case penalty_case::primere_follows:
      return r.tokenCount == 2 && a.TokenIs(T + 1, "primere");
    case penalty_case::verb_phrase_written:
      return out != nullptr && std::strstr(out, "(-STVg") != nullptr;
    case penalty_case::subject_clause_written:
      return out != nullptr && std::strstr(out, "OSB:(-SFR:(-DSF:(-JED:(-NOZ") != nullptr;
    case penalty_case::glued_ne:
      return T > 0 && a.TokenIs(T - 1, "!,") && a.sentence_start + T < a.input->token_count &&
             std::strncmp(a.text + a.input->token(D::token_start)[at(a.sentence_start + T)], "ne",
                          2) == 0;
    case penalty_case::clause_after_kot:
      return T > 0 && T + 2 < a.sentence_length && a.TokenIs(T - 1, "!,") &&
             (a.TokenIs(T + 1, "je") || a.TokenIs(T + 1, "so") || a.TokenIs(T + 1, "sta"));
  }
  return false;
}

// Whether the first letters of the lemma's words are those of the `count` tokens from `first`.
bool lemma_initials_match(const PrAnaliza1& a, const char* lemma, int first, int count) {
  for (int t = 0; lemma != nullptr && t < count; ++t) {
    const int tt = a.sentence_start + first + t;
    const char c =
        tt < a.input->token_count ? a.text[a.input->token(D::token_start)[at(tt)]] : '\0';
    if (std::tolower(static_cast<unsigned char>(*lemma)) !=
        std::tolower(static_cast<unsigned char>(c)))
      return false;
    lemma = std::strchr(lemma, ' ');
    if (lemma != nullptr) ++lemma;
  }
  return true;
}

// The unit of a numeral reading over two or more tokens ("{b;{...}}" or "{a;{...}}"), with its
// score when it covers as many tokens as the phrase's kind expects.
void write_numeral_unit(const PrAnaliza1& a, const PhraseRecord& r, const PrReading& reading,
                        int word, int mode, appender& o, std::int64_t* score) {
  const char d7 = r.features[at(analysis::agreement_letters + 6)];
  const char d3 = r.features[14], d4 = r.features[15], d5 = r.features[16];
  int expected = 0, u = 0;
  if (r.category == 3 && d7 == 'd') {
    expected = 3, u = 1;
  } else if (r.category == 1 && d7 == 'y') {
    expected = 4, u = 1;
  } else if (r.category == 1 && d3 == 'v' && d4 == 'n' && d5 == 'n' && r.wordCount >= 2) {
    expected = 3, u = 1;
  } else if (r.category == 1 && (d7 == 'X' || d7 == 'Y') && word == 2) {
    expected = 4, u = 2;
  } else {
    u = word > 0 && mode == 2 ? 1 : 0;
    expected = u + 2;
  }
  o.text("{");
  const bool whole = reading.span == expected;
  const std::span<PrReading> unit = a.ReadingsAt(r.start + u);
  const PrReading* numeral = nullptr;
  for (const PrReading& k : unit) {
    if (a.collection->MsdString(k.msd & lxt::msd_offset_mask)[0] == 'K') {
      numeral = &k;
      break;
    }
  }
  const int tu = a.sentence_start + r.start + u;
  if (numeral != nullptr && numeral->entry != 0) {
    o.text("b");
    o.text(whole ? ";" : ":");
    if (whole && score != nullptr)
      *score -= a.TokenIs(r.start + reading.span, "!&percnt;") ? 10000000 : 1000000;
    const char* lemma = a.collection->LemmaOf(numeral->entry, nullptr, 0, 0);
    const char* apostrophe = lemma != nullptr ? std::strchr(lemma, '\'') : nullptr;
    o.text("{");
    o.text(apostrophe != nullptr ? apostrophe + 1 : "");
  } else {
    o.text("a");
    o.text(whole ? ";" : ":");
    if (whole && score != nullptr) *score -= 10000000;
    o.text("{");
    if (tu < a.input->token_count) {
      o.text(std::string_view(a.text + a.input->token(D::token_start)[at(tu)],
                              static_cast<std::size_t>(a.input->token(D::token_length)[at(tu)])));
    }
  }
  o.text("}}");
}

}  // namespace

int PrAnaliza1::WriteWords(int record, char* out, std::int64_t* score, int* position, int capacity,
                           int mode, int word, int end_record, int list_kind, int extra_record,
                           std::uint8_t* facts) {
  if (record < 0 || record >= static_cast<int>(phrase_records.size()) || position == nullptr ||
      input == nullptr || collection == nullptr) {
    return -1;
  }
  const PhraseRecord& r = phrase_records[at(record)];
  const auto readings = input->readings();
  const int words = std::clamp<int>(r.wordCount, 0, analysis::max_phrase_words);
  const auto span_of = [&](int k) {
    const int i = r.readings[at(k)];
    return i >= 0 && at(i) < readings.size() ? std::max(readings[at(i)].span, 1) : 1;
  };

  int first = r.start, count = r.tokenCount;
  if (word < 0) {
    word = mode == 2 ? std::max(words - 1, 0) : 0;
    if (end_record >= 0 && end_record < static_cast<int>(phrase_records.size())) {
      first = phrase_records[at(end_record)].start;
      count = r.tokenCount + (r.start - first);
    }
  } else {
    word = std::min(word, std::max(words - 1, 0));
    for (int k = 0; k < word; ++k) first += span_of(k);
    count = span_of(word);
  }
  const int ri = words > 0 ? r.readings[at(word)] : -1;
  const PrReading* reading = ri >= 0 && at(ri) < readings.size() ? &readings[at(ri)] : nullptr;
  const lxt::msd_code msd = reading != nullptr ? reading->msd & lxt::msd_offset_mask : 0;
  // MSD strings live in the collection's table for as long as it does.
  const std::string_view m = reading != nullptr ? collection->MsdString(msd) : "";
  const auto M = [&m](std::size_t n) { return n >= 1 && n <= m.size() ? m[n - 1] : '\0'; };
  const char L = M(19);
  const int T = r.start;
  const auto is_phrase_word = [this, T](std::string_view w) { return TokenIs(T, w); };
  const auto holds = [&](penalty_case c) { return penalty_holds(c, *this, r, out); };
  // The segment's property cache answers as the collection does for the codes it keeps (all
  // that read as positive); the words of a phrase are written again at every try.
  const auto lexeme = [this](std::uint32_t code) -> lexeme_properties {
    if (static_cast<std::int32_t>(code) > 0) return LexiconProperties(code);
    lexeme_properties p;
    collection->LexemeInfo(code, &p.value1, &p.byte1, &p.byte2, &p.value2, &p.value3, &p.value4);
    return p;
  };
  appender o(out, *position, capacity);

  if (mode == 0 && score != nullptr && reading != nullptr) {
    if (reading->entry != 0) *score += LexicalWeight(reading->entry, msd);
    *score += r.sameLemmaCount;
    if (reading->codes[0] != 0) {
      const std::uint32_t f = lexeme(reading->codes[0]).value2;
      if ((f & 4) != 0) *score -= 10000000;
      if ((f & 8) != 0) *score -= 1000000;
    }
  }
  const bool full = (mode == 1 || mode == 2) && reading != nullptr;
  if (full) {
    o.text("{");
    o.number(static_cast<std::uint32_t>(reading->entry), true);
    if (score != nullptr) {
      if (reading->entry != 0) *score += LexicalWeight(reading->entry, msd);
      if (static_cast<std::uint32_t>(reading->entry) >= 0xF0000000u)
        *score += 10000000LL * reading->span;
      *score += r.sameLemmaCount;
    }
    o.text(";");
    if (score != nullptr) {
      if (count > 1 && word == 0 && reading->codes[0] == 0) *score -= count == 2 ? 100000 : 500000;
      if (reading->span == 1) {
        const int t = sentence_start + first;
        const char c = t < input->token_count ? text[input->token(D::token_start)[at(t)]] : '\0';
        if (c >= 'a' && c <= 'z' && (collection->EntryClass(reading->entry) & 6) != 0)
          *score -= 100;
      }
    }
    bool first_code = true;
    const std::size_t codes = reading->code_count();
    for (std::size_t i = 0; i < codes; ++i) {
      const std::uint32_t code = reading->code(i);
      if (list_kind != 0) {
        const char letter = lexeme(code).byte2;
        if (!(list_kind == 1 ? letter == 'X' || letter == 'x'
                             : letter == (list_kind == 2 ? 'y' : 'q')))
          continue;
      }
      if (!first_code) o.text(",");
      o.number(code, true);
      if (score != nullptr || facts != nullptr) {
        const lexeme_properties properties = lexeme(code);
        const std::uint32_t f = properties.value2, kind = properties.value1;
        if (first_code && score != nullptr) {
          if ((f & 4) != 0) *score -= M(1) == 'V' && r.hasFrame != 0 ? 800000000 : 10000000;
          if ((f & 8) != 0) *score -= 900000;
        }
        if (facts != nullptr && (first_code || score != nullptr)) {
          if (first_code) {
            if ((f & 0x10000) != 0) facts[0] |= 2;
            if ((f & 0x20000) != 0) facts[0] |= 4;
            if ((f & 0x80000) != 0) facts[1] |= 16;
            for (int list : {73, 74, 76, 77, 86, 50, 93, 75}) {
              if (kind == static_cast<std::uint32_t>(collection->FixedCode(list))) {
                facts[0] |= 16;
                break;
              }
            }
          }
          if ((f & 0x800000) != 0) facts[1] |= 2;
          if ((f & 0x8000) != 0 && (f & 0x10) != 0) facts[1] |= 4;
        }
      }
      first_code = false;
    }
    o.text("}");

    if (reading->span >= 2 && L == 'M')
      write_numeral_unit(*this, r, *reading, word, mode, o, score);
  }

  o.text("[");
  for (int t = 0; t < count; ++t) {
    if (t > 0) o.text(",");
    o.number(static_cast<unsigned long long>(sentence_start + first + t), false);
  }
  if (extra_record >= 0 && extra_record < static_cast<int>(phrase_records.size())) {
    const PhraseRecord& x = phrase_records[at(extra_record)];
    for (int t = 0; t < x.tokenCount; ++t) {
      o.text(",");
      o.number(static_cast<unsigned long long>(sentence_start + x.start + t), false);
    }
  }
  o.text("]");

  if (full) {
    if (score != nullptr) {
      std::int64_t& s = *score;
      if (M(1) == 'S' && L == 'Y' && reading->span >= 2 &&
          !lemma_initials_match(*this, collection->LemmaOf(reading->entry, nullptr, 0, 0), first,
                                count))
        s -= 1000;
      s += score_change(reading_rows, m, is_phrase_word, holds);
      if (word > 0 && r.readings[0] >= 0) {
        const char l0 =
            collection->MsdString(readings[at(r.readings[0])].msd & lxt::msd_offset_mask)[18];
        if (doubtful_origin(l0)) s -= 10000000;
        if (l0 == 'N') s += 100000000;
      }
    }
    o.text("<");
    o.number(msd, true);
    o.text(">");
  }
  *position = o.position();

  if (score != nullptr) {
    for (int j = 0; j < words; ++j) {
      const int i = r.readings[at(j)];
      if (i < 0 || at(i) >= readings.size() || (j == word && mode != 0)) continue;
      const std::string_view mj = collection->MsdString(readings[at(i)].msd & lxt::msd_offset_mask);
      *score += score_change(other_word_rows, mj, is_phrase_word, holds);
    }
  }
  return o.failed() ? -1 : 0;
}

int PrAnalizaOcenjevalnik::ExpandChartReferences(std::string& destination, const char* source) {
  constexpr std::size_t limit = 5000;
  destination = source != nullptr ? source : "";
  PrAnaliza1* a = analysis();
  // Only "(" + marker + "#" + digit opens a reference: a numeric entity ("&#x2C00;") in copied
  // token text is text. Each expansion replaces one reference, so the loop ends as long as
  // the nodes it copies in hold no reference to themselves; the length limit ends it anyway.
  std::size_t from = 0;
  for (std::size_t expansions = 0;; ++expansions) {
    // A node that names itself would be expanded for ever.
    if (expansions >= limit) return -1;
    std::size_t h = destination.find('#', from);
    while (h != std::string::npos &&
           !(h >= 2 && destination[h - 2] == '(' && h + 1 < destination.size() &&
             std::isdigit(static_cast<unsigned char>(destination[h + 1])))) {
      h = destination.find('#', h + 1);
    }
    if (h == std::string::npos) return 0;
    const std::size_t open = h - 2;
    const char marker = destination[h - 1];
    int named = -1, first_named = -1;
    std::size_t q = h;
    while (q < destination.size() && destination[q] == '#') {
      ++q;
      long long n = 0;
      while (q < destination.size() && std::isdigit(static_cast<unsigned char>(destination[q]))) {
        n = std::min<long long>(n * 10 + (destination[q] - '0'), 1000000000);
        ++q;
      }
      if (first_named < 0) first_named = static_cast<int>(n);
      if (named <= 0 && n != 0) named = static_cast<int>(n);
    }
    if (named < 0) named = 0;
    const std::size_t close = q < destination.size() && destination[q] == ')' ? q + 1 : q;
    const std::string node = a != nullptr ? a->ChartNode(named) : "";
    const bool valid = a != nullptr && named > 0 && named < a->chart_item_count;
    const int open_nodes =
        valid ? std::max<int>(a->chart_items[static_cast<std::size_t>(named)].openNodes, 0) : 0;
    if (destination.size() + node.size() + static_cast<std::size_t>(open_nodes) >= limit) return -1;
    std::string replacement;
    if (marker == 'n') {
      std::string body = node;
      std::string front;
      if (body.starts_with("(-SFR:(-CLE:")) {
        const std::size_t cle = analysis_string::node(body.c_str() + 6).length();
        front = body.substr(6, cle);
        body = body.substr(std::min(body.size(), 6 + cle));
        body = body.size() > 6 ? body.substr(6) : "";
      } else {
        body = body.size() > 12 ? body.substr(12) : "";
      }
      int closers = open_nodes - 2;
      if (open_nodes < 2) {
        closers = 0;
        const std::size_t cut =
            std::min<std::size_t>(body.size(), static_cast<std::size_t>(2 - open_nodes));
        body.erase(body.size() - cut);
      }
      replacement = front + body + std::string(static_cast<std::size_t>(closers), ')');
    } else {
      replacement = node;
      if (replacement.size() > 1) replacement[1] = marker;
      replacement += std::string(static_cast<std::size_t>(open_nodes), ')');
    }
    destination.replace(open, close - open, replacement);
    from = open;
    if (valid) {
      const std::int64_t base = first_named > 0 && first_named < a->chart_item_count
                                    ? a->chart_items[static_cast<std::size_t>(first_named)].score
                                    : a->chart_items[0].score;
      accumulator += a->chart_items[static_cast<std::size_t>(named)].score - base;
    }
    if (destination.size() >= limit) return -1;
  }
}

void PrAnaliza1::KeepUsedReadings(int item) {
  const lxt::engine_settings* settings = collection != nullptr ? collection->settings() : nullptr;
  if ((settings != nullptr && (settings->option_bits & 2) != 0) || item <= 0 ||
      item >= chart_item_count)
    return;
  const analysis::ChartItem& it = chart_items[at(item)];
  const auto readings = input->readings();
  int position = it.start;
  for (int e = 0; e < it.elements && position < it.last; ++e) {
    const std::size_t cell = at(it.cellOffset + position - it.start);
    const int record = cell < phrase_cells.size() ? phrase_cells[cell] : -1;
    if (record < 0 || record >= phrase_record_count) {
      ++position;
      continue;
    }
    const PhraseRecord& r = phrase_records[at(record)];
    for (int k = 0; k < r.wordCount && k < analysis::max_phrase_words; ++k) {
      const int i = r.readings[at(k)];
      if (i >= 0 && at(i) < readings.size()) readings[at(i)].msd |= analysis::msd_chosen;
    }
    position += std::max<int>(r.tokenCount, 1);
  }
  for (int t = it.start; t < it.end; ++t) {
    for (PrReading& r : ReadingsAt(t)) {
      if ((r.msd & analysis::msd_chosen) != 0) {
        r.msd &= ~analysis::msd_chosen;
      } else {
        r.msd |= lxt::msd_switched_off;
      }
    }
  }
}
