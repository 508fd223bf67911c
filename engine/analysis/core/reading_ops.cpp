// Reading and feature operations on the current sentence: word tests, switching readings
// off, feature-code unification.
#include <cstring>
#include <locale>

#include "engine/analysis/core/analysis.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using D = PrPodatkiBesedila;

constexpr std::uint32_t case_blind_bit = 0x10;

// Codes write a position without a value either as a null byte or as '-'.
bool is_set(char c) { return c != '\0' && c != '-'; }

bool is_person_pair(char a, char b) {
  return (a == 'D' && b == 'd') || (a == 'P' && b == 'p') || (a == 'd' && b == 'D') ||
         (a == 'p' && b == 'P');
}

// Positions 0, 2 and 8 hold bit sets.
bool unify_set(char& a, char b, bool case_position) {
  // Values are bit masks: 0 agrees with anything, otherwise the common bits remain, so 3 with 6
  // gives 2 while 1 with 6 fails.
  const auto av = static_cast<unsigned char>(a), bv = static_cast<unsigned char>(b);
  if (av == 0) {
    a = b;
  } else if (bv == 0) {
  } else if ((av & bv) != 0) {
    // In the case position '@' (bit 64) is kept as it is instead of being narrowed. It also agrees
    // with a value that has bit 1, though they share no bit: '@' with 3 stays '@'.
    if (!(case_position && a == '@')) a = static_cast<char>(av & bv);
  } else if (!(case_position && a == '@' && (bv & 1) != 0)) {
    return false;
  }
  return true;
}

bool unify_letter(char& a, char b, bool person_position) {
  // Most letters of b are unset: they agree with anything and change nothing.
  if (!is_set(b)) return true;
  if (is_set(a) && a != b && !(person_position && is_person_pair(a, b))) return false;
  // Letters that meet end in lower case: D with D gives d and p with P stays p, while an unset a
  // takes the upper-case letter as it is.
  if (b == 'D' || b == 'P') {
    if (a == 'D')
      a = 'd';
    else if (a == 'P')
      a = 'p';
    else if (!is_set(a))
      a = b;
    return true;
  }
  a = b;
  return true;
}

}  // namespace

// Positions count from sentence_start. One outside the current sentence gives an empty span, so
// callers can loop over the result without a check of their own.
std::span<PrReading> PrAnaliza1::ReadingsAt(int position) const {
  if (position < 0 || position >= sentence_length) return {};
  return BlockReadings(sentence_start + position);
}

// Takes a token number of the whole block and returns a view of the input's own readings, so a
// write through it changes the input.
std::span<PrReading> PrAnaliza1::BlockReadings(int t) const {
  if (input == nullptr || t < 0 || t >= input->token_count) return {};
  const int first = input->token(D::token_first_reading)[static_cast<std::size_t>(t)];
  const int count = input->token(D::token_reading_count)[static_cast<std::size_t>(t)];
  const auto all = input->readings();
  // Both numbers are widened before they are added, so a large pair cannot overflow an int and
  // slip under the size test.
  if (first < 0 || count <= 0 ||
      static_cast<std::size_t>(first) + static_cast<std::size_t>(count) > all.size())
    return {};
  return all.subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count));
}

bool PrAnaliza1::TokenIs(int position, std::string_view word, bool literal) const {
  if (position < 0 || position >= sentence_length) return false;
  return BlockTokenIs(sentence_start + position, word, literal);
}

// Unless the word is literal, a leading '!' is removed and asks for exact case. A leading '#'
// accepts a token that starts with a digit, whatever follows in either. Otherwise the lengths must
// be equal, which also keeps the comparisons within both texts.
bool PrAnaliza1::BlockTokenIs(int block_token, std::string_view word, bool literal) const {
  if (text == nullptr || input == nullptr || block_token < 0) return false;
  const auto t = static_cast<std::size_t>(block_token);
  if (block_token >= input->token_count) return false;
  const auto length = static_cast<std::size_t>(input->token(D::token_length)[t]);
  const char* token = text + input->token(D::token_start)[t];

  bool exact = literal;
  if (!literal && !word.empty() && word[0] == '!') {
    word.remove_prefix(1);
    exact = true;
  }
  if (!word.empty() && word[0] == '#') return length > 0 && token[0] >= '0' && token[0] <= '9';
  if (word.size() != length) return false;

  const lxt::engine_settings* settings = collection != nullptr ? collection->settings() : nullptr;
  // The setting overrules both the literal flag and '!'.
  if (settings != nullptr && (settings->option_bits & case_blind_bit) != 0) exact = false;
  if (exact) return std::memcmp(token, word.data(), length) == 0;
  return StrNICmpLocale(token, word.data(), length,
                        settings != nullptr ? settings->locale : std::locale::classic()) == 0;
}

void PrAnaliza1::DisableReading(int position, int b) {
  if (position < 0 || position >= sentence_length) return;
  DisableBlockReading(sentence_start + position, b);
}

// Switches reading b off only while another one is active, so this call never takes a token's last
// active reading. DisableReadingsByMsd has no such guard and may leave none.
void PrAnaliza1::DisableBlockReading(int block_token, int b) {
  const std::span<PrReading> readings = BlockReadings(block_token);
  // A reading already off is not counted again.
  if (b < 0 || static_cast<std::size_t>(b) >= readings.size() ||
      readings[static_cast<std::size_t>(b)].switched_off())
    return;
  int active = 0;
  for (const PrReading& r : readings) active += r.switched_off() ? 0 : 1;
  if (active < 2) return;
  ++disabled_readings;
  readings[static_cast<std::size_t>(b)].msd |= lxt::msd_switched_off;
}

void PrAnaliza1::DisableReadingsByMsd(int position, const char* msd) {
  if (collection == nullptr || msd == nullptr) return;
  const lxt::msd_code code = collection->MsdCode(msd);
  for (PrReading& r : ReadingsAt(position)) {
    if (!r.switched_off() && r.msd == code) {
      r.msd |= lxt::msd_switched_off;
      ++disabled_readings;
    }
  }
}

void PrAnalizaSL::DisableReadingsOfLemma(int position, int k) {
  if (k < 0 || static_cast<std::size_t>(k) >= shared_lemma_codes.size()) return;
  const std::int32_t entry = shared_lemma_codes[static_cast<std::size_t>(k)];
  // Entry 0 means that the lemma has no collection entry; going on would match every active
  // reading whose entry is 0 as well.
  if (entry == 0) return;
  for (PrReading& r : ReadingsAt(position)) {
    if (!r.switched_off() && r.entry == entry) {
      r.msd |= lxt::msd_switched_off;
      ++disabled_readings;
    }
  }
}

// Merges code b into a, position by position, and stops at the first disagreement. Earlier
// positions of a may have changed by then, so a is meaningful only after a true result.
bool PrAnaliza1::UnifyFeatures(char* a, const char* b, int length) {
  if (length > 11) length = 11;
  // Set number (6) and case (7) decide positions 1 and 6, 2 and 7 on their own.
  bool number_set = false;
  bool case_set = false;
  if (length >= 8) {
    if (is_set(a[6])) {
      if (is_set(b[1]) && b[1] != a[6]) return false;
      number_set = true;
    }
    if (is_set(a[7])) {
      // A case letter in a[7] is turned into its bits and must share one with b[2]: 'A' stands for
      // 9, so 1 passes and 2 fails.
      if (b[2] != '\0' && (analysis::CaseBits(a[7]) & static_cast<unsigned char>(b[2])) == 0)
        return false;
      case_set = true;
    }
  }
  // Unrolled: every position has its own rule, and this runs for each pair of constituents
  // the parser tries to join.
#pragma GCC unroll 11
  for (int i = 0; i < 11; ++i) {
    if (i >= length) break;
    // Positions settled by the cross links keep what a holds, whatever b has there.
    if ((number_set && (i == 1 || i == 6)) || (case_set && (i == 2 || i == 7))) continue;
    const bool ok = (i == 0 || i == 2 || i == 8) ? unify_set(a[i], b[i], i == 2)
                                                 : unify_letter(a[i], b[i], i == 3);
    if (!ok) return false;
  }
  return true;
}

// Lower-case letters stand for one bit each, with o and b sharing 32, and 'R' has a bit of its
// own. The other capitals are unions: 'D' is 10, the bits of r (2) and t (8). An unknown letter
// gives 0, which makes UnifyFeatures refuse a b[2] other than 0.
std::uint8_t analysis::CaseBits(char letter) {
  switch (letter) {
    case 'i':
      return 1;
    case 'r':
      return 2;
    case 'd':
      return 4;
    case 't':
      return 8;
    case 'm':
      return 16;
    case 'o':
    case 'b':
      return 32;
    case 'z':
      return 64;
    case 'R':
      return 128;
    case 'A':
      return 9;
    case 'B':
      return 20;
    case 'C':
      return 40;
    case 'D':
      return 10;
    case 'I':
      return 38;
    case 'J':
      return 36;
    case 'K':
      return 6;
    default:
      return 0;
  }
}
