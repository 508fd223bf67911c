#pragma once
// Routing of requests to the endpoints of API controllers. A controller puts its endpoints
// under its route prefix; a path segment "{name}" matches any one non-empty segment and is
// handed to the endpoint as a path parameter.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/core/http.hpp"
#include "server/core/json_mapping.hpp"

namespace VexStr::http {

struct endpoint {
  std::string method;  // "GET", "POST"
  std::string path;    // full path without the leading "/", e.g. "api/v2/check"
  json description;    // the OpenAPI operation object of the endpoint
  handler run;
};

class api_controller {
 public:
  api_controller(std::shared_ptr<object_mapper> mapper, std::string prefix);
  virtual ~api_controller() = default;
  api_controller(const api_controller&) = delete;
  api_controller& operator=(const api_controller&) = delete;

  const std::vector<endpoint>& endpoints() const { return endpoints_; }
  const std::string& prefix() const { return prefix_; }
  const std::shared_ptr<object_mapper>& mapper() const { return mapper_; }

 protected:
  // path is relative to the prefix.
  void add_endpoint(std::string method, std::string_view path, json description, handler run);
  // A JSON answer written by the controller's mapper (null fields left out).
  response json_answer(int status, const json& body) const;
  // A JSON answer whose text the endpoint wrote itself.
  response json_answer(int status, std::string body) const;
  response json_answer(int status, spliced_body body) const;

 private:
  std::shared_ptr<object_mapper> mapper_;
  std::string prefix_;
  std::vector<endpoint> endpoints_;
};

class router {
 public:
  void add(endpoint e);
  // Adds every endpoint of the controller; the router keeps the controller alive.
  void add_controller(std::shared_ptr<api_controller> controller);

  // The endpoint for the method and the path (with or without its leading "/"), its path
  // parameters stored; null when no endpoint matches.
  const endpoint* route(std::string_view method, std::string_view path,
                        std::map<std::string, std::string>& parameters) const;

  const std::vector<endpoint>& endpoints() const { return endpoints_; }

 private:
  std::vector<endpoint> endpoints_;
  std::vector<std::shared_ptr<api_controller>> controllers_;
};

}  // namespace VexStr::http
