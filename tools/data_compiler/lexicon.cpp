/*
 * Stores lemmas in a vector and finds them through three hash maps of decreasing detail. A lemma's
 * index is its identity: it selects the entry in lemmas_ and the set of known readings in
 * readings_, so the two must grow and be reordered together.
 */
#include "tools/data_compiler/lexicon.hpp"

namespace data_compiler {
namespace {

// Tabs keep the parts apart, and omitted parts stay empty: lemma "v" with 'D' gives "v", tab, "D",
// tab, tab.
std::string key(const std::string& lemma, char pos, const std::string& entry = {},
                const std::string& source = {}) {
  std::string k = lemma;
  k += '\t';
  k += pos;
  k += '\t';
  k += entry;
  k += '\t';
  k += source;
  return k;
}

std::string reading_key(const std::string& form, const std::string& msd) {
  return form + '\t' + msd;
}

}  // namespace

std::size_t lexicon::lemma_of(const std::string& lemma, char pos, const std::string& entry,
                              const std::string& source) {
  const auto k = key(lemma, pos, entry, source);
  if (auto it = by_key_.find(k); it != by_key_.end()) return it->second;
  const std::size_t i = lemmas_.size();
  lemmas_.push_back({lemma, entry, pos, source, false, {}});
  readings_.emplace_back();
  by_key_.emplace(k, i);
  // emplace leaves an existing key alone, so when a second source adds the same lemma and entry,
  // find still returns the earlier index.
  by_entry_.emplace(key(lemma, pos, entry), i);
  by_lemma_.emplace(key(lemma, pos), i);
  return i;
}

std::size_t lexicon::find(const std::string& lemma, char pos, const std::string& entry) const {
  const auto it = by_entry_.find(key(lemma, pos, entry));
  return it == by_entry_.end() ? npos : it->second;
}

std::size_t lexicon::find_lemma(const std::string& lemma, char pos) const {
  const auto it = by_lemma_.find(key(lemma, pos));
  return it == by_lemma_.end() ? npos : it->second;
}

bool lexicon::add(std::size_t lemma, const std::string& form, const std::string& msd) {
  // The set decides whether the reading is new, so forms edited through at() need reindex before
  // the next add.
  if (!readings_[lemma].insert(reading_key(form, msd)).second) return false;
  lemmas_[lemma].forms.push_back({form, msd});
  return true;
}

void lexicon::clear(std::size_t lemma) {
  lemmas_[lemma].forms.clear();
  readings_[lemma].clear();
}

void lexicon::reindex(std::size_t lemma) {
  auto& seen = readings_[lemma];
  // Without this, the old keys would make unchanged forms look like duplicates and drop them.
  seen.clear();
  auto& forms = lemmas_[lemma].forms;
  std::vector<form_msd> kept;
  for (auto& f : forms) {
    if (seen.insert(reading_key(f.form, f.msd)).second) kept.push_back(std::move(f));
  }
  forms = std::move(kept);
}

void lexicon::rebuild_keys() {
  by_key_.clear();
  by_entry_.clear();
  by_lemma_.clear();
  // Indexes have changed, so the sets are made anew, one per lemma.
  readings_.assign(lemmas_.size(), {});
  for (std::size_t i = 0; i < lemmas_.size(); ++i) {
    const auto& l = lemmas_[i];
    by_key_.emplace(key(l.lemma, l.pos, l.entry, l.source), i);
    by_entry_.emplace(key(l.lemma, l.pos, l.entry), i);
    by_lemma_.emplace(key(l.lemma, l.pos), i);
    for (const auto& f : l.forms) readings_[i].insert(reading_key(f.form, f.msd));
  }
}

}  // namespace data_compiler
