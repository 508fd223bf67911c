// The check answer from check results: spans and replacements by change type, context,
// sentences, rules and the language block.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/frame/error_catalogue.hpp"
#include "server/api/check_answer.hpp"

namespace {

using namespace VexStr;
namespace DTO = VexStr::RivivoroZodo::DTO;

// A result over a text whose tokens are its runs of non-blanks, one paragraph per line.
struct sample {
  // Walks the text once and collects tokens as half-open ranges of UTF-16 units. u"Prva
  // poved.\nDruga poved." gives tokens 0-4, 5-11, 12-17 and 18-24, and the sentences hold token
  // ranges 0-2 and 2-4. A full stop stays part of its word's token.
  explicit sample(std::u16string t) : text(std::move(t)) {
    std::size_t i = 0, sentence_start = 0;
    while (i < text.size()) {
      if (text[i] == u' ') {
        ++i;
        continue;
      }
      if (text[i] == u'\n') {
        // Close the line first: close_paragraph reads the current token count as the sentence end.
        // The index kept afterwards is the first token of the next line.
        close_paragraph(sentence_start);
        sentence_start = result.tokens.size();
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < text.size() && text[end] != u' ' && text[end] != u'\n') ++end;
      lxt::check_result::token t;
      t.start = i;
      t.end = end;
      result.tokens.push_back(t);
      i = end;
    }
    // The last line has no newline to close it, so it is closed here.
    close_paragraph(sentence_start);
  }
  void close_paragraph(std::size_t first_token) {
    // A blank line, or an empty text, added no token. Returning here keeps sentences from being
    // empty.
    if (first_token == result.tokens.size()) return;
    lxt::check_result::sentence s;
    s.first_token = first_token;
    s.end_token = result.tokens.size();
    result.sentences.push_back(s);
    // A paragraph is a half-open range of sentence indices, here exactly the one sentence just
    // added.
    result.paragraphs.push_back({result.sentences.size() - 1, result.sentences.size()});
  }
  // Adds an error over the tokens from first up to, but not including, end. The reference returned
  // points into the errors vector, so the next add_error may leave it dangling.
  lxt::check_result::error& add_error(int kind, std::uint64_t first, std::uint64_t end, int change,
                                      std::vector<std::u16string> suggestions = {}) {
    lxt::check_result::error e;
    e.kind = kind;
    e.first_token = first;
    e.end_token = end;
    e.change_type = change;
    // With no suggestions the error keeps the default value of its suggestion field, which is how
    // a match without a list is set up.
    if (!suggestions.empty()) {
      // The suggestions form one buffer of NUL-ended strings, and the error keeps the index where
      // its list starts. On an empty buffer {ena, Ena} is stored as NUL, ena, NUL, Ena, NUL with
      // index 1. The leading NUL keeps the index above 0 and sets a later list apart from the one
      // before it.
      result.suggestions += u'\0';
      e.suggestion = result.suggestions.size();
      for (const auto& s : suggestions) (result.suggestions += s) += u'\0';
    }
    result.errors.push_back(e);
    return result.errors.back();
  }
  // The job holds a pointer to result and a view of text, so the sample must outlive it and a
  // temporary sample won't do.
  checked_job job() const {
    checked_job j;
    j.result = &result;
    // The checked text and the caller's text are the same here, so the tokens' own positions serve
    // as the caller's offsets.
    for (const auto& t : result.tokens) j.token_offsets.emplace_back(t.start, t.end);
    j.sentence_text = text;
    return j;
  }
  // Language 0x24 is Slovenian without a region, answered as "sl". Confidence stays 0, which means
  // the language was named and not detected.
  answer_settings settings() const {
    answer_settings s;
    s.caller_text = text;
    s.language = 0x24;
    return s;
  }
  // Builds a single match on its own. The tests also use it as the expected value for the same
  // match inside a whole answer.
  DTO::Match match(std::size_t error = 0) const {
    return build_match(job(), result.errors.at(error), settings());
  }

  // The views handed out by job() and settings() point into this string, so it must not change
  // while they are in use.
  std::u16string text;
  lxt::check_result result;
};

// Needs a match whose replacements list is present; an empty list is fine and gives an empty
// vector.
std::vector<std::string> values(const DTO::Match& m) {
  std::vector<std::string> out;
  for (const auto& v : *m.replacements) out.push_back(*v.value);
  return out;
}

TEST(CheckAnswer, SpellingMatchWithSuggestions) {
  sample s(u"Crkovalnik je tu.");
  s.add_error(spelling_error_kind, 0, 1, 1, {u"Črkovalnik", u"Črkovalniki"});
  const DTO::Match m = s.match();
  EXPECT_EQ(m.offset, 0u);
  // Lengths count UTF-16 units, and the full stop is left out: the token is "Crkovalnik" with 10
  // units because the blank ends it.
  EXPECT_EQ(m.length, 10u);
  EXPECT_EQ(values(m), (std::vector<std::string>{"Črkovalnik", "Črkovalniki"}));
  EXPECT_EQ(m.rule->id, "MORFOLOGIK_RULE");
  EXPECT_EQ(m.rule->category->id, "TYPOS");
  EXPECT_EQ(m.rule->category->name, "Mogoče zatipkana");
  EXPECT_EQ(m.rule->issueType, "misspelling");
  EXPECT_EQ(m.rule->isPremium, true);
  EXPECT_FALSE(m.rule->tags);
  EXPECT_EQ(m.shortMessage, "Črkovanje");
  EXPECT_EQ(m.sentence, "Crkovalnik je tu.");
  EXPECT_EQ(m.type->typeName, "Other");
  EXPECT_EQ(m.ignoreForIncompleteSentence, false);
}

// The list has to be written as an empty JSON array, not dropped or written as null, so a client
// can loop over it without a test.
TEST(CheckAnswer, SpellingMatchWithoutSuggestionsHasAnEmptyList) {
  sample s(u"To je xqzt.");
  s.add_error(spelling_error_kind, 2, 3, 0);
  const DTO::Match m = s.match();
  ASSERT_TRUE(m.replacements);
  EXPECT_TRUE(m.replacements->empty());
  EXPECT_EQ(DTO::to_json(m)["replacements"], DTO::json::array());
}

// Each row puts one error with the suggestion "x" on a short text and states the span to replace
// and the new text. On "a  b" type 2 on token 1 gives offset 1 and length 3: the blanks before "b"
// go with it, leaving "a". Type 14 on token 0 covers "a  " and puts back "a ", which leaves a
// single blank.
TEST(CheckAnswer, SpansAndReplacementsByChangeType) {
  const struct {
    const char16_t* text;
    // Token indices, end not included. Offset and length below count UTF-16 units of the text
    // instead.
    std::uint64_t first, end;
    int change;
    std::uint32_t offset, length;
    // An empty string here means "replace by nothing", while an empty list means the match offers
    // no replacement at all, as for types 0, 18 and -1.
    std::vector<std::string> replacements;
  } cases[] = {
      {u"a  b", 1, 2, 2, 1, 3, {""}},
      {u"a b", 1, 2, 16, 1, 2, {"\u00a0b"}},
      {u"a  b", 0, 1, 14, 0, 3, {"a "}},
      {u"a b", 1, 2, 3, 2, 1, {"x b"}},
      {u"a b", 1, 2, 4, 2, 1, {"b x"}},
      {u"a b", 1, 2, 5, 1, 2, {", b"}},
      {u"ab čd", 1, 2, 6, 3, 2, {"ČD"}},
      {u"ab čd", 1, 2, 7, 3, 2, {"Čd"}},
      {u"ab Čd", 1, 2, 8, 3, 2, {"čd"}},
      {u"a b", 1, 2, 9, 2, 1, {" b"}},
      {u"a  b", 1, 2, 10, 1, 3, {"b"}},
      {u"a b", 0, 1, 11, 0, 1, {"a "}},
      {u"a  b", 0, 1, 12, 0, 3, {"a"}},
      {u"a b", 0, 1, 13, 0, 1, {"a,"}},
      {u"a b c", 1, 3, 15, 1, 4, {", b"}},
      {u"a b", 0, 1, 17, 0, 2, {"a x"}},
      {u"a b", 0, 1, 0, 0, 1, {}},
      {u"a b", 0, 1, 18, 0, 1, {}},
      {u"a b", 0, 1, -1, 0, 1, {}},
      {u"a b", 1, 5, 2, 1, 2, {""}},  // an end past the tokens is the end of the text
  };
  for (const auto& c : cases) {
    sample s(c.text);
    // The suggestion is given for every type, though just types 3, 4 and 17 use it. The other rows
    // show that it does not leak into their replacements.
    s.add_error(5, c.first, c.end, c.change, {u"x"});
    const DTO::Match m = s.match();
    const std::string label = std::to_string(c.change);
    EXPECT_EQ(m.offset, c.offset) << label;
    EXPECT_EQ(m.length, c.length) << label;
    EXPECT_EQ(values(m), c.replacements) << label;
  }
}

// The rows sit on both sides of the 40 units kept around a match. With 40 units before the word
// nothing is cut and the offset is 40. With 41 or 50 the text is cut and starts with three dots,
// so the offset is 3 + 40 = 43. After the word, 40 units stay whole and 41 end in dots.
TEST(CheckAnswer, ContextAroundTheMatch) {
  const std::u16string pad40(40, u'x');
  const struct {
    std::size_t before;  // units before the word
    std::size_t after;   // units after it
    const char* prefix;
    std::uint32_t offset;
    bool ellipsis_after;
  } cases[] = {
      {50, 142, "...", 43, true}, {40, 10, "", 40, false}, {41, 10, "...", 43, false},
      {0, 41, "", 0, true},       {0, 40, "", 0, false},
  };
  for (const auto& c : cases) {
    std::u16string text(c.before, u'y');
    // A blank next to the word makes it a token of its own; otherwise the filler and the word
    // would be one run.
    if (c.before) text.back() = u' ';
    text += u"word";
    std::u16string tail(c.after, u'z');
    if (c.after) tail.front() = u' ';
    text += tail;
    sample s(text);
    // With filler before it the word is the second token, without it the first.
    const std::uint64_t word = c.before ? 1 : 0;
    s.add_error(spelling_error_kind, word, word + 1, 0);
    const DTO::Match m = s.match();
    ASSERT_TRUE(m.context);
    EXPECT_EQ(m.context->offset, c.offset) << c.before;
    EXPECT_EQ(m.context->length, 4u);
    const std::string& t = *m.context->text;
    // For an empty prefix this holds for any text. The check of the offset above is what shows
    // that nothing was put in front.
    EXPECT_EQ(t.rfind(c.prefix, 0), 0u) << t;
    // The text is plain ASCII, so the offset in UTF-16 units also works as a byte index into the
    // UTF-8 string.
    EXPECT_EQ(t.substr(*m.context->offset, 4), "word") << t;
    EXPECT_EQ(t.size() >= 3 && t.substr(t.size() - 3) == "...", c.ellipsis_after) << t;
  }
}

// Kind 3 carries the "picky" tag and kind 0 carries none. The description prefix goes to the short
// message of a grammar match, not to its message, and a spelling match stays without it even when
// the setting is on.
TEST(CheckAnswer, GrammarRulesWithCategoriesTagsAndPrefix) {
  sample s(u"a b");
  s.add_error(3, 0, 1, 0);
  s.add_error(0, 1, 2, 0);
  answer_settings settings = s.settings();
  settings.rule_description_prefix = true;
  const DTO::Match picky = build_match(s.job(), s.result.errors[0], settings);
  EXPECT_EQ(picky.rule->id, "VESKAL_3");
  EXPECT_EQ(picky.rule->issueType, "grammar");
  EXPECT_EQ(picky.rule->category->id, "VESKAL_CAT_" + std::to_string(ErrorKindCategories[3]));
  ASSERT_TRUE(picky.rule->tags);
  EXPECT_EQ(*picky.rule->tags, std::vector<std::string>{"picky"});
  EXPECT_EQ(picky.shortMessage->rfind("Veskal: ", 0), 0u);
  EXPECT_NE(picky.message->rfind("Veskal: ", 0), 0u);
  EXPECT_EQ(picky.message->find('\r'), std::string::npos);
  const DTO::Match never = build_match(s.job(), s.result.errors[1], settings);
  EXPECT_FALSE(never.rule->tags);
  s.add_error(spelling_error_kind, 0, 1, 0);
  EXPECT_EQ(build_match(s.job(), s.result.errors[2], settings).shortMessage->rfind("Veskal: ", 0),
            std::string::npos);
}

TEST(CheckAnswer, WholeAnswer) {
  sample s(u"Prva poved.\nDruga poved.");
  // Token 3 is the "poved." of the second line, so the match must quote "Druga poved." and not the
  // first sentence.
  s.add_error(spelling_error_kind, 3, 4, 0);
  // The result has consistency data from the start, so the first answer shows that it stays out
  // until it is requested.
  s.result.consistency_text = "123\t1\t0\t4\t\n";
  answer_settings settings = s.settings();
  std::vector<checked_job> jobs{s.job()};
  DTO::json answer = DTO::json::parse(write_check_answer(jobs, settings).joined());
  // The keys are collected before the lookups below, because operator[] on a non-const JSON object
  // adds a missing key with a null value. For the same reason the is_null checks hold for a
  // missing key as well as for a null one.
  std::vector<std::string> keys;
  for (auto it = answer.begin(); it != answer.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"software", "language", "matches", "sentenceRanges",
                                            "warnings"}));
  EXPECT_EQ(answer["software"],
            DTO::json::parse(http::object_mapper().write(DTO::to_json(DTO::SoftwareInfo{}))));
  EXPECT_EQ(answer["language"]["code"], "sl");
  EXPECT_EQ(answer["language"]["name"], "Slovenian");
  EXPECT_TRUE(answer["language"]["detectedLanguage"].is_null());
  // Ranges exclude their end. The newline at 11 belongs to neither sentence, so the second starts
  // at 12.
  EXPECT_EQ(answer["sentenceRanges"], DTO::json::parse("[[0,11],[12,24]]"));
  EXPECT_EQ(answer["warnings"]["incompleteResults"], false);
  ASSERT_EQ(answer["matches"].size(), 1u);
  EXPECT_EQ(answer["matches"][0]["sentence"], "Druga poved.");
  EXPECT_TRUE(answer["x-consistencyData"].is_null());
  EXPECT_EQ(answer["matches"][0],
            DTO::json::parse(http::object_mapper().write(DTO::to_json(s.match(0)))));

  settings.consistency_requested = true;
  settings.language = 0x424;
  // A confidence other than 0 marks the language as detected, and that brings the detectedLanguage
  // block into the answer.
  settings.confidence = 0.87f;
  // The interface language decides the language's display name: "slovenščina" here, against
  // "Slovenian" above where none was set.
  settings.ui_language = 0x24;
  answer = DTO::json::parse(write_check_answer(jobs, settings).joined());
  EXPECT_EQ(answer["x-consistencyData"], "123\t1\t0\t4\t\n");
  EXPECT_EQ(answer["language"]["code"], "sl-SI");
  EXPECT_EQ(answer["language"]["name"], "slovenščina");
  EXPECT_EQ(answer["language"]["detectedLanguage"]["code"], "sl-SI");
  EXPECT_FLOAT_EQ(answer["language"]["detectedLanguage"]["confidence"].get<float>(), 0.87f);
  EXPECT_EQ(answer["language"]["detectedLanguage"]["source"], "");
}

// Matches of one kind share its texts; each match keeps its own span, context and sentence.
TEST(CheckAnswer, MatchesOfTheSameAndOtherKinds) {
  // Tokens 0 to 2 are the first line and 3 to 5 the second. The quotation marks must come out
  // escaped in each place where the sentence is quoted.
  sample s(u"Ena dva tri.\n\"Štiri\" pet šest.");
  s.add_error(spelling_error_kind, 0, 1, 1, {u"ena", u"Ena"});
  s.add_error(3, 1, 2, 0);
  s.add_error(spelling_error_kind, 4, 5, 0);
  // The second error of kind 3 has another change type than the first, so its replacements must be
  // its own although the rule texts are the same.
  s.add_error(3, 5, 6, 6);
  const std::vector<checked_job> jobs{s.job()};
  const DTO::json answer = DTO::json::parse(write_check_answer(jobs, s.settings()).joined());
  ASSERT_EQ(answer["matches"].size(), 4u);
  // Each match of the whole answer has to equal the one built alone, which would fail if anything
  // but the shared texts carried over between matches.
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(answer["matches"][i],
              DTO::json::parse(http::object_mapper().write(DTO::to_json(s.match(i)))))
        << i;
  EXPECT_EQ(answer["matches"][2]["sentence"], "\"Štiri\" pet šest.");
  EXPECT_EQ(answer["sentenceRanges"], DTO::json::parse("[[0,12],[13,30]]"));
}

// A sentence quoted by several matches is placed once however long it is; short sentences are
// written in place. The text sent is the same either way.
TEST(CheckAnswer, LongSentencesAreHeldOnceAndPlacedInEachMatch) {
  std::u16string long_one = u"Prva";
  for (int i = 0; i < 30; ++i) long_one += u" \"beseda\" \u010dez";
  long_one += u".";
  std::u16string other_long = u"Druga";
  for (int i = 0; i < 30; ++i) other_long += u" vrsta";
  other_long += u".";
  sample s(long_one + u"\nKratka poved.\n" + other_long);
  // The long sentence has 1 + 30 * 2 = 61 tokens, because its full stop joins the last word, so
  // the short one starts at 61. That one has two tokens, which puts the third sentence at 63.
  const std::uint64_t short_first = 61, other_first = 63;
  ASSERT_EQ(s.result.sentences[1].first_token, short_first);
  ASSERT_EQ(s.result.sentences[2].first_token, other_first);
  // Three matches in the first sentence, one in the short one and two in the third make six
  // matches, of which five quote a long sentence.
  for (std::uint64_t t : {1, 5, 9}) s.add_error(spelling_error_kind, t, t + 1, 0);
  s.add_error(3, short_first, short_first + 1, 0);
  for (std::uint64_t t : {other_first + 2, other_first + 3}) s.add_error(3, t, t + 1, 0);
  const std::vector<checked_job> jobs{s.job()};

  const http::spliced_body body = write_check_answer(jobs, s.settings());
  const std::string whole = body.joined();
  // The size is computed without joining the pieces, so it must agree with the length of the
  // joined text.
  EXPECT_EQ(whole.size(), body.size());
  ASSERT_EQ(body.inserts.size(), 5u);  // the short sentence's match has none
  // Inserts 0 to 2 belong to the first sentence, 3 and 4 to the third.
  EXPECT_EQ(body.inserts[0].text, body.inserts[2].text);
  EXPECT_EQ(body.inserts[3].text, body.inserts[4].text);
  EXPECT_NE(body.inserts[0].text, body.inserts[3].text);
  // The pieces are placed in the order of their positions, so no insert may lie before the one
  // preceding it.
  EXPECT_TRUE(std::is_sorted(body.inserts.begin(), body.inserts.end(),
                             [](const auto& a, const auto& b) { return a.at < b.at; }));

  const DTO::json answer = DTO::json::parse(whole);
  ASSERT_EQ(answer["matches"].size(), 6u);
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(answer["matches"][i],
              DTO::json::parse(http::object_mapper().write(DTO::to_json(s.match(i)))))
        << i;
  EXPECT_EQ(answer["matches"][3]["sentence"], "Kratka poved.");
  // Each match is written as the object mapper writes it, placed sentence and all.
  std::string first_match;
  // Compared as text and not as parsed JSON, so that escapes and key order inside the placed
  // sentence count too.
  DTO::write_json(first_match, s.match(0));
  EXPECT_NE(whole.find(first_match), std::string::npos);
}

}  // namespace
