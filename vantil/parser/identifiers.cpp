/*
 * Reads IBANs, BICs, RF creditor references, SI references and VAT numbers from text. The matchers
 * share small readers that give 0 for a character of the wrong kind, and find_code, which looks a
 * country up in a sorted table. Text of the wrong shape or with an unlisted country fails. For
 * IBANs and the two kinds of reference a wrong checksum does not fail the match but leaves valid
 * false, so a caller has to look at both; BICs and VAT numbers are judged by shape and country
 * alone.
 */
#include "vantil/parser/identifiers.hpp"

#include <algorithm>
#include <string_view>

#include "vantil/parser/part_steps.hpp"

namespace vantil::parser {
namespace {

// Countries with their IBAN length and, where every IBAN carries the same ones, check digits.
// Sorted by code (bisection).
constexpr iban_country iban_countries[] = {
    {"AD", "", 24},   {"AE", "", 23},   {"AL", "", 28},   {"AO", "", 25}, {"AT", "", 20},
    {"AZ", "", 28},   {"BA", "39", 20}, {"BE", "", 16},   {"BF", "", 28}, {"BG", "", 22},
    {"BH", "", 22},   {"BI", "", 27},   {"BJ", "", 28},   {"BR", "", 29}, {"BY", "", 28},
    {"CF", "", 27},   {"CG", "", 27},   {"CH", "", 21},   {"CI", "", 28}, {"CM", "", 27},
    {"CR", "", 22},   {"CV", "", 25},   {"CY", "", 28},   {"CZ", "", 24}, {"DE", "", 22},
    {"DJ", "", 27},   {"DK", "", 18},   {"DO", "", 28},   {"DZ", "", 26}, {"EE", "", 20},
    {"EG", "", 29},   {"ES", "", 24},   {"FI", "", 18},   {"FO", "", 18}, {"FR", "", 27},
    {"GA", "", 27},   {"GB", "", 22},   {"GE", "", 22},   {"GI", "", 23}, {"GL", "", 18},
    {"GQ", "", 27},   {"GR", "", 27},   {"GT", "", 28},   {"GW", "", 25}, {"HN", "", 28},
    {"HR", "", 21},   {"HU", "", 28},   {"IE", "", 22},   {"IL", "", 23}, {"IQ", "", 23},
    {"IR", "", 26},   {"IS", "", 26},   {"IT", "", 27},   {"JO", "", 30}, {"KM", "", 27},
    {"KW", "", 30},   {"KZ", "", 20},   {"LB", "", 28},   {"LC", "", 32}, {"LI", "", 21},
    {"LT", "", 20},   {"LU", "", 20},   {"LV", "", 21},   {"LY", "", 25}, {"MA", "", 28},
    {"MC", "", 27},   {"MD", "", 24},   {"ME", "25", 22}, {"MG", "", 27}, {"MK", "07", 19},
    {"ML", "", 28},   {"MR", "13", 27}, {"MT", "", 31},   {"MU", "", 30}, {"MZ", "", 25},
    {"NE", "", 28},   {"NI", "", 32},   {"NL", "", 18},   {"NO", "", 15}, {"PK", "", 24},
    {"PL", "", 28},   {"PS", "", 29},   {"PT", "50", 25}, {"QA", "", 29}, {"RO", "", 24},
    {"RS", "35", 22}, {"RU", "", 33},   {"SA", "", 24},   {"SC", "", 31}, {"SD", "", 18},
    {"SE", "", 24},   {"SI", "56", 19}, {"SK", "", 24},   {"SM", "", 27}, {"SN", "", 28},
    {"ST", "", 25},   {"SV", "", 28},   {"TD", "", 27},   {"TG", "", 28}, {"TL", "38", 23},
    {"TN", "59", 24}, {"TR", "", 26},   {"UA", "", 29},   {"VA", "", 22}, {"VG", "", 24},
    {"XK", "", 20},
};

// Countries accepted as the fifth and sixth letter of a BIC; with another one the match fails.
// Sorted for the bisection.
constexpr std::string_view bic_countries[] = {"AT", "DE", "GB", "HR", "HU", "IE", "IT", "LT", "SI"};

// GB and XI (Northern Ireland) share their patterns; RO takes 2 to 10 digits.
constexpr const char* uk_patterns[] = {"#########", "############", "GD###", "HA###"};
constexpr vat_country vat_countries[] = {
    {"AT", {"U########"}},
    {"BE", {"##########"}},
    {"BG", {"#########", "##########"}},
    {"CY", {"########A"}},
    {"CZ", {"########", "#########", "##########"}},
    {"DE", {"#########"}},
    {"DK", {"########"}},
    {"EE", {"#########"}},
    {"EL", {"#########"}},
    {"ES", {"X#######X"}},
    {"FI", {"########"}},
    {"FR", {"FF#########"}},
    {"GB", {uk_patterns[0], uk_patterns[1], uk_patterns[2], uk_patterns[3]}},
    {"HR", {"###########"}},
    {"HU", {"########"}},
    {"IE", {"#Y#####A", "#######A", "#######AA"}},
    {"IT", {"###########"}},
    {"LT", {"#########", "############"}},
    {"LU", {"########"}},
    {"LV", {"###########"}},
    {"MT", {"########"}},
    {"NL", {"#########B##"}},
    {"PL", {"##########"}},
    {"PT", {"#########"}},
    {"RO",
     {"##########", "#########", "########", "#######", "######", "#####", "####", "###", "##"}},
    {"SE", {"############"}},
    {"SI", {"########"}},
    {"SK", {"##########"}},
    {"XI", {uk_patterns[0], uk_patterns[1], uk_patterns[2], uk_patterns[3]}},
};

// The length of 2 is given outright, so the view does not depend on a terminating NUL.
constexpr std::string_view code_of(const iban_country& c) { return {c.code, 2}; }
constexpr std::string_view code_of(const vat_country& c) { return {c.code, 2}; }
constexpr std::string_view code_of(std::string_view c) { return c; }

template <class Table>
constexpr bool sorted(const Table& table) {
  // The comparison is strict, so a code entered twice is refused as well as one out of order.
  for (std::size_t i = 1; i < std::size(table); ++i)
    if (!(code_of(table[i - 1]) < code_of(table[i]))) return false;
  return true;
}
// The bisection would miss codes in an unsorted table without any sign of it, so the order is
// checked at compile time. The counts have to be changed together with the tables.
static_assert(std::size(iban_countries) == 106 && sorted(iban_countries));
static_assert(std::size(bic_countries) == 9 && sorted(bic_countries));
static_assert(std::size(vat_countries) == 29 && sorted(vat_countries));

// Returns a pointer into the table, or null for an unknown code. The bisection gives the first
// entry not below the code, which need not be equal to it: "AF" lands on AL, so the codes are
// compared once more, after the test for the end.
template <class Table>
auto find_code(const Table& table, std::string_view code) -> decltype(&table[0]) {
  const auto it =
      std::lower_bound(std::begin(table), std::end(table), code,
                       [](const auto& e, std::string_view c) { return code_of(e) < c; });
  return it != std::end(table) && code_of(*it) == code ? &*it : nullptr;
}

// The letter tests of the case rule: with match_case_insensitive the unit goes through the
// locale's toupper first; only A to Z count.
template <class CharT>
char capital(const std::ctype<CharT>* ctype, const CharT* text, std::size_t pos, std::size_t end,
             match_flags flags) {
  if (pos >= end) return 0;
  CharT c = text[pos];
  // A null ctype turns the folding off whatever the flags say; basic_bic relies on that.
  if (ctype != nullptr && (flags & match_case_insensitive) != 0) c = ctype->toupper(c);
  // The range test comes before the cast, so nothing is lost by narrowing: a letter outside A to Z
  // gives 0, as does the end of the text.
  return c >= CharT('A') && c <= CharT('Z') ? static_cast<char>(c) : 0;
}

// Returns the character and not its number, so the digit zero comes back as '0' and differs from
// the 0 that means no digit.
template <class CharT>
char digit(const CharT* text, std::size_t pos, std::size_t end) {
  return pos < end && text[pos] >= CharT('0') && text[pos] <= CharT('9')
             ? static_cast<char>(text[pos])
             : 0;
}

template <class CharT>
char digit_or_capital(const std::ctype<CharT>* ctype, const CharT* text, std::size_t pos,
                      std::size_t end, match_flags flags) {
  const char d = digit(text, pos, end);
  return d != 0 ? d : capital(ctype, text, pos, end, flags);
}

// ISO 7064 MOD 97-10 over digits and capitals (A = 10 ... Z = 35), digit by digit; the result
// equals the piecewise nine-digit computation.
class mod97 {
 public:
  // A digit moves the number one decimal place to the left, a letter two, as its value has two
  // digits. "A1" is read as 101: A leaves 10, then 10 * 10 + 1 = 101 leaves 4. What is not a digit
  // is taken for a capital, so callers pass in nothing else.
  void add(std::string_view chars) {
    for (char c : chars) {
      if (c >= '0' && c <= '9')
        rest_ = (rest_ * 10 + static_cast<unsigned>(c - '0')) % 97;
      else
        rest_ = (rest_ * 100 + static_cast<unsigned>(c - 'A' + 10)) % 97;
    }
  }
  unsigned rest() const { return rest_; }

 private:
  // Kept between calls of add, so a number may come in pieces, in order; a new check needs a new
  // object.
  unsigned rest_ = 0;
};

// Two characters read one after the other (never past a NUL); false when either fails.
template <class Read>
bool read_two(Read read, std::size_t pos, char (&out)[2]) {
  // The second character is read only after the first succeeded. On false, out may be half
  // written.
  return (out[0] = read(pos)) != 0 && (out[1] = read(pos + 1)) != 0;
}

template <std::size_t N>
void clear(std::array<char, N>& s) {
  // The text becomes empty, but the characters behind the first one stay in the array.
  s[0] = '\0';
}

}  // namespace

// basic_iban

template <class CharT>
basic_iban<CharT>::basic_iban(part<CharT> separator_, const std::locale& loc)
    : basic_parser<CharT>(loc),
      separator(std::move(separator_)),
      ctype_(&std::use_facet<std::ctype<CharT>>(this->locale)) {}

template <class CharT>
const iban_country* basic_iban<CharT>::find_country(std::string_view code) {
  return find_code(iban_countries, code);
}

template <class CharT>
void basic_iban<CharT>::invalidate() {
  clear(country);
  clear(check_digits);
  clear(bban);
  valid = false;
  basic_parser<CharT>::invalidate();
}

// The country comes first because its entry decides how many characters follow. Exactly that many
// are taken, so whatever stands behind the IBAN is left alone, while a text that is too short
// fails. No separator is accepted within the first four characters.
template <class CharT>
bool basic_iban<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                              match_flags flags) {
  const auto letter = [&](std::size_t p) { return capital(ctype_, text, p, end, flags); };
  const auto number = [&](std::size_t p) { return digit(text, p, end); };
  char c[2], cd[2];
  if (!read_two(letter, start, c)) return this->fail();
  const iban_country* entry = find_country({c, 2});
  if (entry == nullptr || !read_two(number, start + 2, cd)) return this->fail();
  // An empty entry leaves the check digits open. Where they are fixed, as 39 for BA, another pair
  // fails the whole match and does not merely leave valid false.
  if (entry->check_digits[0] != '\0' &&
      (cd[0] != entry->check_digits[0] || cd[1] != entry->check_digits[1]))
    return this->fail();

  std::size_t pos = start + 4;
  // The length in the table includes the country and the check digits: DE has 22, so 18 characters
  // follow.
  const std::size_t length = entry->length - 4u;
  for (std::size_t i = 0; i < length; ++i) {
    // Separators are skipped before a character and not after it, so one behind the last character
    // stays outside the match.
    pos = skip_all<CharT>(separator.get(), text, pos, end, flags);
    const char ch = digit_or_capital(ctype_, text, pos, end, flags);
    if (ch == 0) return this->fail();
    bban[i] = ch;
    ++pos;
  }
  // The longest entry is RU with 33, so bban needs room for 29 characters and this NUL.
  bban[length] = '\0';
  country = {c[0], c[1], '\0'};
  check_digits = {cd[0], cd[1], '\0'};

  // The checksum is defined with the first four characters moved to the end, hence the order BBAN,
  // country, check digits. A correct IBAN leaves a rest of 1.
  mod97 check;
  check.add(std::string_view(bban.data(), length));
  check.add(std::string_view(country.data(), 2));
  check.add(std::string_view(check_digits.data(), 2));
  valid = check.rest() == 1;
  return this->accept(start, pos);
}

// basic_bic

template <class CharT>
basic_bic<CharT>::basic_bic(const std::locale& loc) : basic_parser<CharT>(loc) {}

template <class CharT>
bool basic_bic<CharT>::known_country(std::string_view code) {
  return find_code(bic_countries, code) != nullptr;
}

template <class CharT>
void basic_bic<CharT>::invalidate() {
  clear(code);
  basic_parser<CharT>::invalidate();
}

template <class CharT>
bool basic_bic<CharT>::match(const CharT* text, std::size_t start, std::size_t end, match_flags) {
  // Without a ctype there is no folding, so lower case does not match even when the caller asks
  // for matching without case; the flags parameter is left unnamed for that reason.
  constexpr const std::ctype<CharT>* capitals_only = nullptr;
  std::size_t n = 0;
  for (; n < 6; ++n)
    if ((code[n] = capital(capitals_only, text, start + n, end, 0)) == 0) return this->fail();
  // The six characters read so far are letters, the last two of them the country.
  if (!known_country(std::string_view(code.data() + 4, 2))) return this->fail();
  for (; n < 8; ++n)
    if ((code[n] = digit_or_capital(capitals_only, text, start + n, end, 0)) == 0)
      return this->fail();
  // The branch code counts only when all three characters are there.
  std::array<char, 3> branch{};
  std::size_t b = 0;
  // The branch is collected apart from code, so that one or two characters are dropped as a whole:
  // "DEUTDEFF50" matches as "DEUTDEFF" and the 50 stays outside.
  while (b < 3 && (branch[b] = digit_or_capital(capitals_only, text, start + n + b, end, 0)) != 0)
    ++b;
  if (b == 3)
    for (char ch : branch) code[n++] = ch;
  // n is 8 or 11 here, so code needs room for 12 characters with the NUL.
  code[n] = '\0';
  return this->accept(start, start + n);
}

// basic_creditor_reference

template <class CharT>
basic_creditor_reference<CharT>::basic_creditor_reference(part<CharT> separator_,
                                                          const std::locale& loc)
    : basic_parser<CharT>(loc),
      separator(std::move(separator_)),
      ctype_(&std::use_facet<std::ctype<CharT>>(this->locale)) {}

template <class CharT>
void basic_creditor_reference<CharT>::invalidate() {
  clear(check_digits);
  clear(reference);
  valid = false;
  basic_parser<CharT>::invalidate();
}

template <class CharT>
bool basic_creditor_reference<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                            match_flags flags) {
  const auto letter = [&](std::size_t p) { return capital(ctype_, text, p, end, flags); };
  const auto number = [&](std::size_t p) { return digit(text, p, end); };
  char rf[2], cd[2];
  if (!read_two(letter, start, rf) || rf[0] != 'R' || rf[1] != 'F' ||
      !read_two(number, start + 2, cd))
    return this->fail();

  // The characters are collected from the left first, as their number is not known until the loop
  // ends; the padding follows below.
  std::array<char, max_characters> chars{};
  std::size_t n = 0;
  std::size_t pos = start + 4;
  std::size_t match_end = pos;
  // Each round takes one optional separator and up to four characters. A group of fewer than four
  // ends the reference, so with a blank as separator "12 34" behind the check digits stops after
  // 12. Full groups may also follow each other without a separator.
  for (;;) {
    pos = skip_once<CharT>(separator.get(), text, pos, end, flags);
    std::size_t in_group = 0;
    for (; in_group < 4; ++in_group, ++pos) {
      const char ch = digit_or_capital(ctype_, text, pos, end, flags);
      if (ch == 0) break;
      // Tested before storing: one character too many fails the match instead of cutting the
      // reference short.
      if (n == max_characters) return this->fail();
      chars[n++] = ch;
    }
    // A separator after the last group, with no character behind it, stays outside.
    if (in_group > 0) match_end = pos;
    if (in_group < 4) break;
  }
  // The prefix and the check digits alone are no reference.
  if (n == 0) return this->fail();

  check_digits = {cd[0], cd[1], '\0'};
  // The reference is stored at full width, moved to the right behind zeros. Leading zeros leave
  // the rest at 0, so they do not change the checksum. The last place is kept for the NUL.
  std::fill(reference.begin(), reference.end() - 1, '0');
  std::copy(chars.begin(), chars.begin() + n, reference.end() - 1 - n);
  reference.back() = '\0';
  mod97 check;
  check.add(std::string_view(reference.data(), max_characters));
  // These are the letters R = 27 and F = 15 as digits. For "RF741" the number is 1 2715 74, and
  // 1271574 = 97 * 13109 + 1, so valid becomes true.
  check.add("2715");
  check.add(std::string_view(check_digits.data(), 2));
  valid = check.rest() == 1;
  return this->accept(start, match_end);
}

// basic_si_reference

template <class CharT>
basic_si_reference<CharT>::basic_si_reference(part<CharT> separator_, const std::locale& loc)
    : basic_parser<CharT>(loc),
      part1(loc),
      part2(loc),
      part3(loc),
      separator(std::move(separator_)),
      delimiter(loc),
      ctype_(&std::use_facet<std::ctype<CharT>>(this->locale)) {}

template <class CharT>
void basic_si_reference<CharT>::invalidate() {
  clear(model);
  part1.invalidate();
  part2.invalidate();
  part3.invalidate();
  valid = false;
  basic_parser<CharT>::invalidate();
}

// Joins the parts and checks the last digit against the others, weighted 2, 3, 4 and so on from
// right to left. For "1236" the sum is 3 * 2 + 2 * 3 + 1 * 4 = 16, which leaves 5 modulo 11, and
// 11 - 5 = 6 is the check digit. The parts may hold digits only.
template <class CharT>
bool basic_si_reference<CharT>::mod11_check(std::initializer_list<std::string_view> digits) {
  // Walk from the last digit leftwards: the first one met is the check digit.
  int check = -1;
  std::size_t weight = 2;
  unsigned sum = 0;
  // Both loops run backwards, so an empty last part is passed over and the check digit comes from
  // the part before it.
  for (auto p = std::rbegin(digits); p != std::rend(digits); ++p) {
    for (auto c = p->rbegin(); c != p->rend(); ++c) {
      const auto d = static_cast<unsigned>(*c - '0');
      if (check < 0) {
        check = static_cast<int>(d);
        continue;
      }
      // Reducing at each step keeps the sum small and does not change the result.
      sum = (sum + d * static_cast<unsigned>(weight % 11)) % 11;
      ++weight;
    }
  }
  // No digit was met, so an absent part does not pass its check.
  if (check < 0) return false;
  // A sum of 0 or 1 would call for 11 or 10, which no single digit can show; 0 is expected in both
  // cases.
  const unsigned expected = sum <= 1 ? 0 : 11 - sum;
  return static_cast<unsigned>(check) == expected;
}

// Applies the rules of the model to the parts that match found. The parts are ranges only, so text
// has to be the pointer given to that match, and model must already hold its two digits.
template <class CharT>
bool basic_si_reference<CharT>::keeps_model_rules(const CharT* text) const {
  auto digits_of = [text](const basic_parser<CharT>& p) {
    // A part that did not match counts as empty, with length 0 in the limits below.
    if (!p.interval.valid()) return std::string_view();
    return std::string_view(text + p.interval.start, p.interval.length());
  };
  const std::string_view p1 = digits_of(part1), p2 = digits_of(part2), p3 = digits_of(part3);
  // match tries a part only after the one before it matched, so has3 implies the other two and
  // has2 implies the first.
  const bool has1 = part1.matched(), has2 = part2.matched(), has3 = part3.matched();
  // At most 12 characters in a part and 20 in all parts together.
  const bool limits = p1.size() <= 12 && p2.size() <= 12 && p3.size() <= 12 &&
                      p1.size() + p2.size() + p3.size() <= 20;
  auto k = [](std::initializer_list<std::string_view> parts) { return mod11_check(parts); };

  const int m = (model[0] - '0') * 10 + (model[1] - '0');
  switch (m) {
    case 0:
      return has1 && limits;
    case 1:
      // Three parts share one check digit at the very end; with fewer the rule is that of model
      // 09.
      if (has3) return limits && k({p1, p2, p3});
      [[fallthrough]];
    case 9:
      return has1 && limits && (has2 ? k({p1, p2}) : k({p1}));
    case 2:
      // The first part must be there but has no check digit of its own.
      return has3 && limits && k({p2}) && k({p3});
    case 3:
      return has3 && limits && k({p1}) && k({p2}) && k({p3});
    case 4:
      return has3 && limits && k({p1}) && k({p3});
    case 5:
    case 55:
      return has1 && limits && k({p1});
    case 6:
      // With three parts the check digit at the end of the third covers the second too; otherwise
      // the second is checked alone, as for model 07.
      if (has3) return limits && k({p2, p3});
      [[fallthrough]];
    case 7:
      return has2 && limits && k({p2});
    case 8:
      return has3 && limits && k({p1, p2}) && k({p3});
    case 10:
      return has2 && limits && k({p1}) && (has3 ? k({p2, p3}) : k({p2}));
    case 11:
    case 18:
    case 19:
    case 28:
    case 38:
    case 40:
    case 41:
    case 48:
    case 49:
    case 51:
    case 58:
      return has2 && limits && k({p1}) && k({p2});
    case 12:
      // The one model that does not use the common limits: its single part may have 13 digits.
      return has1 && !has2 && !has3 && p1.size() <= 13 && k({p1});
    case 21:
    case 31:
      return has1 && has2 && !has3 && limits && k({p1});
    default:
      // Models without a rule here count as valid, whatever parts they have.
      return true;
  }
}

template <class CharT>
bool basic_si_reference<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                      match_flags flags) {
  const auto letter = [&](std::size_t p) { return capital(ctype_, text, p, end, flags); };
  const auto number = [&](std::size_t p) { return digit(text, p, end); };
  char si[2], md[2];
  if (!read_two(letter, start, si) || si[0] != 'S' || si[1] != 'I' ||
      !read_two(number, start + 2, md))
    return this->fail();
  // The old parts have to go before anything else: model 99 returns without trying them, and a
  // later part is not tried when an earlier one fails. Ranges of a previous text would otherwise
  // reach keeps_model_rules.
  model = {md[0], md[1], '\0'};
  part1.invalidate();
  part2.invalidate();
  part3.invalidate();
  const std::size_t model_end = start + 4;
  // This model takes no parts, so the match ends after its four characters and text behind them is
  // left alone.
  if (std::string_view(model.data(), 2) == "99") {
    valid = true;
    return this->accept(start, model_end);
  }

  std::size_t match_end = model_end;
  // The position behind the separator is used only to try the first part. If none follows, the
  // match ends right after the model.
  const std::size_t p = skip_once<CharT>(separator.get(), text, model_end, end, flags);
  if (part1.match(text, p, end, flags)) {
    match_end = part1.interval.end;
    // The end moves on only when both the delimiter and the part behind it match, so a trailing
    // delimiter stays outside.
    if (delimiter.match(text, match_end, end, flags) &&
        part2.match(text, delimiter.interval.end, end, flags)) {
      match_end = part2.interval.end;
      if (delimiter.match(text, match_end, end, flags) &&
          part3.match(text, delimiter.interval.end, end, flags))
        match_end = part3.interval.end;
    }
  }
  // A broken rule does not fail the match: "SI00" with nothing behind it is accepted, with valid
  // false because model 00 needs a first part.
  valid = keeps_model_rules(text);
  return this->accept(start, match_end);
}

// basic_vat_id

template <class CharT>
basic_vat_id<CharT>::basic_vat_id(part<CharT> separator_, const std::locale& loc)
    : basic_parser<CharT>(loc),
      separator(std::move(separator_)),
      ctype_(&std::use_facet<std::ctype<CharT>>(this->locale)) {}

template <class CharT>
const vat_country* basic_vat_id<CharT>::find_country(std::string_view code) {
  return find_code(vat_countries, code);
}

template <class CharT>
void basic_vat_id<CharT>::invalidate() {
  clear(country);
  clear(number);
  basic_parser<CharT>::invalidate();
}

// Reads one character of text for each character of the pattern, with an optional separator before
// it. On failure pos is unchanged, but out may be partly overwritten.
template <class CharT>
bool basic_vat_id<CharT>::match_pattern(std::string_view pattern, const CharT* text,
                                        std::size_t& pos, std::size_t end, match_flags flags,
                                        std::array<char, 15>& out) {
  std::size_t p = pos;
  std::size_t n = 0;
  for (const char want : pattern) {
    p = skip_once<CharT>(separator.get(), text, p, end, flags);
    const char d = digit(text, p, end);
    const char letter = capital(ctype_, text, p, end, flags);
    char got = 0;
    switch (want) {
      case '#':
        got = d;
        break;
      case 'A':
        got = letter;
        break;
      case 'F':
        // Without a digit or a letter this gives 0 as well, since letter is then 0 itself.
        got = d != 0 ? d : (letter != 'I' && letter != 'O' ? letter : 0);
        break;
      case 'X':
        got = d != 0 ? d : letter;
        break;
      case 'Y':
        got = letter != 0 ? letter
              : p < end && (text[p] == CharT('*') || text[p] == CharT('+'))
                  ? static_cast<char>(text[p])
                  : 0;
        break;
      default: {
        // A literal; a letter in the text is compared after the case rule.
        const char actual = letter != 0 ? letter : p < end ? static_cast<char>(text[p]) : 0;
        got = actual == want ? want : 0;
      }
    }
    // The last place is kept for the NUL, which leaves 14 characters; the longest patterns have
    // 12.
    if (got == 0 || n + 1 >= out.size()) return false;
    out[n++] = got;
    ++p;
  }
  out[n] = '\0';
  pos = p;
  return true;
}

// Tries the patterns of the country from the same position and keeps the longest reading. Nine
// digits of a twelve-digit LT number fit the first pattern already, so stopping there would cut
// the number. There is no check digit test, and what follows the match is not looked at.
template <class CharT>
bool basic_vat_id<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                match_flags flags) {
  const auto letter = [&](std::size_t p) { return capital(ctype_, text, p, end, flags); };
  char c[2];
  if (!read_two(letter, start, c)) return this->fail();
  const vat_country* entry = find_country({c, 2});
  if (entry == nullptr) return this->fail();

  const std::size_t from = skip_once<CharT>(separator.get(), text, start + 2, end, flags);
  std::size_t best_end = 0;
  bool found = false;
  // A scratch copy, because a later pattern that fails or reads less overwrites it; number is set
  // only from a better reading.
  std::array<char, 15> chars{};
  for (const char* pattern : entry->patterns) {
    if (pattern == nullptr) break;
    std::size_t pos = from;
    // The first of equally long readings wins.
    if (match_pattern(pattern, text, pos, end, flags, chars) && (!found || pos > best_end)) {
      found = true;
      best_end = pos;
      number = chars;
    }
  }
  if (!found) return this->fail();
  // Set only once a pattern has matched, together with the country code in capitals.
  country = {c[0], c[1], '\0'};
  return this->accept(start, best_end);
}

// The member templates are defined in this source file, so other files can link only against the
// instances named here. Another character type needs more than a new line: digits_of builds a
// string_view directly from the text, which works for char alone.
template class basic_iban<char>;
template class basic_bic<char>;
template class basic_creditor_reference<char>;
template class basic_si_reference<char>;
template class basic_vat_id<char>;

}  // namespace vantil::parser
