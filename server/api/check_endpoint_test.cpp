// The check endpoint and the languages endpoint end to end: the server on a free port of
// 127.0.0.1, the engine on a small collection and word list, a mock upstream server.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "engine/pipeline/front.hpp"
#include "server/api/api_test_support.hpp"
#include "server/api/check_slots.hpp"

namespace {

using namespace VexStr;
using namespace VexStr::api_testing;
namespace ht = vantil::http_test;
using json = http::json;

// "crkovalnik" is missing on purpose: it is the misspelling used throughout, and "črkovalnik" is
// the suggestion expected for it. Other words in the test texts must come from this list, or they
// would add spelling matches of their own.
const std::vector<std::string> words = {"to",   "je",    "črkovalnik", "in",    "miza",
                                        "lepa", "danes", "dan",        "hiša",  "ki",
                                        "ta",   "prva",  "druga",      "poved", "besedilo"};

// The engine is shared by the tests of the suite, while each test gets a new server. Without a
// scope of its own a test runs with no upstream server.
class CheckEndpoint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { engine = new test_engine(words); }
  static void TearDownTestSuite() {
    delete engine;
    engine = nullptr;
  }

  // The form must already be encoded; form_value does that for single values. A failed EXPECT does
  // not stop the test, so a reply that isn't JSON ends in an exception from the parser.
  json check(const std::string& form, const std::string& headers = {}) {
    const VexStr::testing::reply r = server.post("api/v2/check", form, headers);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.header("content-type"), "application/json");
    return json::parse(r.body);
  }

  static test_engine* engine;
  // Declared before the server, so it is in place when the server starts and is removed after the
  // server has stopped.
  upstream_scope no_upstream;
  test_server server;
};
test_engine* CheckEndpoint::engine = nullptr;

std::vector<std::string> replacement_values(const json& match) {
  std::vector<std::string> out;
  for (const json& r : match["replacements"]) out.push_back(r["value"]);
  return out;
}

// The offsets follow from the text: "To je " has 6 units, the word 10 and the full stop 1, so the
// match is at 6 with length 10 and the sentence range is 0 to 17.
TEST_F(CheckEndpoint, MisspelledWordGivesASpellingMatchWithSuggestions) {
  const json answer = check("text=" + form_value("To je crkovalnik.") + "&language=sl");
  EXPECT_EQ(answer["software"]["name"], "Morvik Veskal");
  EXPECT_EQ(answer["language"]["code"], "sl");
  // The language was named in the request, so the answer must not claim to have detected it.
  EXPECT_FALSE(answer["language"].contains("detectedLanguage"));
  ASSERT_EQ(answer["matches"].size(), 1u) << answer.dump();
  const json& m = answer["matches"][0];
  EXPECT_EQ(m["rule"]["id"], "MORFOLOGIK_RULE");
  EXPECT_EQ(m["offset"], 6);
  EXPECT_EQ(m["length"], 10);
  const auto values = replacement_values(m);
  // Looks for the right word anywhere in the list, so the test does not depend on how suggestions
  // are ranked.
  EXPECT_NE(std::find(values.begin(), values.end(), "črkovalnik"), values.end()) << m.dump();
  EXPECT_EQ(m["context"]["text"], "To je crkovalnik.");
  EXPECT_EQ(m["sentence"], "To je crkovalnik.");
  EXPECT_EQ(answer["sentenceRanges"], json::parse("[[0,17]]"));
  EXPECT_FALSE(answer.contains("x-consistencyData"));
}

// The same misspelled sentence as above, but this mode leaves out the spelling pass, so the answer
// has no matches. The region given in the request is kept in the language code.
TEST_F(CheckEndpoint, GrammarOnlyModeHasNoSpellingMatches) {
  const json answer =
      check("text=" + form_value("To je crkovalnik.") + "&language=sl-SI&mode=allButTextLevelOnly");
  EXPECT_TRUE(answer["matches"].empty()) << answer.dump();
  EXPECT_EQ(answer["language"]["code"], "sl-SI");
}

// A paragraph id in the form is enough to bring the consistency data into the answer. Without it
// the key is missing, as the first test shows.
TEST_F(CheckEndpoint, ParagraphIdAsksForConsistencyData) {
  const json answer = check("text=" + form_value("To je miza.") + "&language=sl&x-paragraphId=7");
  EXPECT_TRUE(answer.contains("x-consistencyData"));
}

TEST_F(CheckEndpoint, HtmlOffsetsPointIntoTheHtml) {
  const std::string html = "<p>To je <b>crkovalnik</b>.</p>";
  const json answer = check("format=html&text=" + form_value(html) + "&language=sl");
  ASSERT_EQ(answer["matches"].size(), 1u) << answer.dump();
  const json& m = answer["matches"][0];
  // The word starts at 12: three units for "<p>", six for "To je " and three for "<b>". The HTML
  // is ASCII, so byte and UTF-16 positions agree.
  EXPECT_EQ(m["offset"], html.find("crkovalnik"));
  EXPECT_EQ(m["length"], 10);
}

TEST_F(CheckEndpoint, TokenMarkersAreNotSpelled) {
  // Enough elements for marker identities with the letters A to F.
  // The misspelled word after them is the one spelling match.
  std::string html = "<p>";
  // Each round adds two inline elements, 24 in total, around words that are in the word list.
  for (int i = 0; i < 12; ++i) html += "<b>to</b> <i>je</i> ";
  html += "crkovalnik</p>";
  const json answer = check("format=html&text=" + form_value(html) + "&language=sl");
  std::vector<std::size_t> spelled;
  // Just spelling matches are collected, since the repeated words could give grammar matches that
  // don't matter here.
  for (const json& m : answer["matches"])
    if (m["rule"]["id"] == "MORFOLOGIK_RULE") spelled.push_back(m["offset"]);
  EXPECT_EQ(spelled, std::vector<std::size_t>{html.find("crkovalnik")}) << answer.dump();
}

// If the embed tag or its name reached the speller, there would be more than one match. The offset
// shows that positions are mapped back across the markup that was taken out.
TEST_F(CheckEndpoint, EditorMarkupIsNotChecked) {
  const std::string text = "<p>{embed_foto}397821{/embed_foto} To je crkovalnik.</p>";
  const json answer = check("format=x-quillbox&text=" + form_value(text) + "&language=sl");
  ASSERT_EQ(answer["matches"].size(), 1u) << answer.dump();
  EXPECT_EQ(answer["matches"][0]["offset"], text.find("crkovalnik"));
}

TEST_F(CheckEndpoint, AnnotatedTextOffsetsPointIntoTheCallersText) {
  const std::string data =
      R"({"annotation":[{"markup":"<p>"},{"text":"To je crkovalnik."},{"markup":"</p>"}]})";
  const json answer = check("data=" + form_value(data) + "&language=sl");
  ASSERT_EQ(answer["matches"].size(), 1u) << answer.dump();
  // Markup counts in the caller's text: three units for "<p>" and six for "To je " give 9.
  EXPECT_EQ(answer["matches"][0]["offset"], 9);
}

// UTF-16 units of a UTF-8 text of characters below U+10000: what the answer's offsets count.
std::size_t utf16_units(std::string_view utf8) {
  // Counts each byte that does not continue a character. "c" with U+030C is the bytes 63 CC 8C;
  // the last is a continuation byte, so the result is 2.
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// In the plain case the misspelled word is at 6 + 11 + 4 = 21, because the decomposed word has 11
// units. An offset of 20 would mean that positions were counted in the composed text and not
// mapped back.
TEST_F(CheckEndpoint, DecomposedLettersAreCheckedComposedInEveryInput) {
  // "črkovalnik" written "c" + U+030C is the known word; only the misspelled one after it
  // is found, at its place in the caller's text.
  const std::string word = "c\xCC\x8Crkovalnik";
  const std::string sentence = "To je " + word + " in crkovalnik.";
  const std::string html = "<p>To je <b>" + word + "</b> in crkovalnik.</p>";
  const std::string editor = "<p>{embed}1{/embed} " + sentence + "</p>";
  const std::string annotated =
      R"({"annotation":[{"markup":"<p>"},{"text":")" + sentence + R"("},{"markup":"</p>"}]})";
  const struct {
    const char* what;
    std::string form;
    // The text that the answer's offsets refer to. For annotated input it is the pieces of markup
    // and text joined in order.
    std::string caller_text;
  } cases[] = {
      {"plain", "text=" + form_value(sentence), sentence},
      {"html", "format=html&text=" + form_value(html), html},
      {"editor", "format=x-quillbox&text=" + form_value(editor), editor},
      {"annotated", "data=" + form_value(annotated), "<p>" + sentence + "</p>"},
  };
  for (const auto& c : cases) {
    const json answer = check(c.form + "&language=sl");
    ASSERT_EQ(answer["matches"].size(), 1u) << c.what << " " << answer.dump();
    const json& m = answer["matches"][0];
    // The search can't stop at the correct word, since the bytes of the caron stand between its
    // "c" and "r".
    EXPECT_EQ(m["offset"], utf16_units(c.caller_text.substr(0, c.caller_text.find("crkovalnik."))))
        << c.what;
    EXPECT_EQ(m["length"], 10) << c.what;
  }
}

// The literals are split after \x12 because a hex escape takes in every hex digit that follows, so
// "\x121" would be read as one number. The forms cover a whole marker, one with letters,
// references, and a single opening or closing unit.
TEST_F(CheckEndpoint, MarkerUnitsInTheHtmlSourceAreNoMarkers) {
  // A caller's U+0012 and U+0013, written or as references, whole markers in form or not:
  // the check answers and the misspelled word after them keeps its place.
  for (const std::string forged : {"\x12"
                                   "1\x13",
                                   "\x12"
                                   "FF\x13",
                                   "&#18;2&#x13;", "\x12", "\x13",
                                   "\x12"
                                   "1"}) {
    const std::string html = "<p>To je " + forged + " crkovalnik.</p>";
    const json answer = check("format=html&text=" + form_value(html) + "&language=sl");
    // Asks for the expected match among others, because the stray units themselves may or may not
    // be reported.
    const auto found = std::find_if(
        answer["matches"].begin(), answer["matches"].end(),
        [&](const json& m) { return m["offset"] == html.find("crkovalnik") && m["length"] == 10; });
    EXPECT_NE(found, answer["matches"].end()) << forged << " " << answer.dump();
  }
}

// The detector yields the bare language, and the endpoint adds the region, hence "sl-SI" and not
// "sl".
TEST_F(CheckEndpoint, AutoDetectsSlovenian) {
  const json answer =
      check("text=" + form_value("Danes je lepa miza in to je druga poved, ki je tudi lepa.") +
            "&language=auto");
  EXPECT_EQ(answer["language"]["code"], "sl-SI");
  EXPECT_EQ(answer["language"]["detectedLanguage"]["code"], "sl-SI");
  EXPECT_GT(answer["language"]["detectedLanguage"]["confidence"].get<float>(), 0.0f);
  EXPECT_EQ(answer["language"]["detectedLanguage"]["source"], "");
}

// Detects the language once from composed and once from decomposed text and compares the two. The
// whole detectedLanguage object is compared, so the confidence must agree as well as the code.
TEST_F(CheckEndpoint, AutoDetectionReadsLettersComposed) {
  // "č", "š", "ž" written as a letter and a combining caron weigh as the letters themselves,
  // in every input format.
  const std::string composed = "Čez šest žab čaka na češnje, šipek in žajbelj.";
  std::string decomposed;
  for (std::size_t i = 0; i < composed.size(); ++i) {
    // What is left of the text from here, so that a letter of several bytes can be recognised by
    // its start.
    const std::string_view rest(composed.data() + i, composed.size() - i);
    const struct {
      std::string_view letter, base;
    } carons[] = {{"Č", "C"}, {"č", "c"}, {"š", "s"}, {"ž", "z"}};
    const auto hit = std::find_if(std::begin(carons), std::end(carons),
                                  [&](const auto& c) { return rest.starts_with(c.letter); });
    if (hit == std::end(carons)) {
      // Any other text is copied byte by byte, which keeps its UTF-8 sequences intact.
      decomposed += composed[i];
      continue;
    }
    decomposed += std::string(hit->base) + "\xCC\x8C";
    // The letters in the table take two bytes each: this skips one and the loop's own step the
    // other.
    i += hit->letter.size() - 1;
  }
  for (const char* format : {"plain", "html", "x-quillbox"}) {
    const auto detected = [&](const std::string& text) {
      // The two markup formats get a paragraph around the same sentence, so the text to score is
      // the same in all three.
      const std::string body = std::string(format) == "plain" ? text : "<p>" + text + "</p>";
      return check("format=" + std::string(format) + "&text=" + form_value(body) +
                   "&language=auto")["language"]["detectedLanguage"];
    };
    const json expected = detected(composed);
    EXPECT_EQ(expected["code"], "sl-SI") << format;
    EXPECT_EQ(detected(decomposed), expected) << format;
  }
}

// How the fields choose the language: an answer's language code, or the upstream server's
// answer when the choice is a language the engine does not serve.
TEST_F(CheckEndpoint, LanguageChoice) {
  // Replies to any request with the same body, which no local check would produce, so a forwarded
  // request is easy to tell.
  ht::server mock([](const ht::received&) {
    return ht::reply{200, "OK", {{"Content-Type", "application/json"}}, R"({"from":"upstream"})"};
  });
  // Takes the place of the fixture's empty setting until the end of this test.
  upstream_scope upstream(mock);
  const std::string slovene =
      form_value("Danes je lepa miza in to je druga poved, ki je tudi lepa.");
  const std::string english = form_value("This is an English text about the weather and the sea.");
  // German scores more than Slovenian, but less than a third more.
  const std::string mixed = form_value(
      "Danes je lep sončen dan, zato gremo na sprehod ob reki in potem na kosilo k babici. "
      "Zvečer bomo gledali film in se pogovarjali o počitnicah na morju. "
      "Heute ist ein schöner sonniger Tag, also gehen wir am Fluss spazieren und essen dann "
      "bei der Oma.");
  // Each row is one request and the language code expected in the answer. English and German are
  // not served here, so choosing either shows up as a forwarded request.
  const struct {
    const char* why;
    std::string form;
    const char* code;  // null: forwarded
  } rows[] = {
      {"a variant of the detected language replaces it",
       slovene + "&language=auto&preferredVariants=" + form_value("en-US, sl"), "sl"},
      {"variants of other languages change nothing",
       slovene + "&language=auto&preferredVariants=en-US,de-DE", "sl-SI"},
      {"variants are read only with auto", slovene + "&language=sl-SI&preferredVariants=sl",
       "sl-SI"},
      {"detected", english + "&language=auto", nullptr},
      {"the mother tongue is ignored", english + "&language=auto&motherTongue=sl", nullptr},
      {"preferred, not forced", english + "&language=auto&preferredLanguages=sl", nullptr},
      {"preferred and forced",
       english + "&language=auto&preferredLanguages=sl&forcePreferredLanguages=true", "sl-SI"},
      {"forced by a number",
       english + "&language=auto&preferredLanguages=sl&forcePreferredLanguages=1", "sl-SI"},
      {"not forced by 0",
       english + "&language=auto&preferredLanguages=sl&forcePreferredLanguages=0", nullptr},
      {"forced to a language the text has no score in: Slovenian",
       slovene + "&language=auto&preferredLanguages=en&forcePreferredLanguages=TRUE", "sl-SI"},
      {"the larger share", mixed + "&language=auto", nullptr},
      {"a preferred language weighs more", mixed + "&language=auto&preferredLanguages=sl", "sl-SI"},
      {"preferences are read only with auto",
       slovene + "&language=sl&preferredLanguages=en&forcePreferredLanguages=true", "sl"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.why);
    // The mock counts over the whole test, so each row compares with the count before its own
    // request: one more when forwarded, the same when checked locally.
    const std::size_t before = mock.request_count();
    const VexStr::testing::reply r = server.post("api/v2/check", "text=" + row.form);
    ASSERT_EQ(r.status, 200) << r.body;
    if (row.code == nullptr) {
      EXPECT_EQ(r.body, R"({"from":"upstream"})");
      // Exactly one request, so the choice was made once and the forwarding was not repeated.
      EXPECT_EQ(mock.request_count(), before + 1);
      continue;
    }
    const json answer = json::parse(r.body);
    ASSERT_TRUE(answer.contains("language")) << r.body;
    EXPECT_EQ(answer["language"]["code"], row.code);
    // Some rows name the language and have no such block. Where it is present, it must show the
    // final choice, after a variant has replaced the detected language.
    if (answer["language"].contains("detectedLanguage"))
      EXPECT_EQ(answer["language"]["detectedLanguage"]["code"], row.code);
    EXPECT_EQ(mock.request_count(), before);
  }
}

// An empty text field is valid, unlike a missing one. No language scores, so the fallback applies:
// Slovenian with a confidence of 0.01.
TEST_F(CheckEndpoint, AutoOnAnEmptyTextChoosesSlovenian) {
  const json answer = check("text=&language=auto");
  EXPECT_EQ(answer["language"]["code"], "sl-SI");
  EXPECT_FLOAT_EQ(answer["language"]["detectedLanguage"]["confidence"].get<float>(), 0.01f);
  EXPECT_TRUE(answer["matches"].empty());
}

TEST_F(CheckEndpoint, ValidationFailures) {
  // Each row breaks one rule and expects its status and message. The long text is one character
  // over the limit of 10000. In the last row the value alone is as long as the allowed body, so
  // the "text=" in front takes it over.
  const struct {
    std::string body;
    const char* content_type;
    int status;
    const char* message;
  } cases[] = {
      {"text=a&language=sl", "application/json", 400,
       "Content-Type not application/x-www-form-urlencoded"},
      {"format=xml&language=sl", "application/x-www-form-urlencoded", 400,
       "Unknown \"format\" parameter"},
      {"language=sl", "application/x-www-form-urlencoded", 400,
       "Missing \"text\" or \"data\" parameter"},
      {"text=a", "application/x-www-form-urlencoded", 400, "Missing \"language\" parameter"},
      {"data=%7B%7D&language=sl", "application/x-www-form-urlencoded", 400,
       "Unknown annotation in \"data\" parameter"},
      {"format=html&text=%3Cframeset%3E&language=sl", "application/x-www-form-urlencoded", 400,
       "Failed to parse HTML: <frameset> detected"},
      {"text=" + std::string(10001, 'a') + "&language=sl", "application/x-www-form-urlencoded", 413,
       "Text exceeds the maximum length of 10000 characters"},
      {"text=" + std::string(RivivoroZodo::max_check_body, 'a') + "&language=sl",
       "application/x-www-form-urlencoded", 413, "Payload Too Large"},
  };
  for (const auto& c : cases) {
    const VexStr::testing::reply r = server.post("api/v2/check", c.body, {}, c.content_type);
    EXPECT_EQ(r.status, c.status) << c.message;
    // The message is the entire body, as plain text and not wrapped in JSON.
    EXPECT_EQ(r.body, c.message);
  }
}

// The fixture has no upstream server, so a request that must be forwarded has nowhere to go.
TEST_F(CheckEndpoint, AnUnservedLanguageWithoutUpstreamServerFails) {
  const VexStr::testing::reply r = server.post("api/v2/check", "text=Hello&language=en-US");
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body, "No upstream response");
}

// The upstream server gets the body byte for byte, including fields such as enabledRules, and its
// status and body come back to the caller.
TEST_F(CheckEndpoint, AnUnservedLanguageIsForwardedAndItsAnswerRelayed) {
  ht::server mock([](const ht::received&) {
    return ht::reply{200, "OK", {{"Content-Type", "application/json"}}, R"({"from":"upstream"})"};
  });
  upstream_scope upstream(mock);
  const std::string body =
      "text=" + form_value("This is an English text.") + "&language=auto&enabledRules=X";
  const VexStr::testing::reply r = server.post("api/v2/check", body);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, R"({"from":"upstream"})");
  EXPECT_EQ(r.header("content-type"), "application/json");
  ASSERT_EQ(mock.request_count(), 1u);
  EXPECT_EQ(mock.requests()[0].target, "/v2/check");
  EXPECT_EQ(mock.requests()[0].body, body);  // unchanged: "auto" stays

  ht::server failing([](const ht::received&) { return ht::reply{404, "Not Found", {}, "nope"}; });
  // The second scope covers the first while both are alive, so the next request reaches the
  // failing server.
  upstream_scope other(failing);
  // An error status is passed on like any other answer and not turned into a failure of this
  // server.
  const VexStr::testing::reply relayed = server.post("api/v2/check", "text=Hallo&language=de-DE");
  EXPECT_EQ(relayed.status, 404);
  EXPECT_EQ(relayed.body, "nope");
  // The upstream reply had no Content-Type, so this one was filled in.
  EXPECT_EQ(relayed.header("content-type"), "text/plain");
}

// The first answer joins the upstream list with the engine's own language and is then kept for
// later requests.
TEST_F(CheckEndpoint, LanguagesListSlovenianLocalisedAndCached) {
  ht::server mock([](const ht::received&) {
    return ht::reply{
        200,
        "OK",
        {{"Content-Type", "application/json"}},
        R"([{"name":"German","code":"de","longCode":"de-DE"},{"name":"Slovenian","code":"sl","longCode":"sl"}])"};
  });
  upstream_scope upstream(mock);
  const VexStr::testing::reply r = server.get("api/v2/languages", "Accept-Language: sl\r\n");
  ASSERT_EQ(r.status, 200) << r.body;
  const json list = json::parse(r.body);
  // Two entries come from upstream and one from the engine.
  ASSERT_EQ(list.size(), 3u) << r.body;
  EXPECT_EQ(list[0]["longCode"], "de-DE");
  // "sl" (36) is not the engine's 1060: the local entry comes as well.
  EXPECT_EQ(list[2], json::parse(R"({"name":"slovenščina","code":"sl","longCode":"sl-SI"})"));

  // Asks in another language, yet gets the same bytes and causes no second upstream request. The
  // kept list therefore holds the names in the language of the first caller.
  const VexStr::testing::reply again = server.get("api/v2/languages", "Accept-Language: de-DE\r\n");
  EXPECT_EQ(again.body, r.body);
  EXPECT_EQ(mock.request_count(), 1u);
}

// Without an upstream server the list is just the engine's language. A German caller sees its
// English name.
TEST_F(CheckEndpoint, LanguagesWithoutUpstreamServer) {
  const VexStr::testing::reply r = server.get("api/v2/languages", "Accept-Language: de-DE\r\n");
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(json::parse(r.body),
            json::parse(R"([{"name":"Slovenian","code":"sl","longCode":"sl-SI"}])"));
}

// Tags are compared without regard to case: "SL-si" counts as the engine's "sl-SI", so the
// upstream entry stands and no local one is added.
TEST_F(CheckEndpoint, UpstreamListWithTheEnginesLanguageGetsNoSecondEntry) {
  ht::server mock([](const ht::received&) {
    return ht::reply{200, "OK", {}, R"([{"name":"Slovene","code":"sl","longCode":"SL-si"}])"};
  });
  upstream_scope upstream(mock);
  const VexStr::testing::reply r = server.get("api/v2/languages");
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(json::parse(r.body).size(), 1u) << r.body;
}

// The four values fit a capacity divided by 3000, rounded down and at least 1: 2999 gives 1, 25600
// gives 8, and so does 24000.
TEST(CheckSlots, LimitFollowsTheProcessingCapacity) {
  EXPECT_EQ(check_limit(0), 1u);
  EXPECT_EQ(check_limit(2999), 1u);
  EXPECT_EQ(check_limit(8 * 3200), 8u);
  EXPECT_EQ(check_limit(8 * 3000), 8u);
}

// Fills the long lane completely and then sends a text of 17 characters. If the lanes shared their
// slots, the request would wait for slots that this test holds.
TEST_F(CheckEndpoint, AShortTextIsCheckedWhileLongChecksHoldEverySlot) {
  acquire_check_slot(check_lane::long_text);
  const std::uint64_t limit = [] {
    // The limit is read under the mutex that guards the slots, because server threads may use them
    // at the same time.
    std::lock_guard lock(the_check_slots().mutex);
    return the_check_slots().limit;
  }();
  // Starts at 1 because one slot is already taken above.
  for (std::uint64_t i = 1; i < limit; ++i) acquire_check_slot(check_lane::long_text);
  const json answer = check("text=" + form_value("To je crkovalnik.") + "&language=sl");
  EXPECT_EQ(answer["matches"].size(), 1u) << answer.dump();
  // These are the process's own slots, so every one taken must be given back or later long checks
  // would wait. The check above is an EXPECT so that a wrong match count still reaches this loop.
  for (std::uint64_t i = 0; i < limit; ++i) release_check_slot(check_lane::long_text);
}

// Long checks keep the worker slots they built for the next one (the process within its
// bound); what one check did never shows in the next answer.
TEST_F(CheckEndpoint, ALongCheckAfterAnotherAnswersAsTheFirstDid) {
  std::string other, text;
  for (int i = 0; i < 40; ++i)
    other += "Danes je hi\u0161a lepa miza. Miza in hi\u0161a, ki je lepa.\n\n";
  for (int i = 0; i < 40; ++i)
    text += "Lepa miza je danes in to je lep dan. Hi\u0161a je lepa poved.\n\n";
  // Makes sure the text really goes through the long lane. size() counts bytes here, slightly more
  // than characters, because each "š" takes two.
  ASSERT_EQ(lane_of(text.size()), check_lane::long_text);
  const std::string form = "text=" + form_value(text) + "&language=sl";
  const VexStr::testing::reply first = server.post("api/v2/check", form);
  ASSERT_EQ(first.status, 200) << first.body;
  // The check in between differs in text, paragraph id and disabled rules, so anything left over
  // from it in the reused checker would show in the next answer.
  check("text=" + form_value(other) + "&language=sl&x-paragraphId=3&disabledRules=MORFOLOGIK_RULE");
  EXPECT_LE(lxt::built_extra_slots(), lxt::kept_slot_limit());
  const VexStr::testing::reply again = server.post("api/v2/check", form);
  EXPECT_EQ(again.status, 200);
  // Compares the raw bodies, so even a different order of matches or keys would fail.
  EXPECT_EQ(again.body, first.body);
  EXPECT_LE(lxt::built_extra_slots(), lxt::kept_slot_limit());
}

// A long sentence with many matches is quoted in each of them: the answer holds it once and
// places it while writing, so length and framing must hold for the next answer on the
// connection too.
TEST_F(CheckEndpoint, ManyMatchesOfALongSentenceAnswerWholeOnAKeptConnection) {
  std::string sentence = "Danes";
  // Each round adds one misspelled word, which gives the 12 matches expected below. The sentence
  // comes to 5 + 12 * 29 + 1 = 354 characters, and its quotation marks must be escaped in every
  // copy.
  for (int i = 0; i < 12; ++i) sentence += " je \"lepa\" crkovalnik in miza";
  sentence += ".";
  ASSERT_GE(sentence.size(), 300u);
  const std::string form = "text=" + form_value(sentence + " To je druga poved.") + "&language=sl";
  // The headers end without the blank line, so that the second request can add "Connection: close"
  // before it. The first one leaves the connection open.
  const std::string request = "POST /api/v2/check HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\n"
                              "Content-Length: " + std::to_string(form.size()) + "\r\n";
  // Both requests are sent over one connection. If the length announced for the first answer were
  // wrong, the second could not be found where it should begin.
  const auto replies = VexStr::testing::parse_replies(VexStr::testing::raw_exchange(
      server.port(), request + "\r\n" + form + request + "Connection: close\r\n\r\n" + form));
  ASSERT_EQ(replies.size(), 2u);
  for (const VexStr::testing::reply& r : replies) {
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.header("content-length"), std::to_string(r.body.size()));
    // The first body is compared with itself, the second with the first.
    EXPECT_EQ(r.body, replies[0].body);
  }
  const json answer = json::parse(replies[0].body);
  ASSERT_EQ(answer["matches"].size(), 12u) << answer.dump();
  for (const json& m : answer["matches"]) EXPECT_EQ(m["sentence"], sentence);
  EXPECT_EQ(answer["sentenceRanges"].size(), 2u);
}

// The limit belongs to the short lane: a text of exactly short_text_length goes there, and one
// unit more goes to the long lane.
TEST(CheckSlots, TextsUpToTheShortLengthGoInTheShortLane) {
  EXPECT_EQ(lane_of(0), check_lane::short_text);
  EXPECT_EQ(lane_of(short_text_length), check_lane::short_text);
  EXPECT_EQ(lane_of(short_text_length + 1), check_lane::long_text);
}

// Uses slots of its own, so the limit of 1 does not touch the server's. Two threads queue for the
// one long slot and must get it in the order they arrived.
TEST(CheckSlots, LanesAreSeparateAndEachAdmitsInArrivalOrder) {
  check_slots slots;
  slots.limit = 1;
  slots.acquire(check_lane::long_text);
  // With a limit shared by both lanes this call would block and the test would hang.
  slots.acquire(check_lane::short_text);  // the long lane is full; this one is not held up

  std::mutex order_mutex;
  std::vector<char> order;
  auto waiter = [&](char name) {
    // The name is copied because the parameter is gone once waiter returns. The slots, the order
    // and its mutex are used by reference and must outlive the threads, which the joins below
    // ensure.
    return std::thread([&, name] {
      slots.acquire(check_lane::long_text);
      {
        std::lock_guard lock(order_mutex);
        // The name is noted while the slot is still held, so the order of names is the order of
        // admission.
        order.push_back(name);
      }
      slots.release(check_lane::long_text);
    });
  };
  // Waits until n threads are queued. Starting b just after a would not be enough, since either
  // thread could reach acquire first.
  auto wait_for_waiters = [&](std::uint64_t n) {
    std::unique_lock lock(slots.mutex);
    slots.released.wait(lock, [&] { return slots.long_lane.waiting() == n; });
  };
  std::thread a = waiter('a');
  wait_for_waiters(1);
  std::thread b = waiter('b');
  wait_for_waiters(2);
  // Frees the single slot: a takes it, notes its name and releases it, and that lets b in.
  slots.release(check_lane::long_text);
  a.join();
  b.join();
  EXPECT_EQ(order, (std::vector<char>{'a', 'b'}));
  slots.release(check_lane::short_text);
  // After all releases both counts must be back at 0, so no slot was lost or given back twice.
  EXPECT_EQ(slots.long_lane.busy, 0u);
  EXPECT_EQ(slots.short_lane.busy, 0u);
}

// A plain TEST without the fixture, so no engine is started here. The request passes the reading
// of the form and stops at the check for a ready engine, whose error text ends the message.
TEST(CheckEndpointWithoutEngine, AnswersServiceUnavailable) {
  upstream_scope no_upstream;
  test_server server;
  const VexStr::testing::reply r = server.post("api/v2/check", "text=a&language=sl");
  EXPECT_EQ(r.status, 503);
  EXPECT_EQ(r.body, "Service Unavailable: call lxt::init first");
}

}  // namespace
