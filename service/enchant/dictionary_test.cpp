// The provider's dictionaries: calls to a service that answers wrongly or not at all give no
// answer and leave the next call working; many threads share one dictionary.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "platx/test_support.hpp"
#include "service/enchant/answers.hpp"
#include "service/enchant/dictionary.hpp"
#include "service/service_test_support.hpp"

namespace {

using json = nlohmann::json;
using namespace VexOSX::enchant;
using platx::test::scoped_env;
using ::testing::Contains;

// A range at this location with length 0 makes misspelled() return false.
constexpr std::uint64_t not_found = 9223372036854775807ULL;

// Copies the request's id into the answer, because the dictionary rejects an answer that carries
// another id.
std::string answer(const json& request, const json& result) {
  return json{{"result", result}, {"id", request["id"]}}.dump();
}

// A stand-in for the service on a socket of its own: each request line gets the handler's
// line back (none when it gives an empty one); the requests are kept.
class fake_service {
 public:
  using handler = std::function<std::string(const json& request)>;

  // The socket is bound and listening before the constructor returns, so a dictionary can connect
  // at once, even if the thread has not reached its first poll.
  explicit fake_service(handler reply) : reply_(std::move(reply)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket().c_str());
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0)
      throw std::runtime_error("fake service cannot listen");
    // Started last, because serve() uses the listener and the pipe from its first step; a failure
    // above throws before there is a thread to join.
    thread_ = std::thread([this] { serve(); });
  }
  // Closing the pipe's write end wakes the poll in serve(). The other descriptors are closed only
  // after the join, since the thread polls them until then.
  ~fake_service() {
    ::close(stop_[1]);
    thread_.join();
    ::close(stop_[0]);
    ::close(listener_);
  }

  std::filesystem::path socket() const { return dir_.path() / "s.sock"; }
  // Returns a copy, as the serving thread may still be appending to the list.
  std::vector<json> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  // One thread serves all clients. Each client has its own buffer at the same index, because one
  // read may bring half a line or several lines.
  void serve() {
    std::vector<int> clients;
    std::vector<std::string> buffers;
    for (;;) {
      // Slots 0 and 1 are the stop pipe and the listener, so client k sits in slot k + 2. The list
      // is built anew each round to take in clients accepted in the round before.
      std::vector<pollfd> watched{{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
      for (int fd : clients) watched.push_back({fd, POLLIN, 0});
      ::poll(watched.data(), watched.size(), -1);
      // Tests for any event, not just POLLIN: a closed write end is reported as a hang-up.
      if (watched[0].revents) break;
      if (watched[1].revents & POLLIN) {
        clients.push_back(::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC));
        buffers.emplace_back();
      }
      // Bounded by the watched list, not by the clients: one accepted just above has no slot yet
      // and is served in the next round.
      for (std::size_t i = 2; i < watched.size(); ++i) {
        if (!watched[i].revents) continue;
        char chunk[4096];
        const ssize_t n = ::recv(clients[i - 2], chunk, sizeof chunk, 0);
        if (n <= 0) continue;  // the client has gone; the answer it missed stays unsent
        std::string& buffer = buffers[i - 2];
        buffer.append(chunk, static_cast<std::size_t>(n));
        // Takes out complete lines only; a rest without a line end waits in the buffer for the
        // next read.
        for (std::size_t end; (end = buffer.find('\n')) != std::string::npos;) {
          const json request = json::parse(buffer.substr(0, end));
          buffer.erase(0, end + 1);
          {
            std::lock_guard lock(mutex_);
            // Recorded before the reply is sent, so a test that has its answer also finds the
            // request in the list.
            requests_.push_back(request);
          }
          // The handler runs on the serving thread, so whatever it shares with the test must stand
          // that.
          const std::string line = reply_(request);
          if (!line.empty()) {
            const std::string out = line + "\n";
            (void)!::send(clients[i - 2], out.data(), out.size(), MSG_NOSIGNAL);
          }
        }
      }
    }
    for (int fd : clients) ::close(fd);
  }

  VexOSX::testing::temporary_folder dir_;
  handler reply_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<json> requests_;
};

// A short limit: these services either answer at once or never.
constexpr std::chrono::milliseconds short_timeout{200};

// Each way of failing gets a new service and a new dictionary. The second call can succeed only if
// the first one's failure left no broken connection or stale answer behind.
TEST(ProviderDictionary, ServiceThatFailsGivesNoAnswerAndTheNextCallWorks) {
  // Ten characters over the limit, so the client must give up on the line instead of reading it
  // whole.
  const std::string oversized(max_answer_line + 10, 'x');
  struct Case {
    const char* name;
    std::function<std::string(const json&)> first;  // the answer to the first request
  };
  const Case cases[] = {
      {"silent", [](const json&) { return std::string(); }},
      {"garbage", [](const json&) { return std::string("{\"result\":"); }},
      {"oversized", [&](const json&) { return oversized; }},
      {"error answer",
       [](const json& r) {
         return json{{"error", {{"code", "malformed"}, {"message", "x"}}}, {"id", r["id"]}}.dump();
       }},
      {"answer to another request",
       [](const json& r) {
         // A well-formed verdict whose id is one too high, so the id alone gives it away.
         return json{{"result", {{"range", {{"location", 0}, {"length", 4}}}}},
                     {"id", r["id"].get<int>() + 1}}
             .dump();
       }},
  };
  for (const Case& c : cases) {
    // Declared before the service, so it outlives the thread that counts in it.
    std::atomic<int> calls = 0;
    fake_service service([&](const json& request) {
      if (calls++ == 0) return c.first(request);
      // The range covers all four letters of "hisa", which makes the second call return true.
      return answer(request, {{"range", {{"location", 0}, {"length", 4}}}});
    });
    scoped_env env("VESKAL_SPELL_SOCKET", service.socket().c_str());
    dictionary speller("sl", short_timeout);
    EXPECT_EQ(speller.misspelled("hisa"), std::nullopt) << c.name;
    EXPECT_EQ(speller.misspelled("hisa"), true) << c.name;
  }
}

// The folder exists but holds no socket, so each call fails on connecting. That must show as no
// answer or false, not as an exception.
TEST(ProviderDictionary, NoServiceNoAnswer) {
  VexOSX::testing::temporary_folder dir;
  scoped_env env("VESKAL_SPELL_SOCKET", (dir.path() / "none.sock").c_str());
  dictionary speller("sl", short_timeout);
  EXPECT_FALSE(speller.answers());
  EXPECT_EQ(speller.misspelled("hisa"), std::nullopt);
  EXPECT_EQ(speller.suggest("hisa"), std::nullopt);
  EXPECT_FALSE(speller.learn("hisa"));
}

TEST(ProviderDictionary, UserWordsGoWithEveryCheckAndLearnAndForgetAreForwarded) {
  // Checks are answered with "nothing misspelled", while learning and forgetting get the empty
  // object that the dictionary takes as an acknowledgement.
  fake_service service([](const json& request) {
    return answer(request, request["method"] == "findMisspelledWord"
                               ? json{{"range", {{"location", not_found}, {"length", 0}}}}
                               : json::object());
  });
  scoped_env env("VESKAL_SPELL_SOCKET", service.socket().c_str());
  dictionary speller("sl", short_timeout);
  speller.add_to_session("Veskal");
  EXPECT_TRUE(speller.learn("crkovalnik"));
  EXPECT_EQ(speller.misspelled("crkovalnik"), false);
  EXPECT_TRUE(speller.forget("crkovalnik"));
  EXPECT_EQ(speller.misspelled("hiša"), false);

  std::vector<json> requests = service.requests();
  // Five calls but four requests: add_to_session() only stores the word and sends nothing.
  ASSERT_EQ(requests.size(), 4u);
  // The ids are a running number within the dictionary and not part of what is compared here.
  for (json& r : requests) r.erase("id");
  EXPECT_EQ(requests[0],
            (json{{"method", "didLearnWord"}, {"word", "crkovalnik"}, {"language", "sl"}}));
  // The set keeps its words in byte order, so the capital "V" comes before "c", whatever the order
  // of adding.
  EXPECT_EQ(requests[1]["userWords"], (json{"Veskal", "crkovalnik"}));
  EXPECT_EQ(requests[2],
            (json{{"method", "didForgetWord"}, {"word", "crkovalnik"}, {"language", "sl"}}));
  // After forget() only the session word is left. Comparing the whole object also shows that no
  // further fields are sent.
  EXPECT_EQ(requests[3], (json{{"method", "findMisspelledWord"},
                               {"string", "hiša"},
                               {"userWords", {"Veskal"}},
                               {"language", "sl"}}));
}

TEST(ProviderDictionary, TagsEnchantAsksForFindTheirLanguage) {
  const std::vector<std::string> offered = {"en_GB", "sl"};
  struct Case {
    const char* tag;
    std::optional<std::string> language;
  };
  // "SL-si" is first brought to "sl_SI" and then served by the regionless "sl". "en_US" finds
  // nothing, as "en_GB" names another region, and "_SI" has no language to look for.
  const Case cases[] = {
      {"sl", "sl"},         {"sl_SI", "sl"},    {"SL-si", "sl"},
      {"en_GB", "en_GB"},   {"en", "en_GB"},    {"en_US", std::nullopt},
      {"hr", std::nullopt}, {"", std::nullopt}, {"_SI", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(serving_language(c.tag, offered), c.language) << c.tag;
  EXPECT_EQ(enchant_tag("sl-si"), "sl_SI");
}

// The real service on the core data.
class provider_on_service : public VexOSX::testing::shared_service {
 protected:
  void SetUp() override {
    shared_service::SetUp();
    // A skip in the base's SetUp returns only from that function, so it must be checked before the
    // service is used.
    if (IsSkipped()) return;
    env_.set("VESKAL_SPELL_SOCKET", service_->socket().c_str());
    env_.set("XDG_RUNTIME_DIR", service_->runtime().c_str());
  }

  // Generous: the threads take turns on one service, slowly under the sanitizers.
  static constexpr std::chrono::milliseconds patient{60000};
  scoped_env env_;
};

TEST_F(provider_on_service, OffersTheRegisteredLanguages) {
  EXPECT_EQ(offered_languages(patient), std::vector<std::string>{"sl"});
  dictionary speller("sl", patient);
  EXPECT_EQ(speller.misspelled("hiša"), false);
  EXPECT_EQ(speller.misspelled("hisa"), true);
  const auto guesses = speller.suggest("hisa");
  ASSERT_TRUE(guesses);
  // Only the presence of the right word is checked, not its rank among the guesses.
  EXPECT_THAT(*guesses, Contains("hiša"));
}

// Six threads check four words in five rounds, 120 calls over the one shared connection, while two
// of them add user words. This exercises both locks of the dictionary.
TEST_F(provider_on_service, ThreadsShareADictionary) {
  dictionary shared("sl", patient);
  struct Case {
    const char* word;
    bool misspelled;
  };
  const Case cases[] = {{"hiša", false}, {"hisa", true}, {"šola", false}, {"crkovalnik", true}};
  // Counted across threads and compared once after the joins.
  std::atomic<int> wrong = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      // Half the threads also have a dictionary of their own, on connections of their own.
      std::optional<dictionary> own;
      if (t % 2) own.emplace("sl", patient);
      for (int round = 0; round < 5; ++round)
        for (const Case& c : cases) {
          // An empty optional differs from both true and false, so a call that ran out of time
          // counts as wrong too.
          if (shared.misspelled(c.word) != c.misspelled) ++wrong;
          if (own && own->misspelled(c.word) != c.misspelled) ++wrong;
          // Threads 0 and 1 add their word once per case, four times in all; the repeats leave the
          // set unchanged.
          if (round == 0 && t < 2) shared.add_to_session("Veskal" + std::to_string(t));
        }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  // The service flags unknown words, so this passes because thread 1's word went along with the
  // check.
  EXPECT_EQ(shared.misspelled("Veskal1"), false);
}

}  // namespace
