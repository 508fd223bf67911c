// Phrase records and chart items of a text's sentences over a collection file and its
// compiled word groups: what the word-group authors look at.
#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/lexicon/dictionaries/user_dictionary.hpp"
#include "tools/tag/tag_listing.hpp"

namespace phrase_tool {

// A collection file with the word groups of its section 1 attached as the read-only set.
class grammar {
 public:
  // Throws std::runtime_error when the file cannot be read or has no word groups.
  explicit grammar(const std::string& path);
  grammar(const grammar&) = delete;
  grammar& operator=(const grammar&) = delete;
  ~grammar();
  PrZbirka0& collection() { return lexicon_.collection(); }
  int group_count() const;

 private:
  tag_tool::loaded_collection lexicon_;
  PrUporabniskiSlovar groups_;
};

// One phrase record: label, first token and span (sentence-relative), the 12 agreement
// letters with the set letters written back as letters ("{n}" for a set no letter names),
// the 8 descriptor letters, level flags, opener, and the words' texts.
struct record {
  std::string label;
  int start = 0;
  int tokens = 0;
  std::string agreement;
  std::string descriptor;
  int flags = 0;
  int opener = 0;
  bool disabled = false;
  std::string words;  // the tokens it covers, UTF-8, joined by blanks

  // "JED 2+1 knjigo  m-t...  --------"
  std::string text() const;
};

struct chart_item {
  int number = 0;
  int start = 0;
  int end = 0;
  int category = 0;  // the constituent's category code
  std::string node;  // UTF-8

  // The label of the node's outermost part ("SFR" for a noun phrase, "PDO" for a date or a
  // number with its unit, ...), "" for a node that does not open with one.
  std::string head() const;
};

// A clause result that clause typing filed: its span, its score and its analysis text.
struct clause {
  int start = 0;
  int end = 0;
  long long score = 0;
  std::string text;  // UTF-8
};

struct sentence {
  std::vector<std::string> tokens;  // UTF-8
  std::vector<bool> words;          // per token: a word (not punctuation or a symbol)
  std::vector<record> records;
  std::vector<chart_item> chart;
  std::vector<clause> clauses;
  std::vector<std::pair<int, int>> segments;  // start and end of each segment
};

// Tags and analyses `utf8` sentence by sentence as the sentence loop does up to the segment
// analysis, and keeps each sentence's records and chart items.
std::vector<sentence> Analyse(grammar& g, std::string_view utf8);

// Word tokens, those of them that at least one phrase record covers, and those inside a
// chart item of two or more tokens; the chart items by the number of tokens they span and by
// head label and category code ("SFR 10").
struct coverage {
  long words = 0;
  long covered = 0;
  long in_long_items = 0;
  long items = 0;
  std::map<int, long> spans;
  std::map<std::string, long> items_by_category;
};
coverage Coverage(const std::vector<sentence>& sentences);

// Whether one typed clause ("(-STA") spans exactly the segment [start, end) of `s`.
bool SegmentHasClause(const sentence& s, std::pair<int, int> segment);

// Segments that one typed clause spans whole: all of them, and apart the last segment of
// each sentence and the segments before it (those end at a boundary inside the sentence).
struct segment_share {
  long segments = 0;
  long parsed = 0;
  long inner = 0;
  long inner_parsed = 0;
};
segment_share SegmentShare(const std::vector<sentence>& sentences);
// Writes each sentence's segments with "clause" or "none" after each, then the shares.
void WriteSegments(const std::vector<sentence>& sentences, std::ostream& out);

// Writes the sentences: tokens, records (disabled ones marked), chart items.
void Write(const std::vector<sentence>& sentences, std::ostream& out);
// Writes the sentences' tokens and finished clauses.
void WriteClauses(const std::vector<sentence>& sentences, std::ostream& out);

}  // namespace phrase_tool
