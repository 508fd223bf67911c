// The segment rules of the sentence loop: they narrow the readings of a segment before it is
// written out. One function per rule family, run in the order of `ApplySegmentRules`.
// Readings are switched off through DisableReading (a token keeps its last active reading)
// unless a rule says it switches off directly.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/rules/rule_support.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using D = PrPodatkiBesedila;

using analysis::rules::letter;
using analysis::rules::motion_verb_lemma;

// Fixed words and the readings they never have: the first row whose word matches decides.
struct fixed_word_rule {
  std::array<const char*, 10> words;
  bool (*excluded)(const char* msd);
};

const fixed_word_rule fixed_words[] = {
    {{"&ccaron;aka", "&ccaron;akam", "imam", "stal", "stala", "stali", "stalo", "izgine", "izgini"},
     [](const char* m) { return m[0] == 'S'; }},
    {{"obti&ccaron;al", "obti&ccaron;ala", "obti&ccaron;ale", "obti&ccaron;ali", "obti&ccaron;alo",
      "nastal", "nastala", "nastale", "nastali", "nastalo"},
     [](const char* m) { return m[0] == 'P'; }},
    {{"je"},
     [](const char* m) {
       return (m[0] == 'Z' && letter(m, 19) == 'n') || (m[0] == 'G' && letter(m, 15) == 'n');
     }},
    {{"primerja"}, [](const char* m) { return m[0] == 'S' && letter(m, 19) == 'n'; }},
    {{"v"}, [](const char* m) { return m[0] == 'K' && letter(m, 6) == 'r'; }},
    {{"proti"}, [](const char* m) { return m[0] == 'R' || m[0] == 'S'; }},
};

// The case letter of a reading, or 0 when its part of speech has none here.
char case_letter(const char* m) {
  if (m[0] == 'S' || (m[0] == 'K' && (m[1] == 'v' || m[1] == 'd') && letter(m, 6) == 'r'))
    return letter(m, 5);
  if (m[0] == 'P' || (m[0] == 'Z' && (letter(m, 11) == 's' || letter(m, 11) == 'p')))
    return letter(m, 6);
  return '\0';
}

int gender_bit(char g) { return g == 'm' ? 1 : g == 'z' ? 2 : g == 's' ? 4 : 0; }

}  // namespace

// Runs `excluded` over the active readings of every token of the segment; `directly` switches
// off without keeping a last reading.
template <class Test>
static void switch_off_where(PrAnaliza1& a, bool directly, Test&& excluded) {
  for (int p = 0; p < a.sentence_length; ++p) {
    const auto readings = a.ReadingsAt(p);
    for (std::size_t b = 0; b < readings.size(); ++b) {
      PrReading& r = readings[b];
      if (r.switched_off() || !excluded(a.collection->MsdString(r.msd), r)) continue;
      if (directly) {
        r.msd |= lxt::msd_switched_off;
        ++a.disabled_readings;
      } else {
        a.DisableReading(p, static_cast<int>(b));
      }
    }
  }
}

// Marked readings that are what the word is in its place: a pronoun form marked as the
// locative written for the dative ('w') after a preposition that takes the dative alone ("k
// njem"), and an infinitive marked as written for the supine ('j') right after a verb of
// motion that is not negated ("grem spati"). There the marked reading stays and the token's
// other readings go, so that the word is reported with its right form; elsewhere a 'w' reading
// goes while another is active.
static void keep_marked_readings_in_place(PrAnaliza1& a) {
  const auto all_active = [&a](int p, auto&& test) {
    bool any = false;
    for (const PrReading& r : a.ReadingsAt(p)) {
      if (r.switched_off()) continue;
      if (!test(a.collection->MsdString(r.msd), r)) return false;
      any = true;
    }
    return any;
  };
  const auto dative_only = [&](int p) {
    return all_active(p, [](const char* m, const PrReading&) {
      return m[0] == 'D' && letter(m, 4) == 'd';
    });
  };
  const auto motion_verb = [&](int p) {
    if (p >= 1 && a.TokenIs(p - 1, "ne")) return false;
    return all_active(p, [&a](const char* m, const PrReading& r) {
      return m[0] == 'G' && motion_verb_lemma(a.collection->LemmaOf(r.entry, nullptr, 0, 0));
    });
  };
  for (int p = 1; p < a.sentence_length; ++p) {
    const auto readings = a.ReadingsAt(p);
    char mark = 0;
    for (const PrReading& r : readings) {
      const char l = letter(a.collection->MsdString(r.msd), 19);
      if (!r.switched_off() && (l == 'w' || l == 'j')) mark = l;
    }
    if (mark == 0 || !(mark == 'w' ? dative_only(p - 1) : motion_verb(p - 1))) continue;
    for (std::size_t b = 0; b < readings.size(); ++b) {
      if (!readings[b].switched_off() &&
          letter(a.collection->MsdString(readings[b].msd), 19) != mark)
        a.DisableReading(p, static_cast<int>(b));
    }
  }
}

// Verbs whose frame names a fixed next word ("imeti prav"): with the word there the verb's
// readings also cover it; without it they go, down to the token's last reading.
static void apply_fixed_word_frames(PrAnaliza1& a) {
  constexpr std::uint32_t no_fixed_word_frame = 0x2000000;
  constexpr std::array<int, 8> fixed_word_kinds{5, 8, 10, 11, 12, 13, 14, 32};
  constexpr int kind_required = 19;
  for (int t = 0; t < a.sentence_length; ++t) {
    const auto readings = a.ReadingsAt(t);
    for (std::size_t i = 0; i < readings.size(); ++i) {
      PrReading& r = readings[i];
      r.msd &= ~analysis::msd_chosen;
      if (r.switched_off() || a.collection->MsdString(r.msd)[0] != 'G' || r.codes[0] == 0) continue;
      bool seen = false;
      for (std::size_t j = 0; j < i; ++j) seen = seen || readings[j].entry == r.entry;
      if (seen) continue;
      PrFrame frame;
      if (a.collection->FormFrames(r.entry, &frame) < 0 ||
          (frame.flags & no_fixed_word_frame) != 0 || frame.slotCount <= 0) {
        continue;
      }
      const int next = t + 1;
      int w = 0;
      bool matched = true;
      const int items = std::min(frame.slotCount, static_cast<int>(PrFrame::kSlots));
      for (int k = 0; k < items && matched; ++k) {
        const auto item = static_cast<std::size_t>(k);
        if (frame.slotLexeme[item] == 0 || (frame.slotFlags[item] & 1) != 0) {
          if (frame.slotCategory[item] == kind_required) matched = false;
          continue;
        }
        matched = false;
        if (std::find(fixed_word_kinds.begin(), fixed_word_kinds.end(), frame.slotCategory[item]) ==
                fixed_word_kinds.end() ||
            next >= a.sentence_length) {
          break;
        }
        for (const PrReading& word : a.ReadingsAt(next)) {
          if (!word.switched_off() &&
              static_cast<std::uint32_t>(word.entry) == frame.slotLexeme[item] && word.span != 0) {
            w = word.span;
            matched = true;
            break;
          }
        }
      }
      if (!matched) {
        for (std::size_t j = readings.size(); j-- > i;) {
          if (readings[j].entry == r.entry && !readings[j].switched_off())
            a.DisableReading(t, static_cast<int>(j));
        }
      } else if (w != 0) {
        for (std::size_t j = i; j < readings.size(); ++j) {
          if (readings[j].entry == r.entry) readings[j].span += w;
        }
      }
    }
  }
}

// Lexicon codes of neighbouring words that the lexicon relates ("lepa hiša"): each pair of
// tokens whose codes are related chooses them, the strongest relation first.
static void choose_related_codes(PrAnaliza1& a) {
  constexpr std::size_t list_capacity = 750;
  constexpr int relation_capacity = 100;
  constexpr std::array<std::pair<char, char>, 4> kinds{
      {{'P', 'S'}, {'S', 'D'}, {'D', 'S'}, {'S', 'S'}}};
  const auto worth = [](std::uint32_t mark) -> std::int64_t {
    switch (mark) {
      case ' ':
        return 10000000;
      case '"':
        return 600000;
      case '$':
        return -600000;
      case '&':
        return -10000000;
      default:
        return 0;
    }
  };
  // The distinct codes of the token's active readings of one part of speech.
  const auto codes_of = [&](int t, char part, std::vector<std::uint32_t>& out) {
    out.clear();
    for (const PrReading& r : a.ReadingsAt(t)) {
      if (r.switched_off() || a.collection->MsdString(r.msd)[0] != part) continue;
      for (std::size_t i = 0; i < r.code_count() && out.size() < list_capacity; ++i) {
        const std::uint32_t c = r.code(i);
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
      }
    }
  };
  std::vector<std::uint32_t> first, second;
  std::array<std::uint32_t, relation_capacity> marks{}, related{};
  const auto chosen = a.input->token(D::token_chosen_code);
  for (int t = 1; t < a.sentence_length; ++t) {
    for (const auto& [part1, part2] : kinds) {
      codes_of(t - 1, part1, first);
      codes_of(t, part2, second);
      if (first.empty() || second.empty()) continue;
      std::int64_t best = 0;
      std::uint32_t best1 = 0, best2 = 0;
      for (const std::uint32_t c2 : second) {
        const int count = std::clamp(
            a.collection->LexemeCodeLists(c2, marks.data(), related.data(), relation_capacity), 0,
            relation_capacity);
        for (const std::uint32_t c1 : first) {
          const std::uint32_t lexeme = a.LexiconProperties(c1).value3;
          for (int i = 0; i < count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (related[k] == lexeme && worth(marks[k]) > best) {
              best = worth(marks[k]);
              best1 = c1;
              best2 = c2;
            }
          }
        }
      }
      if (best > 0) {
        chosen[static_cast<std::size_t>(a.sentence_start + t - 1)] =
            static_cast<std::int32_t>(best1);
        chosen[static_cast<std::size_t>(a.sentence_start + t)] = static_cast<std::int32_t>(best2);
      }
    }
  }
}

void PrAnaliza1::ApplySegmentRules(int segment) {
  if (collection == nullptr || input == nullptr) return;
  analysis::segment_record& seg = segments[static_cast<std::size_t>(segment)];
  const auto is = [this](int p, const char* word) { return TokenIs(p, word); };

  if (language == 0) {
    // Fixed words.
    for (int p = 0; p < sentence_length; ++p) {
      for (const fixed_word_rule& rule : fixed_words) {
        bool match = false;
        for (const char* w : rule.words) match = match || (w != nullptr && is(p, w));
        if (!match) continue;
        const auto readings = ReadingsAt(p);
        for (std::size_t b = 0; b < readings.size(); ++b) {
          const PrReading& r = readings[b];
          if (r.switched_off() || (r.msd & analysis::msd_chosen) != 0) continue;
          if (rule.excluded(collection->MsdString(r.msd))) DisableReading(p, static_cast<int>(b));
        }
        break;
      }
    }
    apply_fixed_word_frames(*this);
    // A segment opened by a strong boundary opens with a conjunction or relative pronoun.
    if (seg.clause_flag != 0 && sentence_length > 0 && !is(0, "kar")) {
      const auto readings = ReadingsAt(0);
      for (std::size_t b = 0; b < readings.size(); ++b) {
        const char* m = collection->MsdString(readings[b].msd);
        if (!readings[b].switched_off() &&
            !(m[0] == 'V' || (m[0] == 'Z' && m[1] == 'z' && letter(m, 11) == 's'))) {
          DisableReading(0, static_cast<int>(b));
        }
      }
    }
  }

  // Origin and class passes.
  switch_off_where(*this, false,
                   [](const char* m, const PrReading&) { return m[0] == 'L' && m[1] == 'p'; });
  switch_off_where(*this, false,
                   [](const char* m, const PrReading&) { return m[0] == 'O' && m[1] == 'b'; });
  switch_off_where(*this, false,
                   [](const char* m, const PrReading&) { return letter(m, 19) == 'D'; });
  switch_off_where(*this, true, [](const char* m, const PrReading& r) {
    return (letter(m, 19) == 'M' || letter(m, 19) == 'P') && r.span != 3;
  });
  keep_marked_readings_in_place(*this);
  switch_off_where(*this, false, [](const char* m, const PrReading&) {
    return letter(m, 19) == 'w' ||
           (m[0] == 'P' && (letter(m, 4) == 's' || letter(m, 4) == 'm') && letter(m, 5) == 'e' &&
            letter(m, 6) == 'o' && letter(m, 19) == 'n');
  });
  switch_off_where(*this, false,
                   [](const char* m, const PrReading&) { return letter(m, 19) == 'Z'; });
  if (sentence_length >= 2 &&
      input->token(D::token_type)[static_cast<std::size_t>(sentence_start)] == 0) {
    const auto readings = ReadingsAt(0);
    for (std::size_t b = 0; b < readings.size(); ++b) {
      const char c = case_letter(collection->MsdString(readings[b].msd));
      if (!readings[b].switched_off() && (c == 'm' || c == 'o'))
        DisableReading(0, static_cast<int>(b));
    }
  }
  switch_off_where(*this, false,
                   [](const char* m, const PrReading&) { return letter(m, 19) == 'G'; });

  // "..., ki jih" and "..., ki so jih": "jih" takes a plural gender of the word before the comma.
  for (int l = 0; sentence_length > 4 && l <= sentence_length - 5; ++l) {
    if (!is(l + 1, ",") || !is(l + 2, "ki")) continue;
    int jih = -1;
    if (is(l + 3, "jih"))
      jih = l + 3;
    else if ((is(l + 3, "sem") || is(l + 3, "bi") || is(l + 3, "so")) && is(l + 4, "jih"))
      jih = l + 4;
    if (jih < 0) continue;
    int genders = 0;
    for (const PrReading& r : ReadingsAt(l)) {
      const char* m = collection->MsdString(r.msd);
      if (m[0] == 'Z' && letter(m, 5) == 'm' && letter(m, 11) == 's')
        genders |= gender_bit(letter(m, 4));
      if (m[0] == 'S' && letter(m, 4) == 'm') genders |= gender_bit(letter(m, 3));
    }
    if (genders == 0) continue;
    const auto readings = ReadingsAt(jih);
    for (std::size_t b = 0; b < readings.size(); ++b) {
      const char* m = collection->MsdString(readings[b].msd);
      if (!readings[b].switched_off() && m[0] == 'Z' && letter(m, 5) == 'm' &&
          (genders & gender_bit(letter(m, 4))) == 0) {
        DisableReading(jih, static_cast<int>(b));
      }
    }
  }

  // The sentence rules, again while they still switch something off (three calls at most).
  for (int pass = 0; pass < 3; ++pass) {
    const int before = disabled_readings;
    ApplySentenceRules();
    if (disabled_readings == before) break;
  }
  seg.removals += disabled_readings;

  if (sentence_length >= 2) choose_related_codes(*this);
}
