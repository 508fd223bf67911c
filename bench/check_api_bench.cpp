// The check API under load: the proofing server's components on a free port of 127.0.0.1,
// N clients on keep-alive connections each posting a Slovenian text of about 1 KB to
// "api/v2/check" as fast as the answers come. Reports requests per second and the latency
// percentiles in milliseconds.
//
// The engine starts on VESKAL_DATA_DIR when it is set (a folder with the compiled Slovenian
// collection and word list), else on a small collection and a word list of the text's words.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.hpp"
#include "engine/pipeline/engine_test_support.hpp"
#include "server/api/controller.hpp"
#include "server/core/app_components.hpp"
#include "server/core/component_registry.hpp"
#include "server/core/network_server.hpp"
#include "tools/wordlist_writer/word_list_writer.hpp"
#include "vantil/http/url.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

// About 1 KB of UTF-8 (950 characters), two words misspelled.
const std::string text =
    "Danes je lep sončen dan, zato smo se odločili, da gremo na izlet v hribe nad jezerom. "
    "Na poti smo srečali veliko pohodnikov, ki so nam povedali, da je koča že odprta. "
    "Cena kosila je bila 12,50 € na osebo, kar se nam je zdelo še kar sprejemljivo. "
    "Kdaj se vrnemo, je vprašal Janez, ko se je začelo temniti. "
    "Dne 12. 5. 2024 ob 10.30 smo se zbrali pred šolo na Cankarjevi cesti 3 v Ljubljani. "
    "Računalnik je obdelal 1.250 dokumentov, vendar je pri nekaterih javil napako. "
    "Učiteljica je učencem razložila, kako se piše vejica pred veznikom ki. "
    "Po kosilu smo se sprehodili ob reki in opazovali ptice, ki so letele nad vodo. "
    "Zvečer smo se utrujeni vrnili domov in zaspali kot ubiti, saj je bil dan zelo dolg. "
    "Naslednji dan smo pisali porocilo o izletu in ga poslali vsem učencem razreda. "
    "Crkovalnik je v besedilu našel nekaj napak, ki smo jih hitro popravili. "
    "Ob koncu tedna bomo znova odšli v naravo, če bo vreme lepo in toplo.";

// The text's words in lower case, but the two misspelled ones.
std::vector<std::string> known_words() {
  std::set<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty() && word != "porocilo" && word != "crkovalnik") words.insert(word);
    word.clear();
  };
  for (unsigned char c : text) {
    if (c >= 0x80 || std::isalpha(c))
      word += static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    else
      flush();
  }
  flush();
  return {words.begin(), words.end()};
}

struct server_for_run {
  engine_test::cw::collection description = engine_test::small_collection();
  std::unique_ptr<engine_test::collection_folder> folder;
  std::unique_ptr<engine_test::started_engine> engine;
  std::shared_ptr<VexStr::AppComponents> components;
  std::unique_ptr<VexStr::http::network_server> server;
  std::thread thread;

  server_for_run() {
    VexStr::upstream_server = VexStr::url();
    std::string path = bench::data_dir();
    if (path.empty()) {
      folder = std::make_unique<engine_test::collection_folder>(&description);
      path = folder->path();
      lxt::writer::word_list_source source;
      source.primary = known_words();
      lxt::writer::write_word_list(std::filesystem::path(path) / "uVXl.lex", source);
    }
    auto handle = engine_test::handle_for(path);
    handle->dictionary_path = path;
    engine = std::make_unique<engine_test::started_engine>(std::move(handle));
    components = std::make_shared<VexStr::AppComponents>(VexStr::make_api_controllers);
    server = VexStr::http::network_server::listen(
        "127.0.0.1", 0, nullptr, VexStr::get_component<VexStr::http::connection_handler>());
    thread = std::thread([this] { server->run(); });
  }
  ~server_for_run() {
    server->stop();
    thread.join();
    server.reset();
    components.reset();
    engine.reset();
  }
};

server_for_run& the_server() {
  static server_for_run s;
  return s;
}

// One keep-alive client: sends the request, reads one answer by its Content-Length.
class client {
 public:
  explicit client(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~client() { ::close(fd_); }

  bool exchange(const std::string& request) {
    if (!ok_) return false;
    for (std::size_t done = 0; done < request.size();) {
      const ssize_t n = ::send(fd_, request.data() + done, request.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    std::size_t head_end;
    while ((head_end = buffer_.find("\r\n\r\n")) == std::string::npos)
      if (!fill()) return false;
    const bool success = buffer_.compare(9, 3, "200") == 0;
    const std::size_t at = buffer_.find("Content-Length: ");
    const std::size_t length = at < head_end ? std::stoul(buffer_.substr(at + 16)) : 0;
    while (buffer_.size() < head_end + 4 + length)
      if (!fill()) return false;
    buffer_.erase(0, head_end + 4 + length);
    return success;
  }

 private:
  bool fill() {
    char chunk[16384];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  int fd_;
  bool ok_ = false;
  std::string buffer_;
};

// A keep-alive POST of `checked` to the check endpoint in Slovenian.
std::string check_request(const std::string& checked) {
  std::string body = "text=";
  vantil::append_url_encoded(body, checked.data(), checked.size());
  body += "&language=sl";
  return "POST /api/v2/check HTTP/1.1\r\nHost: 127.0.0.1\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

void BM_CheckApiLoad(benchmark::State& state) {
  server_for_run& s = the_server();
  const auto clients = static_cast<std::size_t>(state.range(0));
  const std::size_t per_client = static_cast<std::size_t>(state.range(1));
  const std::string request = check_request(text);
  const std::uint16_t port = s.server->port();
  {
    client warm(port);
    warm.exchange(request);
  }

  for (auto _ : state) {
    std::vector<std::vector<double>> latencies(clients);
    std::atomic<std::size_t> failures{0};
    std::vector<std::thread> threads;
    const auto started = clock_type::now();
    for (std::size_t c = 0; c < clients; ++c)
      threads.emplace_back([&, c] {
        client one(port);
        for (std::size_t i = 0; i < per_client; ++i) {
          const auto t0 = clock_type::now();
          if (!one.exchange(request)) ++failures;
          latencies[c].push_back(
              std::chrono::duration<double, std::milli>(clock_type::now() - t0).count());
        }
      });
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(clock_type::now() - started).count();
    state.SetIterationTime(seconds);

    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    auto percentile = [&](double p) {
      return all[std::min(all.size() - 1, static_cast<std::size_t>(p * all.size()))];
    };
    state.counters["requests_per_s"] = static_cast<double>(all.size()) / seconds;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p90_ms"] = percentile(0.90);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["max_ms"] = all.back();
    state.counters["failures"] = static_cast<double>(failures.load());
  }
  state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_CheckApiLoad)
    ->Args({1, 200})
    ->Args({8, 100})
    ->Args({100, 20})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 10,000 characters of one word no word list knows, checked one request after the other: the
// long lane's whole path, with the worker slots each check needs. Reports the process's CPU
// time per check (the server runs in this process; the client's share is small).
void BM_HeavyCheck(benchmark::State& state) {
  server_for_run& s = the_server();
  std::string heavy;
  while (heavy.size() < 10000) heavy += "qq ";
  heavy.resize(10000);
  const std::string request = check_request(heavy);
  client one(s.server->port());
  one.exchange(request);
  std::size_t failures = 0;
  for (auto _ : state)
    if (!one.exchange(request)) ++failures;
  state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_HeavyCheck)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
