// Word entries and links of a scored string. The walk reads the string left to right,
// follows chart references into the node strings of the items they name, registers every
// word whose node carries a code list and records what the later passes score: links
// between words that belong together, the argument states of the predicate slots and the
// groups of coordinated nouns.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/analysis/scorer/walk_support.hpp"
#include "engine/analysis/strings/analysis_string.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using analysis_string::at;
using analysis_string::has_at;

std::size_t ix(int i) { return static_cast<std::size_t>(i); }

// Bounds the depth of nested references. It also sizes values1_ and values2_, which item_end
// indexes by height - 1.
constexpr int stack_limit = 19;
constexpr int level_limit = 15;
constexpr int member_limit = 30;
constexpr int modifier_limit = 14;
// Reaching this bound silently leaves further subjects out, while a full reference stack, level
// table, member list or modifier list stops the walk.
constexpr int subject_limit = 450;

constexpr std::uint8_t kind_modifier = 32;
constexpr std::uint8_t kind_level_head = 40;
constexpr std::uint8_t kind_levels = 48;
constexpr std::uint8_t kind_determiner = 56;
constexpr std::uint8_t kind_closing = 64;
constexpr std::uint8_t kind_complement = 80;
// Base of the numbered kinds: argument position k gives 88 + 8 * k, so position 1 is 96 and the
// value 10 used for "ZVA" is 168.
constexpr std::uint8_t kind_preposition = 88;

bool is_digit(char c) { return c >= '1' && c <= '9'; }

constexpr analysis::byte_marks entry_marks("()#");  // where the entry walk acts

// Where the walk stopped: not at all, at the full link table (the final link is still
// made), or at a limit (no final link).
enum class stop { none, links_full, limit };

}  // namespace

// One walk over one string for one predicate slot. run() dispatches on the marks: open_node reads
// a node's label and registers its words, close_depth drops the state that the node set up, and
// reference and item_end move into and out of chart items. Results go straight into the scorer's
// tables; the state below lives as long as the walk.
class PrAnalizaOcenjevalnik::entry_walk {
 public:
  entry_walk(PrAnalizaOcenjevalnik& scorer, int mode, int slot)
      : sc_(scorer), a_(scorer.analysis_), mode_(mode), slot_(slot) {}

  void run(const char* s, char marker);

 private:
  // The nouns of one "SFR" node or of one referenced item. head is the preposition waiting above
  // them, and closed is set once a preposition follows, so that nouns one level down no longer
  // link to the last member.
  struct level {
    int openDepth = 0;
    std::vector<int> members;
    int head = -1;
    int headDepth = 0;
    bool closed = false;
  };
  struct frame {
    const char* resume = nullptr;  // after the reference run
    std::vector<int> items;        // the run's items still to walk
    // Nodes the item's string opens without closing. item_end closes them when the string ends, so
    // that depth_ is right again in the outer string.
    int openNodes = 0;             // of the item being walked
    int first = 0;                 // the run's first item
    char marker = '-';             // the reference's marker
    const char* text = nullptr;    // the string of the item being walked
  };

  int height() const { return static_cast<int>(stack_.size()); }
  bool has_slot() const { return sc_.slot_entry[ix(slot_)] >= 0; }
  void fail(stop why) {
    if (stop_ == stop::none) stop_ = why;
  }
  bool stopped() const { return stop_ != stop::none; }

  // Callers may pass -1 for a missing entry: such a link, or one beyond the table, is dropped
  // without a sign.
  void add_link(int from, int to, std::uint8_t kind, std::uint8_t weight = 0) {
    if (from < 0 || to < 0 || sc_.link_count >= link_capacity) return;
    sc_.links[ix(sc_.link_count++)] = {static_cast<std::uint32_t>(from),
                                       static_cast<std::uint32_t>(to), kind, weight};
  }
  // The weight carries the slot as slot + 1, which leaves 0 for links that do not start at a
  // predicate slot.
  void slot_link(int to, std::uint8_t kind) {
    if (has_slot())
      add_link(sc_.slot_entry[ix(slot_)], to, kind, static_cast<std::uint8_t>(slot_ + 1));
  }
  // Bits pile up over the walk, and a position outside 1..argument_positions is ignored. The
  // marked node itself sets 0x02, content met inside it gives 0x06, and an entry there that has
  // codes gives 0x07.
  void mark_argument(int k, std::uint8_t bits, const char* node = nullptr) {
    if (k < 1 || k > argument_positions) return;
    sc_.argument_state[ix(slot_)][ix(k - 1)] |= bits;
    if (node != nullptr) sc_.argument_node[ix(slot_)][ix(k - 1)] = node;
  }
  bool non_empty(int e) const { return e >= 0 && sc_.entries[ix(e)].codeCount > 0; }

  // Registers the code list after the first ";" from `from` within its node. The entry, -1
  // when nothing was registered (the walk stops when the table is full).
  int register_list(const char* from, int flag = 0) {
    if (from == nullptr) return -1;
    // The scan ends at the node's own closing bracket, so a node without a list does not pick up
    // the list of the next one.
    const char* p = from;
    while (*p != '\0' && *p != ';' && *p != ')' && *p != '}') ++p;
    if (*p != ';') return -1;
    if (p[1] == ';') ++p;  // a demand that requires: "x;" before the list's ";"
    if (p[1] == '}') return -1;
    const int e =
        sc_.RegisterEntry(p + 1, height(), values1_.data(), values2_.data(), flag, nullptr);
    if (e < 0) {
      fail(stop::limit);
      return -1;
    }
    word_entry& w = sc_.entries[ix(e)];
    // The distance test keeps the look back inside the given text. In "x?;" p is at ";", p[-1] is
    // "?" and the demand starts at "x". With "x;;" p has moved to the second ";" and the demand
    // starts at "x" again.
    if (w.demand == nullptr && p - from >= 2 && std::strchr("?;:", p[-1]) != nullptr)
      w.demand = p - 2;
    return e;
  }
  // A built-in code (";%x}"): registered without a position, so that it is never rewritten.
  int register_builtin(const std::string& text) {
    const int e =
        sc_.RegisterEntry(text.c_str() + 1, height(), values1_.data(), values2_.data(), 0, nullptr);
    if (e < 0) {
      fail(stop::limit);
      return -1;
    }
    sc_.entries[ix(e)].position = nullptr;
    return e;
  }

  void record_group(const level& l) {
    const int n = static_cast<int>(l.members.size());
    // A lone noun is no group, and a group that does not fit whole is left out rather than cut.
    if (n < 2 || sc_.group_count >= group_capacity ||
        sc_.group_member_fill + n > group_member_capacity)
      return;
    group& g = sc_.groups[ix(sc_.group_count++)];
    g = group{};
    g.firstMember = sc_.group_member_fill;
    g.memberCount = n;
    for (int m : l.members) sc_.group_members[ix(sc_.group_member_fill++)] = m;
  }
  bool open_level(int depth) {
    // Set when a "PKO" node closed: the phrase after it goes on in the level already open, so its
    // nouns become members beside the earlier ones.
    if (skip_next_level_) {
      skip_next_level_ = false;
      return true;
    }
    if (current_ + 1 >= level_limit) {
      fail(stop::limit);
      return false;
    }
    level& l = levels_[ix(++current_)];
    l.members.clear();  // keeps its storage for the next level opened at this height
    l.head = -1;
    l.headDepth = 0;
    l.closed = false;
    l.openDepth = depth;
    // The waiting preposition moves into the level and is cleared here, so a level nested inside
    // does not get it as well.
    if (prep_head_ >= 0) {
      l.head = prep_head_;
      l.headDepth = prep_depth_;
      prep_head_ = -1;
      prep_depth_ = 0;
    }
    watermark_ = current_;
    return true;
  }
  // The members stay in the closed level until it is opened again, and watermark_ keeps pointing
  // at it, so that the next noun one level up can still link to them. Closing level 1 leaves
  // current_ at 0 and watermark_ at 1.
  void close_level() {
    if (current_ < 0) return;
    record_group(levels_[ix(current_)]);
    if (current_ == 0) {
      watermark_ = -1;
    } else {
      watermark_ = std::min(watermark_, current_);
    }
    --current_;
  }

  void modifier(int e, const char* node, bool lexicon_test);
  void noun_head(int e, const char* child, bool full);
  void lexicon_bonus(const char* list, const char* node);
  void close_depth(int d);
  void open_node(const char*& p, const char* start);
  void reference(const char*& p);
  void item_end(const char*& p);

  PrAnalizaOcenjevalnik& sc_;
  PrAnaliza1* a_;
  int mode_;
  int slot_;
  stop stop_ = stop::none;

  int depth_ = 0;
  std::vector<frame> stack_;
  // Indexed by height - 1: the item being walked, and the first item of its run. For the second
  // item of "#3#5" the pair is 5 and 3.
  std::array<int, stack_limit> values1_{};
  std::array<int, stack_limit> values2_{};
  std::array<level, level_limit> levels_{};
  int current_ = -1;
  // Highest level whose members a noun may still link to. A "KVE" or "VEZ" node lowers it to the
  // current level.
  int watermark_ = -1;
  std::vector<int> modifiers_;
  std::size_t linked_modifiers_ = 0;
  std::vector<int> subjects_;
  // Argument position being filled, 0 for none, and the depth of the node that set it. object_
  // does the same for "PDL" and "POD" nodes.
  int context_ = 0, context_depth_ = 0;
  int object_ = 0, object_depth_ = 0;
  int prep_head_ = -1, prep_depth_ = 0;
  int determiner_ = -1;
  int noun_context_ = 0;
  bool svp_skip_ = false;
  int svp_depth_ = 0;
  // Outlasts the "SVP" node, unlike svp_skip_: a later "DSF" or "PZV" node resets it.
  bool svp_seen_ = false;
  bool pko_ = false;
  int pko_depth_ = 0;
  bool skip_next_level_ = false;
  bool in_osb_ = false;
  int osb_depth_ = 0;
  int last_ = -1;
};

// Adds to the accumulator when the first code of the list has a property string starting with 'Z'.
// list is null for a built-in code, which therefore gains nothing.
void PrAnalizaOcenjevalnik::entry_walk::lexicon_bonus(const char* list, const char* node) {
  if (a_ == nullptr || a_->collection == nullptr || list == nullptr) return;
  const char* end = std::strchr(node, ')');
  const char* lt = std::strchr(list, '<');
  if (lt == nullptr || (end != nullptr && lt > end)) return;
  std::uint32_t code = 0;
  for (const char* q = lt + 1; HexValue(*q) >= 0; ++q)
    code = code * 16 + static_cast<std::uint32_t>(HexValue(*q));
  const char* msd = a_->collection->MsdString(code & lxt::msd_offset_mask);
  if (msd != nullptr && msd[0] == 'Z') sc_.accumulator += 200000;
}

void PrAnalizaOcenjevalnik::entry_walk::modifier(int e, const char* node, bool lexicon_test) {
  if (e < 0) return;
  if (static_cast<int>(modifiers_.size()) >= modifier_limit) {
    fail(stop::limit);
    return;
  }
  modifiers_.push_back(e);
  // Nouns already in the level are linked here; nouns still to come are linked by noun_head, which
  // goes through modifiers_.
  if (current_ >= 0)
    for (int m : levels_[ix(current_)].members) add_link(e, m, kind_modifier);
  if (determiner_ >= 0) add_link(determiner_, e, kind_determiner);
  if (object_ != 0) {
    mark_argument(object_, non_empty(e) ? 0x07 : 0x06);
    slot_link(e, static_cast<std::uint8_t>(kind_preposition + 8 * object_));
  }
  for (int s : subjects_) add_link(e, s, kind_modifier);
  if (lexicon_test) lexicon_bonus(sc_.entries[ix(e)].position, node);
}

// Puts a noun into the current level and makes the links that hang on it. full is false, and child
// null, for a referenced item that is registered without walking its string.
void PrAnalizaOcenjevalnik::entry_walk::noun_head(int e, const char* child, bool full) {
  if (e < 0) return;
  const word_entry& w = sc_.entries[ix(e)];
  // Nouns that a following pronoun "IMP" node names.
  const analysis_string::node c(child != nullptr ? child : "");
  if (full && c.is("SAM")) {
    const char* after = child + c.length();
    if (has_at(after, 0, "),(-IMP") && (at(after, 7) == 'i' || at(after, 7) == 'm')) {
      const bool m = at(after, 7) == 'm';
      for (int k = 0; k < w.codeCount; ++k) {
        const std::uint32_t code = sc_.codes[ix(w.firstCode + k)];
        const std::uint32_t v2 = a_->LexiconProperties(code).value2;
        // Codes with 0x2000 gain 60000 for 'm' and 50000 for 'i'. 0x200000 counts for 'i' alone,
        // and a code with both bits is scored once.
        if ((v2 & 0x2000) != 0)
          sc_.AddCodeScore(code, m ? 60000 : 50000);
        else if ((v2 & 0x200000) != 0 && !m)
          sc_.AddCodeScore(code, 50000);
      }
    }
  }
  if (svp_seen_) {
    for (int k = 0; k < w.codeCount; ++k) {
      const std::uint32_t code = sc_.codes[ix(w.firstCode + k)];
      if ((a_->LexiconProperties(code).value2 & 0x200000) != 0) sc_.AddCodeScore(code, 5000);
    }
  }
  if (current_ < 0) return;
  // A deeper level closed before this noun: its members hang on the noun, unless the watermark was
  // lowered in between.
  if (current_ + 1 < level_limit && current_ + 1 <= watermark_)
    for (int m : levels_[ix(current_ + 1)].members) add_link(e, m, kind_levels);
  if (current_ >= 1) {
    const level& up = levels_[ix(current_ - 1)];
    if (!up.members.empty() && !up.closed) add_link(up.members.back(), e, kind_levels);
  }
  level& l = levels_[ix(current_)];
  if (l.head >= 0) add_link(l.head, e, kind_level_head);
  if (current_ == 0) {
    if (sc_.slot_entry[2] < 0) sc_.slot_entry[2] = e;
    // A noun walked inside a "PKO" node leaves the argument alone; a referenced item fills it even
    // there.
    if (context_ != 0 && (!full || !pko_)) {
      const bool pronoun = full && c.is("SAZ") && (c.letter(1) == 'z' || c.letter(1) == 'k');
      mark_argument(context_,
                    static_cast<std::uint8_t>((pronoun ? 0x0e : 0x06) | (non_empty(e) ? 0x01 : 0)));
      slot_link(e, static_cast<std::uint8_t>(kind_preposition + 8 * context_));
    }
    if (in_osb_ && static_cast<int>(subjects_.size()) < subject_limit) subjects_.push_back(e);
  }
  if (static_cast<int>(l.members.size()) >= member_limit) {
    fail(stop::limit);
    return;
  }
  l.members.push_back(e);
  // With mod1, noun A, mod2 and noun B in one phrase, A gets mod1 here and B gets just mod2. Once
  // a new phrase has reset last_ to -1, the list is taken from its start.
  const std::size_t from = last_ < 0 ? 0 : linked_modifiers_;
  for (std::size_t i = from; i < modifiers_.size(); ++i) add_link(modifiers_[i], e, kind_modifier);
  linked_modifiers_ = modifiers_.size();
  last_ = e;
}

// Drops what nodes at depth d or deeper set up, then lowers depth_. Callers pass depth_, so one
// call closes one node and at most one level.
void PrAnalizaOcenjevalnik::entry_walk::close_depth(int d) {
  if (noun_context_ >= d) noun_context_ = 0;
  if (context_ != 0 && context_depth_ >= d) context_ = 0;
  if (prep_head_ >= 0 && prep_depth_ >= d) prep_head_ = -1;
  if (in_osb_ && osb_depth_ >= d) in_osb_ = false;
  if (svp_skip_ && svp_depth_ >= d) svp_skip_ = false;
  if (object_ != 0 && object_depth_ >= d) object_ = 0;
  if (pko_ && pko_depth_ >= d) {
    pko_ = false;
    skip_next_level_ = true;
  }
  if (current_ >= 0 && levels_[ix(current_)].openDepth >= d) close_level();
  depth_ = d - 1;
}

void PrAnalizaOcenjevalnik::entry_walk::reference(const char*& p) {
  // p is at the run's first "#".
  frame f;
  const char* q = p;
  while (*q == '#') {
    ++q;
    // The value is held at 1000000000, so a long string of digits cannot overflow n.
    long long n = 0;
    while (*q >= '0' && *q <= '9') n = std::min<long long>(n * 10 + (*q++ - '0'), 1000000000);
    // Numbers outside the chart are skipped, so the first item of the run is its first usable
    // number.
    if (n == 0 || a_ == nullptr || n >= a_->chart_item_count) continue;
    if (f.first == 0) f.first = static_cast<int>(n);
    f.items.push_back(static_cast<int>(n));
  }
  f.resume = q;
  f.marker = p[-1];
  p = q;
  if (f.items.empty()) return;
  if (height() >= stack_limit) {
    fail(stop::limit);
    return;
  }
  stack_.push_back(std::move(f));
  item_end(p);  // starts the run's first item
}

// Ends the item being walked (if any) and starts the next one of its run, or returns.
void PrAnalizaOcenjevalnik::entry_walk::item_end(const char*& p) {
  // The loop turns again after an item that is registered without being walked. With a string to
  // walk it returns and leaves p at the place where reading starts.
  while (!stack_.empty() && !stopped()) {
    frame& f = stack_.back();
    for (int k = 0; k < f.openNodes; ++k) close_depth(depth_);
    f.openNodes = 0;
    if (f.items.empty()) {
      p = f.resume;
      stack_.pop_back();
      return;
    }
    const int item = f.items.front();
    f.items.erase(f.items.begin());
    const int h = height() - 1;
    values1_[ix(h)] = item;
    values2_[ix(h)] = f.first;
    const analysis::ChartItem& it = a_->chart_items[ix(item)];
    sc_.TakeItemBlock(item);
    const char* node = a_->ChartNode(item);
    const char ref_marker = f.marker;
    // The chart gives the place of this item's code list, so its noun is registered directly and
    // its string is not read.
    if (it.codeListOffset > 0 && static_cast<std::size_t>(it.codeListOffset) < std::strlen(node)) {
      const int e = sc_.RegisterEntry(node + it.codeListOffset, height(), values1_.data(),
                                      values2_.data(), 1, nullptr);
      if (e < 0) {
        fail(stop::limit);
        return;
      }
      const bool own_level = ref_marker != 'n';
      if (own_level && !open_level(depth_)) return;
      noun_head(e, nullptr, false);
      if (own_level && current_ >= 0) {
        // The closed level's preposition is put back, so the next item of the run gets the same
        // head.
        const level& l = levels_[ix(current_)];
        prep_head_ = l.head;
        prep_depth_ = l.headDepth;
        close_level();
      }
      if (sc_.link_count >= link_capacity) fail(stop::links_full);
      continue;  // the item's string is not walked
    }
    f.text = node;
    if (ref_marker == 'n') {
      // After marker 'n' the first 12 characters are jumped, the length of two bare openings such
      // as "(-SFR:(-DSF:", so two fewer nodes are left to close.
      p = std::strlen(node) > 12 ? node + 12 : node + std::strlen(node);
      f.openNodes = std::max(it.openNodes - 2, 0);
    } else {
      p = node;
      f.openNodes = std::max<int>(it.openNodes, 0);
    }
    return;
  }
}

// Reads the node at p, updates the state and sets p either one character on, so that the children
// are walked, or behind a jumped part. start bounds the look back for "PDO".
void PrAnalizaOcenjevalnik::entry_walk::open_node(const char*& p, const char* start) {
  const analysis_string::node n(p);
  const analysis::label_code label(n.label());
  // Measured only where the walk jumps the node: measuring every node made the walk quadratic.
  const auto length = [&n] { return std::max<std::size_t>(n.length(), 1); };
  if (mode_ == 1 && depth_ + 1 == 2 && FindTagInGroup(p, "ORI;", nullptr, nullptr, nullptr) == 0) {
    p += length();
    return;
  }
  if (label == "IGP") {
    // Of an "IGP" node just the "IPP" list is taken. The search gives the tag's offset, and 2 less
    // is the node's opening bracket. depth_ stays as it is, because the closing bracket is jumped
    // too.
    const int ipp = FindTagInGroup(p, "IPP", nullptr, nullptr, nullptr);
    if (ipp >= 2) modifier(register_list(p + ipp - 2), p, false);
    p += length();
    return;
  }
  // The child's bracket sits at 6 when no letters follow the label, as in "(-JED:(-SAM". Otherwise
  // child stays empty and the tests on it fail.
  const analysis_string::node child(at(p, 6) == '(' ? p + 6 : "");
  if (label == "ORI" && child.is("SFR")) {
    // Both openings are jumped but counted in depth_, because their closing brackets will still be
    // met. No level is opened for this "SFR".
    depth_ += 2;
    p += 12;
    return;
  }
  ++depth_;
  const char m = n.marker();
  const bool digit = is_digit(m);
  const int d = m - '0';
  const bool pdo = label == "PDO" && (m == '-' || digit);
  // A complement of the predicate: the slot links to it.
  const auto complement = [&](int e) {
    if (m == '-') {
      if (e >= 0) slot_link(e, kind_complement);
    } else if (digit && context_ != 0) {
      mark_argument(context_, non_empty(e) ? 0x07 : 0x06);
      if (e >= 0) slot_link(e, static_cast<std::uint8_t>(kind_preposition + 8 * context_));
    }
  };
  if (has_slot()) {
    if (digit && !svp_skip_) {
      if (label == "PDL" || label == "POD") {
        object_ = d;
        object_depth_ = depth_;
        mark_argument(d, 0x02, p);
      } else if (label == "DST") {
        svp_skip_ = false;
        p += 1;
        return;
      } else {
        context_ = d;
        context_depth_ = depth_;
        mark_argument(d, 0x02, p);
      }
    }
    if (context_ == 0 && label == "ZVA") {
      context_ = 10;
      context_depth_ = depth_;
    }
    // With one letter after "PDO" the nested labels fall at 9 and 15, as in "(-PDO-:(-PRF:(-VPR".
    if (pdo && has_at(p, 9, "PRF") && has_at(p, 15, "VPR")) {
      if (n.letter(1) == 'k') {
        if (digit) mark_argument(d, 0x07);
      } else {
        complement(register_list(p + 22));
      }
    }
    if (pdo && has_at(p, 9, "PZV") && has_at(p, 15, "PRE")) {
      const int e = register_list(p + 20);
      if (digit && context_ != 0) complement(e);
      if (e >= 0) {
        sc_.entries[ix(e)].demand = p + 5;
        slot_link(e, kind_preposition);
      }
    }
    if (pdo && has_at(p, 9, "PRF") && (has_at(p, 15, "PRS") || has_at(p, 15, "PRM")))
      complement(register_list(p + 20));
    if (pdo && has_at(p, 9, "PRF") && has_at(p, 15, "CLE")) {
      const char* cle = p + 13;
      const char* after = cle + analysis_string::node(cle).length();
      if (has_at(after, 0, ",(") && (analysis_string::node(after + 1).is("PRM") ||
                                     analysis_string::node(after + 1).is("PRS")))
        complement(register_list(after + 1));
    }
    if (stopped()) return;
  }

  if (label == "DPF") determiner_ = -1;
  if (label == "DSF" && !svp_skip_) {
    // A phrase nested in another one keeps noun_context_ and last_ of the outer phrase, while the
    // modifiers and the determiner are cleared for both.
    if (noun_context_ == 0) {
      noun_context_ = depth_;
      last_ = -1;
    }
    determiner_ = -1;
    modifiers_.clear();
    linked_modifiers_ = 0;
    svp_seen_ = false;
  }
  if (label == "JED") {
    // "(-JED:(-SFR:(-DSF" is 17 characters. The inner phrase is entered without opening a level or
    // clearing modifiers, so its noun joins the outer phrase.
    if (child.is("SFR") && analysis_string::node(p + 12).is("DSF")) {
      depth_ += 2;
      p += 17;
      return;
    }
    if (noun_context_ != 0) {
      const std::string_view c = child.label();
      int from = c == "VPR" || c == "SAZ" ? 15 : c == "SAM" || c == "IGS" ? 14 : 0;
      const bool sts = c == "STS";  // the child is a node here: its label is all is() reads
      if (from != 0 || sts) {
        const auto take = [&]() {
          return sts ? register_builtin(child.letter(1) == 'v' ? sc_.builtin_code_56
                                                               : sc_.builtin_code_55)
                     : register_list(p + from);
        };
        if (svp_skip_) {
          modifier(take(), p, c != "IGS");
        } else if (current_ >= 0) {
          noun_head(take(), child.text(), true);
        }
      }
      // There is no code list to read here: when no noun came before it, a "NOZ" or "OSZ" child
      // that fills an argument gets an entry made from its node text.
      if (prep_head_ < 0 && last_ < 0 && context_ != 0 && !svp_skip_ && has_slot() &&
          (child.is("NOZ") || child.is("OSZ"))) {
        const char* after = child.text() + child.length();
        if (has_at(after, 0, ",(-ORI:")) {
          // Goes straight on at the "JED" inside "ORI". The three openings passed over still count
          // in depth_.
          if (has_at(after, 7, "(-SFR:(-DSF:(-JED:")) {
            depth_ += 3;
            p = after + 19;
          } else {
            p = after;
          }
          return;
        }
        const int e =
            sc_.RegisterEntry(nullptr, height(), values1_.data(), values2_.data(), 0, child.text());
        if (e < 0) {
          fail(stop::limit);
          return;
        }
        word_entry& w = sc_.entries[ix(e)];
        const char l8 = at(child.text(), 8), l7 = at(child.text(), 7);
        w.property = l8 == 'd' || l8 == 'p' || l8 == 'v' ? 16 : l7 == 's' ? 32 : 0;
        // The first code is replaced by the property with the top bit set, so 16 gives 0x80000010.
        if (w.codeCount > 0) sc_.codes[ix(w.firstCode)] = w.property | 0x80000000u;
        if (sc_.slot_entry[2] < 0) sc_.slot_entry[2] = e;
        slot_link(e, static_cast<std::uint8_t>(kind_preposition + 8 * context_));
      }
    }
  }
  if (label == "KVE" || label == "VEZ") watermark_ = std::min(watermark_, current_);
  if (label == "OSB") {
    in_osb_ = true;
    osb_depth_ = depth_;
    subjects_.clear();
  }
  const bool noun_side = noun_context_ != 0 || object_ != 0 || determiner_ >= 0;
  if (label == "PZV" && (child.is("PRE") || child.is("CLE")) && child.marker() != '*') {
    const char* list = child.is("PRE") ? child.text() : std::strchr(child.text(), ')');
    const int e = register_list(list);
    if (e >= 0) {
      prep_head_ = e;
      prep_depth_ = depth_;
      // Looks back for the nearest "PDO", whose letters are the demand, and gives up at a "JED" or
      // "SFR", so that the demand of an outer complement is not taken.
      for (const char* q = p - 1; q >= start; --q) {
        if (*q != '(') continue;
        const analysis_string::node back(q);
        if (back.is("JED") || back.is("SFR")) break;
        if (back.is("PDO")) {
          sc_.entries[ix(e)].demand = q + 5;
          break;
        }
      }
      if (current_ >= 0) {
        level& l = levels_[ix(current_)];
        if (!l.members.empty()) add_link(l.members.back(), e, kind_closing);
        l.closed = true;
      }
    }
    determiner_ = -1;
    context_ = 0;
    modifiers_.clear();
    linked_modifiers_ = 0;
    svp_seen_ = false;
    last_ = -1;
    noun_context_ = 0;
  }
  if (label == "PZA" && noun_side) modifier(register_list(p + 9), p, true);
  if ((label == "PRV" || label == "PRK") && noun_side) modifier(register_list(p + 8), p, true);
  if (label == "PRM" || label == "PRS") determiner_ = register_list(p + 8);
  if (label == "PKO") {
    pko_ = true;
    pko_depth_ = depth_;
  }
  if (label == "SFR" && !svp_skip_) open_level(depth_);
  if (label == "STV" && (noun_context_ != 0 || object_ != 0) &&
      (n.letter(1) == 'v' || n.letter(1) == 'g')) {
    // Unlike modifier(), this links neither the nouns already in the level nor the determiner, and
    // gives no lexicon bonus.
    const int e = register_builtin(n.letter(1) == 'v' ? sc_.builtin_code_56 : sc_.builtin_code_55);
    if (e >= 0) {
      if (static_cast<int>(modifiers_.size()) >= modifier_limit) {
        fail(stop::limit);
      } else {
        modifiers_.push_back(e);
        if (object_ != 0) {
          mark_argument(object_, non_empty(e) ? 0x07 : 0x06);
          slot_link(e, static_cast<std::uint8_t>(kind_preposition + 8 * object_));
        }
        for (int s : subjects_) add_link(e, s, kind_modifier);
      }
    }
  }
  if (label == "SVP") {
    svp_skip_ = true;
    svp_depth_ = depth_;
    svp_seen_ = true;
  }
  if (label == "VPR" && n.letter(1) == 'p' && noun_side) modifier(register_list(p + 9), p, true);
  p += 1;
}

void PrAnalizaOcenjevalnik::entry_walk::run(const char* s, char marker) {
  const char* p = s;
  while (!stopped() && p != nullptr) {
    // The text between nodes and references is passed in one run: nothing of the walk
    // changes there, so the link table is tested once after it.
    if (!entry_marks.stops(*p)) {
      p = entry_marks.next(p + 1);
      if (sc_.link_count >= link_capacity) fail(stop::links_full);
      continue;
    }
    // Look backs have to stay inside the string being read, and within a referenced item that is
    // the item's text and not s.
    const char* start = stack_.empty() || stack_.back().text == nullptr ? s : stack_.back().text;
    const char c = *p;
    if (c == '\0') {
      if (stack_.empty()) break;
      item_end(p);
    } else if (c == '(') {
      open_node(p, start);
    } else if (c == ')') {
      if (depth_ > 0) close_depth(depth_);
      ++p;
    } else if (c == '#' && p - start >= 2 && p[-2] == '(' && p[1] >= '0' && p[1] <= '9') {
      // The test above asks for "(" and a marker before the "#", so reference() can read p[-1] as
      // the marker.
      reference(p);
    } else {
      ++p;
    }
    if (sc_.link_count >= link_capacity) fail(stop::links_full);
  }
  // A walk ended by a limit gets no final link. For marker '3' the kind is 8 * 51 - 40 = 368, cut
  // to 112, the same value as 88 + 8 * 3 for argument position 3.
  if (stop_ != stop::limit && marker != 0 && sc_.slot_entry[2] >= 0 && has_slot())
    add_link(sc_.slot_entry[ix(slot_)], sc_.slot_entry[2],
             static_cast<std::uint8_t>((8 * marker - 40) & 0xff),
             static_cast<std::uint8_t>(slot_ + 1));
}

// An item's score blocks are taken once, however often it is referred to. The item is noted before
// its range is checked, so one without blocks is not looked at again.
void PrAnalizaOcenjevalnik::TakeItemBlock(int item) {
  if (analysis_ == nullptr ||
      std::find(block_items_.begin(), block_items_.end(), item) != block_items_.end())
    return;
  block_items_.push_back(item);
  const analysis::ChartItem& it = analysis_->chart_items[ix(item)];
  const std::size_t from = static_cast<std::size_t>(std::max(it.blockOffset, 0));
  const std::size_t length = static_cast<std::size_t>(std::max(it.blockLength, 0));
  if (length == 0 || from + length > analysis_->score_blocks.size()) return;
  blocks.emplace_back(analysis_->score_blocks.begin() + static_cast<std::ptrdiff_t>(from),
                      analysis_->score_blocks.begin() + static_cast<std::ptrdiff_t>(from + length));
}

// Predicate slots are 0 and 1; index 2 of slot_entry is kept for the outermost noun. Other input
// leaves the tables alone.
void PrAnalizaOcenjevalnik::CollectEntries(const char* s, int mode, int slot, char marker) {
  if (!ready_ || s == nullptr || slot < 0 || slot > 1) return;
  entry_walk(*this, mode, slot).run(s, marker);
}
