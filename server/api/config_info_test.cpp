// The configuration-info endpoint: the local rule list in the request's language, the relay of
// other languages with its bounded cache, and the refusal of bad requests.
#include <gtest/gtest.h>

#include "server/api/api_test_support.hpp"
#include "server/api/expiring_cache.hpp"

namespace {

using namespace VexStr;
using namespace VexStr::api_testing;
namespace ht = vantil::http_test;
using json = http::json;

using ConfigInfoEndpoint = CoreDataEndpoint;

// The form's language and the Accept-Language header vary independently: "sl" with "en-US" gives
// English category names, so the names follow the header. Without a header they are English too,
// and the "sq" row shows a single missing translation falling back to English while its neighbour
// is translated.
TEST_F(ConfigInfoEndpoint, LocalRuleListWithCategoryNamesInTheRequestLanguage) {
  const struct {
    const char* language;
    const char* accept_language;  // null: none
    const char* grammar;          // the name of the category of kind 5
    const char* strictly_style;   // ... of kind 3
  } cases[] = {
      {"sl-SI", nullptr, "Grammar", "Strictly style"},
      {"sl", "en-US", "Grammar", "Strictly style"},
      {"SL", "sl", "slovnična", "strogo slogovna"},
      {"sl", "sq", "Gramatika", "Strictly style"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + (c.accept_language ? c.accept_language : "-"));
    // A null entry sends no header line at all, which is a different case from an empty value.
    const std::string headers =
        c.accept_language ? std::string("Accept-Language: ") + c.accept_language + "\r\n" : "";
    const VexStr::testing::reply r =
        server.post("api/v2/configinfo", std::string("language=") + c.language, headers);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.header("content-type"), "application/json");
    const json info = json::parse(r.body);
    EXPECT_EQ(info["software"]["name"], "Morvik Veskal");
    EXPECT_EQ(info["parameter"]["maxTextLength"], 10000);
    const json& rules = info["rules"];
    // 152 kinds from the table plus the spelling rule. Adding or removing a supported kind changes
    // this number.
    ASSERT_EQ(rules.size(), 153u);

    const json& first = rules.front();
    EXPECT_EQ(first["ruleId"], "VESKAL_5");
    EXPECT_EQ(first["description"], "Mogoče manjka vejica");  // kind texts are Slovenian only
    EXPECT_EQ(first["x-enabledByDefault"], true);
    EXPECT_EQ(first["locQualityIssueType"], "grammar");
    EXPECT_EQ(first["categoryId"], "VESKAL_CAT_5");
    EXPECT_EQ(first["categoryName"], c.grammar);

    // Found by id, so the test does not depend on where kind 3 stands in the table. The assertion
    // after the loop stops the test before a null pointer would be read.
    const json* kind3 = nullptr;
    for (const json& rule : rules)
      if (rule["ruleId"] == "VESKAL_3") kind3 = &rule;
    ASSERT_NE(kind3, nullptr);
    EXPECT_EQ((*kind3)["x-enabledByDefault"], false);
    EXPECT_EQ((*kind3)["categoryName"], c.strictly_style);

    // The spelling texts are looked up in the request language as well, yet these expectations are
    // the same Slovenian words for all four cases.
    const json& last = rules.back();
    EXPECT_EQ(last["ruleId"], "MORFOLOGIK_RULE");
    EXPECT_EQ(last["description"], "Črkovanje");
    EXPECT_EQ(last["categoryId"], "TYPOS");
    EXPECT_EQ(last["categoryName"], "Mogoče zatipkana");
    EXPECT_EQ(last["locQualityIssueType"], "misspelling");
    EXPECT_FALSE(last.contains("x-message"));
  }
}

// The rows fail at different stages: no language field, a wrong content type, then tags that are
// present but malformed through a quote and brace, excessive length or an empty part between two
// hyphens.
TEST_F(ConfigInfoEndpoint, BadRequests) {
  const struct {
    std::string body;
    const char* content_type;
    const char* message;
  } cases[] = {
      {"level=picky", "application/x-www-form-urlencoded", "Missing \"language\" parameter"},
      {"language=sl", "text/plain", "Content-Type not application/x-www-form-urlencoded"},
      {"language=" + form_value("de\"}"), "application/x-www-form-urlencoded",
       "Invalid \"language\" parameter"},
      {"language=" + std::string(80, 'a'), "application/x-www-form-urlencoded",
       "Invalid \"language\" parameter"},
      {"language=de--DE", "application/x-www-form-urlencoded", "Invalid \"language\" parameter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const VexStr::testing::reply r = server.post("api/v2/configinfo", c.body, {}, c.content_type);
    EXPECT_EQ(r.status, 400);
    EXPECT_NE(r.body.find(c.message), std::string::npos) << r.body;
  }
}

// The tag is well formed, so the request passes validation and fails only in the relay. That
// failure is no cancel, hence 500 and neither 400 nor 503.
TEST_F(ConfigInfoEndpoint, OtherLanguagesWithoutUpstreamServerFail) {
  const VexStr::testing::reply r = server.post("api/v2/configinfo", "language=de-DE");
  EXPECT_EQ(r.status, 500);
  EXPECT_NE(r.body.find("No upstream response"), std::string::npos) << r.body;
}

TEST_F(ConfigInfoEndpoint, RelayedAnswersAreKeptPerLanguageValue) {
  // The mock picks its answer from the request text alone: "de-DE" anywhere in the body gives 502,
  // "html" gives a text/html answer, and the body is echoed. Plain "language=de" matches neither
  // and gets a 200 in JSON.
  ht::server mock([](const ht::received& q) {
    ht::reply a;
    a.status = q.body.find("de-DE") != std::string::npos ? 502 : 200;
    a.headers = {{"Content-Type",
                  q.body.find("html") != std::string::npos ? "text/html" : "application/json"}};
    a.body = R"({"upstream":")" + q.body + "\"}";
    return a;
  });
  // Declared after the mock and therefore destroyed before it, so the upstream setting never
  // outlasts the server it was made from.
  upstream_scope upstream(mock);
  const struct {
    const char* body;
    int status;
    const char* content_type;
    std::size_t upstream_requests;  // after the request
  } steps[] = {
      {"language=de-DE", 502, "application/json", 1},
      {"language=de-DE&x=1", 502, "application/json", 1},  // from the cache, error status and all
      {"language=de", 200, "application/json", 2},
      {"language=auto&html=1", 200, "text/plain", 3},  // only a JSON content type is relayed
      {"language=de", 200, "application/json", 3},
  };
  // The steps build on each other and cannot be reordered, since the counts are cumulative. The
  // last one stays at 3 because its answer was stored by the third step.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.body);
    const VexStr::testing::reply r = server.post("api/v2/configinfo", s.body);
    EXPECT_EQ(r.status, s.status);
    EXPECT_EQ(r.header("content-type"), s.content_type);
    EXPECT_EQ(mock.request_count(), s.upstream_requests);
  }
  // The relay goes to a path without the "api" prefix and passes the form body on unchanged.
  EXPECT_EQ(mock.requests().front().target, "/v2/configinfo");
  EXPECT_EQ(mock.requests().front().body, "language=de-DE");
}

// Times are passed in, so no waiting is needed and the clock may step back. With a lifetime of
// 100, "a" stored at 0 is still found at 99 and gone at 100. At 200 both "b", stored again at 30,
// and "c", stored at 20, are past their ends at 130 and 120, which leaves "d" alone.
TEST(ExpiringCache, EntriesExpireAndTheSizeIsCapped) {
  expiring_cache<int> cache(2, std::chrono::microseconds(100));
  cache.store("a", std::make_shared<int>(1), 0);
  cache.store("b", std::make_shared<int>(2), 10);
  EXPECT_EQ(*cache.find("a", 99), 1);
  EXPECT_EQ(cache.find("a", 100), nullptr);        // expired
  cache.store("c", std::make_shared<int>(3), 20);  // full: "a", which expires first, goes
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.find("a", 20), nullptr);
  EXPECT_EQ(*cache.find("b", 20), 2);
  cache.store("b", std::make_shared<int>(4), 30);  // a stored key is replaced, nothing else goes
  EXPECT_EQ(*cache.find("b", 30), 4);
  EXPECT_EQ(*cache.find("c", 30), 3);
  cache.store("d", std::make_shared<int>(5), 200);  // the expired go first
  EXPECT_EQ(cache.size(), 1u);
}

// Either separator and either letter case pass, and a later part may start with a digit, as in
// "1996", though the first may not, as in "1sl". Empty parts, a part of ten letters, and spaces,
// slashes, percent signs or question marks are refused.
TEST(LanguageTag, WellFormedTags) {
  for (const char* tag : {"sl", "sl-SI", "SL_si", "auto", "zh-Hant-TW", "de-CH-1996", "x"})
    EXPECT_TRUE(well_formed_language_tag(tag)) << tag;
  for (const char* tag :
       {"", "-sl", "sl-", "sl--SI", "1sl", "sl SI", "sl/../x", "toolongtag", "sl-%41", "sl?a=b"})
    EXPECT_FALSE(well_formed_language_tag(tag)) << tag;
}

}  // namespace
