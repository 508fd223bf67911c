/*
 * Gathers an upstream answer while libcurl delivers it. Each header line goes through the header
 * callback, which stores the field and looks for an announced length; each piece of the body then
 * goes through take_body, which appends it and reports progress. Both work on the one transfer
 * object passed as the user pointer and ask for a cancel before they store anything. Exceptions
 * are caught at this boundary because they must not pass through libcurl's C code.
 */
#include "vantil/http/transfer.hpp"

#include <algorithm>
#include <new>
#include <sstream>

#include "vantil/strings.hpp"

namespace VexStr {

bool header_less::operator()(std::string_view a, std::string_view b) const noexcept {
  return vantil::strnicmp(a.data(), a.size(), b.data(), b.size()) < 0;
}

header_map copy_headers(const header_pair* pairs, std::size_t count) {
  header_map map;
  // emplace leaves an entry that is already there alone, which is what keeps the first value.
  for (std::size_t i = 0; i < count; ++i) map.emplace(pairs[i].first, pairs[i].second);
  return map;
}

std::shared_ptr<std::istream> make_body_stream(std::string body) {
  return std::make_shared<std::istringstream>(std::move(body));
}

std::shared_ptr<upstream_response> make_response(int status, header_map headers,
                                                 std::shared_ptr<std::istream> body) {
  auto response = std::make_shared<upstream_response>();
  response->status = status;
  response->headers = std::move(headers);
  response->body = std::move(body);
  return response;
}

std::optional<std::string_view> header_value(const char* line, std::size_t length,
                                             std::string_view name) noexcept {
  std::size_t i = 0;
  while (i < length && is_header_space(line[i])) ++i;
  // i never exceeds length, so the subtraction cannot wrap, and the size test keeps the comparison
  // inside the line. This matches a prefix only; the colon test below turns "Content-Lengthy:
  // 1234" away.
  if (length - i < name.size() || vantil::strnicmp_ascii(line + i, name.data(), name.size()) != 0)
    return std::nullopt;
  i += name.size();
  while (i < length && is_header_space(line[i])) ++i;
  if (i == length || line[i] != ':') return std::nullopt;
  ++i;
  while (i < length && is_header_space(line[i])) ++i;
  return std::string_view(line + i, length - i);
}

std::uint64_t content_length_of(const char* line, std::size_t length) noexcept {
  const std::optional<std::string_view> value = header_value(line, length, "Content-Length");
  // The blanks skipped after the colon include the line end, so "Content-Length:\r\n" gives an
  // empty value and counts as 0.
  return value && !value->empty() ? vantil::strtoui(value->data(), value->size()) : 0;
}

void body_transfer::take_length(const char* line, std::size_t length) {
  const std::uint64_t announced = content_length_of(line, length);
  // The callback passes every header line here, so this is the usual way out; it leaves a length
  // found earlier in place.
  if (announced == 0) return;
  try {
    // An announced 99999999999999 reserves only 8388608 bytes, while the progress range below
    // still gets the full number.
    body.reserve(static_cast<std::size_t>(std::min(announced, body_reserve_limit)));
  } catch (const std::bad_alloc&) {
    // Only a head start; the body grows as it arrives.
  }
  if (progress) {
    expected = announced;
    progress->set_range(0, announced);
  }
}

std::size_t take_body(body_transfer& t, const char* data, std::size_t length) noexcept {
  try {
    if (t.cancelled()) return refused(length);
    t.body.append(data, length);
    // Bytes count only once a length is known, so received can be smaller than the body.
    if (t.progress && t.expected != 0) {
      t.received += length;
      t.progress->set(t.received);
    }
    return length;
  } catch (...) {
    return refused(length);
  }
}

namespace {

void add_header_line(upstream_transfer& t, const char* line, std::size_t length) {
  std::size_t i = 0;
  while (i < length && is_header_space(line[i])) ++i;
  const std::size_t name_start = i;
  while (i < length && line[i] != ':') ++i;
  std::string name(line + name_start, i - name_start);
  vantil::rtrim(name);
  // A line that starts with its colon has no name and adds its value under the name before it. The
  // blank line that ends the headers leaves the name as it is.
  if (!name.empty()) t.header_name = name;
  if (i == length) return;
  ++i;
  while (i < length && is_header_space(line[i]) && line[i] != '\r' && line[i] != '\n') ++i;
  // "X-Tab :\tv\r\n" gives the name "X-Tab" and the value "v"; "X-Empty:\r\n" stops at the line
  // end at once and gives an empty value.
  std::size_t value_end = i;
  while (value_end < length && line[value_end] != '\r' && line[value_end] != '\n') ++value_end;
  std::string value(line + i, value_end - i);
  vantil::rtrim(value);
  t.headers.emplace_back(t.header_name, std::move(value));
}

}  // namespace

std::size_t upstream_header_callback(char* data, std::size_t size, std::size_t count,
                                     void* transfer) noexcept {
  const std::size_t length = size * count;
  try {
    auto& t = *static_cast<upstream_transfer*>(transfer);
    if (t.cancelled()) return refused(length);
    // Only the first line is skipped this way. A later status line, as after a 100 Continue, has
    // no colon and so adds no header.
    if (t.status_line) {
      t.status_line = false;
    } else {
      add_header_line(t, data, length);
    }
    t.take_length(data, length);
    return length;
  } catch (...) {
    return refused(length);
  }
}

std::size_t upstream_body_callback(char* data, std::size_t size, std::size_t count,
                                   void* transfer) noexcept {
  return take_body(*static_cast<upstream_transfer*>(transfer), data, size * count);
}

}  // namespace VexStr
