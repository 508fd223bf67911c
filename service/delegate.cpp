/*
 * Answers a client's spelling and grammar requests with engine objects lent from the pools of the
 * request's language. A check copies the text and has the engine fill one check_result with
 * tokens, and for grammar also sentences, paragraphs and errors. Spelling then walks the tokens
 * through the speller, while grammar turns token indexes back into UTF-16 ranges and corrections
 * for each paragraph. The delegate has no fields, so what a request needs travels in its arguments
 * and locals. A standard exception during a check or a guess request ends in the log and an empty
 * answer.
 */
#include "service/delegate.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <span>
#include <stdexcept>

#include "engine/frame/block_data.hpp"
#include "engine/pipeline/front.hpp"
#include "engine/frame/error_catalogue.hpp"
#include "platx/spell_server.hpp"
#include "server/api/catalogue.hpp"
#include "server/api/language.hpp"
#include "service/text.hpp"
#include "vantil/progress.hpp"
#include "vantil/strings.hpp"

namespace VexOSX {

bool rule_description_prefix = false;

// Compares whole words unit by unit in a linear search, so "Ana" in the list does not cover "ana".
// The spelling walk calls it once per word it looks at, so its cost grows with text length times
// list length.
bool sender::is_word_in_user_dictionaries(std::u16string_view word) const {
  return std::find(user_words.begin(), user_words.end(), word) != user_words.end();
}

namespace {

using lxt::check_result;

// The texts and words of a client reach the log through here, as UTF-8 wrapped by private_text. A
// new log line that quotes user text needs the same wrapping.
std::string shown(std::u16string_view user_text) { return platx::private_text(to_utf8(user_text)); }

void log_failure(const std::exception& e) {
  std::string text;
  vantil::get_exception_text(text, e);
  log_handle().error(text);
}

// Runs f; a failure other than a cancellation comes out as `what` with the failure nested.
template <class F>
void nested(const char* what, F&& f) {
  try {
    f();
  } catch (const vantil::user_cancelled&) {
    // Passed on unchanged, ahead of the general handler, so that a caller can still tell a
    // cancellation by its type.
    throw;
  } catch (const std::exception&) {
    std::throw_with_nested(std::runtime_error(what));
  }
}

// Gives the index of the first zero unit, or t.end when there is none. For the units "ab", zero,
// "c" with start 0 and end 4 the answer is 2.
std::uint64_t effective_end(const request_text& t) {
  std::uint64_t e = t.start;
  while (e < t.end && t.text[e] != 0) ++e;
  return e;
}

// Runs the workers over the text's chunks and merges their results in text order.
template <class Run>
void run_chunks(lxt::gram_checker& checker, check_result& into, const request_text& t, Run run) {
  // Covers start to end of the request, and the pairs that come back serve as start and end of one
  // job each.
  const lxt::chunk_text source{t.text, t.start, t.end, nullptr, 0};
  const auto cuts = lxt::cut_document(source, checker.chunk_mode, checker.settings.locale, 0);
  // Without a chunk the workers are not started and `into` keeps what it had.
  if (cuts.empty()) return;
  // Sized once, before addresses are taken: `jobs` and `parts` point into this vector, so growing
  // it later would leave them dangling. It must also outlive the merge, which reads the results
  // through `parts`.
  std::vector<lxt::check_job> chunks(cuts.size());
  std::vector<lxt::check_job*> jobs;
  std::vector<const check_result*> parts;
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    lxt::check_job& job = chunks[i];
    job.text = t.text;
    job.start = cuts[i].first;
    job.end = cuts[i].second;
    job.budget = t.budget;
    jobs.push_back(&job);
    parts.push_back(&job.result);
  }
  // The call has to come back with every job finished, because the merge on the next line reads
  // their results. `parts` was filled in cut order, and this is what keeps the merged tokens in
  // text order whichever worker ends first.
  run(std::span<lxt::check_job* const>(jobs));
  into.merge(check_result::merge_all(parts, 0));
}

// A token whose end lies before its start gives an empty word, since the unsigned difference would
// otherwise wrap to a huge length.
std::u16string word_at(const char16_t* text, const check_result::token& t) {
  return std::u16string(text + t.start, t.end < t.start ? 0 : t.end - t.start);
}

// Every token the speller rejects, in order; a token that starts where the one before it
// started and a word the client knows are skipped. `found` answers whether to go on.
template <class Found>
void walk_misspelled(lxt::spell_checker& speller, const check_result& tokens, const char16_t* text,
                     const sender* client, Found found) {
  for (std::size_t i = 0; i < tokens.tokens.size(); ++i) {
    const auto& t = tokens.tokens[i];
    // Looks only at the direct neighbour, which is enough for a run of tokens with one start: each
    // of them after the first has an equal one before it.
    if (i > 0 && t.start == tokens.tokens[i - 1].start) continue;
    const std::u16string word = word_at(text, t);
    if (word.empty()) continue;
    // Asked before the speller, so a word the user has learnt is never reported. A null client
    // skips this step.
    if (client && client->is_word_in_user_dictionaries(word)) continue;
    if (speller.check(word.c_str(), word.size())) continue;
    // Passes the token's index in the full list, skipped tokens included, because callers use it
    // as a word count. The range's length comes from the copied word, not from the speller.
    if (!found(i, text_range{t.start, word.size()})) return;
  }
}

// The checker is borrowed for this call only, and start_document comes before any text is given to
// it. A failure leaves here with the tokenizing message outside and its cause nested inside.
void tokenize_with(language_pools& record, check_result& tokens, const request_text& t) {
  auto checker = lend_gram_checker(record);
  checker->start_document();
  nested("Failed to tokenize text", [&] { tokenize_parallel(*checker, tokens, t); });
}

// The first preferred interface language: 127 when the map lacks it, 2048 when there is none.
VexStr::language_id interface_language() {
  const std::vector<std::string> preferred = platx::spell::preferred_languages();
  return preferred.empty() ? VexStr::no_language : VexStr::language_of_tag(preferred.front());
}

// An index past the last token stands for the end of the text, so an exclusive end_token can be
// passed without a check. The same holds for token_end.
std::uint64_t token_start(const check_result& r, std::uint64_t i, std::uint64_t text_end) {
  return i < r.tokens.size() ? r.tokens[i].start : text_end;
}
std::uint64_t token_end(const check_result& r, std::uint64_t i, std::uint64_t text_end) {
  return i < r.tokens.size() ? r.tokens[i].end : text_end;
}

// Reversed or equal bounds give an empty string, so callers need not order them first.
std::u16string slice(const char16_t* text, std::uint64_t from, std::uint64_t to) {
  return to > from ? std::u16string(text + from, to - from) : std::u16string();
}

}  // namespace

// Token indexes become text units here. With tokens at [0, 5) and [6, 9), an error on the second
// token alone gives location 6, length 3. If its type takes the space before, the start moves back
// to 5 and the length is 4. If an error on the first token takes the space after, its end moves
// from 5 to 6.
text_range error_range(const check_result& r, const check_result::error& e,
                       std::uint64_t text_end) {
  const std::uint64_t first = e.first_token;
  // end_token is exclusive. An error whose end is not past its first token is treated as covering
  // that one token, which also keeps the subtraction from wrapping at 0.
  const std::uint64_t last = e.end_token > first ? e.end_token - 1 : first;
  std::uint64_t start = token_start(r, first, text_end);
  std::uint64_t end = token_end(r, last, text_end);
  const auto type = static_cast<ErrorChangeType>(e.change_type);
  if (TakesSpaceBefore(type)) {
    // The first token has no token before it, so its range starts at the token itself and leaves
    // out leading space.
    start = first == 0 ? token_start(r, 0, text_end) : token_end(r, first - 1, text_end);
  } else if (TakesSpaceAfter(type)) {
    end = token_start(r, e.end_token, text_end);
  }
  // The length is clamped to 0, since an end before the start would wrap in unsigned arithmetic.
  return {start, end > start ? end - start : 0};
}

// Each correction is the text that replaces the whole of `range`, so the range has to be the one
// error_range gave for the same error. `span` is the text of that range, while `own` is the text
// of the error's tokens without the space the range may take in.
std::vector<std::u16string> error_corrections(const check_result& r, const check_result::error& e,
                                              const char16_t* text, std::uint64_t text_end,
                                              text_range range) {
  const std::uint64_t range_end = range.location + range.length;
  const std::uint64_t first = e.first_token;
  const std::uint64_t last = e.end_token > first ? e.end_token - 1 : first;
  const std::u16string span = slice(text, range.location, range_end);
  // The error's suggestions, each up to its zero unit.
  std::vector<std::u16string> suggestions;
  // Offset 0 means that the error has no suggestions, so a list can only begin at 1 or later in
  // the shared string.
  if (e.suggestion > 0) {
    for (std::size_t at = e.suggestion; at < r.suggestions.size();) {
      // Suggestions follow one another, each closed by a zero unit, and an empty one ends the
      // list. From "da", zero, "ne", zero, zero this reads "da" and "ne". If the last zero is
      // absent, find gives npos, the minimum cuts it to the string's size, and the loop ends after
      // that suggestion.
      const std::size_t zero = std::min(r.suggestions.find(u'\0', at), r.suggestions.size());
      if (zero == at) break;
      suggestions.push_back(r.suggestions.substr(at, zero - at));
      at = zero + 1;
    }
  }
  const std::u16string suggestion = suggestions.empty() ? std::u16string() : suggestions.front();
  const std::uint64_t own_start = token_start(r, first, text_end);
  const std::uint64_t own_end = std::max(own_start, token_end(r, last, text_end));
  const std::u16string own = slice(text, own_start, own_end);

  switch (static_cast<ErrorChangeType>(e.change_type)) {
    case ErrorChangeType::replace:
      // The only case that offers every suggestion; those below build a single correction and use
      // at most the first one.
      return suggestions;
    case ErrorChangeType::prepend:
      return {suggestion + u" " + span};
    case ErrorChangeType::append:
      return {span + u" " + suggestion};
    case ErrorChangeType::comma_before:
      return {u"," + span};
    case ErrorChangeType::upper: {
      std::u16string upper = span;
      for (char16_t& c : upper) c = lxt::to_upper_unit(c);
      return {upper};
    }
    case ErrorChangeType::capitalise: {
      std::u16string s = span;
      if (!s.empty()) s[0] = lxt::to_upper_unit(s[0]);
      return {s};
    }
    case ErrorChangeType::lower_initial: {
      std::u16string s = span;
      if (!s.empty()) s[0] = lxt::to_lower_unit(s[0]);
      return {s};
    }
    case ErrorChangeType::space_before:
      return {u" " + span};
    case ErrorChangeType::no_space_before:
    case ErrorChangeType::no_space_after:
      // Replacing the range with the bare tokens removes whatever space the range holds beside
      // them.
      return {own};
    case ErrorChangeType::space_after:
      return {span + u" "};
    case ErrorChangeType::comma_after:
      return {span + u","};
    case ErrorChangeType::token_text:
      // Takes one unit more than the tokens, but stops at the end of the text: a token at [3, 6)
      // in a text of 10 units gives units 3 to 6.
      return {slice(text, own_start, std::min(own_end + 1, text_end))};
    // Puts a comma in front and drops the last token along with the space before it. With tokens
    // at [0, 2) and [3, 6) and a range over both, the result is the comma and units 0 and 1. When
    // the last token is token 0, only the comma remains.
    case ErrorChangeType::comma_text:
      return {u"," + slice(text, range.location,
                           last > 0 ? token_end(r, last - 1, text_end) : range.location)};
    case ErrorChangeType::nbsp_before:
      // Starts at the first token and not at the range's start, so an ordinary space taken into
      // the range is replaced by the no-break space instead of standing beside it.
      return {u"\u00A0" + slice(text, own_start, range_end)};
    case ErrorChangeType::attach:
      return {span + suggestion};
    default:
      // A type without a case still gets its detail with range and description, just without
      // corrections.
      return {};
  }
}

void tokenize_parallel(lxt::gram_checker& tokenizer, check_result& tokens,
                       const request_text& text) {
  run_chunks(tokenizer, tokens, text, [&](std::span<lxt::check_job* const> jobs) {
    lxt::tokenize_texts(tokenizer, jobs, nullptr);
  });
}

// Paragraphs refer to sentences and sentences to tokens, both as half-open index ranges, and
// errors are matched to a paragraph by token overlap. A paragraph without errors still yields a
// result, with empty details.
void append_paragraph_results(std::vector<checking_result>& results, const check_result& document,
                              const char16_t* text, std::uint64_t end, std::uint64_t offset,
                              std::uint16_t ui_language) {
  for (const auto& p : document.paragraphs) {
    std::uint64_t first_token = 0, end_token = 0;
    // A paragraph with no sentences, or with indexes past the sentence list, keeps the token range
    // 0 to 0. It then gives a result of length 0 at `offset`, and no error can overlap it.
    if (p.first_sentence < p.end_sentence && p.end_sentence <= document.sentences.size()) {
      first_token = document.sentences[p.first_sentence].first_token;
      end_token = document.sentences[p.end_sentence - 1].end_token;
    }
    const std::uint64_t start =
        first_token < end_token ? token_start(document, first_token, end) : 0;
    const std::uint64_t stop =
        first_token < end_token ? token_end(document, end_token - 1, end) : start;
    checking_result result;
    result.type = result_type::grammar;
    result.range = {start + offset, stop > start ? stop - start : 0};
    for (const auto& e : document.errors) {
      // Two half-open ranges overlap when each begins before the other ends. An error that spans a
      // paragraph border is therefore listed under both paragraphs.
      if (!(e.first_token < end_token && e.end_token > first_token)) continue;
      const text_range range = error_range(document, e, end);
      grammar_detail d;
      // Relative to the paragraph, so `offset` is not added here. In a paragraph starting at 10,
      // an error at 14 gets location 4. One that begins before the paragraph, at 8, gets 0 because
      // the minimum stops the subtraction from wrapping.
      d.range = {range.location - std::min(range.location, start), range.length};
      if (rule_description_prefix) d.user_description = u"Veskal: ";
      d.user_description += from_wide(VexStr::find_rule_text(ui_language, e.kind).first);
      // Needs the range in the whole text, not the relative one just stored in the detail.
      d.corrections = error_corrections(document, e, text, end, range);
      result.details.push_back(std::move(d));
    }
    results.push_back(std::move(result));
  }
}

// Leaves the checked document with the caller, which can go on to use its tokens. A negative
// budget checks the whole text in chunks on the workers; any other value checks only that many
// first sentences, in one job.
void append_grammar_results(std::vector<checking_result>& results, language_pools& record,
                            const request_text& text, check_result& document,
                            std::uint64_t offset) {
  const std::uint64_t end = effective_end(text);
  {
    // The inner block gives the checker up before the results are built, a step that reads only
    // `document` and the text.
    auto checker = lend_gram_checker(record);
    checker->start_document();
    nested("Failed to check grammar", [&] {
      if (text.budget < 0) {
        run_chunks(*checker, document, text, [&](std::span<lxt::check_job* const> jobs) {
          lxt::check_texts(*checker, jobs, nullptr);
        });
        return;
      }
      // The first sentences only, on slot 0.
      lxt::check_job job;
      job.text = text.text;
      job.start = text.start;
      job.end = end;
      lxt::check_first_sentences(*checker, job, text.budget, document);
    });
  }

  append_paragraph_results(results, document, text.text, end, offset, interface_language());
}

text_range VexSpellServerDelegate::find_misspelled_word(const sender* client,
                                                        std::u16string_view string,
                                                        std::string_view language,
                                                        std::int64_t* word_count, bool count_only) {
  // Logged before the try block, so the request is on record even when the check fails.
  log_handle().info("findMisspelledWordInString:" + shown(string) + " language:" +
                    std::string(language) + " countOnly:" + (count_only ? "1" : "0"));
  // Remains -1 when no pools are found for the language or when tokenizing fails, which tells such
  // a request apart from a text with 0 words.
  if (word_count) *word_count = -1;
  try {
    the_garbage_collector().ping();
    // The engine is given a pointer, and a string_view need not end in a zero unit. The copy does,
    // and it has to outlive the tokens, whose positions are read back from it.
    const std::u16string text(string);
    language_pools* record = find_language_pools(language);
    if (!record) return {};
    check_result tokens;
    tokenize_with(*record, tokens, {text.c_str(), 0, text.size(), -1});
    // The count when nothing is misspelled. For three tokens it is 3, and if the third is rejected
    // the callback below lowers it to 2, the number of tokens before the misspelling.
    if (word_count) *word_count = static_cast<std::int64_t>(tokens.tokens.size());
    if (count_only) return {};
    auto speller = lend_spell_checker(*record);
    text_range answer;
    walk_misspelled(*speller, tokens, text.c_str(), client, [&](std::size_t i, text_range r) {
      if (word_count) *word_count = static_cast<std::int64_t>(i);
      answer = r;
      // Stops the walk at the first misspelling. If the callback never runs, `answer` keeps its
      // default, the not-found range.
      return false;
    });
    return answer;
  } catch (const std::exception& e) {
    log_failure(e);
    return {};
  }
}

std::vector<std::u16string> VexSpellServerDelegate::suggest_guesses(const sender*,
                                                                    std::u16string_view word,
                                                                    std::string_view language) {
  log_handle().info("suggestGuessesForWord:" + shown(word) +
                    " inLanguage:" + std::string(language));
  try {
    the_garbage_collector().ping();
    const std::u16string w(word);
    language_pools* record = find_language_pools(language);
    if (!record) return {};
    auto speller = lend_spell_checker(*record);
    constexpr std::size_t capacity = 65536;
    // make_unique zeroes the array, so a speller that writes nothing leaves an empty list for the
    // loop below.
    const auto buffer = std::make_unique<char16_t[]>(capacity);
    // Cuts the word at its first zero unit. Without one, find gives npos and the minimum is the
    // full size.
    speller->suggest(buffer.get(), capacity, w.c_str(), std::min(w.size(), w.find(u'\0')));
    std::vector<std::u16string> guesses;
    guesses.reserve(50);
    // Guesses are stored one after another, each closed by a zero unit, with an empty one at the
    // end. Both loops also test the capacity, so a completely filled buffer ends the reading too.
    for (std::size_t at = 0; at < capacity && buffer[at] != 0;) {
      std::size_t end = at;
      while (end < capacity && buffer[end] != 0) ++end;
      guesses.emplace_back(buffer.get() + at, end - at);
      at = end + 1;
    }
    return guesses;
  } catch (const std::exception& e) {
    log_failure(e);
    return {};
  }
}

// Only logs. The words a user has learnt come in with the sender of each check, so there is no
// list here to update.
void VexSpellServerDelegate::did_learn_word(const sender*, std::u16string_view word,
                                            std::string_view language) {
  log_handle().info("didLearnWord:" + shown(word) + " language:" + std::string(language));
}

void VexSpellServerDelegate::did_forget_word(const sender*, std::u16string_view word,
                                             std::string_view language) {
  log_handle().info("didForgetWord:" + shown(word) + " language:" + std::string(language));
}

void VexSpellServerDelegate::record_response(const sender*, std::uint64_t response,
                                             std::u16string_view correction,
                                             std::u16string_view word, std::string_view language) {
  log_handle().info("recordResponse:" + std::to_string(response) +
                    " toCorrection:" + shown(correction) + " forWord:" + shown(word) +
                    " language:" + std::string(language));
}

std::vector<std::u16string> VexSpellServerDelegate::suggest_completions(const sender*,
                                                                        text_range range,
                                                                        std::u16string_view string,
                                                                        std::string_view language) {
  log_handle().info("suggestCompletionsForPartialWordRange:[" + std::to_string(range.location) +
                    ", " + std::to_string(range.location + range.length) +
                    ") inString:" + shown(string) + " language:" + std::string(language));
  // No completions are offered; the request is only logged.
  return {};
}

text_range VexSpellServerDelegate::check_grammar(const sender*, std::u16string_view string,
                                                 std::string_view language,
                                                 std::vector<grammar_detail>* details) {
  log_handle().info("checkGrammarInString:" + shown(string) + " language:" + std::string(language));
  try {
    the_garbage_collector().ping();
    const std::u16string text(string);
    // Uses the exact lookup, unlike the spelling methods and the combined check.
    language_pools* record = find_exact_language_pools(language);
    if (!record) return {};
    std::vector<checking_result> results;
    results.reserve(20);
    check_result document;
    // A budget of 1 limits the check to the first sentence and takes the branch that runs without
    // chunks.
    append_grammar_results(results, *record, {text.c_str(), 0, text.size(), 1}, document, 0);
    if (results.empty()) return {};
    if (details) *details = results.front().details;
    // This is the paragraph's range and not that of an error; the errors are in the details,
    // relative to it. When there is no result, `details` is left untouched.
    return results.front().range;
  } catch (const std::exception& e) {
    log_failure(e);
    return {};
  }
}

// Results come in a fixed order: orthography, then grammar by paragraph, then spelling. Types 6,
// for example, asks for spelling and grammar without orthography. A standard exception on the way
// drops the results gathered so far and returns an empty list.
std::vector<checking_result> VexSpellServerDelegate::check_string(
    const sender* client, std::u16string_view string, std::uint64_t offset, std::uint64_t types,
    std::string_view options, const orthography* ortho, std::int64_t* word_count) {
  const std::string language = ortho ? ortho->dominant_language : std::string();
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(types));
  log_handle().info("checkString:" + shown(string) + " offset:" + std::to_string(offset) +
                    " types:" + hex + " options:" + std::string(options) +
                    " script:" + (ortho ? ortho->dominant_script : "") + " language:" + language);
  // Changes only when spelling is asked for, so a request for grammar alone reports -1.
  if (word_count) *word_count = -1;
  try {
    the_garbage_collector().ping();
    const std::u16string text(string);
    const request_text whole{text.c_str(), 0, text.size(), -1};
    language_pools* record = find_language_pools(language);
    if (!record) return {};
    std::vector<checking_result> results;
    results.reserve(20);

    if (types & types_orthography) {
      checking_result o;
      o.type = result_type::orthography;
      o.range = {offset, text.size()};
      // Names the language of the pools that were found, which need not be the tag the client
      // sent.
      const char* tag = VexStr::language_tag_of(record->entry->language1);
      // The engine's languages are written in the Latin script.
      o.ortho = {"Latn", tag ? tag : ""};
      results.push_back(std::move(o));
    }
    check_result document;
    if (types & types_grammar) append_grammar_results(results, *record, whole, document, offset);
    if (types & types_spelling) {
      // The grammar check has already filled the document's tokens, so the text is tokenized here
      // only when grammar was not asked for. This is why grammar has to run before spelling.
      if (!(types & types_grammar)) tokenize_with(*record, document, whole);
      auto speller = lend_spell_checker(*record);
      if (word_count) *word_count = static_cast<std::int64_t>(document.tokens.size());
      walk_misspelled(*speller, document, text.c_str(), client, [&](std::size_t i, text_range r) {
        checking_result s;
        s.type = result_type::spelling;
        s.range = {r.location + offset, r.length};
        results.push_back(std::move(s));
        // The count starts at the number of tokens, and the smallest index wins. As the walk goes
        // upwards, the first misspelling sets it and later ones leave it alone.
        if (word_count && static_cast<std::int64_t>(i) < *word_count)
          *word_count = static_cast<std::int64_t>(i);
        return true;
      });
    }
    return results;
  } catch (const std::exception& e) {
    log_failure(e);
    return {};
  }
}

}  // namespace VexOSX
