/*
 * Turns each spelling question into one request to the service and matches language tags with the
 * languages registered there. Checks, guesses and learned words go through exchange(), which lets
 * one call at a time use the dictionary's single connection, opened on first use and dropped after
 * a failure. User words live in the dictionary under a lock of their own and travel with each
 * check of a word. Failures within an exchange come back as an empty optional or false.
 */
#include "service/enchant/dictionary.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "platx/spell_server.hpp"
#include "service/enchant/answers.hpp"

namespace VexOSX::enchant {

using json = nlohmann::json;

namespace {

struct tag_parts {
  std::string language;
  std::string region;
};

// "SL-si" gives "sl" and "SI"; "sl" alone gives an empty region, where the inner min keeps substr
// from starting past the end and throwing.
tag_parts split(std::string_view tag) {
  const std::size_t cut = std::min(tag.find_first_of("-_"), tag.size());
  tag_parts parts{std::string(tag.substr(0, cut)),
                  std::string(tag.substr(std::min(cut + 1, tag.size())))};
  for (char& c : parts.language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : parts.region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : parts.region)
    if (c == '-') c = '_';
  return parts;
}

}  // namespace

std::string enchant_tag(std::string_view tag) {
  const tag_parts parts = split(tag);
  return parts.region.empty() ? parts.language : parts.language + "_" + parts.region;
}

std::chrono::milliseconds call_timeout() {
  // Read once per process, so later changes to the variable have no effect. Text that is no number
  // parses as 0 and gets 2000, as does 50.
  static const std::chrono::milliseconds timeout = [] {
    const char* text = std::getenv("VESKAL_SPELL_TIMEOUT_MS");
    const long ms = text ? std::strtol(text, nullptr, 10) : 0;
    return std::chrono::milliseconds(ms >= 100 && ms <= 120000 ? ms : 2000);
  }();
  return timeout;
}

std::vector<std::string> offered_languages(std::chrono::milliseconds timeout) {
  std::vector<std::string> tags = platx::spell::registered_languages(vendor);
  // One probe, of the first language, stands for all of them. It uses the tag as registered,
  // before the loop rewrites it.
  if (tags.empty() || !dictionary(tags.front(), timeout).answers()) return {};
  for (std::string& tag : tags) tag = enchant_tag(tag);
  return tags;
}

std::optional<std::string> serving_language(std::string_view tag,
                                            const std::vector<std::string>& offered) {
  const tag_parts wanted = split(tag);
  if (wanted.language.empty()) return std::nullopt;
  // An exact match first, so "sl_SI" goes to "sl_SI" when both are offered.
  for (const std::string& candidate : offered)
    if (enchant_tag(candidate) == enchant_tag(tag)) return candidate;
  // "en" gets the first offered English, but "en_US" never gets "en_GB", as both name a region.
  for (const std::string& candidate : offered) {
    const tag_parts offered_parts = split(candidate);
    if (offered_parts.language == wanted.language &&
        (offered_parts.region.empty() || wanted.region.empty()))
      return candidate;
  }
  return std::nullopt;
}

dictionary::dictionary(std::string language, std::chrono::milliseconds timeout)
    : language_(std::move(language)), timeout_(timeout) {}

template <class Read>
auto dictionary::exchange(std::string_view method, json fields, Read read)
    -> decltype(read(std::string_view(), std::uint64_t())) {
  using clock = std::chrono::steady_clock;
  const clock::time_point deadline = clock::now() + timeout_;
  fields["language"] = language_;
  // On a timeout another thread still owns the connection, so it is left alone.
  std::unique_lock lock(connection_mutex_, deadline);
  if (!lock) return {};
  const std::uint64_t id = next_id_++;
  try {
    const std::string request = request_line(method, std::move(fields), id);
    const auto time_left = [&] {
      // Rounded up, so 0.3 ms left counts as 1 and not as an expired 0.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now());
      if (left.count() <= 0) throw std::system_error(ETIMEDOUT, std::generic_category());
      return left;
    };
    if (!connection_)
      connection_ = std::make_unique<spell_client::connection>(
          platx::spell::socket_path(), spell_client::limits{time_left(), max_answer_line});
    // Set again for each call: connecting has used part of the time, and a kept connection still
    // has the last call's limit.
    connection_->set_timeout(time_left());
    auto answer = read(connection_->ask(request), id);
    if (!answer) connection_.reset();
    return answer;
  } catch (const std::exception&) {
    connection_.reset();
    return {};
  }
}

bool dictionary::answers() {
  return exchange("findMisspelledWord", {{"string", ""}, {"countOnly", true}},
                  [](std::string_view line, std::uint64_t id) {
                    // The verdict does not matter here, only that the answer could be read.
                    return read_misspelled(line, id, "").has_value();
                  });
}

std::optional<bool> dictionary::misspelled(std::string_view word) {
  json fields = {{"string", word}};
  {
    // Copied under the lock and sent after its release, so a slow service does not block
    // add_to_session().
    std::lock_guard lock(words_mutex_);
    fields["userWords"] = user_words_;
  }
  return exchange(
      "findMisspelledWord", std::move(fields),
      [word](std::string_view line, std::uint64_t id) { return read_misspelled(line, id, word); });
}

std::optional<std::vector<std::string>> dictionary::suggest(std::string_view word) {
  return exchange("suggestGuesses", {{"word", word}}, read_guesses);
}

bool dictionary::learn(std::string_view word) {
  {
    std::lock_guard lock(words_mutex_);
    // Added before the service is asked, so the word stays a user word even when this returns
    // false.
    user_words_.emplace(word);
  }
  return exchange("didLearnWord", {{"word", word}}, read_acknowledged);
}

bool dictionary::forget(std::string_view word) {
  {
    std::lock_guard lock(words_mutex_);
    if (const auto it = user_words_.find(word); it != user_words_.end()) user_words_.erase(it);
  }
  return exchange("didForgetWord", {{"word", word}}, read_acknowledged);
}

void dictionary::add_to_session(std::string_view word) {
  std::lock_guard lock(words_mutex_);
  user_words_.emplace(word);
}

}  // namespace VexOSX::enchant
