#pragma once
// The attachment step: a finished chart item I joins the constituent under construction C as
// its next element. One object per call of PrAnaliza1::AttachChartItem; each rule family
// lives in a file of its own (the frame and the special rules, the rules by C's category, the
// clause-state rules, the complement rule and the nominal coordination).
//
// The step calls CompletePhrase and SearchPhrases, which may grow the chart and the node pool
// and rebuild the alternatives group in item 0: I and its node are therefore copied when the
// step begins, and chart items are reached by number, never held by reference.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/analysis/phrases/chart.hpp"

class PrAnaliza1;

namespace analysis {

class Attachment {
 public:
  // `element`: the item attached (0 for the group in item 0); `record`: the phrase record it
  // stands in for; `start`, `b`: the search start and its preposition-first flag; `tried`:
  // the chart item the search is trying.
  Attachment(PrAnaliza1& analysis, int q, Constituent& c, int element, int record, int start, int b,
             int tried);
  void Run();

  // How a rule ended: the step is over, or the next rule runs.
  enum class next { end, go_on };

 private:
  // The frame and the special rules.
  bool Exits() const;
  void GeneralRules();
  next NominalHeadCoordination();
  void PredicativeInsertion();
  next ParticipleAfterPredicative();
  void TimeComplement();
  next CompoundNominal();
  next IrregularToGroup();
  void Names();
  next Apposition();

  // The rules by C's category.
  void ByCategory();
  void ComplementGate();
  void SecondStage();
  bool MergeLetter13(Constituent& w, char c_letter) const;
  void ListContinuation();
  next PrepositionObject();
  void SubordinateAfterWrapper();
  void ParticipialComplement();
  void WrapperContinuation();
  void NominalAfterVerbalGroup();
  void ClauseBeforeOpenFrame();
  void PendingListMember();
  void ClauseElementCoordination();

  // The clause-state rules.
  void ClauseStates(bool gate);
  void NominalisedClause();
  void ClauseAfterPredicate();
  void PredicateComplement();
  void Predicate(bool gate, bool entry_q);

  // The complement rule and the nominal coordination.
  void Complement();
  void NominalCoordination();

  // Helpers shared by the families.
  Constituent& Fresh();  // W, a new copy of C
  bool Append(Constituent& w, std::string_view s);
  bool AppendItem(Constituent& w);  // I's node and one ")" per open node of I
  bool AppendClosings(Constituent& w, int n);
  bool Insert(Constituent& w, std::uint32_t at, std::string_view s);
  void Cut(Constituent& w, std::uint32_t n);  // removes the last n characters
  // Appends I's node from character `from` (counted from 0) trimmed by I's open count.
  bool AppendTrimmed(Constituent& w, std::size_t from);
  // Appends I as the next member of a name or coordination: an alternatives group whole (its
  // marker "n", copied without frame), any other node without its opening frame.
  bool AppendMember(Constituent& w);
  bool BalanceOpenNodes(Constituent& w, int target);
  int Complete(Constituent& w, int mark);
  void Search(Constituent& w);
  bool Unify(Constituent& w, const char* letters) const;
  std::string_view WordAt(int position) const;  // the token at a sentence position
  bool JoinedToPrevious(int position) const;
  // The phrase record I chose at its start (-1 for a single token).
  int FirstRecord() const;
  // Seventh letter of the positional code of a node ("" resolved through chart references).
  char PositionalSeventh(const char* node);
  bool ContainsNode(std::string_view part) const { return node.find(part) != std::string::npos; }
  bool CNodeContains(std::string_view part) const;
  // C is a common noun (or a noun phrase around one) whose head was left open for the relative
  // clause that may hang on it.
  bool OpenNounHead() const;

  PrAnaliza1& an;
  int q;
  Constituent& c;
  int element;
  int record;
  int start;
  int b;
  int tried;
  ChartItem item;    // I, copied
  std::string node;  // I's node, copied
  bool resolved = true;
  std::unique_ptr<Constituent> w_;
};

// Every "(" followed by a digit d gets the letter d + 17 instead ("1" becomes "B").
std::string ShiftRoleDigits(std::string_view node);

}  // namespace analysis
