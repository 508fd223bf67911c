// The consistency report from consistency lines, and its endpoint.
#include <gtest/gtest.h>

#include "server/api/api_test_support.hpp"
#include "server/api/consistency_report.hpp"

namespace {

using namespace VexStr;
using json = http::json;

// The blocks of a report by type.
std::map<std::string, json> blocks(const std::string& report) {
  // Keyed by type, so a second block of the same type would replace the first. The parsed document
  // is a named variable because the loop holds a reference into it, which a temporary would not
  // outlive.
  std::map<std::string, json> out;
  const json parsed = json::parse(report);
  for (const json& b : parsed.at("block")) out[b.at("type")] = b;
  return out;
}

std::vector<std::size_t> sample_counts(const json& block) {
  std::vector<std::size_t> out;
  for (const json& v : block.at("variant")) out.push_back(v.at("samples").size());
  return out;
}

// Each row feeds one dimension and expects exactly one block, so dimensions without records write
// none. A variant without samples is still listed, as in {1, 0, 1}, and a warning needs two
// variants in use: "rasel" twice gives none. Jaka, Luka and Nina share no form with one letter
// removed, so no pair of them is even compared.
TEST(ConsistencyReport, EveryDimension) {
  const struct {
    const char* lines;
    const char* type;
    bool warning;
    std::vector<std::size_t> samples;  // per variant
  } cases[] = {
      {"1\t7\t0\t8\t\n", "koli", false, {1, 0}},
      {"1\t7\t0\t8\t\n1\t8\t20\t10\t\n", "koli", true, {1, 1}},
      {"1\t9\t0\t4\t\n1\t10\t10\t4\t\n", "druga moška sklanjatev", true, {1, 1}},
      {"1\t2\t0\t7\t\n1\t3\t10\t5\t\n", "tikanje/vikanje", true, {1, 1}},
      {"1\t4\t0\t3\t\n1\t6\t10\t2\t\n", "oseba", true, {1, 0, 1}},
      {"1\t11\t0\t5\t\n1\t11\t10\t5\t\n", "rasel/rastel", false, {2, 0}},
      {"1\t1\t0\t4\tJaka\n1\t1\t10\t4\tJaka\n", "osebe", false, {2}},
      {"1\t1\t0\t4\tJaka\n1\t1\t10\t4\tjaka\n", "osebe", true, {1, 1}},  // equal keys, other texts
      {"1\t1\t0\t6\tDomnik\n1\t1\t10\t7\tDominik\n", "osebe", true, {1, 1}},  // one letter more
      {"1\t1\t0\t4\tJaka\n1\t1\t10\t4\tLuka\n1\t1\t20\t4\tNina\n", "osebe", false, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    const auto report = blocks(consistency_report(c.lines));
    ASSERT_EQ(report.size(), 1u);
    ASSERT_TRUE(report.count(c.type));
    const json& b = report.at(c.type);
    EXPECT_EQ(b["warning"], c.warning) << b.dump();
    EXPECT_EQ(sample_counts(b), c.samples) << b.dump();
  }
}

// Comparing the whole string pins the field order, the comma between a dimension block and the
// names block, and the removal of the carriage return after "nekaj".
TEST(ConsistencyReport, SamplesAndNames) {
  const std::string report = consistency_report(
      "3\t7\t11\t8\tnekaj\r\n"
      "3\t1\t0\t6\tDomnik\n"
      "3\t1\t20\t7\tDominik\n");
  EXPECT_EQ(
      report,
      R"({"block":[{"type":"koli","warning":false,"variant":[{"name":"skupaj","samples":[)"
      R"({"paragraph":3,"word":11,"length":8,"change":"nekaj"}]},{"name":"narazen","samples":[]}]},)"
      R"({"type":"osebe","warning":true,"variant":[{"name":"Domnik","samples":[{"paragraph":3,"word":0,"length":6}]},)"
      R"({"name":"Dominik","samples":[{"paragraph":3,"word":20,"length":7}]}],)"
      R"("warnings":[{"name1":"Domnik","name2":"Dominik"}]}]})");
}

TEST(ConsistencyReport, CallerTextCannotBreakTheJson) {
  // Quotes, backslashes, control characters and entity references in texts stay inside their strings.
  const std::string report = consistency_report(
      "1\t2\t0\t3\ta\",\"x\":\"y\\\x01&scaron;\n"
      "1\t1\t0\t3\tJo\"}],\"block\":[\n");
  const json parsed = json::parse(report);
  // A single top-level key shows that the quoted "x" in the first line did not become a member of
  // the report.
  ASSERT_EQ(parsed.size(), 1u);
  const auto b = blocks(report);
  // Kind 2 belongs to "vikanje", the second variant. The quotes, the backslash and the control
  // character come back as sent, while the entity reference has become a letter.
  EXPECT_EQ(b.at("tikanje/vikanje")["variant"][1]["samples"][0]["change"], "a\",\"x\":\"y\\\x01š");
  EXPECT_EQ(b.at("osebe")["variant"][0]["name"], "Jo\"}],\"block\":[");
}

// Blank lines, with or without a carriage return, count as no data and give a valid empty report.
// The failing inputs are a line with too few tabs, a good line followed by a bad one, and a kind
// just above the highest allowed, 14.
TEST(ConsistencyReport, EmptyAndMalformedInput) {
  EXPECT_EQ(consistency_report(""), R"({"block":[]})");
  EXPECT_EQ(consistency_report("\n\r\n"), R"({"block":[]})");
  for (const char* lines : {"1\t7\t0\n", "1\t7\t0\t8\t\nbad line\n", "1\t15\t0\t8\t\n"}) {
    SCOPED_TRACE(lines);
    try {
      consistency_report(lines);
      // Reached only when nothing was thrown. An exception of another type passes the handler and
      // fails the test as well.
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "failed to decode consistency data");
    }
  }
}

// The lines are posted raw and without a content type, since this endpoint does not read a form.
// The exception for malformed lines reaches the client as a 500 with its message in the body.
TEST(ConsistencyReportEndpoint, AnswersJsonAndFailsOnMalformedLines) {
  api_testing::test_server server;
  const struct {
    const char* body;
    int status;
    const char* body_part;
  } cases[] = {
      {"", 200, R"({"block":[]})"},
      {"123\t3\t0\t5\t\n", 200,
       R"({"name":"tikanje","samples":[{"paragraph":123,"word":0,"length":5}]})"},
      {"123\t3\t0\n", 500, "failed to decode consistency data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const VexStr::testing::reply r = server.post("api/v2/x-consistencyReport", c.body, {}, nullptr);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.body.find(c.body_part), std::string::npos) << r.body;
    if (c.status == 200) EXPECT_EQ(r.header("content-type"), "application/json");
  }
}

}  // namespace
