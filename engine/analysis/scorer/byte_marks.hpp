#pragma once
// Passing over the text of an analysis string up to the next of a few mark bytes. The
// string walks of the scorer and of the clause evaluation act only at node, list and code
// marks; one table lookup per byte passes the letters between them.
#include <array>
#include <string_view>

namespace analysis {

class byte_marks {
 public:
  // `marks`: the bytes to stop at; the string's NUL always stops.
  constexpr explicit byte_marks(std::string_view marks) {
    stop_[0] = true;
    for (const char c : marks) stop_[static_cast<unsigned char>(c)] = true;
  }
  bool stops(char c) const { return stop_[static_cast<unsigned char>(c)]; }
  // The first mark or NUL at or after `p`.
  template <typename Char>
  Char* next(Char* p) const {
    while (!stops(*p)) ++p;
    return p;
  }

 private:
  std::array<bool, 256> stop_{};
};

}  // namespace analysis
