// The API document and the documentation UI: the document's content, its validity by an
// OpenAPI validator (npm), and the UI page rendered by a real browser (Chromium, headless).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>

#include "server/api/api_test_support.hpp"
#include "server/api/endpoint_descriptions.hpp"
#include "vantil/stream/test_support.hpp"
#include "veskal/version.hpp"

namespace {

using namespace VexStr;
using namespace VexStr::api_testing;
using json = http::json;
namespace fs = std::filesystem;

// Compared as a whole set with the paths of the served document, so an endpoint added to or
// removed from the document must be changed here too.
const std::set<std::string> api_paths = {"/api/v2/languages",
                                         "/api/v2/configinfo",
                                         "/api/v2/check",
                                         "/api/v2/x-consistencyReport",
                                         "/api/v2/synonyms/{language}/{term}",
                                         "/tinymce/v4/spell",
                                         "/flexer/v1/inflect"};

// The command's standard output and its exit status.
std::pair<std::string, int> run(const std::string& command) {
  // Reads the command's output to its end before waiting for it, so a command that prints a lot
  // cannot block on a full pipe. The second value is the raw result of pclose, or -1 when no pipe
  // could be opened. On Linux an exit code of 1 arrives as 256, which is why callers only compare
  // it with 0.
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {out, -1};
  char buffer[4096];
  // Only the n bytes just read are appended, so a short last block is kept whole; a count of 0
  // means end of output or a read error and ends the loop.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  return {out, ::pclose(pipe)};
}

// GoogleTest builds a new fixture object for each test, so each one has its own server and scratch
// folder. The server is declared last and is therefore stopped before the folder object is
// destroyed.
class Documentation : public ::testing::Test {
 protected:
  json document() {
    // Uses EXPECT because ASSERT macros work only in functions returning void. After a wrong
    // status the body is still parsed; if it is not JSON, parse throws and GoogleTest reports that
    // as a failure of the test.
    const VexStr::testing::reply r = server.get("api-docs/oas-3.0.0.json");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("content-type"), "application/json");
    return json::parse(r.body);
  }

  vantil::stream::testing::scratch_dir dir;
  test_server server{VEXSTR_DOCUMENTATION_FILES};
};

TEST_F(Documentation, DocumentDescribesEveryEndpoint) {
  const json doc = document();
  EXPECT_EQ(doc["openapi"], "3.0.0");
  EXPECT_EQ(doc["info"]["title"], "Morvik Veskal Web Service");
  EXPECT_EQ(doc["info"]["description"], "Grammar-proofing services for HTTP-based clients");
  EXPECT_EQ(doc["info"]["version"], veskal::version);
  std::set<std::string> paths;
  for (const auto& [path, item] : doc["paths"].items()) paths.insert(path);
  // Equality of the sets fails both for a missing path and for one the document has in excess.
  EXPECT_EQ(paths, api_paths);

  const struct {
    const char* path;
    const char* method;
    const char* summary;
    const char* request_type;  // null: no body
    // The titles in document order; the comparison below is between vectors, so reordering the
    // examples in the document fails the test as well.
    std::vector<std::string> examples;
    const char* answer_type;
  } cases[] = {
      {"/api/v2/languages",
       "get",
       "Get a list of supported languages",
       nullptr,
       {},
       "application/json"},
      {"/api/v2/configinfo",
       "post",
       "Get language specific information",
       "application/x-www-form-urlencoded",
       {"Example 1", "Example 2"},
       "application/json"},
      {"/api/v2/check",
       "post",
       "Check a text for possible grammar issues",
       "application/x-www-form-urlencoded",
       {"Plain Text Example", "Plain Data Example", "Plain Data Example Upstream English",
        "HTML Text Example", "Quillbox Text Example", "Consistency Checking Example"},
       "application/json"},
      {"/api/v2/x-consistencyReport",
       "post",
       "Get a consistency report",
       "text/plain",
       {"Example 1"},
       "application/json"},
      {"/api/v2/synonyms/{language}/{term}",
       "get",
       "Get a list of synonyms for a term",
       nullptr,
       {},
       "application/json"},
      {"/tinymce/v4/spell",
       "post",
       "Check a text for spelling",
       "application/json",
       {"Example 1"},
       "application/json"},
      {"/flexer/v1/inflect",
       "post",
       "Get word or phrase in all forms",
       "application/x-www-form-urlencoded",
       {"Example 1", "Example 2"},
       "application/xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const json& op = doc["paths"][c.path][c.method];
    EXPECT_EQ(op["summary"], c.summary);
    // Exactly one response is described for each operation, the 200 one; describing an error
    // answer as well would need a change here.
    EXPECT_EQ(op["responses"].size(), 1u);
    EXPECT_EQ(op["responses"]["200"]["description"], "OK");
    EXPECT_TRUE(op["responses"]["200"]["content"].contains(c.answer_type));
    // An operation without a body must not have the key at all, and there are no examples to look
    // up for it, so the rest of the loop body is left out.
    if (!c.request_type) {
      EXPECT_FALSE(op.contains("requestBody"));
      continue;
    }
    std::vector<std::string> titles;
    for (const auto& [title, example] :
         op["requestBody"]["content"][c.request_type]["examples"].items())
      titles.push_back(title);
    EXPECT_EQ(titles, c.examples);
  }
  std::vector<std::string> parameters;
  for (const json& p : doc["paths"]["/api/v2/synonyms/{language}/{term}"]["get"]["parameters"])
    parameters.push_back(p["name"].get<std::string>() + " in " + p["in"].get<std::string>());
  // The order counts here too: the language comes before the term, as in the path.
  EXPECT_EQ(parameters, (std::vector<std::string>{"language in path", "term in path"}));
}

TEST_F(Documentation, ConsistencyExamplesAgree) {
  // The example data are what a check of the example text gives: every place names its word.
  const json& check = endpoint_description("postCheck");
  // The offsets in the report data count UTF-16 units, while JSON strings are UTF-8. The text is
  // converted first, since a letter such as "č" takes two bytes but one unit and would shift each
  // later offset.
  const std::string text = check["requestBody"]["content"]["application/x-www-form-urlencoded"]
                                ["examples"]["Consistency Checking Example"]["value"]["text"];
  const std::u16string text16 = vantil::charset_encoder<char, char16_t>(vantil::charset_id::utf8)
                                    .convert(text.data(), text.size());
  // Pins the length of the example text: an edit that changes it also moves the places listed in
  // the report example, which must then be updated.
  EXPECT_EQ(text16.size(), 363u);
  const std::string data =
      endpoint_description("postConsistencyReport")["requestBody"]["content"]["text/plain"]
                                                   ["examples"]["Example 1"]["value"];
  // The groups are a number that selects the rule for blanks below, the start, the end (exclusive)
  // and a last field that may be empty. The iterator searches, so a line of another form is passed
  // over without an error; the count after the loop catches that.
  const std::regex line("123\t([0-9]+)\t([0-9]+)\t([0-9]+)\t([^\t\n]*)\n");
  std::size_t lines = 0;
  for (auto it = std::sregex_iterator(data.begin(), data.end(), line); it != std::sregex_iterator();
       ++it, ++lines) {
    const std::size_t start = std::stoul((*it)[2]), end = std::stoul((*it)[3]);
    // Stops the test before substr is given a place beyond the text. A start of 10 and an end of
    // 14 take the four units from 10 to 13.
    ASSERT_LE(end, text16.size());
    const std::u16string word = text16.substr(start, end - start);
    EXPECT_FALSE(word.empty());
    // A place may span several words only when the first number is 1 or 8; with another number a
    // blank inside it means that the offsets have slipped.
    EXPECT_EQ(word.find(u' ') == std::u16string::npos || (*it)[1] == "1" || (*it)[1] == "8", true)
        << it->str();
  }
  EXPECT_EQ(lines, 32u);
  // And the report endpoint reads them.
  const VexStr::testing::reply r =
      server.post("api/v2/x-consistencyReport", data, {}, "text/plain");
  EXPECT_EQ(r.status, 200) << r.body;
}

TEST_F(Documentation, OpenApiValidatorAcceptsTheDocument) {
  const fs::path validator =
      fs::path(VESKAL_NODE_MODULES) / "@seriousme/openapi-schema-validator/bin/validate-api-cli.js";
  if (!fs::exists(validator)) GTEST_SKIP() << "npm's validator is not installed (scripts/setup)";
  const fs::path file = dir.path() / "oas-3.0.0.json";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before node opens it.
  std::ofstream(file) << document().dump();
  // Error output is joined to standard output so that a failure message shows why node or the
  // validator stopped.
  const auto [out, status] = run("node " + validator.string() + " " + file.string() + " 2>&1");
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("\"valid\": true"), std::string::npos) << out;
}

TEST_F(Documentation, FilesOfTheUi) {
  const struct {
    const char* path;
    int status;
    const char* content_type;
  } cases[] = {
      {"swagger/ui", 200, "text/html; charset=utf-8"},
      {"swagger/swagger-ui-bundle.js", 200, "application/javascript"},
      {"swagger/swagger-ui.css", 200, "text/css"},
      {"swagger/favicon-16x16.png", 200, "image/png"},
      {"swagger/swagger-ui.js.map", 200, "application/json"},
      {"swagger/swagger-initializer.js", 404, nullptr},  // not among the UI's files
      {"swagger/..%2Fpackage.json", 404, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const VexStr::testing::reply r = server.get(c.path);
    EXPECT_EQ(r.status, c.status);
    // The 404 rows have a null content type, and no header is compared for them.
    if (c.content_type) EXPECT_EQ(r.header("content-type"), c.content_type);
  }
  // The page lies at swagger/ui, so the relative address climbs out of swagger/ and reaches the
  // document that the fixture reads.
  EXPECT_NE(server.get("swagger/ui").body.find("../api-docs/oas-3.0.0.json"), std::string::npos);
}

TEST(DocumentationFiles, MissingFileFailsTheStart) {
  vantil::stream::testing::scratch_dir empty;
  // The files are needed when the resources object is constructed, so an incomplete installation
  // shows up there and not at the first request for the page.
  EXPECT_THROW(http::documentation_resources(empty.path()), std::runtime_error);
}

// Chromium opens the UI page; the rendered page must show every operation of the document.
TEST_F(Documentation, BrowserRendersEveryOperation) {
  // The shell's "command -v" gives a non-zero status when the program is not on the PATH, which
  // skips the test instead of failing it.
  if (run("command -v chromium").second != 0)
    GTEST_SKIP() << "chromium is not installed (scripts/setup)";
  // The numeric loopback address is needed: the resolver rule below makes each other host name
  // fail, "localhost" included.
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/swagger/ui";
  // Nothing may leave the machine: every host name but 127.0.0.1 fails, background traffic is off.
  const std::string browser =
      "chromium --headless --no-sandbox --disable-gpu --disable-dev-shm-usage --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync --no-pings "
      "--host-resolver-rules='MAP * ~NOTFOUND, EXCLUDE 127.0.0.1' --user-data-dir=" +
      (dir.path() / "profile").string() + " ";
  // Virtual time runs only while the page is idle, so the page's fetch of the document ends first.
  const auto [dom, status] =
      run(browser + "--virtual-time-budget=60000 --dump-dom " + url + " 2>/dev/null");
  // A set, because only the presence of an operation matters, not its position or how often its id
  // occurs in the page.
  std::set<std::string> operations;
  // The greedy middle part runs to the last hyphen, so an id such as
  // "operations-Some-group-postCheck" yields "postCheck". An operation id containing a digit or an
  // underscore would not match.
  const std::regex id("id=\"operations-(?!tag-)[^\"]*-([A-Za-z]+)\"");  // not the tag sections
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), id); it != std::sregex_iterator();
       ++it)
    operations.insert((*it)[1]);
  const std::set<std::string> expected = {
      "getLanguages", "postConfigInfo", "postCheck",  "postConsistencyReport",
      "getSynonyms",  "postSpell",      "postInflect"};
  // The browser runs a second time only on a mismatch, to leave a picture in the current folder,
  // outside the scratch folder. The failure message holds just the first 2000 bytes of the page.
  if (operations != expected) {
    const fs::path shot = fs::current_path() / "swagger_ui_failure.png";
    run(browser + "--virtual-time-budget=60000 --window-size=1280,2400 --screenshot=" +
        shot.string() + " " + url + " 2>/dev/null");
    ADD_FAILURE() << "the page shows " << operations.size() << " operations; screenshot " << shot
                  << "\n"
                  << dom.substr(0, 2000);
  }
  EXPECT_EQ(status, 0);
}

}  // namespace
