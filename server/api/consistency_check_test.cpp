// Consistency data end to end: a check on the core data with "x-paragraphId" answers the
// block's consistency lines in "x-consistencyData", and those lines, posted to the report
// endpoint, give the report. The server listens on a free port of 127.0.0.1.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "server/api/api_test_support.hpp"
#include "server/api/core_engine_test_support.hpp"

namespace {

using namespace VexStr;
using namespace VexStr::api_testing;
using json = http::json;

class ConsistencyCheck : public core_engine_suite {
 protected:
  // The raw body of the check answer.
  std::string check(const std::string& text, const std::string& more = {}) {
    const VexStr::testing::reply r =
        server.post("api/v2/check", "text=" + form_value(text) + "&language=sl" + more);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.body;
  }
  json report(const std::string& lines) {
    const VexStr::testing::reply r = server.post("api/v2/x-consistencyReport", lines, {}, nullptr);
    EXPECT_EQ(r.status, 200) << r.body;
    return json::parse(r.body);
  }

  upstream_scope no_upstream;
  test_server server;
};

// The fields of each consistency line.
std::vector<std::vector<std::string>> lines_of(const std::string& data) {
  std::vector<std::vector<std::string>> out;
  std::istringstream lines(data);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
    out.push_back(fields);
  }
  return out;
}

const json* block_of(const json& report, const std::string& type) {
  for (const json& b : report.at("block"))
    if (b.at("type") == type) return &b;
  return nullptr;
}

TEST_F(ConsistencyCheck, KoliWordsBothWaysGiveAWarningWithTheOtherSpelling) {
  const std::string text = "Pridi kadarkoli. Pridi kadar koli, če hočeš.";
  const std::string body = check(text, "&x-paragraphId=3");
  // The lines' tabs and line feeds travel escaped inside the JSON string.
  EXPECT_NE(body.find(R"("x-consistencyData":"3\t)"), std::string::npos) << body;
  EXPECT_EQ(body.find('\t'), std::string::npos);
  const std::string data = json::parse(body).at("x-consistencyData");

  bool together = false, apart = false;
  for (const auto& f : lines_of(data)) {
    ASSERT_GE(f.size(), 4u) << data;
    EXPECT_EQ(f[0], "3");
    const std::string words = text.substr(std::stoul(f[2]), std::stoul(f[3]) - std::stoul(f[2]));
    if (f[1] == "7") together = words == "kadarkoli" && f.size() == 5 && f[4] == "kadar koli";
    if (f[1] == "8") apart = words == "kadar koli";
  }
  EXPECT_TRUE(together) << data;
  EXPECT_TRUE(apart) << data;

  const json r = report(data);
  const json* koli = block_of(r, "koli");
  ASSERT_NE(koli, nullptr) << r.dump();
  EXPECT_EQ(koli->at("warning"), true);
  EXPECT_EQ(koli->at("variant")[0]["samples"][0]["change"], "kadar koli") << r.dump();
  // "hočeš" against the polite form, written back as UTF-8 from the entity text.
  const json* address = block_of(r, "tikanje/vikanje");
  ASSERT_NE(address, nullptr) << r.dump();
  bool hocete = false;
  for (const json& v : address->at("variant"))
    for (const json& s : v.at("samples")) hocete = hocete || s.value("change", "") == "hočete";
  EXPECT_TRUE(hocete) << r.dump();
}

TEST_F(ConsistencyCheck, OneSpellingThroughoutGivesNoWarning) {
  const std::string data =
      json::parse(check("Pridi kadarkoli. Odidi kadarkoli.", "&x-paragraphId=1"))
          .at("x-consistencyData");
  const json r = report(data);
  const json* koli = block_of(r, "koli");
  ASSERT_NE(koli, nullptr) << r.dump();
  EXPECT_EQ(koli->at("warning"), false);
  EXPECT_EQ(koli->at("variant")[0]["samples"].size(), 2u);
  EXPECT_TRUE(koli->at("variant")[1]["samples"].empty());
}

TEST_F(ConsistencyCheck, NoParagraphIdNoConsistencyData) {
  EXPECT_FALSE(json::parse(check("Pridi kadarkoli.")).contains("x-consistencyData"));
}

}  // namespace
