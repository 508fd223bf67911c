// The tagger's stage operation: every token of a block gets its readings, from the last
// token to the first, so that readings of a token may cover the tokens after it and tokens
// may be inserted after it.
#include "engine/lexicon/tagger/tagger_loop.hpp"

#include <algorithm>
#include <cstring>

#include "engine/frame/sgml_chars.hpp"
#include "engine/tokenizer/token_kinds.hpp"
#include "vantil/progress.hpp"
#include "vantil/strings.hpp"

namespace {

using lxt::tagging::JoinForm;
using std::string_view;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Each entry is what must follow "&" and one letter, so StripAccents can compare it with the text
// two characters past the ampersand.
constexpr string_view kAccents[] = {"acute;", "grave;", "circ;"};

// Punctuation tokens and the pseudo-words whose readings they take.
struct pseudo_words {
  string_view token;
  const char* first;
  const char* second;
};
// The first pseudo-word is looked up before the second, so for "-" the readings of "$vezaj"
// precede those of "$pomisljaj".
constexpr pseudo_words kPseudoWords[] = {
    {",", "$vejica", nullptr},          {"!", "$klicaj", nullptr},
    {"?", "$vprasaj", nullptr},         {"/", "$posevnica", nullptr},
    {"-", "$vezaj", "$pomisljaj"},      {"&amp;", "&amp;", nullptr},
    {"&dash;", "$vezaj", "$pomisljaj"}, {"&ndash;", "$vezaj", "$pomisljaj"},
    {"&mdash;", "$pomisljaj", nullptr}, {"&hyphen;", "$vezaj", nullptr}};

// Without a collection or settings the classic locale is used, so callers can take the reference
// without a check of their own.
const std::locale& LocaleOf(PrZbirka0* c) {
  return c && c->settings() ? c->settings()->locale : std::locale::classic();
}

// Copies `in` to `out` (room for in.size() + 1), NUL-terminated: ligatures spelt out, soft
// hyphens dropped, apostrophes made plain; with `full` also "`" as an apostrophe, "E"/"e"
// with a combining diaeresis as one letter and "&fracNN;" as "N/N".
void NormaliseForm(string_view in, char* out, bool full) {
  char* o = out;
  for (std::size_t i = 0; i < in.size();) {
    const string_view rest = in.substr(i);
    // Replaces one reference at the current position and moves both cursors. No replacement is
    // longer than what it stands for, which is why in.size() + 1 bytes are enough for the output.
    auto take = [&](string_view ref, string_view as) {
      if (!rest.starts_with(ref)) return false;
      std::memcpy(o, as.data(), as.size());
      o += as.size();
      i += ref.size();
      return true;
    };
    if (take("&filig;", "fi") || take("&aelig;", "ae") || take("&oelig;", "oe") ||
        take("&shy;", "") || take("&rsquo;", "'")) {
      continue;
    }
    // The letter and its combining mark are consumed together: 1 + 5 characters for "&Dot;" and 1
    // + 7 for "&#x308;", hence the steps of 6 and 8. Both spellings end as the same six-character
    // reference.
    if (full && (rest[0] == 'E' || rest[0] == 'e') &&
        (rest.substr(1).starts_with("&Dot;") || rest.substr(1).starts_with("&#x308;"))) {
      const string_view letter = rest[0] == 'E' ? "&Euml;" : "&euml;";
      std::memcpy(o, letter.data(), letter.size());
      o += letter.size();
      i += rest.substr(1).starts_with("&Dot;") ? 6 : 8;
      continue;
    }
    *o++ = full && rest[0] == '`' ? '\'' : rest[0];
    ++i;
  }
  *o = 0;
  const string_view f(out, static_cast<std::size_t>(o - out));
  // The test is on the whole normalised form, so "&frac12;" becomes "1/2" while "3&frac12;" keeps
  // its reference.
  if (full && f.size() == 8 && f.starts_with("&frac") && IsDigit(f[5]) && IsDigit(f[6]) &&
      f[7] == ';') {
    const char a = f[5], b = f[6];
    out[0] = a;
    out[1] = '/';
    out[2] = b;
    out[3] = 0;
  }
}

// Copies `in` with "&Xacute;", "&Xgrave;" and "&Xcirc;" as the bare letter X (not for C and
// c); true when anything changed.
bool StripAccents(const char* in, char* out) {
  bool changed = false;
  while (*in) {
    if (in[0] == '&' && in[1] != 'C' && in[1] != 'c' &&
        ((in[1] >= 'a' && in[1] <= 'z') || (in[1] >= 'A' && in[1] <= 'Z'))) {
      const string_view rest(in + 2);
      const auto accent = std::find_if(std::begin(kAccents), std::end(kAccents),
                                       [&](string_view a) { return rest.starts_with(a); });
      // The step covers "&", the letter and the accent name with its semicolon: for "&eacute;"
      // that is 2 + 6 = 8 characters, and only "e" is written.
      if (accent != std::end(kAccents)) {
        *out++ = in[1];
        in += 2 + accent->size();
        changed = true;
        continue;
      }
    }
    *out++ = *in++;
  }
  *out = 0;
  return changed;
}

}  // namespace

// A null span list is accepted and simply adds nothing to span_count. Process checks its span
// index against that count before it reads a record.
PrOznacevalnik1::text_loop::text_loop(PrOznacevalnik1& t, PrPodatkiBesedila& data,
                                      const char* block_text, const lxt::block_span* block_spans)
    : tagger(t),
      c(*t.collection),
      d(data),
      text(block_text),
      spans(block_spans),
      locale(LocaleOf(t.collection)) {
  // The list ends with a record whose start and length are both 0.
  while (spans && (spans[span_count].start != 0 || spans[span_count].length != 0)) ++span_count;
}

std::pair<int, int> PrOznacevalnik1::text_loop::Analyse(const char* word, int mode, char next,
                                                        char previous, int* direct_count) {
  // New readings are written at the free end of the shared array and then counted to the current
  // token by Append. This works because the token being processed owns the last readings of the
  // array. The returned pair is the index of the first new reading and how many there are; with no
  // room left it reports none and also clears direct_count.
  const int at = d.reading_count;
  int n = 0;
  if (Room() > 0) {
    n = tagger.AnalyseWord(word, Readings() + at, Room(), mode, next, previous, 0, 0, 0,
                           direct_count);
  } else if (direct_count) {
    *direct_count = 0;
  }
  Append(n);
  return {First(tok) + Count(tok) - n, n};
}

// Takes over n readings already written just past reading_count and moves them next to the
// readings of token u, in front of them if `before` is set. A token without readings starts at the
// new ones, so nothing has to move.
void PrOznacevalnik1::text_loop::Give(int u, int n, bool before) {
  if (n <= 0) return;
  const int end = d.reading_count + n;
  const int from = d.reading_count;
  d.reading_count = end;
  if (Count(u) == 0) First(u) = from;
  const int at = before ? First(u) : First(u) + Count(u);
  if (at < from) {
    // Example: token u holds readings 4 to 6, reading_count was 10 and n is 2. Placed after, the
    // new ones go from 10 and 11 to 7 and 8, and the old 7 to 9 move to 9 to 11. Later tokens that
    // started at 7 or beyond are shifted by 2. Earlier tokens need no shift, since Process sets
    // their start when it reaches them.
    std::rotate(Readings() + at, Readings() + from, Readings() + end);
    for (int v = u + 1; v < d.token_count; ++v) {
      if (First(v) >= at) First(v) += n;
    }
  }
  Count(u) += n;
}

// Tag.

PrStageResult PrOznacevalnik1::Tag(PrPodatkiBesedila* data, const char* text,
                                   const lxt::block_span* spans, std::int32_t no_additional,
                                   std::uint8_t no_similar) {
  if (!data || !text || !collection) return stage_result::success;
  vantil::progress<unsigned long>* progress = collection->progress();
  if (progress) {
    if (progress->cancel()) return stage_result::tagger_cancelled;
    progress->set_range(0, static_cast<unsigned long>(std::max(data->token_count, 0)));
    progress->set(0);
  }
  // The additional codes are reset while reading_count still tells how many old readings there
  // are; once it is 0 the old records can no longer be found.
  for (int i = 0; i < data->reading_count; ++i)
    data->readings()[static_cast<std::size_t>(i)].more_codes.reset();
  data->reading_count = 0;

  text_loop loop(*this, *data, text, spans);
  loop.no_additional = no_additional;
  loop.no_similar = no_similar != 0;
  for (int k = 0; k < data->token_count; ++k) {
    if (progress) {
      if (progress->cancel()) return stage_result::tagger_cancelled;
      progress->set(static_cast<unsigned long>(k));
    }
    // The index is counted from the current end, so it depends on token_count as well as k. With 5
    // tokens and k = 1, token 3 is processed; if it inserts one token, the count is 6 and k must
    // move to 2, so that the next round has k = 3 and takes token 2. Without adding `inserted`,
    // token 3 would be processed again.
    loop.tok = data->token_count - 1 - k;
    int inserted = 0;
    loop.Process(inserted);
    k += inserted;
  }
  return stage_result::success;
}

PrStageResult PrOznacevalnik1::TagBatch(std::int32_t count, PrPodatkiBesedila* const* data,
                                        const char* const* texts,
                                        const lxt::block_span* const* spans,
                                        const std::int32_t* no_additional,
                                        const std::uint8_t* no_similar) {
  if (!collection) return stage_result::success;
  // The switcher goes where Tag finds its progress object: the collection's.
  vantil::progress<unsigned long>* const host = collection->progress();
  vantil::progress<unsigned long>* slot = host;
  const PrStageResult result =
      run_stage_batch(slot, count, stage_result::tagger_cancelled, [&](std::size_t i) {
        // Tag asks the collection for its progress object, so the current value of the slot has to
        // be installed before each call. The lambda holds the slot by reference and therefore sees
        // it as it stands at that moment.
        collection->SetProgress(slot);
        return Tag(batch_arg<PrPodatkiBesedila*>(data, i, nullptr),
                   batch_arg<const char*>(texts, i, nullptr),
                   batch_arg<const lxt::block_span*>(spans, i, nullptr),
                   batch_arg<std::int32_t>(no_additional, i, 0),
                   batch_arg<std::uint8_t>(no_similar, i, 0));
      });
  // Puts the caller's own progress object back, since the calls above have replaced it in the
  // collection.
  collection->SetProgress(host);
  return result;
}

// One token.

void PrOznacevalnik1::text_loop::Process(int& inserted) {
  inserted = 0;
  sentence_initial = false;
  for (int s = 0; s < d.sentence_count; ++s) {
    if (d.sentence(PrPodatkiBesedila::sentence_first_token)[s] == tok) sentence_initial = true;
  }
  // The token starts empty at the end of the array. The steps below append there and rely on
  // First(tok) + Count(tok) being reading_count.
  Count(tok) = 0;
  First(tok) = d.reading_count;
  d.token(PrPodatkiBesedila::token_chosen_reading)[tok] = 0;
  d.token(PrPodatkiBesedila::token_chosen_code)[tok] = 0;

  if (Kind(tok) < 0) {
    // A marked span: its MSD is the span record's text.
    const int i = ~Kind(tok);
    if (i < span_count && Room() > 0) {
      // The buffer is one byte longer than the record's text and starts zeroed, so the code is
      // terminated even when the text fills its whole field.
      char msd[sizeof(lxt::block_span::text) + 1] = {};
      std::memcpy(msd, spans[i].text, sizeof(lxt::block_span::text));
      PrReading& r = Reading(d.reading_count);
      r = PrReading{};
      r.msd = c.MsdCode(msd);
      r.span = 1;
      Append(1);
    }
    return;
  }
  if (Type(tok) != lxt::token_type::word) {
    Punctuation();
    return;
  }
  // A longer token stays without readings, as the fixed form buffers used from here on are sized
  // by longest_form.
  if (Length(tok) > longest_form) return;

  NormaliseForm(Text(tok), form.data(), true);
  const char next = NextChar(tok);
  const char previous = PreviousChar(tok);
  // The direct count goes into a member because SimilarWords later uses it to tell known words
  // from unknown ones; Count(tok) would not do, as the rules in between add readings too.
  Analyse(form.data(), analyse_full, next, previous, &direct);

  // A separable full stop after the word: the readings of the word with its period.
  if (Exists(tok + 1) && Type(tok + 1) == lxt::token_type::separable_full_stop) {
    char with_period[longest_form + 2];
    JoinForm(with_period, sizeof with_period, form.data(), ".");
    // The following character is now the one after the full stop. Each reading found this way
    // covers one token more, so its span is raised by one.
    const auto [at, n] = Analyse(with_period, analyse_full, NextChar(tok + 1), previous);
    for (int i = at; i < at + n; ++i) ++Reading(i).span;
  }
  if (StrICmpLocale(form.data(), "le", locale) != 0) HyphenatedWord();
  KnownWordRules();
  TokenKind();
  DigitSequence();

  const string_view f = form.data();
  // Splitting into a compound is a last resort for a word that still has no reading. Forms with a
  // full stop, the listed words and beginnings, and forms that SplitFusedForm can divide are kept
  // out of it.
  if (Count(tok) == 0 && f.find('.') == string_view::npos && f != "krajse" && f != "nakako" &&
      f != "sredje" && vantil::strnicmp_ascii(f.data(), "anti", 4) != 0 &&
      vantil::strnicmp_ascii(f.data(), "vrh", 3) != 0 && !Fused(form.data())) {
    inserted = CompoundSplit();
  }
  // Once a compound split has inserted tokens, the similar words, the guess by ending and the
  // fused split are skipped. The guess comes after the similar words because it is made only if
  // they found nothing.
  if (inserted == 0) {
    if (!no_similar) SimilarWords();
    if (Count(tok) == 0 && !Fused(form.data()) && Room() > 0) {
      Append(c.GuessReadingsByEnding(form.data(), Readings() + d.reading_count, Room()));
    }
    inserted = FusedFormSplit();
  }

  // Readings of units that start here go before the token's own.
  const int units = tagger.TagMultiTokenUnits(tok, &d, text);
  Give(tok, units, true);
  if (no_additional == 0 && c.settings() && c.settings()->additional_dictionary != 0) {
    // The collection appends the readings of the additional words itself.
    const int before = d.reading_count;
    const int added = c.AdditionalReadings(tok, &d, text);
    if (added > 0) {
      // If the collection has already raised reading_count, it is wound back so that Give can
      // count the readings itself and move them to the front. With 40 readings before and 2 added,
      // 42 goes back to 40 and Give makes it 42 again. If the count fits neither case, nothing is
      // given to the token.
      if (d.reading_count == before + added) d.reading_count = before;
      if (d.reading_count == before) Give(tok, std::min(added, Room()), true);
    }
  }
  HyphenCompound();
  SeparatedPrefixes();
}

void PrOznacevalnik1::text_loop::Punctuation() {
  const string_view s = Text(tok);
  const char next = NextChar(tok);
  const char previous = PreviousChar(tok);
  auto word = [&](const char* w) { Analyse(w, analyse_full, next, previous); };
  if (s == "'") {
    // The apostrophe is looked up together with the word after it, so the readings found belong to
    // the apostrophe token but span both tokens, and the next character is taken from after the
    // word.
    if (IsWord(tok + 1) && Length(tok + 1) < longest_form) {
      char joined[longest_form + 2];
      JoinForm(joined, sizeof joined, "'", Text(tok + 1));
      const auto [at, n] = Analyse(joined, analyse_full, NextChar(tok + 1), previous);
      for (int i = at; i < at + n; ++i) ++Reading(i).span;
    }
    return;
  }
  for (const auto& [token, first, second] : kPseudoWords) {
    if (s != token) continue;
    word(first);
    if (second) word(second);
  }
}

bool PrOznacevalnik1::text_loop::Fused(const char* word) {
  // With no output buffer and a capacity of 0, the call serves only to ask whether the form can be
  // divided.
  return c.SplitFusedForm(word, nullptr, nullptr, 0) > 0;
}

// Rules run in order and each later one is tried only while the token has no reading: accents
// removed, hyphen removed, the part after the hyphen, then a hyphen put in. Readings from the
// hyphen rules are marked 'V'. When a whole form is found, variant endings and the numeral rule
// are applied to it as well.
void PrOznacevalnik1::text_loop::KnownWordRules() {
  if (Count(tok) == 0) {
    form_buffer bare{};
    if (StripAccents(form.data(), bare.data())) {
      Analyse(bare.data(), analyse_full, NextChar(tok), PreviousChar(tok));
    }
  }
  auto variants = [&](const char* word) {
    VariantEndings(word);
    NumeralAndUnit();
  };
  if (Count(tok) > 0) {
    variants(form.data());
    return;
  }
  const string_view f = form.data();
  auto mark_new = [&](std::pair<int, int> added) {
    for (int i = added.first; i < added.first + added.second; ++i) Mark(Reading(i), 'V');
  };
  // One hyphen in a word without digits: the word written together.
  if (std::none_of(f.begin(), f.end(), IsDigit) && std::count(f.begin(), f.end(), '-') == 1) {
    form_buffer joined{};
    const auto h = f.find('-');
    JoinForm(joined.data(), joined.size(), f.substr(0, h), f.substr(h + 1));
    mark_new(Analyse(joined.data(), analyse_full, NextChar(tok), PreviousChar(tok)));
    if (Count(tok) > 0) {
      variants(joined.data());
      return;
    }
    // A letter or an abbreviation in capitals before the hyphen ("e-pošta", "SMS-sporočilo",
    // "TV-program"): the word after it inflects, so it lends its readings.
    const string_view first = f.substr(0, h);
    const bool letter = first.size() == 1 && ((first[0] >= 'a' && first[0] <= 'z') ||
                                              (first[0] >= 'A' && first[0] <= 'Z'));
    const bool capitals =
        first.size() >= 2 && first.size() <= 6 &&
        std::all_of(first.begin(), first.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
    if (capitals && CapitalsEnding(f.substr(h + 1), first)) return;
    // At least two characters must follow the hyphen. The tail of the form is already
    // NUL-terminated, so it is looked up in place, with the hyphen as its previous character.
    if ((letter || capitals) && h + 2 < f.size()) {
      mark_new(Analyse(form.data() + h + 1, analyse_lexicon, NextChar(tok), '-'));
      if (Count(tok) > 0) return;
    }
  }
  // A capital prefix written without its hyphen ("ABCdef" for "ABC-def").
  const bool capital =
      (f[0] >= 'A' && f[0] <= 'Z') || (f[0] == '&' && f.size() > 1 && f[1] >= 'A' && f[1] <= 'Z');
  const int p = capital ? CapitalPrefixLength(form.data()) : -1;
  // The length test leaves room for the hyphen that is about to be added. For "ABCdef" a prefix
  // length of 3 gives "ABC-def".
  if (p != -1 && f.size() + 2 <= static_cast<std::size_t>(longest_form)) {
    form_buffer hyphenated{};
    JoinForm(hyphenated.data(), hyphenated.size(), f.substr(0, static_cast<std::size_t>(p)), "-",
             f.substr(static_cast<std::size_t>(p)));
    mark_new(Analyse(hyphenated.data(), analyse_full, NextChar(tok), PreviousChar(tok)));
    if (Count(tok) > 0) variants(hyphenated.data());
  }
}

bool PrOznacevalnik1::text_loop::CapitalsEnding(string_view ending, string_view capitals) {
  // Number and case (MSD letters 4 and 5) that a case ending gives a noun.
  struct ending_cases {
    string_view ending;
    std::initializer_list<std::pair<char, char>> cases;
  };
  static const ending_cases kCases[] = {
      {"a", {{'e', 'r'}, {'d', 'i'}, {'d', 't'}}},  {"ja", {{'e', 'r'}, {'d', 'i'}, {'d', 't'}}},
      {"u", {{'e', 'd'}, {'e', 'm'}}},              {"ju", {{'e', 'd'}, {'e', 'm'}}},
      {"om", {{'e', 'o'}, {'m', 'd'}}},             {"jem", {{'e', 'o'}, {'m', 'd'}}},
      {"i", {{'m', 'i'}, {'m', 'o'}}},              {"ji", {{'m', 'i'}, {'m', 'o'}}},
      {"e", {{'m', 't'}}},                          {"je", {{'m', 't'}}},
      {"ov", {{'m', 'r'}, {'d', 'r'}}},             {"jev", {{'m', 'r'}, {'d', 'r'}}},
      {"ih", {{'m', 'm'}, {'d', 'm'}}},             {"jih", {{'m', 'm'}, {'d', 'm'}}}};
  const auto row = std::find_if(std::begin(kCases), std::end(kCases),
                                [&](const ending_cases& e) { return e.ending == ending; });
  if (row == std::end(kCases) || capitals.size() + 1 > static_cast<std::size_t>(longest_form))
    return false;
  form_buffer word{};
  JoinForm(word.data(), word.size(), capitals, "");
  // Every number and case needs a fresh look-up, because the filter rewrites the readings it
  // keeps. With the ending "u", one noun entry gives two readings, whose fourth and fifth letters
  // are "ed" and "em".
  for (const auto& number_and_case : row->cases) {
    const char number = number_and_case.first, kase = number_and_case.second;
    const auto added =
        AnalyseAndFilter(word.data(), analyse_lexicon, NextChar(tok), '-', [&](PrReading& r) {
          // The noun's own nominative singular stands for the entry; the ending sets the case.
          const char* m = Msd(r);
          if (m[0] != 'S' || m[3] != 'e' || m[4] != 'i') return false;
          // Relettered counts letters from 1, while m is indexed from 0: letters 4 and 5 are the
          // m[3] and m[4] tested above.
          r.msd = tagger.Relettered(r.msd, {{4, number}, {5, kase}});
          return true;
        });
    Append(added.second);
    for (int i = added.first; i < added.first + added.second; ++i) Mark(Reading(i), 'V');
  }
  // The caller comes here only with an empty token, so any reading now present was added by this
  // method.
  return Count(tok) > 0;
}

void PrOznacevalnik1::text_loop::VariantEndings(const char* word) {
  const string_view w = word;
  const bool lower = IsLowerLetter(word) != 0;
  const PrVariantEnding* empty_group = nullptr;  // rows of one rewrite share its look-up
  for (const PrVariantEnding* row = tagger.variant_endings; row && row->ending; ++row) {
    if (Room() <= 0) return;
    const string_view ending = row->ending;
    if (ending.size() >= w.size() || !w.ends_with(ending)) continue;
    // After an empty look-up, the following rows with the same ending and replacement are skipped,
    // since they would look up the same word. After a successful one the look-up is repeated,
    // because each row filters by its own prefix, lemma part and marker.
    if (empty_group && std::strcmp(empty_group->ending, row->ending) == 0 &&
        std::strcmp(empty_group->replacement, row->replacement) == 0) {
      continue;
    }
    form_buffer rewritten{};
    if (!JoinForm(rewritten.data(), rewritten.size(), w.substr(0, w.size() - ending.size()),
                  row->replacement))
      continue;
    const int at = d.reading_count;
    const int found = c.LookupWord(rewritten.data(), Readings() + at, Room(), 0, 0);
    empty_group = found == 0 ? row : nullptr;
    const string_view prefix = row->msd_prefix;
    const int kept = Filter(at, found, [&](PrReading& r) {
      const char* m = Msd(r);
      if (m[18] == 'l' || m[18] == 'n') return false;
      if (row->lemma_part) {
        const char* lemma = c.LemmaOf(r.entry, nullptr, 0, 0);
        if (!lemma || !std::strstr(lemma, row->lemma_part)) return false;
      }
      if (string_view(m).substr(0, prefix.size()) != prefix) return false;
      if (lower && m[0] == 'S' && m[1] != 'o') return false;
      Mark(r, row->marker);
      return true;
    });
    // Only the readings that passed the filter are counted; rejected ones lie past reading_count
    // and the next look-up writes over them.
    Append(kept);
  }
}

void PrOznacevalnik1::text_loop::TokenKind() {
  namespace tk = lxt::token_kind;
  using lxt::tagging::kind;
  auto add = [&](std::size_t index, bool before = false) {
    if (Room() <= 0) return;
    PrReading& r = Reading(d.reading_count);
    r = PrReading{};
    r.msd = tagger.KindCode(index);
    r.span = 1;
    Give(tok, 1, before);
  };
  auto drop_guesses = [&] {
    const int kept =
        Filter(First(tok), Count(tok), [&](PrReading& r) { return Msd(r)[18] != 'x'; });
    // Lowering the total by the number dropped is correct only because this token's readings are
    // the last in the array. If 2 of 5 are kept, reading_count falls by 3.
    d.reading_count -= Count(tok) - kept;
    Count(tok) = kept;
  };
  switch (Kind(tok)) {
    case tk::url:
      add(kind("Onu"));
      break;
    case tk::ip_address:
      add(kind("Oni"));
      break;
    case tk::email:
      add(kind("One"));
      break;
    case tk::emoticon:
      add(kind("Os"));
      break;
    case tk::time:
      add(kind("Or"));
      break;
    case tk::phone:
      add(kind("Ot"), true);
      break;
    case tk::chemical_formula:
      // A formula of one or two characters that already has readings as a word gets no formula
      // reading.
      if (Count(tok) == 0 || Length(tok) > 2) add(kind("Of"));
      break;
    case tk::legal_act:
      add(kind("Oz"));
      break;
    case tk::iban:
      add(kind("Oar"));
      break;
    case tk::iban_invalid:
      add(kind("Oar---------------p"));
      break;
    case tk::reference:
      add(kind("Oas"));
      break;
    case tk::reference_invalid:
      add(kind("Oas---------------p"));
      break;
    case tk::vat_id:
      drop_guesses();
      add(kind("Oad"));
      break;
    case tk::bic:
      drop_guesses();
      add(kind("Oab"));
      break;
    case tk::licence_plate:
      add(kind("Onr"));
      break;
    default:
      break;
  }
}

void PrOznacevalnik1::text_loop::DigitSequence() {
  auto all_digits = [&](int u) {
    const auto s = Text(u);
    return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
  };
  if (!all_digits(tok)) return;
  int u = tok;
  // Separators must touch the digits on both sides. For "12-34/56" the end moves two tokens at a
  // time and the reading spans 5 tokens. A part that is not all digits gives up the whole
  // sequence, so "12-34-ab" gets no reading here, not even for its first half.
  while (Exists(u + 2) && (Text(u + 1) == "-" || Text(u + 1) == "/") && Adjacent(u, u + 1) &&
         Adjacent(u + 1, u + 2)) {
    if (!all_digits(u + 2)) return;
    u += 2;
  }
  if (u == tok || Room() <= 0) return;
  PrReading& r = Reading(d.reading_count);
  r = PrReading{};
  r.msd = tagger.KindCode(lxt::tagging::kind("Onx"));
  r.span = u - tok + 1;
  Append(1);
}

void PrOznacevalnik1::text_loop::SimilarWords() {
  const lxt::engine_settings* s = c.settings();
  if (!s || Room() <= 0) return;
  const char* f = form.data();
  const int n = static_cast<int>(std::strlen(f));
  const bool known = direct != 0;
  int budget = 0;
  bool capitalised = false;
  // A known form shorter than four bytes loses one from a budget of 2 or more: 3 becomes 2, while
  // 1 stays 1. The length is that of the normalised form, so a character reference counts with all
  // its bytes.
  auto known_budget = [&](int b) { return b >= 2 && n < 4 ? b - 1 : b; };
  bool lower_or_digits = n > 0;
  bool all_digits = n > 0;
  for (const char* p = f; *p; p += std::max(CharLength(p), 1)) {
    if (!IsDigit(*p)) all_digits = false;
    if (!IsDigit(*p) && !IsLowerLetter(p)) lower_or_digits = false;
  }
  // The shape of the form selects the budget and the first matching case wins: all capitals,
  // capitalised, lower case with or without digits, and only then a form with an apostrophe. An
  // unknown form that can be split as fused gets no budget in the first three cases.
  if (CountIfAllCapitals(f, -1) != 0) {
    if (!known && s->similar_capitals_unknown != 0 && !Fused(f))
      budget = s->similar_capitals_unknown;
    if (known && s->similar_capitals_known != 0) budget = known_budget(s->similar_capitals_known);
  } else if (IsCapitalised(f, -1) != 0) {
    capitalised = true;
    if (!known) {
      budget = Fused(f)           ? 0
               : sentence_initial ? s->similar_initial_unknown
                                  : s->similar_capitalised_unknown;
    } else {
      budget =
          known_budget(sentence_initial ? s->similar_initial_known : s->similar_capitalised_known);
    }
  } else if (lower_or_digits && !all_digits) {
    if (!known && s->similar_lower_unknown != 0 && !Fused(f)) budget = s->similar_lower_unknown;
    if (known) budget = known_budget(s->similar_lower_known);
  } else if (std::strchr(f, '\'')) {
    budget = 101;
  }
  int kind = 0;
  if (capitalised && budget <= 1) {
    const bool noun =
        (s->option_bits & 0x100) != 0 &&
        std::any_of(
            Readings() + First(tok), Readings() + First(tok) + Count(tok), [&](const PrReading& r) {
              const char* m = Msd(r);
              return m[0] == 'S' && (m[1] == 'i' || m[1] == 'm') && !std::strchr("Ynxy", m[18]);
            });
    if (noun) {
      // The kind records what the budget was before it is set to 1: 2 if it was already 1,
      // otherwise 1. A capitalised word with a fitting noun reading is therefore searched even
      // when its settings gave it 0.
      kind = budget == 1 ? 2 : 1;
      budget = 1;
    }
  }
  if (budget == 0) return;
  const int added =
      tagger.AnalyseWord(f, Readings() + First(tok), d.reading_capacity() - First(tok),
                         analyse_lexicon, 0, 0, budget, kind, Count(tok), nullptr);
  Append(added);
}
