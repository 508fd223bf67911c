#pragma once
// Test support: the proofing server's components with the check API on a free port of
// 127.0.0.1, an engine started on a small collection and word list, a mock upstream checking
// server, and form encoding. Tests only.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/pipeline/engine.hpp"
#include "engine/pipeline/engine_test_support.hpp"
#include "platx/proxy_test_env.hpp"
#include "server/api/config_info.hpp"
#include "server/api/controller.hpp"
#include "server/api/core_engine_test_support.hpp"
#include "server/api/languages.hpp"
#include "server/api/upstream.hpp"
#include "server/core/app_components.hpp"
#include "server/core/component_registry.hpp"
#include "server/core/network_server.hpp"
#include "server/core/test_support.hpp"
#include "tools/wordlist_writer/word_list_writer.hpp"
#include "vantil/http/test_server.hpp"
#include "vantil/http/url.hpp"

namespace VexStr::api_testing {

// A form value percent-encoded.
inline std::string form_value(const std::string& text) {
  std::string out;
  vantil::append_url_encoded(out, text.data(), text.size());
  return out;
}

// The engine started on a folder that holds the collection and the dictionaries; stopped
// when the object goes.
class started_engine {
 public:
  explicit started_engine(const std::string& folder) {
    auto handle = std::make_unique<lxt::init_handle>();
    handle->collection_path = folder;
    handle->dictionary_path = folder;
    handle->start();
    lxt::init_handle* h = handle.get();
    lxt::reset_init_handle(std::move(handle));
    h->wait_for(~0ull);
    if (h->failure) std::rethrow_exception(h->failure);
  }
  ~started_engine() { lxt::reset_init_handle(nullptr); }
  started_engine(const started_engine&) = delete;
  started_engine& operator=(const started_engine&) = delete;
};

// The engine on the small test collection, with a word list of the given words in its folder.
class test_engine {
 public:
  explicit test_engine(const std::vector<std::string>& words)
      : folder_(&collection_), engine_(start(words)) {}

 private:
  std::unique_ptr<started_engine> start(const std::vector<std::string>& words) {
    lxt::writer::word_list_source source;
    source.primary = words;
    lxt::writer::write_word_list(std::filesystem::path(folder_.path()) / "uVXl.lex", source);
    return std::make_unique<started_engine>(folder_.path());
  }

  engine_test::cw::collection collection_ = engine_test::small_collection();
  engine_test::collection_folder folder_;
  std::unique_ptr<started_engine> engine_;
};

// The engine on the compiled core data of this build (collection, word list and thesaurus).
using core_engine = started_engine;

// The server's components with the check API, listening on a free port of 127.0.0.1.
class test_server {
 public:
  // documentation_files: the documentation UI's files to serve, if any.
  explicit test_server(const std::filesystem::path& documentation_files = {}) {
    the_languages_cache().list.reset();
    config_info_cache().clear();
    components_ = std::make_shared<AppComponents>(
        make_api_controllers, garbage_collector::server_idle_interval, documentation_files);
    server_ = http::network_server::listen("127.0.0.1", 0, nullptr,
                                           get_component<http::connection_handler>());
    port_ = server_->port();
    thread_ = std::thread([this] { server_->run(); });
  }
  ~test_server() {
    server_->stop();
    thread_.join();
    server_.reset();
    components_.reset();
  }
  test_server(const test_server&) = delete;
  test_server& operator=(const test_server&) = delete;

  std::uint16_t port() const { return port_; }

  testing::reply post(const std::string& path, const std::string& body,
                      const std::string& headers = {},
                      const char* content_type = "application/x-www-form-urlencoded",
                      const char* version = "HTTP/1.1") const {
    std::string request =
        "POST /" + path + " " + version + "\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (content_type) request += std::string("Content-Type: ") + content_type + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n" + headers + "\r\n" + body;
    return testing::single_reply(testing::raw_exchange(port_, request));
  }
  testing::reply get(const std::string& path, const std::string& headers = {}) const {
    return testing::single_reply(testing::raw_exchange(
        port_, "GET /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers +
                   "\r\n"));
  }

 private:
  std::shared_ptr<AppComponents> components_;
  std::unique_ptr<http::network_server> server_;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

// Points the upstream server at a mock for a scope.
class upstream_scope {
 public:
  explicit upstream_scope(const vantil::http_test::server& mock) : saved_(upstream_server) {
    upstream_server = url(scheme_http, mock.port(), "127.0.0.1", "", "", "/v2/");
  }
  upstream_scope() : saved_(upstream_server) { upstream_server = url(); }
  ~upstream_scope() { upstream_server = saved_; }
  upstream_scope(const upstream_scope&) = delete;
  upstream_scope& operator=(const upstream_scope&) = delete;

 private:
  platx::proxy_test_env no_proxy_;
  url saved_;
};

// Endpoint tests over the core data: one engine per suite, a server per test and no
// upstream server unless a test names one. Skipped when the build made no core data.
class CoreDataEndpoint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!core_data_folder().empty()) engine = new core_engine(core_data_folder());
  }
  static void TearDownTestSuite() {
    delete engine;
    engine = nullptr;
  }
  void SetUp() override {
    if (!engine) GTEST_SKIP() << "no compiled core data in this build";
  }

  static inline core_engine* engine = nullptr;
  upstream_scope no_upstream;
  test_server server;
};

}  // namespace VexStr::api_testing
