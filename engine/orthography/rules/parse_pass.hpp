#pragma once
// The parse-rules pass (CheckCommas): the rules that read the analysis string of a fully
// parsed segment. The pass runs the segment-opening rules, the future tense and the unattached
// relative clause, then walks the nodes of the main analysis: every node goes first to the
// phrase agreement hook (CheckPhraseAgreement) and then, by its label, through the one
// dispatch table (node_dispatch.cpp) to the node-rule families.
//
// Adding a node-rule family: derive from NodeRules in a file of its own, and point the rows of
// the dispatch table that name it at its object. Every read of the analysis string goes
// through ParseText and ParseNode, which answer '\0' past the string's end.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/orthography/checker/rule_family.hpp"
#include "engine/orthography/rules/block_view.hpp"

// A zero-terminated analysis string with every offset checked against its end.
class ParseText {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  explicit ParseText(const char* text);
  std::size_t size() const { return s_.size(); }
  // The character at `pos`; '\0' at or past the end.
  char at(std::size_t pos) const { return pos < s_.size() ? s_[pos] : '\0'; }
  // Whether `what` stands at `pos` (never past the end).
  bool has_at(std::size_t pos, std::string_view what) const;
  // The first `what` at or after `from`; npos when none.
  std::size_t find(std::string_view what, std::size_t from = 0) const {
    return from > s_.size() ? npos : s_.find(what, from);
  }
  // The first '&' at or after `from`, or the end: where that analysis ends.
  std::size_t analysis_end(std::size_t from = 0) const;
  // The zero-terminated tail from `pos` (the empty string past the end), for the readers of
  // analysis_strings.hpp.
  const char* c_str(std::size_t pos = 0) const { return s_.data() + (pos < s_.size() ? pos : s_.size()); }
  std::string_view view() const { return s_; }

 private:
  std::string_view s_;
};

// A node of an analysis string: node[k] is the character k places after its '('.
class ParseNode {
 public:
  ParseNode(const ParseText& text, std::size_t pos) : text_(&text), pos_(pos) {}
  std::size_t pos() const { return pos_; }
  const ParseText& text() const { return *text_; }
  char operator[](std::size_t k) const { return text_->at(pos_ + k); }
  // Whether `what` stands at node[k].
  bool has(std::size_t k, std::string_view what) const { return text_->has_at(pos_ + k, what); }
  bool label_is(std::string_view label) const { return has(2, label); }
  const char* c_str() const { return text_->c_str(pos_); }
  // Bytes of the node's group, up to its ')' (or the end of the string).
  std::size_t group_length() const;
  // Whether the group ends with its ')' before the string ends.
  bool closed() const { return (*this)[group_length() - 1] == ')'; }
  // The first `what` from the node on; npos when none.
  std::size_t find(std::string_view what) const { return text_->find(what, pos_); }
  // The node's hexadecimal number at node[k] (a lexicon or entry code); 0 when none.
  std::uint32_t hex_at(std::size_t k) const { return number_at(k, 16); }
  // The node's number in `base` at node[k]; 0 when none or too large.
  std::uint32_t number_at(std::size_t k, int base) const;

 private:
  const ParseText* text_;
  std::size_t pos_;
};

// The block-wide token numbers of a node's "[n]" references, ascending, at most 2000.
struct References {
  std::vector<int> tokens;
  bool slashes_only = false;  // the node held "/" marks and no number
  int n() const { return static_cast<int>(tokens.size()); }
  bool empty() const { return tokens.empty(); }
  int first() const { return tokens.front(); }
  int last() const { return tokens.back(); }
};

// One call of the pass on a segment: its analysis string, the state the clause nodes leave
// for later nodes, and the mechanics every family shares.
class ParsePass {
 public:
  ParsePass(PassScope& scope, const char* analysis);

  PassScope& scope;
  PrPravopisnik1& checker;
  const CheckBlock& block;
  BlockView view;
  // The segment's analysis string from its '*': root[k] is root()[k].
  ParseText analysis;
  ParseNode root() const { return {analysis, 0}; }
  int segment() const { return scope.segment; }

  // Clause state: set by clause nodes, read by later phrase rules.
  int clauseMode = 0;
  char clausePerson = 0, clauseNumber = 0, clauseGender = 0;
  // The positional code of the last clause predicate (letter k at clauseCode[k - 1]).
  std::array<char, 11> clauseCode{};
  // The list countdown of the walk as the node found it, and what it becomes after the node
  // (a family may set that to 0).
  int countdown = 0;
  int countdownNext = 0;
  // Set when an inserted-clause comma (kind 112) was recorded.
  bool insertedClause = false;
  // The walk's position; a family may move it past the node being handled (the walk goes on
  // one character after it).
  std::size_t cursor = 0;
  void SkipGroup(const ParseNode& node) { cursor = node.pos() + node.group_length() - 1; }

  // The references of a node; none for a node the string's end cut off.
  References RefsOf(const ParseNode& node) const;
  // The MSD string of the token's first reading, or of the one `reading` places on (19
  // letters, '-' padded); empty when the token is outside the block or has no such reading.
  std::string Msd(int token, int reading = 0) const;
  // The MSD string of the first lexicon reference ("<" hexadecimal ">") of the analysis in
  // [from, to) (19 letters, '-' padded): the reading the parse took. Empty when there is none
  // or the lexicon lacks the code.
  std::string LexiconMsd(std::size_t from, std::size_t to = ParseText::npos) const;
  // The entry code of the token's first reading; 0 without one.
  std::int32_t Entry(int token) const;
  // The flags of the valency frame of the token's first reading; none without a frame.
  std::optional<std::uint32_t> FrameFlags(int token) const;
  // Whether every reading of the token is a verb in `form` (MSD letter 3: 'd' the -l
  // participle, 'v' the imperative).
  bool OnlyVerbForm(int token, char form) const;
  // The lemma a rule builds another form of the token from (FindRelatedLemma), and the
  // lemma of the first reading's entry.
  std::int32_t RelatedLemma(int token, int reading = 0) const;
  std::int32_t EntryLemma(int token) const;
  // The form of `lemma` with the MSD `msd`; empty when the lexicon has none.
  std::string Form(std::int32_t lemma, const std::string& msd) const;
  // Whether block-wide token t is the literal (a leading "!" asks for exact case).
  bool WordIs(int token, const char* literal) const;
  // Whether the token is written as a present form of "biti" ("sem" ... "so").
  bool PresentOfBiti(int token) const;
  // Whether token t is a punctuation mark of the comma rules: , ; - – ( —
  // (the opening bracket only `with_bracket`).
  bool PunctuationMark(int token, bool with_bracket = true) const;
  // The token's text ("" outside the block).
  std::string_view Text(int token) const { return view.text(token); }
  // Whether the error list holds an error of `kind` whose first token is t.
  bool HasError(int token, ErrorKind kind) const;
  // Records a finding. A replacement (change type 1) with an empty suggestion is recorded
  // without one, as change type 0.
  void Record(ErrorKind kind, int level, int first, int count, ErrorChangeType change,
              std::string_view suggestion = {}) const;
  // The analysis string of segment g from its '*'; null without a full parse or outside the
  // block.
  const char* SegmentAnalysis(int g) const;

 private:
  mutable std::vector<int> list_;
};

// What a node-rule family answers for a node.
enum class NodeOutcome {
  passed,   // not the family's node: the next row of the table may take it
  handled,  // the family took the node (with or without a finding)
};

// A family of node rules: the rows of the dispatch table that name it hand it their nodes.
class NodeRules {
 public:
  virtual ~NodeRules() = default;
  virtual NodeOutcome CheckNode(ParsePass& pass, const ParseNode& node) const = 0;
};

// One row of the dispatch table: the node's label (node[2..4]), a further condition on the
// node and the pass (null: none), and the family (null: not built; the row passes).
struct NodeRow {
  const char* label;
  bool (*condition)(const ParsePass&, const ParseNode&);
  const NodeRules* family;
};

// What the pass reaches through its table: the node rows in their order, and the rules that
// do not hang on one node (null: not built yet).
struct ParseRuleTable {
  std::span<const NodeRow> nodes;
  // At "}{" when the character 3 places on is not ':' and the one 4 places on is '{'.
  void (*numeral_compound)(ParsePass&, std::size_t pos) = nullptr;
  // After the walk.
  void (*end_of_segment)(ParsePass&) = nullptr;
};

// The one dispatch table (node_dispatch.cpp).
const ParseRuleTable& ParseRules();

// Runs the rows of `nodes` that match the node until a family handles it.
NodeOutcome DispatchNode(std::span<const NodeRow> nodes, ParsePass& pass, const ParseNode& node);

// The pass as a family of the checker's list: it runs on segments with a full parse that the
// analysis did not flag and that continue no enumeration.
class ParseRulesPass final : public RuleFamily {
 public:
  void CheckSegment(PassScope& pass) const override;
  // 0 when the pass ran; -2 when the segment has no full parse (nothing is recorded).
  static int CheckCommas(PassScope& pass, const ParseRuleTable& table = ParseRules());
};
