#pragma once
// The provider's side of the service's protocol: request lines with an id, and answers read
// strictly. Anything that is not the expected answer to the request (not JSON, an error, an
// answer to another request, a range outside the word, too long, too many guesses) is no
// answer, so the caller can fall back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace VexOSX::enchant {

// The longest answer line read: the service's own limit on request lines.
inline constexpr std::size_t max_answer_line = 1 << 20;
// Bounds of a suggestion list: no Slovenian word is near either.
inline constexpr std::size_t max_guesses = 1024;
inline constexpr std::size_t max_word_bytes = 1024;

// One request line (without its line feed); raises nlohmann::json::exception when a field is
// not UTF-8.
std::string request_line(std::string_view method, nlohmann::json fields, std::uint64_t id);

// The answer to findMisspelledWord for `word`: whether the word is misspelled.
std::optional<bool> read_misspelled(std::string_view line, std::uint64_t id, std::string_view word);
// The answer to suggestGuesses: the guesses, best first.
std::optional<std::vector<std::string>> read_guesses(std::string_view line, std::uint64_t id);
// An answer with an empty result (didLearnWord, didForgetWord).
bool read_acknowledged(std::string_view line, std::uint64_t id);

}  // namespace VexOSX::enchant
