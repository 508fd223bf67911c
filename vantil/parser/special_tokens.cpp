/*
 * Reads four kinds of token out of a text range: licence plates, telephone numbers, chemical
 * formulas and emoticons. A match() walks a local position forward, tries its parts through
 * step(), which puts the position behind the part into next, and ends in accept() with the span it
 * took or in fail(). What it learned stays in members of the parser and its parts until the next
 * match overwrites it, so callers must read results before matching again. The element symbol list
 * at the end is separate data, built for a string branch that takes the first literal that fits.
 */
#include "vantil/parser/special_tokens.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "vantil/parser/part_steps.hpp"

namespace vantil::parser {
namespace {

// Keep this in ascending order: known_region() looks codes up by binary search, which can miss
// entries of an unsorted table. The assertion below stops the build if a new code is put in the
// wrong place.
constexpr std::string_view plate_regions[] = {"CE", "GO", "KK", "KP", "KR", "LJ",
                                              "MB", "MS", "NM", "PO", "SG"};
static_assert(std::is_sorted(std::begin(plate_regions), std::end(plate_regions)));

// Plain ASCII range test that looks at neither the locale nor the match flags, so "lj" is refused
// even in a case-insensitive match.
template <class CharT>
bool is_capital(CharT c) {
  return c >= CharT('A') && c <= CharT('Z');
}

template <class CharT>
bool is_digit(CharT c) {
  return c >= CharT('0') && c <= CharT('9');
}

}  // namespace

// basic_si_license_plate

template <class CharT>
basic_si_license_plate<CharT>::basic_si_license_plate(part<CharT> separator_,
                                                      const std::locale& loc)
    : basic_parser<CharT>(loc), separator(std::move(separator_)) {}

template <class CharT>
bool basic_si_license_plate<CharT>::known_region(std::string_view code) {
  return std::binary_search(std::begin(plate_regions), std::end(plate_regions), code);
}

// A NUL in front is enough to make both arrays read as empty C strings; the characters behind it
// stay as they were.
template <class CharT>
void basic_si_license_plate<CharT>::invalidate() {
  region[0] = '\0';
  registration[0] = '\0';
  basic_parser<CharT>::invalidate();
}

template <class CharT>
bool basic_si_license_plate<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                          match_flags flags) {
  // Testing end < 2 first keeps end - 2 from wrapping round to a huge unsigned value. The second
  // test then also covers a start beyond the end: with start 4 and end 2, 4 > 0 fails before any
  // character is read.
  if (end < 2 || start > end - 2 || !is_capital(text[start]) || !is_capital(text[start + 1]))
    return this->fail();
  // Narrowing to char loses nothing, since both characters were just found to lie between A and Z.
  const char code[2] = {static_cast<char>(text[start]), static_cast<char>(text[start + 1])};
  if (!known_region({code, 2})) return this->fail();

  std::size_t pos = start + 2;
  // The separator gets one chance before the hyphen and one after it. Without a hyphen both can
  // still apply, so "LJ  123AB" passes with two blanks, while a third blank reaches the loop below
  // and fails.
  pos = skip_once<CharT>(separator.get(), text, pos, end, flags);
  if (pos < end && text[pos] == CharT('-')) ++pos;
  pos = skip_once<CharT>(separator.get(), text, pos, end, flags);

  // Six zeroed places for five characters: the last stays NUL and terminates the registration.
  std::array<char, 6> chars{};
  std::size_t n = 0;
  bool hyphen = false, letter = false, digit = false;
  // n counts stored characters, not the hyphen. For "12-34A" the hyphen comes at n == 2 and is
  // skipped, and the loop ends with "1234A". The loop stops at five without looking further, so
  // "KP 123ABC" matches as "KP 123AB".
  while (n < 5) {
    if (pos >= end) return this->fail();
    const CharT c = text[pos++];
    // A hyphen in another place, or a second one, falls through to the tests below and fails
    // there, being neither capital nor digit.
    if (c == CharT('-') && !hyphen && (n == 2 || n == 3)) {
      hyphen = true;
      continue;
    }
    if (is_capital(c))
      letter = true;
    else if (is_digit(c))
      digit = true;
    else
      return this->fail();
    chars[n++] = static_cast<char>(c);
  }
  if (!letter || !digit) return this->fail();
  // The members are written after the last check, so a half-read plate never gets into them.
  region = {code[0], code[1], '\0'};
  registration = chars;
  return this->accept(start, pos);
}

// basic_phone_number

template <class CharT>
basic_phone_number<CharT>::basic_phone_number(part<CharT> digit_, part<CharT> plus_,
                                              std::shared_ptr<basic_set<CharT>> left_bracket_,
                                              std::shared_ptr<basic_set<CharT>> right_bracket_,
                                              part<CharT> separator_, part<CharT> space_,
                                              const std::locale& loc)
    : basic_parser<CharT>(loc),
      digit(std::move(digit_)),
      plus(std::move(plus_)),
      left_bracket(std::move(left_bracket_)),
      right_bracket(std::move(right_bracket_)),
      separator(std::move(separator_)),
      space(std::move(space_)) {}

template <class CharT>
void basic_phone_number<CharT>::invalidate() {
  number.clear();
  basic_parser<CharT>::invalidate();
}

template <class CharT>
bool basic_phone_number<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                      match_flags flags) {
  // The text is collected directly in number, so what an earlier match left must go first.
  number.clear();
  invalidate_present<CharT>({left_bracket.get(), right_bracket.get()});
  // What stood last decides whether a separator or a blank may follow.
  enum class last_kind { other, digit, closing_bracket };
  last_kind last = last_kind::other;
  std::size_t pos = start, next = start;
  // The end and the number length at the last point where the match could stop. Text read beyond
  // it is provisional and is dropped if nothing completes it.
  std::size_t committed_end = start, committed_length = 0;
  bool has_digit = false, opened = false, inside = false;
  std::size_t bracket_hit = no_hit;
  // Appends the source characters of the step just made and moves behind them. Separators and
  // blanks set pos themselves instead, which keeps them out of number.
  auto take = [&] {
    number.append(text + pos, text + next);
    pos = next;
  };

  if (plus != nullptr && step<CharT>(*plus, text, pos, end, flags, next)) {
    take();
    committed_length = number.size();
  }
  const bool brackets = left_bracket != nullptr && right_bracket != nullptr;
  while (this->has_unit(text, pos, end)) {
    if (step<CharT>(*digit, text, pos, end, flags, next)) {
      take();
      // Digits inside an open bracket are not committed, because the bracket may never close. They
      // do not set has_digit either, so "(01)" alone fails.
      if (!inside) {
        committed_end = pos;
        committed_length = number.size();
        has_digit = true;
      }
      last = last_kind::digit;
    } else if (brackets && !opened && step<CharT>(*left_bracket, text, pos, end, flags, next)) {
      // Kept for comparison with the closing bracket: the two sets pair by position, so their
      // members must be listed in the same order.
      bracket_hit = left_bracket->hit;
      take();
      // opened stays true for the rest of the match and rules out a second group; inside goes back
      // to false at the closing bracket.
      opened = inside = true;
      last = last_kind::other;
    } else if (inside && step<CharT>(*right_bracket, text, pos, end, flags, next) &&
               right_bracket->hit == bracket_hit) {
      take();
      committed_end = pos;
      committed_length = number.size();
      inside = false;
      last = last_kind::closing_bracket;
    } else if (!inside && last == last_kind::digit && separator != nullptr &&
               step<CharT>(*separator, text, pos, end, flags, next)) {
      pos = next;
      last = last_kind::other;
    } else if (last != last_kind::other && space != nullptr &&
               step<CharT>(*space, text, pos, end, flags & ~match_multiline, next)) {
      pos = next;
      last = last_kind::other;
    } else {
      break;
    }
  }
  if (!has_digit) return this->fail();
  // Cuts off what was provisional. For "01 (23-4) 5" number holds "01(23" when the hyphen stops
  // the loop; the committed length is 2, which leaves "01" and a match that ends before the blank.
  number.resize(committed_length);
  return this->accept(start, committed_end);
}

// basic_chemical_formula

template <class CharT>
basic_chemical_formula<CharT>::basic_chemical_formula(part<CharT> element_, part<CharT> count_,
                                                      part<CharT> charge_, const std::locale& loc)
    : basic_parser<CharT>(loc),
      element(std::move(element_)),
      count(std::move(count_)),
      charge(std::move(charge_)) {}

template <class CharT>
void basic_chemical_formula<CharT>::invalidate() {
  has_count = false;
  has_charge = false;
  basic_parser<CharT>::invalidate();
}

template <class CharT>
bool basic_chemical_formula<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                          match_flags flags) {
  has_count = false;
  has_charge = false;
  std::size_t pos = start, next;
  // The case flag is removed because case tells symbols apart: "CO" is carbon and oxygen, "Co" is
  // cobalt.
  while (step<CharT>(*element, text, pos, end, flags & ~match_case_insensitive, next)) {
    pos = next;
    while (step<CharT>(*count, text, pos, end, flags, next)) {
      // Stays set once any element had a count: in "H2O" the O has none, yet has_count remains
      // true.
      has_count = true;
      pos = next;
    }
  }
  // No element was read, so a count or charge alone, as in "2H" or "+", is no formula.
  if (pos == start) return this->fail();
  // One charge at most: "Cl2+-" matches as "Cl2+".
  if (step<CharT>(*charge, text, pos, end, flags, next)) {
    has_charge = true;
    pos = next;
  }
  return this->accept(start, pos);
}

// basic_emoticon

template <class CharT>
basic_emoticon<CharT>::basic_emoticon(part<CharT> emoji_, part<CharT> apex_, part<CharT> eyes_,
                                      part<CharT> nose_, std::shared_ptr<basic_set<CharT>> mouth_,
                                      const std::locale& loc)
    : basic_parser<CharT>(loc),
      emoji(std::move(emoji_)),
      apex(std::move(apex_)),
      eyes(std::move(eyes_)),
      nose(std::move(nose_)),
      mouth(std::move(mouth_)) {}

// Clears the parts too, since callers read the pieces of an emoticon from their intervals.
template <class CharT>
void basic_emoticon<CharT>::invalidate() {
  invalidate_present<CharT>({emoji.get(), apex.get(), eyes.get(), nose.get(), mouth.get()});
  basic_parser<CharT>::invalidate();
}

template <class CharT>
bool basic_emoticon<CharT>::match_mouth(const CharT* text, std::size_t pos, std::size_t end,
                                        match_flags flags) {
  std::size_t next;
  if (!step<CharT>(*mouth, text, pos, end, flags, next)) return false;
  // Saved before the loop, because each further step overwrites the interval and hit of the mouth.
  // In ":-)))" first is 2 and pos ends at 5, so the mouth covers {2, 5}.
  const std::size_t first = pos, hit = mouth->hit;
  pos = next;
  while (step<CharT>(*mouth, text, pos, end, flags, next) && mouth->hit == hit) pos = next;
  // The mouth covers all its repetitions; its hit is what the last attempt left.
  mouth->interval = {first, pos};
  return true;
}

template <class CharT>
bool basic_emoticon<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                  match_flags flags) {
  std::size_t next;
  if (emoji != nullptr && step<CharT>(*emoji, text, start, end, flags, next)) {
    // The other parts are not tried on this path and would otherwise still show pieces of an
    // earlier match.
    invalidate_present<CharT>({apex.get(), eyes.get(), nose.get(), mouth.get()});
    return this->accept(start, next);
  }
  std::size_t pos = start;
  // An apex, once taken, is not given back: in "O)" the O is the apex, and the eyes are then
  // looked for at ")".
  if (apex != nullptr && step<CharT>(*apex, text, pos, end, flags, next)) pos = next;
  if (!step<CharT>(*eyes, text, pos, end, flags, next)) return this->fail();
  pos = next;
  // The nose counts only with a mouth behind it. Otherwise the mouth is tried again directly after
  // the eyes, where the character taken as a nose may itself be a mouth.
  if (nose != nullptr && step<CharT>(*nose, text, pos, end, flags, next) &&
      match_mouth(text, next, end, flags))
    return this->accept(start, mouth->interval.end);
  if (match_mouth(text, pos, end, flags)) {
    // The nose may have matched above before its mouth failed; its interval must not claim a
    // character that now belongs to the mouth.
    if (nose != nullptr) nose->invalidate();
    return this->accept(start, mouth->interval.end);
  }
  return this->fail();
}

std::string element_symbol_list() {
  constexpr std::string_view symbols =
      "H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni Cu Zn Ga Ge As "
      "Se Br Kr Rb Sr Y Zr Nb Mo Tc Ru Rh Pd Ag Cd In Sn Sb Te I Xe Cs Ba La Ce Pr Nd Pm Sm Eu Gd "
      "Tb Dy Ho Er Tm Yb Lu Hf Ta W Re Os Ir Pt Au Hg Tl Pb Bi Po At Rn Fr Ra Ac Th Pa U Np Pu Am "
      "Cm Bk Cf Es Fm Md No Lr Rf Db Sg Bh Hs Mt Ds Rg Uub Uut Uuq Uup Uuh Uus Uuo D J T";
  std::vector<std::string_view> list;
  for (std::size_t i = 0; i < symbols.size();) {
    // The last symbol has no blank after it, so find() gives npos and min() turns that into the
    // end of the list; i then passes the size and ends the loop.
    const std::size_t blank = std::min(symbols.find(' ', i), symbols.size());
    list.push_back(symbols.substr(i, blank - i));
    i = blank + 1;
  }
  // Symbols of equal length keep their table order, which is harmless as two different ones cannot
  // match at the same place.
  std::stable_sort(list.begin(), list.end(),
                   [](std::string_view a, std::string_view b) { return a.size() > b.size(); });
  std::string out;
  for (const auto symbol : list) (out += symbol) += '\0';
  // Each symbol already has its own NUL; this extra one forms the empty literal that ends the
  // list.
  return out += '\0';
}

// The member templates are defined in this source file and the header declares these
// instantiations extern, so another character type needs its own lines here and there.
template class basic_si_license_plate<char>;
template class basic_phone_number<char>;
template class basic_chemical_formula<char>;
template class basic_emoticon<char>;

}  // namespace vantil::parser
