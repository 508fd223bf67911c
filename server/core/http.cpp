/*
 * Implements header lookup, the splitting of a target into path and query, and the sizes and
 * joining of spliced bodies. Header names are compared through iequals(), so the lookups and
 * replacements agree on what counts as the same name. Size and joined text follow the same
 * inserts, so the size equals the length of the joined text.
 */
#include "server/core/http.hpp"

#include <algorithm>

namespace VexStr::http {

bool iequals(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // The size test must come first: this form of std::equal would read past the end of a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

const std::string* header_list::find(std::string_view name) const {
  for (const field& f : fields_)
    if (iequals(f.first, name)) return &f.second;
  return nullptr;
}

// The new field goes to the end of the list, not to the place of the old one.
void header_list::set(std::string_view name, std::string value) {
  std::erase_if(fields_, [&](const field& f) { return iequals(f.first, name); });
  fields_.emplace_back(std::string(name), std::move(value));
}

bool header_list::put_if_absent(std::string_view name, std::string_view value) {
  if (contains(name)) return false;
  fields_.emplace_back(std::string(name), std::string(value));
  return true;
}

std::string_view request::path() const {
  std::string_view t(target);
  // Without "?" find gives npos and substr keeps the whole target; "/a?x=1" gives "/a".
  return t.substr(0, t.find('?'));
}

std::string_view request::query() const {
  std::string_view t(target);
  std::size_t q = t.find('?');
  return q == std::string_view::npos ? std::string_view() : t.substr(q + 1);
}

namespace {

std::size_t spliced_size(const std::string& text,
                         const std::vector<spliced_body::insert>& inserts) {
  std::size_t n = text.size();
  // Each insert must have a text, if only an empty one. "[,]" with "1" and "2" placed in it counts
  // 3 + 2 = 5.
  for (const spliced_body::insert& i : inserts) n += i.text->size();
  return n;
}

}  // namespace

std::size_t spliced_body::size() const { return spliced_size(text, inserts); }

std::string spliced_body::joined() const {
  std::string out;
  out.reserve(size());
  for_each_piece(text, inserts, [&out](std::string_view piece) { out += piece; });
  return out;
}

std::size_t body_size(const response& r) { return spliced_size(r.body, r.inserts); }

response text_response(int status, std::string body) {
  response r;
  r.status = status;
  r.headers.add("Content-Type", "text/plain; charset=utf-8");
  r.body = std::move(body);
  return r;
}

}  // namespace VexStr::http
