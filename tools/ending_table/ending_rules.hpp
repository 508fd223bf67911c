// Learns the ending table of unknown-word guesses from a lexicon: word endings shared by
// many lemmas that reliably give the lemma's ending and the MSD, with the longer endings
// that say otherwise excluded.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ending_table {

// One lemma with its forms: UTF-8 texts and 19-letter MSD strings.
struct lemma_sample {
  std::string lemma;
  std::vector<std::pair<std::string, std::string>> forms;  // form, MSD
  bool induced = false;  // forms found by the paradigm of similar lemmas, not by the analyser
};

struct derive_settings {
  std::size_t min_lemmas = 20;  // an ending is learnt only when this many lemmas have it
  double threshold = 0.5;       // share of an ending's words a guessed reading must fit
  std::size_t max_ending = 6;   // letters; longer endings scored worse on held-out words
  std::size_t max_excluded = 5;
};

// A row of the table in entity text; the MSD's 19th letter is "x".
struct ending_row {
  std::string ending, lemma_ending, msd;
  std::vector<std::string> excluded;
  double share = 0;       // of the ending's words that have this reading
  std::size_t words = 0;  // learnt words with the ending
};

// A word's guesses are the readings its longest learnt ending gives (the ending must be
// shorter than the word). Each reading is written once at the shortest ending from which
// it holds, minus the longer endings where it does not; when more of those than
// `max_excluded` fall under one row, the row moves down to the longer endings that matter
// most, or leaves out the lightest exceptions. Rows come with the most reliable first.
std::vector<ending_row> derive_rows(const std::vector<lemma_sample>& lemmas,
                                    const derive_settings& settings);

}  // namespace ending_table
