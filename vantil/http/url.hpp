#pragma once
// A parsed absolute URL, its text form, the upstream server's URL and percent-encoding.
#include <cstddef>
#include <cstdint>
#include <string>

namespace VexStr {

enum : std::int32_t {
  scheme_none = 0,
  scheme_http = 1,
  scheme_https = 2,
  scheme_ws = 3,
  scheme_wss = 4
};

struct url {
  url() = default;
  url(std::int32_t scheme, std::uint16_t port, std::string host, std::string user,
      std::string password, std::string path);

  // Scheme prefix, "user[:password]@" when there is a user, the host (an IPv6
  // address in brackets), ":port" unless it is the scheme's default, and the
  // path, nothing escaped; an unknown scheme gives the empty text.
  std::string to_string() const;

  std::int32_t scheme = scheme_none;
  std::uint16_t port = 0;
  std::string host;
  std::string user;
  std::string password;
  std::string path;  // everything after the authority
};

// The configured upstream checking server; scheme_none when there is none. The
// server writes it once at start, before any thread that reads it runs.
extern url upstream_server;

// A copy of the upstream server's URL with path appended to its path.
url upstream_url(const std::string& path);

}  // namespace VexStr

namespace vantil {

// Appends at most length bytes of text (a NUL ends it early) percent-encoded: the
// characters space # $ % & + / : ; < = > ? @ [ \ ] ^ ` { | } ~ and every byte
// outside "!".."~" become "%" and two upper-case hexadecimal digits.
void append_url_encoded(std::string& output, const char* text, std::size_t length);

}  // namespace vantil
