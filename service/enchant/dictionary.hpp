#pragma once
// One language of the spelling service as an application's dictionary: each call is one
// request over the service's socket, bounded in time, safe from several threads at once.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/spell_client/spell_client.hpp"

namespace VexOSX::enchant {

// The longest an application waits for one call: connecting, the request and its answer.
// 2 seconds; VESKAL_SPELL_TIMEOUT_MS (100 to 120000) sets another for a slow machine.
std::chrono::milliseconds call_timeout();

// The vendor under which the service registers its languages.
inline constexpr std::string_view vendor = "Veskal";

// Tags as Enchant writes them: "sl", "sl_SI" (language lower case, region upper case, "_").
std::string enchant_tag(std::string_view tag);

// The languages the service has registered and serves: none when it does not answer.
std::vector<std::string> offered_languages(std::chrono::milliseconds timeout = call_timeout());
// The offered language that serves a tag Enchant asks for: the same tag, or the same language
// when one of them names no region ("sl" serves "sl_SI").
std::optional<std::string> serving_language(std::string_view tag,
                                            const std::vector<std::string>& offered);

class dictionary {
 public:
  explicit dictionary(std::string language, std::chrono::milliseconds timeout = call_timeout());
  dictionary(const dictionary&) = delete;
  dictionary& operator=(const dictionary&) = delete;

  const std::string& language() const { return language_; }

  // Whether the service answers at all.
  bool answers();
  // Whether the word is misspelled; none when the service gives no answer.
  std::optional<bool> misspelled(std::string_view word);
  // The service's guesses, best first; none when it gives no answer.
  std::optional<std::vector<std::string>> suggest(std::string_view word);
  // The word becomes a user word of this dictionary, and the service learns it.
  bool learn(std::string_view word);
  // The word is no longer a user word, and the service forgets it.
  bool forget(std::string_view word);
  // The word is a user word of this dictionary until it is freed.
  void add_to_session(std::string_view word);

 private:
  // Sends one request and reads its answer with `read`, all within the call's time; any failure
  // drops the connection (an answer may still be on its way) and gives none.
  template <class Read>
  auto exchange(std::string_view method, nlohmann::json fields, Read read)
      -> decltype(read(std::string_view(), std::uint64_t()));

  const std::string language_;
  const std::chrono::milliseconds timeout_;
  // Waiting for another thread's call counts in the call's time.
  std::timed_mutex connection_mutex_;
  std::unique_ptr<spell_client::connection> connection_;
  std::uint64_t next_id_ = 1;
  std::mutex words_mutex_;
  std::set<std::string, std::less<>> user_words_;
};

}  // namespace VexOSX::enchant
