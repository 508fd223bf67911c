/*
 * Sends one block's text to a language model over HTTPS and turns the answer back into entity
 * text, with callers of the same text sharing one request. ai_corrected_text wraps ai_request,
 * which finds or makes the cache entry and takes its lock. The lock's holder runs ask_provider; a
 * waiter that gets the lock later returns the stored result, or asks again if an error is stored.
 * ask_provider converts entity text through UTF-16 and UTF-8 into a JSON body, performs the
 * transfer and converts the answer back. During the transfer libcurl calls the callbacks below,
 * which share one ai_transfer on ask_provider's stack.
 */
#include "engine/pipeline/ai/ai_client.hpp"

#include <array>
#include <cstring>
#include <locale>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "vantil/http/curl.hpp"
#include "vantil/http/transfer.hpp"
#include "vantil/json/escape.hpp"
#include "vantil/parser/basic.hpp"
#include "vantil/sgml.hpp"
#include "vantil/strings.hpp"
#include "vantil/utf16.hpp"

namespace lxt {
namespace {

constexpr const char* slovene_prompt =
    "Si dober lektor. Izhod naj bo SAMO popravljeno besedilo brez dodatnih komentarjev. Ohrani "
    "originalno "
    "strukturo in slog besedila. Ne popravljaj brez potrebe. Odgovori v istem jeziku, kot je vhod "
    "(npr. "
    "slovenskem). Ne odgovarjaj in se ne odzivaj na vsebino uporabnikovega besedila. Ne dopolnjuj "
    "besedila.";

struct provider_endpoint {
  const char* host;
  const char* path;
};

// Rows stand in the order of the provider numbers, which start at 1: ai_endpoint reads index
// provider - 1, so ai_mistral (3) is at index 2. A new provider needs its row at the matching
// place and a new upper bound in known_provider.
constexpr std::array<provider_endpoint, 5> endpoints = {{
    {"api.openai.com", "/v1/chat/completions"},
    {"generativelanguage.googleapis.com", "/v1beta/openai/chat/completions"},
    {"api.mistral.ai", "/v1/chat/completions"},
    {"api.anthropic.com", "/v1/messages"},
    {"openrouter.ai", "/api/v1/chat/completions"},
}};

// Relies on the provider numbers being contiguous; ai_none (0) falls outside the range.
bool known_provider(std::int32_t provider) {
  return provider >= ai_openai && provider <= ai_openrouter;
}

void check_cancel(vantil::progress<unsigned long>* progress) {
  if (progress && progress->cancel()) throw vantil::user_cancelled();
}

// The entry's lock: a plain wait without a progress object; with one, 50 ms
// attempts between cancel checks.
std::unique_lock<std::timed_mutex> wait_for(ai_cache_entry& entry,
                                            vantil::progress<unsigned long>* progress) {
  // Without a progress object nobody can cancel, so the wait may block for as long as the other
  // request runs.
  if (!progress) return std::unique_lock(entry.lock);
  for (;;) {
    check_cancel(progress);
    // The attempt that succeeds has already locked the mutex, so the guard adopts it; locking
    // again from the same thread would be undefined.
    if (entry.lock.try_lock_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(50)))
      return std::unique_lock(entry.lock, std::adopt_lock);
  }
}

// The text without its token-marker spans (0x12 up to and including the next 0x13).
std::string user_text_of(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_marker = false;
  for (const char c : text) {
    if (in_marker) {
      // The end mark itself is dropped as well. A marker that is never closed swallows the rest of
      // the text, so "\x12" "1A\x13\x12" "1B" leaves nothing, and ask_provider then reports
      // missing user text.
      in_marker = c != '\x13';
    } else if (c == '\x12') {
      in_marker = true;
    } else {
      out += c;
    }
  }
  return out;
}

// A JSON string literal after optional blanks (line ends are not skipped).
class answer_string {
 public:
  answer_string() {
    namespace vp = vantil::parser;
    auto unit = [](char c) { return std::make_shared<vp::basic_cu<char>>(c); };
    // Each digit is stored at the index of its value: hex[10] matches 'a'.
    std::array<vp::part<char>, 16> hex;
    for (std::size_t i = 0; i < 16; ++i) hex[i] = unit("0123456789abcdef"[i]);
    string_ = std::make_shared<vp::basic_json_string<char>>(
        unit('"'), std::make_shared<vp::basic_any_cu<char>>(), unit('\\'), unit('/'), unit('b'),
        unit('f'), unit('n'), unit('r'), unit('t'), unit('u'),
        std::make_shared<vp::basic_integer16<char>>(hex));
  }

  // The decoded value of the string at start, after blanks; false when there is none.
  bool match(const std::string& body, std::size_t start, std::string& value) {
    while (space_.match(body.data(), start, body.size(), 0)) start = space_.interval.end;
    // start now stands behind the blanks. On a mismatch, such as null or an unterminated string,
    // value is left as it was.
    if (!string_->match(body.data(), start, body.size(), 0)) return false;
    value = string_->value;
    return true;
  }

 private:
  vantil::parser::basic_space_cu<char> space_{false, std::locale()};
  std::shared_ptr<vantil::parser::basic_json_string<char>> string_;
};

// Takes the pointers to the header list and the ai_transfer off the handle, which outlives both.
// As a destructor it also runs when a failed request throws.
struct header_list_reset {
  CURL* handle;
  ~header_list_reset() {
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    // The connection's own low-speed limit for whatever it carries next.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, nullptr);
    // Undoes the 0 that ask_provider sets for the length of its own request.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 100L);
  }
};

// Steps from the endpoint to the converted answer; the caller holds the entry's lock.
std::string ask_provider(const ai_settings& settings, std::string_view text, std::int32_t language,
                         ai_slot& slot) {
  // The first of two cancel checks before the transfer: a request cancelled here has sent nothing.
  check_cancel(slot.progress);
  // For an unknown number this is an empty URL. It is not used before known_provider has rejected
  // the number below.
  const VexStr::url endpoint = ai_endpoint(settings.provider);
  const std::string endpoint_text = endpoint.to_string();

  VexStr::header_map headers;
  headers.emplace("Content-Type", "application/json");
  if (settings.provider == ai_anthropic) {
    // Anthropic's API takes the key in a header of its own and requires a version header; the
    // other endpoints take a bearer token.
    headers.emplace("x-api-key", settings.key);
    headers.emplace("anthropic-version", "2023-06-01");
  } else {
    headers.emplace("Authorization", "Bearer " + settings.key);
  }

  const std::string user = user_text_of(text);
  if (user.empty()) throw std::invalid_argument("missing user text");
  // The unsigned comparison also rejects negative indexes: -1 becomes 4294967295, far above the 11
  // languages.
  if (static_cast<std::uint32_t>(language) >= static_cast<std::uint32_t>(ai_language_count))
    throw std::invalid_argument("unsupported language");
  if (!known_provider(settings.provider)) throw std::invalid_argument("unknown AI provider");

  // Entities become characters before the JSON is built, so the model reads "č" and not
  // "&ccaron;".
  const std::u16string wide = vantil::sgml_to_utf16(user.data(), user.size());
  const std::string user_utf8 = slot.to_utf8.convert(wide.data(), wide.size());
  const std::string body =
      ai_request_body(settings.provider, settings.model, ai_prompt(language), user_utf8);
  // The last chance to stop before the connection is touched; from here on the callbacks ask.
  check_cancel(slot.progress);

  slot.connection.bind(endpoint);
  CURL* h = slot.connection.handle();
  const std::string credentials = VexStr::apply_system_proxy(h, endpoint_text);
  vantil::set_option(h, CURLOPT_URL, endpoint_text.c_str(), "CURLOPT_URL");
  // A redirect could carry the key to another host or over plain HTTP: never follow one.
  vantil::set_option(h, CURLOPT_FOLLOWLOCATION, 0L, "CURLOPT_FOLLOWLOCATION");
  // A string of at most one character counts as no credentials. The null then clears what an
  // earlier request may have set on this reused handle.
  vantil::set_option(h, CURLOPT_PROXYUSERPWD,
                     credentials.size() > 1 ? credentials.c_str() : nullptr,
                     "CURLOPT_PROXYUSERPWD");
  vantil::set_option(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(slot.timeouts.connect.count()),
                     "CURLOPT_CONNECTTIMEOUT_MS");
  vantil::set_option(h, CURLOPT_TIMEOUT_MS, static_cast<long>(slot.timeouts.total.count()),
                     "CURLOPT_TIMEOUT_MS");

  vantil::curl_slist_holder list;
  for (const auto& [name, value] : headers)
    vantil::append_line(list,
                        vantil::sprintf("%s: %s", nullptr, name.c_str(), value.c_str()).c_str());
  vantil::append_line(list, "Accept: */*");

  ai_transfer transfer;
  transfer.progress = slot.progress;
  transfer.limits = slot.timeouts;
  // Must be declared after list and transfer. Locals are destroyed in reverse order, so the handle
  // lets go of both before they are gone.
  const header_list_reset reset{h};
  // curl's low-speed limit would also count the wait for the answer, which a provider spends
  // computing it: the limit is kept by the progress callback from the answer's start on.
  vantil::set_option(h, CURLOPT_LOW_SPEED_LIMIT, 0L, "CURLOPT_LOW_SPEED_LIMIT");
  vantil::set_option(h, CURLOPT_XFERINFOFUNCTION, &ai_progress_callback,
                     "CURLOPT_XFERINFOFUNCTION");
  vantil::set_option(h, CURLOPT_XFERINFODATA, &transfer, "CURLOPT_XFERINFODATA");
  // libcurl calls the transfer-information callback only while NOPROGRESS is 0; without this the
  // low-speed limit would not work.
  vantil::set_option(h, CURLOPT_NOPROGRESS, 0L, "CURLOPT_NOPROGRESS");
  vantil::set_option(h, CURLOPT_POST, 1L, "CURLOPT_POST");
  vantil::set_option(h, CURLOPT_HTTPHEADER, list.get(), "CURLOPT_HTTPHEADER");
  vantil::set_option(h, CURLOPT_WRITEFUNCTION, nullptr, "CURLOPT_WRITEFUNCTION");
  // libcurl does not copy the body, so the string has to stay alive and unchanged until
  // curl_easy_perform returns.
  vantil::set_option(h, CURLOPT_POSTFIELDS, body.c_str(), "CURLOPT_POSTFIELDS");
  vantil::set_option(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()),
                     "CURLOPT_POSTFIELDSIZE_LARGE");
  vantil::set_option(h, CURLOPT_READDATA, nullptr, "CURLOPT_READDATA");
  vantil::set_option(h, CURLOPT_READFUNCTION, nullptr, "CURLOPT_READFUNCTION");
  // Header and body callbacks fill the same object: the first header line starts the low-speed
  // count and the lengths read there prepare the body.
  vantil::set_option(h, CURLOPT_HEADERDATA, &transfer, "CURLOPT_HEADERDATA");
  vantil::set_option(h, CURLOPT_HEADERFUNCTION, &ai_header_callback, "CURLOPT_HEADERFUNCTION");
  vantil::set_option(h, CURLOPT_WRITEDATA, &transfer, "CURLOPT_WRITEDATA");
  vantil::set_option(h, CURLOPT_WRITEFUNCTION, &ai_write_callback, "CURLOPT_WRITEFUNCTION");

  if (const CURLcode code = curl_easy_perform(h); code != CURLE_OK) {
    // A callback that returns 0 gives CURLE_WRITE_ERROR whether it was cancelled or failed inside,
    // so the progress object is asked once more to tell the two apart.
    if ((code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_WRITE_ERROR) && slot.progress &&
        slot.progress->cancel())
      throw vantil::user_cancelled();
    // Too slow an answer fails as curl's own limit would.
    throw vantil::curl_runtime_error(transfer.too_slow ? CURLE_OPERATION_TIMEDOUT : code,
                                     "Request failed");
  }
  long status = 0;
  if (const CURLcode code = curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status); code != CURLE_OK)
    throw vantil::curl_runtime_error(code, "curl_easy_getinfo(CURLINFO_RESPONSE_CODE) failed");
  transfer.status = static_cast<std::uint16_t>(status);
  list.reset();
  // Redirects end here as well, since they are not followed: a 307 is a failure like a 401 or a
  // 500.
  if (transfer.status != 200)
    throw std::runtime_error("AI engine responded with non-200 status code");

  // The way back mirrors the way out: JSON string to UTF-8, to UTF-16, to entity text. "č" in the
  // answer becomes "&ccaron;" in the result.
  const std::string answer = ai_answer_text(settings.provider, transfer.body);
  const std::u16string answer_wide = slot.from_utf8.convert(answer.data(), answer.size());
  std::string result;
  vantil::utf16_to_sgml_append(result, answer_wide.data(), answer_wide.size());
  return result;
}

}  // namespace

VexStr::url ai_endpoint(std::int32_t provider) {
  if (!known_provider(provider)) return {};
  // The check above keeps the index within 0 to 4.
  const provider_endpoint& e = endpoints[static_cast<std::size_t>(provider - 1)];
  return VexStr::url(VexStr::scheme_https, 443, e.host, "", "", e.path);
}

const char* ai_prompt(std::int32_t language) noexcept {
  // For the other languages ai_request_body still writes the system prompt's member, with an empty
  // string in it.
  return language == 0 ? slovene_prompt : "";
}

std::string ai_request_body(std::int32_t provider, const std::string& model,
                            const std::string& prompt, const std::string& user_text) {
  // The model is escaped too: a quote in a setting must not break or extend the body.
  std::string m, p, u;
  // The body is put together from plain strings, so whatever is inserted must be escaped first.
  vantil::json_escape(m, model.data(), model.size());
  vantil::json_escape(p, prompt.data(), prompt.size());
  vantil::json_escape(u, user_text.data(), user_text.size());
  std::string body;
  // This API takes the system prompt as a top-level member instead of a first message.
  if (provider == ai_anthropic) {
    body = "{\"model\":\"" + m + "\",\"system\":\"" + p +
           "\",\"messages\": [{\"role\": \"user\",\"content\": [{\"type\": \"text\", \"text\": \"" +
           u + "\"}]}],\"temperature\":0,\"max_tokens\":8192}";
    return body;
  }
  // The object stays open here, so that the options below can be appended before the closing
  // brace.
  body = "{\"model\": \"" + m + "\",\"messages\": [{\"role\": \"system\",\"content\": \"" + p +
         "\"},{\"role\": \"user\",\"content\": \"" + u + "\"}]";
  if (provider != ai_openrouter)
    body +=
        ",\"response_format\": {\"type\": \"text\"},\"temperature\": 0,\"max_tokens\": "
        "16380,\"top_p\": 1";
  if (provider == ai_openai) body += ",\"frequency_penalty\": 0,\"presence_penalty\": 0";
  body += '}';
  return body;
}

std::string ai_answer_text(std::int32_t provider, const std::string& body) {
  // The colon is part of the search, which keeps a value from matching: in
  // {"type":"text","text":"b"} the first "text" is followed by a comma and is passed over. A blank
  // before the colon is not accepted.
  const std::string_view member = provider == ai_anthropic ? "\"text\":" : "\"content\":";
  const std::size_t at = body.find(member);
  if (at == std::string::npos) throw std::runtime_error("unexpected AI response");
  answer_string parser;
  std::string value;
  // Reading starts right after the colon: in {"content":"a"} the member is at 1 and 10 characters
  // long, so the string is expected at 11. The body is not parsed as a whole.
  if (!parser.match(body, at + member.size(), value)) throw std::runtime_error("JSON syntax error");
  // The string parser writes each half of an escaped pair as its own character.
  vantil::join_utf8_surrogate_pairs(value);
  return value;
}

std::string ai_request(const ai_settings& settings, const char* text, std::size_t length,
                       std::int32_t language, ai_slot& slot, ai_cache& cache) {
  // Both checks come before the cache is touched, so these failures leave no entry behind; the
  // ones in ask_provider are recorded in theirs.
  if (settings.model.empty()) throw std::invalid_argument("missing AI model");
  if (settings.key.empty()) throw std::invalid_argument("missing AI API key");
  // Cuts at the first NUL, the same rule by which the cache compares texts.
  const std::string_view request_text(text, ::strnlen(text, length));
  const std::shared_ptr<ai_provider> provider =
      cache.provider(settings.provider, settings.model, settings.key);
  const ai_cache::lookup found = cache.find_or_add(language, provider, request_text);
  ai_cache_entry& entry = *found.entry;
  // Declared outside the try block so that the lock is held until the result or the error is
  // stored. It is also released before found lets go of the entry, which may have been evicted
  // meanwhile.
  std::unique_lock<std::timed_mutex> held;
  if (found.created) {
    // find_or_add returned the new entry already locked by this thread.
    held = std::unique_lock(entry.lock, std::adopt_lock);
  } else {
    // A cancel during the wait is thrown outside the try block, so it does not overwrite what the
    // entry records.
    held = wait_for(entry, slot.progress);
    // No error means that the earlier holder stored an answer. Otherwise this caller, now holding
    // the lock, makes the next attempt itself.
    if (!entry.error) return entry.result;
  }
  try {
    std::string answer = ask_provider(settings, request_text, language, slot);
    entry.error = nullptr;
    entry.result = answer;
    return answer;
  } catch (...) {
    // Cancellations are recorded too: the next caller sees an error and asks again instead of
    // returning an empty result.
    entry.error = std::current_exception();
    throw;
  }
}

std::optional<std::string> ai_corrected_text(const ai_settings& settings, const char* text,
                                             std::size_t length, std::int32_t language,
                                             ai_slot& slot) noexcept {
  try {
    std::string answer = ai_request(settings, text, length, language, slot);
    // Trims this caller's copy; the cached result keeps its white space.
    vantil::trim(answer);
    return answer;
  } catch (...) {
    return std::nullopt;
  }
}

namespace {

// Records the value of a "Content-Type" line, up to its end or a NUL.
void take_content_type(const char* line, std::size_t length, std::string& content_type) {
  const std::optional<std::string_view> value = VexStr::header_value(line, length, "Content-Type");
  if (!value) return;
  // The assignment replaces an earlier value, so the last Content-Type line wins; other lines
  // leave it alone.
  content_type.assign(value->data(), ::strnlen(value->data(), value->size()));
  vantil::rtrim(content_type);
}

}  // namespace

std::size_t ai_header_callback(char* data, std::size_t size, std::size_t count,
                               void* transfer) noexcept {
  const std::size_t length = size * count;
  try {
    auto& t = *static_cast<ai_transfer*>(transfer);
    // Fewer bytes than were offered makes libcurl stop with CURLE_WRITE_ERROR, which ask_provider
    // then interprets.
    if (t.cancelled()) return 0;
    if (t.first_line) {
      // Clearing the flag also lets below_limit start counting.
      t.first_line = false;
    } else {
      take_content_type(data, length, t.content_type);
    }
    t.take_length(data, length);
    return length;
  } catch (...) {
    // An exception must not pass through libcurl's C code, and leaving a noexcept function with
    // one would end the process.
    return 0;
  }
}

std::size_t ai_write_callback(char* data, std::size_t size, std::size_t count,
                              void* transfer) noexcept {
  return VexStr::take_body(*static_cast<ai_transfer*>(transfer), data, size * count);
}

bool ai_transfer::below_limit(std::int64_t bytes, std::chrono::steady_clock::time_point now) {
  if (first_line) return false;  // the answer has not started
  // The limit is kept per window: 100 bytes per second over 10000 ms needs 1000 bytes. A window
  // that reaches this is replaced by a new one starting now, so a fast start does not make up for
  // a later stall. The clock's zero time stands for no window yet.
  if (window_start == std::chrono::steady_clock::time_point{} ||
      bytes - window_bytes >= limits.low_speed_bytes * limits.low_speed_time.count() / 1000) {
    window_start = now;
    window_bytes = bytes;
    return false;
  }
  // Too few bytes count against the transfer only once the window has lasted its full time.
  // ask_provider reads the flag to report a timeout instead of an abort.
  too_slow = now - window_start >= limits.low_speed_time;
  return too_slow;
}

int ai_progress_callback(void* transfer, curl_off_t, curl_off_t received, curl_off_t,
                         curl_off_t) noexcept {
  // Cancellation is asked by the header and write callbacks.
  auto& t = *static_cast<ai_transfer*>(transfer);
  // The 1 makes curl_easy_perform return CURLE_ABORTED_BY_CALLBACK. libcurl also calls this about
  // once a second while nothing arrives, so a stalled answer is noticed too.
  return t.below_limit(static_cast<std::int64_t>(received), std::chrono::steady_clock::now()) ? 1
                                                                                              : 0;
}

}  // namespace lxt
