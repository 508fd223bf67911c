#include "engine/analysis/strings/analysis_strings.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/lexicon/collection/collection.hpp"

namespace {

// Finds the bytes of a small set, and the NUL, in a NUL-terminated string, in order. The
// walks below stop only at brackets and at a pattern's first byte, so the letters between
// are passed 16 at a time. Loads are aligned, and an aligned block never crosses a page:
// reading past the NUL stays in mapped memory, as in the C library's own string functions
// (the address sanitizer is told). Nothing is read once the NUL has been given.
class byte_scan {
 public:
#if defined(__SSE2__)
  byte_scan(char a, char b, char c)
      : a_(_mm_set1_epi8(a)), b_(_mm_set1_epi8(b)), c_(_mm_set1_epi8(c)) {}
#else
  byte_scan(char a, char b, char c) : a_(a), b_(b), c_(c) {}
#endif

  // next() gives the bytes of the set from p on. p lies at or before the string's NUL.
  void start(const char* p) {
#if defined(__SSE2__)
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    block_ = reinterpret_cast<const char*>(address & ~std::uintptr_t{15});
    bits_ = Match(block_) & (~0u << (address & 15));
#else
    p_ = p;
#endif
  }

  // The next byte of the set (or the NUL); not to be asked again after the NUL.
  const char* next() {
#if defined(__SSE2__)
    while (bits_ == 0) {
      block_ += 16;
      bits_ = Match(block_);
    }
    const char* p = block_ + __builtin_ctz(bits_);
    bits_ &= bits_ - 1;
    return p;
#else
    while (*p_ != '\0' && *p_ != a_ && *p_ != b_ && *p_ != c_) ++p_;
    return p_++;
#endif
  }

 private:
#if defined(__SSE2__)
  __attribute__((no_sanitize_address)) unsigned Match(const char* block) const {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, a_)),
                     _mm_or_si128(_mm_cmpeq_epi8(v, b_), _mm_cmpeq_epi8(v, c_)));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  }

  __m128i a_, b_, c_;
  const char* block_ = nullptr;
  unsigned bits_ = 0;
#else
  char a_, b_, c_;
  const char* p_ = nullptr;
#endif
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr char kUnset = '-';

// The byte at offset k, or 0 when the string ends before it (never read past its NUL).
char At(const char* s, std::size_t k) {
  for (std::size_t i = 0; i < k; ++i)
    if (s[i] == '\0') return '\0';
  return s[k];
}

// A letter to copy into a positional code: "-" where the string has none.
char Letter(const char* s, std::size_t k) {
  const char c = At(s, k);
  return c == '\0' ? kUnset : c;
}

// A byte loop: the searches call this at every position, mostly failing on the first byte.
// The end of s differs from every prefix byte, so the loop never reads past it.
bool StartsWith(const char* s, const char* prefix) {
  for (; *prefix != '\0'; ++s, ++prefix)
    if (*s != *prefix) return false;
  return true;
}

// Whether the group at g opens with "(", a marker and the label (compared over its length).
bool Label(const char* g, const char* label) {
  return g[0] == '(' && g[1] != '\0' && StartsWith(g + 2, label);
}

bool IsSkipped(const char* g, const char* skip1, const char* skip2, const char* skip3) {
  if (g[0] != '(') return false;
  for (const char* skip : {skip1, skip2, skip3})
    if (skip != nullptr && Label(g, skip)) return true;
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads hexadecimal digits at s; returns how many.
int ReadHex(const char* s, std::uint32_t& value) {
  value = 0;
  int n = 0;
  for (; HexDigit(s[n]) >= 0; ++n) value = value * 16 + static_cast<std::uint32_t>(HexDigit(s[n]));
  return n;
}

const char* MsdOf(PrZbirka0* collection, std::uint32_t code) {
  const char* m = collection != nullptr ? collection->MsdString(code) : nullptr;
  return m != nullptr ? m : "";
}

// The MSD string of the first "<hex" reference in [from, end); false when there is none.
bool FirstMsd(const char* from, const char* end, PrZbirka0* collection, const char*& msd) {
  for (const char* p = from; p < end && *p != '\0'; ++p) {
    std::uint32_t code;
    if (*p == '<' && ReadHex(p + 1, code) > 0) {
      msd = MsdOf(collection, code);
      return true;
    }
  }
  msd = "";
  return false;
}

void ResetCode(char* code) {
  std::memset(code, kUnset, kPositionalCodeSize - 1);
  code[kPositionalCodeSize - 1] = '\0';
}

// How the lexeme codes of a group ("{...;c1,c2}") classify by the flags 0x10 and 0x20 of their
// lexeme records, and the gender the first one's meaning name proposes.
struct LexemeClasses {
  int with10 = 0;
  int with20 = 0;
  std::uint32_t first = 0;  // 0x10, 0x20 or 0 for the first code
  bool any = false;
  char gender = kUnset;

  int classified() const { return with10 + with20; }
  // Position 6 of the code as the classes decide it; unchanged when they do not.
  char Property(char current, int lexeme_switch) const {
    if (with10 > 0 && with20 == 0) return 'd';
    if (lexeme_switch == 0 && first == 0x10) return 'd';
    if (lexeme_switch == 0 && first == 0x20) return 'n';
    if (with20 > 0 && with10 == 0) return 'n';
    return current;
  }
};

LexemeClasses ClassifyLexemes(const char* group, const char* end, PrZbirka0* collection,
                              int lexeme_switch) {
  LexemeClasses classes;
  const char* open = std::find(group, end, '{');
  if (open == end || collection == nullptr) return classes;
  const char* p = open;
  while (p < end && *p != ';' && *p != '}') ++p;
  if (p >= end || *p != ';') return classes;
  ++p;
  for (bool first = true; p < end;) {
    std::uint32_t code;
    const int n = ReadHex(p, code);
    if (n == 0) break;
    p += n;
    std::uint32_t flags = 0;
    if (collection->LexemeInfo(code, nullptr, nullptr, nullptr, &flags, nullptr, nullptr) < 0)
      flags = 0;
    const std::uint32_t kind = (flags & 0x10) ? 0x10 : (flags & 0x20) ? 0x20 : 0;
    classes.with10 += kind == 0x10;
    classes.with20 += kind == 0x20;
    if (first) {
      classes.first = kind;
      classes.any = true;
      if (lexeme_switch > 0) {
        // The meaning name carries the gender after "{" and ":" as "1:" or "2:".
        const char* name = collection->MeaningName(code);
        const char* brace = name != nullptr ? std::strchr(name, '{') : nullptr;
        const char* colon = brace != nullptr ? std::strchr(brace, ':') : nullptr;
        if (colon != nullptr && StartsWith(colon + 1, "1:")) classes.gender = 'm';
        if (colon != nullptr && StartsWith(colon + 1, "2:")) classes.gender = 'z';
      }
      first = false;
    }
    if (p >= end || *p != ',') break;
    ++p;
  }
  return classes;
}

int TagInternal(const char* group, char* code, PrZbirka0* collection, PrNodeFeatures* analysis,
                int written, int type, int lexeme_switch);
int PhraseInternal(const char* group, char* code, PrZbirka0* collection, PrNodeFeatures* analysis,
                   int written, int type, int lexeme_switch, int known_length = -1);

// Joins the code of a later conjunct into the output: state 1 for "and", 2 for "or".
void CombineConjunct(char* out, const char* second, int state) {
  if (state == 1) {
    if (out[1] == 'e' && second[1] == 'e' && (out[8] == 'm' || second[8] == 'm')) {
      out[1] = 'e';
      out[8] = 'm';
      out[2] = 's';
    } else {
      out[1] = out[1] == 'e' && second[1] == 'e' ? 'd' : 'm';
      out[8] = out[8] == 'e' && second[8] == 'e' ? 'd' : 'm';
      out[2] = out[2] == 'z' && second[2] == 'z'   ? 'z'
               : out[2] == 's' && second[2] == 's' ? 's'
                                                   : 'm';
    }
  } else {
    out[1] = second[1];
    out[8] = second[8];
    out[2] = second[2];
  }
  // Heads that disagree in the property give "x", which later conjuncts keep.
  if ((out[6] == 'd' && second[6] == 'n') || (out[6] == 'n' && second[6] == 'd'))
    out[6] = 'x';
  else if (out[6] != 'x' && second[6] == 'd')
    out[6] = 'd';
}

// The end of a child that is skipped "to its first )".
const char* AfterFirstClose(const char* child, const char* end) {
  const char* close = std::find(child, end, ')');
  return close == end ? end : close + 1;
}

int SfrToPositional(const char* group, char* code, PrZbirka0* collection, PrNodeFeatures* analysis,
                    int written, int type, int lexeme_switch) {
  const char* end = group + TagGroupLength(group, 0);
  const char* p = group + 5;
  while (p < end && *p != ':' && *p != '(' && *p != ')') ++p;
  if (p >= end || *p != ':') return type == 1 || type == 2 ? -2 : 0;
  ++p;
  int state = 0;
  bool first_done = false;
  char saved[kPositionalCodeSize];
  ResetCode(saved);
  while (p < end && *p == '(') {
    const char* child = p;
    const char* after = child + TagGroupLength(child, 0);
    if (Label(child, "SIP") || Label(child, "SFR")) break;
    if (Label(child, "CLE") || Label(child, "RCL")) {
      p = AfterFirstClose(child, end);
    } else if (Label(child, "DPF") || Label(child, "IGP") || Label(child, "PDO")) {
      p = after;
    } else if (Label(child, "DSF")) {
      if (!first_done) {
        if (PhraseInternal(child, code, collection, analysis, written, type, lexeme_switch,
                           static_cast<int>(after - child)) < 0)
          return -1;
        first_done = true;
        if (type == 1 || type == 2) std::memcpy(saved, code, kPositionalCodeSize);
      } else {
        char second[kPositionalCodeSize];
        ResetCode(second);
        if (PhraseInternal(child, second, collection, analysis, written, type, lexeme_switch,
                           static_cast<int>(after - child)) < 0)
          return -1;
        if (state == 1 || state == 2) {
          CombineConjunct(code, second, state);
          if (type == 2) std::memcpy(saved, second, kPositionalCodeSize);
        }
      }
      p = after;
    } else if (Label(child, "LOC")) {
      if (type == 3) return 0;
      state = 1;
      p = AfterFirstClose(child, end);
    } else if (Label(child, "LO")) {
      return -1;
    } else if (Label(child, "VEZ")) {
      if (type == 3) return 0;
      state = At(child, 6) == 'a' ? 2 : 1;
      p = AfterFirstClose(child, end);
    } else {
      return -1;  // "VE..." other than VEZ, and any other child
    }
    if (p < end && *p == ',') ++p;
  }
  if (type == 1 || type == 2) {
    if (state != 2) return -2;
    std::memcpy(code, saved, kPositionalCodeSize);
  }
  return 0;
}

int TagInternal(const char* group, char* code, PrZbirka0* collection, PrNodeFeatures* analysis,
                int written, int type, int lexeme_switch) {
  if (Label(group, "PFR")) {
    const int prv = FindTagInGroup(group, "(-PRV", nullptr, nullptr, nullptr);
    const char* m;
    if (prv == 0 || !FirstMsd(group + prv, group + TagGroupLength(group, 0), collection, m))
      return -1;
    if (m[0] == 'P') {
      code[5] = 'n';
      code[2] = Letter(m, 3);
      code[0] = 't';
      code[6] = Letter(m, 8);
    } else if (m[0] == 'Z') {
      code[5] = 'p';
      code[0] = Letter(m, 2) == kUnset ? 't' : Letter(m, 2);
      code[2] = Letter(m, 3);
      code[6] = Letter(m, 3) == 's' ? 'n' : Letter(m, 12);
    } else {
      return -1;
    }
    code[7] = Letter(m, 5);
    code[1] = code[8] = Letter(m, 4);
    return 0;
  }
  if (Label(group, "SFR"))
    return SfrToPositional(group, code, collection, analysis, written, type, lexeme_switch);
  if ((Label(group, "CLE") || Label(group, "ODV")) && (At(group, 5) == 'v' || At(group, 5) == 'p'))
    code[6] = 'n';
  return -1;
}

// Head rules of a phrase: each reads one nested group into the code. State 0 while the head
// is sought, 2 once found, 3 once the number is settled by a numeral.
struct PhraseWalk {
  char* code;
  PrZbirka0* collection;
  PrNodeFeatures* analysis;
  int written;
  int type;
  int lexeme_switch;
  int state = 0;

  void ReadHead(const char* n) {
    // Most groups before the head are none of the heads: the group's end is found only for
    // the heads that read its words.
    const auto end_of = [n] { return n + TagGroupLength(n, 0); };
    const int language = collection != nullptr ? collection->language() : 0;
    const char* m;
    if (Label(n, "IGS")) {
      code[5] = 'n';
      code[1] = code[8] = Letter(n, 5);
      code[0] = 't';
      code[6] = 'n';
      FirstMsd(n, end_of(), collection, m);
      code[2] = m[0] == 'S' ? Letter(m, 2) : kUnset;
      state = 2;
    } else if (Label(n, "NOZ") || Label(n, "OSZ")) {
      code[5] = 'o';
      code[1] = code[8] = Letter(n, 6);
      code[2] = Letter(n, 7);
      code[0] = Letter(n, 8);
      if (code[0] == 'd' || code[0] == 'p' || code[0] == 'v') code[6] = 'd';
      if ((code[2] == 'm' || code[2] == 'z') && language == 2) code[6] = 'd';
      if (code[2] == 's') code[6] = 'n';
      state = 2;
    } else if (Label(n, "PRK") && written != 0) {
      code[2] = 's';
      code[0] = 't';
      code[1] = 'e';
      code[8] = 'm';
      state = 2;
    } else if (Label(n, "PRZ") || Label(n, "SAZ")) {
      const std::size_t at = Label(n, "PRZ") ? 5 : 6;
      code[5] = 's';
      code[1] = code[8] = Letter(n, at);
      code[2] = Letter(n, at + 1);
      code[0] = 't';
      if (code[2] == 's') code[6] = 'n';
      state = 2;
    } else if (Label(n, "SAM")) {
      ReadNoun(n, end_of());
      state = 2;
    } else if (Label(n, "STV")) {
      if (At(n, 5) == 'g') code[9] = 'd';
    } else if (Label(n, "STS")) {
      ReadNumeral(n, language);
      state = 3;
    } else if (Label(n, "VPR") && At(n, 5) == 's') {
      code[1] = code[8] = Letter(n, 6);
      code[0] = 't';
      const char* end = end_of();
      if (FirstMsd(n, end, collection, m) && m[0] == 'Z') {
        code[0] = Letter(m, 2) == kUnset ? 't' : Letter(m, 2);
        code[2] = Letter(m, 3);
        if (At(n, 8) == '{')
          code[6] =
              ClassifyLexemes(n, end, collection, lexeme_switch).Property(code[6], lexeme_switch);
        else
          code[6] = Letter(m, 3) == 's' ? 'n' : Letter(m, 12);
      }
      state = 2;
    }
  }

  void ReadNoun(const char* n, const char* end) {
    code[1] = code[8] = Letter(n, 5);
    LexemeClasses classes;
    if (At(n, 7) != '[' && lexeme_switch != -1) {
      classes = ClassifyLexemes(n, end, collection, lexeme_switch);
      code[6] = classes.Property(code[6], lexeme_switch);
    }
    const char* m;
    FirstMsd(n, end, collection, m);
    switch (m[0]) {
      case 'O':
        code[0] = 't';
        code[6] = 'n';
        code[2] = 'm';
        break;
      case 'P':
        if (m[1] != 's') break;
        code[5] = 'n';
        code[2] = Letter(m, 3);
        code[0] = 't';
        code[6] = 'd';
        code[7] = Letter(m, 5);
        if (written != 0) code[1] = code[8] = Letter(m, 4);
        break;
      case 'S': {
        code[5] = 'n';
        code[2] = Letter(m, 2);
        code[0] = 't';
        const char kind = Letter(m, 1);
        if (std::strchr("djrz", kind) != nullptr) {
          code[6] = kUnset;
        } else if (std::strchr("bim", kind) != nullptr) {
          code[6] = 'd';
        } else if (kind == 'o' || kind == kUnset) {
          if (code[6] == kUnset && classes.classified() == 0) code[6] = Letter(m, 7);
        } else {
          code[6] = 'n';
        }
        code[7] = Letter(m, 4);
        if (written != 0)
          code[1] = code[8] = Letter(m, 3);
        else if ((code[1] == 'd' || code[1] == 'e') && Letter(m, 3) == 'm')
          code[1] = 'm';
        break;
      }
      case 'Z':
        code[5] = 's';
        code[0] = Letter(m, 2) == kUnset ? 't' : Letter(m, 2);
        code[2] = Letter(m, 3);
        code[6] = Letter(m, 3) == 's' ? 'n' : Letter(m, 12);
        code[7] = Letter(m, 5);
        break;
      default:  // "V" or no MSD
        break;
    }
    if (code[2] == kUnset) code[2] = classes.gender;
  }

  void ReadNumeral(const char* n, int language) {
    code[0] = Letter(n, 8);
    code[2] = Letter(n, 7);
    std::uint64_t number = 0;
    if (At(n, 10) != '\0')
      for (const char* d = n + 11; *d >= '0' && *d <= '9'; ++d)
        number = std::min<std::uint64_t>(number * 10 + (*d - '0'), 1u << 30);
    code[8] = number == 1 ? 'e' : number == 2 ? 'd' : 'm';
    const std::uint64_t last_two = number % 100;
    if (language == 0)
      code[1] = last_two == 1 ? 'e' : last_two == 2 ? 'd' : 'm';
    else
      code[1] = last_two == 1 ? 'e' : 'm';
    if (code[2] == 's') code[6] = 'n';
  }

  // "(-PZV:(-PRE!...),(" after the number is settled: position 6 comes from the group after.
  void ReadPrepositionPhrase(const char* n) {
    const char* end = n + TagGroupLength(n, 0);
    const char* p = n + 12;
    while (p + 2 < end && !(p[0] == ')' && p[1] == ',' && p[2] == '(')) ++p;
    if (p + 2 >= end) return;
    char inner[kPositionalCodeSize];
    ResetCode(inner);
    if (analysis != nullptr)
      analysis->GetNodeFeatures(p + 2, inner, collection, written, type, lexeme_switch);
    else
      TagToPositional(p + 2, inner, collection, analysis, written, type, lexeme_switch);
    code[6] = inner[6];
  }
};

int PhraseInternal(const char* group, char* code, PrZbirka0* collection, PrNodeFeatures* analysis,
                   int written, int type, int lexeme_switch, int known_length) {
  if (!Label(group, "DSF")) return -1;
  const int length = known_length >= 0 ? known_length : TagGroupLength(group, 0);
  if (StartsWith(group, "(-DSF:(-JED:(-SFR")) {
    const int status =
        TagInternal(group + 12, code, collection, analysis, written, type, lexeme_switch);
    return status < 0 ? status : length;
  }
  PhraseWalk walk{code, collection, analysis, written, type, lexeme_switch};
  int depth = 0;
  int pass_depth = -1;  // inside an IGP, SFR or SVP group opened at this depth
  bool first_group = true;
  // Only brackets count. Each position i is looked at itself; the scan holds what lies after
  // it (the bytes up to length are not the NUL).
  byte_scan scan('(', ')', ')');
  if (length > 1) scan.start(group + 2);
  const auto next = [&scan, group] { return static_cast<int>(scan.next() - group); };
  for (int i = 1; i < length;) {
    const char c = group[i];
    if (c == ')') {
      --depth;
      if (pass_depth >= 0 && depth < pass_depth) pass_depth = -1;
      i = next();
      continue;
    }
    if (c != '(') {
      i = next();
      continue;
    }
    const char* n = group + i;
    if (pass_depth < 0) {
      if (Label(n, "IGP") || Label(n, "SFR") || Label(n, "SVP")) {
        pass_depth = depth + 1;
      } else if (walk.state < 2) {
        if (first_group && Label(n, "JED")) {
          if (At(n, 8) == 'S' && At(n, 9) == 'F' && At(n, 10) == 'R') {
            // Pass over "(-JED:(-SF": the coordination's conjuncts are read as they come.
            first_group = false;
            depth += 2;
            i += 10;
            if (i < length) scan.start(group + i + 1);
            continue;
          }
          if (At(n, 6) == '(') {
            const char* after = n + 6 + TagGroupLength(n + 6, 0);
            if (written == 0 && StartsWith(after, ",(-ORI"))
              TagInternal(after + 1, code, collection, analysis, written, type, lexeme_switch);
          }
        } else {
          walk.ReadHead(n);
        }
      } else if (walk.state == 3 && StartsWith(n, "(-PZV:(-PRE!")) {
        walk.ReadPrepositionPhrase(n);
      }
    }
    // Once the head is read nothing later in the group changes the code.
    if (walk.state == 2) break;
    first_group = false;
    ++depth;
    i = next();
  }
  return length;
}

}  // namespace

int TagGroupLength(const char* group, int flag) {
  if (group == nullptr || group[0] == '\0') return 0;
  // This walk runs for nearly every node the parser looks at: only brackets count.
  byte_scan scan('(', ')', flag != 0 ? '[' : ')');
  scan.start(group);
  int depth = 0;
  int saved = 0;
  for (;;) {
    const char* p = scan.next();
    if (*p == '\0') return static_cast<int>(p - group) - saved;
    if (*p == '(') {
      ++depth;
    } else if (*p == ')') {
      if (--depth <= 0) return static_cast<int>(p + 1 - group) - saved;
    } else {  // "[" with flag set
      const char* j = p + 1;
      while (*j != '\0' && *j != ']') ++j;
      const std::ptrdiff_t n = j - p - 1;
      if (*j == ']' && n > 1) saved += static_cast<int>(n - 1);
    }
  }
}

int TagGroupStart(const char* text, int pos) {
  if (pos <= 0 || text[pos] == '\0') return 0;
  int depth = 0;
  for (int k = pos - 1; k >= 0; --k) {
    if (text[k] == ')') {
      ++depth;
    } else if (text[k] == '(') {
      if (depth == 0) return pos - k + 1;
      --depth;
    }
  }
  return pos + 1;
}

const char* FindTagBackwards(const char* from, const char* start, const char* label) {
  if (from == nullptr || start == nullptr || from < start) return nullptr;
  for (std::ptrdiff_t k = from - start; k >= 0; --k) {
    const char* p = start + k;
    if (*p == '(' && (label == nullptr || (p[1] != '\0' && StartsWith(p + 2, label)))) return p;
  }
  return nullptr;
}

// Both searches look at every position, but only a bracket or the pattern's first byte can
// change anything there: the scan moves on to the next of those.
int FindTagInGroup(const char* group, const char* pattern, const char* skip1, const char* skip2,
                   const char* skip3) {
  if (group == nullptr || group[0] == '\0' || pattern == nullptr) return 0;
  // Each position p is looked at itself; the scan holds what lies after it.
  byte_scan scan('(', ')', pattern[0]);
  int depth = 0;
  const char* p = group + 1;
  if (*p != '\0') scan.start(p + 1);
  while (*p != '\0') {
    if (StartsWith(p, pattern)) return static_cast<int>(p - group);
    if (IsSkipped(p, skip1, skip2, skip3)) {
      p += TagGroupLength(p, 0);
      if (*p != '\0') scan.start(p + 1);
      continue;
    }
    if (*p == '(') {
      ++depth;
    } else if (*p == ')') {
      if (depth == 0) return 0;
      --depth;
    }
    p = scan.next();
  }
  return 0;
}

int FindTagInGroup2(const char* group, const char* pattern, const char* skip1, const char* skip2,
                    const char* skip3) {
  if (group == nullptr || group[0] == '\0' || pattern == nullptr) return 0;
  byte_scan scan('(', ')', pattern[0]);
  int depth = 1;  // 0 once the group closes, below 0 once the enclosing one does
  const char* p = group + 1;
  if (*p != '\0') scan.start(p + 1);
  while (*p != '\0') {
    if (IsSkipped(p, skip1, skip2, skip3)) {
      while (IsSkipped(p, skip1, skip2, skip3)) p += TagGroupLength(p, 0);
      if (*p == '\0') break;
      scan.start(p + 1);
    }
    if (StartsWith(p, pattern)) return static_cast<int>(p - group);
    if (*p == '(') {
      ++depth;
    } else if (*p == ')' && --depth < 0) {
      return 0;
    }
    p = scan.next();
  }
  return 0;
}

int ParseTagNumbers(const char* group, int* values, int max, int mode, const char* skip) {
  if (group == nullptr || group[0] == '\0') return 0;
  // Reused: the parse asks this for most of its nodes.
  thread_local std::vector<int> found;
  found.clear();
  bool slash = false;
  // Records a number; true when the caller's room is full and the scan ends.
  auto add = [&](int number) {
    const auto at = std::lower_bound(found.begin(), found.end(), number);
    if (at == found.end() || *at != number) found.insert(at, number);
    return max == 1 || (values != nullptr && static_cast<int>(found.size()) >= max);
  };
  const bool skip_letters = skip != nullptr && std::strlen(skip) >= 3;
  int depth = 0;
  bool full = false;
  // Each position i is looked at itself; the scan holds what lies after it.
  byte_scan scan('(', ')', '[');
  if (group[1] != '\0') scan.start(group + 2);
  for (int i = 1; group[i] != '\0' && !full;) {
    const char c = group[i];
    if (c == '(') {
      const char* g = group + i;
      if ((mode == 1 && Label(g, "SFR")) || (mode == 2 && Label(g, "PLO"))) break;
      if (skip_letters && g[1] != '\0' && std::strncmp(g + 2, skip, 3) == 0 && At(g, 4) != '\0' &&
          StartsWith(g + 5, skip + 3)) {
        i += TagGroupLength(g, 0);
        if (group[i] != '\0') scan.start(group + i + 1);
        continue;
      }
      ++depth;
    } else if (c == ')') {
      if (depth == 0) break;
      --depth;
    } else if (c == '[') {
      for (++i; group[i] != '\0' && group[i] != ']' && !full;) {
        if (group[i] >= '0' && group[i] <= '9') {
          int number = 0;
          for (; group[i] >= '0' && group[i] <= '9'; ++i)
            number = std::min(number * 10 + (group[i] - '0'), 1 << 30);
          full = add(number);
        } else {
          slash = slash || group[i] == '/';
          ++i;
        }
      }
      if (group[i] != '\0') scan.start(group + i + 1);
      continue;
    }
    i = static_cast<int>(scan.next() - group);
  }
  if (values != nullptr)
    std::copy_n(found.begin(),
                std::min<std::size_t>(found.size(), static_cast<std::size_t>(std::max(max, 0))),
                values);
  if (found.empty() && slash) return -1;
  return static_cast<int>(found.size());
}

int HasLexiconReference(const char* text, PrZbirka0* collection) {
  if (text == nullptr || collection == nullptr) return 0;
  for (const char* p = std::strchr(text, '<'); p != nullptr; p = std::strchr(p + 1, '<')) {
    std::uint32_t code;
    if (ReadHex(p + 1, code) == 0 || code == 0) continue;
    const char* m = MsdOf(collection, code);
    if (m[0] == 'R' && At(m, 6) == 'n') return 1;
  }
  return 0;
}

int TagToPositional(const char* group, char* code, PrZbirka0* collection, PrNodeFeatures* analysis,
                    int written_number, int type, int lexeme_switch) {
  ResetCode(code);
  if (group == nullptr) return -1;
  return TagInternal(group, code, collection, analysis, written_number, type, lexeme_switch);
}

int PhraseTagToPositional(const char* group, char* code, PrZbirka0* collection,
                          PrNodeFeatures* analysis, int written_number, int type,
                          int lexeme_switch) {
  ResetCode(code);
  if (group == nullptr) return -1;
  return PhraseInternal(group, code, collection, analysis, written_number, type, lexeme_switch);
}

int VprTagToPositional(const char* group, char* code, PrZbirka0* collection,
                       PrNodeFeatures* analysis, int written_number, int type, int lexeme_switch) {
  if (group != nullptr && Label(group, "VPR") && At(group, 5) == 'p' &&
      (At(group, 6) == 'r' || At(group, 6) == 't')) {
    ResetCode(code);
    code[7] = group[6];
    return 1;
  }
  return TagToPositional(group, code, collection, analysis, written_number, type, lexeme_switch);
}

const char* FindText(const char* text, std::string_view pattern) {
  if (pattern.empty()) return text;
  // The last letter stands for the pattern: brackets, markers and colons are everywhere.
  std::size_t k = pattern.size() - 1;
  for (std::size_t i = pattern.size(); i-- > 0;) {
    if (IsLetter(pattern[i])) {
      k = i;
      break;
    }
  }
  const char key = pattern[k];
  byte_scan scan(key, key, key);
  scan.start(text);
  for (;;) {
    const char* q = scan.next();
    if (*q == '\0') return nullptr;
    if (static_cast<std::size_t>(q - text) < k) continue;
    // Bytes before the key lie in the string; after it they are compared in order, so the
    // NUL ends the comparison there.
    const char* from = q - k;
    std::size_t i = k;
    while (i > 0 && from[i - 1] == pattern[i - 1]) --i;
    if (i > 0) continue;
    i = k + 1;
    while (i < pattern.size() && from[i] == pattern[i]) ++i;
    if (i == pattern.size()) return from;
  }
}
