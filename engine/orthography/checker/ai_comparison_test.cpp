// The comparison with an AI proofreader's text: the alignment on hand-made tokens, and
// sentences through the whole pipeline with the provider answered by a local mock.
#include "engine/orthography/checker/ai_comparison.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/pipeline/ai/ai_client.hpp"
#include "engine/orthography/checker/checker_test_support.hpp"
#include "platx/proxy_test_env.hpp"
#include "vantil/http/curl.hpp"
#include "vantil/http/test_server.hpp"
#include "vantil/json/escape.hpp"

namespace {

using checker_test::Found;
using E = AiEditType;

// Tokens of the given texts; a text that starts with "|" starts where the one before it does.
std::vector<AlignedToken> tokens(const std::vector<std::string_view>& words) {
  std::vector<AlignedToken> out;
  for (std::string_view w : words) {
    const bool same = w.starts_with('|');
    out.push_back({same ? w.substr(1) : w, same});
  }
  return out;
}

struct AlignCase {
  const char* what;
  std::vector<std::string_view> block, ai;
  std::vector<AiEdit> edits;
  int cost;
};

TEST(AiAlignment, FindsTheCheapestEditsFromTheStartOfTheBlock) {
  const AlignCase cases[] = {
      {"identical", {"To", "je", "lepo", "."}, {"To", "je", "lepo", "."}, {}, 0},
      {"a comma after the first word",
       {"Mislim", "da", "je"},
       {"Mislim", ",", "da", "je"},
       {{E::insert, 0, 1}},
       5},
      {"a long word inserted", {"Mislim", "je"}, {"Mislim", "da", "je"}, {{E::insert, 0, 1}}, 5},
      {"words inserted at the start", {"je", "res"}, {"To", "je", "res"}, {{E::insert, 0, 0}}, 15},
      {"a near spelling", {"lepa", "hisa"}, {"lepa", "hi&scaron;a"}, {{E::replace, 1, 1}}, 4},
      {"another word", {"lepa", "miza"}, {"lepa", "avtomobil"}, {{E::replace, 1, 1}}, 11},
      {"a deleted word", {"To", "je", "je", "lepo"}, {"To", "je", "lepo"}, {{E::remove, 1, 0}}, 15},
      {"two words joined", {"je", "po", "ceni"}, {"je", "poceni"}, {{E::join_two, 2, 1}}, 2},
      {"one word split", {"Neglede", "na"}, {"Ne", "glede", "na"}, {{E::split_two, 0, 1}}, 3},
      {"two words swapped", {"Se", "bi", "rad"}, {"bi", "Se", "rad"}, {{E::swap, 1, 1}}, 1},
      {"three words joined", {"a", "b", "c", "d"}, {"abc", "d"}, {{E::join_three, 2, 0}}, 3},
      {"one word split in three", {"abc", "d"}, {"a", "b", "c", "d"}, {{E::split_three, 0, 2}}, 4},
      {"words appended", {"Pridem", "."}, {"Pridem", ".", "Hvala"}, {{E::append, 1, 2}}, 10},
      {"a second cut of the same text is stepped over", {"x", "|x'", "y"}, {"x", "y"}, {}, 0},
      {"appended after a second cut", {"x", "|x'"}, {"x", "yyy"}, {{E::append, 0, 1}}, 10},
  };
  for (const AlignCase& c : cases) {
    const auto block = tokens(c.block);
    const auto ai = tokens(c.ai);
    const AiAlignment a = AlignWithAiText(block, ai, std::locale::classic());
    EXPECT_TRUE(a.done) << c.what;
    EXPECT_EQ(a.cost, c.cost) << c.what;
    EXPECT_EQ(a.edits, c.edits) << c.what;
  }
}

TEST(AiAlignment, AnAiTextSixTimesLongerThanTheBlockIsNotAligned) {
  const auto block = tokens({"a", "b"});
  EXPECT_FALSE(AlignWithAiText(block,
                               tokens({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}),
                               std::locale::classic())
                   .done);
  EXPECT_TRUE(AlignWithAiText(block,
                              tokens({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}),
                              std::locale::classic())
                  .done);
  EXPECT_FALSE(AlignWithAiText({}, tokens({"a"}), std::locale::classic()).done);
}

TEST(AiAlignment, TheCostBoundsDependOnTheBlockLength) {
  struct bound {
    int n, highest_accepted;
  };
  for (const bound b : {bound{1, 9}, {3, 29}, {4, 23}, {6, 35}, {7, 27}, {10, 39}, {500, 1999}}) {
    EXPECT_TRUE(AiTextAccepted(b.highest_accepted, b.n)) << b.n;
    EXPECT_FALSE(AiTextAccepted(b.highest_accepted + 1, b.n)) << b.n;
  }
}

// The AI provider's hosts all lead to a local mock that answers with the text it is given.
class AiText : public checker_test::CoreDataChecker {
 public:
  static void SetUpTestSuite() {
    CoreDataChecker::SetUpTestSuite();
    std::vector<std::string> hosts;
    for (std::int32_t p = lxt::ai_openai; p <= lxt::ai_openrouter; ++p)
      hosts.push_back(lxt::ai_endpoint(p).host);
    cert_ = std::make_unique<vantil::http_test::certificate>(
        vantil::http_test::make_certificate(hosts));
    mock_ = std::make_unique<vantil::http_test::server>(&answer, cert_.get());
    for (const std::string& host : hosts) {
      vantil::append_line(connect_to_,
                          (host + ":443:127.0.0.1:" + std::to_string(mock_->port())).c_str());
    }
  }
  static void TearDownTestSuite() {
    mock_.reset();
    connect_to_.reset();
    cert_.reset();
    CoreDataChecker::TearDownTestSuite();
  }

  // The findings of checking `text` when the AI answers `corrected`.
  static std::vector<Found> with_ai(const std::string& text, const std::string& corrected) {
    {
      std::lock_guard lock(mutex_);
      corrected_ = corrected;
    }
    const std::size_t before = mock_->request_count();
    // A key of its own for every check: the process's AI cache must not answer for the mock.
    static int checks = 0;
    auto found = findings(text, nullptr, [](lxt::gram_checker& g) {
      g.ai_provider = lxt::ai_openai;
      g.ai_model = "test-model";
      g.ai_key = "sk-veskal-test-" + std::to_string(++checks);
      CURL* h = g.connections[0]->handle();
      vantil::http_test::trust(h, *cert_);
      vantil::http_test::restrict_to_loopback(h);
      curl_easy_setopt(h, CURLOPT_CONNECT_TO, connect_to_.get());
    });
    EXPECT_EQ(mock_->request_count(), before + 1)
        << "the AI step did not run for \"" << text << "\"";
    return found;
  }

  static std::vector<Found> of_kind(const std::vector<Found>& found, int kind) {
    std::vector<Found> out;
    for (const Found& f : found) {
      if (f.kind == kind) out.push_back(f);
    }
    return out;
  }

 private:
  static vantil::http_test::reply answer(const vantil::http_test::received&) {
    std::string escaped;
    {
      std::lock_guard lock(mutex_);
      vantil::json_escape(escaped, corrected_.data(), corrected_.size());
    }
    vantil::http_test::reply r;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = R"({"id":"c1","choices":[{"index":0,"message":{"role":"assistant","content":")" +
             escaped + R"("},"finish_reason":"stop"}]})";
    return r;
  }

  platx::proxy_test_env no_proxies_;
  static inline std::unique_ptr<vantil::http_test::certificate> cert_;
  static inline std::unique_ptr<vantil::http_test::server> mock_;
  static inline vantil::curl_slist_holder connect_to_;
  static inline std::mutex mutex_;
  static inline std::string corrected_;
};

// A sentence, the AI's text for it and the kind-178 finding it gives: on occurrence
// `occurrence` of `span`, with its change type and replacement (null: none).
struct AiRow {
  const char* text;
  const char* corrected;
  const char* span;
  int occurrence;
  int change;
  const char* replacement;
};
std::ostream& operator<<(std::ostream& out, const AiRow& r) {
  return out << r.text << " / " << r.corrected;
}

const AiRow differences[] = {
    // A comma the AI added where the checker asks for none: put before the next word.
    {"Upala da je prišel.", "Upala, da je prišel.", "da", 1, 5, nullptr},
    // Another word the lexicon knows.
    {"Vidim lepo hišo.", "Vidim lepo mizo.", "hišo", 1, 1, "mizo"},
    // Two words replaced side by side: one finding over both.
    {"Vidim lepo hišo.", "Vidim veliko mizo.", "lepo hišo", 1, 1, "veliko mizo"},
    // Letter case of a word after the first.
    {"Danes Je lep dan.", "Danes je lep dan.", "Je", 1, 1, "je"},
    // A deleted word, and a deleted comma away from "prosim".
    {"To je je lepo.", "To je lepo.", "je", 1, 2, nullptr},
    {"Mislim, da je prišel.", "Mislim da je prišel.", ",", 1, 2, nullptr},
    // Joined, split and swapped words.
    {"To je po ceni.", "To je poceni.", "po ceni", 1, 1, "poceni"},
    {"Vidim lepohišo.", "Vidim lepo hišo.", "lepohišo", 1, 1, "lepo hišo"},
    {"Danes lep je dan.", "Danes je lep dan.", "lep je", 1, 1, "je lep"},
    // Words inserted before the block's first word: with that word.
    {"je lep dan.", "Danes je lep dan.", "je", 1, 1, "Danes je"},
    // A word inserted after a word: that word and the inserted one.
    {"Danes lep dan.\nMiza je lepa.", "Danes je lep dan.\nMiza je lepa.", "Danes", 1, 1,
     "Danes je"},
    // Words added at the end.
    {"Pridem jutri", "Pridem jutri zjutraj.", "jutri", 1, 1, "jutri zjutraj."},
};

class AiDifferences : public AiText, public testing::WithParamInterface<AiRow> {};
TEST_P(AiDifferences, AreReportedAsAiCorrections) {
  const AiRow& row = GetParam();
  const auto found = with_ai(row.text, row.corrected);
  checker_test::expect_finding(
      {row.text, 178, row.span, row.occurrence, 2, row.change, row.replacement}, found);
}
INSTANTIATE_TEST_SUITE_P(Rows, AiDifferences, testing::ValuesIn(differences));

struct AiClean {
  const char* text;
  const char* corrected;
};
std::ostream& operator<<(std::ostream& out, const AiClean& r) {
  return out << r.text << " / " << r.corrected;
}

const AiClean no_difference[] = {
    // What another rule reports already: the same change is not repeated.
    {"Neglede na to je prišel.", "Ne glede na to je prišel."},
    {"Jaz se bi rad oglasil.", "Jaz bi se rad oglasil."},
    {"Mislim, da je prišel.", "Mislim, da je prišel."},
    // The block's first word in another letter case.
    {"danes je lep dan.", "Danes je lep dan."},
    // An AI word the lexicon does not know.
    {"Vidim lepo hišo.", "Vidim lepo hišqo."},
    // Prepositions the preposition rules look after.
    {"Grem k mami.", "Grem h mami."},
    {"Pridem s tabo.", "Pridem z tabo."},
    // Quotes of another kind, and three full stops for an ellipsis.
    {"Rekel je »da«.", "Rekel je \"da\"."},
    {"Čakal je …", "Čakal je ..."},
    // Commas around "prosim", an inserted "je" or "pa" in one paragraph, a full stop at the end.
    {"Pridi, prosim, domov.", "Pridi prosim domov."},
    {"Danes lep dan.", "Danes je lep dan."},
    {"Danes lep dan.", "Danes pa lep dan."},
    // "pa" inserted or deleted, in any number of paragraphs.
    {"Danes lep dan.\nMiza je lepa.", "Danes pa lep dan.\nMiza je lepa."},
    {"Danes pa je lep dan.", "Danes je lep dan."},
    {"Pridem jutri", "Pridem jutri."},
    // A text the AI rewrote: too different to use.
    {"Včeraj smo šli z avtom v mesto in kupili nov kruh.",
     "Danes bomo s kolesom odpeljali staro mizo iz hiše domov."},
};

class AiNoDifference : public AiText, public testing::WithParamInterface<AiClean> {};
TEST_P(AiNoDifference, GivesNoAiCorrection) {
  const auto found = with_ai(GetParam().text, GetParam().corrected);
  EXPECT_TRUE(of_kind(found, 178).empty()) << checker_test::describe(found);
}
INSTANTIATE_TEST_SUITE_P(Rows, AiNoDifference, testing::ValuesIn(no_difference));

// Without an AI provider nothing is compared.
TEST_F(AiText, NoProviderGivesNoAiCorrection) {
  EXPECT_FALSE(checker_test::has_kind(findings("Mislim da je prišel."), 178));
}

// Words replaced side by side across a sentence end give one finding in each sentence, so
// the second sentence does not report its word twice.
TEST_F(AiText, AReplacedRunEndsWithItsSentence) {
  const auto found = of_kind(with_ai("Vidim hišo. Lepo je.", "Vidim mizo, lepo je."), 178);
  std::vector<std::pair<std::string, std::string>> got;
  for (const Found& f : found) got.emplace_back(f.span, f.replacement.value_or("(none)"));
  const std::vector<std::pair<std::string, std::string>> expected = {{"hišo.", "mizo,"},
                                                                     {"Lepo", "lepo"}};
  EXPECT_EQ(got, expected) << checker_test::describe(found);
}

// A tail longer than a suggestion's room is suggested up to the last whole word that fits,
// never cut inside a letter written with several bytes; the rest is left out.
TEST_F(AiText, ALongAppendedTailIsSuggestedUpToTheRoom) {
  std::string text;
  for (int i = 0; i < 16; ++i) text += "To je lepa hiša. ";
  text += "Pridem";
  std::string tail;
  for (int i = 0; i < 30; ++i) tail += " ščžšč";
  const auto found = of_kind(with_ai(text, text + tail), 178);
  ASSERT_EQ(found.size(), 1u) << checker_test::describe(found);
  const Found& f = found.front();
  EXPECT_EQ(f.span, "Pridem");
  ASSERT_TRUE(f.replacement.has_value());
  const std::string& r = *f.replacement;
  const std::string whole = "Pridem" + tail;
  EXPECT_LT(r.size(), whole.size());
  EXPECT_EQ(whole.substr(0, r.size()), r);
  EXPECT_EQ(whole[r.size()], ' ') << "cut inside a word: " << r;
  // A space and "ščžšč" are 41 bytes of entity text: 24 of them fit the room after "Pridem".
  EXPECT_EQ(r, "Pridem" + tail.substr(0, 24 * 11));
}

// A single AI word longer than the room is left out.
TEST_F(AiText, AWordLongerThanTheRoomIsLeftOut) {
  std::string word;
  for (int i = 0; i < 130; ++i) word += "š";
  const auto found = with_ai("Pridem jutri", "Pridem jutri " + word);
  EXPECT_TRUE(of_kind(found, 178).empty()) << checker_test::describe(found);
}

}  // namespace
