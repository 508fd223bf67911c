// Reading a check request: format, text and annotated data, HTML and editor runs, the mode
// and the request's switch of every error kind.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/frame/error_catalogue.hpp"
#include "server/api/api_test_support.hpp"
#include "server/api/check_request.hpp"

namespace {

using namespace VexStr;
using api_testing::form_value;

// Holds the request that a check_request keeps only by reference. The body is given as it would
// arrive, still percent-encoded.
struct form_request {
  explicit form_request(std::string body,
                        const char* content_type = "application/x-www-form-urlencoded") {
    r.method = "POST";
    r.body = std::move(body);
    // A null content_type leaves the header out altogether instead of sending an empty one.
    if (content_type) r.headers.add("Content-Type", content_type);
  }
  http::request r;
};

// Reads format, text and mode as the endpoint does.
std::unique_ptr<check_request> read(const form_request& f) {
  // read_format comes before read_text, which chooses between plain text and walked runs by the
  // format. The language is not read here, so tests that don't care about it can leave the field
  // out.
  auto q = std::make_unique<check_request>(f.r);
  q->read_format();
  q->read_paragraph_id();
  q->read_text(nullptr);
  q->read_mode();
  return q;
}

// Expects the first refusal on the way from the constructor to language_field. Only http::error is
// caught, so an exception of another type ends the test as a failure.
void expect_error(const form_request& f, int status, const std::string& message) {
  try {
    auto q = read(f);
    // Read last, as a body of just "text=a" gets through read() and fails only at this call.
    q->language_field();
    ADD_FAILURE() << "no error for " << f.r.body;
  } catch (const http::error& e) {
    EXPECT_EQ(e.status(), status) << f.r.body;
    EXPECT_EQ(e.what(), message) << f.r.body;
  }
}

// The bodies lack later fields on purpose: "format=xml" has neither text nor language, yet the
// format must be what is reported.
TEST(CheckRequest, ValidationFailuresInOrder) {
  expect_error(form_request("text=a&language=sl", "application/json"), 400,
               "Content-Type not application/x-www-form-urlencoded");
  expect_error(form_request("format=xml"), 400, "Unknown \"format\" parameter");
  // The format is compared as sent: with its hyphen percent-encoded, the keyword is unknown.
  expect_error(form_request("format=x%2Dquillbox&text=a"), 400, "Unknown \"format\" parameter");
  expect_error(form_request("language=sl"), 400, "Missing \"text\" or \"data\" parameter");
  // The data decodes to {"x":1}, an object with neither "text" nor "annotation". That is an error,
  // while data that is no JSON object is taken as text.
  expect_error(form_request("data=%7B%22x%22%3A1%7D&language=sl"), 400,
               "Unknown annotation in \"data\" parameter");
  expect_error(form_request("format=html&text=%3Cframeset%3E"), 400,
               "Failed to parse HTML: <frameset> detected");
  expect_error(form_request("text=a"), 400, "Missing \"language\" parameter");
}

TEST(CheckRequest, FormatKeywordsIgnoreCase) {
  EXPECT_EQ(read(form_request("format=HTML&text=a"))->format, input_format::html);
  EXPECT_EQ(read(form_request("format=X-QuillBox&text=a"))->format, input_format::editor);
  EXPECT_EQ(read(form_request("format=Plain&text=a"))->format, input_format::plain);
  EXPECT_EQ(read(form_request("text=a"))->format, input_format::plain);
}

TEST(CheckRequest, TextIsDecodedInTheFormsCharsetUpToANul) {
  // "+" reads as a blank and %00 ends the text, so "rest" is dropped. Nothing is composed, hence
  // the empty offset map.
  auto q = read(form_request("text=To+je+%C4%8Drka.%00rest&language=sl"));
  EXPECT_EQ(q->caller_text, u"To je črka.");
  EXPECT_EQ(q->checked_text, q->caller_text);
  EXPECT_TRUE(q->offset_map.empty());
  // The single byte E8 is "č" in windows-1250, so this passes only if the charset of the
  // Content-Type reaches the converter.
  auto w =
      read(form_request("text=%E8rka", "application/x-www-form-urlencoded; charset=windows-1250"));
  EXPECT_EQ(w->caller_text, u"črka");
}

TEST(CheckRequest, DecomposedLettersAreCheckedComposedWithOffsetsMappedBack) {
  // "c" + U+030C, "s" + U+030C, "e" + U+0301 + U+0323 (no single letter: left as written).
  auto q = read(form_request("text=c%CC%8Crka+s%CC%8Cola+e%CC%81%CC%A3&language=sl"));
  EXPECT_EQ(q->caller_text, u"c\u030Crka s\u030Cola e\u0301\u0323");
  EXPECT_EQ(q->checked_text, u"\u010Drka \u0161ola \u00E9\u0323");
  // Each pair stands just after a composed letter in both texts. The first "c" and its mark fill
  // 0-1 and become one letter, giving {2, 1}; "s" and its mark at 6-7 become the letter at 5,
  // giving {8, 6}.
  const std::vector<lxt::offset_pair> map = {{2, 1}, {8, 6}, {14, 11}};
  EXPECT_EQ(q->offset_map, map);
  // The tokens of the composed text land on the caller's letters: "črka", "šola", "č".
  const struct {
    std::uint64_t start, end, caller_start, caller_end;
  } tokens[] = {{0, 4, 0, 5}, {5, 9, 6, 11}, {0, 1, 0, 2}};
  // Starts are mapped with 1 and ends with 0 as the second argument. For the token 5-9, the start
  // counts from {2, 1}: 5 - 1 + 2 = 6, and the end from {8, 6}: 9 - 6 + 8 = 11.
  for (const auto& t : tokens) {
    EXPECT_EQ(lxt::map_position(t.start, 1, map.data(), map.size()), t.caller_start);
    EXPECT_EQ(lxt::map_position(t.end, 0, map.data(), map.size()), t.caller_end);
  }
  EXPECT_TRUE(read(form_request("text=%C4%8Drka&language=sl"))->offset_map.empty());
}

TEST(CheckRequest, OnlyAPairTheTableHoldsAsOneLetterIsComposed) {
  // Marks of every combining block stay with their letter; only a letter and its first mark
  // that make one letter compose, and what follows stays as written.
  const struct {
    std::u16string text, composed;
    std::vector<lxt::offset_pair> map;
  } cases[] = {
      {u"C\u030Cas c\u0301", u"\u010Cas \u0107", {{2, 1}, {7, 5}}},
      {u"z\u030C\u20D7a", u"\u017E\u20D7a", {{2, 1}}},
      {u"s\u030C\u1AB0\uFE20", u"\u0161\u1AB0\uFE20", {{2, 1}}},
      {u"c\u1AB0\u030C", u"c\u1AB0\u030C", {}},
      {u"s\u1DC4ola x\u20DB t\uFE20s", u"s\u1DC4ola x\u20DB t\uFE20s", {}},
      {u"\u030Cc \u0111", u"\u030Cc \u0111", {}},
      {u"\U0001D400\u030C", u"\U0001D400\u030C", {}},
      {u"\u00E9\u0301", u"\u00E9\u0301", {}},
  };
  // The output must hold the whole text even when no pair is returned, as for a mark with no
  // letter before it, a letter outside the 16-bit range or a letter that already has its accent.
  for (const auto& c : cases) {
    std::u16string composed;
    EXPECT_EQ(compose_letters(c.text, composed), c.map);
    EXPECT_EQ(composed, c.composed);
  }
}

TEST(CheckRequest, DecomposedLettersInAnnotatedText) {
  // Pieces of text are composed with pairs of their own; markup reads composed and maps whole.
  const std::string data =
      R"({"annotation":[{"text":"c\u030Crka "},{"markup":"<i/>","interpretAs":"s\u030C"},{"text":"z\u030C"}]})";
  auto q = read(form_request("data=" + form_value(data)));
  EXPECT_EQ(q->caller_text, u"c\u030Crka <i/>z\u030C");
  EXPECT_EQ(q->checked_text, u"\u010Drka \u0161\u017E");
  // The first piece gives {2, 1} for its letter. The markup spans 6-10 in the caller's text and
  // 5-6 in the checked text, with no pair inside it for the letter composed in "interpretAs". The
  // last piece ends at {12, 7}.
  EXPECT_EQ(q->offset_map, (std::vector<lxt::offset_pair>{{2, 1}, {6, 5}, {10, 6}, {12, 7}}));
  // Composing also applies to data that is not JSON and to an object with just "text", not only to
  // annotation pieces.
  for (const char* form : {"data=s%CC%8Cola", "data=%7B%22text%22%3A%22s%5Cu030Cola%22%7D"}) {
    auto plain = read(form_request(form));
    EXPECT_EQ(plain->checked_text, u"\u0161ola") << form;
    EXPECT_EQ(plain->offset_map, (std::vector<lxt::offset_pair>{{2, 1}})) << form;
  }
}

TEST(CheckRequest, DecomposedLettersInHtmlAndEditorRuns) {
  const struct {
    const char* format;
    const char* html;
    std::size_t source_start, source_end;  // of "črka" in the source
  } cases[] = {{"html", "<p>c\xCC\x8Crka</p>", 3, 8},
               {"x-quillbox", "<p>{b}c\xCC\x8Crka</p>", 6, 11}};
  for (const auto& c : cases) {
    auto q = read(form_request(std::string("format=") + c.format + "&text=" + form_value(c.html)));
    ASSERT_EQ(q->runs.size(), 1u) << c.format;
    const text_run& run = q->runs[0];
    EXPECT_EQ(q->engine_text(run), u"\u010Drka") << c.format;
    // The word's span through the maps as the endpoint takes them: composed, braces, run.
    std::uint64_t start = 0, end = 4;
    // The maps are undone in the reverse order of their making. In the editor case the end goes 4
    // to 5 (composing), 8 (the three characters of "{b}") and 11 (the "<p>"). The start must step
    // over "{b}": 0, then 3, then 6. For HTML the brace map is empty and changes nothing.
    for (const auto* map : {&run.compose_map, &run.brace_map, run.map}) {
      start = lxt::map_position(start, 1, map->data(), map->size());
      end = lxt::map_position(end, 0, map->data(), map->size());
    }
    EXPECT_EQ(start, c.source_start) << c.format;
    EXPECT_EQ(end, c.source_end) << c.format;
  }
  // A letter that arrives composed leaves the compose map empty, and engine_text must still give
  // the run's text.
  auto composed = read(form_request("format=html&text=" + form_value("<p>\xC4\x8Drka</p>")));
  ASSERT_EQ(composed->runs.size(), 1u);
  EXPECT_TRUE(composed->runs[0].compose_map.empty());
  EXPECT_EQ(composed->engine_text(composed->runs[0]), u"\u010Drka");
}

TEST(CheckRequest, TextCutInsideACharacterIsTheCallersMistake) {
  // C5 opens a two-byte UTF-8 character whose second byte never comes. The "data" field must fail
  // in the same way as "text".
  expect_error(form_request("text=ab%C5&language=sl"), 400,
               "Text is not valid in the form's charset");
  expect_error(form_request("data=ab%C5&language=sl"), 400,
               "Text is not valid in the form's charset");
  expect_error(
      form_request("text=abc&language=sl", "application/x-www-form-urlencoded; charset=utf-16"),
      400, "Charset \"utf-16\" is not supported for forms");
}

TEST(CheckRequest, ParagraphIdSwitchesOnConsistency) {
  const struct {
    const char* body;
    bool present;
    std::uint32_t id;
  } cases[] = {{"text=a", false, 0},
               {"text=a&x-paragraphId=123", true, 123},
               {"text=a&x-paragraphId=", true, 0},
               {"text=a&x-paragraphId=%2012", true, 0},
               {"text=a&x-paragraphId=99999999999", true, 4294967295u},
               {"text=a&x-paragraphId=7abc", true, 7}};
  // The field's presence alone asks for consistency, even with an empty value. The number is read
  // from the very first character, so a leading blank gives 0, "7abc" stops at 7, and a value too
  // large becomes the highest 32-bit number.
  for (const auto& c : cases) {
    auto q = read(form_request(c.body));
    EXPECT_EQ(q->consistency_requested, c.present) << c.body;
    EXPECT_EQ(q->paragraph_id, c.id) << c.body;
  }
}

TEST(CheckRequest, AnnotatedTextWithMarkup) {
  const std::string data =
      R"({"annotation":[{"text":"A "},{"markup":"<b>"},{"text":"b"},{"markup":"<br/>","interpretAs":"\n"},{"other":1}]})";
  auto q = read(form_request("format=html&data=" + form_value(data)));
  EXPECT_EQ(q->format, input_format::plain);  // annotated text is plain whatever the format
  EXPECT_EQ(q->caller_text, u"A <b>b<br/>");
  EXPECT_EQ(q->checked_text, u"A b\n");
  // Markup has a pair at each end: "<b>" covers 2-5 for the caller and nothing in the checked
  // text, so {2, 2} and {5, 2}. "<br/>" covers 6-11 and reads as one line break, so {6, 3} and
  // {11, 4}. The piece with just "other" adds nothing and is no error.
  const std::vector<lxt::offset_pair> map = {{2, 2}, {5, 2}, {6, 3}, {11, 4}};
  EXPECT_EQ(q->offset_map, map);
}

TEST(CheckRequest, AnnotatedTextAlternatives) {
  // "text" wins over "annotation" when an object has both, so the markup adds neither text nor
  // offset pairs.
  auto with_text = read(
      form_request("data=" + form_value(R"({"text":"Plain","annotation":[{"markup":"<x>"}]})")));
  EXPECT_EQ(with_text->caller_text, u"Plain");
  EXPECT_TRUE(with_text->offset_map.empty());
  auto not_json = read(form_request("data=" + form_value("Just {text")));
  EXPECT_EQ(not_json->caller_text, u"Just {text");
  EXPECT_EQ(not_json->checked_text, u"Just {text");
  // 42 is valid JSON but no object, so it is checked as the text that was sent.
  auto scalar = read(form_request("data=42"));
  EXPECT_EQ(scalar->caller_text, u"42");
  auto overflow = read(form_request("data=7E3333"));  // a number beyond range is not JSON either
  EXPECT_EQ(overflow->caller_text, u"7E3333");
}

TEST(CheckRequest, ModeChoosesThePasses) {
  // The mode ignores case too. Each of the two special modes switches off one pass, and "all"
  // keeps both.
  auto spelling = read(form_request("text=a&mode=textLevelOnly"));
  EXPECT_FALSE(spelling->grammar_pass);
  EXPECT_TRUE(spelling->spelling_pass);
  auto grammar = read(form_request("text=a&mode=ALLBUTTEXTLEVELONLY"));
  EXPECT_TRUE(grammar->grammar_pass);
  EXPECT_FALSE(grammar->spelling_pass);
  auto both = read(form_request("text=a&mode=all"));
  EXPECT_TRUE(both->grammar_pass && both->spelling_pass);
}

TEST(CheckRequest, HtmlRunsMapBackToTheSource) {
  auto q = read(
      form_request("format=html&text=" + form_value("<p>To je <b>crkovalnik</b>.</p><p> </p>")));
  ASSERT_TRUE(q->html_runs());
  ASSERT_EQ(q->runs.size(), 1u);  // the blank paragraph holds nothing visible
  const text_run& run = q->runs[0];
  const std::u16string& text = *run.text;
  const std::size_t word = text.find(u"crkovalnik");
  // Without this stop, a missing word would send npos through the map below.
  ASSERT_NE(word, std::u16string::npos);
  ASSERT_FALSE(run.map->empty());
  const std::uint64_t source = lxt::map_position(word, 1, run.map->data(), run.map->size());
  // For HTML, caller_text is the source with its tags, so the mapped position has to land on the
  // word behind "<b>".
  EXPECT_EQ(q->caller_text.substr(source, 10), u"crkovalnik");
}

TEST(CheckRequest, EditorMarkupIsRemovedFromTheRuns) {
  auto q = read(
      form_request("format=x-quillbox&text=" + form_value("<p>{embed}397{/embed} Tukaj {x</p>")));
  ASSERT_EQ(q->runs.size(), 1u);
  const text_run& run = q->runs[0];
  EXPECT_EQ(q->cleaned.substr(run.cleaned_start, run.cleaned_length), u"397 Tukaj ");
  EXPECT_EQ(q->cleaned[run.cleaned_start + run.cleaned_length], u'\0');
  // Each removed piece has a pair at both ends: "{embed}" at 0-7 and "{/embed}" at 10-18 shrink to
  // nothing at 0 and 3. The unclosed "{x" is dropped from 25 to the end of the run.
  const std::vector<lxt::offset_pair> braces = {{0, 0},  {7, 0},   {10, 3},
                                                {18, 3}, {25, 10}, {28, 10}};
  EXPECT_EQ(run.brace_map, braces);
  // "Tukaj" in the cleaned text is at 4; in the run at 19.
  EXPECT_EQ(lxt::map_position(4, 1, run.brace_map.data(), run.brace_map.size()), 19u);
}

TEST(CheckRequest, ReadingFailuresOfTheDocumentAreNotWalkFailures) {
  // The form is a named object because the check_request refers to its request across the
  // statements that follow.
  form_request f("format=html&text=" + form_value("<![%undefined;[x]]>"));
  auto q = std::make_unique<check_request>(f.r);
  q->read_format();
  try {
    q->read_text(nullptr);
    ADD_FAILURE();
  } catch (const http::error&) {
    ADD_FAILURE() << "reported as a walk failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "undefined entity");
  }
}

TEST(CheckRequest, LanguageLists) {
  EXPECT_EQ(parse_language_list("en-US, de-DE"), (std::vector<language_id>{0x0409, 0x0407}));
  // The tag starts after the blank and ends at the tab, so "x" is ignored. The unknown "xx" keeps
  // its place in the list as unknown_language instead of being left out.
  EXPECT_EQ(parse_language_list(" sl\tx,xx"), (std::vector<language_id>{0x24, unknown_language}));
  EXPECT_TRUE(parse_language_list("").empty());
}

kind_switches switches_of(const std::string& body) {
  return build_kind_switches(form_fields(body));
}

TEST(KindSwitches, LevelsAndFilters) {
  // In the switches 1 means off and 0 means on. With no fields at all the result is the default
  // table.
  const kind_switches defaults = switches_of("");
  EXPECT_TRUE(std::equal(defaults.begin(), defaults.end(), DefaultDisabledKinds.begin()));

  const kind_switches picky = switches_of("level=PICKY");
  std::vector<int> picky_adds;
  // Collects the kinds that are off by default and that the picky level turns on.
  for (std::size_t k = 0; k < lxt::error_kind_count; ++k)
    if (defaults[k] == 1 && picky[k] == 0) picky_adds.push_back(static_cast<int>(k));
  EXPECT_EQ(picky_adds, (std::vector<int>{3, 30, 31, 60, 72, 126, 127, 128, 159, 170}));

  // With "enabledOnly" every kind starts off and the disabled list is not applied, so kind 5 stays
  // on although both lists name it.
  const kind_switches only =
      switches_of("enabledOnly=true&enabledRules=VESKAL_5&disabledRules=VESKAL_5");
  for (std::size_t k = 0; k < lxt::error_kind_count; ++k) EXPECT_EQ(only[k], k == 5 ? 0 : 1) << k;

  EXPECT_EQ(switches_of("enabledCategories=VESKAL_CAT_0"), defaults);
  // Kind 3 is off by default, as the picky list above shows, so a 0 here proves that the rule was
  // found behind its leading blank.
  EXPECT_EQ(switches_of("enabledRules=%20VESKAL_3")[3], 0);
  // An encoded comma separates items like a plain one, and names that match no rule do not keep
  // the others from working.
  EXPECT_EQ(switches_of("enabledRules=VESKAL_1%2C+VESKAL_3,VESKAL_999,junk")[3], 0);

  // Later steps win: a rule switched on, then its category off.
  const std::int32_t category = ErrorKindCategories[1];
  // The category is looked up from kind 1, so the rule switched on is sure to belong to the
  // category switched off, whatever number the table gives it.
  const kind_switches off = switches_of("enabledRules=VESKAL_1&disabledCategories=VESKAL_CAT_" +
                                        std::to_string(category));
  for (std::size_t k = 0; k < lxt::error_kind_count; ++k) {
    if (ErrorKindCategories[k] == category) {
      EXPECT_EQ(off[k], 1) << k;
    }
  }
  // Enabling a category turns on all its kinds, including those the default table has off.
  const kind_switches category_on =
      switches_of("enabledCategories=VESKAL_CAT_" + std::to_string(category));
  for (std::size_t k = 0; k < lxt::error_kind_count; ++k) {
    if (ErrorKindCategories[k] == category) {
      EXPECT_EQ(category_on[k], 0) << k;
    }
  }
}

}  // namespace
