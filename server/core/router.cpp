#include "server/core/router.hpp"

namespace VexStr::http {
namespace {

std::vector<std::string_view> segments(std::string_view path) {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    std::size_t slash = path.find('/', start);
    out.push_back(path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return out;
}

bool is_parameter(std::string_view s) {
  return s.size() > 2 && s.front() == '{' && s.back() == '}';
}

}  // namespace

api_controller::api_controller(std::shared_ptr<object_mapper> mapper, std::string prefix)
    : mapper_(std::move(mapper)), prefix_(std::move(prefix)) {}

void api_controller::add_endpoint(std::string method, std::string_view path, json description,
                                  handler run) {
  endpoints_.push_back(
      {std::move(method), prefix_ + std::string(path), std::move(description), std::move(run)});
}

response api_controller::json_answer(int status, const json& body) const {
  return json_answer(status, mapper_->write(body));
}

response api_controller::json_answer(int status, std::string body) const {
  response r;
  r.status = status;
  r.headers.add("Content-Type", std::string(object_mapper::content_type));
  r.body = std::move(body);
  return r;
}

response api_controller::json_answer(int status, spliced_body body) const {
  response r = json_answer(status, std::move(body.text));
  r.inserts = std::move(body.inserts);
  return r;
}

void router::add(endpoint e) { endpoints_.push_back(std::move(e)); }

void router::add_controller(std::shared_ptr<api_controller> controller) {
  for (const endpoint& e : controller->endpoints()) endpoints_.push_back(e);
  controllers_.push_back(std::move(controller));
}

const endpoint* router::route(std::string_view method, std::string_view path,
                              std::map<std::string, std::string>& parameters) const {
  const std::vector<std::string_view> want = segments(path);
  for (const endpoint& e : endpoints_) {
    if (e.method != method) continue;
    const std::vector<std::string_view> have = segments(e.path);
    if (have.size() != want.size()) continue;
    std::map<std::string, std::string> found;
    bool match = true;
    for (std::size_t i = 0; i < have.size() && match; ++i) {
      if (is_parameter(have[i])) {
        match = !want[i].empty();
        if (match) found.emplace(have[i].substr(1, have[i].size() - 2), want[i]);
      } else {
        match = have[i] == want[i];
      }
    }
    if (match) {
      parameters = std::move(found);
      return &e;
    }
  }
  return nullptr;
}

}  // namespace VexStr::http
