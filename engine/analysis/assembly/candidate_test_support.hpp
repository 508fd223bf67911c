#pragma once
// Test helpers: a sentence of plain tokens whose candidate area is filled by hand.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/phrase_test_support.hpp"

namespace candidate_test {

struct candidate_spec {
  int start;
  int end;
  std::string text;
  std::int64_t score = 0;
  char type = 0;  // 0: the string's kind letter, "c" for a sentence analysis
  std::array<char, 3> flags{};
  int origin = 0;
  int category = 0;
  std::uint32_t flagWord = 0;
};

struct candidate_sentence : phrase_test::parsed_sentence {
  // A sentence of `n` tokens (their texts, "w" when not given), cut into segments at these
  // first tokens.
  void Sentence(int n, std::vector<std::string> texts = {}, std::vector<int> starts = {0}) {
    texts.resize(static_cast<std::size_t>(n), "w");
    std::vector<analysis_test::token_spec> tokens;
    for (const std::string& t : texts) {
      words.push_back(t);
      tokens.push_back({words.back().c_str(),
                        {{"Sozei"}},
                        t == "."               ? 2
                        : t == "-" || t == "," ? 1
                                               : 0});
    }
    Load("", tokens);
    int k = 0;
    for (const int s : starts) {
      if (k > 0) a->segments[static_cast<std::size_t>(k - 1)].end = s;
      a->segments[static_cast<std::size_t>(k)] = analysis::segment_record{};
      a->segments[static_cast<std::size_t>(k)].start = s;
      a->segments[static_cast<std::size_t>(k)].end = n;
      ++k;
    }
    a->segment_count = k;
    a->candidate_count = a->candidate_pool_used = a->candidate_cells_used = 0;
  }

  // Adds a candidate as the collection would; its index.
  int Add(const candidate_spec& s) {
    const int i = a->candidate_count++;
    analysis::Candidate& c = a->candidates[static_cast<std::size_t>(i)];
    c = analysis::Candidate{};
    c.start = s.start;
    c.end = s.end;
    c.type = s.type != 0 ? s.type : s.text.starts_with("(-STC") ? 'c' : At(s.text, 5);
    c.flags = s.flags;
    c.score = s.score;
    c.origin = s.origin;
    c.clause.category = static_cast<std::uint8_t>(s.category);
    c.clause.presenceBits = s.flagWord;
    c.cellOffset = a->candidate_cells_used;
    for (int p = s.start; p <= s.end; ++p) a->AddCandidateCell(-1);
    c.stringOffset = a->candidate_pool_used;
    std::memcpy(a->candidate_pool.data() + a->candidate_pool_used, s.text.c_str(),
                s.text.size() + 1);
    a->candidate_pool_used += static_cast<int>(s.text.size() + 1);
    c.order = c.creation = static_cast<std::uint16_t>(i);
    return i;
  }

  // The sorted index of the candidate created as `created`.
  int Sorted(int created) const { return a->candidates[static_cast<std::size_t>(created)].order; }
  std::string CandidateText(int i) const {
    return a->CandidateString(a->candidates[static_cast<std::size_t>(i)]);
  }
  std::string SentenceString() const {
    return String(out.paragraph(PrPodatkiBesedila::paragraph_analysis)[0]);
  }

  static char At(const std::string& s, std::size_t k) { return k < s.size() ? s[k] : 0; }

  std::deque<std::string> words;  // the token texts, kept in place
};

}  // namespace candidate_test
