#pragma once
// The lexicon-property cache of an analysis object: the lexeme properties of the codes a
// segment asks for, kept until the segment analysis starts the next segment. Invalidation
// is one step of the generation instead of clearing every slot.
#include <array>
#include <cstdint>
#include <vector>

class PrZbirka0;

// What the collection's LexemeInfo answers for a lexicon code.
struct lexeme_properties {
  std::uint32_t value1 = 0;
  std::uint32_t value2 = 0;
  std::uint32_t value3 = 0;
  std::uint32_t value4 = 0;
  std::uint8_t byte1 = 0;
  char byte2 = '-';  // "-" when the code has none
};

class property_cache {
 public:
  static constexpr int slots = 8192;
  // At most three quarters full, so probing stays short.
  static constexpr int fill_limit = 6144;

  // The generation starts at `generation` (tests start near the wrap).
  explicit property_cache(std::uint32_t generation = 0);

  // Every slot counts as empty from now on.
  void Reset();
  // The properties of `code`, from the cache or the collection. Codes of 0 or less (as
  // signed values) and codes met once the cache is full get the scratch slot, which the
  // next such lookup overwrites.
  const lexeme_properties& Lookup(std::uint32_t code, PrZbirka0* collection);

  std::uint32_t generation() const { return generation_; }
  int fill() const { return fill_; }
  // The home slot of a code.
  static int SlotOf(std::uint32_t code) { return static_cast<int>((code * 0x9E3779B9u) >> 19); }

 private:
  struct slot {
    std::uint32_t code = 0;
    std::uint32_t generation = 0;
    lexeme_properties properties;
  };
  const lexeme_properties& Fill(std::uint32_t code, int index, PrZbirka0* collection);

  std::vector<slot> slots_;
  std::uint32_t generation_;
  int fill_ = 0;
  lexeme_properties scratch_;
};
