/*
 * Turns language tags into identifiers and back, picks a request's language from its
 * Accept-Language header and supplies localised message texts. Two maps are built from
 * language_tag_pairs on first use, one per direction, and stay unchanged afterwards, so threads
 * can read them without a lock. The header's ranges are ordered by weight, and the tag that wins
 * is looked up in the tag map, whose ordering ignores case and the kind of punctuation.
 */
#include "server/api/language.hpp"

#include <algorithm>
#include <mutex>
#include <vector>

#include "server/api/form.hpp"
#include "vantil/charset.hpp"
#include "vantil/parser/http_header.hpp"

namespace VexStr {

namespace {

bool is_punctuation(unsigned char c) {
  return (c >= 0x21 && c <= 0x2f) || (c >= 0x3a && c <= 0x40) || (c >= 0x5b && c <= 0x60) ||
         (c >= 0x7b && c <= 0x7e);
}

// Punctuation sorts as one character below every other.
int tag_rank(unsigned char c) {
  // As an int, -1 stays below even a NUL byte, so "en-US" sorts before "ena".
  if (is_punctuation(c)) return -1;
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

using identifier_map = std::map<language_id, const char*>;

const identifier_map& identifier_map_init() {
  static const identifier_map map = [] {
    identifier_map m;
    // Where several tags share an identifier, emplace keeps the one listed first, and that is the
    // tag language_tag_of returns.
    for (const auto& pair : language_tag_pairs) m.emplace(pair.identifier, pair.tag);
    return m;
  }();
  return map;
}

bool is_header_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

struct weighted_tag {
  std::string tag;  // empty for "*"
  float weight;
};

}  // namespace

bool language_tag_less::operator()(std::string_view a, std::string_view b) const noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int x = tag_rank(static_cast<unsigned char>(a[i]));
    const int y = tag_rank(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

const language_tag_map& language_tag_map_init() {
  static const language_tag_map map = [] {
    language_tag_map m;
    // emplace keeps the first identifier of a tag listed twice.
    for (const auto& pair : language_tag_pairs) m.emplace(pair.tag, pair.identifier);
    return m;
  }();
  return map;
}

// The pointer stays valid until the program's static objects are destroyed, because the map is
// static and never modified.
const language_tag_map::value_type* language_tag_map_find(std::string_view tag) {
  const language_tag_map& map = language_tag_map_init();
  const auto it = map.find(tag);
  return it == map.end() ? nullptr : &*it;
}

language_id language_of_tag(std::string_view tag) {
  const auto* entry = language_tag_map_find(tag);
  return entry ? entry->second : unknown_language;
}

bool well_formed_language_tag(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  // Length of the current subtag. It is incremented inside the condition below, and only for a
  // permitted character, so a ninth one fails the test and ends in the refusal. "sl-1994" passes;
  // "1a", "en--US" and "-en" do not.
  std::size_t subtag = 0;
  bool first = true;
  for (const char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c == '-' || c == '_') {
      if (subtag == 0) return false;
      subtag = 0;
      first = false;
    } else if ((letter || (!first && c >= '0' && c <= '9')) && ++subtag <= 8) {
    } else {
      return false;
    }
  }
  // Refuses a separator at the end, as in "en-".
  return subtag > 0;
}

const char* language_tag_of(language_id id) {
  const identifier_map& map = identifier_map_init();
  const auto it = map.find(id);
  return it == map.end() ? nullptr : it->second;
}

language_id parse_accept_language(std::string_view header) {
  // System locale names ("sl_SI") are read as tags: the map treats "_" as "-" anyway.
  std::string text(header);
  std::replace(text.begin(), text.end(), '_', '-');

  std::vector<weighted_tag> items;
  vantil::parser::http_weighted_value<vantil::parser::http_language, vantil::parser::http_asterisk>
      item;
  std::size_t pos = 0;
  for (;;) {
    while (pos < text.size() && is_header_space(text[pos])) ++pos;
    // Empty list elements are skipped, so "en,,sl" yields two items.
    if (pos < text.size() && text[pos] == ',') {
      ++pos;
      continue;
    }
    // Text that does not parse ends the reading, but the items found before it still count.
    if (pos >= text.size() || !item.match(text.c_str(), pos, text.size(), 0)) break;
    weighted_tag t{item.value.matched()
                       ? text.substr(item.value.interval.start, item.value.interval.length())
                       : "",
                   item.weight.value};
    // After every item of greater or equal weight.
    const auto at = std::find_if(items.begin(), items.end(),
                                 [&](const weighted_tag& x) { return x.weight < t.weight; });
    // Inserting after equal weights keeps header order among them: "de;q=0.5,sl;q=0.9,en;q=0.9" is
    // held as sl, en, de, and sl is chosen.
    items.insert(at, std::move(t));
    pos = item.interval.end;
  }
  // The first named tag decides even if the map lacks it: the result is then unknown_language, and
  // tags of lower weight are not tried.
  for (const weighted_tag& t : items)
    if (!t.tag.empty()) return language_of_tag(t.tag);
  return no_language;
}

// A missing header counts as "en", but one that is present and empty gives no_language.
language_id get_request_language(const http::request& r) {
  const std::string* header = r.headers.find("Accept-Language");
  return parse_accept_language(header ? std::string_view(*header) : std::string_view("en"));
}

// With a single language in the table, every request language gets these texts; the fallback chain
// would matter only once a second is added. A key other than the three listed raises
// std::out_of_range.
const std::wstring& find_message_text(language_id language, std::int32_t key) {
  static const localised_table<std::wstring> texts = {
      {1060,
       {{spelling_rule_text, L"Črkovanje"},
        {spelling_message_text,
         L"Ta beseda bi lahko bila zatipkana. Možno pa je tudi, da je črkovalnik le še ne pozna in "
         L"zato predlaga "
         L"podobno besedo."},
        {spelling_category_text, L"Mogoče zatipkana"}}},
  };
  return find_localised(texts, language, key);
}

// Each thread keeps its own encoder, so it is reused between calls without locking. Line ends can
// be handled after encoding because CR and LF bytes never occur inside a multi-byte UTF-8
// sequence.
std::string to_utf8(const std::wstring& text, bool normalize_line_ends) {
  thread_local vantil::charset_encoder<wchar_t, char> encoder(vantil::charset_id::utf8);
  std::string out = encoder.convert(text.c_str(), text.size());
  if (normalize_line_ends) normalize_crlf(out);
  return out;
}

}  // namespace VexStr
