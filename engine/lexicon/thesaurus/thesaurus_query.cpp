// The synonym query: the query word's key text and case class, the entries found directly and
// through the ending rules, and the meanings parsed from their decoded text.
#include <algorithm>
#include <cctype>
#include <map>
#include <cstdlib>
#include <locale>
#include <stdexcept>

#include "engine/lexicon/thesaurus/thesaurus.hpp"
#include "vantil/charset.hpp"
#include "vantil/sl_ctype.hpp"

namespace lxt {

namespace {

constexpr std::size_t longest_query = 254;
constexpr std::size_t most_entries = 50;
constexpr std::size_t decoded_entry_limit = 2008;

// Case classes of the query word.
constexpr unsigned class_lower = 0x01;
// Bits 0x08 and 0x10 carry the capitals, and restore_case reads just these two: 0x08 alone
// capitalises the first letter, 0x10 alone the whole text, while both together (mixed) or neither
// leave the stored spelling.
constexpr unsigned class_capitalised = 0x09;
constexpr unsigned class_capitals = 0x11;
constexpr unsigned class_mixed = 0x19;
constexpr unsigned class_digits = 0x20;
constexpr unsigned class_address = 0x41;

bool is_dash(char16_t c) { return c == u'-' || (c >= 0x2011 && c <= 0x2015) || c == 0x2212; }

bool is_leading_noise(char16_t c) {
  if (c == u'\n' || c == u'\v' || c == u'\r' || is_dash(c) || vantil::sl_iscntrl(c)) return true;
  const auto& ctype = std::use_facet<std::ctype<char16_t>>(thesaurus_locale());
  return ctype.is(std::ctype_base::punct | std::ctype_base::space | std::ctype_base::cntrl, c);
}

bool letter_or_digit(char16_t c) { return vantil::sl_isword(c) || vantil::sl_isdigit(c); }

struct query_key {
  std::u16string text;
  unsigned case_class = class_lower;
};

// A web or e-mail address is looked up as written; empty when the text is none.
std::u16string address_key(std::u16string_view s) {
  std::u16string out;
  int dots = 0, ats = 0;
  bool http = false, letter = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    const char16_t next = i + 1 < s.size() ? s[i + 1] : 0;
    if (vantil::sl_iscntrl(c)) continue;
    if (letter_or_digit(c)) {
      letter = letter || vantil::sl_isalpha(c);
    } else if (c == u'.') {
      // A dot must be followed by a letter or digit, so an ellipsis or "a..b" makes the whole text
      // no address.
      if (!letter_or_digit(next)) return {};
      ++dots;
    } else if (c == u'/' || c == u'\\') {
      const bool last = i + 1 == s.size();
      const bool after_colon = !out.empty() && out.back() == u':' && next == c;
      if (!last && !after_colon && !letter_or_digit(next)) return {};
    } else if (c == u'@') {
      if (++ats > 1) return {};
    } else if (c == u':') {
      std::u16string lower;
      for (char16_t u : out.substr(out.size() < 4 ? 0 : out.size() - 4))
        lower += u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + 32) : u;
      if (lower != u"http") return {};
      http = true;
    } else {
      break;
    }
    out += c;
  }
  return (dots > 0 || http) && letter ? out : std::u16string();
}

// The address test comes before the word loop, because that loop stops at the first dot or slash
// and would keep only "www" of an address. Empty text in the result means there is nothing to look
// up.
query_key make_key(std::u16string_view word) {
  word = word.substr(0, std::min(word.size(), longest_query));
  std::size_t start = 0;
  while (start < word.size() && is_leading_noise(word[start])) ++start;
  word.remove_prefix(start);
  query_key key;
  if (word.empty()) return key;
  if (auto address = address_key(word); !address.empty()) {
    key.text = std::move(address);
    key.case_class = class_address;
    return key;
  }
  for (char16_t c : word) {
    if (vantil::sl_iscntrl(c)) continue;
    if (!letter_or_digit(c)) break;
    key.text += c;
  }
  if (key.text.empty()) return key;
  const char16_t first = key.text.front();
  bool later_upper = false, later_lower = false, digits = true;
  for (std::size_t i = 0; i < key.text.size(); ++i) {
    digits = digits && vantil::sl_isdigit(key.text[i]);
    if (i == 0) continue;
    later_upper = later_upper || vantil::sl_isupper(key.text[i]);
    later_lower = later_lower || vantil::sl_islower(key.text[i]);
  }
  // Examples: "voda" is lower, "Voda" capitalised, "VODA" capitals, "vOdA" mixed. The test for a
  // capitalised word comes before the one for capitals, so a lone "V" counts as capitalised.
  if (vantil::sl_islower(first) && !later_upper) {
    key.case_class = class_lower;
  } else if (vantil::sl_isupper(first) && !later_upper) {
    key.case_class = class_capitalised;
  } else if ((vantil::sl_isupper(first) || first == u'\'' || first == 0x2019) && !later_lower) {
    key.case_class = class_capitals;
  } else {
    key.case_class = class_mixed;
  }
  if (digits) key.case_class |= class_digits;
  return key;
}

std::u16string from_cp1250(const std::string& text) {
  std::u16string out(text.size() + 1, u'\0');
  vantil::cp1250_to_utf16(text.c_str(), out.data());
  out.resize(out.find(u'\0'));
  return out;
}

// The word's case on a stored text: capitals for a word in capitals, a capital first letter
// for a capitalised word; any other word keeps the thesaurus's spelling.
void restore_case(std::u16string& text, unsigned case_class) {
  if ((case_class & 0x18) == 0x10) {
    to_upper_utf16(text.data(), std::min<std::size_t>(text.size(), 255));
  } else if ((case_class & 0x18) == 0x08 && !text.empty()) {
    to_upper_utf16(text.data(), 1);
  }
}

// Category of the meaning that a header byte opens, or -1 for none, since 0 is a category itself.
// The byte '5' is left out because parse_entry drops what follows it.
int header_category(unsigned char b) {
  switch (b) {
    case '0':
      return 0;
    case '1':
      return 3;
    case '2':
      return 2;
    case '3':
      return 1;
    case '6':
      return 4;
    case '7':
      return 5;
    case '8':
      return 6;
    case '9':
      return 7;
    case 0x8E:
      return 8;
    default:
      return -1;
  }
}

bool is_digit_byte(unsigned char b) { return b >= '0' && b <= '9'; }

// Reads one term from text[i] on; i ends past the byte that stopped it.
std::string read_term(const std::string& text, std::size_t& i) {
  std::string out;
  auto at = [&](std::size_t k) -> unsigned char {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
  };
  for (; at(i) != 0 && at(i) != ' ' && at(i) != '\n' && !is_digit_byte(at(i)); ++i)
    out += at(i) == '_' ? ' ' : text[i];
  // A digit cuts the term: it and the two bytes after it are skipped, and a part that then starts
  // with an underscore is joined on. "ab1xy_cd " gives "ab cd".
  if (is_digit_byte(at(i))) {
    i += 3;
    if (at(i) == '_')
      for (; at(i) != 0 && at(i) != ' ' && at(i) != '\n'; ++i) out += at(i) == '_' ? ' ' : text[i];
  }
  // Passing the stop byte also makes every call advance i, even for an empty term, so
  // parse_entry's loop ends.
  ++i;
  return out;
}

std::u16string stored_text(const std::string& cp1250, std::size_t room, unsigned case_class) {
  std::u16string text = from_cp1250(cp1250);
  if (text.size() >= room) text.resize(room - 1);
  restore_case(text, case_class);
  return text;
}

// The meanings of one decoded entry.
void parse_entry(const std::string& text, unsigned case_class,
                 std::vector<synonym_meaning>& meanings) {
  enum class state { header_expected, in_meaning, dropping };
  state s = state::header_expected;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // A style mark is two bytes, and the style byte must be passed with it or it would be read as
    // the start of a term.
    if (b == 0xFF) {
      i += 2;
      continue;
    }
    if (b == '\r') {
      ++i;
      continue;
    }
    if (b == 0 || b == '\n') break;
    if (const int category = header_category(b); category >= 0) {
      ++i;
      synonym_meaning m;
      m.category = static_cast<std::uint32_t>(category);
      m.headword = stored_text(read_term(text, i), longest_synonym_headword, case_class);
      meanings.push_back(std::move(m));
      s = state::in_meaning;
      continue;
    }
    // Text before the first header and any section opened by '5' are dropped until the next header
    // byte.
    if (b == '5' || s == state::header_expected) {
      i += b == '5' ? 2 : 1;
      s = state::dropping;
      continue;
    }
    std::u16string term = stored_text(read_term(text, i), longest_synonym_term, case_class);
    // An empty text would end the meaning's list: it is no term.
    if (s == state::in_meaning && !term.empty()) meanings.back().terms.push_back(std::move(term));
  }
}

template <class F>
void for_each_rule(const std::string& rules, F&& f) {
  // Views into `rules`, which outlives them.
  const std::string_view body = std::string_view(rules).substr(0, rules.find('$'));
  // Groups count from 1, and a slash counts even after an empty group: "a:a e:a//u:" calls f with
  // (1, "a:a"), (1, "e:a") and (3, "u:").
  std::size_t group = 1;
  for (std::size_t i = 0; i <= body.size();) {
    const std::size_t end = std::min(body.find_first_of(" /", i), body.size());
    if (end > i) f(group, body.substr(i, end - i));
    if (end < body.size() && body[end] == '/') ++group;
    i = end + 1;
  }
}

}  // namespace

std::vector<long> thesaurus_lookup(const std::string& rules, const std::string& word) {
  auto find = [](const std::string& text) {
    std::vector<unsigned char> key(text.size() + 1);
    thes_map_chars(text.c_str(), key.data());
    return key[0] ? thes_find(key.data()) : -1;
  };
  std::vector<long> found;
  auto add = [&](long at) {
    if (at >= 0 && found.size() < most_entries &&
        std::find(found.begin(), found.end(), at) == found.end())
      found.push_back(at);
  };
  // The word itself goes first and is taken whatever its group; the group test below applies to
  // candidates made by rules.
  add(find(word));

  // The rules by group ("/" separated, the first is 1), and the number of "/".
  std::vector<std::vector<std::string_view>> groups(1);
  for_each_rule(rules, [&](std::size_t g, std::string_view rule) {
    groups.resize(std::max(groups.size(), g + 1));
    groups[g].push_back(rule);
  });
  const std::size_t group_count =
      static_cast<std::size_t>(std::count(rules.begin(), rules.end(), '/'));
  // Two rules match when they differ only in ':' against ';'. A rule written "e;a" builds no
  // candidate in the loop below, having no ':', but it can let entries of its group accept another
  // group's "e:a".
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const bool separators = (a[i] == ':' || a[i] == ';') && (b[i] == ':' || b[i] == ';');
      if (a[i] != b[i] && !separators) return false;
    }
    return true;
  };
  // Many groups share a rule: each candidate is looked up once (offset, its group).
  std::map<std::string, std::pair<long, long>> candidates;
  // "vode" with rule "e:a" of group 1 becomes "voda", which is kept if that entry's field 2 reads
  // 1 or, within the bounds below, if the entry's own group lists the same rule.
  for (std::size_t g = 1; g < groups.size(); ++g) {
    for (std::string_view rule : groups[g]) {
      const auto colon = rule.find(':');
      if (colon == std::string_view::npos) continue;
      const std::string_view suffix = rule.substr(0, colon);
      if (suffix.size() > word.size() ||
          word.compare(word.size() - suffix.size(), suffix.size(), suffix) != 0)
        continue;
      const std::string candidate =
          word.substr(0, word.size() - suffix.size()) + std::string(rule.substr(colon + 1));
      auto [it, fresh] = candidates.try_emplace(candidate, -1, 0);
      if (fresh && (it->second.first = find(candidate)) >= 0) {
        char text[512];
        thes_read_entry(it->second.first, text);
        // Empty or non-numeric text gives 0, so entries in group 0 are reached by direct lookup
        // only.
        it->second.second = std::atol(text);
      }
      const auto [at, n] = it->second;
      if (at < 0 || n <= 0) continue;
      const auto own = static_cast<std::size_t>(n);
      bool accepted = own == g;
      // A group shares its rules this way only when its number is below the count of slashes; the
      // second bound keeps the index inside groups, which holds no slots for trailing groups
      // without rules.
      if (!accepted && own < group_count && own < groups.size())
        for (std::string_view r : groups[own]) accepted = accepted || same(r, rule);
      if (accepted) add(at);
    }
  }
  return found;
}

// Builds the key text and case class first, then collects entry offsets, then parses each decoded
// entry. The handle is checked before meanings is cleared, so a query refused there keeps the
// earlier result.
void thesaurus::get_synonyms() {
  if (!handle || handle->tag != thesaurus_tag)
    throw thesaurus_argument_error("not a thesaurus handle");
  if (!handle->opened) throw std::runtime_error("failed to get synonyms");
  meanings.clear();
  const query_key key = make_key(word);
  if (key.text.empty() || (key.case_class & class_digits)) return;

  // One query moves the shared file from entry to entry: no other may move it meanwhile.
  auto guard = lock_thesaurus();
  // Checked under the lock, since another thread could close the shared file before it is taken.
  if (!thes_is_open()) throw std::runtime_error("failed to get synonyms");
  const std::string cp1250 = utf16_to_cp1250(key.text);
  // The newline is the end mark on which parse_entry stops. A reference cycle raises out of this
  // loop and leaves the meanings of the entries already parsed.
  for (long offset : thesaurus_lookup(thesaurus_cross_references(), cp1250))
    parse_entry(thes_decode_entry(offset, decoded_entry_limit) + '\n', key.case_class, meanings);
}

}  // namespace lxt
