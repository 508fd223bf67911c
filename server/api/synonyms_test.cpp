// The synonyms endpoint over the core data's thesaurus, and its relay of other languages.
#include <gtest/gtest.h>

#include "server/api/api_test_support.hpp"

namespace {

using namespace VexStr;
using namespace VexStr::api_testing;
namespace ht = vantil::http_test;
using json = http::json;

using SynonymsEndpoint = CoreDataEndpoint;

// The terms of every synset of the answer.
std::vector<std::vector<std::string>> synsets(const json& answer) {
  // Keeps the order of the answer, one inner vector per synset. Because at() throws on a missing
  // key, an answer without "synsets" or "terms" fails the test instead of looking empty.
  std::vector<std::vector<std::string>> out;
  for (const json& set : answer.at("synsets")) {
    out.emplace_back();
    for (const json& t : set.at("terms")) out.back().push_back(t.at("term"));
  }
  return out;
}

// Looks for an exact match in any of the sets, so "domačija" would not match "domačija
// (starinsko)".
bool has_term(const std::vector<std::vector<std::string>>& sets, const std::string& term) {
  for (const auto& set : sets)
    if (std::find(set.begin(), set.end(), term) != set.end()) return true;
  return false;
}

// Covers inflected and capitalised forms, percent-encoded letters and punctuation around the word,
// then input that has no synonyms. A word that is not found is a normal answer with status 200,
// not an error.
TEST_F(SynonymsEndpoint, SynonymSetsOfWords) {
  const struct {
    const char* path;      // after "api/v2/synonyms/"
    const char* category;  // the first term of the first synset; null: no synsets
    const char* headword;  // the meaning's first word
    const char* term;      // one of its terms
  } cases[] = {
      {"sl/lep", "(pridevnik)", "brhek", "čeden"},
      {"sl-SI/lepega", "(pridevnik)", "brhek", "čeden"},            // an inflected form
      {"sl/Lep", "(pridevnik)", "Brhek", "Čeden"},                  // the word's capital is kept
      {"sl/hi%C5%A1a", "(glagol)", "dom", "domačija (starinsko)"},  // percent-encoded UTF-8
      {"sl/hi%C5%A1e", "(glagol)", "dom", "domačija (starinsko)"},
      {"sl/%E2%80%9Elep", "(pridevnik)", "brhek", "čeden"},  // a leading quotation mark
      {"sl/1234", nullptr, nullptr, nullptr},
      {"sl/%2C%2C", nullptr, nullptr, nullptr},
      {"sl/xyzzy", nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The paths are sent as they stand in the table, already percent-encoded, so the decoding in
    // the endpoint is tested too.
    const VexStr::testing::reply r = server.get(std::string("api/v2/synonyms/") + c.path);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.header("content-type"), "application/json");
    const json answer = json::parse(r.body);
    EXPECT_EQ(answer["dataSource"]["sourceName"], "Morvik Veskal");
    const auto sets = synsets(answer);
    // No category stands for a word without synonyms: the list of synsets must be there and be
    // empty.
    if (!c.category) {
      EXPECT_TRUE(sets.empty()) << r.body;
      continue;
    }
    ASSERT_FALSE(sets.empty()) << r.body;
    // The category, the headword and at least one synonym have to be present before the first two
    // are indexed below; the ASSERT leaves the test otherwise.
    ASSERT_GE(sets[0].size(), 3u) << r.body;
    EXPECT_EQ(sets[0][0], c.category) << r.body;
    EXPECT_EQ(sets[0][1], c.headword) << r.body;
    // The expected term may stand in any synset, while the category and the headword are checked
    // in the first one only.
    EXPECT_TRUE(has_term(sets, c.term)) << r.body;
  }
}

// The requests run one after the other, so the second finds the thesaurus that the first gave
// back. Had each made its own, two objects would be waiting in the pool.
TEST_F(SynonymsEndpoint, RequestsShareOnePooledThesaurus) {
  ASSERT_EQ(server.get("api/v2/synonyms/sl/lep").status, 200);
  ASSERT_EQ(server.get("api/v2/synonyms/sl/voda").status, 200);
  // Both requests gave their object back: one waits in the pool, none is left with a request.
  auto& pool = get_component<thesaurus_pools>()->at(0);
  // The popped object is a temporary that is destroyed at the end of this statement. It does not
  // return to the pool, so the next pop finds nothing and the pool is left empty.
  EXPECT_NE(pool.pop(pool_key), nullptr);
  EXPECT_EQ(pool.pop(pool_key), nullptr);
}

// The mock gives the same answer to every request, so what tells the cases apart is the target it
// received. Being declared before the upstream scope, it is also destroyed after it.
TEST_F(SynonymsEndpoint, OtherLanguagesAreForwardedWithEncodedComponents) {
  ht::server mock([](const ht::received&) {
    return ht::reply{200, "OK", {{"Content-Type", "application/json"}}, R"({"synsets":[]})"};
  });
  upstream_scope upstream(mock);
  const struct {
    const char* path;
    const char* upstream_target;
  } cases[] = {
      {"de/Haus", "/v2/synonyms/de/Haus"},
      {"de/Haus?after=x", "/v2/synonyms/de/Haus?after=x"},
      {"de/Haus?after=b&before=a", "/v2/synonyms/de/Haus?before=a&after=b"},
      {"de/H%C3%A4user", "/v2/synonyms/de/H%C3%A4user"},
      {"de/a%2F..%2Fb?before=1%262", "/v2/synonyms/de/a%2F..%2Fb?before=1%262"},
      {"de/x%3Fy", "/v2/synonyms/de/x%3Fy"},
  };
  // An encoded slash, question mark or ampersand has to arrive still encoded: "x%3Fy" sent as
  // "x?y" would turn part of the term into a query, and "1%262" sent as "1&2" would split the
  // value in two.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const VexStr::testing::reply r = server.get(std::string("api/v2/synonyms/") + c.path);
    EXPECT_EQ(r.status, 200) << r.body;
    // The upstream body must come through unchanged.
    EXPECT_EQ(r.body, R"({"synsets":[]})");
    EXPECT_EQ(mock.requests().back().target, c.upstream_target);
  }
}

TEST_F(SynonymsEndpoint, IllFormedLanguageTagsAreRefused) {
  // Decoded, the tags read d"e, de?x=1 and ../../admin. The plain forms would change the upstream
  // path or query, so the answer has to be 400 and not a relay.
  for (const char* path : {"d%22e/Haus", "de%3Fx%3D1/Haus", "..%2F..%2Fadmin/x"}) {
    SCOPED_TRACE(path);
    const VexStr::testing::reply r = server.get(std::string("api/v2/synonyms/") + path);
    EXPECT_EQ(r.status, 400);
  }
}

// The doubled text expected below is intended: the first half is the prefix put on by the
// endpoint, the second half comes from the exception raised while the thesaurus was created.
TEST(SynonymsWithoutThesaurus, AnswerTheCreationFailure) {
  test_engine engine({"lep"});  // the small collection has no thesaurus file
  upstream_scope no_upstream;
  test_server server;
  const VexStr::testing::reply r = server.get("api/v2/synonyms/sl/lep");
  EXPECT_EQ(r.status, 500);
  EXPECT_NE(r.body.find("Failed to create thesaurus: failed to create thesaurus"),
            std::string::npos)
      << r.body;
}

// Codes 4 and 138 lie just beyond a run of known codes and must give an empty name. The expected
// names are u16string objects, so the comparison is by characters and not by pointers.
TEST(SynonymCategories, NamesByCode) {
  const std::pair<std::uint32_t, std::u16string> cases[] = {
      {0, u"samostalnik"},   {1, u"pridevnik"},
      {3, u"drugo"},         {4, u""},
      {64, u"Protipomenka"}, {66, u"Podobni izrazi"},
      {128, u"sopomenka"},   {130, u"protipomenka"},
      {137, u"Sopomenka"},   {138, u""}};
  for (const auto& [code, name] : cases) EXPECT_EQ(synonym_category_name(code), name) << code;
}

}  // namespace
