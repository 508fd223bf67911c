#pragma once
// A checker that notes, right before the word pass of every segment, the pending states the
// earlier passes left on each word's readings: the marks are visible even for kinds whose
// reporting family lives elsewhere.
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/checker/checker_test_support.hpp"
#include "engine/orthography/checker/word_pass.hpp"

namespace marks_test {

struct WordMarks {
  std::string word;  // entity text
  std::vector<std::string> msds;
  std::vector<int> states;
};

// `marks` are put on the words first, as the passes or a parse would.
class ProbeChecker : public checker_test::MarkingChecker {
 public:
  ProbeChecker(PrZbirka0* c, std::vector<WordMarks>* out,
               std::vector<checker_test::MarkingChecker::Mark> marks = {})
      : MarkingChecker(c, std::move(marks)), probe_(out) {
    list_ = checker_test::families_with<WordPass>(families, &probe_);
    families = list_;
  }

 private:
  class Probe final : public RuleFamily {
   public:
    explicit Probe(std::vector<WordMarks>* out) : out_(out) {}
    void CheckSegment(PassScope& pass) const override {
      using D = PrPodatkiBesedila;
      const PrPravopisnik1& c = pass.checker;
      const D& a = *pass.block.analysed;
      for (int t = c.firstToken; t < c.firstToken + c.tokenCount; ++t) {
        WordMarks w;
        w.word.assign(pass.block.text + a.token(D::token_start)[t], a.token(D::token_length)[t]);
        const int first = a.token(D::token_first_reading)[t];
        for (int i = 0; i < a.token(D::token_reading_count)[t]; ++i) {
          w.msds.emplace_back(c.MsdOf(a.readings()[first + i]));
          w.states.push_back(c.readingStates[first + i]);
        }
        out_->push_back(std::move(w));
      }
    }

   private:
    std::vector<WordMarks>* out_;
  };
  Probe probe_;
  std::vector<const RuleFamily*> list_;
};

// The words of `utf8` with their readings' states before the word pass.
inline std::vector<WordMarks> marks_of(
    const std::string& utf8, const std::vector<checker_test::MarkingChecker::Mark>& marks = {}) {
  auto words = std::make_shared<std::vector<WordMarks>>();
  checker_test::CoreDataChecker::findings(utf8, [words, marks](PrZbirka0* c) {
    return std::make_unique<ProbeChecker>(c, words.get(), marks);
  });
  return *words;
}

inline std::string dump(const std::vector<WordMarks>& words) {
  std::ostringstream out;
  for (const WordMarks& w : words) {
    out << "  " << w.word << ":";
    for (std::size_t i = 0; i < w.msds.size(); ++i) out << " " << w.msds[i] << "=" << w.states[i];
    out << "\n";
  }
  return out.str();
}

// Whether occurrence `n` (from 1) of `word` has a reading in `state`.
inline bool marked(const std::vector<WordMarks>& words, const std::string& word, int state,
                   int n = 1) {
  for (const WordMarks& w : words) {
    if (w.word != word || --n > 0) continue;
    for (const int s : w.states) {
      if (s == state) return true;
    }
    return false;
  }
  return false;
}

}  // namespace marks_test
