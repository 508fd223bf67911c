// The HTTP layer in one process: a network server on a free port of 127.0.0.1 with the
// server's interceptors and a small test controller.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cerrno>
#include <future>
#include <thread>

#include "server/core/connection_handler.hpp"
#include "server/core/interceptors.hpp"
#include "server/core/network_server.hpp"
#include "server/core/router.hpp"
#include "server/core/test_support.hpp"

namespace {

using namespace VexStr;
using namespace VexStr::testing;
namespace h = VexStr::http;

// Each endpoint shows one behaviour of the HTTP layer, and two of them block until a test lets
// them go. Those two run on server threads while the test goes on, so they meet it only through
// the promises or under hold_mutex.
class test_controller : public h::api_controller {
 public:
  explicit test_controller(std::shared_ptr<h::object_mapper> m)
      : api_controller(std::move(m), "test/") {
    // The nulls are there to be left out at both depths: the expected text is
    // {"kept":"da","inner":{"n":1}}.
    add_endpoint("GET", "json", h::json(), [this](const h::request&, h::exchange&) {
      h::json body = {
          {"kept", "da"}, {"dropped", nullptr}, {"inner", {{"gone", nullptr}, {"n", 1}}}};
      return json_answer(200, body);
    });
    // Answers with the decoded length, so chunk framing counted by mistake would show in the
    // number.
    add_endpoint("POST", "echo", h::json(), [](const h::request& r, h::exchange&) {
      return h::text_response(200, "got " + std::to_string(r.body.size()));
    });
    add_endpoint("GET", "items/{id}/name", h::json(), [](const h::request& r, h::exchange&) {
      return h::text_response(200, r.path_parameters.at("id"));
    });
    add_endpoint("GET", "bad", h::json(), [](const h::request&, h::exchange&) -> h::response {
      throw h::error(400, "Missing \"language\" parameter");
    });
    // Not an h::error, so it carries no status of its own; it is expected to become a 500 with
    // this text as its body.
    add_endpoint("GET", "broken", h::json(), [](const h::request&, h::exchange&) -> h::response {
      throw std::runtime_error("failed to check grammar");
    });
    add_endpoint("GET", "status/{code}", h::json(), [](const h::request& r, h::exchange&) {
      return h::text_response(std::stoi(r.path_parameters.at("code")), "relayed");
    });
    // Reports both results in the body: "11" when both interim answers were written, "00" when
    // neither was.
    add_endpoint("GET", "interim", h::json(), [](const h::request&, h::exchange& x) {
      const bool first = x.send_processing();
      const bool second = x.send_processing();
      return h::text_response(200, std::string(first ? "1" : "0") + (second ? "1" : "0"));
    });
    add_endpoint("POST", "hold", h::json(), [this](const h::request&, h::exchange&) {
      std::unique_lock lock(hold_mutex);
      ++held;
      hold_changed.notify_all();
      // Waiting gives up hold_mutex, so further requests can enter and be counted. The predicate
      // sends a request back to sleep after the notify of another one's arrival.
      hold_changed.wait(lock, [&] { return let_go; });
      return h::text_response(200, "held");
    });
    add_endpoint("GET", "spliced", h::json(), [this](const h::request&, h::exchange&) {
      return json_answer(200, spliced());
    });
    // Good for one request per controller: a promise can be set only once and gives out its future
    // only once, so a second request would throw.
    add_endpoint("GET", "wait", h::json(), [this](const h::request&, h::exchange&) {
      entered.set_value();
      release.get_future().wait();
      return h::text_response(200, "done");
    });
  }

  // Inserts at the start, twice at one place, empty, and at the end.
  static h::spliced_body spliced() {
    const auto text = [](const char* t) { return std::make_shared<const std::string>(t); };
    // Joined, this reads "a"[1,2,3],"z". Offsets count in the text alone, so 4 is its end, and the
    // two inserts at 2 come out in list order.
    return {"[,,]", {{0, text("\"a\"")}, {1, text("1")}, {2, text("2")}, {2, text("")},
                     {3, text("3")}, {4, text(",\"z\"")}}};
  }

  // Set by the endpoint once it runs; the test then sets the other promise to let it answer.
  std::promise<void> entered;
  std::promise<void> release;

  // Requests held in "hold" until released.
  std::mutex hold_mutex;
  std::condition_variable hold_changed;
  // Counts arrivals and is not lowered when a request leaves.
  std::size_t held = 0;
  bool let_go = false;
};

// Runs the server's whole path on a thread of its own: listener, connection handler with both
// interceptors, router, controller. The controller and handler stay reachable so that a test can
// release blocked endpoints or stop the handler alone.
struct test_server {
  explicit test_server(const h::tls_files* tls = nullptr, h::timeouts t = {}, h::limits l = {}) {
    mapper = std::make_shared<h::object_mapper>();
    controller = std::make_shared<test_controller>(mapper);
    auto router = std::make_shared<h::router>();
    router->add_controller(controller);
    handler = std::make_shared<h::connection_handler>(router, l);
    handler->add_request_interceptor(std::make_shared<h::allow_options_global>());
    handler->add_response_interceptor(std::make_shared<ResponseInterceptor>());
    // Port 0 lets the system choose a free port, so tests running side by side do not collide; the
    // chosen number is read back below.
    server = h::network_server::listen("127.0.0.1", 0, tls, handler, t);
    port = server->port();
    thread = std::thread([this] { server->run(); });
  }
  ~test_server() {
    // run() returns only after the stop, so joining first would hang.
    server->stop();
    thread.join();
  }

  std::shared_ptr<h::object_mapper> mapper;
  std::shared_ptr<test_controller> controller;
  std::shared_ptr<h::connection_handler> handler;
  std::unique_ptr<h::network_server> server;
  std::uint16_t port = 0;
  std::thread thread;
};

// The extra text must be whole header lines, each ending in \r\n, because the blank line that ends
// the head follows it directly.
std::string get(const std::string& target, const std::string& extra = {}) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extra + "\r\n";
}

void expect_cors(const reply& r) {
  // Presence is checked by name first, so a failure says which header is missing before the exact
  // values are compared.
  for (const char* name : cors_headers) EXPECT_TRUE(r.has(name)) << name;
  EXPECT_EQ(r.header("access-control-allow-private-network"), "true");
  EXPECT_EQ(r.header("access-control-allow-origin"), "*");
  EXPECT_EQ(r.header("access-control-allow-methods"), "GET, POST, OPTIONS");
  EXPECT_EQ(r.header("access-control-allow-headers"),
            "DNT, User-Agent, X-Requested-With, If-Modified-Since, Cache-Control, Content-Type, "
            "Range, Authorization");
  EXPECT_EQ(r.header("access-control-max-age"), "1728000");
}

void expect_no_cors(const reply& r) {
  for (const char* name : cors_headers) EXPECT_FALSE(r.has(name)) << name;
}

TEST(HttpServer, OptionsOnAnyPathIsAnsweredAtOnceWithCrossOriginHeaders) {
  test_server s;
  // Paths that would give a GET 404 or 400 stand beside a good one; 204 for all of them shows that
  // the endpoint behind the path plays no part.
  for (const char* target : {"/", "/test/json", "/no/such/path?x=1", "/test/bad"}) {
    const std::string raw =
        raw_exchange(s.port, std::string("OPTIONS ") + target +
                                 " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const reply r = single_reply(raw);
    EXPECT_EQ(r.status, 204) << target;
    EXPECT_TRUE(r.body.empty());
    // A 204 has no body and must not announce a length, not even 0.
    EXPECT_FALSE(r.has("content-length"));
    expect_cors(r);
  }
}

TEST(HttpServer, AnswersCarryCrossOriginHeadersOnSuccessAndOnError) {
  test_server s;
  // The empty segment in "/test/items//name" must not match {id}: a 404 is expected, not an answer
  // with an empty name.
  struct row {
    const char* target;
    int status;
    const char* body;
  } rows[] = {
      {"/nothing/here", 404, "Not Found"},
      {"/test/json", 200, R"({"kept":"da","inner":{"n":1}})"},
      {"/test/items/42/name", 200, "42"},
      {"/test/items//name", 404, "Not Found"},
      {"/test/bad", 400, "Missing \"language\" parameter"},
      {"/test/broken", 500, "failed to check grammar"},
  };
  for (const row& w : rows) {
    const reply r = single_reply(raw_exchange(s.port, get(w.target)));
    EXPECT_EQ(r.status, w.status) << w.target;
    EXPECT_EQ(r.body, w.body) << w.target;
    expect_cors(r);
  }
}

TEST(HttpServer, AnEndpointKeepsACrossOriginHeaderItSetItself) {
  h::response answer;
  answer.headers.add("Access-Control-Allow-Origin", "https://example.org");
  // Calls the interceptor directly, with no server, on an answer that already has one of the
  // headers.
  ResponseInterceptor().intercept(h::request{}, answer);
  EXPECT_EQ(*answer.headers.find("access-control-allow-origin"), "https://example.org");
  // Five is the one set above plus the four missing ones; six would mean a second Allow-Origin
  // beside the endpoint's.
  EXPECT_EQ(answer.headers.fields().size(), 5u);
}

TEST(HttpServer, KeepsTheConnectionForTheNextRequestAndReadsBodies) {
  test_server s;
  socket_fd c = connect_to(s.port);
  // All three requests go out together, so bytes read beyond one request must be kept for the
  // next, and a body length taken wrongly would garble what follows. Only the last request asks
  // for a close.
  send_all(c.get(),
           "POST /test/echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nabcde"
           "POST /test/echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
           "chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"
           "GET /test/json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  const auto replies = parse_replies(receive_all(c.get()));
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].body, "got 5");
  // The chunk "3\r\nabc" counts as its 3 data bytes, without the size line or the closing chunk.
  EXPECT_EQ(replies[1].body, "got 3");
  EXPECT_EQ(replies[2].status, 200);
}

TEST(HttpServer, ContinuesAfterExpect100) {
  test_server s;
  const std::string raw =
      raw_exchange(s.port,
                   "POST /test/echo HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: "
                   "2\r\nConnection: close\r\n\r\nok");
  const auto replies = parse_replies(raw);
  // The body is sent along without waiting for the go-ahead, yet the interim 100 still comes first
  // and the real answer second.
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].status, 100);
  EXPECT_EQ(replies[1].body, "got 2");
}

TEST(HttpServer, SendsInterimProcessingAnswersToHttp11Only) {
  test_server s;
  auto replies = parse_replies(raw_exchange(s.port, get("/test/interim")));
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].status, 102);
  EXPECT_EQ(replies[1].status, 102);
  EXPECT_EQ(replies[2].status, 200);
  EXPECT_EQ(replies[2].body, "11");

  // HTTP/1.0 has no interim answers, so both calls return false and only the final answer arrives.
  // No Connection header is needed, since 1.0 closes by default.
  replies = parse_replies(raw_exchange(s.port, "GET /test/interim HTTP/1.0\r\n\r\n"));
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].body, "00");
}

TEST(HttpServer, BadRequestsGetAnErrorAndTheServerGoesOn) {
  test_server s;
  // The long field of 70 KiB passes the 64 KiB head limit. The announced 17000000 bytes pass the
  // body limit of 16 MiB, 16777216, and are refused without any body being sent. "zz" is no
  // hexadecimal chunk size.
  struct row {
    std::string request;
    int status;
    bool head_read;  // answers to readable heads carry the cross-origin headers
  } rows[] = {
      {"GARBAGE\r\n\r\n", 400, false},
      {"GET /x HTTP/9.9\r\n\r\n", 400, false},
      {"GET /x HTTP/1.1\r\nBad Header\r\n\r\n", 400, false},
      {"GET /x HTTP/1.1\r\nX: " + std::string(70 * 1024, 'a') + "\r\n\r\n", 431, false},
      {"POST /test/echo HTTP/1.1\r\nContent-Length: 17000000\r\n\r\n", 413, true},
      {"POST /test/echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400, true},
  };
  for (const row& w : rows) {
    const reply r = single_reply(raw_exchange(s.port, w.request));
    EXPECT_EQ(r.status, w.status) << w.request.substr(0, 40);
    if (w.head_read)
      expect_cors(r);
    else
      expect_no_cors(r);
  }
  // A good request on a new connection shows that none of the bad ones took the listener down.
  EXPECT_EQ(single_reply(raw_exchange(s.port, get("/test/json"))).status, 200);
}

TEST(HttpServer, ALimitedBodyIsEnforcedWhileReadingAChunkedBody) {
  h::limits small;
  // The first chunk's 5 bytes fit into 8, the second brings the total to 10. A chunked request
  // announces no total, so the limit can only be applied by counting while reading.
  small.body_bytes = 8;
  test_server s(nullptr, {}, small);
  const reply r =
      single_reply(raw_exchange(s.port,
                                "POST /test/echo HTTP/1.1\r\nTransfer-Encoding: "
                                "chunked\r\n\r\n5\r\nabcde\r\n5\r\nfghij\r\n0\r\n\r\n"));
  EXPECT_EQ(r.status, 413);
}

TEST(HttpServer, SlowAndVanishingClientsBlockNobody) {
  h::timeouts quick;
  // Short enough to keep the test quick, since the slow client has to sit out the whole limit.
  quick.idle = std::chrono::milliseconds(300);
  test_server s(nullptr, quick);
  // One client sends half a head and waits; another leaves in the middle of a body.
  socket_fd slow = connect_to(s.port);
  send_all(slow.get(), "GET /test/json HTTP/1.1\r\nHost:");
  {
    socket_fd gone = connect_to(s.port);
    // Leaving the scope closes this socket with 97 of the 100 announced bytes unsent.
    send_all(gone.get(), "POST /test/echo HTTP/1.1\r\nContent-Length: 100\r\n\r\nabc");
  }
  EXPECT_EQ(single_reply(raw_exchange(s.port, get("/test/json"))).status, 200);
  // The idle limit closes the slow client without an answer.
  EXPECT_EQ(receive_all(slow.get()), "");
}

// Whether the server ended the connection: recv answers 0 or a reset.
bool closed_by_server(int fd) {
  // Bytes that arrive before the end are read and ignored; only the way the connection ends
  // decides.
  char buffer[256];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) return true;
    // A reset counts as a close because a socket closed with unread data may send one. Other
    // errors, such as a receive timeout, give false.
    if (n < 0) return errno == ECONNRESET;
  }
}

TEST(HttpServer, ASlowBodyHasTheIdleLimitOfAHead) {
  h::timeouts quick;
  quick.idle = std::chrono::milliseconds(300);
  test_server s(nullptr, quick);
  socket_fd slow = connect_to(s.port);
  // The head is complete and 3 of 100 body bytes are sent, so the server is waiting for the body
  // when the limit strikes.
  send_all(slow.get(), "POST /test/echo HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nabc");
  EXPECT_TRUE(closed_by_server(slow.get()));
}

TEST(HttpServer, ASplicedBodyIsSentAsItsJoinedText) {
  // The literal pins the joined text on its own; without it, the comparison below could pass with
  // the same mistake on both sides.
  EXPECT_EQ(test_controller::spliced().joined(), "\"a\"[1,2,3],\"z\"");
  test_server s;
  const reply r = single_reply(raw_exchange(s.port, get("/test/spliced")));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, test_controller::spliced().joined());
  // The length must include the inserts: 4 bytes of text and 10 of inserts make 14.
  EXPECT_EQ(r.header("content-length"), std::to_string(r.body.size()));
}

TEST(HttpServer, AStatusWithoutAKnownReasonIsCalledUnknown) {
  const struct {
    const char* code;
    // 299 and 532 have no registered reason phrase; 404 is the contrast that keeps its own.
    const char* status_line;
  } cases[] = {{"299", "HTTP/1.1 299 Unknown"},
               {"532", "HTTP/1.1 532 Unknown"},
               {"404", "HTTP/1.1 404 Not Found"}};
  test_server s;
  for (const auto& c : cases) {
    const std::string raw = raw_exchange(s.port, get(std::string("/test/status/") + c.code));
    // Looks at the raw first line, because the wording of the reason is what matters here.
    EXPECT_EQ(raw.substr(0, raw.find("\r\n")), c.status_line);
  }
}

TEST(HttpServer, AnEndpointThatWaitsBlocksNoOtherRequest) {
  test_server s;
  // The request needs a thread of its own, as it gets no answer until the promise below is set.
  auto waiting = std::async(std::launch::async,
                            [&] { return single_reply(raw_exchange(s.port, get("/test/wait"))); });
  // Without this wait the next request could be answered before the blocking one had begun, and
  // the test would prove nothing.
  s.controller->entered.get_future().wait();
  EXPECT_EQ(single_reply(raw_exchange(s.port, get("/test/json"))).status, 200);
  // Must come before waiting.get(), which would otherwise wait forever.
  s.controller->release.set_value();
  EXPECT_EQ(waiting.get().body, "done");
}

TEST(HttpServer, LargeRequestsHoldingEveryThreadKeepNoSmallOneWaiting) {
  test_server s;
  // One byte more than small_request_body, so that each holder counts as large.
  const std::string large(h::small_request_body + 1, 'q');
  const std::size_t threads = h::endpoint_threads();
  std::vector<socket_fd> holders;
  for (std::size_t i = 0; i < threads; ++i) {
    holders.push_back(connect_to(s.port));
    send_all(holders.back().get(),
             "POST /test/hold HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
                 std::to_string(large.size()) + "\r\n\r\n" + large);
  }
  {
    std::unique_lock lock(s.controller->hold_mutex);
    // Goes on only when as many requests are inside the endpoint as endpoint_threads() gives;
    // earlier, a free thread could answer the small ones and hide a fault.
    s.controller->hold_changed.wait(lock, [&] { return s.controller->held == threads; });
  }
  // EXPECT rather than ASSERT matters here: returning early would leave the holders blocked while
  // the server is being stopped.
  EXPECT_EQ(single_reply(raw_exchange(s.port, get("/test/json"))).status, 200);
  const std::string small =
      "POST /test/echo HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 5\r\n\r\nhello";
  EXPECT_EQ(single_reply(raw_exchange(s.port, small)).body, "got 5");
  {
    // Changed under the mutex, so a holder between testing let_go and falling asleep cannot miss
    // the notify.
    std::lock_guard lock(s.controller->hold_mutex);
    s.controller->let_go = true;
  }
  s.controller->hold_changed.notify_all();
  for (socket_fd& c : holders) EXPECT_EQ(single_reply(receive_all(c.get())).body, "held");
}

TEST(HttpServer, StopFinishesTheAnswerInProgressAndEndsRun) {
  // On the heap so that the test itself chooses when the server is destroyed and its thread
  // joined.
  auto s = std::make_unique<test_server>();
  auto waiting = std::async(std::launch::async,
                            [&] { return single_reply(raw_exchange(s->port, get("/test/wait"))); });
  s->controller->entered.get_future().wait();
  // This client sends nothing; the stop is expected to close it without an answer.
  socket_fd idle = connect_to(s->port);
  s->server->stop();
  // Stopping again must do no harm; the destructor of test_server makes a third call.
  s->server->stop();
  // Released only after the stop, so the answer is certain to be still in progress when the server
  // is told to end.
  s->controller->release.set_value();
  EXPECT_EQ(waiting.get().body, "done");
  EXPECT_EQ(receive_all(idle.get()), "");
  s.reset();  // joins run()
}

TEST(HttpServer, AStoppedHandlerAnswers503WithoutRunningTheEndpoint) {
  test_server s;
  // Stops the handler alone; the listener goes on accepting, so clients get an answer instead of a
  // refused connection.
  s.handler->stop();
  const reply r = single_reply(raw_exchange(s.port, get("/test/json")));
  EXPECT_EQ(r.status, 503);
  expect_cors(r);
  // A path without an endpoint still gives 404, so 503 is kept for requests that would have run
  // one.
  EXPECT_EQ(single_reply(raw_exchange(s.port, get("/missing"))).status, 404);
}

TEST(HttpServer, ServesHttpsWithTheGivenCertificate) {
  scratch_dir dir;
  const certificate cert = make_test_certificate();
  const h::tls_files files{dir.path() / "VexStr.cer", dir.path() / "VexStr.key"};
  write_der(cert, files.certificate, files.key);
  test_server s(&files);
  // The path has no endpoint; a 404 with the cross-origin headers shows that HTTPS requests take
  // the same way through router and interceptors as plain ones.
  const tls_result t = tls_exchange(s.port, get("/none"));
  ASSERT_TRUE(t.handshake);
  // Compares the whole certificate byte by byte with the one written to the file.
  EXPECT_EQ(t.peer_certificate_der, cert.cert_der);
  EXPECT_TRUE(t.protocol == "TLSv1.3" || t.protocol == "TLSv1.2") << t.protocol;
  const reply r = single_reply(t.raw);
  EXPECT_EQ(r.status, 404);
  expect_cors(r);
  // Plain HTTP on the TLS port is dropped; the server goes on.
  EXPECT_EQ(single_reply(raw_exchange(s.port, get("/none"))).status, 0);
  EXPECT_TRUE(tls_exchange(s.port, get("/test/json")).handshake);
}

TEST(HttpServer, UnreadableOrMismatchedTlsFilesFailTheListener) {
  scratch_dir dir;
  // Both pairs are good in themselves; only a's certificate with b's key is wrong, so the second
  // failure comes from the mismatch and not from an unreadable file.
  const certificate a = make_test_certificate(), b = make_test_certificate();
  write_der(a, dir.path() / "a.cer", dir.path() / "a.key");
  write_der(b, dir.path() / "b.cer", dir.path() / "b.key");
  auto handler = std::make_shared<h::connection_handler>(std::make_shared<h::router>());
  const h::tls_files missing{dir.path() / "none.cer", dir.path() / "a.key"};
  const h::tls_files mismatched{dir.path() / "a.cer", dir.path() / "b.key"};
  EXPECT_THROW(h::network_server::listen("127.0.0.1", 0, &missing, handler), std::exception);
  EXPECT_THROW(h::network_server::listen("127.0.0.1", 0, &mismatched, handler), std::exception);
}

TEST(HttpServer, AdoptsAnInheritedListeningSocket) {
  socket_fd listening = listening_socket();
  const std::uint16_t port = port_of(listening.get());
  auto router = std::make_shared<h::router>();
  auto handler = std::make_shared<h::connection_handler>(router);
  handler->add_request_interceptor(std::make_shared<h::allow_options_global>());
  // release() gives up the descriptor, as the server closes it; a socket_fd still owning it would
  // close the same number twice.
  auto server = h::network_server::adopt(listening.release(), nullptr, handler);
  EXPECT_EQ(server->port(), port);
  std::thread runner([&] { server->run(); });
  EXPECT_EQ(
      single_reply(raw_exchange(port, "OPTIONS /x HTTP/1.1\r\nConnection: close\r\n\r\n")).status,
      204);
  // Stop, join and destroy in this order: run() uses the server until it returns.
  server->stop();
  runner.join();
  server.reset();
  // The descriptor was closed at the stop.
  EXPECT_LT(connect_to(port).get(), 0);
}

TEST(HttpServer, RefusesADescriptorThatIsNoListeningSocket) {
  auto handler = std::make_shared<h::connection_handler>(std::make_shared<h::router>());
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ::close(pipe_ends[1]);
  // A pipe end is no socket at all, while the descriptor below is a socket that was never bound or
  // set to listen; both must be refused.
  EXPECT_THROW(h::network_server::adopt(pipe_ends[0], nullptr, handler), std::invalid_argument);
  socket_fd unbound(::socket(AF_INET, SOCK_STREAM, 0));
  EXPECT_THROW(h::network_server::adopt(unbound.release(), nullptr, handler),
               std::invalid_argument);
}

TEST(HttpServer, AListenerOnAPortInUseFails) {
  socket_fd taken = listening_socket();
  auto handler = std::make_shared<h::connection_handler>(std::make_shared<h::router>());
  // The first socket stays open during this call, which keeps its port in use.
  EXPECT_THROW(h::network_server::listen("127.0.0.1", port_of(taken.get()), nullptr, handler),
               std::exception);
}

}  // namespace
