// Word finding, case, conversions and list helpers of the word-list speller.
#include <array>
#include <cwctype>
#include <stdexcept>

#include "engine/lexicon/speller/speller_tables.hpp"
#include "engine/lexicon/speller/spell_checker.hpp"
#include "vantil/charset.hpp"
#include "vantil/sl_ctype.hpp"

namespace lxt {

namespace {

// The std::locale constructor throws for a name the system does not have, so the names are tried
// in order and the classic locale is the last resort.
std::locale named_locale() {
  for (const char* name : {"sl_SI.UTF-8", "sl_SI.utf8", "C.UTF-8"}) {
    try {
      return std::locale(name);
    } catch (const std::runtime_error&) {}
  }
  return std::locale::classic();
}

// The UTF-16 facet takes the wide facet of the global locale of the moment it is made, so
// the global locale is the Slovenian one while it is made.
std::locale make_speller_locale() {
  auto sl = named_locale();
  auto previous = std::locale::global(sl);
  // The locale takes ownership of the new facet and deletes it when the last locale that holds it
  // goes.
  std::locale result(sl, new std::ctype<char16_t>());
  std::locale::global(previous);
  return result;
}

// A function-local static is built on first use, so the initialiser of facet_at_start can rely on
// it during program start.
const std::locale& locale_instance() {
  static const std::locale instance = make_speller_locale();
  return instance;
}

// The reference from use_facet is good only while some locale holds the facet; the static instance
// does.
const std::ctype<char16_t>& facet() {
  static const std::ctype<char16_t>& f = std::use_facet<std::ctype<char16_t>>(locale_instance());
  return f;
}

// Built at program start, as the speller's locale is.
[[maybe_unused]] const std::ctype<char16_t>& facet_at_start = facet();

bool is_hyphen(char16_t c) { return c == 0x2D || (c >= 0x2011 && c <= 0x2015) || c == 0x2212; }

// Classes of the ASCII characters, the same answers as the general tests give them.
enum : std::uint8_t {
  ascii_separator = 1,
  ascii_letter = 2,
  ascii_digit = 4,
  ascii_control = 8,
  ascii_upper = 16,
  ascii_lower = 32
};
constexpr std::array<std::uint8_t, 128> ascii_classes = [] {
  std::array<std::uint8_t, 128> t{};
  for (int c = 0; c < 128; ++c) {
    bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z', digit = c >= '0' && c <= '9';
    // Controls are skipped inside a word, so line feed, vertical tab and carriage return are kept
    // out of this class and end the word instead.
    bool control = (c < 32 || c == 127) && c != '\n' && c != 0x0B && c != '\r';
    bool punct = c > 32 && c < 127 && !lower && !upper && !digit;
    bool space = c == ' ' || (c >= 9 && c <= 13);
    t[c] = static_cast<std::uint8_t>((punct || space || control || c == '-' ? ascii_separator : 0) |
                                     (lower || upper ? ascii_letter : 0) |
                                     (digit ? ascii_digit : 0) | (control ? ascii_control : 0) |
                                     (upper ? ascii_upper : 0) | (lower ? ascii_lower : 0));
  }
  return t;
}();

// č š ž ć đ and their capitals: letters of the alphabet whatever the C locale says.
std::uint8_t slovene_letter(char16_t c) {
  switch (c) {
    case 0x10D:
    case 0x161:
    case 0x17E:
    case 0x107:
    case 0x111:
      return ascii_letter | ascii_lower;
    case 0x10C:
    case 0x160:
    case 0x17D:
    case 0x106:
    case 0x110:
      return ascii_letter | ascii_upper;
    default:
      return 0;
  }
}

// The Slovene letters are ruled out before iswpunct and iswspace are asked, because those answers
// depend on the C locale in force.
bool is_separator(char16_t c) {
  if (c < 128) return ascii_classes[c] & ascii_separator;
  if (slovene_letter(c)) return false;
  if (std::iswpunct(c) || std::iswspace(c)) return true;
  return is_hyphen(c) || vantil::sl_iscntrl(c);
}
bool is_control(char16_t c) {
  return c < 128 ? ascii_classes[c] & ascii_control : !slovene_letter(c) && vantil::sl_iscntrl(c);
}
bool is_alpha(char16_t c) {
  return c < 128 ? ascii_classes[c] & ascii_letter : slovene_letter(c) || vantil::sl_isalpha(c);
}
bool is_digit(char16_t c) {
  return c < 128 ? ascii_classes[c] & ascii_digit : !slovene_letter(c) && vantil::sl_isdigit(c);
}
bool is_alphabet(char16_t c) {
  return c < 128 ? ascii_classes[c] & ascii_letter : slovene_letter(c) || vantil::sl_isalphabet(c);
}
bool is_lower(char16_t c) {
  if (c < 128) return ascii_classes[c] & ascii_lower;
  // A hit settles the question even when the answer is no: a Slovene capital returns false here
  // without reaching the general test.
  if (auto k = slovene_letter(c)) return k & ascii_lower;
  return vantil::sl_islower(c);
}
bool is_upper(char16_t c) {
  if (c < 128) return ascii_classes[c] & ascii_upper;
  if (auto k = slovene_letter(c)) return k & ascii_upper;
  return vantil::sl_isupper(c);
}

bool letter_or_digit(char16_t c) { return is_alpha(c) || is_digit(c); }

// Skips the common beginning, then tests what a single edit at the first difference could explain.
// An allowance of 0 accepts equal words only; one above 1 still permits just one edit.
template <typename Char>
bool one_edit(std::basic_string_view<Char> a, std::basic_string_view<Char> b, int allowance) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return true;
  if (allowance <= 0) return false;
  // One word is the beginning of the other, so only one extra unit may remain: "miza" and "mizaa"
  // pass, "" and "ab" do not.
  if (i == a.size() || i == b.size()) return a.size() - i + (b.size() - i) <= 1;
  auto ra = a.substr(i + 1), rb = b.substr(i + 1);
  // A swap of neighbours: "miza" and "imza" differ at 0, the first two units cross over and "za"
  // is left on both sides.
  if (i + 1 < a.size() && i + 1 < b.size() && a[i + 1] == b[i] && b[i + 1] == a[i] &&
      a.substr(i + 2) == b.substr(i + 2))
    return true;
  // In turn: a substitution, an extra unit in a, an extra unit in b. For "miza" and "mza" i is 1,
  // and "za" after the skipped i equals the rest of b.
  return ra == rb || ra == b.substr(i) || rb == a.substr(i);
}

}  // namespace

const std::locale& speller_locale() { return locale_instance(); }
// ASCII is mapped by arithmetic, so the locale's facet is asked only from 0x80 up.
char16_t to_lower_unit(char16_t c) {
  return c < 0x80 ? (c >= 'A' && c <= 'Z' ? c + 32 : c) : facet().tolower(c);
}
char16_t to_upper_unit(char16_t c) {
  return c < 0x80 ? (c >= 'a' && c <= 'z' ? c - 32 : c) : facet().toupper(c);
}

word_case word_case_class(std::u16string_view w) {
  return case_marks_of(w, is_lower, is_upper).classify();
}

namespace {

bool url_sign(char16_t c) { return c == u'.' || c == u'/' || c == u':' || c == u'@' || c == u'\\'; }

// The run that looks like a web or e-mail address, from text[i]; its length in output (0
// when it is none) and its end in k.
std::size_t url_run(const char16_t* text, std::size_t i, std::size_t end, char16_t* output,
                    std::size_t& k) {
  auto at_end = [&](std::size_t p) { return p >= end || text[p] == 0; };
  std::size_t n = 0, letters = 0, signs = 0, ats = 0;
  for (k = i; !at_end(k); ++k) {
    char16_t c = text[k];
    if (is_control(c)) continue;
    char16_t next = at_end(k + 1) ? 0 : text[k + 1];
    if (is_alpha(c)) {
      ++letters;
    } else if (is_digit(c)) {
    } else if (c == u'.') {
      // A dot has to lead on to a letter or digit, so "a." is no address and next_word falls back
      // to "a".
      if (!letter_or_digit(next)) return 0;
      ++signs;
    } else if (c == u':') {
      // A colon counts only right after a lower-case "http" already copied to output; "x:y" is
      // refused here.
      if (!(n >= 4 && output[n - 4] == u'h' && output[n - 3] == u't' && output[n - 2] == u't' &&
            output[n - 1] == u'p'))
        return 0;
      ++signs;
    } else if (c == u'/' || c == u'\\') {
      bool after_colon = n > 0 && output[n - 1] == u':' && next == c;
      if (!(after_colon || letter_or_digit(next) || at_end(k + 1))) return 0;
    } else if (c == u'@') {
      if (++ats > 1) return 0;
    } else {
      // Any other unit ends the run without refusing it; what was gathered so far is judged below.
      break;
    }
    // Units past the limit are not stored, but k still moves on, so the caller's end lies past the
    // whole run.
    if (n < longest_word) output[n++] = c;
  }
  output[n] = 0;
  return signs > 0 && letters > 0 ? n : 0;
}

}  // namespace

// Skips separators, gathers a run of letters and digits, and hands over to url_run when that run
// stops at an address sign. The output buffer needs 256 units: 255 and the closing zero.
unsigned next_word(const char16_t* text, std::size_t& start, std::size_t& end, char16_t* output) {
  std::size_t i = start;
  while (i < end && text[i] != 0 && is_separator(text[i])) ++i;
  output[0] = 0;
  if (i >= end || text[i] == 0) {
    start = end = i;
    return 0;
  }
  start = i;

  // The run of letters and digits (controls inside it skipped).
  unsigned flags = word_flag::found | word_flag::all_letters | word_flag::all_digits;
  std::size_t n = 0, k = i;
  for (; k < end && text[k] != 0; ++k) {
    char16_t c = text[k];
    if (is_control(c)) continue;
    bool digit = is_digit(c);
    if (!digit && !is_alpha(c)) break;
    if (n < longest_word) {
      output[n++] = c;
      // Both all_ flags start set and each stored unit can only clear them; units beyond the limit
      // have no say.
      if (!is_alphabet(c)) flags &= ~word_flag::all_letters;
      if (!digit) flags &= ~word_flag::all_digits;
    }
  }
  // A run that stops at one of the address signs may be a web or e-mail address.
  if (k < end && url_sign(text[k])) {
    std::size_t url_end;
    if (url_run(text, i, end, output, url_end) > 0) {
      end = url_end;
      // An address carries neither case bits nor long_word.
      return word_flag::found | word_flag::url_like;
    }
    // not an address: the word again
    std::size_t m = 0;
    // url_run may have overwritten output before it gave up: for "a.b." it leaves "a.b", and this
    // copy restores "a". The same filter and limit apply as in the first run, so n is still the
    // right length.
    for (std::size_t p = i; p < k && m < longest_word; ++p)
      if (!is_control(text[p])) output[m++] = text[p];
  }
  output[n] = 0;
  end = k;
  // Set for a word of exactly 255 units as well as for one that was cut there.
  if (n == longest_word) flags |= word_flag::long_word;
  // Digits leave no case marks, so "42" is classed as mixed.
  return flags | static_cast<unsigned>(word_case_class({output, n})) << word_flag::case_shift;
}

// The class is taken from word after output has been written, so the two buffers must not overlap.
word_case lower_case_word(const char16_t* word, char16_t* output) {
  std::size_t n = 0;
  for (; n < longest_word && word[n] != 0; ++n) output[n] = to_lower_unit(word[n]);
  output[n] = 0;
  return word_case_class({word, n});
}

std::string utf16_to_cp1250(std::u16string_view word) {
  std::string out;
  utf16_to_cp1250(word, out);
  return out;
}

// A unit gives at most one byte, so out is sized for the worst case, filled and then cut to
// length. "hišòa" yields the four bytes of "hiša".
void utf16_to_cp1250(std::u16string_view word, std::string& out) {
  const auto& t = cp1250_tables::get();
  out.resize(word.size());
  std::size_t n = 0;
  for (char16_t c : word) {
    if (c == 0) break;
    if (auto b = t.from_utf16(c)) out[n++] = static_cast<char>(b);
  }
  out.resize(n);
}

void to_iso646_yu(const char* text, char* output, std::size_t size) {
  static constexpr auto table = [] {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = seven_bit_of(static_cast<unsigned char>(b));
    return t;
  }();
  if (size == 0) return;
  std::size_t n = 0;
  // One place is kept for the zero: with size 4, "abcdef" becomes "abc".
  for (; n + 1 < size && text[n] != 0; ++n)
    output[n] = static_cast<char>(table[static_cast<unsigned char>(text[n])]);
  output[n] = 0;
  output[size - 1] = 0;
}

// With n of 1 this makes an initial capital: "čaša" becomes "Čaša".
void to_upper_utf16(char16_t* word, std::size_t n) {
  for (std::size_t i = 0; i < n && word[i] != 0; ++i) word[i] = to_upper_unit(word[i]);
}

// Orders by unit value, not by the alphabet: č (0x10D) comes after z (0x7A).
int compare_utf16(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return *a < *b ? -1 : 1;
    if (*a == 0) return 0;
  }
}

// Letters are ranked from m (1) to i (7); odd ranks are powers of ten, even ranks the fives
// between them. p is the current rank and n its count, added to total once a lower letter or the
// end closes the group. "XIV" adds 10 for the x, then 5 - 1 for the pair, giving 14.
bool is_roman_numeral(std::string_view cp1250) {
  static constexpr std::uint16_t value[9] = {0, 1000, 500, 100, 50, 10, 5, 1, 0};
  auto rank = [](char c) {
    switch (c | 0x20) {
      case 'm':
        return 1;
      case 'd':
        return 2;
      case 'c':
        return 3;
      case 'l':
        return 4;
      case 'x':
        return 5;
      case 'v':
        return 6;
      case 'i':
        return 7;
      default:
        return 0;
    }
  };
  int p = 0, n = 0;
  std::uint16_t total = 0;
  // Only m may stand four or more times in a row, and v, l and d may not repeat at all.
  auto repeats_ok = [&] { return !((n >= 4 && p != 1) || (n >= 2 && p % 2 == 0 && p != 0)); };
  for (char ch : cp1250) {
    int r = rank(ch);
    if (r == 0) return false;
    if (r == p) {
      ++n;
    } else if (r > p) {
      if (!repeats_ok()) return false;
      if (p != 0) total = static_cast<std::uint16_t>(total + n * value[p]);
      p = r;
      n = 1;
    } else {
      // A larger letter may follow only a single power of ten at most two ranks below it: "IX"
      // passes, "IIX" has two, and "IL" is three ranks apart.
      if (n > 1 || p % 2 == 0 || p - r > 2) return false;
      total = static_cast<std::uint16_t>(total + value[r] - value[p]);
      // Moving to the next, even rank with no letters counted bars any larger letter from
      // following: after "XC" p is 6, so "XCV" goes on but "XCX" is refused.
      ++p;
      n = 0;
    }
  }
  if (!repeats_ok()) return false;
  if (p != 0) total = static_cast<std::uint16_t>(total + n * value[p]);
  // An empty text gets here with a total of 0 and is no numeral.
  return total != 0;
}

bool within_one_edit(std::string_view a, std::string_view b, int allowance) {
  return one_edit(a, b, allowance);
}
bool within_one_edit(std::u16string_view a, std::u16string_view b, int allowance) {
  return one_edit(a, b, allowance);
}

// Walks the list entry by entry, looking for the same word, up to the empty word that ends it. The
// caller must have put a zero in list[0] before the first call. Nothing is written unless the word
// fits, so a failed call leaves the list as it was.
int append_suggestion(const char16_t* word, char16_t* list, std::size_t capacity) {
  std::size_t length = 0;
  while (length < longest_word && word[length] != 0) ++length;
  std::size_t pos = 0;
  while (pos < capacity && list[pos] != 0) {
    std::size_t k = 0;
    while (pos + k < capacity && list[pos + k] != 0) ++k;
    if (pos + k >= capacity) return -1;
    if (k == length && std::equal(word, word + length, list + pos)) return 0;
    pos += k + 1;
  }
  if (pos >= capacity) return -1;
  // Room is needed for the word, its zero and the zero that ends the list. At position 6 with
  // capacity 11, four letters are refused and three fit exactly.
  if (pos + length + 1 >= capacity) return -2;
  std::copy(word, word + length, list + pos);
  list[pos + length] = 0;
  list[pos + length + 1] = 0;
  return 0;
}

}  // namespace lxt
