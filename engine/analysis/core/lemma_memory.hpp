#pragma once
// The recent-lemma memory: the nominal phrases that recent sentences of a document used,
// each with a score that grows when the phrase is used again and fades as sentences pass.
// The sentence assembly adds phrases and asks for the best-remembered one of a kind, number
// and gender; the sentence loop lets the scores fade.
#include <cstdint>
#include <vector>

class PrZbirka0;
class PrNodeFeatures;

class LemmaMemory {
 public:
  static constexpr int capacity = 500;
  static constexpr int pool_capacity = 50000;
  // Find answers from the best five candidates.
  static constexpr int ranks = 5;

  LemmaMemory() = default;

  // Binds the memory to a collection and analysis (for the feature codes of added phrases)
  // and forgets everything; the storage is made on the first call and kept after.
  void Init(PrZbirka0* collection, PrNodeFeatures* analysis);
  // Forgets every entry; the storage stays.
  void Forget();

  // Remembers one node of an analysis string (its markers stored as "-"), or raises the
  // pending score of an entry whose text equals the whole phrase. A full table or pool
  // drops the phrase.
  void Add(int& kind, const char* phrase);
  // Moves every pending score into its total.
  void Commit();
  // The remembered text at `rank` (0..4) among the entries that match the letters (or, for
  // L0 "M", that contain the pattern's name); null when there is none. The text stays
  // valid until the memory next changes.
  const char* Find(int rank, int kind, char l0, char l2, char l1, char l6, const char* pattern);
  // Halves every total (after a sentence), then frees entries left at 0.
  void Decay();
  // Divides every total by 4 (after a block), then frees entries left at 0.
  void DecayStrong();
  // Frees every entry whose total and pending score are both 0, closing its gap in the pool.
  void Compact();

  // Entries in use, freed ones included.
  int count() const { return count_; }
  int pool_use() const { return pool_use_; }
  struct entry {
    int kind = 0;
    char letter0 = '-', letter2 = '-', letter1 = '-', letter6 = '-';
    int text = 0;  // pool offset; 0 marks a free entry
    int total = 0;
    int pending = 0;
  };
  const entry& at(int i) const { return entries_[static_cast<std::size_t>(i)]; }
  const char* text(int i) const {
    return pool_.data() + entries_[static_cast<std::size_t>(i)].text;
  }

 private:
  void Scale(int divisor);

  PrZbirka0* collection_ = nullptr;
  PrNodeFeatures* analysis_ = nullptr;
  std::vector<entry> entries_;
  std::vector<char> pool_;
  int count_ = 0;
  int pool_use_ = 1;
};
