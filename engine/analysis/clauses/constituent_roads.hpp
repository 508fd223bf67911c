#pragma once
// What the constituent-attachment rule families share: the call's inputs, the scratch
// extension and the steps every rule is made of (appending to the shared clause text, the
// function node, the marks, handing on). One family per file; the dispatch is in
// constituent_attachment.cpp.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/analysis/clauses/constituent_attachment.hpp"
#include "engine/analysis/strings/text_find.hpp"
#include "engine/analysis/phrases/chart.hpp"

namespace analysis {

// How a rule leaves the attachment: on to the next rule of the road, or done.
enum class road { next, end };

class attachment {
 public:
  attachment(PrAnaliza1& an, int after, const ClauseCandidate& candidate, int item, int record,
             int start, const combination_seams& seams);

  PrAnaliza1& an;
  const int after;
  const ClauseCandidate& cand;
  const ChartItem& it;
  const int itemIndex;
  const int record;
  const int start;
  ClauseCandidate ext;  // the scratch extension, reused by every rule

  // The item's fields under the names the rules use. The category is asked by every rule; it
  // is worked out again only once the chart has changed.
  int Category() const {
    if (category_version != an.chart_version) {
      category = ReadCategory();
      category_version = an.chart_version;
    }
    return category;
  }
  int Kind() const { return RelativePhrase() ? 1 : it.state < 200 ? it.state : 0; }
  // A phrase headed by a relative pronoun ("kateri"): its result category 1 marks a word that
  // opens a clause. It is a plain phrase (category 0) of kind 1, so that the subject and
  // predicate slots take it and type the clause relative.
  bool RelativePhrase() const { return it.state == 0 && it.category == 1 && NodeHas("(-PRZ"); }
  std::uint8_t Flags0() const { return it.kind; }
  std::uint16_t Properties() const { return it.flagWord; }
  std::uint16_t FlagWord() const { return it.frameWord; }
  char HeadMark() const { return static_cast<char>(it.marker1); }
  int NextPosition() const { return it.last; }
  const char* Agreement() const { return it.features.data(); }
  char Descriptor(int n) const { return n >= 0 && n < 8 ? it.features[12 + n] : 0; }
  std::uint8_t Genders() const { return static_cast<std::uint8_t>(it.features[0]); }
  char Number() const { return it.features[1]; }
  std::uint8_t Cases() const { return static_cast<std::uint8_t>(it.features[2]); }
  char Person() const { return it.features[3]; }
  std::string_view Node() const { return node; }
  bool NodeHas(std::string_view s) const { return Holds(node, s); }
  int T() const { return cand.expectKind; }

  // The extension procedure. Every append answers false once the text is full; the
  // attachment then ends (the analyser's overflow flag is set).
  void Begin() { ext = cand; }
  bool Put(char c);
  bool Put(std::string_view s);
  bool Comma() { return ext.textLength == 0 || Put(','); }
  bool PutNode() { return Put(node); }
  bool PutNodeEscaped();  // the node with "(" + digit raised to a letter
  bool PutClosers();
  // Function node label, node text, closers and the node's own ')'.
  bool Wrap(std::string_view label) { return Put(label) && PutNode() && PutClosers() && Put(')'); }
  void Terminate();
  std::string_view Text() const;  // the extension's own characters
  bool TextHas(std::string_view s) const { return Holds(Text(), s); }
  std::string_view CandidateText() const;
  void CarryItemMark();
  void ItemMark4();
  void MapKindToType();
  // The state step with column k; false when the rule must end.
  bool StateStep(int column);
  // Column k of the state table for the candidate's state (0 when unknown).
  int StateColumn(int column) const;
  void HandOn();
  bool Overflowed() const { return overflowed; }
  // The conjunction text of the candidate's context clause (null without one).
  const char* ContextConjunction() const;
  int LastGnlSlot() const { return seams.last_gnl_slot; }
  bool StartsWithOpr() const { return seams.starts_with_opr; }

 private:
  const combination_seams& seams;
  std::string_view node;
  int ReadCategory() const;
  mutable int node_category = -1;  // ClauseItemCategory of the node, on first use
  mutable int category = 0;
  mutable std::uint64_t category_version = 0;  // chart_version never is 0
  bool overflowed = false;
};

// The dependent-clause category (100-106) a closed clause's node names; 0 for other nodes.
// 104 and 105 are told only by the category byte the clause search gives the item.
int ClauseItemCategory(std::string_view node);

// Whether the case set (agreement letter 2) is unset or holds one of `bits`.
inline bool CasesOpen(std::uint8_t cases, std::uint8_t bits) {
  return cases == 0 || (cases & bits) != 0;
}
// A letter that is neither NUL nor "-".
inline bool IsSet(char c) { return c != 0 && c != '-'; }

// The roads of the other families.
road AttachCategoryZero(attachment& a);           // category 0 items
road AttachPhraseRoad(attachment& a);             // GNL and DXP items, and category 0 phrases
road AttachSlots(attachment& a, bool slot_mark);  // subject, vocative, predicate slots
road AttachDependentClause(attachment& a);        // dependent clauses (100-106)
road AttachVerbalGroup(attachment& a);            // verbal groups and PRV to LOC

}  // namespace analysis
