#pragma once
// The server's language vocabulary: language tags and 16-bit Windows language identifiers
// (primary language in bits 0-9, sublanguage in bits 10-15), the request language from the
// Accept-Language header, and the lookup of localised texts with its fallbacks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "server/core/http.hpp"

namespace VexStr {

using language_id = std::uint16_t;

// A tag the map does not know.
inline constexpr language_id unknown_language = 127;
// A request that names no language.
inline constexpr language_id no_language = 2048;
inline constexpr language_id english_us = 1033;
inline constexpr language_id english = 9;

inline constexpr language_id primary_language(language_id id) {
  return static_cast<language_id>(id & 0x3ff);
}

struct language_tag_pair {
  const char* tag;
  std::uint16_t identifier;
};
inline constexpr std::size_t language_tag_count = 435;
// Generated from data/language_tags.txt; in table order.
extern const std::array<language_tag_pair, language_tag_count> language_tag_pairs;

// Orders tags byte by byte with A-Z folded to a-z; every ASCII punctuation character counts as
// equal to every other and smaller than anything else; a tag that ends first is smaller. So
// "EN_us" finds "en-US".
struct language_tag_less {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept;
};
using language_tag_map = std::map<std::string_view, language_id, language_tag_less>;

// Built once on first use: of a tag listed twice the first identifier counts.
const language_tag_map& language_tag_map_init();
// The entry of a tag, or null.
const language_tag_map::value_type* language_tag_map_find(std::string_view tag);
// The identifier of a tag; unknown_language when the map lacks it.
language_id language_of_tag(std::string_view tag);
// The tag of an identifier, or null when none has it.
const char* language_tag_of(language_id id);

// Whether a request's language value may be looked up and passed on: subtags of 1 to 8
// letters or digits joined by "-" or "_", the first of letters only, 64 characters at most.
bool well_formed_language_tag(std::string_view text);

// The first language range of the highest weight in the header value that names a language;
// no_language when none does.
language_id parse_accept_language(std::string_view header);
// From the request's Accept-Language header ("en" when it has none).
language_id get_request_language(const http::request& r);

// Localised texts: per language identifier, texts by an integer key.
template <class Text>
using localised_table = std::map<language_id, std::map<std::int32_t, Text>>;

// The language of the table that answers a request language: a single language answers all;
// else the language itself, its primary language, the primary language with the default
// sublanguage, English (US), English, the smallest identifier. Raises std::out_of_range
// "resources is empty" for an empty table.
template <class Text>
const std::map<std::int32_t, Text>& localised_language(const localised_table<Text>& table,
                                                       language_id language) {
  if (table.size() == 1) return table.begin()->second;
  if (table.empty()) throw std::out_of_range("resources is empty");
  const unsigned l = language;
  const unsigned primary = l & 0x3ff;
  auto find = [&](unsigned id) { return table.find(static_cast<language_id>(id)); };
  auto it = find(l);
  if (it == table.end() && l >= 0x400) it = find(primary);
  if (it == table.end() && (l < 0x400 || l >= 0x800)) it = find(primary + 0x400);
  if (it == table.end()) it = find(english_us);
  if (it == table.end()) it = find(english);
  if (it == table.end()) it = table.begin();
  return it->second;
}

// The text of the key in the language that answers the request language; a key missing
// there raises std::out_of_range "map::at:  key not found" (no other language is tried).
template <class Text>
const Text& find_localised(const localised_table<Text>& table, language_id language,
                           std::int32_t key) {
  const auto& texts = localised_language(table, language);
  const auto it = texts.find(key);
  if (it == texts.end()) throw std::out_of_range("map::at:  key not found");
  return it->second;
}

// Texts of spelling matches: 0 the rule's name, 1 the message, 2 the category name.
inline constexpr std::int32_t spelling_rule_text = 0;
inline constexpr std::int32_t spelling_message_text = 1;
inline constexpr std::int32_t spelling_category_text = 2;
const std::wstring& find_message_text(language_id language, std::int32_t key);

// A wide text as UTF-8 up to its first NUL, CR LF pairs made LF when asked.
std::string to_utf8(const std::wstring& text, bool normalize_line_ends = false);

}  // namespace VexStr
