#pragma once
// Test helpers of the parse rules: a checker that puts hand-written analysis strings (and link
// codes) on the segments of the analysed block before it checks it, as a full parse would.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/frame/index.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/orthography/checker/checker_test_support.hpp"

namespace parse_test {

// What the test puts on segment `segment`: its analysis string (empty: the analysis's own) and
// its link code (-1: the analysis's own).
struct SegmentParse {
  int segment = 0;
  std::string analysis;
  int link = -1;
};

// The reading a parse chose for a token: the first whose MSD matches `msd` ('.' matches any
// letter; a shorter pattern matches the MSD's beginning). A full parse puts it first.
struct Choice {
  int token = 0;
  std::string msd;
};

class ParsedChecker : public PrPravopisnikSL {
 public:
  // `cuts`: the first tokens of the segments the block's one sentence is laid out in (empty:
  // the analysis's own segments).
  ParsedChecker(PrZbirka0* c, std::vector<SegmentParse> parses, std::vector<int> cuts,
                std::vector<Choice> chosen)
      : PrPravopisnikSL(c),
        parses_(std::move(parses)),
        cuts_(std::move(cuts)),
        chosen_(std::move(chosen)) {}

  PrStageResult Check(const char* text, PrPodatkiBesedila* analysed, PrNapakeBesedila* errors,
                      PrPodatkiBesedila* tagged, const char* ai_text, PrRezalnik* tokenizer,
                      PrOznacevalnik* tagger) override {
    using D = PrPodatkiBesedila;
    if (!cuts_.empty() && analysed->paragraph_count == 1) lay_out(*analysed);
    for (const Choice& c : chosen_) choose(*analysed, c);
    segments.clear();
    for (int g = 0; g < analysed->sentence_count; ++g) {
      segments.emplace_back(analysed->sentence(D::sentence_first_token)[at(g)],
                            analysed->sentence(D::sentence_token_count)[at(g)]);
    }
    for (const SegmentParse& p : parses_) {
      if (p.segment < 0 || p.segment >= analysed->sentence_count) continue;
      if (!p.analysis.empty()) {
        analysed->sentence(D::sentence_analysis)[at(p.segment)] =
            analysed->AddString(expand(p.analysis, *analysed).c_str());
      }
      if (p.link >= 0) analysed->sentence_flags()[at(p.segment)] = static_cast<std::uint8_t>(p.link);
    }
    return PrPravopisnikSL::Check(text, analysed, errors, tagged, ai_text, tokenizer, tagger);
  }

  // The analysis with the codes of the block's words put in: "{@k}" becomes the word leaf
  // opening "{entry;}" and "<@k>" the MSD code "<msd>" of token k's first reading.
  static std::string expand(const std::string& analysis, const PrPodatkiBesedila& a) {
    using D = PrPodatkiBesedila;
    std::string out;
    for (std::size_t i = 0; i < analysis.size(); ++i) {
      const char open = analysis[i];
      if ((open == '{' || open == '<') && i + 1 < analysis.size() && analysis[i + 1] == '@') {
        const std::size_t end = analysis.find(open == '{' ? '}' : '>', i);
        const int t = std::stoi(analysis.substr(i + 2, end - i - 2));
        const PrReading& r = a.readings()[at(a.token(D::token_first_reading)[at(t)])];
        char hex[16];
        if (open == '{') {
          std::snprintf(hex, sizeof hex, "{%x;}", static_cast<unsigned>(r.entry));
        } else {
          std::snprintf(hex, sizeof hex, "<%x>",
                        static_cast<unsigned>(r.msd & ~lxt::msd_switched_off));
        }
        out += hex;
        i = end;
      } else {
        out += open;
      }
    }
    return out;
  }

  // First token and token count of every segment of the last block checked.
  static inline std::vector<std::pair<int, int>> segments;

 private:
  void lay_out(PrPodatkiBesedila& a) const {
    using D = PrPodatkiBesedila;
    const int n = static_cast<int>(cuts_.size());
    while (a.sentence_count < n) {
      if (a.AddSentence() != 0) return;
    }
    a.sentence_count = n;
    for (int g = 0; g < n; ++g) {
      const int end = g + 1 < n ? cuts_[at(g + 1)] : a.token_count;
      a.sentence(D::sentence_first_token)[at(g)] = cuts_[at(g)];
      a.sentence(D::sentence_token_count)[at(g)] = end - cuts_[at(g)];
      a.sentence(D::sentence_analysis)[at(g)] = 0;
      a.sentence(D::sentence_flag)[at(g)] = 0;
      a.sentence_flags()[at(g)] = 0;
    }
    a.paragraph(D::paragraph_first_sentence)[0] = 0;
    a.paragraph(D::paragraph_sentence_count)[0] = n;
  }

  void choose(PrPodatkiBesedila& a, const Choice& c) const {
    using D = PrPodatkiBesedila;
    if (c.token < 0 || c.token >= a.token_count) return;
    const int first = a.token(D::token_first_reading)[at(c.token)];
    for (int i = 0; i < a.token(D::token_reading_count)[at(c.token)]; ++i) {
      const std::string msd = MsdOf(a.readings()[at(first + i)]);
      bool match = msd.size() >= c.msd.size();
      for (std::size_t k = 0; match && k < c.msd.size(); ++k)
        match = c.msd[k] == '.' || c.msd[k] == msd[k];
      if (match) {
        std::swap(a.readings()[at(first)], a.readings()[at(first + i)]);
        return;
      }
    }
  }

  std::vector<SegmentParse> parses_;
  std::vector<int> cuts_;
  std::vector<Choice> chosen_;
};

inline checker_test::checker_factory parsed(std::vector<SegmentParse> parses,
                                            std::vector<int> cuts = {},
                                            std::vector<Choice> chosen = {}) {
  return [parses, cuts, chosen](PrZbirka0* c) {
    return std::make_unique<ParsedChecker>(c, parses, cuts, chosen);
  };
}

inline std::string describe_segments() {
  std::string s;
  for (const auto& [first, count] : ParsedChecker::segments)
    s += "[" + std::to_string(first) + "+" + std::to_string(count) + "]";
  return s;
}

}  // namespace parse_test
