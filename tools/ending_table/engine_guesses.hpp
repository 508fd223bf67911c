// Ending rows put to work the way the engine uses the shipped table: an in-memory table
// behind an empty collection, asked through `GuessReadingsByEnding`; and the scores of its
// guesses on words the rows were not learnt from.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/frame/engine_settings.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "tools/ending_table/ending_rules.hpp"

namespace ending_table {

class engine_guesser {
 public:
  explicit engine_guesser(std::vector<ending_row> rows);
  ~engine_guesser();
  engine_guesser(const engine_guesser&) = delete;
  engine_guesser& operator=(const engine_guesser&) = delete;

  // The guesses for an entity-text word, in the engine's order: lemma (entity text) and MSD.
  std::vector<std::pair<std::string, std::string>> guess(const std::string& word);

 private:
  std::vector<ending_row> rows_;
  std::vector<PrEndingEntry> table_;
  std::vector<std::uint8_t> image_;
  lxt::engine_settings settings_;
  lxt::msd_table msds_;
  std::unique_ptr<PrZbirka2SLSL> collection_;
};

struct pos_scores {
  std::size_t guesses = 0, right = 0, readings = 0;  // by the MSD's first letter
};

struct guess_scores {
  std::size_t words = 0;               // unknown words asked
  std::size_t guessed_words = 0;       // words with at least one guess
  std::size_t guesses = 0, right = 0;  // guesses, and those with the right lemma and MSD
  std::size_t readings = 0;            // readings the words have
  std::size_t right_lemma = 0;         // guesses whose lemma is right
  std::size_t repeated = 0;            // guesses a word got twice (counted once above)
  std::map<char, pos_scores> by_pos;
  double precision() const {
    return guesses ? static_cast<double>(right) / static_cast<double>(guesses) : 0;
  }
  double recall() const {
    return readings ? static_cast<double>(right) / static_cast<double>(readings) : 0;
  }
};

// Scores the guesses for the forms of `lemmas` that are not in `known` (UTF-8 forms).
guess_scores score_guesses(engine_guesser& guesser, const std::vector<lemma_sample>& lemmas,
                           const std::unordered_set<std::string>& known);

}  // namespace ending_table
