/*
 * Turns the engine's check results into the JSON answer of the check API. Each error's token range
 * is mapped to text twice: over the caller's text for the offset, replacements and context of its
 * match, and over the engine's sentence text for the quoted sentence. write_check_answer first
 * finds all sentences to size its buffer, then writes the matches, and depends on both passes
 * visiting jobs and errors in the same order. Long sentences stay out of the text and are recorded
 * as inserts with a position. build_match makes one complete match from the same helpers.
 */
#include "server/api/check_answer.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/pipeline/front.hpp"
#include "engine/frame/error_catalogue.hpp"
#include "server/api/catalogue.hpp"
#include "vantil/charset.hpp"

namespace VexStr {

namespace DTO = RivivoroZodo::DTO;

namespace {

// A half-open stretch of UTF-16 units. The end may come before the start; code that needs a length
// takes such a span as empty.
struct span {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// The span of an error over token positions; an index past the tokens stands for the end of
// the text.
template <class Start, class End>
span error_span(const lxt::check_result::error& e, std::size_t count, std::uint64_t text_length,
                Start start_of, End end_of) {
  // The tokens are f up to but not including t, so the last one is t - 1. With t = 0 that index
  // wraps to a huge number and counts as past the tokens.
  const std::uint64_t f = e.first_token, t = e.end_token;
  auto start_at = [&](std::uint64_t i) { return i < count ? start_of(i) : text_length; };
  auto end_at = [&](std::uint64_t i) { return i < count ? end_of(i) : text_length; };
  span s;
  const auto type = static_cast<ErrorChangeType>(e.change_type);
  if (TakesSpaceBefore(type)) {
    // Starts at the end of the previous token, so the gap before the error is covered. With tokens
    // at [0,3) and [5,8), f = 1 and t = 2 give 3 to 8.
    s.start = f > 0 ? end_at(f - 1) : start_at(0);
    s.end = end_at(t - 1);
  } else if (TakesSpaceAfter(type)) {
    // Runs up to the next token, so the gap after the error is covered. With the same tokens, f =
    // 0 and t = 1 give 0 to 5; after the last token it runs to the end of the text.
    s.start = start_at(f);
    s.end = start_at(t);
  } else {
    s.start = start_at(f);
    s.end = end_at(t - 1);
  }
  return s;
}

// Both ends are clamped to the text and a reversed range gives an empty view, so callers may pass
// positions past the end and substr cannot throw.
std::u16string_view cut(std::u16string_view text, std::uint64_t from, std::uint64_t to) {
  from = std::min<std::uint64_t>(from, text.size());
  to = std::min<std::uint64_t>(to, text.size());
  return to <= from ? std::u16string_view() : text.substr(from, to - from);
}

// The NUL-ended suggestion at an offset of the suggestion text.
std::u16string_view suggestion_at(const std::u16string& suggestions, std::uint64_t offset) {
  if (offset >= suggestions.size()) return {};
  // A last suggestion without its NUL runs to the end of the pool.
  const std::size_t end = suggestions.find(u'\0', offset);
  return std::u16string_view(suggestions)
      .substr(offset, (end == std::u16string::npos ? suggestions.size() : end) - offset);
}

DTO::StringValue value_of(std::u16string_view text) {
  return DTO::StringValue{utf16_to_utf8(text)};
}

// Builds the texts that can stand in place of the span. Most change types share v and yield
// exactly one text; replace may yield several, and none or an unknown type yields an empty list.
std::vector<DTO::StringValue> replacements(const checked_job& job,
                                           const lxt::check_result::error& e, span s,
                                           std::u16string_view text) {
  std::vector<DTO::StringValue> out;
  const auto& tok = job.token_offsets;
  const std::uint64_t L = text.size();
  auto start_of = [&](std::uint64_t i) { return i < tok.size() ? tok[i].first : L; };
  auto end_of = [&](std::uint64_t i) { return i < tok.size() ? tok[i].second : L; };
  const std::uint64_t length = s.end < s.start ? 0 : s.end - s.start;
  const std::u16string_view spanned = cut(text, s.start, s.start + length);
  const std::u16string& pool = job.result->suggestions;
  const std::u16string_view sugg = suggestion_at(pool, e.suggestion);
  const std::uint64_t f = e.first_token, t = e.end_token;
  std::u16string v;
  switch (static_cast<ErrorChangeType>(e.change_type)) {
    case ErrorChangeType::none:
      return out;
    case ErrorChangeType::replace:
      // Suggestions lie one after the other and an empty one ends the list. For "ab", NUL, "cd",
      // NUL, NUL starting at 0, the offset moves 0, 3, 6 and the result is "ab" and "cd".
      for (std::uint64_t at = e.suggestion; at < pool.size();) {
        const std::u16string_view one = suggestion_at(pool, at);
        if (one.empty()) break;
        out.push_back(value_of(one));
        at += one.size() + 1;
      }
      return out;
    // v stays empty, so the answer holds one empty replacement, which deletes the span; an empty
    // list would offer no replacement at all.
    case ErrorChangeType::remove:
      break;
    case ErrorChangeType::prepend:
      v.append(sugg).append(u" ").append(spanned);
      break;
    case ErrorChangeType::append:
      v.append(spanned).append(u" ").append(sugg);
      break;
    case ErrorChangeType::comma_before:
      v.append(u",").append(spanned);
      break;
    case ErrorChangeType::upper:
      v = spanned;
      // Mapped unit by unit, so the text keeps its length in UTF-16 units.
      for (char16_t& c : v) c = lxt::to_upper_unit(c);
      break;
    case ErrorChangeType::capitalise:
      v = spanned;
      if (!v.empty()) v[0] = lxt::to_upper_unit(v[0]);
      break;
    case ErrorChangeType::lower_initial:
      v = spanned;
      if (!v.empty()) v[0] = lxt::to_lower_unit(v[0]);
      break;
    case ErrorChangeType::space_before:
      v.append(u" ").append(spanned);
      break;
    case ErrorChangeType::no_space_before:
    case ErrorChangeType::no_space_after:
      // Takes the tokens alone, which leaves out any gap that the span covers before or after
      // them.
      v = cut(text, start_of(f), end_of(t - 1));
      break;
    case ErrorChangeType::space_after:
      v.append(spanned).append(u" ");
      break;
    case ErrorChangeType::comma_after:
      v.append(spanned).append(u",");
      break;
    case ErrorChangeType::token_text:
      // Includes the one unit that follows the last token; cut drops it when the token ends the
      // text.
      v = cut(text, start_of(f), end_of(t - 1) + 1);
      break;
    case ErrorChangeType::comma_text:
      // The comma is followed by the span without its last token: with f = 3 and t = 5 the copied
      // text ends with token 3.
      v.append(u",");
      // A span of one token has no token before its last one.
      if (t >= 2) v.append(cut(text, s.start, end_of(t - 2)));
      break;
    case ErrorChangeType::nbsp_before:
      // Copies from the first token, not from the start of the span, so a gap covered by the span
      // gives way to the no-break space.
      v.append(u"\u00a0").append(cut(text, start_of(f), s.end));
      break;
    case ErrorChangeType::attach:
      v.append(spanned).append(sugg);
      break;
    default:
      return out;
  }
  out.push_back(value_of(v));
  return out;
}

// Quotes the span with up to 40 units on each side. The offset counts UTF-16 units of the quoted
// text, not bytes of its UTF-8 form.
DTO::Context context_of(std::u16string_view text, span s, std::uint32_t length) {
  const std::uint64_t L = text.size();
  std::u16string c;
  DTO::Context context;
  // A start of 40 still shows everything before it, with offset 40. A start of 41 drops the first
  // unit and puts three dots before the other 40, hence offset 43.
  if (s.start < 41) {
    c = cut(text, 0, s.start);
    context.offset = static_cast<std::uint32_t>(s.start);
  } else {
    c.append(u"...").append(cut(text, s.start - 40, s.start));
    context.offset = 43;
  }
  c.append(cut(text, s.start, s.start + length));
  // Dots are added only if text is left over: with the span ending at 10, a text of 50 units is
  // quoted to its end, while one of 51 gets dots.
  if (s.end + 40 < L)
    c.append(cut(text, s.end, s.end + 40)).append(u"...");
  else
    c.append(cut(text, s.end, L));
  context.text = utf16_to_utf8(c);
  context.length = length;
  return context;
}

// The tokens [first, end) of a paragraph of `r`; none when its sentences or tokens lie outside
// the result (or outside the first `token_count` tokens) or it has no token.
std::optional<std::pair<std::uint64_t, std::uint64_t>> paragraph_tokens(
    const lxt::check_result& r, const lxt::check_result::paragraph& p, std::size_t token_count) {
  // These tests also put first_sentence inside the list, so both lookups below are in range.
  if (p.end_sentence <= p.first_sentence || p.end_sentence > r.sentences.size())
    return std::nullopt;
  const std::uint64_t first = r.sentences[p.first_sentence].first_token;
  const std::uint64_t end = r.sentences[p.end_sentence - 1].end_token;
  // Callers read the tokens at first and at end - 1, so the range must hold a token and end within
  // the array they index.
  if (end <= first || end > token_count) return std::nullopt;
  return std::pair{first, end};
}

// The paragraphs (the engine's output sentences) whose range holds the span's start or end,
// as a stretch [from, to) of the sentence text.
std::optional<span> sentence_of(const checked_job& job, const lxt::check_result::error& e) {
  const lxt::check_result& r = *job.result;
  const std::uint64_t L = job.sentence_text.size();
  // Measured over the engine's own tokens and sentence text; the offsets into the caller's text
  // must not be mixed in here.
  const span s = error_span(
      e, r.tokens.size(), L, [&](std::uint64_t i) { return r.tokens[i].start; },
      [&](std::uint64_t i) { return r.tokens[i].end; });
  // A from that keeps this value means that no paragraph matched.
  std::uint64_t from = UINT64_MAX, to = 0;
  for (const auto& p : r.paragraphs) {
    const auto tokens = paragraph_tokens(r, p, r.tokens.size());
    if (!tokens) continue;
    const std::uint64_t a = r.tokens[tokens->first].start, b = r.tokens[tokens->second - 1].end;
    // The start is tested against [a, b) and the end against (a, b], so a span that merely touches
    // a neighbouring paragraph does not pull it in. A span from 5 to 25 over paragraphs [0,10),
    // [11,20) and [21,30) matches the first and last, and the result 0 to 30 takes in the middle
    // one.
    if ((a <= s.start && s.start < b) || (a < s.end && s.end <= b)) {
      from = std::min(from, a);
      to = std::max(to, b);
    }
  }
  if (from == UINT64_MAX) return std::nullopt;
  return span{from, to};
}

// Sentences of at least this many units are placed in the answer once and shared by the
// matches that quote them (see http::spliced_body).
constexpr std::uint64_t shared_sentence_units = 128;

bool shares_sentence(const std::optional<span>& stretch) {
  return stretch && stretch->end - stretch->start >= shared_sentence_units;
}

// The text of the last sentence stretch asked for, as UTF-8 and as a shared JSON string: the
// matches of one long sentence come one after the other.
class sentence_texts {
 public:
  // The reference is good only until another stretch is selected, which overwrites the text.
  const std::string& of(const checked_job& job, span s) {
    select(job, s);
    return text_;
  }
  const std::shared_ptr<const std::string>& json_of(const checked_job& job, span s) {
    select(job, s);
    // Made only on demand, as short sentences are written from the plain text and need no shared
    // JSON.
    if (!json_) {
      auto json = std::make_shared<std::string>();
      DTO::write_json_string(*json, text_);
      json_ = std::move(json);
    }
    return json_;
  }

 private:
  void select(const checked_job& job, span s) {
    // A job is recognised by its address, so the jobs must stay in place and unchanged while this
    // object is in use.
    if (job_ == &job && s.start == last_.start && s.end == last_.end) return;
    job_ = &job;
    last_ = s;
    text_ = utf16_to_utf8(cut(job.sentence_text, s.start, s.end));
    // Gives up only this object's share; inserts already recorded keep the earlier string alive.
    json_.reset();
  }

  const checked_job* job_ = nullptr;
  span last_;
  std::string text_;
  std::shared_ptr<const std::string> json_;
};

DTO::GrammarCheckLanguage language_block(const answer_settings& s) {
  DTO::GrammarCheckLanguage language;
  language.name = to_utf8(find_language_name(s.ui_language, lxt::language_name_index(s.language)));
  if (const char* tag = language_tag_of(s.language)) language.code = tag;
  // A confidence of 0 leaves the detected language out of the answer.
  if (s.confidence != 0) {
    DTO::Language detected;
    detected.name = language.name;
    detected.code = language.code;
    detected.confidence = s.confidence;
    detected.source = "";
    language.detectedLanguage = detected;
  }
  return language;
}

}  // namespace

std::string utf16_to_utf8(std::u16string_view text) {
  // One encoder per thread, built on its first call and then reused, so threads need no lock.
  thread_local vantil::charset_encoder<char16_t, char> encoder(vantil::charset_id::utf8);
  return encoder.convert(text.data(), text.size());
}

namespace {

// What a match takes from its kind alone: the same for every match of the kind.
struct kind_texts {
  std::string message;
  std::string short_message;
  DTO::Rule rule;
};

// The result depends on the kind and the settings alone, which is what lets write_check_answer
// reuse it for every error of the kind within one answer.
kind_texts texts_of_kind(std::int32_t kind, const answer_settings& s) {
  kind_texts k;
  DTO::Rule& rule = k.rule;
  if (kind == spelling_error_kind) {
    k.message = to_utf8(find_message_text(s.ui_language, spelling_message_text), true);
    k.short_message = to_utf8(find_message_text(s.ui_language, spelling_rule_text));
    rule.id = spelling_rule_id;
    rule.description = to_utf8(find_message_text(s.ui_language, spelling_rule_text), true);
    rule.issueType = "misspelling";
    rule.category = DTO::RuleCategory{
        spelling_category_id, to_utf8(find_message_text(s.ui_language, spelling_category_text))};
  } else {
    // The kind must have texts: the lookup throws std::out_of_range otherwise, and that exception
    // passes on to the caller.
    const auto& texts = find_rule_text(s.ui_language, kind);
    k.message = to_utf8(texts.second, true);
    k.short_message = (s.rule_description_prefix ? "Veskal: " : "") + to_utf8(texts.first);
    rule.id = rule_id(static_cast<std::uint32_t>(kind));
    rule.description = to_utf8(texts.second, true);
    rule.issueType = "grammar";
    // A kind outside the table falls back to category 0 instead of reading past the array.
    const std::int32_t category =
        kind >= 0 && static_cast<std::size_t>(kind) < lxt::error_kind_count
            ? ErrorKindCategories[static_cast<std::size_t>(kind)]
            : 0;
    rule.category = DTO::RuleCategory{category_id(static_cast<std::uint32_t>(category)),
                                      to_utf8(find_category_name(s.ui_language, category))};
    const auto n = static_cast<std::size_t>(kind);
    // The bounds test must come first, as it guards both table reads; a negative kind has become a
    // huge number and fails it. The tag goes to kinds that are disabled by default but not in the
    // picky table.
    if (n < lxt::error_kind_count && PickyDisabledKinds[n] == 0 && DefaultDisabledKinds[n] == 1)
      rule.tags = std::vector<std::string>{"picky"};
  }
  rule.isPremium = true;
  return k;
}

// The match without its sentence.
DTO::Match match_of(const checked_job& job, const lxt::check_result::error& e,
                    const answer_settings& s, const kind_texts& texts) {
  const auto& tok = job.token_offsets;
  const std::u16string_view text = s.caller_text;
  // Uses the token positions in the caller's text, so the offset and length sent back fit the text
  // the caller knows.
  const span sp = error_span(
      e, tok.size(), text.size(), [&](std::uint64_t i) { return tok[i].first; },
      [&](std::uint64_t i) { return tok[i].second; });
  DTO::Match m;
  // A reversed span gets length 0; the subtraction would wrap otherwise.
  const std::uint32_t length =
      sp.end < sp.start ? 0 : static_cast<std::uint32_t>(sp.end - sp.start);
  m.message = texts.message;
  m.shortMessage = texts.short_message;
  m.offset = static_cast<std::uint32_t>(sp.start);
  m.length = length;
  m.replacements = replacements(job, e, sp, text);
  m.context = context_of(text, sp, length);
  m.rule = texts.rule;
  m.ignoreForIncompleteSentence = false;
  m.type = DTO::MatchType{"Other"};
  return m;
}

// Writes the pair as a JSON array, each number reduced to 32 bits like the offsets of the matches.
void write_numbers(std::string& out, std::uint64_t a, std::uint64_t b) {
  out += '[';
  out += std::to_string(static_cast<std::uint32_t>(a));
  out += ',';
  out += std::to_string(static_cast<std::uint32_t>(b));
  out += ']';
}

}  // namespace

// Makes the kind's texts afresh on each call and puts the sentence into the match whatever its
// length, so the result is complete without inserts.
DTO::Match build_match(const checked_job& job, const lxt::check_result::error& e,
                       const answer_settings& s) {
  DTO::Match m = match_of(job, e, s, texts_of_kind(e.kind, s));
  // The temporary lives until the end of the statement, so the text it refers to is still there
  // when it is copied.
  if (const std::optional<span> stretch = sentence_of(job, e))
    m.sentence = sentence_texts().of(job, *stretch);
  return m;
}

http::spliced_body write_check_answer(const std::vector<checked_job>& jobs,
                                      const answer_settings& s) {
  // Room for the whole text at once: growing a text of many megabytes step by step costs more
  // than writing it (every step copies it into fresh pages).
  // Each error's sentence is found here once, in the order the matches are written.
  std::size_t room = 1024;
  // Holds one entry per error, even when no sentence was found, so that the entries stay in step
  // with the errors.
  std::vector<std::optional<span>> stretches;
  for (const checked_job& job : jobs) {
    for (const auto& e : job.result->errors) {
      // Refers into the vector, so it must not be used after the next emplace_back.
      const std::optional<span>& stretch = stretches.emplace_back(sentence_of(job, e));
      room += 1024;
      // Adds a quarter for longer UTF-8 forms and escapes, so 100 units count as 125 bytes. Shared
      // sentences add nothing because they stay out of the text. This is an estimate only; the
      // string still grows if it falls short.
      if (stretch && !shares_sentence(stretch)) room += (stretch->end - stretch->start) * 5 / 4;
    }
  }
  http::spliced_body answer;
  std::string& out = answer.text;
  out.reserve(room);
  out += "{\"software\":";
  DTO::write_json(out, DTO::SoftwareInfo{});
  out += ",\"language\":";
  DTO::write_json(out, language_block(s));

  // Each match is written as soon as it is made; the texts of a kind are made once.
  out += ",\"matches\":[";
  std::unordered_map<std::int32_t, kind_texts> kinds;
  sentence_texts sentences;
  // Steps through the stored stretches beside the errors; it must advance exactly once per error,
  // or matches would quote the wrong sentences.
  auto stretch = stretches.begin();
  bool first = true;
  for (const checked_job& job : jobs) {
    for (const auto& e : job.result->errors) {
      auto found = kinds.find(e.kind);
      if (found == kinds.end()) found = kinds.emplace(e.kind, texts_of_kind(e.kind, s)).first;
      if (!first) out += ',';
      first = false;
      DTO::Match m = match_of(job, e, s, found->second);
      const std::optional<span>& sentence = *stretch++;
      if (shares_sentence(sentence)) {
        const std::shared_ptr<const std::string>& json = sentences.json_of(job, *sentence);
        // Nothing is written for the sentence here: the current size of the text is noted as the
        // place where the shared JSON belongs. The text only grows, so the positions come in
        // ascending order.
        DTO::write_json(out, m, [&](std::string& text) {
          answer.inserts.push_back({text.size(), json});
        });
      } else {
        if (sentence) m.sentence = sentences.of(job, *sentence);
        DTO::write_json(out, m);
      }
    }
  }

  out += "],\"sentenceRanges\":[";
  first = true;
  for (const checked_job& job : jobs) {
    const lxt::check_result& r = *job.result;
    const auto& tok = job.token_offsets;
    for (const auto& p : r.paragraphs) {
      // The limit is the size of token_offsets, not of the result's tokens, because the positions
      // are read from there. Paragraphs that reach past it are left out.
      const auto tokens = paragraph_tokens(r, p, tok.size());
      if (!tokens) continue;
      if (!first) out += ',';
      first = false;
      write_numbers(out, tok[tokens->first].first, tok[tokens->second - 1].second);
    }
  }
  out += "],\"warnings\":";
  DTO::write_json(out, DTO::Warnings{false});

  if (s.consistency_requested) {
    std::string data;
    // The texts are joined in the order of the jobs and written as a single JSON string.
    for (const checked_job& job : jobs) data += job.result->consistency_text;
    out += ",\"x-consistencyData\":";
    DTO::write_json_string(out, data);
  }
  out += '}';
  return answer;
}

}  // namespace VexStr
