#pragma once
// Helpers of the string walks of the scorer and of the clause evaluation, which read long
// analysis strings node by node: passing the text between the marks they act at, and
// comparing node labels.
#include <array>
#include <cstdint>
#include <string_view>

namespace analysis {

// The walks act only at node, list and code marks: one table lookup per byte passes the
// letters between them.
class byte_marks {
 public:
  // `marks`: the bytes to stop at; the string's NUL always stops.
  constexpr explicit byte_marks(std::string_view marks) {
    stop_[0] = true;
    for (const char c : marks) stop_[static_cast<unsigned char>(c)] = true;
  }
  bool stops(char c) const { return stop_[static_cast<unsigned char>(c)]; }
  // The first mark or NUL at or after `p`. (Four bytes a round: each is read only after the
  // one before it proved not to be the NUL.)
  template <typename Char>
  Char* next(Char* p) const {
    for (;; p += 4) {
      if (stops(p[0])) return p;
      if (stops(p[1])) return p + 1;
      if (stops(p[2])) return p + 2;
      if (stops(p[3])) return p + 3;
    }
  }

 private:
  std::array<bool, 256> stop_{};
};

// A node's three-letter label held as one number: the scorer's walks ask each node for many
// labels, and a number compares in one step.
class label_code {
 public:
  // An empty or short label matches none.
  explicit label_code(std::string_view label)
      : key_(label.size() == 3 ? key(label[0], label[1], label[2]) : 0) {}
  bool operator==(const char (&label)[4]) const {
    return key_ == key(label[0], label[1], label[2]);
  }

 private:
  static constexpr std::uint32_t key(char a, char b, char c) {
    return 1u << 24 | std::uint32_t{static_cast<unsigned char>(a)} << 16 |
           std::uint32_t{static_cast<unsigned char>(b)} << 8 | static_cast<unsigned char>(c);
  }
  std::uint32_t key_;
};

}  // namespace analysis
