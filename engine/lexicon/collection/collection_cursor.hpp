// Sequential reader of one record of a collection: little-endian fields that are never read
// beyond the collection's end. A read that would pass it yields zeros and leaves the cursor
// failed; callers test ok() before they trust what they read.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/collection_format.hpp"

namespace lxt::collection {

// An MSD string or pattern as 19 letters and a NUL. A code read from a file may point into
// the middle of a table entry, whose string is then shorter: NULs fill the rest, so that
// every letter position can be read.
struct msd_letters {
  std::array<char, 20> c{};
  msd_letters() = default;
  explicit msd_letters(const char* s) {
    if (s != nullptr) std::strncpy(c.data(), s, 19);
  }
  char& operator[](std::size_t i) { return c[i]; }
  char operator[](std::size_t i) const { return c[i]; }
  const char* data() const { return c.data(); }
  std::string_view view() const { return {c.data(), 19}; }
  // Replaces the variable digit d by a letter everywhere.
  void bind(char d, char letter) { std::replace(c.begin(), c.begin() + 19, d, letter); }
};

}  // namespace lxt::collection

class PrZbirka2::cursor {
 public:
  // `at` is a position from RecordAt; 0 means no record and gives a failed cursor.
  cursor(PrZbirka2& c, std::uint64_t at) : c_(c), at_(at), ok_(at != 0) {}

  // Continues at another position from RecordAt.
  void jump(std::uint64_t at) {
    at_ = at;
    ok_ = at != 0;
  }

  bool ok() const { return ok_; }
  std::uint64_t at() const { return at_; }

  bool take(void* out, std::size_t n) {
    if (ok_ && n <= c_.size_ && at_ <= c_.size_ - n) {
      if (c_.image_ != nullptr) {
        std::memcpy(out, c_.image_ + at_, n);
        at_ += n;
        return true;
      }
      if (c_.ReadAt(at_, out, n)) {
        at_ += n;
        return true;
      }
    }
    ok_ = false;
    std::memset(out, 0, n);
    return false;
  }

  std::uint8_t u8() {
    std::uint8_t v;
    take(&v, 1);
    return v;
  }
  std::uint16_t u16() {
    std::uint8_t b[2];
    take(b, 2);
    return lxt::collection::LoadU16(b);
  }
  std::uint32_t u32() {
    std::uint8_t b[4];
    take(b, 4);
    return lxt::collection::LoadU32(b);
  }

  void skip(std::uint64_t n) {
    if (ok_ && n <= c_.size_ - at_) {
      at_ += n;
    } else {
      ok_ = false;
    }
  }

  // Reads a list of n u32 values; a list longer than the rest of the collection fails the
  // cursor at once instead of reading it value by value.
  bool u32s(std::vector<std::uint32_t>& out, std::size_t n) {
    out.clear();
    if (!ok_ || n > (c_.size_ - at_) / 4) {
      ok_ = false;
      return false;
    }
    if (n == 0) return true;
    out.resize(n);
    if (!take(out.data(), 4 * n)) return false;
    for (auto& v : out) {
      std::uint8_t b[4];
      std::memcpy(b, &v, 4);
      v = lxt::collection::LoadU32(b);
    }
    return true;
  }

  // Reads n bytes XORed with mask into out (room for n + 1) and terminates them.
  bool text(std::size_t n, std::uint8_t mask, char* out) {
    if (!take(out, n)) {
      out[0] = 0;
      return false;
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(out[i] ^ mask);
    out[n] = 0;
    return true;
  }

 private:
  PrZbirka2& c_;
  std::uint64_t at_;
  bool ok_;
};
