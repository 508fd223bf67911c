// The word pass: every word of a segment gets at most one pending kind, chosen from the class
// letters of its readings and the marks earlier passes left in `readingStates`, and goes to
// the rule family that owns that kind; the segment families run after the word loop.
#include <algorithm>
#include <initializer_list>

#include "engine/frame/text_data.hpp"
#include "engine/orthography/checker/checker.hpp"
#include "engine/orthography/checker/word_pass.hpp"

namespace {

using D = PrPodatkiBesedila;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

bool one_of(int value, std::initializer_list<int> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Kinds that a reading's state does not override.
bool firm_kind(int k) {
  return one_of(k, {3, 26, 31, 32, 36, 37, 38, 59, 63, 64, 75, 95, 135, 136, 153, 162, 174});
}
bool dropping_state(int s) { return one_of(s, {4, 62, 91}); }
bool overriding_state(int s) { return one_of(s, {3, 31, 32, 59}); }

}  // namespace

ClassLetter ClassLetterOf(char letter) {
  switch (letter) {
    case 'm':
    case 'y':
    case 'Y':
    case 'p':
    case 'q':
    case 'r':
    case 't':
    case 'u':
    case 'Q':
    case 'A':
    case 'E':
      return ClassLetter::lexicon_mark;
    case 'C':
    case 'V':
    case 'L':
      return ClassLetter::form_mark;
    case 'k':
    case 'v':
      return ClassLetter::comma;
    case 'n':
    case 'N':
    case 'O':
    case 'o':
    case 'T':
    case 'G':
    case 'g':
    case 'h':
    case 'w':
    case 'i':
    case 'j':
    case 'l':
    case 's':
      return ClassLetter::plain_mark;
    default:
      return ClassLetter::none;
  }
}

int ClassLetterKind(char letter, const char* msd, int span) {
  switch (letter) {
    case 'm':
      return 26;
    case 'y':
      return 75;
    case 'Y':
      return span >= 2 && msd[0] == 'S' && msd[1] == 'i' ? 162 : 75;
    case 'p':
      return msd[0] == 'O' && msd[1] == 'a' ? 174 : 36;
    case 'q':
      return 37;
    case 'r':
      return 38;
    case 't':
      return 63;
    case 'u':
      return 64;
    case 'Q':
      return 108;
    case 'A':
      return 163;
    case 'E':
      return 134;
    case 'C':
      return 135;
    case 'V':
      return 136;
    case 'L':
      return 153;
    case 'n':
    case 'N':
    case 'O':
    case 'o':
      return 19;
    case 'T':
      return 177;
    case 'G':
      return 171;
    case 'g':
      return 22;
    case 'h':
      return 23;
    case 'w':
      return 109;
    case 'i':
      return 24;
    case 'j':
      return 25;
    case 'l':
      return 52;
    case 's':
      return 53;
    default:
      return 0;
  }
}

WordRules WordRulesFor(int kind) {
  if (one_of(kind, {4, 62, 91})) return WordRules::nothing;
  if (one_of(kind, {5, 6, 61, 118})) return WordRules::commas;
  if (one_of(kind, {12, 14, 15})) return WordRules::agreement;
  if (one_of(kind, {19, 22, 23, 24, 25,  26,  36,  37,  38,  52,
                    53, 63, 64, 75, 109, 135, 136, 153, 162, 177})) {
    return WordRules::lexicon_replacements;
  }
  if (one_of(kind, {2, 28, 29, 30, 60})) return WordRules::meaning_replacements;
  return WordRules::fixed_words;
}

PendingWord SelectPendingKind(const PassScope& pass, int wi, const WordRuleFamily* commas) {
  const PrPravopisnik1& c = pass.checker;
  const D& a = *pass.block.analysed;
  const int t = c.firstToken + wi;
  const int n = a.token(D::token_reading_count)[at(t)];
  const int first = a.token(D::token_first_reading)[at(t)];
  PendingWord w{wi, 0, 0};
  int& K = w.kind;
  int& R = w.reading;
  // A further mark while a kind is pending: only these states take over.
  const auto conflict = [&](int i, int s) {
    if ((one_of(K, {26, 36, 37, 38, 63, 64, 75, 108, 134, 162, 163, 174}) && dropping_state(s)) ||
        (!firm_kind(K) && overriding_state(s))) {
      K = s;
      R = i;
    }
  };
  for (int i = 0; i < n; ++i) {
    const int index = first + i;
    if (index < 0 || index >= a.reading_count) break;
    const PrReading& reading = a.readings()[at(index)];
    const int s = index < static_cast<int>(c.readingStates.size()) ? c.readingStates[at(index)] : 0;
    const char* msd = c.MsdOf(reading);
    const char letter = msd[lxt::msd_marker];
    const ClassLetter cls = ClassLetterOf(letter);
    const int kind = ClassLetterKind(letter, msd, reading.span);

    if (cls == ClassLetter::lexicon_mark) {
      if (K != 0) {
        conflict(i, s);
      } else {
        R = i;
        if (dropping_state(s))
          K = s;
        else if (firm_kind(kind))
          K = kind;
        else
          K = overriding_state(s) ? s : kind;
      }
      continue;
    }
    if (cls == ClassLetter::form_mark) {
      if (K != 0) {
        conflict(i, s);
      } else {
        K = kind;
        R = i;
      }
      continue;
    }
    if (s != 0) {
      if (K != 0) {
        conflict(i, s);
      } else if (s != -1 && !(s == 35 && i > 0)) {
        K = s;
        R = i;
      }
      continue;
    }
    if (cls == ClassLetter::comma && (K == 0 || (K == 5 && letter == 'k'))) {
      const int chosen = commas != nullptr ? commas->CommaLetterKind(pass, wi, i, letter, K) : 0;
      if (chosen == 0) return {wi, 0, 0};  // an unmarked reading: the word has no finding
      if (K == 0) R = i;
      K = chosen;
      continue;
    }
    if (cls == ClassLetter::none) return {wi, 0, 0};
    if (K == 0 && cls == ClassLetter::plain_mark) {
      K = kind;
      R = i;
    }
  }
  return w;
}

int PrPravopisnik1::CheckWords(const CheckBlock& block, int segment) {
  if (block.analysed == nullptr || tokenCount < 1) {
    CheckCliticOrder(block, segment);
    return 0;
  }
  const PassScope pass{*this, block, segment};
  const RuleFamilies& families = CheckerRuleFamilies();
  const D& a = *block.analysed;
  for (int wi = 0; wi < tokenCount;) {
    const int t = firstToken + wi;
    const int n = a.token(D::token_reading_count)[at(t)];
    const int first = a.token(D::token_first_reading)[at(t)];
    int step = n > 0 && first >= 0 && first < a.reading_count
                   ? std::max(a.readings()[at(first)].span, 1)
                   : 1;

    if (n <= 0) {
      if (a.token(D::token_type)[at(t)] == 0 && UnknownWord(block, t)) {
        Record(block, {21, 2, t, 1, 0, nullptr});
      }
      wi += step;
      continue;
    }
    const PendingWord w = SelectPendingKind(pass, wi, families.for_word(WordRules::commas));
    if (w.kind != 0 && ReportPlacePreposition(block, segment, w) == 0) {
      const WordRules rules = WordRulesFor(w.kind);
      if (const WordRuleFamily* family = families.for_word(rules);
          family != nullptr && rules != WordRules::nothing) {
        if (const int moved = family->ReportWord(pass, w); moved > 0) step = moved;
      }
    }
    wi += step;
  }
  for (const SegmentRuleFamily* const* f = families.segment; f != nullptr && *f != nullptr; ++f) {
    (*f)->CheckSegment(pass);
  }
  CheckCliticOrder(block, segment);
  return 0;
}

bool PrPravopisnik1::UnknownWord(const CheckBlock& block, int token) const {
  if (block.tagged == nullptr || token >= block.tagged->token_count) return false;
  const D& tg = *block.tagged;
  const int n = tg.token(D::token_reading_count)[at(token)];
  const int first = tg.token(D::token_first_reading)[at(token)];
  for (int i = 0; i < n; ++i) {
    if (first + i < 0 || first + i >= tg.reading_count) break;
    const char letter = MsdOf(tg.readings()[at(first + i)])[lxt::msd_marker];
    if (letter != 'x' && letter != 'P' && letter != 'z') return false;
  }
  return true;
}
