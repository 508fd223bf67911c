#pragma once
// Substring search in clause and node texts of known length. They are full of "(", "-", ":"
// and capitals, where a search for the first letter (and strstr's for the first two) keeps
// stopping. NUL-terminated texts are searched with FindText (analysis_strings.hpp), which
// gives strstr's answer.
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace analysis {

// How often a letter turns up in node texts, roughly: brackets and separators most, then
// the common label letters, digits and hex letters, other capitals, the rest.
inline constexpr auto commonness = [] {
  std::array<std::uint8_t, 256> rank{};
  const auto set = [&](std::string_view letters, std::uint8_t r) {
    for (const char c : letters) rank[static_cast<unsigned char>(c)] = r;
  };
  rank.fill(2);
  set("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 3);
  set("0123456789abcdefSDFPRO", 4);
  set("()-:,", 5);
  set("KUXWHQYI", 1);
  return rank;
}();

// Where `part` first begins in `text` (npos for nowhere), as string_view::find says. The
// search goes by the rarest letter of `part` (the last of equally rare ones).
inline std::size_t Find(std::string_view text, std::string_view part) {
  if (part.empty()) return 0;
  if (part.size() > text.size()) return std::string_view::npos;
  std::size_t k = part.size() - 1;
  std::uint8_t rarest = commonness[static_cast<unsigned char>(part[k])];
  for (std::size_t i = k; i-- > 0;) {
    const std::uint8_t r = commonness[static_cast<unsigned char>(part[i])];
    if (r < rarest) {
      k = i;
      rarest = r;
    }
  }
  const char* const first = text.data();
  const char* const last = first + (text.size() - part.size()) + k;  // the last place of part[k]
  for (const char* p = first + k; p <= last;) {
    const auto* hit = static_cast<const char*>(std::memchr(p, part[k], last - p + 1));
    if (hit == nullptr) return std::string_view::npos;
    const char* const at = hit - k;
    std::size_t n = 0;
    while (n < part.size() && at[n] == part[n]) ++n;
    if (n == part.size()) return static_cast<std::size_t>(at - first);
    p = hit + 1;
  }
  return std::string_view::npos;
}
inline bool Holds(std::string_view text, std::string_view part) {
  return Find(text, part) != std::string_view::npos;
}

}  // namespace analysis
