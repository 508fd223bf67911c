// The VexOSX program on the compiled core data, spoken to over its socket.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstdio>
#include <cstring>

#include <memory>

#include "service/service_test_support.hpp"

namespace {

using json = nlohmann::json;
using namespace VexOSX::testing;
using ::testing::Contains;
using ::testing::HasSubstr;

// The largest signed 64-bit value. An answer that found nothing carries it as the location,
// together with length 0.
constexpr std::uint64_t not_found = 9223372036854775807ULL;

// The shape of a range in requests and answers. Positions count characters of the text and not its
// UTF-8 bytes: "To je hiša. " counts as 12, though "š" takes two bytes.
json range(std::uint64_t location, std::uint64_t length) {
  return {{"location", location}, {"length", length}};
}

class vexosx : public shared_service {
 protected:
  // Opens a new connection for the one request, so no test depends on what an earlier one left on
  // a connection.
  static json ask(const json& request) {
    auto c = service_->connect();
    return json::parse(c.ask(request.dump()));
  }
  // For requests that must succeed: an error answer fails the test here and is shown in full.
  static json result(const json& request) {
    const json answer = ask(request);
    EXPECT_TRUE(answer.contains("result")) << answer.dump();
    return answer.value("result", json::object());
  }
};

TEST_F(vexosx, FindsTheFirstMisspelledWordAndCountsWords) {
  // More sentences than one block holds: the blocks' tokens come back in text order.
  std::string long_text;
  // Each round adds 12 characters and 4 tokens, the full stop being a token too. The misspelled
  // word thus starts at 60 * 12 = 720 and has 60 * 4 = 240 tokens before it.
  for (int i = 0; i < 60; ++i) long_text += "To je hiša. ";
  long_text += "crkovalnik.";
  struct Case {
    const char* name;
    json request;
    json range;
    std::int64_t word_count;
  };
  // The word count is the number of tokens before the misspelled word, or of all tokens when none
  // is reported. "To je crkovalnik." therefore gives 2 when the word is found, and 4 when it is
  // skipped or the request just counts. The word starts after the six characters of "To je " and
  // is 10 long.
  const Case cases[] = {
      {"misspelled third token", {{"string", "To je crkovalnik."}}, range(6, 10), 2},
      {"count only",
       {{"string", "To je crkovalnik."}, {"countOnly", true}},
       range(not_found, 0),
       4},
      {"user word skipped",
       {{"string", "To je crkovalnik."}, {"userWords", {"crkovalnik"}}},
       range(not_found, 0),
       4},
      {"user words are case-sensitive",
       {{"string", "To je crkovalnik."}, {"userWords", {"Crkovalnik"}}},
       range(6, 10),
       2},
      {"empty string", {{"string", ""}}, range(not_found, 0), 0},
      {"all words known", {{"string", "To je hiša."}}, range(not_found, 0), 4},
      {"text ends at a zero unit",
       {{"string", std::string("To je", 5) + '\0' + " crkovalnik."}},
       range(not_found, 0),
       2},
      {"unknown language served by the first registered",
       {{"string", "To je crkovalnik."}, {"language", "xx"}},
       range(6, 10),
       2},
      {"text of many blocks", {{"string", long_text}}, range(60 * 12, 10), 60 * 4},
  };
  for (const Case& c : cases) {
    json request = c.request;
    request["method"] = "findMisspelledWord";
    // A case that names its own language keeps it: "xx" must reach the service as it stands.
    if (!request.contains("language")) request["language"] = "sl";
    const json r = result(request);
    EXPECT_EQ(r["range"], c.range) << c.name;
    EXPECT_EQ(r["wordCount"], c.word_count) << c.name;
  }
}

TEST_F(vexosx, LanguageNamesAreFoundWhateverTheirCaseAndSeparator) {
  for (const char* language : {"sl", "SL", "sl-SI", "sl_si"}) {
    // The text is the word alone, so the finding has to start at 0 and cover its 10 letters under
    // each form of the name.
    const json r = result(
        {{"method", "findMisspelledWord"}, {"string", "crkovalnik"}, {"language", language}});
    EXPECT_EQ(r["range"], range(0, 10)) << language;
  }
}

TEST_F(vexosx, SuggestsGuessesForCommonMisspellings) {
  struct Case {
    const char* word;
    const char* expected;
  };
  // Four kinds of slip in short words: a missing "j", a missing caron inside the word, one at its
  // start, and two letters swapped.
  const Case cases[] = {{"kniga", "knjiga"}, {"hisa", "hiša"}, {"sola", "šola"}, {"zleo", "zelo"}};
  for (const Case& c : cases) {
    const json r = result({{"method", "suggestGuesses"}, {"word", c.word}, {"language", "sl"}});
    // The expected word may stand anywhere among the guesses; their number and order are left
    // open.
    EXPECT_THAT(r["guesses"].get<std::vector<std::string>>(), Contains(c.expected)) << c.word;
  }
  // A word with nothing near it must give an empty array, not a missing field or an error.
  const json none =
      result({{"method", "suggestGuesses"}, {"word", "qqqqxxxzzz"}, {"language", "sl"}});
  EXPECT_EQ(none["guesses"], json::array());
}

TEST_F(vexosx, CheckStringAnswersOrthographyThenGrammarThenSpelling) {
  // The three low bits of types are set, asking for orthography (1), spelling (2) and grammar (4).
  // The offset is added to the positions in the answer, so the word at 6 is reported at 106.
  const json r =
      result({{"method", "checkString"},
              {"string", "To je crkovalnik."},
              {"offset", 100},
              {"types", 7},
              {"orthography", {{"dominantScript", "Latn"}, {"dominantLanguage", "sl"}}}});
  const json& results = r["results"];
  // One result of each kind is the least there can be. The test stops here if there are fewer,
  // because the lines below index into the array.
  ASSERT_GE(results.size(), 3u) << r.dump();
  EXPECT_EQ(results.front()["type"], "orthography");
  // The orthography covers the whole text: 6 + 10 + 1 = 17 characters from the offset on.
  EXPECT_EQ(results.front()["range"], range(100, 17));
  // The request said "sl"; the answer carries the full name of the language that served it.
  EXPECT_EQ(results.front()["orthography"]["dominantLanguage"], "sl-SI");
  // One grammar result per paragraph (no findings yet: the checker records none), then spelling.
  std::size_t i = 1;
  // Steps over the grammar results, so that i ends up at the first result of another kind.
  for (; i < results.size() && results[i]["type"] == "grammar"; ++i)
    EXPECT_EQ(results[i]["range"]["location"], 100);
  // i started at 1, so a larger value means that at least one grammar result was there.
  EXPECT_GT(i, 1u);
  // Exactly one result may be left, the spelling one. This has to hold before results[i] is read.
  ASSERT_EQ(i + 1, results.size()) << r.dump();
  EXPECT_EQ(results[i]["type"], "spelling");
  EXPECT_EQ(results[i]["range"], range(106, 10));
  EXPECT_EQ(r["wordCount"], 2);
}

TEST_F(vexosx, CheckStringTypesChooseTheResults) {
  struct Case {
    std::uint64_t types;
    std::vector<std::string> kinds;
    std::int64_t word_count;
  };
  // types is a set of bits, and 3 gives both kinds with orthography first. The word count belongs
  // to spelling: without bit 2 it is -1, which keeps "not counted" apart from a count of 0.
  const Case cases[] = {
      {0, {}, -1},
      {1, {"orthography"}, -1},
      {2, {"spelling"}, 2},
      {3, {"orthography", "spelling"}, 2},
  };
  for (const Case& c : cases) {
    // No orthography: the first registered language serves.
    const json r =
        result({{"method", "checkString"}, {"string", "To je crkovalnik."}, {"types", c.types}});
    std::vector<std::string> kinds;
    for (const json& item : r["results"]) kinds.push_back(item["type"]);
    EXPECT_EQ(kinds, c.kinds) << c.types;
    EXPECT_EQ(r["wordCount"], c.word_count) << c.types;
  }
}

TEST_F(vexosx, CheckStringReportsEveryMisspelledWord) {
  // "Hisa" covers 0 to 4, "in" is correct, and "sola" starts at 8. Both words lack their caron.
  const json r = result({{"method", "checkString"}, {"string", "Hisa in sola."}, {"types", 2}});
  ASSERT_EQ(r["results"].size(), 2u) << r.dump();
  EXPECT_EQ(r["results"][0]["range"], range(0, 4));
  EXPECT_EQ(r["results"][1]["range"], range(8, 4));
  // The index of the first misspelled token.
  EXPECT_EQ(r["wordCount"], 0);
}

// Every line is a text of its own; their tokens come back in order, at their places.
TEST_F(vexosx, CheckStringFindsTheMisspelledWordsOfEveryLine) {
  // The first line takes 14 characters with its newline and the second 12, so the third starts at
  // 26. Its two words are then at 26 + 0 and 26 + 8 = 34. The middle line is correct and adds no
  // result.
  const json r = result({{"method", "checkString"},
                         {"string", "Hisa in sola.\nTo je hiša.\nHisa in sola."},
                         {"types", 2}});
  std::vector<json> ranges;
  for (const json& item : r["results"]) ranges.push_back(item["range"]);
  EXPECT_EQ(ranges, (std::vector<json>{range(0, 4), range(8, 4), range(26, 4), range(34, 4)}))
      << r.dump();
  EXPECT_EQ(r["wordCount"], 0);
}

TEST_F(vexosx, GrammarRequestChecksTheFirstSentenceOfItsOwnLanguageOnly) {
  const json first = result({{"method", "checkGrammar"},
                             {"string", "To je hiša. Crkovalnik je tu."},
                             {"language", "sl"}});
  // The range is that of "To je hiša.", 11 characters; the misspelled word in the second sentence
  // must not come into it.
  EXPECT_EQ(first["range"], range(0, 11)) << first.dump();
  // The one sentence checked has no error; at most the parser did not parse it.
  for (const json& d : first["details"])
    EXPECT_EQ(d["userDescription"], "Napaka pri analizi stavka") << first.dump();
  // An unknown language is not passed on to the first registered one here, unlike in
  // findMisspelledWord: the answer is an empty finding without details.
  const json other =
      result({{"method", "checkGrammar"}, {"string", "To je hiša."}, {"language", "xx"}});
  EXPECT_EQ(other["range"], range(not_found, 0));
  EXPECT_FALSE(other.contains("details"));
}

TEST_F(vexosx, NoteTakingOperationsAnswerEmpty) {
  // The two word operations and recordResponse answer with an empty object, which is still a
  // result and not an error.
  EXPECT_EQ(result({{"method", "didLearnWord"}, {"word", "crkovalnik"}, {"language", "sl"}}),
            json::object());
  EXPECT_EQ(result({{"method", "didForgetWord"}, {"word", "crkovalnik"}, {"language", "sl"}}),
            json::object());
  EXPECT_EQ(result({{"method", "recordResponse"},
                    {"response", 1},
                    {"correction", "a"},
                    {"word", "b"},
                    {"language", "sl"}}),
            json::object());
  // Completions come as an empty list under their own name, so a caller can read the field as
  // usual.
  EXPECT_EQ(result({{"method", "suggestCompletions"},
                    {"range", range(0, 3)},
                    {"string", "črk"},
                    {"language", "sl"}}),
            json({{"completions", json::array()}}));
  // Learning changes nothing.
  EXPECT_EQ(result({{"method", "findMisspelledWord"},
                    {"string", "crkovalnik"},
                    {"language", "sl"}})["range"],
            range(0, 10));
}

TEST_F(vexosx, BadInputGetsAnErrorAnswerAndTheConnectionStaysUsable) {
  struct Case {
    const char* name;
    std::string line;
    const char* code;
  };
  // Each line breaks one rule, and the code tells which: text that cannot be read, a method nobody
  // knows, a field that is absent, or one of the wrong type or range. The last word alone has 1024
  // * 1024 = 1048576 letters, so the JSON around it takes the line past the limit.
  const Case cases[] = {
      {"not JSON", "{nonsense", "malformed"},
      {"not an object", "[1,2]", "malformed"},
      {"invalid UTF-8", "{\"method\":\"suggestGuesses\",\"word\":\"\xff\",\"language\":\"sl\"}",
       "malformed"},
      {"unknown method", R"({"method":"fly","id":7})", "unknown_method"},
      {"no method", R"({"string":"x"})", "missing_field"},
      {"missing field", R"({"method":"findMisspelledWord","language":"sl"})", "missing_field"},
      {"wrong type", R"({"method":"checkString","string":"x","types":"all"})", "bad_field"},
      {"negative number", R"({"method":"checkString","string":"x","types":-1})", "bad_field"},
      {"line over 1 MiB",
       "{\"method\":\"suggestGuesses\",\"word\":\"" + std::string(1024 * 1024, 'a') + "\"}",
       "line_too_long"},
  };
  // One connection serves all the cases and the good requests after them. An answer too many or
  // too few for one line would put the later answers out of step.
  auto c = service_->connect();
  for (const Case& k : cases) {
    const json answer = json::parse(c.ask(k.line));
    EXPECT_EQ(answer["error"]["code"], k.code) << k.name;
    EXPECT_FALSE(answer.contains("result")) << k.name;
  }
  // The id comes back in the type it was sent in: a string here, a number in the request below,
  // and with an error as well as with a result.
  const json echoed = json::parse(c.ask(R"({"method":"fly","id":"x7"})"));
  EXPECT_EQ(echoed["id"], "x7");
  const json ok = json::parse(
      c.ask(R"({"method":"findMisspelledWord","string":"crkovalnik","language":"sl","id":1})"));
  EXPECT_EQ(ok["result"]["range"], range(0, 10));
  EXPECT_EQ(ok["id"], 1);
}

TEST_F(vexosx, ClientsThatLeaveMidRequestDoNotStopTheService) {
  {
    auto gone = service_->connect();
    // No newline follows, so the service holds an unfinished line when the client goes and has to
    // discard it.
    gone.send(R"({"method":"findMisspelledWord","string":"To je)");
  }
  {
    // Asks and leaves before the answer is read.
    auto gone = service_->connect();
    // This request is complete, so the service works on it and may find nobody there when it sends
    // the answer.
    gone.send("{\"method\":\"checkString\",\"string\":\"" + std::string(20000, 'x') +
              "\",\"types\":7}\n");
  }
  // A new client must be served as usual after both departures.
  auto c = service_->connect();
  EXPECT_EQ(
      json::parse(c.ask(
          R"({"method":"findMisspelledWord","string":"crkovalnik","language":"sl"})"))["result"]
                                                                                      ["range"],
      range(0, 10));
  EXPECT_TRUE(service_->running());
}

TEST_F(vexosx, SocketIsOwnerOnly) {
  struct stat st {};
  // lstat looks at the path itself; stat would follow a link and describe its target.
  ASSERT_EQ(::lstat(service_->socket().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  // The mask keeps the permission bits and leaves out the file type, which was checked above.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(vexosx, RegistersItsLanguageInTheRegistry) {
  // The registry holds one file per language, named by its tag, with the vendor on the first line.
  std::ifstream entry(service_->registry() / "sl");
  std::string vendor;
  std::getline(entry, vendor);
  EXPECT_EQ(vendor, "Veskal");
}

// veskal-spell: the answer on standard output, its kind in the exit status.
TEST_F(vexosx, CommandLineClientPrintsTheAnswer) {
  struct Case {
    const char* request;
    bool reachable;
    int status;
    const char* output;
  };
  // The exit status is 0 for a result, 1 for an error answer and 2 when no service can be reached.
  const Case cases[] = {
      {R"({"method":"findMisspelledWord","string":"hisa","language":"sl"})", true, 0,
       R"({"result":{"range":{"length":4,"location":0},"wordCount":0}})"},
      {R"({"method":"fly"})", true, 1, R"({"error":{"code":"unknown_method")"},
      {R"({"method":"fly"})", false, 2, ""},
  };
  for (const Case& c : cases) {
    // Nothing listens at none.sock, so the client's attempt to connect must fail.
    const fs::path socket = c.reachable ? service_->socket() : service_->root() / "none.sock";
    // Single quotes keep the shell from touching the double quotes in the JSON; the requests
    // therefore must not contain single quotes themselves. Messages on standard error are dropped,
    // so that the text read is the answer alone.
    const std::string command = "VESKAL_SPELL_SOCKET='" + socket.string() +
                                "' '" SPELL_CLIENT_EXECUTABLE "' '" + c.request + "' 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char chunk[4096];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, out)) text.append(chunk, n);
    // pclose gives a wait status, from which WEXITSTATUS takes the client's own exit code.
    const int status = ::pclose(out);
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.request;
    // rfind from position 0 compares the start of the text only, so the wording after the error
    // code is left open.
    EXPECT_EQ(text.rfind(c.output, 0), 0u) << text;
  }
}

// Separate programs: start-up failures and the stop.
class vexosx_start : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so no service is started without its data.
  void SetUp() override {
    if (!have_core_data()) GTEST_SKIP() << "no core data";
  }
};

TEST_F(vexosx_start, RefusedRegistrationLeavesNoLanguageAndExitsWithOne) {
  service_process s;
  fs::create_directories(s.registry());
  // This test process is alive, so its entry holds the language.
  std::ofstream(s.registry() / "sl") << "Other\n" << ::getpid() << "\n";
  s.start();
  // With its one language refused the service has nothing to serve and must end by itself, without
  // a signal.
  EXPECT_EQ(s.wait_exit(), 1);
  EXPECT_THAT(s.log(), HasSubstr("Failed to register sl"));
  EXPECT_THAT(s.log(), HasSubstr("No languages registered"));
  // The holder's entry has to survive: the refused service must neither overwrite it nor remove it
  // on its way out.
  std::ifstream entry(s.registry() / "sl");
  std::string vendor;
  std::getline(entry, vendor);
  EXPECT_EQ(vendor, "Other");
}

TEST_F(vexosx_start, EntryOfAProcessThatEndedIsTakenOver) {
  service_process s;
  fs::create_directories(s.registry());
  // The child ends at once and is waited for, which gives a process number that was real but no
  // longer belongs to a running process. _exit skips the exit handlers and buffers inherited from
  // the test.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  std::ofstream(s.registry() / "sl") << "Other\n" << ended << "\n";
  s.start();
  ASSERT_TRUE(s.wait_ready()) << s.log();
  // SIGTERM is an orderly end, so the exit status must be 0.
  EXPECT_EQ(s.stop(SIGTERM), 0);
  // The entry goes with the orderly exit, and so does the socket file.
  EXPECT_FALSE(fs::exists(s.registry() / "sl"));
  EXPECT_FALSE(fs::exists(s.socket()));
}

TEST_F(vexosx_start, EngineWithoutLanguagesExitsWithOne) {
  temporary_folder empty;
  // The folder "missing" is not created, so the engine has no data to load a language from.
  service_process s(empty.path() / "missing");
  s.start();
  EXPECT_EQ(s.wait_exit(), 1);
  EXPECT_THAT(s.log(), HasSubstr("No languages registered"));
}

TEST_F(vexosx_start, ServesTheSocketHandedOverBySocketActivation) {
  service_process s;
  const fs::path path = s.root() / "activated.sock";
  // The test plays the service manager: it binds and listens itself and then hands the descriptor
  // to the service.
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // One byte less than the array is copied; address was zeroed, so the path ends in a zero even if
  // it is cut.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  s.start({}, listener);
  ::close(listener);
  ASSERT_TRUE(s.wait_ready()) << s.log();
  spell_client::connection c(path);
  EXPECT_EQ(
      json::parse(c.ask(
          R"({"method":"findMisspelledWord","string":"hisa","language":"sl"})"))["result"]["range"],
      range(0, 4));
  // With a socket handed over, the service must not make one at its own path as well.
  EXPECT_FALSE(fs::exists(s.socket()));
  EXPECT_EQ(s.stop(SIGTERM), 0);
  // The service manager's socket file is not the service's to remove.
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(vexosx_start, LinkAtTheSocketPathIsRefused) {
  service_process s;
  temporary_folder elsewhere;
  const fs::path target = elsewhere.path() / "target";
  // The content shows afterwards whether the service wrote through the link.
  std::ofstream(target) << "keep";
  fs::create_symlink(target, s.socket());
  s.start();
  // The service has to give up instead of replacing the link or listening behind it.
  EXPECT_EQ(s.wait_exit(), 1);
  std::ifstream in(target);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "keep");
  // The link itself must also still be there, not just the file it points to.
  EXPECT_TRUE(fs::is_symlink(s.socket()));
}

}  // namespace
