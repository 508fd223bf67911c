#pragma once
// The server's HTTP vocabulary, free of the network library: requests as read, answers as
// the endpoints build them, the error an endpoint throws, and the services a request has on
// its connection while an endpoint works.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VexStr::http {

// Header fields in the order they were added; names compare ASCII case-insensitively.
class header_list {
 public:
  using field = std::pair<std::string, std::string>;

  const std::string* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  void add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
  }
  // Replaces every field of that name by one.
  void set(std::string_view name, std::string value);
  // Adds the field unless one of that name exists; true when added.
  bool put_if_absent(std::string_view name, std::string_view value);

  const std::vector<field>& fields() const { return fields_; }
  bool empty() const { return fields_.empty(); }

 private:
  std::vector<field> fields_;
};

bool iequals(std::string_view a, std::string_view b);

struct request {
  std::string method;
  std::string target;   // as received: path and query
  std::string version;  // "HTTP/1.1"
  unsigned version_number = 11;
  header_list headers;
  std::string body;
  // Filled by the router from "{name}" segments of the endpoint's path.
  std::map<std::string, std::string> path_parameters;

  std::string_view path() const;   // the target up to "?"
  std::string_view query() const;  // after "?", or empty
};

// A body as its own text with long texts placed in it: an answer that quotes one long sentence
// in each of its many matches holds that sentence once.
struct spliced_body {
  struct insert {
    std::size_t at = 0;  // offset in `text`
    std::shared_ptr<const std::string> text;
  };
  std::string text;
  std::vector<insert> inserts;  // by `at`, ascending

  std::size_t size() const;
  std::string joined() const;
};

// Calls visit with each stretch of what is sent, in order: `text` cut at the inserts' places,
// each insert between; empty stretches of `text` are left out.
template <class Visit>
void for_each_piece(std::string_view text, const std::vector<spliced_body::insert>& inserts,
                    Visit&& visit) {
  std::size_t from = 0;
  for (const spliced_body::insert& i : inserts) {
    if (i.at > from) visit(text.substr(from, i.at - from));
    visit(std::string_view(*i.text));
    from = i.at;
  }
  if (text.size() > from) visit(text.substr(from));
}

struct response {
  int status = 200;
  header_list headers;
  std::string body;
  // What is sent is `body` with these placed in it (see spliced_body).
  std::vector<spliced_body::insert> inserts;
};

// The size of what is sent as the body.
std::size_t body_size(const response& r);

response text_response(int status, std::string body);

// What an endpoint throws to end a request with a status and a message text.
class error : public std::runtime_error {
 public:
  error(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int status() const noexcept { return status_; }

 private:
  int status_;
};

// Services of the connection a request came on, usable while its endpoint runs.
class exchange {
 public:
  virtual ~exchange() = default;
  // Writes the interim answer "102 Processing". False when it cannot be written: the client
  // speaks HTTP/1.0, has gone away, or the server is stopping.
  virtual bool send_processing() = 0;
};

using handler = std::function<response(const request&, exchange&)>;

// Limits on what a client may send.
struct limits {
  std::size_t header_bytes = 64 * 1024;
  std::uint64_t body_bytes = 16 * 1024 * 1024;
};

}  // namespace VexStr::http
