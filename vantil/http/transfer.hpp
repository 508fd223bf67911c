#pragma once
// The upstream transfer's header and body callbacks and what they fill, and the
// response built from an upstream answer.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vantil/progress.hpp"

namespace VexStr {

// Orders header names ASCII case-insensitively.
struct header_less {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept;
};
using header_map = std::map<std::string, std::string, header_less>;
using header_pair = std::pair<std::string, std::string>;
using header_pairs = std::vector<header_pair>;

// A map of the pairs; of names that compare equal only the first is kept.
header_map copy_headers(const header_pair* pairs, std::size_t count);

std::shared_ptr<std::istream> make_body_stream(std::string body);

struct upstream_response {
  int status = 0;
  std::string reason;  // always empty: the relay names the status itself
  header_map headers;
  std::shared_ptr<std::istream> body;
};

std::shared_ptr<upstream_response> make_response(int status, header_map headers,
                                                 std::shared_ptr<std::istream> body);

// The body side of a transfer: the body, its progress and the announced length.
struct body_transfer {
  std::string body;
  vantil::progress<unsigned long>* progress = nullptr;  // may be null
  std::uint64_t expected = 0;                           // Content-Length, 0 when not given
  std::uint64_t received = 0;

  bool cancelled() const { return progress && progress->cancel(); }
  // For a "Content-Length" header line: reserves room for the body (at most
  // body_reserve_limit) and, with a progress object, announces the range.
  void take_length(const char* line, std::size_t length);
};

// Header and write callbacks return this for a bytes count they refuse: libcurl
// then ends the transfer with its write error.
inline std::size_t refused(std::size_t offered) noexcept { return offered == 0 ? 1 : 0; }

// The write callback's work for any body_transfer: the count taken, or refused on a
// cancel or a failure inside.
std::size_t take_body(body_transfer& transfer, const char* data, std::size_t length) noexcept;

// What the callbacks of one upstream transfer fill; the caller reads it afterwards.
struct upstream_transfer : body_transfer {
  bool status_line = true;  // the next header line is the status line
  std::string header_name;  // name of the header line read last
  header_pairs headers;
};

// CURLOPT_HEADERFUNCTION and CURLOPT_WRITEFUNCTION over an upstream_transfer. They
// never throw: a cancel, or any failure inside, returns a count other than the one
// offered, and libcurl ends the transfer with its write error.
std::size_t upstream_header_callback(char* data, std::size_t size, std::size_t count,
                                     void* transfer) noexcept;
std::size_t upstream_body_callback(char* data, std::size_t size, std::size_t count,
                                   void* transfer) noexcept;

// The most a remote Content-Length makes a body reserve in advance; a larger body
// still arrives, growing as it comes.
inline constexpr std::uint64_t body_reserve_limit = std::uint64_t{8} << 20;

// The value of a header line with that name (compared ASCII case-insensitively,
// white space around the colon), from its first byte after the blanks to the end
// of the line; nothing for a line with another name.
std::optional<std::string_view> header_value(const char* line, std::size_t length,
                                             std::string_view name) noexcept;

// The value of a "Content-Length" header line, 0 for any other line.
std::uint64_t content_length_of(const char* line, std::size_t length) noexcept;

// White space of header lines: tab to carriage return and space.
inline bool is_header_space(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace VexStr
