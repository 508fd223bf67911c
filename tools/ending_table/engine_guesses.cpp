/*
 * Hands ending rows to the engine as a null-terminated table of C strings, and measures its
 * guesses against a lexicon's readings. The constructor sets up one engine object over an empty
 * collection; `guess` queries it word by word, and `score_guesses` sums the results. The table
 * points into the strings of `rows_`, so these must stay unchanged while the guesser lives.
 */
#include "tools/ending_table/engine_guesses.hpp"

#include <set>
#include <stdexcept>

#include "tools/collection_writer/collection_writer.hpp"
#include "tools/data_compiler/text.hpp"
#include "vantil/stream/memory_file.hpp"

namespace ending_table {

namespace dc = data_compiler;

engine_guesser::engine_guesser(std::vector<ending_row> rows) : rows_(std::move(rows)) {
  // Walks the member by reference: the parameter is already moved from, and pointers into a copy
  // would dangle.
  for (const auto& r : rows_) {
    if (r.excluded.size() > 5) throw std::invalid_argument("more than five excluded endings");
    PrEndingEntry e{r.ending.c_str(), r.lemma_ending.c_str(), r.msd.c_str(), nullptr, {}, 0};
    for (std::size_t i = 0; i < r.excluded.size(); ++i) e.excluded[i] = r.excluded[i].c_str();
    table_.push_back(e);
  }
  table_.push_back(PrEndingEntry{nullptr, nullptr, nullptr, nullptr, {}, 0});
  image_ = collection_writer::build(collection_writer::collection{});
  settings_.option_bits = lxt::front_option_bits;
  vantil::stream::memory_file file(image_.data(), image_.size());
  lxt::collection::LoadMsdSection(file, msds_);
  // Receives pointers to members declared before `collection_`, which are therefore destroyed
  // after it.
  collection_ = std::make_unique<PrZbirka2SLSL>(&settings_, image_.data(), image_.size(),
                                                table_.data(), nullptr);
  collection_->AttachMsdTable(&msds_);
  collection_->ResolveEndingMsds();
  if (collection_->state() != 0)
    throw std::runtime_error("the guessing collection cannot be opened");
}

engine_guesser::~engine_guesser() = default;

std::vector<std::pair<std::string, std::string>> engine_guesser::guess(const std::string& word) {
  std::vector<PrReading> found(table_.size());
  const int n = collection_->GuessReadingsByEnding(word.c_str(), found.data(),
                                                   static_cast<int>(found.size()));
  std::vector<std::pair<std::string, std::string>> out;
  for (int i = 0; i < n; ++i) {
    const PrReading& r = found[static_cast<std::size_t>(i)];
    const char* lemma = collection_->LemmaOf(r.entry, word.c_str(), -1, 0);
    out.emplace_back(lemma ? lemma : "", collection_->MsdString(r.msd));
  }
  return out;
}

guess_scores score_guesses(engine_guesser& guesser, const std::vector<lemma_sample>& lemmas,
                           const std::unordered_set<std::string>& known) {
  // Readings compared as lemma and the first 18 MSD letters.
  std::map<std::string, std::set<std::pair<std::string, std::string>>> words;
  for (const auto& l : lemmas) {
    const std::string lemma = dc::to_entity(l.lemma);
    for (const auto& [form, msd] : l.forms) {
      // `known` holds UTF-8 forms, so it is asked before the conversion to entity text. The
      // nineteenth letter is cut because learnt rows carry `x` there. A form shared by several
      // lemmas becomes one word with all their readings.
      if (!known.contains(form)) words[dc::to_entity(form)].emplace(lemma, msd.substr(0, 18));
    }
  }
  guess_scores s;
  for (const auto& [word, readings] : words) {
    ++s.words;
    s.readings += readings.size();
    for (const auto& r : readings) ++s.by_pos[r.second[0]].readings;
    std::set<std::pair<std::string, std::string>> guesses;
    // Adds 1 when the pair is already in the set: three guesses, two of them equal, give 2 in
    // `guesses` and 1 in `repeated`.
    for (const auto& [lemma, msd] : guesser.guess(word))
      s.repeated += !guesses.emplace(lemma, msd.substr(0, 18)).second;
    if (!guesses.empty()) ++s.guessed_words;
    s.guesses += guesses.size();
    std::set<std::string> lemmas_of_word;
    for (const auto& r : readings) lemmas_of_word.insert(r.first);
    for (const auto& g : guesses) {
      // Counted under the guessed letter, while readings count under the true one: an `S` guess
      // for a word with only a `G` reading raises `S` guesses and `G` readings.
      pos_scores& p = s.by_pos[g.second[0]];
      ++p.guesses;
      if (readings.contains(g)) {
        ++s.right;
        ++p.right;
      }
      if (lemmas_of_word.contains(g.first)) ++s.right_lemma;
    }
  }
  return s;
}

}  // namespace ending_table
