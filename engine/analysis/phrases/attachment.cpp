// The attachment step's frame: the exits every item meets first, the order of the rules, and
// the node-writing helpers the rule families share.
#include "engine/analysis/phrases/attachment.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/attachment_terms.hpp"
#include "engine/frame/text_data.hpp"

namespace analysis {

namespace {

// The item a node stands for when it is a chart reference "(" marker "#" n ...; 0 otherwise.
int referenced_item(const char* node) {
  // "(n#12" gives 12. The tests run left to right, so a node of one character is not read past its
  // end.
  if (node[0] != '(' || node[1] == '\0' || node[2] != '#') return 0;
  int n = 0;
  for (const char* p = node + 3; *p >= '0' && *p <= '9'; ++p) {
    // The largest value let through is 100000000, which becomes at most 1000000009 and still fits
    // an int. A longer number counts as no reference.
    if (n > 100000000) return 0;
    n = n * 10 + (*p - '0');
  }
  return n;
}

}  // namespace

std::string ShiftRoleDigits(std::string_view node) {
  std::string out(node);
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    // '0' becomes 'A' and '9' becomes 'J'. A digit that does not directly follow "(" is kept.
    if (out[i] == '(' && out[i + 1] >= '0' && out[i + 1] <= '9')
      out[i + 1] = static_cast<char>(out[i + 1] + 17);
  }
  return out;
}

Attachment::Attachment(PrAnaliza1& analysis, int position, Constituent& constituent, int e, int j,
                       int a, int flag, int k)
    : an(analysis),
      q(position),
      c(constituent),
      element(e),
      record(j),
      start(a),
      b(flag),
      tried(k) {
  // A number outside the chart leaves the default item, and an offset of 0 leaves the node empty.
  if (element >= 0 && at(element) < an.chart_items.size()) item = an.chart_items[at(element)];
  const int offset = item.nodeOffset;
  if (offset > 0 && at(offset) < an.node_pool.size()) node = an.node_pool.data() + offset;
  // A chain of chart references that comes back to an item it passed is refused.
  std::vector<int> seen;
  for (int n = referenced_item(node.c_str()); n > 0;) {
    // If item 5 refers to 9 and 9 refers back to 5, the second step meets the element itself. The
    // item is marked unresolved, and Exits then ends the step.
    if (std::find(seen.begin(), seen.end(), n) != seen.end() || n == element) {
      resolved = false;
      break;
    }
    seen.push_back(n);
    n = referenced_item(an.ChartNode(n));
  }
}

bool Attachment::Exits() const {
  const int u = item.state;
  if (!resolved || u == 29 || u == 34 || u == 106 || u == state_deleted) return true;
  const int r = c.category;
  // Category 39 goes on for an item in state 20 and no other.
  if (r == 20 || r == 42 || r == 50 || (r == 39 && u != 20)) return true;
  if (c.features[2] == '@' && (c.flagWord & 2) != 0) return true;
  return (item.frameWord & 0x100) != 0;
}

// Special rules come first. Some end the step whatever they achieve; ParticipleAfterPredicative
// can hand on to the general rules, as do pairs whose flags do not fit.
void Attachment::Run() {
  if (an.overflow != 0 || an.cancelled != 0 || Exits()) return;
  const int r = c.category;
  if (r == 0 && item.state == 0) {
    if ((c.flag2 & 4) != 0 && (c.flagWord & 5) == 0) {
      NominalHeadCoordination();
      return;
    }
  } else if (r == 38) {
    PredicativeInsertion();
    return;
  } else if (r == 10 && item.state == 0 && (item.flag2 & 2) != 0) {
    if ((c.flag2 & 0x10) == 0 && (ContainsNode("(-PRP") || ContainsNode("(-VEZn"))) {
      PredicativeInsertion();
      return;
    }
    if (ParticipleAfterPredicative() == next::end) return;
  }
  GeneralRules();
}

void Attachment::GeneralRules() {
  const int r = c.category;
  if (r == 10) {
    TimeComplement();
    // TimeComplement returns nothing and may have filled the node or the chart, so overflow is
    // read again before the next rule.
    if (an.overflow != 0 || CompoundNominal() == next::end) return;
  } else if (r == 0 && item.state == 26) {
    if (IrregularToGroup() == next::end) return;
  } else if (r == 32) {
    Names();
    return;
  }
  if (an.overflow != 0 || Apposition() == next::end) return;
  ByCategory();
}

Constituent& Attachment::Fresh() {
  // One buffer serves the whole step. A second call overwrites the W handed out before, so a rule
  // must be done with its W first.
  if (!w_) w_ = std::make_unique<Constituent>();
  w_->CopyFrom(c);
  return *w_;
}

bool Attachment::Append(Constituent& w, std::string_view s) {
  if (w.Append(s.data(), static_cast<std::uint32_t>(s.size()))) return true;
  // A full node sets overflow for the whole analysis, which also turns later searches of this step
  // into no-ops.
  an.overflow = 1;
  return false;
}

bool Attachment::AppendClosings(Constituent& w, int n) {
  for (int i = 0; i < n; ++i) {
    if (!Append(w, ")")) return false;
  }
  return true;
}

bool Attachment::AppendItem(Constituent& w) {
  // The brackets close the item's own open nodes; w.openNodes is not touched and is left to the
  // caller.
  return Append(w, node) && AppendClosings(w, item.openNodes);
}

bool Attachment::Insert(Constituent& w, std::uint32_t position, std::string_view s) {
  position = std::min(position, w.nodeLength);
  // One character is kept for the final zero.
  if (w.nodeLength + s.size() > node_capacity - 1) {
    an.overflow = 1;
    return false;
  }
  char* n = w.node.data();
  // The ranges may overlap, hence memmove. Six characters put at 10 in a node of 40 move the last
  // 30 to position 16 and make the length 46.
  std::memmove(n + position + s.size(), n + position, w.nodeLength - position);
  std::memcpy(n + position, s.data(), s.size());
  w.nodeLength += static_cast<std::uint32_t>(s.size());
  n[w.nodeLength] = '\0';
  return true;
}

void Attachment::Cut(Constituent& w, std::uint32_t n) {
  // The minimum keeps the unsigned length from wrapping below zero.
  w.nodeLength -= std::min(n, w.nodeLength);
  w.node[w.nodeLength] = '\0';
}

bool Attachment::AppendTrimmed(Constituent& w, std::size_t from) {
  if (from >= node.size()) return true;
  if (!Append(w, std::string_view(node).substr(from))) return false;
  // The result has two of the item's nodes open in every case. With 4 open, two brackets are
  // added; with 2, none; with 1 or 0, one or two closing brackets are cut from the end. Callers
  // adjust w.openNodes themselves.
  const int open = item.openNodes;
  if (open <= 1) {
    Cut(w, static_cast<std::uint32_t>(2 - std::max(open, 0)));
    return true;
  }
  return AppendClosings(w, open - 2);
}

bool Attachment::AppendMember(Constituent& w) {
  if (node.size() > 2 && node[2] == '#') {
    std::string group = node;
    group[1] = 'n';
    return Append(w, group);
  }
  // Twelve is the length of "(-SFR:(-DSF:", the frame the list already has.
  return AppendTrimmed(w, 12);
}

bool Attachment::BalanceOpenNodes(Constituent& w, int target) {
  // Nodes are reopened by removing closing brackets, as long as the text ends in one. With 1 open,
  // a target of 2 and "))" at the end, one bracket goes. If the brackets run out first, the result
  // is false.
  while (w.openNodes < target && w.nodeLength > 0 && w.node[w.nodeLength - 1] == ')') {
    Cut(w, 1);
    ++w.openNodes;
  }
  while (w.openNodes > target) {
    if (!Append(w, ")")) return false;
    --w.openNodes;
  }
  return w.openNodes == target;
}

int Attachment::Complete(Constituent& w, int mark) {
  const int r = an.CompletePhrase(start, q, w, record, {}, b, mark);
  // Any non-zero result is treated as overflow.
  if (r != 0) an.overflow = 1;
  return r;
}

void Attachment::Search(Constituent& w) {
  // Because of this test a rule can call Complete and then Search without checking in between.
  if (an.overflow == 0) an.SearchPhrases(start, q, w, b, -1);
}

bool Attachment::Unify(Constituent& w, const char* letters) const {
  return PrAnaliza1::UnifyFeatures(w.features.data(), letters, 12);
}

std::string_view Attachment::WordAt(int position) const {
  if (an.input == nullptr || an.text == nullptr || position < 0 || position >= an.sentence_length)
    return {};
  using D = PrPodatkiBesedila;
  const auto t = at(an.sentence_start + position);
  // The view points into the analysed text and is not a copy.
  return {an.text + an.input->token(D::token_start)[t],
          static_cast<std::size_t>(an.input->token(D::token_length)[t])};
}

bool Attachment::JoinedToPrevious(int position) const {
  if (position <= 0 || position >= an.sentence_length || an.input == nullptr) return false;
  using D = PrPodatkiBesedila;
  const auto t = at(an.sentence_start + position);
  // A token starting at 10 with length 4 is joined to one starting at 14, but not to one starting
  // at 15. The first token of the sentence has no predecessor here.
  return an.input->token(D::token_start)[t] ==
         an.input->token(D::token_start)[t - 1] + an.input->token(D::token_length)[t - 1];
}

int Attachment::FirstRecord() const {
  const std::size_t cell = at(item.cellOffset);
  if (item.cellOffset < 0 || cell >= an.phrase_cells.size()) return -1;
  const int r = an.phrase_cells[cell];
  return r >= 0 && r < an.phrase_record_count ? r : -1;
}

char Attachment::PositionalSeventh(const char* n) {
  // The zeroed buffer makes a code shorter than seven letters give 0, the same as a failure.
  char code[kPositionalCodeSize] = {};
  if (an.GetNodeFeatures(n, code, an.collection, 0, 0, 0) < 0) return 0;
  return code[6];
}

bool Attachment::CNodeContains(std::string_view part) const {
  return std::string_view(c.node.data(), c.nodeLength).find(part) != std::string_view::npos;
}

bool Attachment::OpenNounHead() const {
  return (c.flag2 & 1) == 0 && (c.flagWord & 0x10) != 0 && CNodeContains("(-JED:(-SAM");
}

}  // namespace analysis

void PrAnaliza1::AttachChartItem(int q, analysis::Constituent& c, int item, int record, int a,
                                 int b, int k) {
  analysis::Attachment(*this, q, c, item, record, a, b, k).Run();
}
