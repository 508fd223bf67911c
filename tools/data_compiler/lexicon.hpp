// The compiler's lexicon: lemmas with their forms and MSD strings, in UTF-8, before they are
// laid out as a collection.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace data_compiler {

struct form_msd {
  std::string form;
  std::string msd;  // 19 letters
};

struct lemma_entry {
  std::string lemma;   // text of the lemma record
  std::string entry;   // the lemma as the entry names it: notes such as " (m)", "'5", "/2base"
  char pos = 0;        // part of speech, the MSD's first letter
  std::string source;  // where its forms come from: the analyser's word class, "hand", "rule", ...
  bool induced = false;
  std::vector<form_msd> forms;
};

class lexicon {
 public:
  // The lemma of (lemma, part of speech, entry text, source), made when new.
  std::size_t lemma_of(const std::string& lemma, char pos, const std::string& entry,
                       const std::string& source);
  // The first lemma of (lemma, part of speech, entry text) whatever its source, or npos.
  std::size_t find(const std::string& lemma, char pos, const std::string& entry) const;
  // The first lemma of (lemma, part of speech), or npos.
  std::size_t find_lemma(const std::string& lemma, char pos) const;

  // Adds a reading; a reading the lemma already has is not added again. False when it was.
  bool add(std::size_t lemma, const std::string& form, const std::string& msd);
  // Forgets the readings of a lemma and what it was filed under; its slot stays empty.
  void clear(std::size_t lemma);

  const std::vector<lemma_entry>& lemmas() const { return lemmas_; }
  lemma_entry& at(std::size_t i) { return lemmas_[i]; }
  std::size_t size() const { return lemmas_.size(); }
  // Rebuilds the reading index after the forms were edited in place.
  void reindex(std::size_t lemma);
  // Drops empty lemmas and moves the lemmas for which `first` holds to the front, keeping
  // the order otherwise.
  template <typename Pred>
  void reorder(Pred first);

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  void rebuild_keys();
  std::vector<lemma_entry> lemmas_;
  std::unordered_map<std::string, std::size_t> by_key_;    // lemma, pos, entry, source
  std::unordered_map<std::string, std::size_t> by_entry_;  // lemma, pos, entry
  std::unordered_map<std::string, std::size_t> by_lemma_;  // lemma, pos
  std::vector<std::unordered_set<std::string>> readings_;  // per lemma: form and MSD
};

template <typename Pred>
void lexicon::reorder(Pred first) {
  std::vector<lemma_entry> front, back;
  for (auto& l : lemmas_) {
    if (l.forms.empty()) continue;
    (first(l) ? front : back).push_back(std::move(l));
  }
  lemmas_ = std::move(front);
  for (auto& l : back) lemmas_.push_back(std::move(l));
  rebuild_keys();
}

}  // namespace data_compiler
