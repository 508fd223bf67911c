/*
 * Steps through, classifies, recases and compares words in which one character may take several
 * bytes. CharLength finds where a character ends; the counting and case tests reach it through
 * for_each_char, which hands whole characters to a small test function. CharClass looks a
 * reference up in the tables of spaces and symbols and takes what it does not find there for a
 * letter, and IsLowerLetter relies on that answer. WordDistance cuts both words into characters
 * before it fills its cost matrix. The two locale comparisons share a lower-case table kept per
 * thread; the rest holds no state between calls.
 */
#include "engine/frame/sgml_chars.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string_view>

#include "vantil/sgml.hpp"

namespace {

// Byte by byte: most candidates fail on their first bytes, and the text may be shorter.
inline bool starts_with(const char* text, std::string_view prefix) {
  // The prefixes hold no NUL, so a shorter text mismatches at its terminator and nothing after it
  // is read.
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (text[i] != prefix[i]) return false;
  return true;
}

bool starts_with_any(const char* text, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [text](std::string_view p) { return starts_with(text, p); });
}

bool is_small(char c) { return c >= 'a' && c <= 'z'; }
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }

// Bytes of a reference at "&": through ";", or up to a blank or the NUL.
int reference_length(const char* text) {
  // Starts behind the "&": a lone "&" gives 1, "&amp;" gives 5 and "&amp x" gives 4, with the
  // blank left for the next character.
  int k = 1;
  while (text[k] != '\0' && text[k] != ';' && text[k] != ' ') ++k;
  return text[k] == ';' ? k + 1 : k;
}

// References that case changes leave alone.
bool is_untouched(const char* text) {
  return starts_with_any(
      text,
      {"&euro;",   "&dollar;", "&yen;",    "&cent;",  "&pound;",  "&curren;", "&deg;",   "&micro;",
       "&percnt;", "&ohm;",    "&permil;", "&amp;",   "&lt;",     "&gt;",     "&apos;",  "&quot;",
       "&nbsp;",   "&hellip;", "&laquo;",  "&raquo;", "&copy;",   "&ndash;",  "&mdash;", "&rsquo;",
       "&szlig;",  "&bdquo;",  "&rdquo;",  "&ldquo;", "&rdquor;", "&bull;"});
}

bool is_space_reference(const char* text) {
  // "&nbsp" also counts when a blank ends it, but "&nbspx;" is another name and falls through.
  // text[5] is readable because five non-NUL bytes matched.
  if (starts_with(text, "&nbsp") && (text[5] == ';' || text[5] == ' ')) return true;
  return starts_with_any(
      text, {"&ensp;", "&emsp;", "&emsp13;", "&emsp14;", "&puncsp;", "&numsp;", "&thinsp;",
             "&hairsp;", "&#x000c;", "&#x000b;", "&#x2006;", "&#x3000;", "&#x202f;", "&#x200b;"});
}

// "&#x2C00;" to "&#x2C2B;" but for 2C22 and 2C25, written with capital hex digits.
bool is_excluded_glagolitic(const char* text) {
  if (!starts_with(text, "&#x2C")) return false;
  // Small hex digits give -1, so "&#x2c00;" is not excluded while "&#x2C00;" is.
  auto digit = [](char c) {
    return is_digit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
  };
  const int hi = digit(text[5]);
  // text[6] is read only when text[5] was a digit, and text[7] only when both were, so a cut-off
  // reference is not read past its NUL.
  const int lo = hi < 0 ? -1 : digit(text[6]);
  if (lo < 0 || text[7] != ';') return false;
  const int v = hi * 16 + lo;
  return v <= 0x2B && v != 0x22 && v != 0x25;
}

// References that are punctuation or symbols rather than letters.
bool is_symbol_reference(const char* text) {
  // Spelling must match exactly, hex case included: "&#x20AC;" is found here, "&#x20ac;" is not
  // and so ends up as a letter in CharClass.
  return is_excluded_glagolitic(text) ||
         starts_with_any(
             text, {"&#038;",    "&amp;",    "&mdash;",  "&gt;",       "&lt;",     "&quot;",
                    "&laquo;",   "&raquo;",  "&rsquo;",  "&lsquo;",    "&rdquo;",  "&ldquo;",
                    "&bdquo;",   "&lsaquo;", "&rsaquo;", "&lsqb;",     "&rsqb;",   "&lsquor;",
                    "&times;",   "&bull;",   "&middot;", "&para;",     "&plus;",   "&copy;",
                    "&reg;",     "&trade;",  "&divide;", "&frac14;",   "&brvbar;", "&plusmn;",
                    "&sup2;",    "&not;",    "&sup3;",   "&ndash;",    "&half;",   "&apos;",
                    "&circlef;", "&squarf;", "&#x274f;", "&#x2751;",   "&#x274d;", "&#x2742;",
                    "&#x27a3;",  "&#xf02d;", "&#x25b2;", "&diamondf;", "&starf;",  "&ap;",
                    "&cir;",     "&rdquor;", "&ldquor;", "&sect;",     "&Dagger;", "&lcub;",
                    "&rcub;",    "&minus;",  "&boxh;",   "&#x0060;",   "&#x00A1;", "&#x00B2;",
                    "&#x00B4;",  "&#x00B8;", "&#x00BA;", "&#x02BC;",   "&#x02BD;", "&#x0387;",
                    "&#x200B;",  "&#x2011;", "&#x201A;", "&#x201B;",   "&#x201E;", "&#x2022;",
                    "&#x20AC;",  "&#x2190;", "&#x2191;", "&#x2192;",   "&#x2193;", "&#x2212;",
                    "&#x221A;",  "&#x222B;", "&#x223C;", "&#x25B6;",   "&#x25CF;", "&hellip;"});
}

bool is_capital_char(const char* c) {
  return is_capital(c[0]) || (c[0] == '&' && is_capital(c[1]));
}

// Calls f(character, its length) for every character that starts within len bytes.
template <typename F>
void for_each_char(const char* text, int len, F&& f) {
  int pos = 0;
  // Only the start of a character is held against len. A reference that begins before the bound is
  // passed on whole, so pos may end beyond len.
  while (len < 0 || pos < len) {
    const int n = CharLength(text + pos);
    if (n == 0) break;
    if (!f(text + pos, n)) break;
    pos += n;
  }
}

// The number of characters when every one passes test, else 0.
template <typename T>
int count_if_all(const char* text, int len, T&& test) {
  int count = 0;
  bool all = true;
  for_each_char(text, len, [&](const char* c, int) {
    // The assignment yields false, which also stops the walk at the first character that fails.
    if (!test(c)) return all = false;
    ++count;
    return true;
  });
  // Empty text gives 0 as well, so callers cannot tell it from a failed test.
  return all ? count : 0;
}

char lower_ascii(char c) { return is_capital(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char upper_ascii(char c) { return is_small(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// Upper-cases the letter that carries the case of the character at c.
void capitalise_char(char* c) {
  // In a reference the first letter of the name carries the case: "&scaron;" becomes "&Scaron;". A
  // numeric one has "#" there and stays as it is.
  if (is_small(c[0]))
    c[0] = upper_ascii(c[0]);
  else if (c[0] == '&' && is_small(c[1]))
    c[1] = upper_ascii(c[1]);
}

int compare_folded(const unsigned char* a, const unsigned char* b, std::size_t n,
                   const std::ctype<char>* ct) {
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = a[i], y = b[i];
    // Must come before the folding and the comparison: once both strings have ended, the bytes
    // behind the terminators do not belong to them, even if n is larger.
    if (x == 0 && y == 0) return 0;
    if (ct) {
      x = static_cast<unsigned char>(ct->tolower(static_cast<char>(x)));
      y = static_cast<unsigned char>(ct->tolower(static_cast<char>(y)));
    }
    if (x != y) return x > y ? 1 : -1;
  }
  return 0;
}

int compare(const char* a, const char* b, std::size_t n, const std::ctype<char>* ct) {
  // Unsigned bytes make 0xE8 rank above "a" also where plain char is signed.
  return compare_folded(reinterpret_cast<const unsigned char*>(a),
                        reinterpret_cast<const unsigned char*>(b), n, ct);
}

struct Span {
  const char* text;
  int length;
};

bool same_ignoring_case(const Span& x, const Span& y, const std::ctype<char>& ct) {
  // Equal lengths come first, so the byte comparison covers both characters exactly. "&Ccaron;"
  // and "&ccaron;" are both 8 bytes long and fold to the same text.
  return x.length == y.length &&
         compare(x.text, y.text, static_cast<std::size_t>(x.length), &ct) == 0;
}

// "&Xcaron;" against the plain X in either case.
bool caron_of(const Span& x, const Span& y) {
  // Eight bytes are "&", the letter and "caron;". The order of the arguments matters: x is the
  // reference and y the plain letter, never the other way round.
  return x.length == 8 && y.length == 1 && x.text[0] == '&' &&
         std::strncmp(x.text + 2, "caron;", 6) == 0 &&
         lower_ascii(x.text[1]) == lower_ascii(y.text[0]);
}

constexpr int max_distance_chars = 52;  // b below 50 characters, a at most two more

}  // namespace

int CombiningRefLength(const char* t) {
  // "&#x301;" as the engine writes marks (lower-case hex) or a mark's own name ("&tdot;");
  // none is longer than 8 bytes.
  if (t[0] != '&') return 0;
  int n = 1;
  while (n < 8 && t[n] != ';' && !vantil::sgml_ends_reference(t[n])) ++n;
  // n now stands on the ";", if there is one; n < 2 turns down "&;".
  if (t[n] != ';' || n < 2) return 0;
  std::uint32_t code_point = 0;
  if (t[1] == '#') {
    // n < 4 turns down "&#x;", which has no digits. Decimal references such as "&#301;" are not
    // taken as marks.
    if (t[2] != 'x' || n < 4) return 0;
    for (int i = 3; i < n; ++i) {
      // Capital hex digits fail here, so "&#x30A;" counts as a character of its own and does not
      // join the one before it.
      if (!is_hex(t[i])) return 0;
      code_point = code_point * 16 +
                   static_cast<std::uint32_t>(is_digit(t[i]) ? t[i] - '0' : t[i] - 'a' + 10);
    }
  } else {
    std::array<std::uint32_t, 2> scratch{};
    const std::uint32_t* c =
        vantil::sgml_entity_code_points(t + 1, static_cast<std::size_t>(n - 1), scratch);
    // A mark is a single code point, so a name that stands for a sequence of two is refused.
    if (c == nullptr || c[0] == 0 || c[1] != 0) return 0;
    code_point = c[0];
  }
  // n is the index of the ";", hence the 1 added: "&tdot;" has n = 5 and gives 6.
  return vantil::is_combining_mark(code_point) ? n + 1 : 0;
}

int CharLength(const char* text) {
  // Has to precede the search for marks, which would otherwise begin behind the terminator.
  if (text[0] == '\0') return 0;
  // A mark with nothing before it serves as the base itself. "&amp;&#x301;&#x1dc4;x" gives 5 + 7 +
  // 8 = 20.
  int n = text[0] == '&' ? reference_length(text) : 1;
  while (const int m = CombiningRefLength(text + n)) n += m;
  return n;
}

int CountChars(const char* text, int len) {
  int count = 0;
  for_each_char(text, len, [&](const char*, int) { return ++count, true; });
  return count;
}

int CharClass(const char* t) {
  const char c = t[0];
  // Space references are tested first because the letter test further down would accept those that
  // the symbol table lacks.
  if (c == ' ' || c == '\v' || c == '\f' || c == '\n' || c == '\r' || is_space_reference(t))
    return 1;
  if (c == '\t') return 5;
  if (is_digit(c) || is_capital(c) || is_small(c)) return 2;
  // A full stop is final only when the NUL follows; in ".a" or "..." it goes on to the sentence
  // ends.
  if (c == '.' && t[1] == '\0') return 4;
  // Whatever starts with "&" and is not a listed symbol is a letter, even a lone "&" or an unknown
  // name. "&hellip;" is listed, so it reaches the next test.
  if (c == '&' && !is_symbol_reference(t)) return 2;
  if (starts_with(t, "&hellip;") || c == '!' || c == '?' || c == '.') return 5;
  if (c == '\x12') return 0;
  // The empty string also lands here.
  return 3;
}

int IsCapitalLetter(const char* text) { return is_capital_char(text) ? 1 : 0; }

int IsLowerLetter(const char* text) {
  if (is_small(text[0])) return 1;
  if (text[0] != '&' || !is_small(text[1])) return 0;
  const int n = reference_length(text);
  // A reference without ";" or longer than 100 bytes is not looked up; its first letter decides.
  // So "&nbsp x" counts as a small letter here although CharClass calls it a space.
  if (n > 100 || text[n - 1] != ';') return 1;
  // Sorts out names that begin with a small letter but are no letters, such as "&ndash;" and
  // "&nbsp;".
  return CharClass(text) == 2;
}

int HasLowerLetter(const char* text) {
  bool found = false;
  // Stores the answer and returns its opposite, so the walk ends at the first small letter.
  for_each_char(text, -1, [&](const char* c, int) { return !(found = IsLowerLetter(c)); });
  return found;
}

int IsAllLower(const char* text, int len) {
  return count_if_all(text, len, [](const char* c) { return IsLowerLetter(c) != 0; });
}

int CountIfAllCapitals(const char* text, int len) {
  return count_if_all(text, len, is_capital_char);
}

int CountIfCapitalsOrDigits(const char* text, int len) {
  return count_if_all(text, len,
                      [](const char* c) { return is_capital_char(c) || is_digit(c[0]); });
}

int CountIfAllLetters(const char* text, int len) {
  return count_if_all(text, len,
                      [](const char* c) { return is_capital_char(c) || IsLowerLetter(c); });
}

int IsCapitalised(const char* text, int len) {
  // Captured by reference: the first character must be a capital and the later ones small. A
  // single capital passes and gives 1.
  bool first = true;
  return count_if_all(text, len, [&](const char* c) {
    const bool ok = first ? is_capital_char(c) : IsLowerLetter(c) != 0;
    first = false;
    return ok;
  });
}

int CapitalPrefixLength(const char* text) {
  // In "ABcDef" the run opens at 2, is closed by "D" and opens again at 4, which is returned. A
  // word that starts with a small letter gives 0 too, as its run opens there.
  int run = -1;  // offset of the open run of small letters
  int pos = 0;
  while (const int n = CharLength(text + pos)) {
    if (run < 0) {
      if (IsLowerLetter(text + pos))
        run = pos;
      else if (!is_capital_char(text + pos))
        return 0;
    } else if (!IsLowerLetter(text + pos)) {
      // The character that closes a run is not checked further, so "ABc1" gives -1 where "1abc"
      // gives 0.
      run = -1;
    }
    pos += n;
  }
  return run;
}

int IsVoiceless(const char* word) {
  // strchr also finds the terminator of its list, so without the first test an empty word would
  // count as voiceless.
  if (word[0] != '\0' && std::strchr("cfhkpqstCFHKPQST", word[0])) return 1;
  return starts_with_any(word, {"&ccaron;", "&scaron;", "&Ccaron;", "&Scaron;"});
}

int IsOpeningQuote(const char* text) {
  // This list and the closing one overlap, for instance in the plain quotes, "&laquo;" and
  // "&ldquo;", so neither test is the negation of the other.
  return starts_with_any(text, {"\"", "'", "&quot;", "&laquo;", "&raquo;", "&rsquo;", "&lsquo;",
                                "&rdquo;", "&ldquo;", "&bdquo;", "&lsqb;", "&rsaquo;", "&rsqb;"});
}

int IsClosingQuote(const char* text) {
  return starts_with_any(text, {"\"", "'", "&quot;", "&laquo;", "&rdquo;", "&lsaquo;", "&ldquo;"});
}

void CapitaliseFirst(char* word) {
  // Without the check "&euro;" would turn into "&Euro;", a different name.
  if (!is_untouched(word)) capitalise_char(word);
}

void UppercaseWord(char* word, int len) {
  int pos = 0;
  while (len < 0 || pos < len) {
    const int n = CharLength(word + pos);
    if (n == 0) break;
    // Changing case keeps the byte count, so the n measured before still leads to the next
    // character. Marks are stepped over with their base and keep their small hex digits.
    if (!is_untouched(word + pos)) capitalise_char(word + pos);
    pos += n;
  }
}

void LowercaseEntityWord(char* text) {
  char* p = text;
  while (*p != '\0') {
    if (*p != '&') {
      *p = lower_ascii(*p);
      ++p;
      continue;
    }
    // Skipped whole, since a small first letter would spell another name.
    if (starts_with(p, "&Idot;")) {
      p += 6;
      continue;
    }
    // Only the head of a name carries its case ("&SHCHcy;", "&AElig;", "&b.Gamma;").
    for (int i = 1; i <= 4 && p[i] != '\0' && p[i] != ';'; ++i) p[i] = lower_ascii(p[i]);
    // Lowering touches neither ";" nor blank nor NUL, so the length can be taken afterwards.
    // Letters from the fifth on stay: "&ABCDEFG;" becomes "&abcdEFG;".
    p += reference_length(p);
  }
}

int WordDistance(const char* a, int a_length, const char* b, int b_length, const std::locale& loc) {
  const int na = CountChars(a, a_length);
  const int nb = CountChars(b, b_length);
  // Besides saving work, this bounds na by nb + 2, which the fixed arrays below depend on.
  if (na - nb > 2 || nb - na > 2) return 100;
  const auto& ct = std::use_facet<std::ctype<char>>(loc);

  // Long words and single characters that are no letters skip the matrix: they are equal apart
  // from case, or 100.
  if (nb >= 50 || (na == 1 && CharClass(a) != 2) || (nb == 1 && CharClass(b) != 2)) {
    // Turns a bound that may fall inside a reference into the byte length of the whole characters.
    auto bytes = [](const char* t, int len) {
      int pos = 0;
      for_each_char(t, len, [&](const char*, int n) { return pos += n, true; });
      return pos;
    };
    const int ba = bytes(a, a_length);
    // Equal byte lengths are required before comparing, so ba is right for both texts.
    return na == nb && ba == bytes(b, b_length) &&
                   compare(a, b, static_cast<std::size_t>(ba), &ct) == 0
               ? 0
               : 100;
  }

  std::array<Span, max_distance_chars> ca{}, cb{};
  auto split = [](const char* t, int len, std::array<Span, max_distance_chars>& out) {
    int i = 0;
    for_each_char(t, len, [&](const char* c, int n) { return out[i++] = {c, n}, true; });
  };
  split(a, a_length, ca);
  split(b, b_length, cb);

  // d[i][j] is the cheapest way from the first i characters of a to the first j of b; row and
  // column 0 stand for an empty word, hence the extra element.
  std::array<std::array<int, max_distance_chars + 1>, max_distance_chars + 1> d{};
  for (int j = 0; j <= nb; ++j) d[0][j] = j * 10;
  for (int i = 1; i <= na; ++i) {
    d[i][0] = i * 10;
    for (int j = 1; j <= nb; ++j) {
      const Span& x = ca[i - 1];
      const Span& y = cb[j - 1];
      const int substitution = same_ignoring_case(x, y, ct) ? 0 : caron_of(x, y) ? 1 : 9;
      // Dropping a character of a costs 9 and adding one of b costs 10, so swapping the arguments
      // can change the result.
      int best = std::min({d[i - 1][j - 1] + substitution, d[i][j - 1] + 10, d[i - 1][j] + 9});
      // Two neighbours in reversed order cost 5 together instead of two substitutions at 9 each.
      if (i > 1 && j > 1 && same_ignoring_case(x, cb[j - 2], ct) &&
          same_ignoring_case(ca[i - 2], y, ct))
        best = std::min(best, d[i - 2][j - 2] + 5);
      d[i][j] = best;
    }
  }

  int distance = d[na][nb];
  // An edit weighs more in a short word, but equal words must stay at 0. "ab" against "ba" is 5 +
  // 5 = 10; "miza" against "mize" is 9 + 1 = 10.
  if (distance != 0) {
    const int shorter = std::min(na, nb);
    distance += shorter < 3 ? 5 : shorter < 4 ? 3 : shorter < 5 ? 1 : 0;
  }
  return static_cast<std::uint16_t>(distance);
}

int MatchWildcard(const char* pattern, const char* text) {
  for (int i = 0; i < 18; ++i) {
    if (pattern[i] == '\0') return text[i] == '\0';
    // Tested before the wildcard, so "?" cannot stand for the end of the text.
    if (text[i] == '\0') return 0;
    if (pattern[i] != text[i] && pattern[i] != '?' && text[i] != '?') return 0;
  }
  // Neither string ended within 18 bytes. A longer pattern matches whatever follows; one of
  // exactly 18 bytes needs the text to end here too.
  return pattern[18] != '\0' || text[18] == '\0';
}

int StrNCmpBytes(const char* a, const char* b, std::size_t n) { return compare(a, b, n, nullptr); }

namespace {

using fold_table = std::array<unsigned char, 256>;

// The locale's lower case of every byte. The analysis compares words millions of times with
// one locale: finding the facet anew (a dynamic_cast) and calling it per byte cost more than
// the comparisons. Each thread keeps the table of the last locale it was asked for.
struct fold_cache {
  // A copy, since the caller's locale may be gone by the next call.
  std::locale locale;
  fold_table table;
};

[[gnu::noinline]] void fold_for(fold_cache& cache, const std::locale& loc) {
  // Throws std::bad_cast if the facet is missing, before the cache is touched, so the old table
  // and locale still belong together.
  const auto& ct = std::use_facet<std::ctype<char>>(loc);
  for (std::size_t c = 0; c < cache.table.size(); ++c)
    cache.table[c] = static_cast<unsigned char>(ct.tolower(static_cast<char>(c)));
  cache.locale = loc;
}

// Word tests ask this for nearly every token: the usual case (the same locale as the last
// time) is one comparison, inline.
inline const fold_table& lower_case_table(const std::locale& loc) {
  // Filled for the classic locale at first use in a thread, so the table is never read empty and
  // needs no lock.
  thread_local fold_cache cache = [] {
    fold_cache c;
    fold_for(c, std::locale::classic());
    return c;
  }();
  // The reference returned stays valid, but a later call in this thread with another locale
  // overwrites the table behind it.
  if (!(loc == cache.locale)) fold_for(cache, loc);
  return cache.table;
}

// compare_folded with the bytes folded through a table.
int compare_by_table(const char* a, const char* b, std::size_t n, const fold_table& lower) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < n; ++i) {
    // Tests the raw bytes, not the folded ones, and is what ends StrICmpLocale on equal strings.
    if (x[i] == 0 && y[i] == 0) return 0;
    const unsigned char p = lower[x[i]], q = lower[y[i]];
    if (p != q) return p > q ? 1 : -1;
  }
  return 0;
}

}  // namespace

int StrNICmpLocale(const char* a, const char* b, std::size_t n, const std::locale& loc) {
  return compare_by_table(a, b, n, lower_case_table(loc));
}

int StrICmpLocale(const char* a, const char* b, const std::locale& loc) {
  // The largest size_t serves as "no limit": a difference or the common end stops the loop.
  return compare_by_table(a, b, static_cast<std::size_t>(-1), lower_case_table(loc));
}

std::int32_t TodayJulianDay() {
  // 210866803200 is 2440588 * 86400, so second 0 of the Unix epoch gives 2440588 and the number
  // changes at midnight UTC. The sum does not fit in 32 bits.
  return static_cast<std::int32_t>((static_cast<std::int64_t>(std::time(nullptr)) + 210866803200) /
                                   86400);
}
