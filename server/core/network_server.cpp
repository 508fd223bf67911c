/*
 * Serves HTTP/1 connections as coroutines on the thread inside run(), while endpoints run on two
 * thread pools. accept_loop starts a session for an accepted socket; the session reads a request,
 * has the handler route it, suspends while a worker runs the endpoint, and writes the answer once
 * it has been posted back. Sessions and their streams are touched on the I/O thread alone, so they
 * need no locks; workers reach them through posted handlers. A stop closes the connections still
 * waiting for input and gives the others the drain time.
 */
#include "server/core/network_server.hpp"

#include "platx/cpu.hpp"
#include "platx/memory.hpp"

#include "server/core/asio.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <fstream>
#include <functional>
#include <limits>
#include <future>
#include <optional>
#include <set>
#include <thread>

#include "server/core/http_log.hpp"

namespace VexStr::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;
using error_code = boost::system::error_code;

constexpr std::string_view tag = "[VexStr::http::network_server]";

// A listening socket and the accepts on it.
class connection_provider {
 public:
  explicit connection_provider(asio::io_context& io) : acceptor_(io) {}
  virtual ~connection_provider() = default;
  connection_provider(const connection_provider&) = delete;
  connection_provider& operator=(const connection_provider&) = delete;

  tcp::acceptor& acceptor() { return acceptor_; }
  // Closes the listening socket, once; a waiting accept ends at once. I/O thread only.
  void stop() {
    if (stopped_) return;
    stopped_ = true;
    // The error is dropped: this runs in a posted handler, where a throw would leave io_.run().
    error_code ec;
    acceptor_.close(ec);
  }

 protected:
  tcp::acceptor acceptor_;
  bool stopped_ = false;
};

// Binds and listens on an address of its own.
class tcp_connection_provider : public connection_provider {
 public:
  tcp_connection_provider(asio::io_context& io, const std::string& host, std::uint16_t port)
      : connection_provider(io) {
    const tcp::endpoint at(asio::ip::make_address(host), port);
    // The options must be set between open and bind to take effect. Reusing the address lets a
    // restarted server bind while connections of the previous run are still in TIME_WAIT. These
    // calls throw on failure, and the acceptor then closes the socket as it is destroyed.
    acceptor_.open(at.protocol());
    acceptor_.set_option(asio::socket_base::reuse_address(true));
    // Lets "::" and "0.0.0.0" listen side by side.
    if (at.protocol() == tcp::v6()) acceptor_.set_option(asio::ip::v6_only(true));
    acceptor_.bind(at);
    acceptor_.listen(asio::socket_base::max_listen_connections);
  }
};

}  // namespace

// Accepts on a listening socket that the service manager created and handed over.
class SocketConnectionProvider : public connection_provider {
 public:
  SocketConnectionProvider(asio::io_context& io, int descriptor) : connection_provider(io) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int type = 0, listening = 0;
    socklen_t type_length = sizeof type, listening_length = sizeof listening;
    // SO_ACCEPTCONN tells a listening socket from one that is merely bound or connected. The
    // acceptor does not own the descriptor yet, so a refusal has to close it here before throwing.
    if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &type_length) != 0 ||
        ::getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &listening, &listening_length) != 0 ||
        (address.ss_family != AF_INET && address.ss_family != AF_INET6) || type != SOCK_STREAM ||
        !listening) {
      ::close(descriptor);
      throw std::invalid_argument("socket(" + std::to_string(descriptor) +
                                  ") is not a listening TCP socket");
    }
    // The family decides how the acceptor treats the socket; assign does not check it.
    error_code ec;
    acceptor_.assign(address.ss_family == AF_INET6 ? tcp::v6() : tcp::v4(), descriptor, ec);
    if (ec) {
      ::close(descriptor);
      throw boost::system::system_error(ec, "assign");
    }
  }
};

namespace {

// Raises with the file's name when it cannot be read; the TLS library's own text says little.
bool is_pem(const std::filesystem::path& file) {
  // Ten bytes are enough for the marker. A shorter file gives a shorter view through gcount, so a
  // three-byte file is not PEM and gets loaded as DER, where the TLS library rejects it.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::system_error(errno, std::generic_category(), "cannot read " + file.string());
  char head[11] = {};
  in.read(head, 10);
  return std::string_view(head, static_cast<std::size_t>(in.gcount())).starts_with("-----BEGIN");
}

ssl::context make_tls_context(const tls_files& files) {
  ssl::context ctx(ssl::context::tls_server);
  ctx.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                  ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                  ssl::context::single_dh_use);
  SSL_CTX_set_min_proto_version(ctx.native_handle(), TLS1_2_VERSION);
  // Both files are probed before either is loaded, so a missing one is reported by name. Each has
  // its own format: a PEM certificate may go with a DER key.
  const bool pem_certificate = is_pem(files.certificate);
  const bool pem_key = is_pem(files.key);
  // A PEM file can carry intermediate certificates after the server's own, and the chain call
  // loads them too; a DER file holds a single certificate.
  if (pem_certificate)
    ctx.use_certificate_chain_file(files.certificate.string());
  else
    ctx.use_certificate_file(files.certificate.string(), ssl::context::asn1);
  ctx.use_private_key_file(files.key.string(), pem_key ? ssl::context::pem : ssl::context::asn1);
  if (SSL_CTX_check_private_key(ctx.native_handle()) != 1)
    throw std::runtime_error("the private key does not match the certificate");
  return ctx;
}

// Session code is a template over the stream type. Anything but a plain tcp_stream counts as TLS,
// and the handshake and shutdown steps are compiled in only then.
template <class Stream>
inline constexpr bool is_tls = !std::is_same_v<Stream, beast::tcp_stream>;

// What a session tells its server so that a stop can close it while it waits for a request.
struct session_control {
  // True while the session waits for a head or body. It turns false once the request is complete,
  // so that a stop leaves the endpoint and its answer to finish.
  bool reading = true;
  // Refers to the stream in the session's coroutine frame, so it may be called only while the
  // control is registered in sessions_.
  std::function<void()> close;
};

// An interim answer in flight on a connection, on the connection's I/O thread only.
struct interim_state {
  explicit interim_state(asio::io_context& io) : done(io) {}
  // While this is set no other write may start on the stream: two writes at once would mix their
  // bytes.
  bool in_flight = false;
  asio::steady_timer done;  // cancelled when the write ends
};

// With these errors the listening socket itself is unusable and another accept would fail the same
// way. Other errors are taken as passing ones, and accept_loop tries again after a pause.
bool is_fatal_accept_error(const error_code& ec) {
  return ec == asio::error::bad_descriptor || ec == asio::error::invalid_argument ||
         ec == asio::error::not_socket || ec == asio::error::operation_not_supported;
}

// Errors of a request the parser could not make sense of (as opposed to a client that left).
bool is_malformed(const error_code& ec) {
  // bad_method serves only to get hold of the parser's error category. header_limit and body_limit
  // belong to that category too, so callers must test for those before asking here.
  return ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category() &&
         ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message &&
         ec != bhttp::error::need_more && ec != bhttp::error::need_buffer;
}

bool safe_field_text(std::string_view s) {
  return std::none_of(s.begin(), s.end(),
                      [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

class server_impl final : public network_server {
 public:
  server_impl(std::shared_ptr<connection_handler> handler, timeouts t)
      : handler_(std::move(handler)),
        timeouts_(t),
        workers_(endpoint_threads()),
        small_request_workers_(endpoint_threads()),
        drain_timer_(io_) {}

  ~server_impl() override {
    stop();
    // Every endpoint call posts its answer back to the I/O context; let them finish first.
    workers_.join();
    small_request_workers_.join();
    // Sessions still in the I/O context are destroyed with it, after the drain timer.
    destroying_ = true;
  }

  template <class Provider, class... Args>
  void open(const tls_files* tls, Args&&... args) {
    // The provider comes first so that an inherited descriptor has an owner before loading the TLS
    // files can throw. The port is read back from the socket because a requested port 0 makes the
    // system pick one, and an inherited socket brings its own.
    provider_ = std::make_unique<Provider>(io_, std::forward<Args>(args)...);
    port_ = provider_->acceptor().local_endpoint().port();
    if (tls) tls_.emplace(make_tls_context(*tls));
  }

  void run() override {
    // A stop that arrives after this check is not lost: its posted handler closes the acceptor,
    // and accept_loop then ends. io_.run() returns when no accept, session, endpoint call or timer
    // is left, or when the drain timer stops the context.
    if (stopping_) return;
    asio::co_spawn(io_, accept_loop(), asio::detached);
    io_.run();
  }

  void stop() override {
    // The exchange lets the first caller alone post the shutdown; later calls, the destructor's
    // included, return at once.
    if (stopping_.exchange(true)) return;
    asio::post(io_, [this] {
      if (provider_) provider_->stop();
      // Closing a socket only queues the completion of its aborted read. No session resumes inside
      // this loop, so none erases itself from the set while it is being walked.
      for (session_control* s : sessions_)
        if (s->reading) s->close();
      // Without sessions nobody would cancel the timer, and run() would sit out the whole drain
      // time.
      if (sessions_.empty()) return;
      drain_timer_.expires_after(timeouts_.drain);
      // Cancellation by the last session to leave arrives as an error and lets run() end by
      // itself; real expiry stops the context with answers unfinished.
      drain_timer_.async_wait([this](const error_code& ec) {
        if (!ec) io_.stop();
      });
    });
  }

  std::uint16_t port() const override { return port_; }

 private:
  // Runs the endpoint on a worker thread; completes on the I/O thread with the answer.
  template <class Token>
  auto async_run_endpoint(const endpoint& e, const request& r, exchange& x, Token&& token) {
    return asio::async_initiate<Token, void(response)>(
        [this, &e, &r, &x](auto completion) {
          // The guard keeps io_.run() from returning for lack of work while a worker holds the
          // request. The captured references point into the suspended session's frame, which stays
          // in place until the completion runs.
          auto io_work = asio::make_work_guard(io_);
          asio::post(workers_for(r), [this, &e, &r, &x, completion = std::move(completion),
                                      io_work = std::move(io_work)]() mutable {
            // Must stay the exact opposite of the test in workers_for. At 4096 bytes a request is
            // small and at 4097 large; if the two disagreed, a thread of the small pool would have
            // its priority lowered.
            const bool large = r.body.size() > small_request_body;
            if (large) {
              // These threads serve large requests only.
              platx::lower_this_thread_priority();
              ++large_requests_;
            }
            response answer;
            // An exception that escaped a pool thread would end the process, so it becomes a 500
            // here.
            try {
              answer = handler_->run(e, r, x);
            } catch (...) {
              answer = connection_handler::error_answer(500, "Internal Server Error");
            }
            // A large request leaves the allocator's arenas full of free pages: the last one of
            // a busy spell gives them back to the system. (Trimming while others run would only
            // make them fault the pages in again.)
            const bool last = large ? --large_requests_ == 0 : large_requests_ == 0;
            if (last && (large || body_size(answer) > large_answer_body))
              platx::give_back_free_memory();
            asio::post(io_work.get_executor(),
                       [completion = std::move(completion), answer = std::move(answer)]() mutable {
                         completion(std::move(answer));
                       });
          });
        },
        token);
  }

  template <class Stream>
  class session_exchange final : public exchange {
   public:
    session_exchange(server_impl& server, Stream& stream, interim_state& interim, unsigned version)
        : server_(server), stream_(stream), interim_(interim), version_(version) {}

    // Called on a worker thread. The write itself is posted to the I/O thread and this thread
    // waits for the outcome; calling it on the I/O thread would block the very loop that has to do
    // the write.
    bool send_processing() override {
      if (version_ < 11 || server_.stopping_) return false;
      // Shared, because the write may still end after the caller has given up waiting, and it
      // needs a promise to set.
      auto done = std::make_shared<std::promise<bool>>();
      std::future<bool> result = done->get_future();
      asio::post(server_.io_, [this, done] { start_write(done); });
      // One second more than the write's own limit, 11 seconds by default against 10, so that a
      // slow client is normally reported by the write and not by this deadline.
      const auto deadline =
          std::chrono::steady_clock::now() + server_.timeouts_.interim + std::chrono::seconds(1);
      while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        // A stopped I/O loop never runs the write.
        if (server_.io_.stopped() || std::chrono::steady_clock::now() > deadline) return false;
      }
      return result.get();
    }

   private:
    void start_write(std::shared_ptr<std::promise<bool>> done) {
      // Possible when an earlier call gave up at its deadline while its write was still going.
      if (interim_.in_flight) {
        done->set_value(false);
        return;
      }
      interim_.in_flight = true;
      asio::co_spawn(server_.io_, write(std::move(done)), asio::detached);
    }

    awaitable<void> write(std::shared_ptr<std::promise<bool>> done) {
      bhttp::response<bhttp::empty_body> interim{bhttp::status::processing, 11};
      error_code ec;
      beast::get_lowest_layer(stream_).expires_after(server_.timeouts_.interim);
      co_await bhttp::async_write(stream_, interim, asio::redirect_error(use_awaitable, ec));
      // The interim limit must not stay armed: the endpoint may go on working far longer than
      // that.
      beast::get_lowest_layer(stream_).expires_never();
      // The flag is cleared before the timer is cancelled, since the session waiting in
      // serve_requests wakes up and tests it again.
      interim_.in_flight = false;
      interim_.done.cancel();
      done->set_value(!ec);
    }

    server_impl& server_;
    Stream& stream_;
    interim_state& interim_;
    unsigned version_;
  };

  awaitable<void> accept_loop() {
    tcp::acceptor& acceptor = provider_->acceptor();
    asio::steady_timer pause(io_);
    log(priority_info, tag, "serving on port " + std::to_string(port_));
    for (;;) {
      error_code ec;
      tcp::socket socket = co_await acceptor.async_accept(asio::redirect_error(use_awaitable, ec));
      // A socket accepted just as the server stops is closed by its destructor here and gets no
      // session.
      if (stopping_ || ec == asio::error::operation_aborted || !acceptor.is_open()) break;
      if (ec) {
        if (is_fatal_accept_error(ec)) {
          log(priority_error, tag, "accept failed: " + ec.message());
          break;
        }
        // Out of descriptors and the like: wait a little instead of spinning.
        log(priority_warning, tag, "accept failed: " + ec.message());
        pause.expires_after(std::chrono::milliseconds(100));
        co_await pause.async_wait(asio::redirect_error(use_awaitable, ec));
        continue;
      }
      // Sends small writes without delay; an answer with inserts goes out as a head and a body in
      // separate writes. An error is ignored because the client may already be gone.
      socket.set_option(tcp::no_delay(true), ec);
      if (tls_)
        asio::co_spawn(io_,
                       session(beast::ssl_stream<beast::tcp_stream>(
                           beast::tcp_stream(std::move(socket)), *tls_)),
                       asio::detached);
      else
        asio::co_spawn(io_, session(beast::tcp_stream(std::move(socket))), asio::detached);
    }
    log(priority_info, tag, "stopped serving on port " + std::to_string(port_));
  }

  template <class Stream>
  awaitable<void> session(Stream stream) {
    session_control control;
    control.close = [&stream] {
      error_code ec;
      beast::get_lowest_layer(stream).socket().close(ec);
    };
    sessions_.insert(&control);
    // Unregisters the session however the coroutine ends, also when its suspended frame is
    // destroyed with the I/O context. Declared after control, it is destroyed first, so the set
    // never holds a dangling pointer.
    struct leave {
      server_impl& s;
      session_control& c;
      ~leave() {
        s.sessions_.erase(&c);
        // The last session of a stopped server ends the drain early. In the server's destructor
        // the timer is already gone by the time the frames are destroyed, which is what
        // destroying_ guards against.
        if (s.stopping_ && !s.destroying_ && s.sessions_.empty()) s.drain_timer_.cancel();
      }
    } registered{*this, control};

    try {
      error_code ec;
      if constexpr (is_tls<Stream>) {
        // On expiry the stream closes its socket and the handshake ends with an error, so a silent
        // client cannot hold the connection.
        beast::get_lowest_layer(stream).expires_after(timeouts_.handshake);
        co_await stream.async_handshake(ssl::stream_base::server,
                                        asio::redirect_error(use_awaitable, ec));
        if (ec) {
          log(priority_debug, tag, "TLS handshake failed: " + ec.message());
          co_return;
        }
      }
      co_await serve_requests(stream, control);
      co_await close_gracefully(stream);
    } catch (const std::exception& e) {
      log(priority_error, tag, std::string("connection failed: ") + e.what());
    }
  }

  template <class Stream>
  awaitable<void> serve_requests(Stream& stream, session_control& control) {
    const limits& l = handler_->request_limits();
    auto& lowest = beast::get_lowest_layer(stream);
    // Outlives the single request: bytes read beyond the end of one request are the start of the
    // next and must be kept for it. The parser, in contrast, is new for each request.
    beast::flat_buffer buffer;
    interim_state interim(io_);
    while (!stopping_) {
      control.reading = true;
      bhttp::request_parser<bhttp::string_body> parser;
      parser.header_limit(static_cast<std::uint32_t>(l.header_bytes));
      // A Content-Length over the limit would stop the parser inside the head; the head is
      // read whole first so that the answer can be made for it. (Boost 1.74 compares a
      // length with an empty limit as exceeding it, so no limit is the largest one.)
      parser.body_limit(std::numeric_limits<std::uint64_t>::max());
      error_code ec;
      lowest.expires_after(timeouts_.idle);
      co_await bhttp::async_read_header(stream, buffer, parser,
                                        asio::redirect_error(use_awaitable, ec));
      if (ec) {
        // Nothing of the head could be used: the answer goes out without interceptors.
        if (ec == bhttp::error::header_limit)
          co_await write_answer(
              stream, nullptr,
              connection_handler::error_answer(431, "Request Header Fields Too Large"), 11, false);
        else if (is_malformed(ec))
          co_await write_answer(stream, nullptr,
                                connection_handler::error_answer(400, "Bad Request"), 11, false);
        co_return;
      }

      request req = to_request(parser.get());
      const auto& head = parser.get();
      // With a limit of 1000, a Content-Length of 1000 passes and 1001 is answered before the body
      // is read. A chunked body announces no length; it meets the parser's limit set below and
      // ends as body_limit.
      if (auto length = parser.content_length(); length && *length > l.body_bytes) {
        co_await finish_and_write(
            stream, req, connection_handler::error_answer(413, "Payload Too Large"), false);
        co_return;
      }
      parser.body_limit(l.body_bytes);
      // Such a client holds its body back until told to go on. Coming after the length check, this
      // never invites a body that is already known to be too large.
      if (head.version() >= 11) {
        if (const std::string* expect = req.headers.find("Expect");
            expect && iequals(*expect, "100-continue")) {
          bhttp::response<bhttp::empty_body> go_on{bhttp::status::continue_, 11};
          co_await bhttp::async_write(stream, go_on, asio::redirect_error(use_awaitable, ec));
          if (ec) co_return;
        }
      }
      // A request without a body is complete after its head and needs no second read.
      if (!parser.is_done()) {
        // A body that trickles in holds the connection no longer than a slow head does.
        lowest.expires_after(timeouts_.idle);
        co_await bhttp::async_read(stream, buffer, parser, asio::redirect_error(use_awaitable, ec));
        if (ec) {
          if (ec == bhttp::error::body_limit)
            co_await finish_and_write(
                stream, req, connection_handler::error_answer(413, "Payload Too Large"), false);
          else if (is_malformed(ec))
            co_await finish_and_write(stream, req,
                                      connection_handler::error_answer(400, "Bad Request"), false);
          co_return;
        }
      }
      req.body = std::move(parser.get().body());
      const bool client_keeps = parser.get().keep_alive();
      // From here on a stop no longer closes this connection, and no time limit runs while the
      // endpoint works.
      control.reading = false;
      lowest.expires_never();

      response answer;
      connection_handler::routed routed = handler_->route(req);
      if (routed.answer) {
        answer = std::move(*routed.answer);
      } else {
        session_exchange<Stream> x(*this, stream, interim, req.version_number);
        answer = co_await async_run_endpoint(*routed.target, req, x, use_awaitable);
        // The endpoint may have returned with its interim answer still being written. The final
        // answer must wait for that write, which also uses x and the stream. The timer never
        // expires in practice; cancel ends the wait, and as both sides run on the I/O thread no
        // cancel can fall between the test and the wait.
        while (interim.in_flight) {
          interim.done.expires_at(asio::steady_timer::time_point::max());
          co_await interim.done.async_wait(asio::redirect_error(use_awaitable, ec));
        }
      }
      // Read after the endpoint has returned, so an answer finished during a stop tells the client
      // that the connection closes.
      const bool keep = client_keeps && !stopping_;
      if (!co_await finish_and_write(stream, req, std::move(answer), keep) || !keep) co_return;
    }
  }

  // Copies the head into strings of its own and leaves the body empty, as it is called before the
  // body is read. Version 11 becomes "HTTP/1.1": 11 / 10 is 1 and 11 % 10 is 1.
  static request to_request(const bhttp::request<bhttp::string_body>& head) {
    request r;
    r.method = std::string(head.method_string());
    r.target = std::string(head.target());
    r.version_number = head.version();
    r.version =
        "HTTP/" + std::to_string(head.version() / 10) + "." + std::to_string(head.version() % 10);
    for (const auto& field : head)
      r.headers.add(std::string(field.name_string()), std::string(field.value()));
    return r;
  }

  // Answers to requests with a usable head go through here, errors such as 413 included, so the
  // handler can complete them before they are written.
  template <class Stream>
  awaitable<bool> finish_and_write(Stream& stream, const request& req, response answer, bool keep) {
    handler_->finish(req, answer);
    co_return co_await write_answer(stream, &req, std::move(answer), req.version_number, keep);
  }

  template <class Stream>
  awaitable<bool> write_answer(Stream& stream, const request* req, response answer,
                               unsigned version, bool keep) {
    bhttp::response<bhttp::string_body> out;
    out.version(version >= 11 ? 11 : 10);
    out.result(static_cast<unsigned>(answer.status));
    // A status without a known reason (one relayed from upstream) gets a plain word rather
    // than the library's "<unknown-status>".
    if (bhttp::int_to_status(static_cast<unsigned>(answer.status)) == bhttp::status::unknown)
      out.reason("Unknown");
    for (const auto& [name, value] : answer.headers.fields()) {
      // An endpoint or a relayed answer must not be able to split the answer.
      if (name.empty() || !safe_field_text(name) || !safe_field_text(value)) continue;
      out.insert(name, value);
    }
    // HTTP allows no body with these statuses. A HEAD answer differs: it keeps the length of the
    // body it leaves out, so 500 bytes give "Content-Length: 500" and nothing after the head.
    const bool no_body = answer.status < 200 || answer.status == 204 || answer.status == 304;
    const bool head_only = no_body || (req && req->method == "HEAD");
    if (!no_body) {
      // Set after the copied fields, and so replaces a Content-Length that the answer brought
      // along; keep_alive below likewise has the last word on Connection.
      out.content_length(body_size(answer));
      if (!head_only && answer.inserts.empty()) out.body() = std::move(answer.body);
    }
    out.keep_alive(keep);
    error_code ec;
    beast::get_lowest_layer(stream).expires_after(timeouts_.write);
    bhttp::response_serializer<bhttp::string_body> writer(out);
    // With inserts the serializer's own body is empty, since the text stayed in answer. Only the
    // head goes through the serializer then, and the spliced pieces follow under the same write
    // deadline.
    if (head_only || !answer.inserts.empty())
      co_await bhttp::async_write_header(stream, writer, asio::redirect_error(use_awaitable, ec));
    else
      co_await bhttp::async_write(stream, writer, asio::redirect_error(use_awaitable, ec));
    if (!ec && !head_only && !answer.inserts.empty())
      co_await asio::async_write(stream, spliced_buffers(answer),
                                 asio::redirect_error(use_awaitable, ec));
    co_return !ec;
  }

  // The body's own text cut at its inserts, with the inserts between the pieces.
  static std::vector<asio::const_buffer> spliced_buffers(const response& answer) {
    std::vector<asio::const_buffer> out;
    // Three inserts cut the body into at most four pieces, which makes 2 * 3 + 1 = 7 buffers. The
    // buffers point into the answer without copying, so it must outlive the write.
    out.reserve(2 * answer.inserts.size() + 1);
    for_each_piece(answer.body, answer.inserts, [&out](std::string_view piece) {
      out.push_back(asio::buffer(piece.data(), piece.size()));
    });
    return out;
  }

  template <class Stream>
  awaitable<void> close_gracefully(Stream& stream) {
    error_code ec;
    auto& lowest = beast::get_lowest_layer(stream);
    if constexpr (is_tls<Stream>) {
      // Bounds the wait for the client's closing TLS message, which may never come.
      lowest.expires_after(std::chrono::seconds(5));
      co_await stream.async_shutdown(asio::redirect_error(use_awaitable, ec));
    }
    // Ends the sending side first so that the client sees a regular end of the stream; errors are
    // ignored as it may have left already.
    lowest.socket().shutdown(tcp::socket::shutdown_send, ec);
    lowest.close();
  }

  std::shared_ptr<connection_handler> handler_;
  timeouts timeouts_;
  std::atomic<bool> stopping_{false};
  bool destroying_ = false;
  std::uint16_t port_ = 0;
  // Requests with small bodies have threads of their own, so that long checks holding every
  // thread never keep a short one (or a GET) from being answered.
  asio::thread_pool& workers_for(const request& r) {
    return r.body.size() <= small_request_body ? small_request_workers_ : workers_;
  }
  asio::thread_pool workers_;
  asio::thread_pool small_request_workers_;
  std::atomic<unsigned> large_requests_{0};  // running now
  std::optional<ssl::context> tls_;
  std::set<session_control*> sessions_;  // I/O thread only
  // Declared after sessions_ and tls_ and before the timer and provider. Members are destroyed in
  // reverse, so session frames destroyed with the context can still erase themselves from the set.
  // The hint 1 means that a single thread runs it.
  asio::io_context io_{1};
  asio::steady_timer drain_timer_;
  std::unique_ptr<connection_provider> provider_;
};

}  // namespace

// The size of each of the two pools. 2 cores give max(8, 4) = 8 threads and 16 cores give 32; an
// unknown core count is reported as 0 and also gives 8.
unsigned endpoint_threads() { return std::max(8u, 2 * std::thread::hardware_concurrency()); }

std::unique_ptr<network_server> network_server::listen(const std::string& host, std::uint16_t port,
                                                       const tls_files* tls,
                                                       std::shared_ptr<connection_handler> handler,
                                                       timeouts t) {
  auto server = std::make_unique<server_impl>(std::move(handler), t);
  server->open<tcp_connection_provider>(tls, host, port);
  return server;
}

std::unique_ptr<network_server> network_server::adopt(int descriptor, const tls_files* tls,
                                                      std::shared_ptr<connection_handler> handler,
                                                      timeouts t) {
  std::unique_ptr<server_impl> server;
  try {
    // Until open passes the descriptor to its provider nothing owns it, so a failure in this step
    // has to close it here.
    server = std::make_unique<server_impl>(std::move(handler), t);
  } catch (...) {
    ::close(descriptor);
    throw;
  }
  server->open<SocketConnectionProvider>(tls, descriptor);
  return server;
}

}  // namespace VexStr::http
