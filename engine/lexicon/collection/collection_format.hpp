// Layout constants of the lexicon collection file ("PRSLSL.MPZ") and the small codings that
// its reader and its writers must agree on: letter codes of the word tree, the meaning-name
// bucket and the trigram classes. Integers in the file are little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lxt::collection {

inline constexpr std::uint32_t kMagic = 0x3f4a98cd;
inline constexpr std::uint32_t kFormatNumber = 16;

// Header offsets.
inline constexpr std::size_t kDateOffset = 124;
inline constexpr std::size_t kMagicOffset = 128;
inline constexpr std::size_t kFormatOffset = 132;
inline constexpr std::size_t kFlagsOffset = 136;
inline constexpr std::size_t kLanguage1Offset = 140;
inline constexpr std::size_t kLanguage2Offset = 144;
inline constexpr std::size_t kSectionTableOffset = 148;
inline constexpr std::size_t kHeaderSize = 148;
inline constexpr std::size_t kSectionCount = 20;
inline constexpr std::size_t kShortSectionCount = 10;

// Header flags.
inline constexpr std::uint32_t kFlagThirdReadingWord = 0x01;
inline constexpr std::uint32_t kFlagMeaningNames = 0x02;
inline constexpr std::uint32_t kFlagEntryLemmaCodes = 0x04;
inline constexpr std::uint32_t kFlagLexemeFourthValue = 0x08;
inline constexpr std::uint32_t kFlagLexemeExtraLists = 0x10;
inline constexpr std::uint32_t kFlagMeaningHash = 0x20;
inline constexpr std::uint32_t kFlagLongSectionTable = 0x40;

// Section indices.
enum section : std::size_t {
  kSectionMsdTable = 0,
  kSectionUserDictionary = 1,
  kSectionWordTree = 2,
  kSectionLemmas = 3,
  kSectionEntries = 4,
  kSectionLexemes = 5,
  kSectionLemmaIndex = 6,
  kSectionFixedCodes = 8,
  kSectionMeaningHash = 9,
  kSectionTrigrams = 10,
};

// Section 0 never holds more than the in-memory MSD table: 20999 strings of 20 bytes and
// the closing NUL.
inline constexpr std::uint32_t kMsdTableCapacity = 420000;
inline constexpr std::size_t kMsdEntrySize = 20;

// Word tree (section 2).
inline constexpr std::uint8_t kNodeBranch = 0x80;
inline constexpr std::uint8_t kNodeWide = 0x10;
inline constexpr std::uint8_t kNodeHasEntry = 0x01;
inline constexpr std::size_t kNarrowChildren = 32;
inline constexpr std::size_t kWideChildren = 42;
inline constexpr std::uint8_t kLabelBias = 95;        // label byte = letter code + 95, masked
inline constexpr std::uint8_t kEntryHasCodes = 0x80;  // T byte of an entry
inline constexpr std::size_t kMaxWordBytes = 100;

// Entry records (section 4): flag byte bits.
inline constexpr std::uint8_t kEntryExtra = 0x80;
inline constexpr std::uint8_t kEntryUnits = 0x40;
inline constexpr std::uint8_t kEntryFrame = 0x20;

// Lemma index (section 6).
inline constexpr std::uint8_t kIndexBranch = 0x80;
inline constexpr std::size_t kIndexChildren = 16;

// Section 8 keeps at most this many codes.
inline constexpr std::size_t kFixedCodeCount = 99;

// Meaning-name hash (section 9).
inline constexpr std::size_t kHashBuckets = 16384;
inline constexpr std::size_t kHashBucketSize = 6;

// Trigram filter (section 10): 32 x 32 x 32 words of 32 bits.
inline constexpr std::size_t kTrigramBytes = 131072;
inline constexpr unsigned kTrigramStart = 31;  // class of the position before the word
inline constexpr unsigned kTrigramEnd = 31;    // bit: a word may end here

inline constexpr std::size_t TrigramWordIndex(unsigned a, unsigned b, unsigned c) {
  return (static_cast<std::size_t>(a) * 32 + b) * 32 + c;
}

// Letter codes of the word tree. The word is entity text; case is folded.
inline constexpr std::uint8_t kCodeZcaron = 1;
inline constexpr std::uint8_t kCodeScaron = 28;
inline constexpr std::uint8_t kCodeApostrophe = 29;
inline constexpr std::uint8_t kCodeHyphen = 30;
inline constexpr std::uint8_t kCodeCcaron = 31;
inline constexpr std::uint8_t kCodeOther = 32;
inline constexpr std::uint8_t kHighestCode = 42;

// Codes `length` bytes of `word` into `out` (room for `length` codes). Returns the number of
// codes, or -1 when a byte has no code (the word cannot be in the collection).
inline int CodeLetters(const char* word, std::size_t length, std::uint8_t* out) {
  static constexpr std::array<std::pair<std::string_view, std::uint8_t>, 6> kEntities{
      {{"&zcaron;", kCodeZcaron},
       {"&Zcaron;", kCodeZcaron},
       {"&scaron;", kCodeScaron},
       {"&Scaron;", kCodeScaron},
       {"&ccaron;", kCodeCcaron},
       {"&Ccaron;", kCodeCcaron}}};
  int n = 0;
  std::size_t i = 0;
  while (i < length) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    std::uint8_t code = 0;
    std::size_t used = 1;
    if (c >= 'a' && c <= 'z') {
      code = static_cast<std::uint8_t>(c - 'a' + 2);
    } else if (c >= 'A' && c <= 'Z') {
      code = static_cast<std::uint8_t>(c - 'A' + 2);
    } else if (c >= '0' && c <= '9') {
      code = static_cast<std::uint8_t>(c - '0' + 33);
    } else if (c == '&') {
      code = kCodeOther;
      const std::string_view rest(word + i, length - i);
      for (const auto& [name, value] : kEntities) {
        if (rest.starts_with(name)) {
          code = value;
          used = name.size();
          break;
        }
      }
    } else if (c == '\'') {
      code = kCodeApostrophe;
    } else if (c == '-') {
      code = kCodeHyphen;
    } else if (std::strchr(" #$%(),./;@", c) != nullptr && c != 0) {
      code = kCodeOther;
    } else {
      return -1;
    }
    out[n++] = code;
    i += used;
  }
  return n;
}

// Lemma texts that stand for punctuation: "$vezaj" and "$pomisljaj" are "-", "$vejica" is ","
// and "$posevnica" is "/". Any other text is returned as it is.
inline std::string_view LemmaSpelling(std::string_view text) {
  if (text == "$vezaj" || text == "$pomisljaj") return "-";
  if (text == "$vejica") return ",";
  if (text == "$posevnica") return "/";
  return text;
}

// Key of the lemma index: the part-of-speech letter's code, 0 for a letter without one.
inline std::uint8_t PartOfSpeechCode(char letter) {
  constexpr std::string_view kLetters = "SGPRZDVLMKOE";
  const auto i = kLetters.find(letter);
  return i == std::string_view::npos || letter == 0 ? 0 : static_cast<std::uint8_t>(i + 1);
}

// Bucket of a meaning name in section 9.
inline std::size_t MeaningBucket(std::string_view name) {
  unsigned even = 0;
  unsigned odd = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    (i % 2 == 0 ? even : odd) ^= static_cast<unsigned char>(name[i]);
  }
  return ((name.size() % 16) << 10) | ((odd % 32) << 5) | (even % 32);
}

// Little-endian field access.
inline std::uint16_t LoadU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

}  // namespace lxt::collection
