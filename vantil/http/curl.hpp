#pragma once
// libcurl's process-wide set-up, its error type, the owner of a header list and a
// checked option setter.
#include <curl/curl.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "vantil/num_runtime_error.hpp"

namespace vantil {

// curl_global_init with everything on construction, curl_global_cleanup on destruction.
class curl_runtime {
 public:
  curl_runtime();
  curl_runtime(const curl_runtime&) = delete;
  curl_runtime& operator=(const curl_runtime&) = delete;
  ~curl_runtime();
};

// The process's guard, made during static initialisation of any program that links
// the HTTP client; every connection refers to it.
curl_runtime& global_curl_runtime();

// The message is the text, ": " and libcurl's text for the code.
class curl_runtime_error : public num_runtime_error<CURLcode> {
 public:
  curl_runtime_error(CURLcode code, const std::string& text);
};

struct curl_slist_deleter {
  void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};
using curl_slist_holder = std::unique_ptr<curl_slist, curl_slist_deleter>;

// Appends one line; std::bad_alloc when libcurl cannot extend the list.
void append_line(curl_slist_holder& list, const char* line);

// curl_easy_setopt that raises curl_runtime_error "curl_easy_setopt(<name>) failed".
template <typename Value>
void set_option(CURL* handle, CURLoption option, Value value, const char* name) {
  const CURLcode code = curl_easy_setopt(handle, option, value);
  if (code != CURLE_OK)
    throw curl_runtime_error(code, std::string("curl_easy_setopt(") + name + ") failed");
}

}  // namespace vantil
