#include "vantil/http/curl.hpp"

#include <new>

namespace vantil {

curl_runtime::curl_runtime() {
  const CURLcode code = curl_global_init(CURL_GLOBAL_ALL);
  if (code != CURLE_OK) throw curl_runtime_error(code, "curl_global_init failed");
}

curl_runtime::~curl_runtime() { curl_global_cleanup(); }

curl_runtime& global_curl_runtime() {
  static curl_runtime runtime;
  return runtime;
}

namespace {
// Initialises libcurl before main, while the process has one thread.
[[maybe_unused]] curl_runtime& startup_runtime = global_curl_runtime();
}  // namespace

curl_runtime_error::curl_runtime_error(CURLcode code, const std::string& text)
    : num_runtime_error<CURLcode>(code, text + ": " + curl_easy_strerror(code)) {}

void append_line(curl_slist_holder& list, const char* line) {
  curl_slist* extended = curl_slist_append(list.get(), line);
  if (!extended) throw std::bad_alloc();
  // On success libcurl returns the same head, or the new one for an empty list.
  static_cast<void>(list.release());
  list.reset(extended);
}

}  // namespace vantil
