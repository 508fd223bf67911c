// A scorer over a small collection written by the collection writer: named lexemes with
// their property letters, values and relations, found again by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/lexicon/collection/collection_test_support.hpp"

namespace scorer_test {

namespace cw = collection_writer;

struct lexeme_spec {
  std::string name;
  char letter = 'n';
  std::uint32_t value2 = 0;
  std::vector<std::pair<std::uint32_t, std::string>> relations = {};  // kind, lexeme name
};

inline cw::collection Lexicon(const std::vector<lexeme_spec>& specs) {
  cw::collection d;
  const auto index = [&specs](const std::string& name) {
    for (std::size_t i = 0; i < specs.size(); ++i)
      if (specs[i].name == name) return i;
    ADD_FAILURE() << "no lexeme " << name;
    return std::size_t{0};
  };
  for (const lexeme_spec& s : specs) {
    cw::lexeme x;
    x.name = s.name;
    x.letter = s.letter;
    x.second = cw::code::number(s.value2);
    for (const auto& [kind, target] : s.relations)
      x.relations.emplace_back(cw::code::number(kind), cw::code::lexeme(index(target)));
    d.lexemes.push_back(std::move(x));
  }
  return d;
}

// An analysis object and its scorer over such a collection.
struct scorer_over {
  collection_test::opened_ptr collection;
  PrAnalizaSL analysis;
  PrAnalizaOcenjevalnik scorer;

  explicit scorer_over(const std::vector<lexeme_spec>& specs)
      : collection(collection_test::Open(Lexicon(specs))),
        analysis(collection.operator->()),
        scorer(&analysis) {}

  std::uint32_t Code(const std::string& name) { return collection->FindMeaning(name.c_str()); }
  std::string Hex(const std::string& name) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(Code(name)));
    return text;
  }
  // Replaces every "<name>" of `pattern` by the lexeme's code in hexadecimal.
  std::string Text(std::string pattern) {
    for (std::size_t open = pattern.find('<'); open != std::string::npos;
         open = pattern.find('<', open)) {
      const std::size_t close = pattern.find('>', open);
      const std::string hex = Hex(pattern.substr(open + 1, close - open - 1));
      pattern.replace(open, close - open + 1, hex);
    }
    return pattern;
  }
  // Scores a phrase in a buffer with room for code resolution; the string as left.
  std::int64_t Phrase(std::string& s, int finish = 0) {
    s.resize(5001, '\0');
    const std::int64_t r = scorer.ScorePhrase(s.data(), nullptr, nullptr, nullptr, finish);
    s.resize(std::strlen(s.c_str()));
    return r;
  }
  // Chart item n with this node string (the items before it exist and are empty).
  void Item(int n, const std::string& node, std::int64_t score = 0, int open_nodes = 0,
            int code_list = 0) {
    static constexpr int base = 2000;
    const int offset = base + 1000 * n;
    std::memcpy(analysis.node_pool.data() + offset, node.c_str(), node.size() + 1);
    analysis::ChartItem& it = analysis.chart_items[static_cast<std::size_t>(n)];
    it.nodeOffset = offset;
    it.score = score;
    it.openNodes = static_cast<std::int16_t>(open_nodes);
    it.codeListOffset = static_cast<std::int16_t>(code_list);
    analysis.chart_item_count = std::max(analysis.chart_item_count, n + 1);
    ++analysis.chart_version;  // what was read off the chart is stale
  }
};

}  // namespace scorer_test
