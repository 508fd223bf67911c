/*
 * Turns element names into codes and answers, for a code, which end-tag rule and groups it has and
 * which elements it may hold. Names are found by binary search in a sorted table whose places give
 * the codes. Rules and groups are bits in a second table, built at compile time and indexed by
 * code. The content models in may_contain combine those group bits with a few codes named
 * outright. All of it is constant data and pure functions, so no call depends on an earlier one.
 */
#include "vantil/html/elements.hpp"

#include <array>
#include <initializer_list>

namespace vantil::html {

namespace {

// The order must stay strictly ascending by character value, or the binary search misses names.
// Place plus one is the code, so a name put in the middle shifts every later constant in namespace
// code as well as element_count. With one name too few the last entry would be null, and compare
// would read through it.
constexpr std::array<const char*, element_count> names = {
    "a",        "abbr",     "acronym",   "address",  "applet",  "area",       "b",        "base",
    "basefont", "bdo",      "bgsound",   "big",      "blink",   "blockquote", "body",     "br",
    "button",   "caption",  "center",    "cite",     "code",    "col",        "colgroup", "comment",
    "dd",       "del",      "dfn",       "dir",      "div",     "dl",         "dt",       "em",
    "embed",    "fieldset", "font",      "form",     "frame",   "frameset",   "h1",       "h2",
    "h3",       "h4",       "h5",        "h6",       "head",    "hr",         "html",     "i",
    "iframe",   "img",      "input",     "ins",      "isindex", "kbd",        "label",    "legend",
    "li",       "link",     "listing",   "map",      "marquee", "menu",       "meta",     "nextid",
    "nobr",     "noembed",  "noframes",  "noscript", "object",  "ol",         "optgroup", "option",
    "p",        "param",    "plaintext", "pre",      "q",       "rt",         "ruby",     "s",
    "samp",     "script",   "select",    "small",    "span",    "strike",     "strong",   "style",
    "sub",      "sup",      "table",     "tbody",    "td",      "textarea",   "tfoot",    "th",
    "thead",    "title",    "tr",        "tt",       "u",       "ul",         "var",      "wbr",
    "xmp"};

// Per-code bits: the end-tag rule in the low two bits, then the groups.
constexpr std::uint8_t fontstyle_bit = 1 << 2;
constexpr std::uint8_t phrase_bit = 1 << 3;
constexpr std::uint8_t inline_bit = 1 << 4;
constexpr std::uint8_t block_bit = 1 << 5;
// The groups take bits 2 to 6, clear of the two bits that hold the end-tag rule.
constexpr std::uint8_t pre_exclusion_bit = 1 << 6;

using namespace code;

// One entry more than there are elements lets a code be the index directly; entry 0 stays zero.
constexpr std::array<std::uint8_t, element_count + 1> make_traits() {
  std::array<std::uint8_t, element_count + 1> t{};
  // Bits are added, not set, so an element can stand in several lists: basefont gets 2 for the
  // forbidden end tag, 16 for inline and 64 for the pre exclusion, 82 together.
  auto mark = [&t](std::initializer_list<std::int32_t> codes, std::uint8_t bits) {
    for (std::int32_t c : codes) t[static_cast<std::size_t>(c)] |= bits;
  };
  // An element in neither this list nor the next has rule 0, a required end tag. No element may be
  // in both, since 1 | 2 gives 3, which is no rule.
  mark({body, colgroup, dd, dt, head, html, li, option, p, plaintext, tbody, td, tfoot, th, thead,
        tr},
       end_tag_optional);
  mark({area, base, basefont, bgsound, br, col, embed, frame, hr, img, input, isindex, link, meta,
        nextid, param, rt, wbr},
       end_tag_forbidden);
  mark({b, big, blink, i, s, small, strike, tt, u}, fontstyle_bit | inline_bit);
  // Fontstyle and phrase elements carry the inline bit too, so is_inline needs only one bit test.
  // The qualified code::code is needed because the bare name would mean both the namespace and the
  // constant.
  mark({abbr, acronym, cite, code::code, dfn, em, kbd, samp, strong, var, xmp},
       phrase_bit | inline_bit);
  mark({a,    applet, basefont, bdo, br,   button, embed,  font, iframe, img, input,    label, map,
        nobr, object, q,        rt,  ruby, script, select, span, sub,    sup, textarea, wbr},
       inline_bit);
  mark({address, blockquote, center,   dir,      div, dl, fieldset, form,    h1,
        h2,      h3,         h4,       h5,       h6,  hr, isindex,  listing, marquee,
        menu,    noembed,    noframes, noscript, ol,  p,  pre,      table,   ul},
       block_bit);
  mark({applet, basefont, big, embed, font, img, nobr, object, ruby, small, sub, sup},
       pre_exclusion_bit);
  return t;
}

constexpr std::array<std::uint8_t, element_count + 1> traits = make_traits();

// The special codes -1 and -2 fall outside the range and get no bits: an unknown element belongs
// to no group, and its end tag counts as required.
std::uint8_t bits(std::int32_t c) noexcept {
  return c >= 1 && c <= element_count ? traits[static_cast<std::size_t>(c)] : 0;
}

char16_t fold(char16_t c) noexcept {
  return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// Units past length read as NUL, so the counted string needs no terminator, and a NUL inside it
// ends it early. Against "base", the name "b" meets NUL versus "a" at index 1 and is less.
int compare(const char16_t* units, std::size_t length, const char* name, bool icase) noexcept {
  for (std::size_t i = 0;; ++i) {
    // These locals hide the element codes a and b.
    const char16_t a = i < length ? units[i] : u'\0';
    const char16_t b = static_cast<unsigned char>(name[i]);
    const char16_t fa = icase ? fold(a) : a;
    const char16_t fb = icase ? fold(b) : b;
    if (fa != fb) return fa < fb ? -1 : 1;
    // Both sides are equal here, so one test finds the common end; name is never read beyond its
    // NUL.
    if (a == u'\0') return 0;
  }
}

// Relies on h1 to h6 having consecutive codes, 39 to 44.
bool is_heading(std::int32_t c) noexcept { return c >= h1 && c <= h6; }

bool any_of(std::int32_t c, std::initializer_list<std::int32_t> codes) noexcept {
  for (std::int32_t x : codes)
    if (x == c) return true;
  return false;
}

}  // namespace

const char* element_name(std::int32_t c) noexcept {
  return c >= 1 && c <= element_count ? names[static_cast<std::size_t>(c - 1)] : nullptr;
}

std::int32_t element_code(const char16_t* name, std::size_t length) noexcept {
  // The table holds only small letters and digits, so folding the name's capitals is enough;
  // compare_name treats units above U+007F as greater than any letter.
  std::size_t low = 0, high = names.size();
  // Searches the half-open range from low to high. For "P" the places tried are 52, 79, 66, 73, 70
  // and 72, where "p" matches and gives code 73. An empty name is less than every entry and ends
  // as unknown.
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    const int r = compare(name, length, names[mid], true);
    if (r == 0) return static_cast<std::int32_t>(mid + 1);
    if (r < 0)
      high = mid;
    else
      low = mid + 1;
  }
  return unknown_element;
}

int compare_name(const char16_t* units, std::size_t length, const char* name) noexcept {
  return compare(units, length, name, false);
}

int compare_name_icase(const char16_t* units, std::size_t length, const char* name) noexcept {
  return compare(units, length, name, true);
}

std::uint8_t end_tag_rule(std::int32_t c) noexcept { return bits(c) & 3; }

bool element_traits::is_fontstyle(std::int32_t c) noexcept { return bits(c) & fontstyle_bit; }
bool element_traits::is_phrase(std::int32_t c) noexcept { return bits(c) & phrase_bit; }
// Text has no entry in the table, so its code is tested on its own.
bool element_traits::is_inline(std::int32_t c) noexcept {
  return c == text_element || (bits(c) & inline_bit);
}
bool element_traits::is_block(std::int32_t c) noexcept { return bits(c) & block_bit; }
bool element_traits::is_pre_exclusion(std::int32_t c) noexcept {
  return bits(c) & pre_exclusion_bit;
}

// An unknown child has no group and equals none of the named codes, so every known parent refuses
// it.
bool may_contain(std::int32_t parent, std::int32_t c) noexcept {
  using t = element_traits;
  const bool is_inline = t::is_inline(c);
  const bool flow = is_inline || t::is_block(c);
  if (parent == unknown_element) return true;
  // Answers for whole groups before the switch, which is why elements such as b, em and h1 have no
  // case there.
  if (t::is_fontstyle(parent) || t::is_phrase(parent) || is_heading(parent)) return is_inline;
  switch (parent) {
    case a:
      return is_inline && c != a;
    case label:
      return is_inline && c != label;
    case nobr:
      return is_inline || c == wbr;
    case address:
      return is_inline || c == p;
    case applet:
    case embed:
    case object:
      return flow || c == param;
    case blockquote:
    case center:
    case dd:
    case del:
    case div:
    case iframe:
    case ins:
    case li:
    case marquee:
    case noembed:
    case noscript:
    case plaintext:
    case td:
    case th:
      return flow;
    case bdo:
    case caption:
    case dt:
    case font:
    case legend:
    case p:
    case q:
    case ruby:
    case span:
    case sub:
    case sup:
      return is_inline;
    case body:
      // Elements del and ins carry no group bit, so body must name them; a parent that takes only
      // flow, such as div, refuses them.
      return flow || c == del || c == ins;
    case button:
      return flow && !any_of(c, {a, button, fieldset, form, iframe, input, isindex, label, select,
                                 textarea});
    case colgroup:
      return c == col;
    case dl:
      return c == dd || c == dt;
    case dir:
    case menu:
    case ol:
    case ul:
      return c == li;
    case optgroup:
      return c == option;
    case select:
      return c == optgroup || c == option;
    case tbody:
    case tfoot:
    case thead:
      return c == tr;
    case tr:
      return c == td || c == th;
    case fieldset:
      return flow || c == legend;
    case form:
      return flow && c != form;
    case frameset:
      return c == frame || c == frameset || c == noframes;
    case head:
      return any_of(c, {base, isindex, link, meta, nextid, object, script, style, title});
    case html:
      return c == body || c == frameset || c == head;
    case map:
      return t::is_block(c) || c == area;
    case noframes:
      return (flow || c == body) && c != noframes;
    case pre:
      // An img is inline but has the exclusion bit, so pre refuses it, while b is accepted.
      return is_inline && !t::is_pre_exclusion(c);
    case table:
      // Since tr is missing here, a tr straight after "<table>" does not fit and needs a tbody,
      // thead or tfoot around it.
      return any_of(c, {caption, col, colgroup, tbody, tfoot, thead});
    default:
      // The answer is false even for text_element, so it does not tell whether such an element can
      // have text.
      return false;  // comment, listing, script, style, option, textarea, title, empty ones
  }
}

}  // namespace vantil::html
