#pragma once
// The AI proofreading step: asks a large-language-model provider for a corrected
// version of one block and returns it as entity-encoded text.
//
// The block pipeline calls ai_corrected_text after sentence analysis and the
// consistency pass of a block, when the block has a token and a provider is set,
// with the block's entity text up to the end of its last token. A provider that
// fails, times out or answers nonsense gives no text, and the block is checked
// without it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/pipeline/ai/ai_cache.hpp"
#include "vantil/charset.hpp"
#include "vantil/http/connection.hpp"
#include "vantil/http/transfer.hpp"
#include "vantil/progress.hpp"

namespace lxt {

// Provider numbers of the AIProvider setting.
enum : std::int32_t {
  ai_none = 0,
  ai_openai = 1,
  ai_gemini = 2,
  ai_mistral = 3,
  ai_anthropic = 4,
  ai_openrouter = 5,
};

// Languages the engine's language table knows; index 0 is Slovene.
inline constexpr std::int32_t ai_language_count = 11;

// The provider set-up of a request, as the check API copies it into the grammar checker.
struct ai_settings {
  std::int32_t provider = ai_none;
  std::string model;
  std::string key;
};

struct ai_timeouts {
  std::chrono::milliseconds connect{10000};  // connection and TLS handshake
  std::chrono::milliseconds total{120000};   // the whole request
  // Once the answer has started, fewer than low_speed_bytes per second over low_speed_time
  // end the request. The wait before it starts is the provider's work and is bounded by
  // total alone.
  std::chrono::milliseconds low_speed_time{10000};
  std::int64_t low_speed_bytes = 100;
};

// What a worker slot lends the AI step; only the slot's own thread uses it.
struct ai_slot {
  vantil::charset_encoder<char16_t, char>& to_utf8;
  vantil::charset_encoder<char, char16_t>& from_utf8;
  VexStr::http_connection& connection;  // made with the user agent "LXT/1.0"
  vantil::progress<unsigned long>* progress = nullptr;
  ai_timeouts timeouts{};
};

// The corrected text of length bytes of entity text (an earlier NUL also ends it)
// in the language of that index, as entity text. Every failure is thrown:
// std::invalid_argument for missing settings, text or an unknown language or
// provider, vantil::user_cancelled "operation cancelled", vantil::curl_runtime_error
// for the transfer, std::runtime_error for an answer other than 200 or without
// its text. Concurrent calls for the same text share one request through the cache.
std::string ai_request(const ai_settings& settings, const char* text, std::size_t length,
                       std::int32_t language, ai_slot& slot, ai_cache& cache = process_ai_cache());

// The pipeline's AI step: ai_request with its answer trimmed of white space, or
// nothing when it failed for whatever reason (a cancellation included).
std::optional<std::string> ai_corrected_text(const ai_settings& settings, const char* text,
                                             std::size_t length, std::int32_t language,
                                             ai_slot& slot) noexcept;

// The HTTPS endpoint of a provider; scheme_none for an unknown provider.
VexStr::url ai_endpoint(std::int32_t provider);

// The system prompt for a language index (empty for all but Slovene).
const char* ai_prompt(std::int32_t language) noexcept;

// The JSON request body of a provider (1 to 5); prompt and user text in UTF-8.
std::string ai_request_body(std::int32_t provider, const std::string& model,
                            const std::string& prompt, const std::string& user_text);

// The answer's text from a provider's JSON body (UTF-8, escapes decoded):
// std::runtime_error "unexpected AI response" or "JSON syntax error".
std::string ai_answer_text(std::int32_t provider, const std::string& body);

// What the two transfer callbacks of a request fill.
struct ai_transfer : VexStr::body_transfer {
  std::uint16_t status = 0;
  bool first_line = true;    // the next header line is the status line
  std::string content_type;  // recorded only

  // The low-speed limit, counted from the answer's first header line on.
  ai_timeouts limits{};
  bool too_slow = false;  // set when the limit ended the transfer
  std::chrono::steady_clock::time_point window_start{};
  std::int64_t window_bytes = 0;
  // Whether `bytes` received by `now` fall below the limit; sets too_slow.
  bool below_limit(std::int64_t bytes, std::chrono::steady_clock::time_point now);
};

// libcurl header and write callbacks over an ai_transfer: the bytes accepted, or 0
// to stop the transfer on a cancel or a failure inside. They never throw.
std::size_t ai_header_callback(char* data, std::size_t size, std::size_t count,
                               void* transfer) noexcept;
std::size_t ai_write_callback(char* data, std::size_t size, std::size_t count,
                              void* transfer) noexcept;
// libcurl transfer-information callback over an ai_transfer: non-zero stops the transfer when
// the answer comes in too slowly.
int ai_progress_callback(void* transfer, curl_off_t, curl_off_t received, curl_off_t,
                         curl_off_t) noexcept;

}  // namespace lxt
