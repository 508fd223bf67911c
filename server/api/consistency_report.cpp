/*
 * Decodes consistency lines into a PrRazlikeBesedila and lets it write one JSON block for each
 * dimension of variation. The block for person names is built here: records are grouped by exact
 * name text, an index of shortened words finds names that might be spellings of each other, and
 * SameVariant decides. All blocks go into one string that may still hold entity references, so a
 * last pass through the JSON reader must follow to turn them into UTF-8. The endpoint at the end
 * wraps the result in an HTTP answer.
 */
#include "server/api/consistency_report.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_differences.hpp"
#include "server/api/controller.hpp"
#include "vantil/json/escape.hpp"
#include "vantil/json/reader.hpp"

namespace VexStr {

namespace {

// The persons of the names block: one per distinct name text of the person-name records.
struct person {
  std::string name;
  // Views into name, valid only while this person stays where it is in memory.
  std::vector<std::string_view> words;
  std::string key;
  std::vector<int> records;
};

// Words of a name split at the given separators; words that begin with "(" are left out.
std::vector<std::string_view> name_words(std::string_view name, std::string_view separators) {
  std::vector<std::string_view> out;
  // Doubled separators give empty pieces, which are dropped: "Jaka (st.)  Novak" split at blanks
  // gives "Jaka" and "Novak". At i == name.size() the piece is empty and i moves past the end, so
  // an empty name ends the loop too.
  for (std::size_t i = 0; i <= name.size();) {
    const std::size_t end = std::min(name.find_first_of(separators, i), name.size());
    if (end > i && name[i] != '(') out.push_back(name.substr(i, end - i));
    i = end + 1;
  }
  return out;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 are where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string normalised_key(std::string_view name) {
  std::string key;
  // The closing \x01 keeps word borders in the key: "Ana-Marija" and "ana marija" both give
  // "ana\x01marija\x01", while "Anamarija" gives another key.
  for (std::string_view w : name_words(name, " -")) key += lower(w) + '\x01';
  return key;
}

void add_sample(std::vector<int>& list, int index) {
  // Looking at the last entry is enough to keep out duplicates because the persons are added in
  // ascending order.
  if (list.empty() || list.back() != index) list.push_back(index);
}

void write_string(std::string& out, std::string_view text) {
  out += '"';
  vantil::json_escape(out, text.data(), text.size());
  out += '"';
}

void write_names_block(std::string& out, const PrRazlikeBesedila& d) {
  std::vector<person> persons;
  std::map<std::string, std::size_t, std::less<>> by_name;
  for (int i = 0; i < d.count(); ++i) {
    const char* text = d.text(i);
    if (d.kind(i) != variant_kind::person_name || !text || !*text) continue;
    auto [it, fresh] = by_name.try_emplace(text, persons.size());
    if (fresh) persons.push_back(person{text, {}, {}, {}});
    persons[it->second].records.push_back(i);
  }
  if (persons.empty()) return;

  // Words that differ by one character meet under a common form, which avoids comparing every pair
  // of names: "dominik" without its first "i" is "domnik", the full word of another person, and
  // "jaka" and "jana" meet at "jaa".
  std::unordered_map<std::string, std::vector<int>> variants, names;
  for (std::size_t p = 0; p < persons.size(); ++p) {
    person& who = persons[p];
    // Done only after the first loop has added every person: a growing vector moves its strings,
    // and views into short ones would then dangle.
    who.words = name_words(who.name, " ");
    who.key = normalised_key(who.name);
    add_sample(names[who.key], static_cast<int>(p));
    for (std::string_view w : who.words) {
      const std::string word = lower(w);
      add_sample(variants[word], static_cast<int>(p));
      // Each form with one character (a byte, or an entity reference with its marks) removed.
      for (std::size_t at = 0; at < word.size();) {
        // At least 1, so that the loop always advances; the min in the next statement keeps substr
        // from throwing when a length reaches past the end of the word.
        const std::size_t length =
            static_cast<std::size_t>(std::max(1, CharLength(word.c_str() + at)));
        add_sample(variants[word.substr(0, at) + word.substr(std::min(word.size(), at + length))],
                   static_cast<int>(p));
        at += length;
      }
    }
  }

  // Two persons can share many lists, so each pair is remembered and compared once.
  std::set<std::pair<int, int>> tested;
  std::vector<std::pair<int, int>> kept;
  auto group = [&](int p) {
    const person& who = persons[static_cast<std::size_t>(p)];
    return PrRazlikeBesedila::SampleGroup{who.name, who.words, who.key};
  };
  auto test_lists = [&](const std::unordered_map<std::string, std::vector<int>>& map) {
    for (const auto& [text, list] : map)
      for (std::size_t a = 0; a < list.size(); ++a)
        for (std::size_t b = a + 1; b < list.size(); ++b) {
          if (list[a] == list[b]) continue;
          const std::pair pair{std::min(list[a], list[b]), std::max(list[a], list[b])};
          if (tested.insert(pair).second &&
              PrRazlikeBesedila::SameVariant(group(pair.first), group(pair.second)))
            kept.push_back(pair);
        }
  };
  test_lists(variants);
  // Finds pairs the word index misses: "Ana-Marija" is one word there and "Ana Marija" two, but
  // their keys are equal.
  test_lists(names);
  // The maps are walked in no defined order; sorting makes the warnings follow the order in which
  // names first appeared.
  std::sort(kept.begin(), kept.end());

  // A closing brace means an earlier block was written and needs a comma; otherwise the text still
  // ends with the opening bracket of the list.
  if (out.back() == '}') out += ',';
  out += R"({"type":"osebe","warning":)";
  out += kept.empty() ? "false" : "true";
  out += R"(,"variant":[)";
  for (std::size_t p = 0; p < persons.size(); ++p) {
    if (p) out += ',';
    out += R"({"name":)";
    write_string(out, persons[p].name);
    out += R"(,"samples":[)";
    for (std::size_t k = 0; k < persons[p].records.size(); ++k) {
      const int i = persons[p].records[k];
      if (k) out += ',';
      out += R"({"paragraph":)" + std::to_string(d.paragraph(i)) + R"(,"word":)" +
             std::to_string(d.word(i)) + R"(,"length":)" + std::to_string(d.length(i)) + '}';
    }
    out += "]}";
  }
  out += R"(],"warnings":[)";
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (k) out += ',';
    out += R"({"name1":)";
    write_string(out, persons[static_cast<std::size_t>(kept[k].first)].name);
    out += R"(,"name2":)";
    write_string(out, persons[static_cast<std::size_t>(kept[k].second)].name);
    out += '}';
  }
  out += "]}";
}

}  // namespace

std::string consistency_report(std::string_view consistency_lines) {
  PrRazlikeBesedila d;
  // One bad line fails the whole report; nothing partial is returned.
  if (d.AddConsistencyText(consistency_lines) != 0)
    throw std::runtime_error("failed to decode consistency data");

  std::string report = R"({"block":[)";
  d.WriteVariantsJson(report, "koli", "skupaj", variant_kind::koli_together, "narazen",
                      variant_kind::koli_apart);
  d.WriteVariantsJson(report, "druga mo&scaron;ka sklanjatev", "mo&scaron;ka",
                      variant_kind::masculine_a, "&zcaron;enska", variant_kind::feminine_a);
  d.WriteVariantsJson(report, "tikanje/vikanje", "tikanje", variant_kind::informal, "vikanje",
                      variant_kind::formal);
  d.WriteVariantsJson(report, "oseba", "prva", variant_kind::first_person, "druga",
                      variant_kind::second_person, "tretja", variant_kind::third_person);
  d.WriteVariantsJson(report, "rasel/rastel", "rasel", variant_kind::rasel, "rastel",
                      variant_kind::rastel);
  write_names_block(report, d);
  report += "]}";

  // Entity-encoded strings become UTF-8.
  vantil::json::reader reader(report.c_str(), 0, report.size());
  // Turns "mo&scaron;ka" into "moška" in labels and caller texts alike.
  vantil::json::string_context context;
  reader.read_document(context);
  return std::move(reader.output);
}

namespace RivivoroZodo {

http::response ApiController::postConsistencyReport(const http::request& r, http::exchange&) {
  http::response answer;
  answer.headers.add("Content-Type", "application/json");
  answer.body = consistency_report(r.body);
  return answer;
}

}  // namespace RivivoroZodo

}  // namespace VexStr
