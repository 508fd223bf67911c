// Lemma records: word-form generation for an MSD pattern, the form lists of lemmas and
// phrases, the lemma index, and the readers of components, pairs, closing lists and frames.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/collection_cursor.hpp"
#include "engine/lexicon/collection/collection_format.hpp"
#include "engine/lexicon/collection/collection_scramble.hpp"

namespace fmt = lxt::collection;
using lxt::collection::msd_letters;

namespace {

constexpr std::size_t kMaxFormBytes = 4096;  // longer forms only come from a corrupt file
constexpr int kFormsBuffer = 8192;           // per component of a multi-word lemma
// CollectForms asks each component for one form more than this, so that an overfull list shows.
constexpr int kFormsCodes = 1024;
constexpr int kMaxNesting = 4;  // multi-word lemmas inside multi-word lemmas
// Bounds the product of the component lists: three components with 200 forms each would already
// make 8,000,000 combinations.
constexpr long kMaxCombinationSteps = 1000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Position-by-position test of a form's MSD against a pattern: digits and "-" in the pattern
// match anything; in lenient mode a "-" of the form matches any pattern letter.
bool PatternMatches(const msd_letters& pattern, const char* msd, bool lenient) {
  for (std::size_t i = 0; i < 20; ++i) {
    const char p = pattern[i];
    const char m = msd[i];
    if (IsDigit(p) || p == '-' || m == p || (lenient && m == '-')) continue;
    return false;
  }
  return true;
}

// Reads the groups of an inflected lemma record from `c`, rebuilding each form from `base`,
// and calls visit(form, msd) per MSD until it answers true. False when the record is cut off.
template <typename Cursor, typename Visit>
bool ForEachForm(Cursor& c, std::string form, Visit visit) {
  // A group is a count k, a number of bytes to keep, a suffix and k MSD codes; k = 0 ends the
  // list.
  for (;;) {
    const std::uint8_t k = c.u8();
    if (!c.ok()) return false;
    if (k == 0) return true;
    const std::uint8_t keep = c.u8();
    // The kept bytes come from the previous form, not from the base, so groups must be read in
    // order. From "miza", keep 3 with suffix "e" gives "mize", and then keep 3 with "o" gives
    // "mizo".
    if (keep < form.size()) form.resize(keep);
    for (;;) {
      const std::uint8_t b = c.u8();
      if (!c.ok() || form.size() >= kMaxFormBytes) return false;
      // The high bit marks the last suffix byte, so a suffix carries 7-bit characters only and has
      // at least one. Stored 0xcb gives 0xcb ^ 0x2e = 0xe5, without the high bit 0x65, which is
      // "e", and ends the suffix.
      form.push_back(static_cast<char>((b ^ fmt::kMaskB) & 0x7f));
      if (b & 0x80) break;
    }
    for (unsigned i = 0; i < k; ++i) {
      const std::uint32_t msd = c.u32();
      if (!c.ok()) return false;
      // Stopping here leaves the cursor inside the record. Only a walk to the zero count leaves it
      // at the data behind the groups, which LemmaClosingList needs.
      if (visit(form, msd)) return true;
    }
  }
}

std::string_view WithoutEquals(std::string_view form) {
  return form.starts_with('=') ? form.substr(1) : form;
}

// Appends a form and its MSD code to a caller's form list.
class form_list {
 public:
  form_list(char* buffer, int size, lxt::msd_code* codes, int capacity)
      : buffer_(buffer), size_(size), codes_(codes), capacity_(capacity) {}

  // 0, -2 when the text does not fit with room for two more bytes, -5 at the capacity.
  int add(std::string_view text, lxt::msd_code msd) {
    // With size 10, a first "mize" takes 5 bytes of the 8 allowed; a second one would need 10 and
    // gives -2. The spare bytes leave room for the empty text that finish() writes.
    if (used_ + static_cast<int>(text.size()) + 1 > size_ - 2) return -2;
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += static_cast<int>(text.size());
    buffer_[used_++] = 0;
    // The text is already in the buffer here but has no code, so after -5 the codes decide how
    // many forms are complete.
    if (count_ >= capacity_) return -5;
    codes_[count_++] = msd;
    return 0;
  }

  // Ends the list with an empty text: 0 when it holds a form, else -1.
  int finish() {
    if (used_ < size_) buffer_[used_] = 0;
    return count_ > 0 ? 0 : -1;
  }

 private:
  // Both arrays belong to the caller; used_ includes the zero byte after each text.
  char* buffer_;
  int size_;
  lxt::msd_code* codes_;
  int capacity_;
  int used_ = 0;
  int count_ = 0;
};

}  // namespace

// The data at body depends on kind: form groups and a closing list for 0, components for 1, pairs
// of codes for 2, a frame for 3. Readers check kind before they open a cursor there.
struct PrZbirka2::lemma_head {
  std::uint8_t kind = 0;
  std::string text;        // as stored
  std::uint64_t body = 0;  // position after the text
};

struct PrZbirka2::generated {
  std::string text;
  lxt::msd_code msd;
};

// Codes start at 1; zero and negative codes fail before any record is looked up. The length is one
// byte, so at most 255 characters and the terminator fit the buffer.
bool PrZbirka2::ReadLemmaHead(std::int32_t code, lemma_head& head) {
  if (code <= 0) return false;
  cursor c(*this, RecordAt(fmt::kSectionLemmas, static_cast<std::uint32_t>(code)));
  head.kind = c.u8();
  const std::uint8_t length = c.u8();
  char text[256];
  if (!c.text(length, fmt::kMaskA, text)) return false;
  head.text = text;
  head.body = c.at();
  return true;
}

// The form of an inflected lemma for a pattern (first match); false when none matches.
bool PrZbirka2::GenerateForm(const lemma_head& head, const char* pattern, bool lenient,
                             std::string& form, lxt::msd_code* msd_out) {
  if (head.kind != 0) return false;
  // Neither "*" nor a pattern in "I" sets msd_out, so a caller that needs the code must initialise
  // it.
  if (std::strcmp(pattern, "*") == 0) {
    form = fmt::LemmaSpelling(head.text);
    return true;
  }
  // The second letter alone picks the mark and the record is not read: "Iv" gives ",", "Is" gives
  // "/", "Ie" gives "-", anything else "*".
  if (pattern[0] == 'I') {
    const char mark = pattern[1] == 'v'   ? ','
                      : pattern[1] == 's' ? '/'
                      : pattern[1] == 'e' ? '-'
                                          : '*';
    form.assign(1, mark);
    return true;
  }
  const msd_letters p(pattern);
  cursor c(*this, head.body);
  bool found = false;
  ForEachForm(c, head.text, [&](const std::string& f, lxt::msd_code msd) {
    const msd_letters m(MsdString(msd));
    // The 19th letter is stricter than the rest, even in lenient mode: a form that carries a
    // letter there is taken only if the pattern asks for that letter. PatternMatches alone would
    // let "-" in the pattern accept it.
    if ((m[18] == '-' || m[18] == p[18]) && PatternMatches(p, m.data(), lenient)) {
      form = f;
      if (msd_out) *msd_out = msd;
      found = true;
    }
    return found;
  });
  return found;
}

// A null pattern asks for the lemma itself. The answer goes through form_, so use or copy it
// before the next call. msd_out is written only when a form was generated for an MSD.
const char* PrZbirka2::LemmaForm(std::int32_t lemma_code, const char* pattern,
                                 lxt::msd_code* msd_out, int lenient) {
  lemma_head head;
  if (!ReadLemmaHead(lemma_code, head)) return nullptr;
  const std::string_view lemma = fmt::LemmaSpelling(head.text);
  if (pattern == nullptr) return Keep(form_, lemma);
  const bool star = std::strcmp(pattern, "*") == 0;
  std::string form;

  switch (head.kind) {
    case 0:
      return GenerateForm(head, pattern, lenient, form, msd_out) ? Keep(form_, form) : nullptr;

    case 3: {
      if (star) return Keep(form_, lemma);
      cursor c(*this, head.body);
      const std::uint32_t first = c.u32();
      const std::uint32_t base_code = c.u32();
      lemma_head base;
      // If the base lemma cannot supply forms, the lemma is returned unchanged instead of null.
      // Order matters: base.kind may be read only after ReadLemmaHead has succeeded.
      if (!c.ok() || !ReadLemmaHead(static_cast<std::int32_t>(base_code), base) ||
          (base.kind != 0 && base.kind != 2) || pattern[0] == 'P' || (first & 0x1000) != 0) {
        return Keep(form_, lemma);
      }
      // A base of kind 2 is replaced by the lemma its first pair names. If that fails, the kind
      // 0xff makes GenerateForm refuse, so the fallback below applies.
      if (base.kind == 2) {
        cursor p(*this, base.body);
        const std::uint8_t pairs = p.u8();
        const std::uint32_t target = p.u32();
        if (!p.ok() || pairs == 0 || !ReadLemmaHead(static_cast<std::int32_t>(target), base)) {
          base.kind = 0xff;
        }
      }
      if (!GenerateForm(base, pattern, lenient, form, msd_out)) {
        // No matching form normally falls back to the lemma with msd_out unset; a pattern with "d"
        // as its 9th letter gets null.
        return msd_letters(pattern)[8] == 'd' ? nullptr : Keep(form_, lemma);
      }
      // Only the first word inflects and the rest is added again: "bati se" with the form "bojim"
      // gives "bojim se". A form that already equals the rest is left alone.
      if (const auto blank = head.text.find(' '); blank != std::string::npos) {
        if (form != std::string_view(head.text).substr(blank + 1)) form += head.text.substr(blank);
      }
      return Keep(form_, form);
    }

    case 1: {
      if (star) return Keep(form_, lemma);
      cursor c(*this, head.body);
      const unsigned n = c.u8();
      msd_letters whole(MsdString(c.u32()));
      struct part {
        std::int32_t lemma;
        std::uint32_t capitalise;
        msd_letters pattern;
      };
      std::vector<part> parts(n);
      for (auto& p : parts) {
        p.lemma = static_cast<std::int32_t>(c.u32());
        p.capitalise = c.u32();
        p.pattern = msd_letters(MsdString(c.u32()));
      }
      if (!c.ok()) return nullptr;
      // Digits in the template and in the component patterns are shared variables. Binding one
      // everywhere carries a letter to the components still to be generated.
      auto bind = [&](char d, char letter) {
        whole.bind(d, letter);
        for (auto& p : parts) p.pattern.bind(d, letter);
      };
      const msd_letters wanted(pattern);
      // Only letters of the wanted pattern restrict the result. A digit in the template takes the
      // letter, "-" ignores it, and a different fixed letter means there is no such form.
      for (std::size_t i = 0; i < 19; ++i) {
        const char p = wanted[i];
        if (!std::isalpha(static_cast<unsigned char>(p))) continue;
        const char w = whole[i];
        if (w == p || w == '-') continue;
        if (!IsDigit(w)) return nullptr;
        bind(w, p);
      }
      std::string text;
      // Runs from the last component to the first, so forms on the right decide the variables for
      // those on the left. In "nova miza" the letters of "miza" are bound before "nova" is
      // generated.
      for (std::size_t j = n; j-- > 0;) {
        lemma_head component;
        lxt::msd_code msd = 0;
        if (!ReadLemmaHead(parts[j].lemma, component) ||
            !GenerateForm(component, parts[j].pattern.data(), lenient, form, &msd)) {
          return nullptr;
        }
        const msd_letters m(MsdString(msd));
        // This has to be a copy: bind() changes parts[j].pattern inside the loop, while the test
        // needs the digits as they were.
        const msd_letters own = parts[j].pattern;
        for (std::size_t q = 0; q < 19; ++q) {
          if (IsDigit(own[q]) && m[q] != '-') bind(own[q], m[q]);
        }
        const std::string_view f = WithoutEquals(form);
        if (text.empty()) {
          text = f;
        } else if (f == "/" || f == "-" || text[0] == ',' || text[0] == '-' || text[0] == '/') {
          text.insert(0, f);
        } else {
          text.insert(0, std::string(f) + " ");
        }
        // The component just added stands at the front of the text, so changing the start changes
        // only that component.
        if (parts[j].capitalise == 1) {
          CapitaliseFirst(text.data());
        } else if (parts[j].capitalise == 2) {
          UppercaseWord(text.data(), static_cast<int>(text.find_first_of(" ,-")));
        }
      }
      // The template now holds the letters bound on the way, so this is the MSD of the whole, not
      // of one component.
      if (msd_out) *msd_out = MsdCode(whole.data());
      return Keep(form_, text);
    }

    default:
      return star ? Keep(form_, lemma) : nullptr;
  }
}

// Forms are collected first and copied afterwards, so the buffer can hold a partial list when the
// result is negative. An error from copying is returned before one from collecting.
int PrZbirka2::LemmaForms(std::int32_t code, const char* pattern, char* buffer, int size,
                          lxt::msd_code* msds, int capacity) {
  if (buffer == nullptr || size <= 0 || msds == nullptr) return -1;
  std::vector<generated> forms;
  // One form more than fits shows that the capacity is too small.
  const int r =
      CollectForms(code, pattern, forms, 0, static_cast<std::size_t>(std::max(capacity, 0)) + 1);
  form_list out(buffer, size, msds, capacity);
  for (const auto& f : forms) {
    if (const int e = out.add(f.text, f.msd); e != 0) return e;
  }
  const int end = out.finish();
  // The collector's error wins over the -1 of an empty list: an unreadable lemma gives -7.
  return r != 0 ? r : end;
}

// Every form of a lemma or phrase entry that matches the pattern, in order, up to `limit`
// forms. Returns 0 or one of the negative results of LemmaForms.
int PrZbirka2::CollectForms(std::int32_t code, const char* pattern, std::vector<generated>& out,
                            int depth, std::size_t limit) {
  const auto u = static_cast<std::uint32_t>(code);
  struct part {
    std::int32_t lemma;
    std::uint32_t capitalise;
    msd_letters pattern;
  };
  std::vector<part> parts;
  msd_letters whole;
  // Compared unsigned and before the sign test, because a code with its top bit set is negative as
  // std::int32_t.
  if (u >= fmt::kPhraseCode) {
    const PrPhraseEntry* e = PhraseEntry(code);
    if (e == nullptr) return -7;
    whole = msd_letters(MsdString(e->msd));
    for (std::int32_t i = 0; i < e->word_count; ++i) {
      parts.push_back({LemmaCode(e->entries[static_cast<std::size_t>(i)]),
                       static_cast<std::uint32_t>(e->capitalise[static_cast<std::size_t>(i)]),
                       msd_letters(MsdString(e->msds[static_cast<std::size_t>(i)]))});
    }
  } else if (code < 0) {
    return -6;
  } else {
    lemma_head head;
    if (!ReadLemmaHead(code, head)) return -7;
    if (head.kind == 0) {
      const msd_letters p(pattern);
      cursor c(*this, head.body);
      ForEachForm(c, head.text, [&](const std::string& f, lxt::msd_code msd) {
        // Always strict, and the 19th letter gets no special test as in GenerateForm: "-" there
        // accepts marked forms too.
        if (pattern == nullptr || PatternMatches(p, msd_letters(MsdString(msd)).data(), false)) {
          out.push_back({std::string(fmt::LemmaSpelling(f)), msd});
        }
        return out.size() >= limit;
      });
      // An empty list is no error here; LemmaForms turns it into -1.
      return 0;
    }
    if (head.kind != 1) return -4;
    cursor c(*this, head.body);
    const unsigned n = c.u8();
    whole = msd_letters(MsdString(c.u32()));
    for (unsigned i = 0; i < n; ++i) {
      part p;
      p.lemma = static_cast<std::int32_t>(c.u32());
      p.capitalise = c.u32();
      p.pattern = msd_letters(MsdString(c.u32()));
      parts.push_back(p);
    }
    if (!c.ok()) return -7;
  }
  // A component that is itself a multi-word lemma nests; a file whose lemmas name each
  // other in a circle must not make that endless.
  if (depth >= kMaxNesting) return -4;

  std::vector<std::vector<generated>> lists(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Opens the variables so that the component lists its forms for all their values; fits()
    // checks the agreement later, per combination.
    msd_letters free = parts[i].pattern;
    for (std::size_t q = 0; q < 19; ++q) {
      if (IsDigit(free[q])) free[q] = '-';
    }
    if (const int r =
            CollectForms(parts[i].lemma, free.data(), lists[i], depth + 1, kFormsCodes + 1);
        r != 0) {
      return r;
    }
    // The component's list must fit where a single lemma's list would.
    int used = 0;
    for (const auto& f : lists[i]) {
      // Counts as form_list does, text plus zero byte, with the same two spare bytes.
      used += static_cast<int>(f.text.size()) + 1;
      if (used > kFormsBuffer - 2) return -2;
    }
    if (lists[i].size() > static_cast<std::size_t>(kFormsCodes)) return -5;
  }

  // Combinations of one form per component, the first component varying fastest. Variables
  // must agree: a digit's letters are compared over all components that carry it.
  std::array<char, 10> bound{};
  // choice[i] is an index into lists[i] and msd[i] holds that form's letters. Both are filled from
  // the last component down and are complete only when emit() runs.
  std::vector<std::size_t> choice(parts.size());
  std::vector<msd_letters> msd(parts.size());
  long steps = 0;
  bool exhausted = false;

  // Zero in vars means not yet bound. If one component sets variable 2 to "z", another with "m"
  // there fails, and "-" counts as a letter of its own. vars may be changed even when the answer
  // is false, so the caller must restore it. The 19th letter is left to emit().
  auto fits = [&](std::size_t i, const msd_letters& m, std::array<char, 10>& vars) {
    const msd_letters& t = parts[i].pattern;
    for (std::size_t q = 0; q < 18; ++q) {
      const char d = t[q];
      if (IsDigit(d)) {
        char& v = vars[static_cast<std::size_t>(d - '0')];
        if (v == 0) {
          v = m[q];
        } else if (v != m[q]) {
          return false;
        }
      } else if (d != '-' && m[q] != d && m[q] != '-') {
        return false;
      }
    }
    return true;
  };

  auto emit = [&]() {
    msd_letters result = whole;
    // A variable that no component bound stays a digit in the result.
    for (std::size_t q = 0; q < 18; ++q) {
      if (IsDigit(result[q]) && bound[static_cast<std::size_t>(result[q] - '0')] != 0) {
        result[q] = bound[static_cast<std::size_t>(result[q] - '0')];
      }
    }
    // The last mark other than "-" wins, except that "n" ends the search: "a", "b", "-" give "b",
    // and "a", "n", "b" give "n".
    char m = 0;
    for (const msd_letters& x : msd) {
      if (m == 'n') break;
      if (x[18] != '-') m = x[18];
    }
    const char t = whole[18];
    // With "a" in the template, the result is "b" as soon as a later component's mark differs from
    // the first one's, both being "-", "a" or "b". So "a" with "-" gives "b", while "a" with "a"
    // stays "a".
    if (t == 'a') {
      auto plain = [](char x) { return x == '-' || x == 'a' || x == 'b'; };
      bool differs = false;
      for (std::size_t i = 1; i < msd.size(); ++i) {
        if (msd[0][18] != msd[i][18] && plain(msd[0][18]) && plain(msd[i][18])) differs = true;
      }
      result[18] = differs ? 'b' : (m ? m : '-');
    } else if (t == 'b') {
      result[18] = 'b';
    } else {
      result[18] = m ? m : t;
    }
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      std::string f(WithoutEquals(lists[i][choice[i]].text));
      if (parts[i].capitalise != 0) CapitaliseFirst(f.data());
      // No blank goes before a comma or hyphen, nor after a hyphen.
      const bool joined = i == 0 || f.starts_with(',') || f.starts_with('-') ||
                          (!text.empty() && text.back() == '-');
      if (!joined) text += ' ';
      text += f;
    }
    out.push_back({text, MsdCode(result.data())});
    if (out.size() >= limit) exhausted = true;
  };

  // Chooses the forms from the last component down to the first.
  auto choose = [&](auto& self, std::size_t level) -> void {
    if (exhausted) return;
    if (level == 0) {
      emit();
      return;
    }
    const std::size_t i = level - 1;
    for (std::size_t k = 0; k < lists[i].size(); ++k) {
      // Steps are counted over all levels, so combinations that fail early use up the budget too.
      if (++steps > kMaxCombinationSteps) {
        exhausted = true;
        return;
      }
      // Restored after each form, since fits() may have bound variables for a form that was
      // rejected or is finished.
      auto saved = bound;
      const msd_letters m(MsdString(lists[i][k].msd));
      if (fits(i, m, bound)) {
        choice[i] = k;
        msd[i] = m;
        self(self, level - 1);
      }
      bound = saved;
      if (exhausted) return;
    }
  };
  if (!parts.empty()) choose(choose, parts.size());
  // Stopping below the limit means that the step budget ran out. Reaching the limit is 0, as the
  // caller sees the surplus form itself.
  return exhausted && out.size() < limit ? -5 : 0;
}

// Walks the index tree with a key of the part-of-speech code followed by the text, then checks
// each candidate by its spelling. Returns 0 when nothing fits.
std::int32_t PrZbirka2::FindLemma(const char* text, char letter) {
  if (text == nullptr) return 0;
  const std::size_t length = std::strlen(text);
  const std::uint8_t pos = fmt::PartOfSpeechCode(letter);
  if (length >= 510 || pos == 0) return 0;
  std::string key(1, static_cast<char>(pos));
  key += text;

  cursor c(*this, RecordAt(fmt::kSectionLemmaIndex, 0));
  std::uint8_t node = c.u8();
  // Each key byte picks a child by its low four bits, so "a" (0x61) and "q" (0x71) share child 1.
  // A walk can therefore end at lemmas with other spellings, and the strcmp below is essential. A
  // node without children ends the walk before the key is used up.
  for (std::size_t i = 0; i < key.size() && (node & fmt::kIndexBranch); ++i) {
    c.skip(4 * static_cast<std::uint64_t>(key[i] & 0x0f));
    const std::uint32_t child = c.u32();
    if (child == 0 || !c.ok()) return 0;
    c.jump(RecordAt(fmt::kSectionLemmaIndex, child));
    node = c.u8();
  }
  // The key ended at a node that has children; their table lies before the candidates and has to
  // be passed.
  if (node & fmt::kIndexBranch) c.skip(4 * fmt::kIndexChildren);
  const unsigned count = node & 0x7f;
  std::vector<std::int32_t> candidates;
  for (unsigned i = 0; i < count; ++i) candidates.push_back(static_cast<std::int32_t>(c.u32()));
  if (!c.ok()) return 0;

  const bool biti = slovene() && std::strcmp(text, "biti") == 0;
  for (const std::int32_t candidate : candidates) {
    const char* lemma = LemmaForm(candidate, nullptr, nullptr, 0);
    if (lemma == nullptr || std::strcmp(lemma, text) != 0) continue;
    if (biti) {
      // Of the homographs "biti", only the verb "to be" has the future form "bo".
      const char* future = LemmaForm(candidate, "Gpppte-------------", nullptr, 0);
      if (future == nullptr || std::strcmp(future, "bo") != 0) continue;
    }
    return candidate;
  }
  return 0;
}

// Returns the full number of components even when capacity is smaller, so compare the two before
// reading the arrays. On -1 the outputs may be partly written.
int PrZbirka2::LemmaComponents(std::int32_t code, lxt::msd_code* template_out, std::int32_t* lemmas,
                               lxt::msd_code* templates, int capacity) {
  if (code < 0) return 0;
  lemma_head head;
  if (!ReadLemmaHead(code, head) || head.kind != 1) return -1;
  cursor c(*this, head.body);
  const unsigned n = c.u8();
  const std::uint32_t whole = c.u32();
  if (template_out) *template_out = whole;
  for (unsigned i = 0; i < n; ++i) {
    const std::uint32_t lemma = c.u32();
    c.skip(4);
    const std::uint32_t pattern = c.u32();
    if (static_cast<int>(i) < capacity) {
      if (lemmas) lemmas[i] = static_cast<std::int32_t>(lemma);
      if (templates) templates[i] = pattern;
    }
  }
  return c.ok() ? static_cast<int>(n) : -1;
}

// There is no capacity argument: arrays that are passed need room for 10 values each.
int PrZbirka2::LemmaPairs(std::int32_t code, std::uint32_t* first, std::uint32_t* second) {
  lemma_head head;
  if (code < 0 || !ReadLemmaHead(code, head) || head.kind != 2) return 0;
  cursor c(*this, head.body);
  const unsigned n = std::min<unsigned>(c.u8(), 10);
  for (unsigned i = 0; i < n; ++i) {
    const std::uint32_t a = c.u32();
    const std::uint32_t b = c.u32();
    if (first) first[i] = a;
    if (second) second[i] = b;
  }
  return c.ok() ? static_cast<int>(n) : 0;
}

int PrZbirka2::LemmaClosingList(std::int32_t code, std::uint32_t* codes, std::uint32_t* bytes,
                                int capacity) {
  lemma_head head;
  if (code < 0 || !ReadLemmaHead(code, head) || head.kind != 0) return 0;
  cursor c(*this, head.body);
  // The list lies behind the form groups, whose length is not stored, so all of them are read with
  // a visitor that never stops.
  if (!ForEachForm(c, head.text, [](const std::string&, lxt::msd_code) { return false; })) return 0;
  // The result is the clipped count; a negative capacity gives 0.
  const int n = std::min<int>(c.u8(), capacity);
  for (int i = 0; i < n; ++i) {
    const std::uint8_t b = c.u8();
    const std::uint32_t v = c.u32();
    if (bytes) bytes[i] = b;
    if (codes) codes[i] = v;
  }
  return c.ok() ? std::max(n, 0) : 0;
}

namespace {

template <typename Cursor>
int ReadFrame(Cursor& c, PrFrame* frame) {
  // Read into a local first, so a record that is cut off leaves the caller's frame untouched.
  // Slots beyond kSlots are ignored, and a null frame only tests that the record can be read.
  PrFrame f;
  f.flags = c.u32();
  f.lemmaCode = c.u32();
  const unsigned n = std::min<unsigned>(c.u8(), PrFrame::kSlots);
  f.slotCount = static_cast<std::int32_t>(n);
  for (unsigned i = 0; i < n; ++i) {
    f.slotNumber[i] = c.u8();
    f.slotCategory[i] = c.u8();
    f.slotFlags[i] = c.u32();
    f.slotLexeme[i] = c.u32();
    f.slotMsd[i] = c.u32();
  }
  if (!c.ok()) return -1;
  if (frame) *frame = f;
  return 0;
}

}  // namespace

// Returns 0 when the entry carries a frame, -1 when it has none or it cannot be read.
int PrZbirka2::FormFrames(std::int32_t entry, PrFrame* frame) {
  std::uint8_t f = 0;
  const std::uint64_t body = EntryBody(entry, &f);
  if (body == 0 || (f & fmt::kEntryFrame) == 0) return -1;
  cursor c(*this, body);
  return ReadFrame(c, frame);
}

int PrZbirka2::LemmaFrames(std::int32_t lemma, PrFrame* frame) {
  lemma_head head;
  if (!ReadLemmaHead(lemma, head) || head.kind != 3) return -1;
  // The first two numbers of this frame, flags and lemmaCode, are the ones LemmaForm reads to find
  // the base of a kind 3 lemma.
  cursor c(*this, head.body);
  return ReadFrame(c, frame);
}
