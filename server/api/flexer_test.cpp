// The inflection endpoint end to end: the server on a free port of 127.0.0.1, the engine on
// the core data, answers compared with golden files and read by a real XML parser.
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "server/api/api_test_support.hpp"
#include "server/api/core_engine_test_support.hpp"
#include "server/api/flexer.hpp"

namespace {

using namespace VexStr;
using namespace VexStr::api_testing;
using json = http::json;

const std::filesystem::path golden_dir =
    std::filesystem::path(VESKAL_SOURCE_DIR) / "server/api/golden";

std::string read_file(const std::filesystem::path& p) {
  // Binary mode keeps line ends as they are, so the golden files are compared byte for byte.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The parser's first error, or empty when the text is a well-formed document.
std::string xml_error(const std::string& text, const char* encoding = "UTF-8") {
  // The last error is kept by the library between calls; without the reset, one from an earlier
  // document could be reported.
  xmlResetLastError();
  // The given encoding takes precedence over one declared in the document. Network access is off,
  // and messages are silenced because the error is returned instead.
  xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "answer.xml", encoding,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  std::string error;
  if (!doc) {
    const xmlError* e = xmlGetLastError();
    error = e && e->message ? e->message : "not well-formed";
  }
  // Also reached when parsing failed; xmlFreeDoc accepts a null pointer.
  xmlFreeDoc(doc);
  return error;
}

class FlexerInflect : public core_engine_suite {
 protected:
  VexStr::testing::reply inflect(const std::string& body,
                                 const char* content_type = "application/x-www-form-urlencoded") {
    return server.post("flexer/v1/inflect", body, {}, content_type);
  }
  // The answer for a form, its status and content type checked; XML answers must parse.
  std::string answer(const std::string& form, const char* output) {
    std::string body = "language=sl&form=" + form_value(form);
    // With a null output the field is left out altogether, which tests the endpoint's default
    // format.
    if (output) body += std::string("&output=") + output;
    const VexStr::testing::reply r = inflect(body);
    EXPECT_EQ(r.status, 200) << r.body;
    // Follows the endpoint's own rule: no output or exactly "xml" means XML, so "JSON" in capitals
    // expects the JSON content type.
    const bool xml = !output || std::string(output) == "xml";
    EXPECT_EQ(r.header("content-type"),
              xml ? "application/xml; charset=utf-8" : "application/json; charset=utf-8");
    if (xml) {
      EXPECT_EQ(xml_error(r.body), "") << r.body;
    }
    return r.body;
  }

  test_server server;
};

// The paradigm order is checked form by form: a failing case leaves the answer beside the
// build for a look and names the first line that differs.
TEST_F(FlexerInflect, CommonWordsMatchTheGoldenFiles) {
  struct golden_case {
    const char* form;
    const char* output;
    const char* file;
  };
  // Each word is asked for in both formats. The first pair also covers the missing output field
  // and the keyword in capitals.
  const std::vector<golden_case> cases = {
      {"mizo", nullptr, "noun_miza.xml"},        {"mizo", "JSON", "noun_miza.json"},
      {"desnega", "xml", "adjective_desni.xml"}, {"desnega", "json", "adjective_desni.json"},
      {"menim", "xml", "verb_meniti.xml"},       {"menim", "json", "verb_meniti.json"},
      {"menoj", "xml", "pronoun_jaz.xml"},       {"menoj", "json", "pronoun_jaz.json"},
  };
  for (const golden_case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string got = answer(c.form, c.output);
    const std::string want = read_file(golden_dir / c.file);
    // Further cases still run after a difference, because ADD_FAILURE below does not end the test.
    if (got == want) continue;
    const std::filesystem::path actual =
        std::filesystem::current_path() / (std::string(c.file) + ".actual");
    std::ofstream(actual, std::ios::binary) << got;
    std::istringstream g(got), w(want);
    std::string gl, wl;
    int line = 1;
    while (std::getline(g, gl) && std::getline(w, wl) && gl == wl) ++line;
    ADD_FAILURE() << "differs from the golden file at line " << line << ":\n  want: " << wl
                  << "\n  got:  " << gl << "\nthe answer is in " << actual;
  }
}

TEST_F(FlexerInflect, FormWithoutALemma) {
  // An unknown word is not an error: the status is still 200, checked in answer(), and the
  // document is merely empty.
  EXPECT_EQ(answer("xqzvw", nullptr), "<rezultati>\n</rezultati>\n");
  EXPECT_EQ(answer("xqzvw", "json"), "[]");
}

TEST_F(FlexerInflect, FormInWindows1250) {
  // "hišo" percent-encoded in windows-1250; the XML answer comes in windows-1250 too.
  const VexStr::testing::reply r =
      inflect("language=sl&form=hi%9Ao", "application/x-www-form-urlencoded; charset=windows-1250");
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.header("content-type"), "application/xml; charset=windows-1250");
  // The byte 9A is "š" in windows-1250, so the form must come back in the request's charset and
  // not as UTF-8.
  EXPECT_NE(r.body.find(">hi\x9ao</oblika>"), std::string::npos) << r.body;
  // The parser is told the charset, since a lone 9A is not valid UTF-8.
  EXPECT_EQ(xml_error(r.body, "windows-1250"), "");
  const VexStr::testing::reply j =
      inflect("language=sl&form=hi%9Ao&output=json",
              "application/x-www-form-urlencoded; charset=windows-1250");
  ASSERT_EQ(j.status, 200) << j.body;
  // The same request as JSON is answered in UTF-8, where "š" is the two bytes C5 A1, although the
  // form came in windows-1250.
  EXPECT_EQ(j.header("content-type"), "application/json; charset=utf-8");
  EXPECT_NE(j.body.find("\"form\":\"hi\xc5\xa1o\""), std::string::npos) << j.body;
}

TEST_F(FlexerInflect, BadRequests) {
  struct bad_case {
    std::string body;
    const char* content_type;
    int status;
    const char* text;
  };
  const char* form = "application/x-www-form-urlencoded";
  // The last body is the limit plus the 17 characters of "language=sl&form=", so it is just too
  // large. Its null text means that only the status is compared.
  const std::vector<bad_case> cases = {
      {"language=sl&form=hisa", "application/json", 400,
       "Content-Type not application/x-www-form-urlencoded"},
      {"form=hisa", form, 400, "Missing \"language\" parameter"},
      {"language=sl", form, 400, "Missing \"form\" parameter"},
      {"language=sl&form=hisa&output=XML", form, 400, "Invalid \"output\" parameter"},
      {"language=sl&form=hisa&output=html", form, 400, "Invalid \"output\" parameter"},
      {"language=en&form=hisa", form, 400, "Unsupported language"},
      {"language=xx&form=hisa", form, 400, "Unsupported language"},
      {"language=sl&form=" + std::string(Flexer::max_inflect_body, 'a'), form, 413, nullptr},
  };
  for (const bad_case& c : cases) {
    // Cut to 80 characters so that a failure does not print the body of over a megabyte.
    SCOPED_TRACE(c.body.substr(0, 80));
    const VexStr::testing::reply r = inflect(c.body, c.content_type);
    EXPECT_EQ(r.status, c.status);
    if (c.text) {
      EXPECT_EQ(r.body, c.text);
    }
  }
}

TEST_F(FlexerInflect, LongAndOddForms) {
  // A phrase of many words, a very long word and control characters: answered, never broken.
  std::string phrase;
  // Gives 1000 characters, 200 words with a blank after the last.
  for (int i = 0; i < 200; ++i) phrase += "lepa ";
  // The last form mixes markup characters with U+0001, which XML 1.0 does not allow even as a
  // character reference; answer() parses the XML, so copying it through would fail the test.
  for (const std::string& f : {phrase, std::string(20000, 'a'), std::string("mi\x01za\tx<&\"")}) {
    // "<rezultati>" has 11 characters; for odd forms only the start is compared, as the rest
    // depends on the dictionary.
    EXPECT_EQ(answer(f, nullptr).substr(0, 11), "<rezultati>");
    EXPECT_EQ(answer(f, "json").front(), '[');
  }
}

// Lemma 5 occurs twice: codes 0 to 2 give 10 and 11, the second 10 being dropped, and codes 4 and
// 5 add only 12. Lemma 6 has the single code 20. Lemma 7 has a count of 0 and is still kept, with
// no meanings.
TEST(FlexerLemmas, RepeatedLemmasKeptOnceWithAllTheirMeanings) {
  const std::int32_t entries[] = {5, 6, 5, 7};
  const std::int32_t offsets[] = {0, 3, 4, 0};
  const std::int32_t counts[] = {3, 1, 2, 0};
  const std::uint32_t codes[] = {10, 11, 10, 20, 12, 10};
  const auto kept = Flexer::kept_lemmas(entries, offsets, counts, codes, 4, 6);
  // Stops here on a wrong count, so the element accesses below stay in range.
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].code, 5);
  EXPECT_EQ(kept[0].meanings, (std::vector<std::uint32_t>{10, 11, 12}));
  EXPECT_EQ(kept[1].meanings, (std::vector<std::uint32_t>{20}));
  EXPECT_TRUE(kept[2].meanings.empty());
}

}  // namespace
