#pragma once
// The two records the phrase parser shares: the constituent under construction and the
// chart item a finished constituent becomes. Chart items are numbered from 1 (item 0 is the
// search's scratch item for alternatives groups); node strings live in the node pool and the
// per-position record choices in the phrase cell pool, both addressed by offset so that the
// pools may grow.
#include <array>
#include <cstdint>

namespace analysis {

inline constexpr int node_capacity = 4000;  // a node string holds at most 3999 characters
inline constexpr int constituent_text_size = 21;
inline constexpr int item_text_size = 16;

inline constexpr std::uint8_t state_deleted = 255;

struct Constituent {
  std::uint8_t kind = 0;
  std::uint8_t alternativeSwitch = 0;
  std::uint8_t flag2 = 0;
  std::uint8_t flag3 = 0;
  std::uint16_t flagWord = 0;
  std::int16_t openNodes = 0;
  std::uint32_t nodeLength = 0;
  std::uint32_t textLength = 0;
  std::array<char, 20> features{};  // feature letters 1-12, then agreement letters 13-20
  std::array<char, 12> savedFeatures{};
  std::array<char, 20> alternativeFeatures{};
  std::uint32_t insertion = 0;
  std::int32_t phraseReference = 0;
  std::uint8_t category = 0;
  std::uint8_t state = 0;
  std::uint8_t resultCategory = 0;
  std::uint8_t marker1 = 0;
  std::uint8_t marker2 = 0;
  std::uint8_t listKind = 0;
  std::uint8_t pendingKind = 0;
  std::uint8_t listDepth = 0;
  std::uint32_t pendingList = 0;
  std::int32_t pendingPhrase = 0;
  std::uint8_t compoundMark = 0;
  std::uint8_t variant = 0;
  std::uint16_t variantFlags = 0;
  std::int16_t frameWord = 0;
  std::uint8_t frameByte = 0;
  std::array<char, node_capacity> node{};
  std::array<char, constituent_text_size> text{};
  std::int64_t score = 0;

  // Appends `s` while the node stays below 3999 characters; false (nothing written) when it
  // would not.
  bool Append(const char* s, std::uint32_t length);
  // Copies everything a copy carries: the fixed fields, the node and text in use, the score.
  void CopyFrom(const Constituent& other);
};

struct ChartItem {
  std::int64_t score = 0;
  std::int64_t baseScore = 0;
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::int32_t last = 0;
  std::int32_t record = 0;
  std::int32_t elements = 0;
  std::int32_t cellOffset = 0;
  std::int32_t blockLength = 0;
  std::int32_t blockOffset = 0;
  std::uint8_t kind = 0;
  std::uint8_t state = 0;
  std::uint8_t flag2 = 0;
  std::uint8_t flag3 = 0;
  std::uint16_t flagWord = 0;
  std::array<char, 20> features{};
  std::uint8_t marker1 = 0;
  std::uint8_t marker2 = 0;
  std::uint8_t category = 0;
  std::uint8_t alternativeSwitch = 0;
  std::int16_t codeListOffset = 0;
  std::int16_t openNodes = 0;
  std::uint8_t mark = 0;
  std::uint8_t listedMemo = 0;
  std::int32_t phraseReference = 0;
  std::uint16_t frameWord = 0;
  std::uint16_t itemFlags = 0;
  std::array<char, item_text_size> text{};
  std::int32_t nodeOffset = 0;
  std::uint8_t frameByte = 0;
  // What the item's own node says of it as a predicative, read on first ask: 0 not yet read,
  // else 1 plus the bits of analysis::predicative_reading.
  std::uint8_t predicativeMemo = 0;
};

// Item flags.
inline constexpr std::uint16_t item_coordinatable = 0x01;
inline constexpr std::uint16_t item_group_first = 0x04;

}  // namespace analysis
