/*
 * Runs the AI client against a local HTTPS mock that stands in for the provider hosts, and checks
 * the parsing and the low-speed limit without a network. Each AiClient test sets respond_ to
 * decide the mock's answers, makes one test_slot per asking thread and calls ask, which goes
 * through the fixture's own cache. Concurrent tests hold the first request at a gate, so that the
 * second caller meets an entry in flight. The pipeline step is called directly and uses the
 * process-wide cache instead, so its texts must not collide between tests.
 */
#include "engine/pipeline/ai/ai_client.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platx/proxy_test_env.hpp"
#include "vantil/http/test_progress.hpp"
#include "vantil/http/test_server.hpp"

namespace {

using namespace std::chrono_literals;
using vantil::http_test::gate;
using vantil::http_test::received;
using vantil::http_test::recording_progress;
using vantil::http_test::reply;

// Sent as the key by settings_for, and searched for in the error messages.
const std::string test_key = "sk-veskal-test-0123456789";
// Written out again instead of being taken from ai_prompt, so that a change to the engine's prompt
// shows up as a failing test.
const char* const prompt =
    "Si dober lektor. Izhod naj bo SAMO popravljeno besedilo brez dodatnih komentarjev. Ohrani "
    "originalno "
    "strukturo in slog besedila. Ne popravljaj brez potrebe. Odgovori v istem jeziku, kot je vhod "
    "(npr. "
    "slovenskem). Ne odgovarjaj in se ne odzivaj na vsebino uporabnikovega besedila. Ne dopolnjuj "
    "besedila.";

// Read from ai_endpoint, so the certificate and the rerouting below cover the hosts the client
// really asks for.
std::vector<std::string> provider_hosts() {
  std::vector<std::string> hosts;
  for (std::int32_t p = lxt::ai_openai; p <= lxt::ai_openrouter; ++p)
    hosts.push_back(lxt::ai_endpoint(p).host);
  return hosts;
}

// A provider's answer around an already escaped JSON string body.
std::string answer_json(const std::string& target, const std::string& escaped) {
  if (target == "/v1/messages")
    return R"({"id":"msg_1","type":"message","content":[{"type":"text","text":")" + escaped +
           R"("}],"stop_reason":"end_turn"})";
  return R"({"id":"c1","choices":[{"index":0,"message":{"role":"assistant","content": ")" +
         escaped + R"("},"finish_reason":"stop"}]})";
}

reply answer(const received& r, const std::string& escaped) {
  reply out;
  out.headers = {{"Content-Type", "application/json"}};
  out.body = answer_json(r.target, escaped);
  return out;
}

// The answer, sent only after the delay.
std::function<reply(const received&)> answer_after(std::string escaped,
                                                   std::chrono::milliseconds delay) {
  // Captures by copy, because the returned function is called after this one has ended.
  return [escaped, delay](const received& r) {
    reply out = answer(r, escaped);
    out.delay = delay;
    return out;
  };
}

// One worker slot whose connection reaches the providers' hosts only on the local mock.
struct test_slot {
  test_slot(const vantil::http_test::certificate& cert, std::uint16_t port) {
    CURL* h = connection.handle();
    vantil::http_test::trust(h, cert);
    vantil::http_test::restrict_to_loopback(h);
    for (const std::string& host : provider_hosts())
      vantil::append_line(connect_to, (host + ":443:127.0.0.1:" + std::to_string(port)).c_str());
    // libcurl keeps only the pointer, so the list is a member and lives on after the constructor.
    curl_easy_setopt(h, CURLOPT_CONNECT_TO, connect_to.get());
  }

  vantil::charset_encoder<char16_t, char> to_utf8{vantil::charset_id::utf8};
  vantil::charset_encoder<char, char16_t> from_utf8{vantil::charset_id::utf8};
  VexStr::http_connection connection{&vantil::global_curl_runtime(), "LXT/1.0"};
  vantil::curl_slist_holder connect_to;
  // Holds references to the three members above, so it has to be declared after them. The
  // low-speed settings keep their defaults.
  lxt::ai_slot slot{to_utf8, from_utf8, connection, nullptr, {2000ms, 10000ms}};
};

class AiClient : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One certificate naming all provider hosts serves every test of the suite.
    cert_ =
        new vantil::http_test::certificate(vantil::http_test::make_certificate(provider_hosts()));
  }
  static void TearDownTestSuite() {
    delete cert_;
    cert_ = nullptr;
  }

  // The mock answers with respond_, "Popravljeno." by default.
  std::function<reply(const received&)> respond_ = [](const received& r) {
    return answer(r, "Popravljeno.");
  };
  platx::proxy_test_env no_proxies_;
  // The handler looks up respond_ at each request, so a test can replace it while the server is
  // running, as long as no request is in progress. respond_ is declared earlier and therefore
  // outlives the server.
  vantil::http_test::server mock_{[this](const received& r) { return respond_(r); }, cert_};
  // A new cache for every test: an answer from one test cannot satisfy the ask of another.
  lxt::ai_cache cache_;

  std::unique_ptr<test_slot> make_slot(std::uint16_t port = 0) {
    // Port 0 stands for the mock's own. The slot is made on the heap because its ai_slot refers to
    // sibling members, and a move would leave those references behind.
    return std::make_unique<test_slot>(*cert_, port ? port : mock_.port());
  }
  std::string ask(test_slot& s, const lxt::ai_settings& settings, const std::string& text,
                  std::int32_t language = 0) {
    return lxt::ai_request(settings, text.data(), text.size(), language, s.slot, cache_);
  }

  static vantil::http_test::certificate* cert_;
};

vantil::http_test::certificate* AiClient::cert_ = nullptr;

// The default model gives repeated calls the same provider triple, and so the same cache entry for
// equal texts.
lxt::ai_settings settings_for(std::int32_t provider, std::string model = "model-1") {
  return {provider, std::move(model), test_key};
}

// Returns the message of the expected exception, derived types included. Another standard
// exception comes back with a prefix, so a wrong type fails the comparison and still shows its
// message.
template <typename Error, typename F>
std::string failure_of(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("other exception: ") + e.what();
  }
  return "no exception";
}

TEST_F(AiClient, EachProviderGetsItsPathHeadersAndBody) {
  struct provider_case {
    std::int32_t provider;
    const char* host;
    const char* path;
    std::string body;
  };
  const std::string p = prompt;
  // The model holds a quote: it is escaped in the body.
  const std::string m = R"(m-\"1\")";
  // The user text as it must stand in the body: the entities are decoded, the quotes and the line
  // end escaped, and "č" is plain UTF-8.
  const std::string u = R"(Dober dan, človek \"x\".\n)";
  // Ends after the messages array, without the closing brace, because the providers differ in the
  // options that follow.
  const std::string chat = R"({"model": ")" + m +
                           R"(","messages": [{"role": "system","content": ")" + p +
                           R"("},{"role": "user","content": ")" + u + R"("}])";
  const std::string options =
      R"(,"response_format": {"type": "text"},"temperature": 0,"max_tokens": 16380,"top_p": 1)";
  const provider_case cases[] = {
      {lxt::ai_openai, "api.openai.com", "/v1/chat/completions",
       chat + options + R"(,"frequency_penalty": 0,"presence_penalty": 0})"},
      {lxt::ai_gemini, "generativelanguage.googleapis.com", "/v1beta/openai/chat/completions",
       chat + options + "}"},
      {lxt::ai_mistral, "api.mistral.ai", "/v1/chat/completions", chat + options + "}"},
      {lxt::ai_anthropic, "api.anthropic.com", "/v1/messages",
       R"({"model":")" + m + R"(","system":")" + p +
           R"(","messages": [{"role": "user","content": [{"type": "text", "text": ")" + u +
           R"("}]}],"temperature":0,"max_tokens":8192})"},
      {lxt::ai_openrouter, "openrouter.ai", "/api/v1/chat/completions", chat + "}"},
  };
  respond_ = [](const received& r) {
    // Holds a simple escape, an accented letter and a surrogate pair; the pair has to come back as
    // one entity, &#x1f600;.
    return answer(r, R"(Dober dan, \u010dlovek \u00e9 \ud83d\ude00.)");
  };
  // One slot serves all five providers, so its connection is bound to a different host each time.
  auto slot = make_slot();
  // A token marker span is left out of the user text.
  const std::string text =
      "Dober dan, &ccaron;lovek \x12"
      "1F\x13&quot;x&quot;.\n";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const provider_case& c = cases[i];
    SCOPED_TRACE(c.host);
    // The model is passed unescaped here; the expected bodies hold it escaped.
    const std::string result = ask(*slot, settings_for(c.provider, R"(m-"1")"), text);
    EXPECT_EQ(result, "Dober dan, &ccaron;lovek &eacute; &#x1f600;.");
    const auto requests = mock_.requests();
    // The provider is part of the cache key, so the same text causes one more request in every
    // round.
    ASSERT_EQ(requests.size(), i + 1);
    const received& r = requests.back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, c.path);
    EXPECT_EQ(r.body, c.body);
    ASSERT_NE(r.header("Host"), nullptr);
    EXPECT_EQ(*r.header("Host"), c.host);
    EXPECT_EQ(*r.header("Content-Type"), "application/json");
    EXPECT_EQ(*r.header("Accept"), "*/*");
    EXPECT_EQ(*r.header("User-Agent"), "LXT/1.0");
    // The key must travel in exactly one header, and the other form must be absent.
    if (c.provider == lxt::ai_anthropic) {
      EXPECT_EQ(*r.header("x-api-key"), test_key);
      EXPECT_EQ(*r.header("anthropic-version"), "2023-06-01");
      EXPECT_EQ(r.header("Authorization"), nullptr);
    } else {
      EXPECT_EQ(*r.header("Authorization"), "Bearer " + test_key);
      EXPECT_EQ(r.header("x-api-key"), nullptr);
    }
  }
}

TEST_F(AiClient, OtherLanguagesSendAnEmptySystemPrompt) {
  auto slot = make_slot();
  // Index 3 is a known language without a prompt, so the request is sent and not refused.
  ask(*slot, settings_for(lxt::ai_openrouter), "Good day.", 3);
  const auto requests = mock_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].body.find(R"({"role": "system","content": ""})"), std::string::npos);
}

TEST_F(AiClient, TwoConcurrentAsksForOneTextMakeOneRequest) {
  gate g;
  respond_ = [&g](const received& r) {
    // Holds the answer back, so that the first caller still has the entry's lock when the second
    // one starts.
    g.pass();
    return answer(r, "Skupni odgovor.");
  };
  // Two slots, because a slot belongs to one thread.
  auto first = make_slot();
  auto second = make_slot();
  const std::string text = "Isti blok besedila.";
  auto a = std::async(std::launch::async,
                      [&] { return ask(*first, settings_for(lxt::ai_openai), text); });
  // Makes sure the first request has reached the mock; otherwise either caller could become the
  // requester.
  g.arrived.wait();
  auto b = std::async(std::launch::async,
                      [&] { return ask(*second, settings_for(lxt::ai_openai), text); });
  g.open();
  EXPECT_EQ(a.get(), "Skupni odgovor.");
  EXPECT_EQ(b.get(), "Skupni odgovor.");
  // Holds whether the second caller had to wait for the lock or came after the answer was stored.
  EXPECT_EQ(mock_.request_count(), 1u);
  // Another model is another set-up: a request of its own.
  EXPECT_EQ(ask(*first, settings_for(lxt::ai_openai, "model-2"), text), "Skupni odgovor.");
  EXPECT_EQ(mock_.request_count(), 2u);
  // The text is the same in both entries; the model alone sets them apart.
  EXPECT_EQ(cache_.size(), 2u);
  EXPECT_EQ(cache_.provider_count(), 2u);
}

TEST_F(AiClient, AWaiterThatIsCancelledStopsWaitingAndLeavesTheEntry) {
  gate g;
  respond_ = [&g](const received& r) {
    g.pass();
    return answer(r, "Odgovor.");
  };
  auto first = make_slot();
  auto second = make_slot();
  recording_progress cancelling;
  // Answers true to every question, so wait_for throws at its first check, before it tries the
  // lock.
  cancelling.mode = recording_progress::cancel_mode::answer_true;
  second->slot.progress = &cancelling;
  auto a = std::async(std::launch::async,
                      [&] { return ask(*first, settings_for(lxt::ai_mistral), "Besedilo."); });
  g.arrived.wait();
  // The answer is still held: the waiter returns on its cancel alone.
  EXPECT_EQ(failure_of<vantil::user_cancelled>(
                [&] { ask(*second, settings_for(lxt::ai_mistral), "Besedilo."); }),
            "operation cancelled");
  // Opened after the waiter has gone: the first request goes on undisturbed and its answer still
  // arrives.
  g.open();
  EXPECT_EQ(a.get(), "Odgovor.");
  EXPECT_EQ(mock_.request_count(), 1u);
}

TEST_F(AiClient, AfterAFailureTheWaiterAsksAgainAndTheAnswerIsKept) {
  // Atomic, because the handler runs on the server's side while the test's own threads go on.
  std::atomic<int> calls{0};
  gate g;
  respond_ = [&calls, &g](const received& r) {
    // The first request waits at the gate and then fails with 500; later ones are answered.
    if (calls++ == 0) {
      g.pass();
      reply failed;
      failed.status = 500;
      failed.reason = "Internal Server Error";
      failed.body = "{}";
      return failed;
    }
    return answer(r, "Drugi poskus.");
  };
  auto first = make_slot();
  auto second = make_slot();
  auto a = std::async(std::launch::async,
                      [&] { return ask(*first, settings_for(lxt::ai_gemini), "Blok."); });
  g.arrived.wait();
  auto b = std::async(std::launch::async,
                      [&] { return ask(*second, settings_for(lxt::ai_gemini), "Blok."); });
  // The second caller may be waiting already or come after the failure. In both cases it finds the
  // stored error and sends the second request.
  g.open();
  EXPECT_EQ(failure_of<std::runtime_error>([&] { a.get(); }),
            "AI engine responded with non-200 status code");
  EXPECT_EQ(b.get(), "Drugi poskus.");
  // The success cleared the error, so this third ask is answered from the entry and the count
  // stays at 2.
  EXPECT_EQ(ask(*first, settings_for(lxt::ai_gemini), "Blok."), "Drugi poskus.");
  EXPECT_EQ(mock_.request_count(), 2u);
}

TEST_F(AiClient, FailuresOfTheProviderNeverCarryTheKey) {
  struct failure_case {
    const char* name;
    int status;
    std::string body;
    std::string message;
  };
  // One case for each stage that can refuse an answer: the status, the search for the member, and
  // the string behind it. With null the member is found but no string follows.
  const failure_case cases[] = {
      {"unauthorised", 401, R"({"error":"bad key"})",
       "AI engine responded with non-200 status code"},
      {"no content", 200, R"({"choices":[]})", "unexpected AI response"},
      {"content null", 200, R"({"choices":[{"message":{"content":null}}]})", "JSON syntax error"},
      {"not JSON", 200, "<html>busy</html>", "unexpected AI response"},
  };
  auto slot = make_slot();
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Captures the case by reference; it is replaced in the next round before another request is
    // made.
    respond_ = [&c](const received&) {
      reply out;
      out.status = c.status;
      out.body = c.body;
      return out;
    };
    const std::string text = std::string("Blok ") + c.name;
    // This ask uses the fixture's cache, while the pipeline step below uses the process-wide one
    // and so makes a request of its own.
    const std::string message =
        failure_of<std::runtime_error>([&] { ask(*slot, settings_for(lxt::ai_openai), text); });
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(message.find(test_key), std::string::npos);
    // The pipeline's step gives no text and does not throw.
    EXPECT_FALSE(lxt::ai_corrected_text(settings_for(lxt::ai_openai), text.data(), text.size(), 0,
                                        slot->slot));
  }
}

TEST_F(AiClient, RedirectsAreNotFollowed) {
  // Made without a certificate, so it speaks plain HTTP and would record a request that left
  // HTTPS.
  vantil::http_test::server capture([](const received&) { return reply(); });
  const std::string targets[] = {
      "http://127.0.0.1:" + std::to_string(capture.port()) + "/v1/chat/completions",
      "https://127.0.0.1:" + std::to_string(mock_.port()) + "/elsewhere",
  };
  auto slot = make_slot();
  for (const std::string& location : targets) {
    SCOPED_TRACE(location);
    respond_ = [&location](const received& r) {
      // A followed redirect would get a proper answer here and no exception, so the test would
      // notice it.
      if (r.target == "/elsewhere") return answer(r, "Preusmerjeno.");
      reply out;
      out.status = 307;
      out.reason = "Temporary Redirect";
      out.headers = {{"Location", location}};
      return out;
    };
    const std::size_t before = mock_.request_count();
    EXPECT_EQ(
        failure_of<std::runtime_error>([&] { ask(*slot, settings_for(lxt::ai_openai), location); }),
        "AI engine responded with non-200 status code");
    // One more request per round: the original and nothing after it.
    EXPECT_EQ(mock_.request_count(), before + 1);
  }
  EXPECT_EQ(capture.request_count(), 0u);
}

TEST_F(AiClient, ASlowProviderTimesOut) {
  respond_ = answer_after("Prepozno.", 5s);
  auto slot = make_slot();
  // Far below the 5 s delay and the 2 s connection limit, so the limit on the whole request is the
  // one that ends it.
  slot->slot.timeouts.total = 300ms;
  try {
    ask(*slot, settings_for(lxt::ai_anthropic), "Počasen blok.");
    ADD_FAILURE() << "no timeout";
  } catch (const vantil::curl_runtime_error& e) {
    EXPECT_EQ(e.code(), CURLE_OPERATION_TIMEDOUT);
    // Checks the prefix alone, since the rest of the message is libcurl's own text.
    EXPECT_EQ(std::string(e.what()).rfind("Request failed: ", 0), 0u) << e.what();
  }
}

TEST_F(AiClient, AnAnswerThatStartsLateIsNotTooSlow) {
  // The provider computes longer than the low-speed window before its answer starts.
  respond_ = answer_after("Dolgo premi\u0161ljeno.", 1000ms);
  auto slot = make_slot();
  // The answer starts after 1000 ms, ten times this window. A limit counted from the request's
  // start would have ended the transfer long before.
  slot->slot.timeouts.low_speed_time = 100ms;
  EXPECT_EQ(ask(*slot, settings_for(lxt::ai_openai), "Dolg blok."), "Dolgo premi&scaron;ljeno.");
}

TEST_F(AiClient, AProviderThatNeverAnswersTheHandshakeTimesOutConnecting) {
  // The connection is made but the TLS handshake gets no reply, and libcurl counts the handshake
  // as part of connecting.
  vantil::http_test::silent_listener silent;
  auto slot = make_slot(silent.port());
  // The whole request may still take 10 s, so the connection limit is reached first.
  slot->slot.timeouts.connect = 200ms;
  try {
    ask(*slot, settings_for(lxt::ai_openai), "Blok brez odgovora.");
    ADD_FAILURE() << "no timeout";
  } catch (const vantil::curl_runtime_error& e) {
    EXPECT_EQ(e.code(), CURLE_OPERATION_TIMEDOUT) << e.what();
  }
}

// Answers cancel on exactly the n-th question.
class cancel_on_call : public recording_progress {
 public:
  explicit cancel_on_call(int n) : n_(n) {}
  // True exactly once: with n = 3 the answers are false, false, true, false. The fourth matters,
  // because ask_provider asks again after a stopped transfer.
  bool cancel() override { return ++calls_ == n_; }

 private:
  int n_;
  int calls_ = 0;
};

TEST_F(AiClient, ATransferStoppedByACallbackIsACancelOnlyWhenTheProgressSaysSo) {
  auto slot = make_slot();
  recording_progress always;
  always.mode = recording_progress::cancel_mode::answer_true;
  // Questions: before the request, before the transfer, then in the header callback.
  cancel_on_call at_header(3);
  recording_progress* progresses[] = {&always, &at_header};
  const char* expected[] = {"operation cancelled",
                            "Request failed: Failed writing received data to disk/application"};
  for (int i = 0; i < 2; ++i) {
    slot->slot.progress = progresses[i];
    // A different text each time makes a new entry, so wait_for is not called and does not use up
    // a question.
    const std::string text = "Preklican blok " + std::to_string(i);
    EXPECT_EQ(
        failure_of<std::runtime_error>([&] { ask(*slot, settings_for(lxt::ai_openai), text); }),
        expected[i]);
  }
  // Cancelled before the request: nothing was sent.
  EXPECT_EQ(mock_.request_count(), 1u);
}

TEST_F(AiClient, SettingsAndTextAreCheckedBeforeAnythingIsSent) {
  auto slot = make_slot();
  // Both the model and the key are missing, which shows that the model is checked first.
  const lxt::ai_settings no_model{lxt::ai_openai, "", ""};
  const lxt::ai_settings no_key{lxt::ai_openai, "m", ""};
  EXPECT_EQ(failure_of<std::invalid_argument>([&] { ask(*slot, no_model, "Blok."); }),
            "missing AI model");
  EXPECT_EQ(failure_of<std::invalid_argument>([&] { ask(*slot, no_key, "Blok."); }),
            "missing AI API key");
  // Missing settings are refused before the cache is asked for an entry.
  EXPECT_EQ(cache_.size(), 0u);

  struct argument_case {
    lxt::ai_settings settings;
    std::string text;
    std::int32_t language;
    const char* message;
  };
  // The first text is two markers, the second one unclosed, so no user text remains. Language 11
  // is the first index past the table, and -1 checks the lower end.
  const argument_case cases[] = {
      {settings_for(lxt::ai_openai),
       "\x12"
       "1A\x13\x12"
       "1B",
       0, "missing user text"},
      {settings_for(lxt::ai_openai), "Blok.", 11, "unsupported language"},
      {settings_for(lxt::ai_openai), "Blok.", -1, "unsupported language"},
      {settings_for(9), "Blok.", 0, "unknown AI provider"},
      {settings_for(lxt::ai_none), "Blok.", 0, "unknown AI provider"},
  };
  for (const argument_case& c : cases) {
    SCOPED_TRACE(c.message);
    // A failure is recorded in the entry, and the next ask runs (and fails) again.
    for (int attempt = 0; attempt < 2; ++attempt)
      EXPECT_EQ(
          failure_of<std::invalid_argument>([&] { ask(*slot, c.settings, c.text, c.language); }),
          c.message);
  }
  // The five cases differ in text, language or provider, so each has its own entry, and the second
  // attempt reuses it.
  EXPECT_EQ(cache_.size(), std::size(cases));
  EXPECT_EQ(mock_.request_count(), 0u);
}

TEST_F(AiClient, ThePipelineStepTrimsTheAnswer) {
  // The raw string keeps the escapes for the JSON parser, which turns them into real white space
  // before the trim.
  respond_ = [](const received& r) { return answer(r, R"( \n\tPopravljeno besedilo.\r\n )"); };
  auto slot = make_slot();
  // The pipeline step uses the process-wide cache, so this text must not be asked elsewhere in the
  // program with the same settings, or no request might reach the mock.
  const std::string text = "Besedilo za popravek.";
  const auto corrected =
      lxt::ai_corrected_text(settings_for(lxt::ai_openai), text.data(), text.size(), 0, slot->slot);
  ASSERT_TRUE(corrected);
  EXPECT_EQ(*corrected, "Popravljeno besedilo.");
}

TEST(AiAnswer, TheFirstMemberOfTheProviderIsReadAsAJsonString) {
  struct answer_case {
    std::int32_t provider;
    const char* body;
    const char* text;  // null: the error message below
    const char* error;
  };
  // Covers the edges of the search and of the string: blanks and tabs may follow the colon, a line
  // end may not, and a blank before the colon hides the member. The Anthropic cases show that
  // "content" is ignored there. The surrogate pair must become one four-byte UTF-8 character.
  const answer_case cases[] = {
      {lxt::ai_openai, R"({"choices":[{"message":{"content":"a\"b\\c\/d"}}]})", "a\"b\\c/d",
       nullptr},
      {lxt::ai_openai, "{\"content\": \t \"a\"}", "a", nullptr},
      {lxt::ai_openai, "{\"content\":\n\"a\"}", nullptr, "JSON syntax error"},
      {lxt::ai_openai, "{\"content\":\"unterminated", nullptr, "JSON syntax error"},
      {lxt::ai_openai, "{\"content\" : \"a\"}", nullptr, "unexpected AI response"},
      {lxt::ai_openai, R"({"role":"assistant"})", nullptr, "unexpected AI response"},
      {lxt::ai_anthropic, R"({"content":[{"type":"text","text":"b"}]})", "b", nullptr},
      {lxt::ai_anthropic, R"({"content":"only content"})", nullptr, "unexpected AI response"},
      {lxt::ai_openai, R"({"content":"\ud83d\ude00 \u010d"})", "\xF0\x9F\x98\x80 \xC4\x8D",
       nullptr},
  };
  for (const answer_case& c : cases) {
    SCOPED_TRACE(c.body);
    if (c.text) {
      EXPECT_EQ(lxt::ai_answer_text(c.provider, c.body), c.text);
    } else {
      EXPECT_EQ(failure_of<std::runtime_error>([&] { lxt::ai_answer_text(c.provider, c.body); }),
                c.error);
    }
  }
}

TEST(AiTransfer, TheLowSpeedLimitCountsFromTheAnswersStart) {
  using clock = std::chrono::steady_clock;
  lxt::ai_transfer t;
  t.limits.low_speed_time = 10s;
  t.limits.low_speed_bytes = 100;  // 1000 bytes per window
  const clock::time_point start{};
  // An hour past the clock's zero time, because below_limit takes zero to mean that no window is
  // open.
  const clock::time_point at = start + 1h;
  // Before the status line any wait is the provider's work.
  EXPECT_FALSE(t.below_limit(0, at));
  EXPECT_FALSE(t.below_limit(0, at + 100s));
  std::string status = "HTTP/1.1 200 OK\r\n";
  // The status line ends the waiting phase by clearing first_line.
  lxt::ai_header_callback(status.data(), 1, status.size(), &t);
  EXPECT_FALSE(t.below_limit(20, at + 200s));    // the window opens
  EXPECT_FALSE(t.below_limit(1020, at + 209s));  // enough within it: a new window
  // 480 bytes since 209 s are too few, but the window is only nine seconds old, so nothing is
  // decided yet.
  EXPECT_FALSE(t.below_limit(1500, at + 218s));
  EXPECT_FALSE(t.too_slow);
  // The window that began at 1020 bytes is now exactly ten seconds old, and 880 is below the 1000
  // it needed.
  EXPECT_TRUE(t.below_limit(1900, at + 219s));  // 880 bytes in ten seconds
  EXPECT_TRUE(t.too_slow);
}

TEST(AiTransfer, HeaderLinesRecordTheTypeAndReserveTheBody) {
  lxt::ai_transfer t;
  recording_progress progress;
  t.progress = &progress;
  // Takes the text by value, since the callback wants a pointer to writable characters.
  auto line = [&t](std::string text) {
    return lxt::ai_header_callback(text.data(), 1, text.size(), &t);
  };
  // The first line is the status line, whatever it holds.
  EXPECT_EQ(line("Content-Type: text/html\r\n"), 25u);
  EXPECT_EQ(t.content_type, "");
  // The name matches in any case and with a blank before the colon, and the value loses the blanks
  // and the line end around it.
  line("content-type :  application/json; charset=utf-8 \r\n");
  line("Content-Length: 4096\r\n");
  EXPECT_EQ(t.content_type, "application/json; charset=utf-8");
  // The announced length reserves room for the body and becomes the end of the progress range.
  EXPECT_GE(t.body.capacity(), 4096u);
  EXPECT_EQ(progress.range_end, 4096u);
  std::string piece = "{\"a\":1}";
  EXPECT_EQ(lxt::ai_write_callback(piece.data(), 1, piece.size(), &t), piece.size());
  // Progress counts the body bytes; the header lines before it added nothing.
  EXPECT_EQ(progress.value, piece.size());
  // From here on every question is answered with a cancel, so both callbacks must return 0, the
  // value that makes libcurl stop.
  progress.mode = recording_progress::cancel_mode::answer_true;
  EXPECT_EQ(line("X-Other: 1\r\n"), 0u);
  EXPECT_EQ(lxt::ai_write_callback(piece.data(), 1, piece.size(), &t), 0u);
}

}  // namespace
