// Constituent attachment: the entry tests, the dispatch to the rule families and the small
// families that end the attachment by themselves (SCP, type 23, CLK, IGR, GNE).
#include "engine/analysis/clauses/constituent_attachment.hpp"

#include <algorithm>
#include <cstring>

#include "engine/analysis/clauses/constituent_roads.hpp"

namespace analysis {

namespace {

// Tries to attach one chart item to a clause candidate and hands the extended candidate back to
// clause combination. AttachConstituent checks the indexes, builds an attachment whose ext starts
// from the candidate, asks EntryAllowed and then picks a rule by category and type. The rules
// written out here test the candidate, call Begin, change ext, append text through the Put methods
// and end with HandOn. Returning before HandOn drops the attempt. Running out of text room sets a
// lasting overflow mark that also stops HandOn.
constexpr int max_text = clause_text_size - 1;  // 4999 characters and the terminating NUL

// Phrase categories the dispatch names.
enum category : int {
  cat_loc = 9,
  cat_gne = 15,
  cat_gnl = 21,
  cat_dxp = 23,
  cat_dxd = 26,
  cat_clk = 29,
  cat_igr = 30,
  cat_scp = 34,
  cat_unusable = 255,
};

bool LinkingType(int t) { return t >= 4 && t <= 7; }

std::string_view NodeOf(const PrAnaliza1& an, const ChartItem& it) {
  // Offset 0 means no node, and negative offsets are folded into it. The length search is bounded
  // by both the pool's remainder and node_capacity, so a node without a NUL cannot lead the read
  // past the pool.
  const auto offset = static_cast<std::size_t>(std::max(it.nodeOffset, 0));
  if (offset == 0 || offset >= an.node_pool.size()) return {};
  const char* p = an.node_pool.data() + offset;
  const std::size_t room = std::min<std::size_t>(an.node_pool.size() - offset, node_capacity);
  return {p, strnlen(p, room)};
}

// A "SAZe" group whose sixth letter is 'm'.
bool HoldsSazem(std::string_view node) {
  // The search resumes one character after each hit, so a first group without the 'm' does not
  // hide a later one that has it.
  for (std::size_t at = node.find("SAZe"); at != std::string_view::npos;
       at = node.find("SAZe", at + 1))
    if (at + 5 < node.size() && node[at + 5] == 'm') return true;
  return false;
}

// SCP: a subordinating conjunction opens the clause.
void AttachScp(attachment& a) {
  const ClauseCandidate& c = a.cand;
  if (LinkingType(a.T()) || a.T() == 18 || a.T() == 19 || c.expectFlags != 0 || c.verbCount != 0)
    return;
  a.Begin();
  a.ext.conjunctionType = 'd';
  if (!a.Comma() || a.ext.clauseState != 0) return;
  a.Terminate();
  // The "(-VEZodn" test is needed because that text also contains "(-VEZod" and would otherwise
  // count as bare.
  const bool bare = (a.TextHas("(-VEZod") || a.TextHas("(-VEZog")) && !a.TextHas("(-VEZodn");
  // This is a heavy penalty rather than a refusal: the candidate is still handed on.
  if (bare && ((a.ext.pending & 16) != 0 || a.ContextConjunction() == nullptr))
    a.ext.score -= 600'000'000;
  if (!a.PutNode() || !a.PutClosers()) return;
  a.ext.expectFlags = 0;
  a.ext.expectKind = 0;
  a.HandOn();
}

// Type 23: the clause waits for an accusative phrase.
void AttachType23(attachment& a) {
  const int k = a.Category();
  const bool phrase = k == cat_gnl || k == cat_dxp ||
                      ((a.it.flag2 & 2) != 0 && (a.Properties() & 4) == 0 &&
                       (a.it.flag3 & 4) == 0 && a.Descriptor(1) != 'f');
  if (!phrase || !CasesOpen(a.Cases(), 8)) return;
  a.Begin();
  // Under bit 1024 the item must agree in gender, number and person, but a value it leaves unset
  // passes.
  if ((a.cand.presenceBits & 1024) != 0) {
    if (a.Genders() != 0 && (a.Genders() & 4) == 0) return;
    if (IsSet(a.Number()) && a.Number() != 'e') return;
    if (IsSet(a.Person()) && a.Person() != 't') return;
  }
  if (!PrAnaliza1::UnifyFeatures(a.ext.agreement3.data(), a.Agreement(), 12)) return;
  if (!a.Comma() || !a.PutNode() || !a.PutClosers() || !a.Put(')')) return;
  a.ext.expectFlags = 0;
  a.ext.expectKind = 0;
  // Must come after expectFlags is cleared, since it may write 4 there and the reset would erase
  // it.
  a.ItemMark4();
  a.ext.presenceBits |= 0x400000u;
  a.HandOn();
}

// CLK: a clitic group, taken as a medial element of the clause.
void AttachClk(attachment& a) {
  const ClauseCandidate& c = a.cand;
  if (c.expectFlags != 0 || LinkingType(a.T()) || c.verbCount != 0 || c.roleMark != 0 ||
      c.coordinationMode != 0)
    return;
  a.Begin();
  // The entry test demands zero here, so the count becomes 1 and a second clitic group is refused.
  // The 128 set below likewise makes the SCP, IGR and GNE rules turn the extension down, as they
  // require expectFlags to be 0.
  ++a.ext.verbCount;
  a.ext.expectKind = 0;
  a.ext.expectFlags = 128;
  // The two brackets opened by the wrapper are closed by the final "))", after the item's own open
  // nodes.
  if (!a.Comma() || !a.Put("(-MED:(-IGM:") || !a.PutNodeEscaped() || !a.PutClosers() ||
      !a.Put("))"))
    return;
  a.HandOn();
}

// IGR: added as it stands; nothing else of the clause changes.
void AttachIgr(attachment& a) {
  if (a.cand.expectFlags != 0 || LinkingType(a.T())) return;
  a.Begin();
  if (!a.Comma() || !a.PutNode() || !a.PutClosers()) return;
  a.HandOn();
}

// GNE and DXD: a non-finite group as an object clause of its own.
void AttachGne(attachment& a) {
  if (a.cand.expectFlags != 0 || LinkingType(a.T())) return;
  a.Begin();
  a.CarryItemMark();
  // The adjustments add up: type 12 without "IRR" gains 450,000,000 - 20,000,000 = 430,000,000,
  // and 300,000 less if the candidate already had a verb and the node lacks "LOCz".
  a.ext.score += a.T() == 12 ? 450'000'000 : a.T() == 9 ? -100'100'000 : -50'000'000;
  if (a.cand.verbCount != 0 && !a.NodeHas("LOCz")) a.ext.score -= 300'000;
  ++a.ext.verbCount;
  ++a.ext.nominalCount;
  char letter = 'n';
  const std::size_t irr = a.Node().find("IRR");
  // The letter right after "IRR" goes into the "(-PDO" label; if "IRR" ends the node there is no
  // letter to read, and 'n' stays.
  if (irr != std::string_view::npos && irr + 3 < a.Node().size()) {
    letter = a.Node()[irr + 3];
    a.ext.score += 50'000'000;
  } else {
    a.ext.score -= 20'000'000;
  }
  if (!a.Comma() || !a.Put("(-PDO") || !a.Put(letter) || !a.Put(":(-IGR:") || !a.PutNodeEscaped() ||
      !a.Put("))"))
    return;
  a.ext.expectFlags = 0;
  a.ext.expectKind = a.NodeHas("(0PVD:(-IRR") ? 0 : 9;
  a.ItemMark4();
  a.HandOn();
}

// The tests that keep a constituent out of the clause altogether.
bool EntryAllowed(const attachment& a) {
  const int t = a.T();
  switch (t) {
    case 11:
    case 16:
    case 17:
    case 21:
    case 22:
    case 24:
    case 25:
    case 26:
    case 29:
    case 30:
    case 31:
    case 32:
      return false;
    default:
      break;
  }
  const int k = a.Category();
  // Types 27 and 28 accept just categories 202 and 203, and those only with kind 0.
  if ((t == 27 || t == 28) && !((k == 202 || k == 203) && a.Kind() == 0)) return false;
  if (k == cat_unusable) return false;
  const ClauseCandidate& c = a.cand;
  switch (a.Kind()) {
    case 1:
      return c.verbCount == 0 && c.roleMark == 0;
    case 2:
      return c.kindHint == 0;
    case 3:
      // The signed cast tests the top bit of predicateKind: 200 reads as -56 and passes, while 100
      // does not.
      return c.kindHint == 0 && (c.predicateMark == 0 || c.groupLetterWanted != 0 ||
                                 static_cast<std::int8_t>(c.predicateKind) < 0);
    case 4:
      return t == 2;
    case 8:
      return false;
    default:
      return true;
  }
}

}  // namespace

// Matches only at the very start of the node. In the dispatch, codes 100 to 106 lead to
// AttachDependentClause, and 0 leads to AttachCategoryZero.
int ClauseItemCategory(std::string_view node) {
  if (node.starts_with("(-ODVp")) return 100;
  if (node.starts_with("(-PDOx:(-ODVd") || node.starts_with("(-PDOg:(-ODVd")) return 101;
  if (node.starts_with("(-GOV:(-ODVv")) return 102;
  if (node.starts_with("(-ODVo")) return HoldsSazem(node) ? 106 : 103;
  return 0;
}

// The item index is used unchecked, so the caller must have tested its range, as AttachConstituent
// does. The node is looked up through it, which must therefore be initialised first.
attachment::attachment(PrAnaliza1& analyser, int after_position, const ClauseCandidate& candidate,
                       int item, int first_record, int clause_start,
                       const combination_seams& combination)
    : an(analyser),
      after(after_position),
      cand(candidate),
      it(analyser.chart_items[static_cast<std::size_t>(item)]),
      itemIndex(item),
      record(first_record),
      start(clause_start),
      ext(candidate),
      seams(combination),
      node(NodeOf(analyser, it)) {}

int attachment::ReadCategory() const {
  // Verbal groups and unusable items are told by the state byte, closed clauses by their node.
  if (it.state >= 200) return it.state;
  // A relative phrase is classified by its node text even when the item carries a category.
  if (it.category != 0 && !RelativePhrase()) return it.category;
  // A negative node_category means not yet worked out; the result is kept so the node is matched
  // once.
  if (node_category < 0) node_category = ClauseItemCategory(node);
  return node_category;
}

bool attachment::Put(char c) {
  // Refusing at 4999 characters keeps the last byte free for the NUL. Once overflowed is set,
  // later calls fail too, even if the text would fit.
  if (overflowed || ext.text == nullptr || ext.textLength >= static_cast<std::uint32_t>(max_text)) {
    an.overflow = 1;
    overflowed = true;
    return false;
  }
  ext.text[ext.textLength++] = c;
  return true;
}

bool attachment::Put(std::string_view s) {
  // What fits goes in at once; the characters past the limit overflow one by one as before.
  if (!overflowed && ext.text != nullptr &&
      ext.textLength <= static_cast<std::uint32_t>(max_text)) {
    // With 4990 characters present and 12 to add, 9 are copied here; the tenth then goes to the
    // single-character Put, which records the overflow.
    const std::size_t n = std::min<std::size_t>(s.size(), max_text - ext.textLength);
    if (n != 0) std::memcpy(ext.text + ext.textLength, s.data(), n);
    ext.textLength += static_cast<std::uint32_t>(n);
    s.remove_prefix(n);
  }
  for (const char c : s)
    if (!Put(c)) return false;
  return true;
}

bool attachment::PutNodeEscaped() {
  char before = 0;
  for (const char c : node) {
    // Adding 17 turns '0' to '9' into 'A' to 'J', so "(0PVD" is written as "(APVD". Digits
    // elsewhere stay as they are.
    const bool digit = before == '(' && c >= '0' && c <= '9';
    if (!Put(digit ? static_cast<char>(c + 17) : c)) return false;
    before = c;
  }
  return true;
}

bool attachment::PutClosers() {
  for (int k = 0; k < it.openNodes; ++k)
    if (!Put(')')) return false;
  return true;
}

void attachment::Terminate() {
  // The NUL is not counted in textLength, so the next Put overwrites it.
  if (ext.text != nullptr && ext.textLength <= static_cast<std::uint32_t>(max_text))
    ext.text[ext.textLength] = 0;
}

std::string_view attachment::Text() const {
  if (ext.text == nullptr) return {};
  return {ext.text, std::min<std::size_t>(ext.textLength, max_text)};
}

std::string_view attachment::CandidateText() const {
  if (cand.text == nullptr) return {};
  return {cand.text, std::min<std::size_t>(cand.textLength, max_text)};
}

void attachment::CarryItemMark() {
  if ((FlagWord() & 8) != 0) ext.presenceBits |= 0x20000u;
}

void attachment::ItemMark4() {
  if ((Flags0() & 4) != 0) ext.expectFlags = 4;
}

void attachment::MapKindToType() {
  // Kinds not listed leave expectKind as it was.
  switch (Kind()) {
    case 5:
      ext.expectKind = 12;
      break;
    case 6:
      ext.expectKind = 13;
      break;
    case 7:
    case 9:
      ext.expectKind = 9;
      break;
    case 10:
      ext.expectKind = 11;
      break;
    default:
      break;
  }
}

int attachment::StateColumn(int column) const {
  // Looks the step up from the original candidate and changes nothing; a forbidden step, -1, comes
  // back as 0.
  if (!seams.state_step || cand.clauseState == 0) return 0;
  return std::max(seams.state_step(cand.clauseState, column), 0);
}

bool attachment::StateStep(int column) {
  // States 0 and 200 upwards do not take part in the table, so they pass unchanged. For the others
  // a forbidden step returns false and leaves the state alone.
  if (ext.clauseState == 0 || ext.clauseState >= 200) return true;
  const int next = seams.state_step ? seams.state_step(ext.clauseState, column) : -1;
  if (next <= 0) return false;
  ext.clauseState = static_cast<std::uint8_t>(next);
  return true;
}

const char* attachment::ContextConjunction() const {
  if (ext.context == nullptr || !seams.context_conjunction) return nullptr;
  return seams.context_conjunction(*ext.context);
}

void attachment::HandOn() {
  // Keeps a candidate with truncated text from being combined further.
  if (overflowed) return;
  if (seams.hand_on) seams.hand_on(start, after, ext);
}

void AttachConstituent(PrAnaliza1& an, int after, const ClauseCandidate& candidate, int item,
                       int record, int start, const combination_seams& seams) {
  if (item < 0 || item >= an.chart_item_count ||
      static_cast<std::size_t>(item) >= an.chart_items.size() || candidate.text == nullptr)
    return;
  attachment a(an, after, candidate, item, record, start, seams);
  if (!EntryAllowed(a)) return;
  const int k = a.Category();
  // Tested before type 23, so a subordinating conjunction goes to its own rule whatever the type.
  if (k == cat_scp) return AttachScp(a);
  if (a.T() == 23) return AttachType23(a);
  if (k == 0) {
    AttachCategoryZero(a);
    return;
  }
  // Types 10 and 20 take verbal categories from 200 up; the SCP and zero categories have already
  // been dealt with above.
  if ((a.T() == 10 || a.T() == 20) && k < 200) return;
  if (k == cat_clk) return AttachClk(a);
  if (k == cat_gnl || k == cat_dxp) {
    AttachPhraseRoad(a);
  } else if (k == cat_gne || k == cat_dxd) {
    AttachGne(a);
  } else if (k == cat_igr) {
    AttachIgr(a);
  } else if (k >= 100 && k <= 106) {
    // The remaining ranges do not overlap, and a category outside all of them attaches nothing.
    AttachDependentClause(a);
  } else if ((k >= 1 && k <= cat_loc) || (k >= 200 && k <= 254)) {
    AttachVerbalGroup(a);
  }
}

}  // namespace analysis
