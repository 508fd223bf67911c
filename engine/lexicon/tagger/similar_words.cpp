// Similar-word search: the candidate list, the Slovene candidate generator and the lookup
// of the candidates with the marking of their readings.
#include "engine/lexicon/tagger/similar_words.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/frame/block_data.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "vantil/sgml.hpp"

namespace {

using std::string_view;

// Letters of windows-1250 the rules name.
constexpr char kCcaron = '\xe8';  // č
constexpr char kCacute = '\xe6';  // ć
constexpr char kScaron = '\x9a';  // š
constexpr char kZcaron = '\x9e';  // ž
constexpr char kDstrok = '\xf0';  // đ
constexpr char kAuml = '\xe4';
constexpr char kEuml = '\xeb';
constexpr char kOuml = '\xf6';
constexpr char kUuml = '\xfc';
constexpr char kCcedil = '\xe7';
constexpr char kLstrok = '\xb3';  // ł

// The literal is broken after \xe6 and \xf0 because a hex escape takes in the hex digits that
// follow, so "\xe6d" would not mean ć and then d.
constexpr string_view kAlphabet =
    "abc\xe8\xe6"
    "d\xf0"
    "efghijklmnopqrs\x9atuvwxyz\x9e";
// Holds the same 31 letters as kAlphabet in another order. The order matters once the list runs
// short of room: insertions of the letters named first get in, those named last are lost.
constexpr string_view kFrequencyAlphabet =
    "aeiourslbc\xe8\xe6"
    "d\xf0"
    "fghjkmnpq\x9atvwxyz\x9e";

// Expects a lower-case letter. "y", the umlauts and anything that is not a letter count as
// consonants, which decides where the rules below insert.
bool IsVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// Keyboard neighbours of a letter (at most ten).
string_view Neighbours(char c) {
  // The table is not symmetric: "m" lists "l", but "l" does not list "m". A byte without a row
  // gets an empty view, so digits and punctuation have no neighbour edits.
  switch (c) {
    case 'a':
      return "sqwyxo";
    case 'b':
      return "vngfh";
    case 'c':
      return "\xe8\xe7vxdfk";
    case 'd':
      return "sfecrx\xf0";
    case 'e':
      return "ardwsf";
    case 'f':
      return "dgrvtc";
    case 'g':
      return "hfbtvz";
    case 'h':
      return "jgznub";
    case 'i':
      return "oukjly";
    case 'j':
      return "khumniz";
    case 'k':
      return "ljimogc";
    case 'l':
      return "k\xe8opiv\xb3";
    case 'm':
      return "nkjl";
    case 'n':
      return "mbjh";
    case 'o':
      return "iplk\xe8ua";
    case 'p':
      return "o\x9a\xe8l";
    case 'q':
      return "was";
    case 'r':
      return "etfdg";
    case 's':
      return "\x9awadexyz";
    case 't':
      return "rzgfhd";
    case 'u':
      return "izjhkvl";
    case 'v':
      return "bcgfl";
    case 'w':
      return "eqsadv";
    case 'x':
      return "cyds";
    case 'y':
      return "xaszi";
    case 'z':
      return "\x9euthgj";
    case kScaron:
      return "p\xf0\xe8\xe6\x9e";
    case kZcaron:
      return "\xe6\xf0z";
    case kCacute:
      return "\xe8\x9e\x9a\xf0p";
    case kCcaron:
      return "l\xe6po\x9a";
    case kDstrok:
      return "\x9a\x9e\xe6";
    default:
      return {};
  }
}

bool IsNeighbour(char letter, char other) {
  return Neighbours(letter).find(other) != string_view::npos;
}

// The generation of one word's candidates; every edit applies to the word itself.
class generation {
 public:
  // Only a view of the word is kept, so its bytes must outlive the object and stay unchanged while
  // the passes run.
  generation(PrSeznamPodobnihBesed& list, string_view word)
      : list_(list), w_(word), n_(word.size()) {}

  void Run(bool optional_passes, int* entry_count);

 private:
  // Adds the word with [at, at + cut) replaced by `insert`; false once the list is full.
  bool Edit(std::size_t at, std::size_t cut, string_view insert) {
    // Needs at + cut <= n_. Insert(1, "j") on "lubim" joins "l", "j" and "ubim" into "ljubim". Add
    // copies the bytes into the list, so the next edit may reuse scratch_.
    if (full_) return false;
    scratch_.assign(w_.substr(0, at));
    scratch_.append(insert);
    scratch_.append(w_.substr(at + cut));
    return Emit(scratch_);
  }
  bool Emit(std::string_view candidate) {
    // Only a negative result means full; a filtered or duplicate candidate returns 0 and
    // generation goes on. The flag stays set, so nothing more is offered after the first refusal.
    if (!full_) full_ = list_.Add(candidate) < 0;
    return !full_;
  }
  bool Delete(std::size_t at, std::size_t count = 1) { return Edit(at, count, {}); }
  bool Insert(std::size_t at, string_view s) { return Edit(at, 0, s); }
  bool Replace(std::size_t at, char c) { return Edit(at, 1, string_view(&c, 1)); }
  // Needs i < j < n_. For j == i + 2 the middle letter stays in place: Swap(0, 2) turns "miza"
  // into "zima".
  bool Swap(std::size_t i, std::size_t j) {
    const char pair[] = {w_[j], w_[i]};
    if (j == i + 1) return Edit(i, 2, string_view(pair, 2));
    std::string s(w_.substr(i, j - i + 1));
    std::swap(s.front(), s.back());
    return Edit(i, s.size(), s);
  }
  // Returns zero past the end, so a test such as At(i + 1) != 'j' holds for the last letter too
  // and the rule can append to the word.
  char At(std::size_t i) const { return i < n_ ? w_[i] : '\0'; }
  // i must not exceed n_, or substr throws. Near the end the view comes out shorter than s and
  // compares unequal.
  bool Has(std::size_t i, string_view s) const { return w_.substr(i, s.size()) == s; }

  bool LanguageRules();
  bool GenericPasses();
  bool OptionalPasses();

  PrSeznamPodobnihBesed& list_;
  string_view w_;
  std::size_t n_;
  std::string scratch_;
  bool full_ = false;
};

// Each rule reads w_ and not the candidates made before it, so the edits do not pile up. Rules may
// yield the same spelling twice, as Add drops repeats. Their order decides which candidates
// survive when the room runs out.
bool generation::LanguageRules() {
  const std::size_t n = n_;
  const char last = n ? w_[n - 1] : '\0';
  // 1-4: "lj", "nj", "ij" with and without the "j".
  for (std::size_t i = 1; n > 2 && i < n; ++i)
    if (w_[i] == 'j' && (w_[i - 1] == 'l' || w_[i - 1] == 'n') && !Delete(i)) return false;
  for (std::size_t i = 0; n > 1 && i < n; ++i)
    if ((w_[i] == 'l' || w_[i] == 'n') && At(i + 1) != 'j' && !Insert(i + 1, "j")) return false;
  // "linija" gives "linia" here, and the next loop makes the opposite edit, from "linia" to
  // "linija".
  for (std::size_t i = 0; n > 2 && i + 2 < n; ++i)
    if (Has(i, "ij") && IsVowel(w_[i + 2]) && !Delete(i + 1)) return false;
  for (std::size_t i = 0; n > 2 && i + 1 < n; ++i)
    if (w_[i] == 'i' && IsVowel(w_[i + 1]) && !Insert(i + 1, "j")) return false;
  // 5, 6: the "e" before l, n and r.
  auto lnr = [](char c) { return c == 'l' || c == 'n' || c == 'r'; };
  // "peter" gives "petr" by losing the "e" before "r"; the loop after it turns "petr" back into
  // "peter".
  for (std::size_t i = 0; n > 2 && i + 1 < n; ++i)
    if (w_[i] == 'e' && lnr(w_[i + 1]) && !Delete(i)) return false;
  for (std::size_t i = 0; n > 2 && i + 1 < n; ++i)
    if (!IsVowel(w_[i]) && lnr(w_[i + 1]) && !Insert(i + 1, "e")) return false;
  // 7, 8
  for (std::size_t i = 0; n > 2 && i + 1 < n; ++i)
    if (Has(i, "ij") && !Delete(i)) return false;
  // The test of the following letter means that only the last letter of a run is doubled, so "dd"
  // yields "ddd" once.
  for (std::size_t i = 0; n > 2 && i < n; ++i)
    if (w_[i] == 'd' && At(i + 1) != 'd' && !Insert(i + 1, "d")) return false;
  // 9
  if (last == kCacute) {
    // last is a copy of the word's own final letter, so only one of the two branches can apply.
    if (!Replace(n - 1, kCcaron)) return false;
  } else if (last == kCcaron && !Replace(n - 1, kCacute)) {
    return false;
  }
  // 10
  for (char c : {'p', 'm', 't', 'l', 'n'}) {
    for (std::size_t i = 0; n > 2 && i < n; ++i)
      if (w_[i] == c && At(i + 1) != c && !Insert(i + 1, string_view(&c, 1))) return false;
  }
  // 11
  if (n && last != 's' && !Insert(n, "s")) return false;
  if (n && last != 'e' && !Insert(n, "e")) return false;
  // 12, 13
  for (std::size_t i = 0; n > 2 && i < n; ++i)
    if ((w_[i] == 'p' || w_[i] == 't') && At(i + 1) != 'h' && !Insert(i + 1, "h")) return false;
  for (string_view pair : {"lc", "rk"}) {
    for (std::size_t i = 0; n > 2 && i + 1 < n; ++i)
      if (Has(i, pair) && !Insert(i + 1, "i")) return false;
  }
  // 14
  for (std::size_t i = 0; n > 2 && i + 1 < n; ++i)
    if ((Has(i, "ph") || Has(i, "th")) && !Delete(i + 1)) return false;
  // Reverses the "lc" insertion above, but whatever letter stands before the "i": "palica" gives
  // "palca".
  for (std::size_t i = 0; n > 2 && i + 1 < n; ++i)
    if (Has(i, "ic") && !Delete(i)) return false;
  // 15
  if (last == 'a' && !Replace(n - 1, 'e')) return false;
  // last is not updated by the replacement above, so "miza" gives "mize" and is not turned back by
  // this line.
  if (last == 'e' && !Replace(n - 1, 'a')) return false;
  if (last == 'o' && !Replace(n - 1, 'e')) return false;
  // 16
  if (n >= 3) {
    // Starts at 1 to leave an initial "k" alone, and skips a "k" that already follows "c".
    for (std::size_t i = 1; i < n; ++i)
      if (w_[i] == 'k' && w_[i - 1] != 'c' && !Edit(i, 1, "ck")) return false;
    for (std::size_t i = 0; i + 1 < n; ++i)
      if (Has(i, "ks") && !Edit(i, 2, "x")) return false;
    for (std::size_t i = 1; i < n; ++i)
      if (w_[i] == 'x' && !Edit(i, 1, "ks")) return false;
  }
  // 17
  if (n >= 4 && w_[0] == 'u' && !Replace(0, 'v')) return false;
  if (n >= 4 && w_[0] == 'v' && !Replace(0, 'u')) return false;
  // 18, 19
  for (const auto& [from, to] : {std::pair{'r', 'l'}, {'l', 'r'}}) {
    // One occurrence is changed at a time: "rar" gives "lar" and "ral", but not "lal".
    for (std::size_t i = 0; i < n; ++i)
      if (w_[i] == from && !Replace(i, to)) return false;
  }
  // Neither alphabet of the optional passes holds these four letters, so this rule is where plain
  // vowels get their umlaut spelling. The type of the list comes from the first std::pair; the
  // braces after it are converted to that type.
  for (const auto& [from, to] : {std::pair{'a', kAuml}, {'e', kEuml}, {'o', kOuml}, {'u', kUuml}}) {
    for (std::size_t i = 0; i < n; ++i)
      if (w_[i] == from && !Replace(i, to)) return false;
  }
  // 20, 21
  for (std::size_t i = 1; n > 2 && i < n; ++i) {
    // The loop starts at 1, so an umlaut that opens the word is not spelled out.
    const char* two = w_[i] == kAuml   ? "ae"
                      : w_[i] == kOuml ? "oe"
                      : w_[i] == kUuml ? "ue"
                                       : nullptr;
    if (two && !Edit(i, 1, two)) return false;
  }
  for (std::size_t i = 1; n > 2 && i < n; ++i)
    if (w_[i] == 'v' && !Edit(i, 1, "ph")) return false;
  // 22
  if (n > 1 && last != 'o' && !Insert(n, "o")) return false;
  // The two tests exclude each other: "kolo" loses its ending and gives "kol", while a word with
  // another ending gets an "o" appended.
  if (n > 1 && last == 'o' && !Delete(n - 1)) return false;
  // 23: "š" before a vowel written for "šč", and back.
  for (std::size_t i = 0; n > 2 && i + 1 < n; ++i)
    if (w_[i] == kScaron && IsVowel(w_[i + 1]) && !Insert(i + 1, string_view(&kCcaron, 1)))
      return false;
  for (std::size_t i = 0; n > 2 && i + 2 < n; ++i)
    if (w_[i] == kScaron && w_[i + 1] == kCcaron && IsVowel(w_[i + 2]) && !Delete(i + 1))
      return false;
  // 24
  for (const auto& [from, to] : {std::pair{'v', 'w'}, {'w', 'v'}}) {
    for (std::size_t i = 0; i < n; ++i)
      if (w_[i] == from && !Replace(i, to)) return false;
  }
  // 25
  for (std::size_t i = 0; n > 2 && i + 1 < n; ++i)
    if (Has(i, "ch") && !Edit(i, 2, "h")) return false;
  for (std::size_t i = 0; n > 2 && i + 2 < n; ++i)
    if (Has(i, "gar") && !Delete(i + 1)) return false;
  // 26, 27
  for (const auto& [from, to] : {std::pair{"eo", "io"}, {"io", "eo"}}) {
    for (std::size_t i = 0; n > 1 && i + 1 < n; ++i)
      if (Has(i, from) && !Edit(i, 2, to)) return false;
  }
  for (const auto& [from, to] : {std::pair{"st", "sj"}, {"sj", "st"}}) {
    for (std::size_t i = 0; i + 1 < n; ++i)
      if (Has(i, from) && !Edit(i, 2, to)) return false;
  }
  // 28
  if (n >= 4 && w_[n - 2] == 'i' && last == kCcaron && !Insert(n - 2, string_view(&kCcaron, 1)))
    return false;
  // 29, 30
  for (std::size_t i = 1; n > 2 && i < n; ++i)
    if (w_[i] == 'y' && !Edit(i, 1, "ie")) return false;
  for (std::size_t i = 0; n > 2 && i + 1 < n; ++i)
    if (Has(i, "sh") && !Edit(i, 2, string_view(&kScaron, 1))) return false;
  // 31 to 33
  if (n && last == 'c' && !Replace(n - 1, 'z')) return false;
  for (const auto& [from, to] : {std::pair{'c', 'k'}, {'k', 'c'}}) {
    for (std::size_t i = 0; i < n; ++i)
      if (w_[i] == from && !Replace(i, to)) return false;
  }
  if (n && last == 'i' && !Replace(n - 1, 'e')) return false;
  // 34 to 36
  for (std::size_t i = 1; n > 2 && i + 1 < n; ++i)
    if (w_[i] == 'e' && w_[i + 1] != 'a' && !Insert(i + 1, "a")) return false;
  for (std::size_t i = 0; n > 2 && i + 1 < n; ++i)
    if (Has(i, "ae") && !Edit(i, 2, "e")) return false;
  for (std::size_t i = 0; n > 2 && i < n; ++i)
    if (w_[i] == 'r' && At(i + 1) != 'r' && !Insert(i + 1, "r")) return false;
  // 37
  if (n >= 4 && last == 'r') {
    // Both tests look at the unchanged word, so an ending "ar" yields only "er" here and "er"
    // yields only "ar".
    if (w_[n - 2] == 'a' && !Replace(n - 2, 'e')) return false;
    if (w_[n - 2] == 'e' && !Replace(n - 2, 'a')) return false;
  }
  // 38, 39
  for (std::size_t i = 0; n > 2 && i + 1 < n; ++i)
    if (Has(i, "ts") && !Edit(i, 2, "c")) return false;
  // The letter before the "c" picks the direction: "konec" drops its "e" and gives "konc", and
  // "konc" gets one and gives "konec". The negation covers the result of either edit.
  if (n >= 4 && last == 'c' && !(w_[n - 2] == 'e' ? Delete(n - 2) : Insert(n - 1, "e")))
    return false;
  // 40, 41, 42
  for (const auto& [from, to] : {std::pair{"re", "ra"}, {"ra", "re"}}) {
    for (std::size_t i = 0; n > 1 && i + 1 < n; ++i)
      if (Has(i, from) && !Edit(i, 2, to)) return false;
  }
  // Turns "email" into "e-mail"; a word that already has the hyphen is left alone.
  if (n > 2 && w_[0] == 'e' && w_[1] != '-' && !Insert(1, "-")) return false;
  for (std::size_t i = 0; n > 1 && i + 1 < n; ++i)
    if (Has(i, "ir") && !Edit(i, 2, "ar")) return false;
  // 43
  if (n >= 4 && last == 'y' && !(w_[n - 2] == 'e' ? Delete(n - 2) : Insert(n - 1, "e")))
    return false;
  // 44
  for (std::size_t i = 1; n > 2 && i + 1 < n; ++i)
    if (Has(i, "sh") && !Edit(i, 2, "sch")) return false;
  // Rule 25 replaced "ch" by "h"; this one keeps the "c", so both readings of the pair are tried.
  for (std::size_t i = 0; n > 2 && i + 1 < n; ++i)
    if (Has(i, "ch") && !Delete(i + 1)) return false;
  // 45
  for (const auto& [from, to] : {std::pair{'i', 'y'}, {'y', 'i'}}) {
    for (std::size_t i = 0; i < n; ++i)
      if (w_[i] == from && !Replace(i, to)) return false;
  }
  // True means that no candidate was refused for lack of room, and Run goes on to the generic
  // passes only then.
  return true;
}

bool generation::GenericPasses() {
  const std::size_t n = n_;
  // 1: runs of one letter collapsed, then single letters of the result left out.
  if (n > 2) {
    // In "mammma" the run of "m" starts at i = 2 and ends before j = 5. Edit(3, 2) removes two
    // letters and leaves "mama".
    for (std::size_t i = 0; i + 1 < n;) {
      std::size_t j = i + 1;
      while (j < n && w_[j] == w_[i]) ++j;
      if (j - i >= 2) {
        const std::string collapsed = std::string(w_.substr(0, i + 1)) + std::string(w_.substr(j));
        if (!Edit(i + 1, j - i - 1, {})) return false;
        // Two edits deep: "mama" also yields "mma" and "maa". The first and last letters stay, and
        // so does a letter equal to a neighbour, for instance in another run not yet collapsed.
        // These spellings are not edits of w_, so they go straight to Emit.
        for (std::size_t k = 1; k + 1 < collapsed.size(); ++k) {
          if (collapsed[k] == collapsed[k - 1] || collapsed[k] == collapsed[k + 1]) continue;
          std::string shorter = collapsed;
          shorter.erase(k, 1);
          if (!Emit(shorter)) return false;
        }
      }
      // Jumps to the start of the next run, so a run is handled once and not again from its second
      // letter.
      i = j;
    }
  }
  // 2
  for (std::size_t i = 0; n >= 2 && i + 1 < n; ++i)
    if (!Swap(i, i + 1)) return false;
  // 3
  if (n && w_[0] == 'v' && !Replace(0, 'u')) return false;
  // For words of four letters or more rule 17 has already offered the exchange of "u" and "v", and
  // Add drops the repeat; the line matters for shorter words.
  if (n && w_[0] == 'u' && !Replace(0, 'v')) return false;
  if (n && w_[0] == 'o' && !Replace(0, 'u')) return false;
  // 4: slips to a neighbouring key.
  if (n >= 2) {
    // The lookup uses the later letter's row. In "lm" the "m" is dropped because its row lists
    // "l"; in "ml" this loop keeps the "l", whose row has no "m".
    for (std::size_t i = 1; i < n; ++i)
      if (IsNeighbour(w_[i], w_[i - 1]) && !Delete(i)) return false;
    // The first letter is left to the next pass, so changes inside the word get into the list
    // before changes of its beginning.
    for (std::size_t i = 1; i < n; ++i) {
      for (char c : Neighbours(w_[i]))
        if (!Replace(i, c)) return false;
    }
  }
  // 5, 6
  if (n) {
    for (char c : Neighbours(w_[0]))
      if (!Replace(0, c)) return false;
  }
  if (n >= 4 && IsNeighbour(w_[0], w_[1]) && !Delete(0)) return false;
  // 7, 8
  for (std::size_t i = 0; n > 2 && i + 2 < n; ++i)
    if (!Swap(i, i + 2)) return false;
  // The two rotations, the exchange of the outer letters and the two swaps of adjacent letters
  // together cover all five other orders of three neighbouring letters.
  for (std::size_t i = 0; n > 2 && i + 2 < n; ++i) {
    const char x = w_[i], y = w_[i + 1], z = w_[i + 2];
    const char yzx[] = {y, z, x};
    const char zxy[] = {z, x, y};
    if (!Edit(i, 3, string_view(yzx, 3)) || !Edit(i, 3, string_view(zxy, 3))) return false;
  }
  return true;
}

bool generation::OptionalPasses() {
  const std::size_t n = n_;
  // With the letter in the outer loop, "a" is tried at every position from 1 to n before "e" is
  // tried at all. Position n appends; insertion in front of the word waits until later.
  for (char c : kFrequencyAlphabet) {
    for (std::size_t i = 1; i <= n; ++i)
      if (!Insert(i, string_view(&c, 1))) return false;
  }
  if (n >= 2) {
    for (std::size_t i = 1; i < n; ++i)
      if (!Delete(i)) return false;
    for (std::size_t i = 1; i < n; ++i) {
      for (char c : kAlphabet)
        if (c != w_[i] && !Replace(i, c)) return false;
    }
    // Drops one of two equal letter pairs in a row, so "kokos" gives "kos".
    for (std::size_t i = 0; n >= 4 && i + 3 < n; ++i)
      if (w_[i] == w_[i + 2] && w_[i + 1] == w_[i + 3] && !Delete(i, 2)) return false;
  }
  for (char c : kFrequencyAlphabet)
    if (!Insert(0, string_view(&c, 1))) return false;
  if (n >= 4 && !Delete(0)) return false;
  for (char c : kAlphabet)
    if (n && c != w_[0] && !Replace(0, c)) return false;
  return true;
}

// The count is taken between the required and the optional passes. If the list fills up before
// that, *entry_count keeps the 0 that Generate stored.
void generation::Run(bool optional_passes, int* entry_count) {
  if (!LanguageRules() || !GenericPasses()) return;
  if (entry_count) *entry_count = static_cast<int>(list_.entries().size());
  if (optional_passes) OptionalPasses();
}

// Reference name of each byte that a one-byte candidate turns back into.
struct byte_names {
  std::array<const char*, 256> name{};
  byte_names() {
    // Probing every name of the entity table keeps this in step with the one-byte
    // conversion; names come in byte order, so of two names of one byte ("ohm", "yen") the
    // first in that order wins.
    for (const auto& e : vantil::sgml_entities) {
      // The three extra bytes are for "&", ";" and the terminator. strnlen bounds the length
      // should a name fill its whole array.
      char ref[sizeof e.name + 3] = "&";
      const std::size_t length = strnlen(e.name, sizeof e.name);
      std::memcpy(ref + 1, e.name, length);
      ref[length + 1] = ';';
      ref[length + 2] = 0;
      char out[sizeof ref];
      EntitiesToSingleBytes(ref, out);
      // Skips names that convert to nothing, to more than one byte, or not at all.
      if (out[0] == 0 || out[1] != 0 || std::strcmp(ref, out) == 0) continue;
      // The index goes through unsigned char because a plain char such as \xe8 may be negative.
      auto& slot = name[static_cast<unsigned char>(out[0])];
      if (!slot) slot = e.name;
    }
  }
};

}  // namespace

// The buffer gets its full size here and is not resized afterwards, since entries_ and listed_
// hold views into it that a reallocation would leave dangling.
PrSeznamPodobnihBesed::PrSeznamPodobnihBesed(PrZbirka0* filter)
    : candidates_(candidate_capacity), filter_(filter) {}

void PrSeznamPodobnihBesed::Reset(std::string_view word) {
  // The set is emptied before the bytes are overwritten because its keys are views of them. `word`
  // must not point into this buffer, as memcpy does not allow overlap.
  used_ = 0;
  entries_.clear();
  listed_.clear();
  // An oversized word is cut to fit and not refused, so the list has a first entry in any case.
  const std::size_t n = std::min(word.size(), candidate_capacity - 2);
  std::memcpy(candidates_.data(), word.data(), n);
  candidates_[n] = 0;
  used_ = n + 1;
  entries_.emplace_back(candidates_.data(), n);
  // Listing the word itself makes Add drop edits that reproduce it, such as the swap of two equal
  // letters.
  listed_.insert(entries_.back());
}

// The order of the tests shapes the result: a filtered or repeated candidate returns 0 even when
// the list is full, and -1 is left for a new spelling that does not fit.
int PrSeznamPodobnihBesed::Add(std::string_view candidate) {
  if (filter_) {
    // MayBeWord takes a terminated string and a view has no terminator, so it gets a copy. What
    // goes into the list is `candidate`, not this copy.
    char text[2 * longest_word];
    if (candidate.size() >= sizeof text) return 0;
    std::memcpy(text, candidate.data(), candidate.size());
    text[candidate.size()] = 0;
    if (filter_->MayBeWord(text) == 0) return 0;
  }
  if (listed_.contains(candidate)) return 0;
  // The answer depends on the length, so a shorter candidate may still fit after a longer one got
  // -1.
  if (used_ + candidate.size() + 2 >= candidate_capacity) return -1;
  char* at = candidates_.data() + used_;
  std::memcpy(at, candidate.data(), candidate.size());
  at[candidate.size()] = 0;
  used_ += candidate.size() + 1;
  entries_.emplace_back(at, candidate.size());
  listed_.insert(entries_.back());
  return 0;
}

void PrSeznamPodobnihBesed::Generate(std::string_view word, int language, bool optional_passes,
                                     int* entry_count) {
  // Set before the early return so that a refused word or language reports 0.
  if (entry_count) *entry_count = 0;
  if (word.size() >= longest_word || language != 0) return;
  // The list is not reset here; candidates are added to what it holds. The caller resets it first,
  // and can call this again for further words to extend the same list.
  generation(*this, word).Run(optional_passes, entry_count);
}

std::string lxt::similar::ToEntityText(std::string_view one_byte) {
  // Built on the first call and shared by later ones; the language makes this initialisation safe
  // across threads.
  static const byte_names names;
  std::string out;
  for (char c : one_byte) {
    const auto u = static_cast<unsigned char>(c);
    // The byte 0x01 is turned into a reference although it is below 0x80, as it stands for one in
    // the one-byte form. A byte that is not kept but has no name is copied unchanged.
    const bool kept = u < 0x80 && u != 0x01 && c != '"' && c != '$' && c != '%' && c != '&';
    if (!kept && names.name[u]) {
      out += '&';
      out += names.name[u];
      out += ';';
    } else {
      out += c;
    }
  }
  return out;
}

int PrZbirka0::FindSimilarWords(const char* word, PrReading* readings, int capacity, int budget,
                                int kind, int existing) {
  if (!word || !readings || capacity <= 0 || existing < 0 || existing >= capacity) return 0;
  const std::size_t length = std::strlen(word);
  // Counts the bytes of the entity form, where "&zcaron;e" has 9; n below counts the converted
  // letters, 2 for the same word. At most 128 bytes plus the terminator fit the 130-byte buffers.
  if (length >= 129) return 0;
  PrSeznamPodobnihBesed list(this);

  char lowered[130];
  std::memcpy(lowered, word, length + 1);
  LowercaseEntityWord(lowered);
  char one_byte[130];
  EntitiesToSingleBytes(lowered, one_byte);
  const std::string_view w = one_byte;
  list.Reset(w);
  const std::size_t n = w.size();

  int closer = 0;  // entries from the rules and generic passes (kind 2)
  int* count_out = kind == 2 ? &closer : nullptr;
  std::vector<std::string> texts;
  // Must be tested before budget >= 4, which 101 would also meet. Each apostrophe is replaced on
  // its own: "d'n" gives "dan", "den", "din", "don" and "dun".
  if (budget == 101) {
    for (std::size_t i = 0; i < n; ++i) {
      if (w[i] != '\'') continue;
      for (char v : {'a', 'e', 'i', 'o', 'u'}) {
        std::string c(w);
        c[i] = v;
        if (list.Add(c) < 0) break;
      }
    }
  } else if (n <= 2) {
    // These spellings go straight to texts, past the list and its filter. Other words of one or
    // two letters get no candidates.
    if (w == "ze") texts.emplace_back("&zcaron;e");
    if (w == "se") texts.emplace_back("&scaron;e");
    if (w == "ce") texts.emplace_back("&ccaron;e");
  } else if (budget == 1 || budget == 2) {
    list.Generate(w, language1_, budget == 2, count_out);
  } else if (budget == 3) {
    // Words of six letters or more go unfiltered but without the optional passes; shorter ones
    // keep the filter and get those passes.
    if (n > 5) list.SetFilter(nullptr);
    list.Generate(w, language1_, n < 6, count_out);
  } else if (budget >= 4) {
    // The first round is unfiltered for long words because a half-corrected spelling need not look
    // like a word, yet it may lead to one in the second round.
    if (n > 5) list.SetFilter(nullptr);
    list.Generate(w, language1_, true, count_out);
    if (n >= 6) {
      list.SetFilter(this);
      // Copied because Generate appends to entries(), which may reallocate the vector under a
      // running loop. The word at index 0 is skipped, and the null count leaves `closer` at its
      // value from the first round.
      const std::vector<std::string> round(list.entries().begin() + 1, list.entries().end());
      for (const auto& c : round) list.Generate(c, language1_, true, nullptr);
    }
  }

  // Entity text of the candidates, within the room of the text buffer.
  std::size_t room = PrSeznamPodobnihBesed::text_capacity;
  // Starts at 1, so the word itself is not looked up. References are longer than the bytes they
  // replace, so this limit can cut off the tail of a list that fitted in its own buffer.
  for (std::size_t i = 1; i < list.entries().size(); ++i) {
    std::string text = lxt::similar::ToEntityText(list.entries()[i]);
    if (text.size() + 1 > room) break;
    room -= text.size() + 1;
    texts.push_back(std::move(text));
    if (room <= 200) break;
  }

  // Look the candidates up after the existing readings.
  const int first = existing;
  int end = first;
  int closer_end = first;
  for (std::size_t i = 0; i < texts.size() && end < capacity; ++i) {
    end += LookupWord(texts[i].c_str(), readings + end, capacity - end, 0, 0);
    // texts[i] comes from entry i + 1, and `closer` counts the word as well. With closer = 4 the
    // texts 0 to 2 belong to the closer group.
    if (static_cast<int>(i) + 1 < closer) closer_end = end;
  }
  if (closer <= 1) closer_end = first;

  const bool lower = IsLowerLetter(word) != 0;
  const bool case_blind = settings_ && (settings_->option_bits & 0x10) != 0;
  const bool strict = kind != 0 || (settings_ && settings_->similar_strict == 1);
  const bool fused = strict && SplitFusedForm(word, nullptr, nullptr, 0) > 0;
  // Searches the caller's own readings only. The loop below writes from index `first` upwards, so
  // they stay untouched.
  auto existing_has = [&](auto same) { return std::any_of(readings, readings + first, same); };
  int kept = first;
  for (int i = first; i < end; ++i) {
    PrReading& r = readings[i];
    const char* msd = MsdString(r.msd);
    // For kinds other than 2 closer_end equals `first`, so the middle test fails and only codes
    // beginning with "Si" or "Sm" pass. Kind 2 also takes any reading from the closer group.
    bool keep = kind == 0 || i < closer_end || (msd[0] == 'S' && (msd[1] == 'i' || msd[1] == 'm'));
    keep = keep && std::strchr("-abcgz", msd[lxt::msd_marker]) != nullptr;
    // Tests the word as the caller wrote it, not the lowered copy, so "Kola" may find a name that
    // "kola" may not.
    if (keep && lower && !case_blind && EntryClass(r.entry) != 0) keep = false;
    char marker = 'y';
    if (keep && budget == 101) {
      marker = 'I';
    } else if (keep && strict) {
      // A fused form drops every new reading here. Otherwise a reading goes when the token already
      // has its entry, and the rest get "Y". With no existing readings and no fused form the
      // marker stays "y".
      if (first != 0 || fused) {
        if (existing_has([&](const PrReading& x) { return x.entry == r.entry; }) || fused)
          keep = false;
        marker = 'Y';
      }
    } else if (keep) {
      // Compares the code before the marker is written into it below; a marked code would no
      // longer equal the token's own.
      if (existing_has([&](const PrReading& x) { return x.msd == r.msd; })) keep = false;
    }
    if (!keep) {
      r.more_codes.reset();
      continue;
    }
    // The text is copied out before r.msd changes, and only the marker position differs from the
    // original code.
    char marked[lxt::msd_entry_size];
    std::memcpy(marked, msd, lxt::msd_letters);
    marked[lxt::msd_marker] = marker;
    marked[lxt::msd_letters] = 0;
    r.msd = MsdCode(marked);
    // kept never passes i, so the target slot has already been examined. The test avoids moving a
    // reading onto itself.
    if (i != kept) readings[kept] = std::move(r);
    ++kept;
  }
  // The results start at readings[existing]; slots beyond this count hold leftovers.
  return kept - first;
}
