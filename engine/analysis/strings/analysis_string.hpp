#pragma once
// The analysis string: the one notation in which the sentence analysis writes phrases,
// clauses and segment analyses, and from which the orthography checker and the check result
// read them. A node is "(" + marker + three-letter label + subtype letters + separator +
// body + ")"; word leaves are "{entry;codes}[tokens]<msd>"; "[...]" lists token numbers.
//
// Readers here never read past a string's NUL: a fixed-offset read of a short or damaged
// string gives 0, which matches no letter. Measuring and searching inside nodes reuses the
// frame's helpers (engine/analysis/strings/analysis_strings.hpp).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class PrPodatkiBesedila;

namespace analysis_string {

// Node markers (offset 1 of a node).
inline constexpr char marker_plain = '-';
inline constexpr char marker_head = '*';
inline constexpr char marker_elided = '0';
inline constexpr char marker_lifted = '!';
inline constexpr char marker_inner_head = '+';
inline constexpr char marker_typed = '=';
inline constexpr char marker_impersonal = 'A';
inline constexpr char marker_no_frame = 'n';

// Offsets inside a node, counted from its "(".
inline constexpr std::size_t label_offset = 2;
inline constexpr std::size_t letters_offset = 5;

// The byte at `offset` of a NUL-terminated string, or 0 when the string ends before it.
// (Inline: the scorer's walks ask several of these at every node.)
inline char at(const char* s, std::size_t offset) {
  if (s == nullptr) return '\0';
  for (std::size_t i = 0; i < offset; ++i)
    if (s[i] == '\0') return '\0';
  return s[offset];
}
// Whether `s` holds `prefix` at `offset`, the string's end checked on the way. The string's
// NUL differs from every prefix byte, so the comparison stops there.
inline bool has_at(const char* s, std::size_t offset, std::string_view prefix) {
  if (s == nullptr) return false;
  for (std::size_t i = 0; i < offset; ++i)
    if (s[i] == '\0') return false;
  s += offset;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (s[i] != prefix[i]) return false;
    if (s[i] == '\0') return true;  // as strncmp: equal up to both ends
  }
  return true;
}

// A label's characters: capitals and digits.
inline bool is_label_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A view of the node that begins at a "(".
class node {
 public:
  // `s` points at the node's "(" (or anywhere: a non-node gives an invalid view).
  explicit node(const char* s) : s_(s) {}

  // "(", a marker and a full three-character label. (Inline, each byte read only once the one
  // before it is known not to be the NUL: the walks ask this at every node.)
  bool valid() const {
    return s_ != nullptr && s_[0] == '(' && s_[1] != '\0' && is_label_char(s_[2]) &&
           is_label_char(s_[3]) && is_label_char(s_[4]);
  }
  char marker() const { return at(s_, 1); }
  // The three label characters; empty when the string is too short.
  std::string_view label() const {
    if (s_ == nullptr || s_[0] == '\0' || s_[1] == '\0' || s_[2] == '\0' || s_[3] == '\0' ||
        s_[4] == '\0')
      return {};
    return {s_ + label_offset, 3};
  }
  // A valid node's label is its three bytes from offset 2.
  bool is(std::string_view label) const {
    return valid() && label.size() == 3 && s_[label_offset] == label[0] &&
           s_[label_offset + 1] == label[1] && s_[label_offset + 2] == label[2];
  }
  // Subtype letter k, counted from 1 (offset 4 + k); 0 past the end.
  char letter(std::size_t k) const { return at(s_, letters_offset - 1 + k); }
  // Bytes from "(" to the balancing ")", or to the end of an unclosed node.
  std::size_t length() const;
  // Whether the balancing ")" is there.
  bool closed() const;
  const char* text() const { return s_; }

 private:
  const char* s_;
};

// Kinds of the string that a segment record of the output carries.
enum class segment_analysis {
  none,       // no string, or an empty one
  full,       // "*(-POV:" ...: the assembled analysis with its alternatives
  chart,      // "/(-STC:" ...: pieces of a partial analysis from the chart
  verb_form,  // "(GP" ...: a verb-form descriptor
  other,
};
segment_analysis classify_segment(const char* s);

// Kind of a full analysis's first alternative.
enum class root_kind { none, sentence, clause };
// "*(-POV:(-STC" is a whole-sentence analysis, "*(-POV:(-STA" (any marker before STA) a clause.
root_kind classify_root(const char* s);

// The alternatives of a full segment analysis: each "(-POV:" ... ")" without its leading "*"
// or "&". A damaged alternative (unbalanced) ends the list.
std::vector<std::string_view> alternatives(const char* s);

// The foreign-sentence mark of an output sentence.
inline constexpr const char* foreign_sentence = "?";

// Appends to an analysis string under a length limit, keeping the count of nodes still open.
// A write that would pass the limit is refused whole: the string is left as it was, the
// writer remembers the overflow, and every later write is refused too.
class writer {
 public:
  explicit writer(std::size_t limit = std::string::npos) : limit_(limit) {}

  // "(" + marker + label + letters + separator; the node stays open.
  writer& open(char marker, std::string_view label, std::string_view letters = {},
               char separator = ':');
  // ")" for the innermost open node; nothing when none is open.
  writer& close();
  // ")" for every node still open.
  writer& close_all();
  // "," between siblings.
  writer& comma() { return raw(","); }
  // "[n,m,...]"; "[]" when empty.
  writer& tokens(std::span<const int> numbers);
  // "[/]": the node's tokens lie elsewhere.
  writer& tokens_elsewhere() { return raw("[/]"); }
  // "{entry;c1,c2}[tokens]<msd>" in hexadecimal; a word with no codes gets "{entry;}".
  writer& word(std::uint32_t entry, std::span<const std::uint32_t> codes,
               std::span<const int> token_numbers, std::uint32_t msd);
  // "(" + marker + "#n#m...)" for chart items.
  writer& chart_reference(char marker, std::span<const int> items);
  // Text written as it is (already in the notation).
  writer& raw(std::string_view text);

  bool overflowed() const { return overflow_; }
  int open_nodes() const { return open_; }
  const std::string& str() const { return text_; }
  std::string take() { return std::move(text_); }

 private:
  bool fits(std::size_t more);

  std::string text_;
  std::size_t limit_;
  int open_ = 0;
  bool overflow_ = false;
};

// "*(-POV:" + first + ")" then "&(-POV:" + next + ")" for each further analysis.
std::string segment_string(std::span<const std::string> analyses);

// Stores a finished string in the output's pool: its offset, or -1 when the pool is full.
int store(PrPodatkiBesedila& output, const std::string& s);

}  // namespace analysis_string
