#pragma once
// The HTML 4 element table: element codes, end-tag rules, element groups and the content
// models by which the reader closes elements whose end tags were left out.

#include <cstddef>
#include <cstdint>

namespace vantil::html {

// Codes are places in the alphabetical table of 105 names, counted from 1.
inline constexpr std::int32_t unknown_element = -1;
inline constexpr std::int32_t text_element = -2;
inline constexpr std::int32_t element_count = 105;

// Codes the reader and the walker treat specially.
namespace code {
inline constexpr std::int32_t a = 1, abbr = 2, acronym = 3, address = 4, applet = 5, area = 6,
                              b = 7, base = 8, basefont = 9, bdo = 10, bgsound = 11, big = 12,
                              blink = 13, blockquote = 14, body = 15, br = 16, button = 17,
                              caption = 18, center = 19, cite = 20, code = 21, col = 22,
                              colgroup = 23, comment = 24, dd = 25, del = 26, dfn = 27, dir = 28,
                              div = 29, dl = 30, dt = 31, em = 32, embed = 33, fieldset = 34,
                              font = 35, form = 36, frame = 37, frameset = 38, h1 = 39, h2 = 40,
                              h3 = 41, h4 = 42, h5 = 43, h6 = 44, head = 45, hr = 46, html = 47,
                              i = 48, iframe = 49, img = 50, input = 51, ins = 52, isindex = 53,
                              kbd = 54, label = 55, legend = 56, li = 57, link = 58, listing = 59,
                              map = 60, marquee = 61, menu = 62, meta = 63, nextid = 64, nobr = 65,
                              noembed = 66, noframes = 67, noscript = 68, object = 69, ol = 70,
                              optgroup = 71, option = 72, p = 73, param = 74, plaintext = 75,
                              pre = 76, q = 77, rt = 78, ruby = 79, s = 80, samp = 81, script = 82,
                              select = 83, small = 84, span = 85, strike = 86, strong = 87,
                              style = 88, sub = 89, sup = 90, table = 91, tbody = 92, td = 93,
                              textarea = 94, tfoot = 95, th = 96, thead = 97, title = 98, tr = 99,
                              tt = 100, u = 101, ul = 102, var = 103, wbr = 104, xmp = 105;
}

// End-tag rules.
inline constexpr std::uint8_t end_tag_required = 0;
inline constexpr std::uint8_t end_tag_optional = 1;
inline constexpr std::uint8_t end_tag_forbidden = 2;  // empty: no content, no end tag

// The name of a code (small letters), null outside 1 to 105.
const char* element_name(std::int32_t code) noexcept;

// The code of a name: binary search with A to Z folded to small letters; a unit above U+007F
// never equals a letter of the table. Stops at length or at a NUL. -1 when unknown.
std::int32_t element_code(const char16_t* name, std::size_t length) noexcept;

// A counted UTF-16 string against a NUL-terminated ASCII name: -1, 0 or 1; both stop where
// both hold NUL, and a longer string with an equal prefix is greater.
int compare_name(const char16_t* units, std::size_t length, const char* name) noexcept;
// The same with ASCII letters folded on both sides.
int compare_name_icase(const char16_t* units, std::size_t length, const char* name) noexcept;

std::uint8_t end_tag_rule(std::int32_t code) noexcept;
inline bool is_empty_element(std::int32_t code) noexcept {
  return end_tag_rule(code) == end_tag_forbidden;
}

struct element_traits {
  static bool is_fontstyle(std::int32_t code) noexcept;
  static bool is_phrase(std::int32_t code) noexcept;
  static bool is_inline(std::int32_t code) noexcept;  // text (-2) counts as inline
  static bool is_block(std::int32_t code) noexcept;
  static bool is_pre_exclusion(std::int32_t code) noexcept;
};

// Whether an open element of code parent may hold a new element of code child. An unknown
// open element holds everything.
bool may_contain(std::int32_t parent, std::int32_t child) noexcept;

}  // namespace vantil::html
