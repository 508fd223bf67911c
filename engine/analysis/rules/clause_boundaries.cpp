// Clause boundaries: the segments of the current sentence. A boundary goes before a token
// that can open a clause: punctuation glued to the word before it, a conjunction, a
// relative or interrogative word (also after a preposition), and the clause starts of the
// clause-start rules. Nothing is switched off here.
#include <algorithm>
#include <cstring>

#include "engine/analysis/rules/clause_scan.hpp"
#include "engine/analysis/rules/rule_support.hpp"
#include "engine/frame/engine_settings.hpp"

namespace analysis {

namespace {

using D = PrPodatkiBesedila;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

using analysis::rules::letter;
bool starts(const char* m, std::string_view prefix) {
  return std::string_view(m).starts_with(prefix);
}

// Readings of a preposition span its case noun; the countdown keeps boundaries out of
// multi-token readings.
bool counts_for_span(const char* m) {
  return !starts(m, "Le") && !starts(m, "Rm") && !(m[0] == 'G' && letter(m, 19) == 'n') &&
         m[0] != 'M';
}

// 0 when the segment has words, 1 when one of them has no readings (for good), 2 when it
// holds only glued punctuation.
int segment_content(const PrPodatkiBesedila& data, int first, int end) {
  const auto type = data.token(D::token_type);
  const auto count = data.token(D::token_reading_count);
  const auto reading = data.token(D::token_first_reading);
  const auto readings = data.readings();
  const auto span_of = [&](int t, bool largest) {
    int span = 0;
    for (int k = 0; k < count[at(t)]; ++k) {
      const auto i = at(reading[at(t)] + k);
      if (i >= readings.size()) break;
      span = largest ? std::max(span, readings[i].span) : readings[i].span;
      if (!largest) break;
    }
    return span;
  };
  int content = content_nothing;
  for (int t = first; t < end;) {
    const bool glued = type[at(t)] != 0;
    const bool has_readings = count[at(t)] > 0;
    if (glued && !(has_readings && span_of(t, false) >= 2)) {
      ++t;
      continue;
    }
    if (!glued && !has_readings) {
      content = content_word_without_readings;
      ++t;
      continue;
    }
    if (content == content_nothing) content = content_words;
    // A span of 0 still moves on.
    t += std::max(span_of(t, true), 1);
  }
  return content;
}

// Relative-word value of token p: 1 relative or interrogative pronoun, 2 a preposition
// before one, 3 an abbreviation (the next token opens a segment), 0 none.
int relative_word(const clause_scan& s, int p, bool& carry) {
  int r = 0;
  s.Active(p, [&](const char* m, const PrReading&) {
    if (r == 1) return;
    if (m[0] == 'D')
      r = 2;
    else if (starts(m, "Os") && r == 0)
      r = 3;
    if (m[0] == 'Z' && (m[1] == 'z' || m[1] == 'v') && letter(m, 6) != 'm' && letter(m, 6) != 'o')
      r = 1;
  });
  if (r == 3) carry = true;
  if (r != 2) return r;
  if (p + 1 >= s.size()) return 0;
  if (s.AnyActive(p + 1, [](const char* m, const PrReading&) {
        return starts(m, "Vvedn") || (m[0] == 'Z' && (m[1] == 'v' || m[1] == 'z'));
      })) {
    return 2;
  }
  int mark = 0;
  s.Active(p + 1, [&](const char* m, const PrReading&) {
    if (starts(m, "La"))
      mark = 2;
    else if (starts(m, "So"))
      mark = 1;
  });
  if (mark != 0 && p + 2 < s.size() && s.AnyActive(p + 2, [&](const char* m, const PrReading&) {
        return (starts(m, "Zz") && letter(m, 6) == 'r') ||
               (mark == 2 && (starts(m, "Zz") || starts(m, "Zv")));
      })) {
    return 2;
  }
  return 0;
}

// Whether token p opens a clause as a conjunction.
bool conjunction(const clause_scan& s, int p) {
  static const word_list& conjunctions = words("conjunctions");
  static const word_list& tolerant = words("conjunctions.tolerant");
  static const word_list& comparisons = words("comparisons");
  static const word_list& comparatives = words("comparatives");
  static const std::vector<word_row>& sequences = word_table("sequence");
  if (s.InTolerant(p, conjunctions, tolerant)) return true;
  if (s.In(p, comparisons) && !s.BlockStart(p) && !(p > 0 && s.In(p - 1, comparatives)))
    return true;
  for (const word_row& row : sequences) {
    const word_list& sequence = row.front();
    const int last = p + static_cast<int>(sequence.size()) - 1;
    if (last >= s.size()) continue;
    bool match = true;
    for (std::size_t k = 0; k < sequence.size() && match; ++k) {
      const int q = p + static_cast<int>(k);
      match = sequence[k].text == "*" || s.Is(q, sequence[k].text.c_str());
    }
    if (match) return true;
  }
  return false;
}

// The verb look-ahead from token p: a finite verb before the next "," or ";".
bool finite_verb_ahead(const clause_scan& s, int p) {
  static const word_list& skipped = words("lookahead-skip");
  for (int q = p + 1; q < s.size(); ++q) {
    if (s.Is(q, ",") || s.Is(q, ";")) return false;
    if (!s.In(q, skipped) &&
        s.AnyActive(q, [](const char* m, const PrReading&) { return clause_scan::FiniteVerb(m); }))
      return true;
  }
  return false;
}

// The boundary before a glued token, from the first 511 bytes of its text.
int glued_strength(const clause_scan& s, int p, bool& carry) {
  const std::string_view text = s.Text(p).substr(0, 511);
  if (text.find(')') != std::string_view::npos) {
    carry = true;
    return 0;
  }
  if (text.find(',') != std::string_view::npos ||
      (text.find('-') != std::string_view::npos && s.NextStartsApart(p)))
    return 1;
  if (((text == "&ndash;" || text == "&mdash;") && s.NextStartsApart(p)) ||
      text.find('(') != std::string_view::npos || text == ";")
    return 1;
  return 0;
}

// Strength and kind of a conjunction or relative word (r 1 to 3), or of a word the
// conjunction test took (r 0); r may become 0.
void conjunction_strength(const clause_scan& s, int p, int& r, boundary& b) {
  static const word_list& closers = words("relative-closers");
  if (p > 0 && !s.StartsFree(p, true)) {
    b.strength = 0;
    return;
  }
  if (s.Is(p, "koliko")) r = 0;
  if (s.Is(p, "prosim")) {
    b.strength = 1;
  } else if (r == 0) {
    b.strength = 2;
  } else if (p + 1 < s.size() && s.In(p + 1, closers)) {
    b.strength = 0;
  } else if (r != 1) {
    b.strength = 1;
  } else if (s.Is(p, "kaj") && s.Is(p + 1, "drugega")) {
    b = {2, 2};
  } else if (s.Is(p, "kar") && p > 0 && s.Is(p - 1, "pa")) {
    b.strength = 0;
  } else {
    b.strength = 1;
  }
}

}  // namespace

clause_scan::clause_scan(PrAnaliza1& a) : a_(a), n_(a.sentence_length) {
  const lxt::engine_settings* settings =
      a.collection != nullptr ? a.collection->settings() : nullptr;
  tolerant_ =
      settings != nullptr && settings->stage_options[lxt::stage_option_diacritic_tolerant] != 0;
}

int clause_scan::Joined(int p) const {
  return a_.input->token(D::token_type)[at(a_.sentence_start + p)];
}

std::string_view clause_scan::Text(int p) const {
  const auto t = at(a_.sentence_start + p);
  return {a_.text + a_.input->token(D::token_start)[t], at(a_.input->token(D::token_length)[t])};
}

bool clause_scan::In(int p, const word_list& list) const {
  if (p < 0 || p >= n_) return false;
  const std::size_t length = at(a_.input->token(D::token_length)[at(a_.sentence_start + p)]);
  for (const listed_word& w : list)
    if (w.length == length && a_.TokenIs(p, w.text.c_str())) return true;
  return false;
}

bool clause_scan::StartsFree(int p, bool paren) const {
  static const word_list& quotes = words("quotes");
  if (p == 0 || Joined(p - 1) == 0) return true;
  const int start = a_.input->token(D::token_start)[at(a_.sentence_start + p)];
  if (start < 1 || a_.text[start - 1] != ' ') return false;
  if (start >= 2 && a_.text[start - 2] == ',') return false;
  return In(p - 1, quotes) || (paren && Is(p - 1, ")"));
}

bool clause_scan::NextStartsApart(int p) const {
  const int t = a_.sentence_start + p;
  if (t + 1 >= a_.input->token_count) return false;
  const auto start = a_.input->token(D::token_start);
  return start[at(t + 1)] > start[at(t)] + 1;
}

}  // namespace analysis

void PrAnaliza1::FindClauseBoundaries() {
  using namespace analysis;
  segment_count = 0;
  if (sentence_length <= 0 || input == nullptr || text == nullptr || collection == nullptr) return;
  clause_scan s(*this);
  const int n = sentence_length;
  int start = 0;
  int clause_flag = 0;
  int span = 0;  // tokens still covered by a multi-token reading
  bool carry = false;

  for (int p = 0; p <= n; ++p) {
    if (p < n && (p == 0 || s.Is(p, ",") || s.Is(p, ";"))) s.lookahead = finite_verb_ahead(s, p);
    boundary b;
    int r = 0;
    bool spans = false;  // the colon and span steps run
    if (p == n) {
    } else if (carry || (p > 0 && s.Joined(p - 1) == 2)) {
      carry = false;
    } else if (s.Joined(p) != 0) {
      b.strength = glued_strength(s, p, carry);
    } else if (span != 0) {
      b.strength = 0;
      spans = true;
    } else {
      spans = true;
      r = relative_word(s, p, carry);
      if (r != 0 || conjunction(s, p)) {
        conjunction_strength(s, p, r, b);
      } else {
        b.strength = 0;
      }
      if (r == 0 && p > 0) ApplyClauseStartRules(s, p, b);
    }
    if (spans) {
      if (p > 0 && s.Text(p - 1) == ":") b.strength = 1;
      const int t = sentence_start + p;
      const bool next_at_same_byte =
          t + 1 < input->token_count &&
          input->token(PrPodatkiBesedila::token_start)[static_cast<std::size_t>(t + 1)] ==
              input->token(PrPodatkiBesedila::token_start)[static_cast<std::size_t>(t)];
      s.Active(p, [&](const char* m, const PrReading& reading) {
        if (!counts_for_span(m)) return;
        span = std::max(span, reading.span + (reading.span < 2 && next_at_same_byte ? 1 : 0));
      });
    }
    if (b.strength != 0 && start < p) {
      segment_record& record = segments[static_cast<std::size_t>(segment_count++)];
      record = segment_record{};
      record.start = start;
      record.end = p;
      record.clause_flag = clause_flag;
      record.continuation = b.kind;
      clause_flag = b.strength == 2 ? 1 : 0;
      start = p;
      if (segment_count == segment_capacity) {
        record.end = n;
        break;
      }
    }
    if (span > 0 && r != 2) --span;
  }
  for (int k = 0; k < segment_count; ++k) {
    segment_record& record = segments[static_cast<std::size_t>(k)];
    record.content =
        segment_content(*input, sentence_start + record.start, sentence_start + record.end);
  }
}
