#pragma once
// The reading record of one token: the same record in the lexicon results and in the text
// data's reading array. Ten 32-bit words: entry code, MSD code, token span, the first five
// codes of the reading's code list, and the owned array of the codes after the fifth.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/lexicon/collection/msd.hpp"

struct PrReading {
  static constexpr std::size_t inline_codes = 5;

  // Offset into the collection's entry records; the negative kinds are collection data.
  std::int32_t entry = 0;
  // Bit 31 set: the analysis switched the reading off.
  lxt::msd_code msd = 0;
  // Number of tokens the reading covers; 1 for a single word.
  std::int32_t span = 0;
  // Code list, ended by a 0 when shorter than five.
  std::array<std::uint32_t, inline_codes> codes{};
  // Codes after the fifth, ended by 0; null when there are none. Copies duplicate it.
  std::unique_ptr<std::uint32_t[]> more_codes;

  PrReading() = default;
  PrReading(const PrReading& other);
  PrReading& operator=(const PrReading& other);
  PrReading(PrReading&&) noexcept = default;
  PrReading& operator=(PrReading&&) noexcept = default;
  ~PrReading() = default;

  bool switched_off() const { return lxt::msd_is_switched_off(msd); }

  // Length of the code list.
  std::size_t code_count() const;
  // Code i of the list; i below code_count().
  std::uint32_t code(std::size_t i) const;
  // The whole code list.
  std::vector<std::uint32_t> code_list() const;
  // Replaces the code list with `list` up to its first 0.
  void set_codes(std::span<const std::uint32_t> list);
};

static_assert(sizeof(PrReading) == 40, "a reading is ten 32-bit words");
