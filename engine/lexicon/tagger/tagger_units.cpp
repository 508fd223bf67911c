// Readings that cover several tokens (hyphenated words, numeral and unit, dates, "ni" with a
// form of "biti", hyphen compounds, separated prefixes, the collection's multi-word units)
// and the two rules that split a token (compound prefixes, fused forms).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/tagger/tagger_loop.hpp"
#include "vantil/parser/string_compare.hpp"
#include "vantil/strings.hpp"

namespace {

using lxt::tagging::JoinForm;
using std::string_view;

// Compares ASCII codes directly, so the result depends neither on the locale nor on whether char
// is signed.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// An empty string is not a number; all_of alone would return true for it.
bool AllDigits(string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit); }
// Index 18 holds the marker, the last character of an MSD. Only "-", "a" and "b" pass, so a
// reading with another marker is not used to build a joined form.
bool Plain(const char* msd) { return msd[18] == '-' || msd[18] == 'a' || msd[18] == 'b'; }
bool In(char c, string_view set) { return c != 0 && set.find(c) != string_view::npos; }

// Ligatures, soft hyphens and typographic apostrophes of a joined form.
void NormaliseJoined(char* s) {
  // Works in place: each replacement is shorter than its reference, so the write position o never
  // overtakes the read position p. For instance, "&filig;" moves p by 7 and o by 2.
  char* o = s;
  for (const char* p = s; *p;) {
    const string_view rest(p);
    bool replaced = false;
    for (const auto& [ref, as] : {std::pair<string_view, string_view>{"&filig;", "fi"},
                                  {"&aelig;", "ae"},
                                  {"&oelig;", "oe"},
                                  {"&shy;", ""},
                                  {"&rsquo;", "'"}}) {
      if (rest.starts_with(ref)) {
        std::memcpy(o, as.data(), as.size());
        o += as.size();
        p += ref.size();
        replaced = true;
        break;
      }
    }
    // Text that starts none of the listed references is copied byte by byte, so other references
    // pass through unchanged.
    if (!replaced) *o++ = *p++;
  }
  *o = 0;
}

}  // namespace

// Hyphenated word: the form, "-" and the word after it.
void PrOznacevalnik1::text_loop::HyphenatedWord() {
  // Needs a middle token that starts with "-" and a word after it. The joined form, such as "a-b",
  // is looked up as a whole, and its readings are given to the first token.
  if (!Exists(tok + 2) || Type(tok + 1) == 0 || !Text(tok + 1).starts_with("-") || !IsWord(tok + 2))
    return;
  form_buffer joined{};
  if (!JoinForm(joined.data(), joined.size(), form.data(), "-", Text(tok + 2)) ||
      std::strlen(joined.data()) > static_cast<std::size_t>(longest_form))
    return;
  auto [at, n] = Analyse(joined.data(), analyse_lexicon, NextChar(tok + 2), PreviousChar(tok));
  // The reading now also covers the hyphen and the second word, so a span of 1 becomes 3.
  for (int i = at; i < at + n; ++i) Reading(i).span += 2;
  // Second try, made only when the hyphenated form has no readings. The 10 characters compared are
  // the whole of "&ccaron;im", so a form that merely begins with it qualifies too. The two words
  // are then joined without the hyphen, which makes the form shorter, so the length check above
  // still holds.
  if (n == 0 && vantil::strnicmp_ascii(form.data(), "&ccaron;im", 10) == 0) {
    JoinForm(joined.data(), joined.size(), form.data(), Text(tok + 2));
    std::tie(at, n) = Analyse(joined.data(), analyse_lexicon, NextChar(tok + 2), PreviousChar(tok));
    for (int i = at; i < at + n; ++i) {
      Reading(i).span += 2;
      // "V" records that the reading was found by leaving out the hyphen.
      Mark(Reading(i), 'V');
    }
  }
}

// Numeral and unit: unit readings of the next word (or the one after a hyphen) taken over
// by a numeral in digits.
void PrOznacevalnik1::text_loop::NumeralAndUnit() {
  // Looks for the first reading of the token that has the required numeral MSD and covers this
  // token alone; without one there is nothing to do.
  const PrReading* numeral = nullptr;
  for (int i = First(tok); i < First(tok) + Count(tok); ++i) {
    const char* m = Msd(Reading(i));
    if (m[0] == 'K' && m[1] == 'g' && m[2] == 'z' && m[4] == 'i' && In(m[5], "ab") &&
        Reading(i).span == 1) {
      numeral = &Reading(i);
      break;
    }
  }
  if (!numeral || !Exists(tok + 1) || Count(tok + 1) == 0) return;
  const bool hyphen =
      std::any_of(Readings() + First(tok + 1), Readings() + First(tok + 1) + Count(tok + 1),
                  [&](const PrReading& r) { return string_view(Msd(r)).starts_with("Ie"); });
  int target = tok + 1;
  int extra = 1;
  // Across a hyphen only a numeral with "a" at index 5 qualifies, and the unit is then taken from
  // the token after the hyphen.
  if (hyphen) {
    if (Msd(*numeral)[5] != 'a' || !Exists(tok + 2)) return;
    target = tok + 2;
    extra = 2;
  }
  for (int i = First(target); i < First(target) + Count(target) && Room() > 0; ++i) {
    const PrReading& unit = Reading(i);
    // Only readings marked "M" that cover a single token are taken over.
    if (Msd(unit)[18] != 'M' || unit.span != 1) continue;
    // The first free slot of the list; the loop condition has checked that there is room for it.
    // The unit token keeps its own reading, and the copy spans 2 tokens, or 3 with a hyphen
    // between.
    PrReading& copy = Reading(d.reading_count);
    copy = unit;
    copy.span = 1 + extra;
    Append(1);
  }
}

// Compound prefix split: an unknown word that is a prefix (adjective, measure adverb,
// preposition, numeral) and a known word.
int PrOznacevalnik1::text_loop::CompoundSplit() {
  // Tries ever longer prefixes and takes the first cut where both the prefix and the rest keep
  // readings. Returns 1, the number of tokens added, or 0 with the tokens unchanged.
  const string_view s = Text(tok);
  const int length = static_cast<int>(s.size());
  int p = CharLength(s.data());
  if (p <= 0 || p >= length) return 0;
  bool adjective = false, adverb = false, preposition = false, numeral = false;
  char adverb_degree = '-';
  form_buffer prefix{};
  // At least two bytes, a hyphen included, must remain after the prefix.
  while (length - p >= 2) {
    std::memcpy(prefix.data(), s.data(), static_cast<std::size_t>(p));
    prefix[static_cast<std::size_t>(p)] = 0;
    const bool hyphen = s[static_cast<std::size_t>(p)] == '-';
    const bool ultra = vantil::stricmp(prefix.data(), "ultra") == 0;
    // The filter does two jobs: it keeps the readings that may act as a prefix, and it records
    // their kinds in the flags that later decide which readings of the rest fit.
    const auto [at, kept] = AnalyseAndFilter(
        prefix.data(), analyse_part, s[static_cast<std::size_t>(p)], PreviousChar(tok),
        [&](PrReading& r) {
          const char* m = Msd(r);
          const char marker = m[18];
          // For "ultra" an R reading counts only if it carries the marker "P".
          if (m[0] == 'R' && ultra && marker != 'P') return false;
          // Before a hyphen only readings marked "J" stay. Otherwise the marker "P", a
          // preposition, an "Rm" adverb or a "Kg" numeral with "a" at index 5 will do.
          const bool stays = hyphen
                                 ? marker == 'J'
                                 : marker == 'P' || m[0] == 'D' || (m[0] == 'R' && m[1] == 'm') ||
                                       (m[0] == 'K' && m[1] == 'g' && m[5] == 'a');
          if (!stays) return false;
          if (m[0] == 'P') adjective = true;
          if (m[0] == 'R' && m[1] == 'm') {
            adverb = true;
            adverb_degree = m[5];
          }
          if (m[0] == 'D') preposition = true;
          if (m[0] == 'K') numeral = true;
          // This changes the MSD code of the reading, so the marker was copied beforehand. "P" and
          // "J" have served their purpose and are cleared to "-"; the other prefixes are marked
          // "Q".
          Mark(r, marker == 'P' || marker == 'J' ? '-' : 'Q');
          return true;
        });
    if (kept > 0) {
      // Skips the hyphen, which is not part of the word to be looked up but is still passed to the
      // analysis as the preceding character.
      const std::size_t rest_at = static_cast<std::size_t>(p) + (hyphen ? 1 : 0);
      form_buffer rest{};
      JoinForm(rest.data(), rest.size(), s.substr(rest_at), {});
      d.reading_count = at + kept;  // the prefix readings stay while the rest is analysed
      const auto [rest_first, rest_kept] = AnalyseAndFilter(
          rest.data(), analyse_lexicon, NextChar(tok), s[rest_at - 1], [&](PrReading& r) {
            const char* m = Msd(r);
            // Pairs the rest with the prefix: an adverb with R or P whose degree at index 2
            // agrees, unless the adverb has none; an adjective with "So"; a preposition with Z; a
            // numeral with P or S.
            return (adverb && (m[0] == 'R' || m[0] == 'P') &&
                    (adverb_degree == '-' || adverb_degree == m[2])) ||
                   (adjective && m[0] == 'S' && m[1] == 'o') || (preposition && m[0] == 'Z') ||
                   (numeral && (m[0] == 'P' || m[0] == 'S'));
          });
      // The token is inserted last, when both halves have readings, so a failed attempt never
      // changes the token list.
      if (rest_kept > 0 && d.InsertTokens(tok, 1) == stage_result::success) {
        // A token at 100 with length 12 and p = 4 becomes 100 with length 4 and 104 with length 8.
        // A hyphen at the cut belongs to the second token.
        d.token(PrPodatkiBesedila::token_start)[tok + 1] = Start(tok) + p;
        d.token(PrPodatkiBesedila::token_length)[tok + 1] = length - p;
        d.token(PrPodatkiBesedila::token_length)[tok] = p;
        First(tok) = at;
        Count(tok) = kept;
        First(tok + 1) = rest_first;
        Count(tok + 1) = rest_kept;
        // The readings of the prefix and of the rest are now in use, so the list ends after the
        // latter.
        d.reading_count = rest_first + rest_kept;
        return 1;
      }
      // Rows beyond reading_count are not cleared by lowering the count, so their more_codes are
      // released by hand before the rows are given up.
      for (int i = rest_first; i < rest_first + rest_kept; ++i) Reading(i).more_codes.reset();
      d.reading_count = at;
    }
    for (int i = at; i < at + kept; ++i) Reading(i).more_codes.reset();
    // Advances by a whole character as CharLength measures it, and stops the search if it reports
    // no progress.
    const int next = CharLength(s.data() + p);
    if (next <= 0) break;
    p += next;
  }
  return 0;
}

// Fused forms: the token becomes as many tokens as the form has parts.
int PrOznacevalnik1::text_loop::FusedFormSplit() {
  // Returns the number of tokens added. Room for 12 variants; the number found is cut to that
  // below, so later variants are ignored.
  std::array<PrFusedForm, 12> records;
  const int found =
      c.SplitFusedForm(form.data(), records.data(), Readings() + First(tok), Count(tok));
  const int variants = std::min(found, static_cast<int>(records.size()));
  if (variants <= 0) return 0;
  int parts = 0;
  for (int v = 0; v < variants; ++v)
    parts = std::max(parts, records[static_cast<std::size_t>(v)].part_count);
  parts = std::min(parts, static_cast<int>(PrFusedForm{}.parts.size()));
  if (parts < 1) return 0;
  // All new tokens are inserted at once, before any reading is changed, so a failure leaves
  // everything as it was.
  if (parts > 1 && d.InsertTokens(tok, parts - 1) != stage_result::success) return 0;
  // Existing readings describe the whole fused form, so they are widened over all its parts: with
  // 3 parts a span of 1 becomes 3. The search for "#" parts below relies on this to tell them from
  // readings of single parts.
  for (int i = First(tok); i < First(tok) + Count(tok); ++i) Reading(i).span += parts - 1;

  for (int j = 0; j < parts; ++j) {
    const int u = tok + j;
    // A token without readings yet starts its list at the current end.
    if (Count(u) == 0) First(u) = d.reading_count;
    for (int v = 0; v < variants && Room() > 0; ++v) {
      const PrFusedForm& record = records[static_cast<std::size_t>(v)];
      // Variants may differ in length; a shorter one has nothing to add to the later tokens.
      if (j >= record.part_count) continue;
      const char* part = record.parts[static_cast<std::size_t>(j)].data();
      const lxt::msd_code part_msd = record.part_msds[static_cast<std::size_t>(j)];
      const int at = d.reading_count;
      int n = 0;
      // A part such as "#12" names entry 12 instead of giving a word. The widened reading with
      // that entry is copied, narrowed to one token and given the MSD of the part.
      if (part[0] == '#') {
        // The part is the entry of one of the token's readings.
        const long entry = std::strtol(part + 1, nullptr, 10);
        for (int i = First(tok); i < First(tok) + Count(tok); ++i) {
          if (Reading(i).span > 1 && Reading(i).entry == entry) {
            PrReading& copy = Reading(at);
            copy = Reading(i);
            copy.span = 1;
            copy.msd = part_msd;
            n = 1;
            break;
          }
        }
      } else {
        n = tagger.AnalyseWord(part, Readings() + at, Room(), analyse_lexicon, 0, 0, 0, 0, 0,
                               nullptr);
      }
      // Only the first part is marked, and only if the record has a nonzero kind.
      const char marker = j != 0 || record.kind == 0 ? 0
                          : record.kind == 2         ? 'E'
                          : record.kind == 3         ? 'd'
                                                     : 'Q';
      // Marked before they are compared, so that rows sharing a marked first part give it once.
      n = Filter(at, n, [&](PrReading& r) {
        // A part MSD of 0 accepts every reading; otherwise the reading must match it.
        if (part_msd != 0 && c.MsdMatches(r.msd, part_msd) == 0) return false;
        if (marker != 0) Mark(r, marker);
        // Drops a reading the token already has, which happens when variants share a part.
        return std::none_of(Readings() + First(u), Readings() + First(u) + Count(u),
                            [&](const PrReading& x) {
                              return x.entry == r.entry && x.msd == r.msd && x.span == r.span;
                            });
      });
      Give(u, n, false);
    }
  }
  return parts - 1;
}

// Hyphen compounds: a word, an adjacent "-" and an adjacent word written as one word.
void PrOznacevalnik1::text_loop::HyphenCompound() {
  if (!Exists(tok + 2) || Type(tok + 1) == 0 || Text(tok + 1) != "-" || !IsWord(tok + 2) ||
      !Adjacent(tok, tok + 1) || !Adjacent(tok + 1, tok + 2) ||
      Length(tok) + 1 + Length(tok + 2) > longest_form) {
    return;
  }
  // Joins the two words without the hyphen and keeps readings that agree with those of the second
  // word.
  form_buffer copy{};
  JoinForm(copy.data(), copy.size(), Text(tok), "-", Text(tok + 2));
  // Forms starting with "le-" keep their hyphen and are looked up with it.
  const bool le = StrNICmpLocale(copy.data(), "le-", 3, locale) == 0;
  if (!le) {
    const string_view joined = copy.data();
    // Exactly one hyphen may occur, so words that contain one of their own are left alone.
    if (std::count(joined.begin(), joined.end(), '-') != 1) return;
    const auto h = joined.find('-');
    // The length moved includes the terminating zero: for "abc-de", h is 3 and the 3 bytes "de"
    // plus zero move one place left.
    std::memmove(copy.data() + h, copy.data() + h + 1, joined.size() - h);
  }
  NormaliseJoined(copy.data());
  const string_view joined = copy.data();
  if (std::any_of(joined.begin(), joined.end(), IsDigit)) return;
  // A reading over more than two tokens means that the hyphenated form has already been
  // recognised, so no compound is added.
  if (std::any_of(Readings() + First(tok), Readings() + First(tok) + Count(tok),
                  [](const PrReading& r) { return r.span > 2; })) {
    return;
  }
  // Matches by its first 23 characters, so longer forms are covered too; the filter then refuses
  // every reading.
  const bool ignored = StrNICmpLocale(copy.data(), "kulturnoumetni&scaron;k", 23, locale) == 0;
  const PrReading* second = Readings() + First(tok + 2);
  const int second_count = Count(tok + 2);
  const auto [at, kept] = AnalyseAndFilter(
      copy.data(), analyse_full, NextChar(tok + 2), PreviousChar(tok), [&](PrReading& r) {
        const char* m = Msd(r);
        if (ignored || !Plain(m)) return false;
        const bool same = std::any_of(second, second + second_count,
                                      [&](const PrReading& x) { return x.msd == r.msd; });
        // The MSD must equal one of the second word's, compared before marking changes it. The
        // exception is an adverb with "r" or "c" at index 1 and "o" at index 2.
        if (!same && !(m[0] == 'R' && In(m[1], "rc") && m[2] == 'o')) return false;
        r.span += 2;
        if (!le) Mark(r, 'V');
        return true;
      });
  (void)at;
  Append(kept);
}

// Prefixes written apart: "pre lep", "naj boljši", "malo kdo", "ne lep".
void PrOznacevalnik1::text_loop::SeparatedPrefixes() {
  if (!IsWord(tok + 1)) return;
  const string_view f = form.data();
  const string_view next = Text(tok + 1);
  // Joins prefix and next word without a space, keeps the plain readings the given test accepts,
  // marks them "L" and widens them by one token. Nothing is added when the joined form cannot be
  // built.
  auto join = [&](auto&& accepts) {
    form_buffer joined{};
    if (!JoinForm(joined.data(), joined.size(), f, next)) return;
    const auto [at, kept] = AnalyseAndFilter(joined.data(), analyse_full, NextChar(tok + 1),
                                             PreviousChar(tok), [&](PrReading& r) {
                                               const char* m = Msd(r);
                                               if (!Plain(m) || !accepts(m)) return false;
                                               Mark(r, 'L');
                                               ++r.span;
                                               return true;
                                             });
    (void)at;
    Append(kept);
  };
  // Ignores case by the rules of the locale, unlike the exact comparisons with f in the other
  // branches.
  auto is_any = [&](std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return StrICmpLocale(f.data(), w, locale) == 0; });
  };
  // At most one branch runs. Each limits the word classes that may follow its prefix: "pre lep" is
  // looked up as "prelep" and needs an adjective or adverb with "e" at index 2. Sizes are in
  // bytes, so a character written as a reference counts with its full length.
  if (f == "pre") {
    join([](const char* m) { return (m[0] == 'P' || m[0] == 'R') && m[2] == 'e'; });
  } else if (next.size() > 3 &&
             is_any({"proti", "zunaj", "super", "tretje", "pra", "naj", "brez"})) {
    join([](const char* m) {
      return m[0] == 'P' || m[0] == 'S' || (m[0] == 'R' && In(m[1], "cn"));
    });
  } else if (f == "pod" && next.size() > 3) {
    join([](const char* m) { return m[0] == 'P'; });
  } else if (f == "pred" && next.size() > 3 && next != "o&ccaron;i") {
    join([](const char* m) { return m[0] == 'G' || (m[0] == 'P' && m[1] == 'd'); });
  } else if (f == "malo") {
    join([](const char* m) { return m[0] == 'Z' || (m[0] == 'R' && In(m[1], "acj")); });
  } else if ((f == "ve&ccaron;" || (Length(tok) == 2 && f.starts_with("ne"))) && next != "jih" &&
             next != "ne" && next != "ni" && next != "ji" && next != "je") {
    // The short words excluded above are not tried after these prefixes.
    join([](const char* m) { return m[0] == 'P' && m[1] != 'o'; });
  }
}

// Units of several tokens.
int PrOznacevalnik1::TagMultiTokenUnits(int t, PrPodatkiBesedila* data, const char* text) {
  // Writes the new readings behind those in use and returns their number. It does not advance
  // reading_count itself.
  if (!data || !text || !collection || t < 0 || t >= data->token_count) return 0;
  PrPodatkiBesedila& d = *data;
  const int base = d.reading_count;
  const int capacity = d.reading_capacity() - base;
  if (capacity <= 0) return 0;
  PrReading* out = d.readings().data() + base;
  auto start = [&](int u) { return d.token(PrPodatkiBesedila::token_start)[u]; };
  auto length = [&](int u) { return d.token(PrPodatkiBesedila::token_length)[u]; };
  auto type = [&](int u) { return d.token(PrPodatkiBesedila::token_type)[u]; };
  auto token_text = [&](int u) {
    return string_view(text + start(u), static_cast<std::size_t>(length(u)));
  };
  const int last = d.token_count - 1;

  const PrTokenArrays tokens = d.token_arrays();
  // Units from the collection come first; the rules below append after them and share the same
  // capacity.
  int n =
      collection->MultiWordUnits(d.token_count - t, d.readings().data(), tokens.first_reading + t,
                                 tokens.reading_count + t, out, capacity, t, tokens, text);
  auto add = [&](std::size_t fixed_index, int span) {
    // When the buffer is full the reading is dropped without notice.
    if (n >= capacity) return;
    // Resets the slot first, since it may still hold values from an earlier use.
    out[n] = PrReading{};
    out[n].msd = fixed_codes[fixed_index];
    out[n].span = span;
    ++n;
  };

  // Day, month and year as three tokens: "3." "5." "2024".
  auto day_or_month = [&](int u) {
    // Only the shape counts: one or two digits and a full stop, as in "3." or "12.".
    const auto s = token_text(u);
    return (s.size() == 2 || s.size() == 3) && s.back() == '.' &&
           AllDigits(s.substr(0, s.size() - 1));
  };
  // Dates are tried only if the collection found no unit here.
  if (n == 0 && t + 2 <= last && day_or_month(t) && day_or_month(t + 1) &&
      token_text(t + 2).size() == 4 && AllDigits(token_text(t + 2))) {
    add(lxt::tagging::fixed("Od"), 3);
  }

  // "ni" written apart from a form of "biti": the readings of the negated form.
  if (t + 1 <= last && (token_text(t) == "ni" || token_text(t) == "Ni")) {
    const auto second = token_text(t + 1);
    for (const char* form : {"so", "sta", "sem", "si", "sva", "smo", "ste"}) {
      // Token text is not zero-terminated, so the lengths must agree before that many characters
      // are compared.
      if (second.size() != std::strlen(form) ||
          vantil::strnicmp_ascii(second.data(), form, second.size()) != 0)
        continue;
      // The longest result, such as "nista", takes 5 characters and the terminating zero, so 8
      // bytes suffice.
      char negated[8] = "ni";
      std::strcat(negated, form);
      const int found = collection->LookupWord(negated, out + n, capacity - n, 0, 0);
      int kept = 0;
      for (int i = 0; i < found; ++i) {
        PrReading& r = out[n + i];
        const char* m = collection->MsdString(r.msd);
        // Only verb readings without a marker are kept; the others release their more_codes at
        // once.
        if (m[0] != 'G' || m[18] != '-') {
          r.more_codes.reset();
          continue;
        }
        r.msd = Marked(r.msd, 'n');
        r.span = 2;
        // Closes the gaps left by refused readings, and skips the move when a reading is already
        // in place.
        if (i != kept) out[n + kept] = std::move(r);
        ++kept;
      }
      n += kept;
      break;
    }
  }

  // Digits and a letter as two tokens: house numbers.
  if (t + 1 <= last && type(t) == 0 && type(t + 1) == 0 && length(t + 1) == 1 &&
      AllDigits(token_text(t))) {
    const char letter = text[start(t + 1)];
    // "12" followed by "b" gives "Ohc" over both tokens, and "B" gives "Ohd". Letters after f add
    // nothing.
    if (letter >= 'a' && letter <= 'f') add(lxt::tagging::fixed("Ohc"), 2);
    if (letter >= 'A' && letter <= 'F') add(lxt::tagging::fixed("Ohd"), 2);
  }
  return n;
}
