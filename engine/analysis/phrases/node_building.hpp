#pragma once
// What every phrase-node builder works with: the analysis object, the phrase record it tries
// and the constituent copy it extends, with the bounded reads and writes they all need. Every
// write to the node string goes through here, so a node that would pass 3,999 characters is
// refused whole (the overflow flag set), and every read of a record, reading or token outside
// its bounds answers "nothing there" instead.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/core/analysis.hpp"

namespace analysis {

class node_context {
 public:
  node_context(PrAnaliza1& analysis, int phrase, Constituent& constituent);

  PrAnaliza1& a;
  const int phrase;
  PhraseRecord& p;
  Constituent& c;
  // The reading of the phrase's last word, or of the word before it when the last one is
  // given by its text; -1 without one.
  const int last_reading;

  // Subtype letter n (1-8) and feature letter n (1-12) of the phrase.
  char d(int n) const;
  char f(int n) const;
  // The phrase's feature letter n as written ("-" for NUL).
  char written(int n) const;

  // The node string: appends, inserts at the insertion position, puts in front of the whole
  // string; false (overflow set, nothing written) when it would not fit.
  bool append(std::string_view s);
  bool insert(std::string_view s);
  bool prefix(std::string_view s);
  bool holds(const char* s) const;
  std::string_view node() const;
  // Cuts the node string back to `length` characters.
  void cut(std::uint32_t length);
  // Counts the node string's trailing ")" back into the open-node count (at most `most`) and
  // removes them.
  int reopen(int most);
  // Closes open nodes until `keep` stay open.
  bool close_down_to(int keep);

  // The word writer on this phrase; false (overflow set) when the words do not fit.
  bool words(int mode, int word = -1, int list_kind = 0, int end_record = -1,
             std::uint8_t* facts = nullptr);
  // Mode 2 words with the constituent's variant flags as their flag target.
  bool words_with_flags(int mode, int word = -1);

  // Unifies the constituent's feature letters with the phrase's twelve.
  bool unify();

  // Readings by global index: the record and letter n (from 1) of its MSD string.
  const PrReading* reading(int index) const;
  const PrReading* word_reading(int k) const;  // of word k of the phrase (0 first)
  char msd_letter(int index, int n) const;
  // The lemma of a reading's entry ("" without one) and the number written after its
  // apostrophe (-1 without an apostrophe or digits).
  std::string lemma(int index) const;
  long lemma_number(int index) const;
  // Token text at a sentence position ("" outside the sentence).
  std::string_view token(int position) const;
  int after() const { return p.start + p.tokenCount; }
  bool token_is(int position, const char* word) const;
  // Whether some active reading of the token at `position` starts with part of speech `pos`.
  bool has_reading(int position, char pos) const;
  // The lexicon codes of a reading (inline and further ones).
  std::vector<std::uint32_t> codes(int index) const;
  // The kind letter of a lexicon code's lexeme ('\0' when it has none).
  char lexeme_letter(std::uint32_t code) const;
  std::uint8_t lexeme_type(std::uint32_t code) const;
};

// Letters used by the builders.
bool in(char c, const char* set);
inline bool one_of(int v, std::initializer_list<int> set) {
  for (int s : set)
    if (s == v) return true;
  return false;
}
inline unsigned char bits(char c) { return static_cast<unsigned char>(c); }
// Letter of a gender bit set (1 "m", 2 "z", 3 "A", 4 "s", 5 "B", 6 "C", 7 "D"; "-" for 0).
char GenderLetter(char set);

// The builders of the phrase categories, one family per file; each answers 1 when the
// phrase extends the constituent, 0 when it does not fit.
int BuildNounHead(node_context& x);           // JED
int BuildModifier(node_context& x);           // PRV
int BuildConjunction(node_context& x);        // VEZ
int BuildComparisonOpener(node_context& x);   // PRP
int BuildPrepositionOpener(node_context& x);  // PRD
int BuildPreposition(node_context& x);        // PRE
int BuildAdverb(node_context& x);             // PRS
int BuildPunctuation(node_context& x);        // LOC
int BuildDegreeAdverb(node_context& x);       // DPS
int BuildName(node_context& x);               // DPR
int BuildDatePart(node_context& x);           // DXP
int BuildMonth(node_context& x);              // DXM
int BuildDay(node_context& x);                // DXD
int BuildYear(node_context& x);               // DXL
int BuildDateToken(node_context& x);          // DXT
int BuildDateEnd(node_context& x);            // DXE
int BuildTimeClose(node_context& x);          // DXN
int BuildTime(node_context& x);               // DXC
int BuildNumberUnit(node_context& x);         // PCP
int BuildUnitNoun(node_context& x);           // SCP
int BuildFocusParticle(node_context& x);      // CLN
int BuildParticle(node_context& x);           // CLE

}  // namespace analysis
