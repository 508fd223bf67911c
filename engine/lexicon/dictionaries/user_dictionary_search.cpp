// Searches of one user dictionary: replacements and attached texts, multi-word units,
// token patterns, word groups, the code map and the fuzzy readings of additional words.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <locale>
#include <optional>
#include <span>

#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/dictionaries/user_dictionary.hpp"

namespace {

using field = PrPodatkiBesedila::token_field;

// Case is folded with the "C" locale: only ASCII letters.
const std::locale& CLocale() { return std::locale::classic(); }

bool EqualIgnoringCase(const char* a, const char* b, std::size_t n) {
  return StrNICmpLocale(a, b, n, CLocale()) == 0;
}

// Tokens of one sentence of a text data.
struct sentence_tokens {
  int first = 0;
  int count = 0;
};

// Returns nullopt for an unknown sentence, a negative position or a first token outside the data.
// A position past the sentence's end is not refused here, so callers compare position plus their
// item count with the returned count.
std::optional<sentence_tokens> SentenceOf(const PrPodatkiBesedila& data, int sentence,
                                          int position) {
  if (sentence < 0 || sentence >= data.sentence_count || position < 0) return std::nullopt;
  sentence_tokens s{data.sentence(PrPodatkiBesedila::sentence_first_token)[sentence],
                    data.sentence(PrPodatkiBesedila::sentence_token_count)[sentence]};
  // A sentence that claims tokens beyond the data is cut to the data.
  if (s.first < 0 || s.first > data.token_count) return std::nullopt;
  // With 10 tokens in the data, a sentence starting at token 8 that claims 5 is cut to 2.
  s.count = std::clamp(s.count, 0, data.token_count - s.first);
  return s;
}

// The readings of a token.
std::span<const PrReading> ReadingsOf(const PrPodatkiBesedila& data, int token) {
  const int first = data.token(field::token_first_reading)[token];
  const int count = data.token(field::token_reading_count)[token];
  const auto all = data.readings();
  // Bad reading numbers give an empty span, so callers loop zero times instead of checking. A
  // count that runs past the array is cut to its end.
  if (first < 0 || count <= 0 || static_cast<std::size_t>(first) >= all.size()) return {};
  return all.subspan(
      static_cast<std::size_t>(first),
      std::min(static_cast<std::size_t>(count), all.size() - static_cast<std::size_t>(first)));
}

// How an MSD prefix pattern meets an MSD string: 1 it reaches its "*" (accepted), -1 a
// letter differs first, 0 it ends without a "*".
int MatchMsdPrefix(const char* pattern, const char* msd) {
  // "P*" against "Ppnsei" passes the "P" and returns 1 at the "*". "?o*" lets "?" take the "P",
  // then "o" meets "p" and gives -1. An MSD that ends before the pattern also gives -1, even under
  // a "?".
  for (std::size_t i = 0;; ++i) {
    if (pattern[i] == '*') return 1;
    if (pattern[i] == '\0') return 0;
    if (msd[i] == '\0' || (pattern[i] != '?' && pattern[i] != msd[i])) return -1;
  }
}

bool IsLetter(const char* c) {
  const int n = CharLength(c);
  return n > 0 && CountIfAllLetters(c, n) == 1;
}

// The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined, and
// makes the result usable as an index into additional_index_.
int Lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

// A plain ASCII letter against the same letter with caron ("c" and "&ccaron;").
bool CaronPair(const char* plain, int plain_length, const char* caron, int caron_length) {
  // Eight bytes are "&", the letter and the six of "caron;", so after the length check the fixed
  // offsets 1 and 2 stay inside the character.
  return plain_length == 1 && caron_length == 8 && caron[0] == '&' &&
         std::isalpha(static_cast<unsigned char>(plain[0])) && Lower(caron[1]) == Lower(plain[0]) &&
         std::strncmp(caron + 2, "caron;", 6) == 0;
}

// The additional-word distance: a weighted edit distance in tenths between the text from a
// token's start and a word, measured at the ends of the text's words.
class word_distance {
 public:
  struct result {
    int distance = -1;  // best distance at a word end; -1 for none
    int length = 0;     // bytes of the text it covers
    int limit = 0;
  };

  // Keeps one row of the edit table per text character, where cell j is the cost of turning the
  // text read so far into the first j word characters. The last cell is taken as a candidate only
  // where a word of the text ends, and the best such end gives distance and length.
  static result Measure(const char* word, const char* text) {
    std::vector<std::pair<int, int>> chars;  // offset and length of each word character
    int blanks = 0;
    for (int at = 0; word[at] != '\0';) {
      const int n = std::max(CharLength(word + at), 1);
      chars.emplace_back(at, n);
      if (word[at] == ' ') ++blanks;
      at += n;
    }
    const int m = static_cast<int>(chars.size());
    result r;
    // The limit is exclusive. Up to 3 characters only an exact match passes, up to 6 a single cost
    // of 1, and longer words also one cost of 9. "Novakova ulica" has 14 characters and one blank,
    // so its limit is 11 + 3 = 14.
    r.limit = (m <= 3 ? 1 : m <= 6 ? 2 : 11) + 3 * blanks;
    if (m >= 100) {
      // Long words are not worth a table: the text must spell them out.
      const std::size_t n = std::strlen(word);
      if (std::strlen(text) >= n && EqualIgnoringCase(text, word, n)) {
        r.distance = 0;
        r.length = static_cast<int>(n);
      }
      return r;
    }
    const bool final_e =
        m > 0 && chars.back().second == 1 && Lower(word[chars.back().first]) == 'e';

    std::vector<int> d(static_cast<std::size_t>(m) + 1), e(d.size());
    // Before any text is read, reaching word character j means that j characters are missing, at
    // 10 each.
    for (int j = 0; j <= m; ++j) d[static_cast<std::size_t>(j)] = 10 * j;
    // This is the cost of missing the whole word. A first text end that costs more is refused, and
    // best_length stays -1.
    int best = 10 * m;
    int best_length = -1;
    for (int at = 0, consumed = 0; text[at] != '\0'; ++consumed) {
      int n = std::max(CharLength(text + at), 1);
      // Against a word ending in "e", a final "am" or "ami" of the text is one character.
      const bool ending = final_e && (FinalGroup(text + at, "ami") || FinalGroup(text + at, "am"));
      // At most one of the two groups can match, because a letter after "am" rules it out as
      // final. The group is then consumed as one step of 3 or 2 bytes.
      if (ending) n = FinalGroup(text + at, "ami") ? 3 : 2;
      const int next = at + n;
      const bool text_final = !IsLetter(text + next);
      e[0] = d[0] + 10;
      for (int j = 1; j <= m; ++j) {
        const auto [wo, wn] = chars[static_cast<std::size_t>(j - 1)];
        // The group costs 1 only against the word's last character, its "e". "Mirjam" against
        // "Mirje" is thus 0 for "Mirj" plus 1 for "am", which is below the limit 2.
        const int swap = ending ? (j == m ? 1 : 9)
                                : Substitution(text + at, n, word + wo, wn, j == m, text_final);
        const auto uj = static_cast<std::size_t>(j);
        // The three ways into a cell are an extra text character at 9, a missing word character at
        // 10, and a pairing at the cost of swap.
        e[uj] = std::min({d[uj] + 9, e[uj - 1] + 10, d[uj - 1] + swap});
      }
      d.swap(e);
      at = next;
      const int full = d[static_cast<std::size_t>(m)];
      if (text_final) {
        // A word end worse than the one before stops the search, so the text grows only while
        // further words help. On a tie the longer text wins.
        if (full > best) break;
        best = full;
        best_length = next;
        if (full == 0) break;
      }
      // Costs are never negative, so the smallest cell of a row cannot fall later. Once no cell is
      // under the limit, no longer text can be accepted, while an end already found is kept.
      if (std::all_of(d.begin(), d.end(), [&](int v) { return v >= r.limit; })) break;
      // This stop matters only for limits above 18, such as 11 + 3 * 3 = 20 for a long word with
      // three blanks. It waits for the third text character.
      if (consumed >= 2 && std::all_of(d.begin(), d.end(), [](int v) { return v > 17; })) break;
    }
    if (best_length >= 0) {
      r.distance = best;
      r.length = best_length;
    }
    return r;
  }

 private:
  // Whether the text starts with `group` (ASCII case folded) and a word ends after it.
  static bool FinalGroup(const char* text, const char* group) {
    // The character after the group is looked at only once the group has matched, so text + n
    // cannot lie beyond the text's NUL.
    const std::size_t n = std::strlen(group);
    return EqualIgnoringCase(text, group, n) && !IsLetter(text + n);
  }

  static int Substitution(const char* t, int tn, const char* w, int wn, bool word_final,
                          bool text_final) {
    // The cheap cases come first, and all others cost 9. A final "a" may be "e", "i" or "o" for 1
    // only if both word and text end there: "Novakove ulica" pays 9 for its "e", since the word
    // goes on after that "a".
    if (tn == wn && EqualIgnoringCase(t, w, static_cast<std::size_t>(tn))) return 0;
    if (CaronPair(t, tn, w, wn) || CaronPair(w, wn, t, tn)) return 1;
    if (word_final && text_final && wn == 1 && tn == 1 && Lower(w[0]) == 'a' &&
        (Lower(t[0]) == 'e' || Lower(t[0]) == 'i' || Lower(t[0]) == 'o')) {
      return 1;
    }
    return 9;
  }
};

}  // namespace

// Scans in list order, so the first of several equal words wins. It takes no lock itself: the
// callers hold tables_ while they call it and while they use the index.
int PrUporabniskiSlovar::IndexOf(const std::vector<text_pair>& list, std::string_view word) const {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const char* w = Text(list[i].word);
    if (w && word == w) return static_cast<int>(i);
  }
  return -1;
}

bool PrUporabniskiSlovar::FindReplacement(std::string_view word, std::string& out) const {
  std::shared_lock lock(tables_);
  const int at = IndexOf(replacements_, word);
  if (at < 0) return false;
  const char* r = Text(replacements_[static_cast<std::size_t>(at)].text);
  // A replacement without a text still counts as found and gives an empty string, unlike
  // FindWordText, which reports such an entry as not found. On a miss `out` keeps its old value.
  out = r ? r : "";
  return true;
}

bool PrUporabniskiSlovar::FindWordText(std::string_view word, std::string& out) const {
  std::shared_lock lock(tables_);
  const int at = IndexOf(word_texts_, word);
  const char* t = at < 0 ? nullptr : Text(word_texts_[static_cast<std::size_t>(at)].text);
  if (!t) return false;
  out = t;
  return true;
}

bool PrUporabniskiSlovar::FindEntryText(std::int32_t entry, lxt::msd_code msd,
                                        std::string& out) const {
  if (entry == 0) return false;
  std::shared_lock lock(tables_);
  for (const auto& e : entry_texts_) {
    // An entry stored with MSD -1 fits any MSD. The first entry that fits decides, so if it has no
    // text the search fails without trying later ones.
    if (e.entry == entry && (e.msd == -1 || static_cast<lxt::msd_code>(e.msd) == msd)) {
      const char* t = Text(e.text);
      if (!t) return false;
      out = t;
      return true;
    }
  }
  return false;
}

// Tries the units in table order and returns the token count of the first whose pairs all find a
// reading, or 0. `lemma` and `msd` are written only on a match.
int PrUporabniskiSlovar::MatchUnit(const PrPodatkiBesedila& data, int sentence, int position,
                                   PrZbirka0& collection, std::string& lemma,
                                   std::array<char, 20>& msd) const {
  const auto s = SentenceOf(data, sentence, position);
  if (!s) return 0;
  std::shared_lock lock(tables_);
  for (const auto& u : units_) {
    if (u.tokens <= 0 || position + u.tokens > s->count) continue;
    // Per unit token, the first matching noun reading's MSD (for the unit's 9th letter).
    std::array<const char*, kUnitTokens> noun{};
    bool all = true;
    for (int i = 0; all && i < u.tokens; ++i) {
      const auto entry = u.pairs[static_cast<std::size_t>(2 * i)];
      const auto code = u.pairs[static_cast<std::size_t>(2 * i + 1)];
      bool found = false;
      for (const auto& r : ReadingsOf(data, s->first + position + i)) {
        // A pair whose entry is 0 matches no reading, so one such pair keeps its whole unit from
        // matching.
        if (entry == 0 || r.entry != entry) continue;
        // A code of -1 takes any MSD. Otherwise only the bits under the mask are compared, so the
        // other bits of the reading's code do not matter.
        if (code != -1 && (r.msd & lxt::msd_offset_mask) != static_cast<lxt::msd_code>(code))
          continue;
        found = true;
        const char* m = collection.MsdString(r.msd);
        // The loop goes on after the first match, because a later matching reading may be the noun
        // that the ninth letter is taken from.
        if (!noun[static_cast<std::size_t>(i)] && m[0] == 'S')
          noun[static_cast<std::size_t>(i)] = m;
      }
      all = found;
    }
    if (!all) continue;
    // Filling first leaves "-" in each place that a shorter unit text does not cover, and the last
    // byte ends the string.
    msd.fill('-');
    msd.back() = '\0';
    if (const char* t = Text(u.msd_text)) {
      std::memcpy(msd.data(), t, std::min(std::strlen(t), lxt::msd_letters));
    }
    if (msd[0] == 'S') {
      // The first token's noun reading is preferred, then the last token's. If neither has one,
      // the letter from the unit's own text stays.
      const char* from = noun[0] ? noun[0] : noun[static_cast<std::size_t>(u.tokens - 1)];
      if (from) msd[8] = from[8];
    }
    const char* l = Text(u.lemma);
    lemma = l ? l : "";
    return u.tokens;
  }
  return 0;
}

// Returns the code count of the first pattern that fits, with `item_count` telling how many items
// it has. The code pointers lead into this dictionary's own arrays and are not copies, so they
// hold only while its tables stay unchanged.
int PrUporabniskiSlovar::MatchPattern(const char* text, const PrPodatkiBesedila& data, int sentence,
                                      int position, PrZbirka0& collection,
                                      const std::int32_t** kinds, const std::int32_t** digits,
                                      const std::uint32_t** codes, int* item_count) const {
  if (item_count) *item_count = 0;
  const auto s = SentenceOf(data, sentence, position);
  if (!s || text == nullptr) return 0;
  const auto start = data.token(field::token_start);
  const auto length = data.token(field::token_length);
  std::shared_lock lock(tables_);
  for (const auto& p : patterns_) {
    if (position + p.item_count > s->count) continue;
    bool matched = true;
    int shift = 0;
    for (int j = 0; matched && j < p.item_count; ++j) {
      const auto item = static_cast<std::size_t>(p.first_item + j);
      const char* t = Text(item_texts_[item]);
      if (!t) {
        matched = false;
        break;
      }
      // "+" ties the pattern to the sentence's first token. It is stripped and the rest is handled
      // as a normal item, so "+*G*" works too, while a lone "+" stays a plain word.
      if (j == 0 && t[0] == '+' && t[1] != '\0') {
        ++t;
        if (position != 0) {
          matched = false;
          break;
        }
      }
      if (t[0] == '*') {
        if (t[1] == '\0') continue;
        // With "*!" the first reading that is not switched off and differs in a letter fails the
        // item. Without it, one accepted reading among all is enough.
        const bool strict = t[1] == '!';
        const char* prefix = t + (strict ? 2 : 1);
        bool accepted = false;
        for (const auto& r : ReadingsOf(data, s->first + position + j)) {
          if (r.switched_off()) continue;
          const int m = MatchMsdPrefix(prefix, collection.MsdString(r.msd));
          if (m > 0) {
            accepted = true;
            break;
          }
          if (m < 0 && strict) break;
        }
        matched = accepted;
        continue;
      }
      // Word items skip a token that starts where the one before it starts (a token split
      // off inside another).
      const int here = s->first + position + j;
      // For tokens at 0, 0 and 6, item 1 finds token 1 starting where token 0 does, so shift
      // becomes 1 and the item is compared with token 2. The shift stays for the later word items,
      // but MSD items do not use it.
      if (j > 0 && start[here] == start[here - 1]) ++shift;
      const int index = position + j + shift;
      // The earlier length check did not count the shift, so the index can still pass the
      // sentence's end.
      if (index >= s->count) {
        matched = false;
        break;
      }
      const int token = s->first + index;
      const std::size_t n = std::strlen(t);
      const char* at = text + start[token];
      matched = static_cast<std::size_t>(length[token]) == n &&
                (item_exact_[item] ? std::memcmp(at, t, n) == 0 : EqualIgnoringCase(at, t, n));
    }
    if (!matched) continue;
    // Kinds, digits and codes are parallel arrays, so one offset serves all three.
    const auto c = static_cast<std::size_t>(p.first_code);
    if (kinds) *kinds = code_kinds_.data() + c;
    if (digits) *digits = code_digits_.data() + c;
    if (codes) *codes = codes_.data() + c;
    if (item_count) *item_count = p.item_count;
    return p.code_count;
  }
  return 0;
}

int PrUporabniskiSlovar::WordGroups(const PrWordGroup** groups) const {
  std::shared_lock lock(tables_);
  // The caller gets a pointer to the dictionary's own groups, or null when there are none, and
  // must not use it after the tables change.
  if (groups) *groups = groups_.empty() ? nullptr : groups_.data();
  return static_cast<int>(groups_.size());
}

std::uint32_t PrUporabniskiSlovar::MapCode(std::uint32_t key) const {
  std::shared_lock lock(tables_);
  for (const auto& e : code_map_) {
    if (e.key == key) return e.value;
  }
  // A missing key gives 0, which looks the same as a key stored with the value 0.
  return 0;
}

bool PrUporabniskiSlovar::AdditionalWord(std::uint32_t number, std::string& out) const {
  std::shared_lock lock(tables_);
  if (number >= additional_.size()) return false;
  const char* w = Text(additional_[number].word);
  if (!w) return false;
  out = w;
  return true;
}

// Writes the new readings behind the first data.reading_count ones and returns how many, but
// leaves reading_count itself unchanged. The caller finds them from that index on.
int PrUporabniskiSlovar::AdditionalReadings(int token, PrPodatkiBesedila& data,
                                            const char* text) const {
  if (text == nullptr || token < 0 || token >= data.token_count) return 0;
  const auto start = data.token(field::token_start);
  const auto length = data.token(field::token_length);
  const char* from = text + start[token];
  if (*from == '\0') return 0;
  auto readings = data.readings();
  int added = 0;
  std::shared_lock lock(tables_);
  // Only words whose first byte folds to the text's can agree in their first character.
  for (const std::uint32_t number : additional_index_[static_cast<std::size_t>(Lower(*from))]) {
    const additional_word& a = additional_[number];
    const char* word = Text(a.word);
    if (!word || *word == '\0') continue;
    // Compares the whole first character, which may be several bytes long, as in "&scaron;", where
    // the index has seen only the "&".
    if (!EqualIgnoringCase(word, from, static_cast<std::size_t>(CharLength(word)))) continue;
    const auto r = word_distance::Measure(word, from);
    if (r.distance < 0 || r.distance >= r.limit) continue;
    // The measured text must end where a token ends.
    const int end = start[token] + r.length;
    // "Novakova ulica" covers 14 bytes. Its second token starts at 9 with length 5 and ends at 14,
    // so the span is 2. Without such a token the word is dropped.
    int span = 0;
    for (int u = token; u < data.token_count && start[u] < end; ++u) {
      if (start[u] + length[u] == end) {
        span = u - token + 1;
        break;
      }
    }
    if (span == 0) continue;
    const std::size_t slot = static_cast<std::size_t>(data.reading_count + added);
    // When the array is full no later word would fit either, so the search ends with the readings
    // added so far.
    if (data.reading_count < 0 || slot >= readings.size()) break;
    PrReading& out = readings[slot];
    out = PrReading();
    out.entry = static_cast<std::int32_t>(lxt::collection::kAdditionalWordCode + number);
    // Distance 0 takes the plain MSD, 1 to 8 the "c" variant, so two cheap differences still count
    // as "c", and 9 or more the "n" variant.
    out.msd = r.distance == 0 ? a.msd : r.distance < 9 ? a.msd_c : a.msd_n;
    out.span = span;
    ++added;
  }
  return added;
}
