#pragma once
// Test support: an update server on 127.0.0.1 answering from a map of paths (404 for
// the others), and the replies the tests need.
#include <map>
#include <string>
#include <vector>

#include "vantil/http/test_server.hpp"
#include "vantil/http/url.hpp"

namespace updater_test {

using vantil::http_test::reply;

struct site {
  std::map<std::string, reply> pages;
  vantil::http_test::server server{[this](const vantil::http_test::received& r) {
    const auto it = pages.find(r.target);
    if (it != pages.end()) return it->second;
    reply missing;
    missing.status = 404;
    missing.reason = "Not Found";
    return missing;
  }};

  void put(const std::string& at, std::string body) {
    reply r;
    r.body = std::move(body);
    pages[at] = r;
  }
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r.target);
    return out;
  }
  VexStr::url url_of(const std::string& at) const {
    return VexStr::url(VexStr::scheme_http, server.port(), "127.0.0.1", "", "", at);
  }
};

inline reply redirect(const std::string& location) {
  reply moved;
  moved.status = 302;
  moved.reason = "Found";
  moved.headers = {{"Location", location}};
  return moved;
}

// A body that announces its full length, sends only the first `sent` bytes and closes.
inline reply cut_short(const std::string& body, std::size_t sent) {
  reply cut;
  cut.body = body.substr(0, sent);
  cut.content_length = false;
  cut.headers = {{"Content-Length", std::to_string(body.size())}};
  cut.close = true;
  return cut;
}

}  // namespace updater_test
