// Sequential reader of one record of a collection: little-endian fields that are never read
// beyond the collection's end. A read that would pass it yields zeros and leaves the cursor
// failed; callers test ok() before they trust what they read.
#pragma once

#include <cstring>

#include "engine/lexicon/collection.hpp"
#include "engine/lexicon/collection_format.hpp"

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
