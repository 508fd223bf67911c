/*
 * Writes the provider's request lines and reads the service's answers. Every reader first goes
 * through result_of, which checks size, JSON form and id, and then checks its own fields in the
 * result. A failed check gives no value, or false for an acknowledgement, and never an exception
 * for ill-formed JSON.
 */
#include "service/enchant/answers.hpp"

namespace VexOSX::enchant {

using json = nlohmann::json;

namespace {

// The location the service sends when no word is misspelled. It has to stay equal to the constant
// of the same name in the delegate's header.
constexpr std::uint64_t not_found = 9223372036854775807ULL;

// The result object of the answer to request `id`.
std::optional<json> result_of(std::string_view line, std::uint64_t id) {
  // Tested before parsing, so an oversized line costs no parsing work.
  if (line.size() > max_answer_line) return std::nullopt;
  // Parsing without exceptions: ill-formed JSON and ill-formed UTF-8 give a discarded value.
  json answer = json::parse(line, nullptr, false);
  if (!answer.is_object()) return std::nullopt;
  const auto answered_id = answer.find("id");
  // The unsigned test comes before the conversion, so an id that is negative, fractional or text
  // is refused instead of converted.
  if (answered_id == answer.end() || !answered_id->is_number_unsigned() ||
      answered_id->get<std::uint64_t>() != id)
    return std::nullopt;
  const auto result = answer.find("result");
  if (result == answer.end() || !result->is_object()) return std::nullopt;
  return std::move(*result);
}

// The word's length in UTF-16 units, which ranges count (the text is valid UTF-8).
std::uint64_t utf16_length(std::string_view word) {
  std::uint64_t units = 0;
  for (const char c : word) {
    const auto b = static_cast<unsigned char>(c);
    // Skips continuation bytes and counts lead bytes, two units for those of four-byte characters.
    // The 5 bytes of "hiša" give 4.
    if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
  }
  return units;
}

// A range field of unsigned numbers.
std::optional<std::pair<std::uint64_t, std::uint64_t>> range_of(const json& result) {
  const auto range = result.find("range");
  if (range == result.end() || !range->is_object()) return std::nullopt;
  const auto location = range->find("location");
  const auto length = range->find("length");
  if (location == range->end() || length == range->end() || !location->is_number_unsigned() ||
      !length->is_number_unsigned())
    return std::nullopt;
  return std::pair{location->get<std::uint64_t>(), length->get<std::uint64_t>()};
}

}  // namespace

std::string request_line(std::string_view method, json fields, std::uint64_t id) {
  // Set after the caller's fields, so a "method" or "id" among them is overwritten.
  fields["method"] = method;
  fields["id"] = id;
  return fields.dump();
}

std::optional<bool> read_misspelled(std::string_view line, std::uint64_t id,
                                    std::string_view word) {
  const std::optional<json> result = result_of(line, id);
  if (!result) return std::nullopt;
  const auto range = range_of(*result);
  if (!range) return std::nullopt;
  const auto [location, length] = *range;
  // Has to precede the bounds test, which would refuse this location as lying past the word.
  if (location == not_found) return false;
  const std::uint64_t units = utf16_length(word);
  // Subtracts instead of adding, so a huge location cannot wrap around. For 4 units, location 1
  // with length 4 fails because 4 is more than 3.
  if (length == 0 || location > units || length > units - location) return std::nullopt;
  return true;
}

std::optional<std::vector<std::string>> read_guesses(std::string_view line, std::uint64_t id) {
  const std::optional<json> result = result_of(line, id);
  if (!result) return std::nullopt;
  const auto list = result->find("guesses");
  if (list == result->end() || !list->is_array() || list->size() > max_guesses) return std::nullopt;
  std::vector<std::string> guesses;
  guesses.reserve(list->size());
  for (const json& item : *list) {
    // One bad entry discards the whole list. An empty list is still a valid answer, distinct from
    // no answer.
    if (!item.is_string()) return std::nullopt;
    const std::string& guess = item.get_ref<const std::string&>();
    // Applications take guesses as C strings.
    if (guess.empty() || guess.size() > max_word_bytes || guess.find('\0') != std::string::npos)
      return std::nullopt;
    guesses.push_back(guess);
  }
  return guesses;
}

bool read_acknowledged(std::string_view line, std::uint64_t id) {
  // Any result object will do; its contents are not looked at.
  return result_of(line, id).has_value();
}

}  // namespace VexOSX::enchant
