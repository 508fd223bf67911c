/*
 * Turns UTF-16 text into UTF-8 and fills one percentage per engine language, through CLD2 for
 * longer texts and through lookups in bit tables for the shortest. Either path clears the whole
 * result before adding to it, so languages without evidence end at 0. The text passes through a
 * buffer that belongs to the object and is rewritten by each call, so two threads must not call
 * detect on one object at once.
 */
#include "engine/pipeline/detector/detector.hpp"

// compact_lang_det.h uses FILE without including its header.
#include <cstdio>

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

#include <algorithm>
#include <climits>

namespace lxt {
namespace {

// The result index of a CLD2 language; -1 for the languages the engine does not know.
int position_of(CLD2::Language language) {
  switch (language) {
    case CLD2::SLOVENIAN:
      return 0;
    case CLD2::GERMAN:
      return 1;
    case CLD2::ENGLISH:
      return 2;
    case CLD2::ITALIAN:
      return 3;
    case CLD2::FRENCH:
      return 4;
    // CLD2's full tables tell Bosnian from Croatian, which most Croatian text then reads as;
    // the engine has no Bosnian, so it counts as Croatian.
    case CLD2::CROATIAN:
    case CLD2::BOSNIAN:
      return 6;
    case CLD2::SPANISH:
      return 7;
    case CLD2::ALBANIAN:
      return 10;
    default:
      return -1;
  }
}

void detect_with_cld2(const std::string& text, std::uint8_t* result) {
  std::fill_n(result, detector::language_count, 0);
  const CLD2::CLDHints hints = {nullptr, "", CLD2::UNKNOWN_ENCODING, CLD2::UNKNOWN_LANGUAGE};
  CLD2::Language languages[3] = {CLD2::UNKNOWN_LANGUAGE, CLD2::UNKNOWN_LANGUAGE,
                                 CLD2::UNKNOWN_LANGUAGE};
  int percents[3] = {0, 0, 0};
  double scores[3] = {0, 0, 0};
  int text_bytes = 0;
  bool reliable = false;
  // The buffer is converted from UTF-16, so it is valid UTF-8 and holds no markup.
  CLD2::ExtDetectLanguageSummary(
      text.data(), static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX)), true, &hints, 0,
      languages, percents, scores, nullptr, &text_bytes, &reliable);
  // Entries that CLD2 leaves unfilled stay UNKNOWN_LANGUAGE, which has no position and is skipped.
  for (int i = 0; i < 3; ++i) {
    const int position = position_of(languages[i]);
    if (position < 0) continue;
    // Croatian and Bosnian share slot 6, so their percentages are added: 55 and 43 give 98. The
    // cap keeps the sum within 100.
    const int sum = result[position] + std::clamp(percents[i], 0, 100);
    result[position] = static_cast<std::uint8_t>(std::min(sum, 100));
  }
}

// Triple (36, 37, 5) lies in byte 36 * 200 + 37 * 5 + 0 = 7385 of a table, under mask 1 << 5 = 32.
bool has_bit(const std::uint8_t* table, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  return (table[detector::bit_byte(a, b, c)] & detector::bit_mask(c)) != 0;
}

}  // namespace

void detector::detect(std::uint8_t* result, const char16_t* text, std::uint64_t length) {
  buffer_.clear();
  converter_.strcat(buffer_, text, static_cast<std::size_t>(length));
  if (buffer_.size() > short_text_bytes)
    detect_with_cld2(buffer_, result);
  else
    score(buffer_, trigram_bits, short_word_bits, result);
}

void detector::score(std::string& text, const std::uint8_t* trigrams,
                     const std::uint8_t* short_words, std::uint8_t* result) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::fill_n(result, language_count, 0);
  std::array<std::uint64_t, table_count> scores{};
  std::uint64_t total = 0;

  std::size_t pos = 0;
  std::string_view word;
  while (next_word(text, pos, word)) {
    const std::size_t n = word.size();
    if (n >= 4) {
      for_each_triple(word, [&](std::uint8_t a, std::uint8_t b, std::uint8_t c) {
        for (std::size_t t = 0; t < table_count; ++t)
          if (has_bit(trigrams + t * table_bytes, a, b, c)) ++scores[t];
      });
      // This is the number of triples just tried, so a table that knows them all reaches 100.
      total += n + 2;
    } else {
      // A word of one to three bytes is looked up whole and weighs 5, as many points as a
      // three-byte word has triples.
      const auto [a, b, c] = short_word_triple(word);
      for (std::size_t t = 0; t < table_count; ++t)
        if (has_bit(short_words + t * table_bytes, a, b, c)) scores[t] += 5;
      total += 5;
    }
  }
  // Text without a word, such as "12 34", leaves the total at 0; 1 keeps the division valid and
  // the scores at 0.
  if (total == 0) total = 1;
  // A table never gains more than total does, so the share cannot pass 100. Fractions are dropped:
  // 4 of 7 gives 57.
  for (std::size_t t = 0; t < table_count; ++t)
    result[table_positions[t]] = static_cast<std::uint8_t>(scores[t] * 100 / total);
}

}  // namespace lxt
