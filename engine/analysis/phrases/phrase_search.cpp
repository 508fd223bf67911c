// The phrase search: from a start position, every way the phrase records and the chart items
// found further right chain into constituents, each finished one handed to CompletePhrase.
// A depth-first walk held by its limits: 50,000 steps, 950 chart items per record tried at the
// start, and the cancel poll every 8 steps.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/item_group_text.hpp"
#include "engine/analysis/phrases/record_tests.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using analysis::ChartItem;
using analysis::Constituent;
using analysis::PhraseRecord;

// The test is "greater than", so step 50,000 still runs and step 50,001 sets phrase_overflow.
constexpr int step_limit = 50000;
constexpr int phrase_limit = 949;
// Far above step_limit, yet low enough that a further increment still fits an int.
constexpr int cancelled_steps = 0x70000001;
// Counts the members added after the leading item, so one group names at most 150 items.
constexpr int group_members = 149;
constexpr int group_room = analysis::node_pool_first_free - 1;  // node pool offsets 1..1000

std::size_t at(int i) { return static_cast<std::size_t>(i); }

bool one_of(int e, std::initializer_list<int> set) {
  return std::find(set.begin(), set.end(), e) != set.end();
}

// Feature letters use both '\0' and '-' for "no value"; a comparison of two letters has to rule
// out both first.
bool is_letter(char c) { return c != '\0' && c != '-'; }

// n counts from 1, so descriptor(r, 3) reads the third letter from agreement_letters on.
char descriptor(const PhraseRecord& r, int n) {
  return r.features[at(analysis::agreement_letters + n - 1)];
}

// Feature masks are stored in plain char, which may be signed; without the cast a mask such as
// 0x80 would widen to a negative int and never equal 0x80.
unsigned char bits(char c) { return static_cast<unsigned char>(c); }

// Whether the constituent ends on a list comma no member follows ("Janez ," or "Včeraj
// zvečer ," before the predicate): such a comma closes no list, and the phrase would stand in
// the clause as a subject, keeping the comma from the clause that reads it as the comma after
// the sentence's opening subject or adverbial. A comma after a relative clause the phrase
// holds ("Rezultat, ki ga vrne formula ,") closes that inserted clause and stays with it.
bool EndsOnListComma(const Constituent& c) {
  if (c.category != 20 && c.category != 23) return false;
  const std::string_view node(c.node.data(), c.nodeLength);
  // The match begins at the comma itself, so last + 2 lies just past the comma node's own "(". Any
  // "(" found from there on opens a later node, which means a member follows the comma.
  const std::size_t last = node.rfind(",(-LOCvv:");
  if (last == std::string_view::npos || node.find('(', last + 2) != std::string_view::npos)
    return false;
  // The member right before the comma: back from its closing ")" to the "(" that opens it.
  int depth = 0;
  std::size_t k = last;
  while (k > 0) {
    --k;
    if (node[k] == ')') ++depth;
    if (node[k] == '(' && --depth == 0) break;
  }
  // A nonzero depth means the text ran out before the member's opening bracket was found; that
  // counts as ending on the comma. Otherwise a "(-PLO" node inside the member is what exempts it.
  return depth != 0 || node.substr(k, last - k).find("(-PLO") == std::string_view::npos;
}

bool IsAdverbPhrase(const Constituent& c) {
  return std::string_view(c.node.data(), c.nodeLength).starts_with("(-PRF:");
}

}  // namespace

// Extends c, which covers a up to p, by what starts at p. A nonzero b admits only a PRE record at
// the start; n is the lowest chart item index allowed, and any n other than -1 also bars records.
// ExtendByRecord calls back here for the position after its record, so longer phrases are explored
// before the shorter one is completed.
void PrAnaliza1::SearchPhrases(int a, int p, Constituent& c, int b, int n) {
  const int end = segment_desc.end;
  if (cancelled != 0 || overflow != 0 || p > end) return;
  if (phrase_counter > phrase_limit) {
    phrase_overflow = 1;
    return;
  }
  ++search_steps;
  search_steps_max = std::max(search_steps, search_steps_max);
  // The poll comes before the step limit test, and both leave before any record is tried. A
  // cancelled search also sets the cancelled flag, which makes the callers further up the
  // recursion stop at their next record.
  if (search_steps % 8 == 0 && CancelRequested()) {
    search_steps = cancelled_steps;
    cancelled = 1;
    return;
  }
  if (search_steps > step_limit) {
    phrase_overflow = 1;
    return;
  }
  if (p == end || p < 0 || p >= analysis::segment_descriptor::positions) return;
  const int r0 = segment_desc.first_record[at(p)];
  if (r0 >= phrase_record_count) return;
  // When the next position has the same first record, no record starts at p: the index already
  // points at a later one, and going on would try that record in the wrong place.
  if (p + 1 < end && segment_desc.first_record[at(p + 1)] == r0) return;

  // Allocated at the first record that needs it and then reused for the others at this position;
  // ExtendByRecord overwrites it with a copy of c, so nothing carries over from one record to the
  // next.
  std::unique_ptr<Constituent> w;
  const int run_start = phrase_records[at(r0)].start;
  // Records with the same start lie next to each other, so the run ends at the first different
  // start.
  for (int j = r0; j < phrase_record_count && phrase_records[at(j)].start == run_start; ++j) {
    if (cancelled != 0 || overflow != 0) return;
    const PhraseRecord& rec = phrase_records[at(j)];
    if (rec.disabled != 0) continue;
    if (p == a && b != 0 &&
        rec.category != static_cast<std::uint8_t>(analysis::phrase_category::PRE))
      continue;
    // Reset for each record tried at the start, which makes the limit count per opening record.
    // The check at the top runs before this reset, so a counter left at 950 refuses the call
    // outright.
    if (p == a) phrase_counter = 0;
    segment_desc.choice[at(p)] = static_cast<std::int16_t>(j);

    const int e = c.category;
    // Both chart routes try chart items before the record; only chart_first can still be turned
    // back to record by the category list below. set_test is provisional and is settled by the
    // first list.
    enum class route { chart_first, chart, record, set_test } next;
    if ((rec.flags & 2) != 0) {
      next = route::chart_first;
    } else if ((c.flag2 & 4) != 0) {
      next = (c.flagWord & 5) == 0 ? route::chart_first : e == 0 ? route::record : route::set_test;
    } else if (e == 0) {
      // An empty category takes chart items only with bit 4 of flagWord clear and bits 1 and 4 of
      // flag3 both set: flag3 = 5 passes, flag3 = 1 goes to the record.
      next = (c.flagWord & 4) != 0 || (c.flag3 & 1) == 0 || (c.flag3 & 4) == 0 ? route::record
                                                                               : route::chart;
    } else {
      next = route::set_test;
    }
    if (next == route::set_test) {
      next = one_of(e, {5,  7,  8,  9,  10, 11, 12, 14, 15, 16, 18, 23, 26, 28, 31, 32,
                        33, 34, 35, 36, 37, 38, 39, 40, 43, 44, 45, 46, 47, 49, 52})
                 ? route::chart_first
                 : route::record;
    }
    // No category here is also in the list above, so this overrides only the choices made from
    // flags: category 20 with a record whose flag bit 2 is set starts as chart_first and ends as
    // record.
    if (next == route::chart_first && one_of(e, {13, 19, 20, 22, 24, 25, 27, 29, 41, 48, 53}))
      next = route::record;
    if (next == route::chart_first || next == route::chart) {
      // False comes back only on cancellation, so the remaining records are dropped too.
      if (!ExtendByChartItems(a, p, c, j, b, n)) return;
      // After the chart items the bare record gets its turn only if its flag bit 1 is set or the
      // category is 37, and never for the listed categories.
      if (one_of(e, {5, 7, 9, 14, 16, 26, 28, 31, 32, 34, 35, 36, 43, 44, 45, 52}) ||
          (e != 37 && (rec.flags & 1) == 0)) {
        continue;
      }
    }
    if (one_of(e, {5, 7, 9, 14, 16, 26, 28, 31, 32, 34, 35, 36, 38, 44, 45, 52}) || n != -1)
      continue;
    if (!w) w = std::make_unique<Constituent>();
    ExtendByRecord(a, p, c, j, b, *w);
  }
}

// Extends a copy of c by record j, searches on from the position after it, then offers the phrase
// ending there to CompletePhrase. The refusals come first, since copying and building the node are
// wasted on a record that cannot join.
void PrAnaliza1::ExtendByRecord(int a, int p, const Constituent& c, int j, int b, Constituent& w) {
  using enum analysis::phrase_category;
  const PhraseRecord& rec = phrase_records[at(j)];
  // The MSD of a record's first reading; null for a word given by its text.
  const auto HeadMsd = [this](const PhraseRecord& r) -> const char* {
    if (input == nullptr || collection == nullptr || r.readings[0] < 0 ||
        at(r.readings[0]) >= input->readings().size())
      return nullptr;
    return collection->MsdString(input->readings()[at(r.readings[0])].msd & lxt::msd_offset_mask);
  };
  const auto cat = static_cast<analysis::phrase_category>(rec.category);
  if (((c.flag2 & 1) != 0 && cat == PRV) || ((c.flagWord & 1) != 0 && cat == JED) ||
      ((c.flag3 & 1) != 0 && cat == PRS)) {
    return;
  }
  // Agreement between an open head and a JED record. Zero masks and missing letters count as
  // unknown and refuse nothing; two known masks must share a bit, so 8 against 2 fails while 8
  // against 10 passes.
  if (cat == JED && (c.flag2 & 4) != 0 && (c.flagWord & 0x10) == 0) {
    if (c.features[0] != 0 && rec.features[0] != 0 &&
        (bits(c.features[0]) & bits(rec.features[0])) == 0)
      return;
    // The letter in slot 6, when there is one, takes precedence over the ordinary number letter in
    // slot 1; slot 7 does the same for the case mask in slot 2 below.
    const char number = is_letter(c.features[6]) ? c.features[6] : c.features[1];
    if (is_letter(number) && is_letter(rec.features[1]) && number != rec.features[1] &&
        !analysis::DualNumeralBeforePluralOnly(number, c.node.data(), HeadMsd(rec)))
      return;
    if (is_letter(c.features[7])) {
      if (rec.features[2] != 0 && (bits(rec.features[2]) & analysis::CaseBits(c.features[7])) == 0)
        return;
    } else if (c.features[2] != 0 && c.features[2] != '/' && c.features[2] != '@' &&
               rec.features[2] != 0 && rec.features[2] != '/' &&
               (bits(c.features[2]) & bits(rec.features[2])) == 0) {
      return;
    }
  }
  w.CopyFrom(c);
  if (c.category != 37 && (rec.flags & 1) == 0) return;
  if (BuildPhraseNode(j, w) == 0) return;
  // A constituent with no kind, state or pending list has nothing to go on with, except in these
  // four categories. Category 30 must still be 30 here; it becomes 0 only after the test.
  if (w.kind == 0 && w.state == 0 && w.pendingList == 0) {
    if (!one_of(w.category, {30, 34, 35, 43})) return;
  }
  if (w.category == 30) w.category = 0;

  std::int16_t choice = static_cast<std::int16_t>(j);
  // For a PRS record whose third descriptor is 'y', the choice names another enabled or disabled
  // record of the same start, category and length without that 'y', if there is one.
  // CompletePhrase still receives j, the record actually used.
  if (cat == PRS && descriptor(rec, 3) == 'y') {
    for (int k = segment_desc.first_record[at(p)];
         k < phrase_record_count && phrase_records[at(k)].start == rec.start; ++k) {
      const PhraseRecord& o = phrase_records[at(k)];
      if (k != j && o.category == rec.category && descriptor(o, 3) != 'y' &&
          o.tokenCount == rec.tokenCount) {
        choice = static_cast<std::int16_t>(k);
        break;
      }
    }
  }
  segment_desc.choice[at(p)] = choice;
  const int after = p + rec.tokenCount;
  // The search below may lower the category of the constituent it extends; completion wants
  // the phrase as it was built.
  const std::uint8_t category = w.category;
  SearchPhrases(a, after, w, b, -1);
  w.category = category;

  // These can only be continued, which the search above has already tried; they are not complete
  // phrases in themselves.
  if (w.pendingList != 0 || one_of(w.category, {5, 7, 26, 27, 36, 38, 41})) return;
  // A capitalised word inside a sentence names a button, menu or option ("Naslov, Zadeva in
  // Ključne besede"), whatever verb it could be.
  const auto FiniteVerbAt = [this](int position) {
    if (collection == nullptr || input == nullptr || text == nullptr || position < 0 ||
        position >= sentence_length)
      return false;
    const auto t = static_cast<std::size_t>(sentence_start + position);
    if (IsCapitalLetter(text + input->token(PrPodatkiBesedila::token_start)[t])) return false;
    for (const PrReading& r : ReadingsAt(position)) {
      if (r.switched_off()) continue;
      const char* msd = collection->MsdString(r.msd & lxt::msd_offset_mask);
      // The second letter only has to exist, so that reading the third stays within the string;
      // the third letter decides.
      if (msd != nullptr && msd[0] == 'G' && msd[1] != '\0' &&
          (msd[2] == 'p' || msd[2] == 'v' || msd[2] == 'g'))
        return true;
    }
    return false;
  };
  // A list of adverbs may stop on its comma only before an ellipsis that stands for the
  // members left out ("tam, ..."); other phrases drop the comma before a finite verb, which
  // no list member can begin, while one before another word may close an inserted phrase
  // ("koda, vsebovana v dokumentu, ostane") or open an afterthought ("tri mesece, od ...").
  if (EndsOnListComma(w) &&
      (IsAdverbPhrase(w) ? !TokenIs(after, "...") && !TokenIs(after, "&hellip;")
                         : FiniteVerbAt(after)))
    return;
  // With b set, the opening record alone is not a finished phrase; something must follow it.
  bool ok = p != a || b == 0;
  // A phrase with one of these states and none of the other marks is completed only if bit 2 of
  // flag3 is set.
  if (one_of(w.state, {0, 5, 6}) && w.kind != 0x20 && (w.flagWord & 2) == 0 && (w.flag2 & 2) == 0) {
    ok = ok && (w.flag3 & 2) != 0;
  }
  if (ok && (b == 0 || ((w.kind & 8) != 0 && (w.flagWord & 2) != 0 && w.marker1 == '*'))) {
    segment_desc.choice[at(p)] = choice;
    CompletePhrase(a, after, w, j, {}, b, 0);
  }
}

// Decides by item state and constituent category whether item k may continue c. States 26 and 24
// are settled before the switch, so they ignore the category rules there.
bool PrAnaliza1::ChartItemUsable(const ChartItem& k, const Constituent& c,
                                 const PhraseRecord& rec) {
  const int u = k.state;
  const int r = c.category;
  const bool scored = (k.flagWord & 2) != 0;
  const bool bits56 = (k.flagWord & 0x60) == 0x60;
  if (u == 26)
    return r == 0 && (c.flag2 & 4) == 0 && (c.flagWord & 4) == 0 && (c.flag3 & 4) != 0 &&
           (c.flag3 & 1) == 0;
  if (u == 24) {
    // Three alternatives, each relying on a different flag field: flagWord with bits 2 and 4
    // passes alone, flagWord 0 needs them in flag2, and flag2 0 with flagWord 0 or 1 needs them in
    // flag3. A flagWord of 4 fails all three.
    return ((c.flagWord & 6) == 6) || (c.flagWord == 0 && (c.flag2 & 6) == 6) ||
           (c.flag2 == 0 && c.flagWord < 2 && (c.flag3 & 6) == 6);
  }
  const auto last_row = [&]() { return u >= 10; };
  switch (r) {
    case 5:
    case 7:
    case 26:
    case 28:
    case 34:
    case 45:
    case 52:
      return scored;
    case 32:
      // An unset mask passes as unknown; a set one must contain bit 1, so 9 passes and 8 does not.
      return scored && (k.flagWord & 0x60) == 0 &&
             (k.features[2] == 0 || (bits(k.features[2]) & 1) != 0);
    case 37:
    case 44:
      return scored && !(bits56 && k.features[1] == 'e');
    case 8:
      return (rec.flags & 2) != 0 ? last_row() : u == 20;
    case 9:
    case 15:
      return u == 20;
    case 12:
      return u == 20 || u == 10 || u == 21 || u == 32 || (u == 0 && scored);
    case 10:
    case 11:
    case 18:
    case 29:
    case 33:
    case 40:
    case 46:
    case 47:
    case 49:
      return true;
    case 14:
      // With both 0x60 bits and number 'e', a scored item is refused unless its mask is exactly
      // 0x80; that one falls through to the test below.
      if (scored && bits56 && bits(k.features[2]) != 0x80 && k.features[1] == 'e') return false;
      return (u >= 1 && u <= 9) || u >= 200 || scored;
    case 16:
      return u >= 200 || scored;
    case 23:
    case 31:
    case 35:
      return (u >= 1 && u <= 9) || u >= 200;
    case 36:
      // Items of state 24 were answered above, so they alone can still extend category 36;
      // SearchPhrases never gives it a bare record.
      return false;
    case 38:
      return u == 0 && (k.flag2 & 2) != 0;
    case 39:
      return u == 20;
    case 43:
      return scored && (k.features[2] == 0 || (bits(k.features[2]) & 1) != 0);
    default:
      break;
  }
  if ((rec.flags & 2) == 0 && (c.flag2 & 4) != 0 && (c.flagWord & 5) == 0) {
    return u == 0 && scored && one_of(k.category, {0, 1, 5, 7, 8, 9}) && (k.flagWord & 0x20) != 0 &&
           (k.flagWord & 0x1000) == 0 && (k.kind & 8) == 0;
  }
  return last_row();
}

// Whether m may share a group with k under c. The earlier flag is set when looking for a previous
// item that already stands for k, and clear when gathering later members, so the relation is not
// symmetric.
bool PrAnaliza1::ChartItemsEquivalent(const ChartItem& m, const ChartItem& k, const Constituent& c,
                                      bool earlier) const {
  const int r = c.category;
  const bool finite = one_of(r, {14, 37, 44});
  if (m.end != k.end || (m.itemFlags & 1) == 0 || m.category != k.category) return false;
  if (finite && m.mark != k.mark) return false;
  if (finite && c.savedFeatures[0] == 2 && m.features[0] != k.features[0] &&
      (m.features[0] == 2 || k.features[0] == 2)) {
    return false;
  }
  // XOR leaves the bits in which the two items differ, and the mask keeps those that matter; other
  // differences in these fields do not separate them.
  if (((m.kind ^ k.kind) & 0x40) != 0 || ((m.flagWord ^ k.flagWord) & 0x480) != 0 ||
      ((m.frameWord ^ k.frameWord) & 2) != 0 || ((m.itemFlags ^ k.itemFlags) & 0x10) != 0) {
    return false;
  }
  if (r == 5 && (m.features[0] != k.features[0] || m.features[1] != k.features[1])) return false;
  if (finite) {
    // An earlier item without a number letter is treated like 'e' here, so when it has both 0x60
    // bits it cannot stand for k, and k leads a group of its own.
    const bool singular = m.features[1] == 'e' || (earlier && !is_letter(m.features[1]));
    if ((m.flagWord & 0x60) == 0x60 && singular) return false;
    if (c.savedFeatures[1] == 'e' && m.features[1] != k.features[1]) return false;
  }
  if (m.features[2] != k.features[2] || m.features[3] != k.features[3]) return false;
  // Different numbers are tolerated only when the mask is set and lacks bit 1: 8 lets them share a
  // group, 0 or 9 does not.
  if (finite && m.features[1] != k.features[1] &&
      !(k.features[2] != 0 && (bits(k.features[2]) & 1) == 0))
    return false;
  return true;
}

bool PrAnaliza1::ExtendByChartItems(int a, int p, Constituent& c, int j, int b, int n) {
  const int end = segment_desc.end;
  const std::int64_t s0 = c.score;
  const PhraseRecord& rec = phrase_records[at(j)];
  // Item 0 is scratch space for groups, so a first_item of 0 means no item starts here. The count
  // and the item are read again on each turn.
  for (int k = first_item[at(p)]; k > 0 && k < chart_item_count && chart_items[at(k)].start == p;
       ++k) {
    {
      const ChartItem& item = chart_items[at(k)];
      if ((n >= 0 && k < n) || item.state == analysis::state_deleted || item.end > end) continue;
      // The item's first cell names the record it was built on. Only items built on j pass, so an
      // item is not tried again under another record of this position.
      if (at(item.cellOffset) >= phrase_cells.size() || phrase_cells[at(item.cellOffset)] != j)
        continue;
      // Under an open head a noun phrase waiting for its next part starts afresh.
      if ((c.category == 21 || c.category == 3) && item.state != 24 && item.state != 26 &&
          (rec.flags & 2) == 0 && (c.flag2 & 4) != 0 && (c.flagWord & 5) == 0) {
        // The 0 stays in c after this item and governs the tests below, which is why
        // ExtendByRecord puts the category back after its search.
        c.category = 0;
      }
      if (!ChartItemUsable(item, c, rec)) continue;
      if (item.state == 20) {
        const char* node = ChartNode(k);
        if (std::strncmp(node, "(-STAr", 6) == 0) {
          const char* conj = std::strstr(node, "(-VEZoq");
          if (conj == nullptr) conj = std::strstr(node, "(-VEZor");
          if (conj != nullptr) {
            const std::string key(conj, 7);
            bool better = false;
            // Among "(-STAr" items of one span and category with the same conjunction code, only
            // the highest score goes on. On a tie the later wins: items 4 and 7 both at 100 leave
            // only 7.
            for (int o = first_item[at(p)]; o < chart_item_count && !better; ++o) {
              const ChartItem& other = chart_items[at(o)];
              if (o == k || other.start != p || other.state == analysis::state_deleted ||
                  other.end != item.end || other.state != 20 || other.category != item.category) {
                continue;
              }
              const char* on = ChartNode(o);
              better = std::strncmp(on, "(-STAr", 6) == 0 &&
                       std::strstr(on, key.c_str()) != nullptr &&
                       (other.score > item.score || (other.score == item.score && o > k));
            }
            if (better) continue;
          }
        }
      }
    }
    const int r = c.category;
    const ChartItem& item = chart_items[at(k)];
    const bool alone = (item.itemFlags & 1) == 0 || r == 16 || r == 43 ||
                       (r == 0 && (c.flag2 & 4) != 0 && (c.flagWord & 5) == 0) ||
                       (r == 7 && is_letter(c.features[5]));
    int element = k;
    if (!alone) {
      bool member = false;
      // An equivalent item with a lower index stands for this one. With items 1, 2 and 3 where
      // only 2 differs in case, 1 forms "(-#1#3)", 2 forms "(-#2)" and 3 is skipped here.
      for (int m = first_item[at(p)]; m < k && !member; ++m) {
        member = chart_items[at(m)].start == p &&
                 ChartItemsEquivalent(chart_items[at(m)], item, c, true);
      }
      if (member) continue;
      // Item 0 becomes a copy of the leader whose node is the group text at offset 1. Both are
      // overwritten by the next group, so they hold good only for the group being attached.
      chart_items[0] = item;
      chart_items[0].nodeOffset = 1;
      chart_items[0].openNodes = 0;
      // The group text lives at node pool offsets 1..1000; members that would not fit there
      // are left out of the group.
      analysis::item_group_text group(node_pool.data() + 1, group_room, k);
      int added = 0;
      for (int m = k + 1;
           m < chart_item_count && added < group_members && chart_items[at(m)].start == p; ++m) {
        const ChartItem& other = chart_items[at(m)];
        if (other.state == analysis::state_deleted || other.end > end ||
            !ChartItemsEquivalent(other, item, c, false)) {
          continue;
        }
        // A member that does not fit ends the gathering; Close then finishes the text with the
        // members already in.
        if (!group.Add(m)) break;
        ++added;
      }
      group.Close();
      element = 0;
    }
    // Always reckoned from the score on entry, so items do not add up: from 10, items worth 3 and
    // 5 give 13 and 15. Both exits restore the entry score.
    c.score = s0 + (alone ? item.baseScore : item.score);
    const int cells = std::max(item.last - item.start, 0);
    for (int q = 0; q < cells && item.start + q < analysis::segment_descriptor::positions; ++q) {
      if (at(item.cellOffset + q) < phrase_cells.size())
        segment_desc.choice[at(item.start + q)] = phrase_cells[at(item.cellOffset + q)];
    }
    int q = p;
    // Steps over the item's elements by the token counts of their records, an invalid cell
    // counting as one. From p = 2, records of 1 and 3 tokens lead to 3 and then 6, so an item
    // ending at 6 is attached; a walk that stops short is not.
    for (int e = 0; e < item.elements && q < end; ++e) {
      const int offset = item.cellOffset + q - p;
      if (q - p >= cells || at(offset) >= phrase_cells.size()) break;
      const int cell = phrase_cells[at(offset)];
      q += cell < 0 || cell >= phrase_record_count
               ? 1
               : std::max<int>(phrase_records[at(cell)].tokenCount, 1);
    }
    if (q >= item.end) AttachChartItem(q, c, element, j, a, b, k);
    if (k % 16 == 0 && CancelRequested()) {
      search_steps = cancelled_steps;
      cancelled = 1;
      c.score = s0;
      return false;
    }
  }
  c.score = s0;
  return true;
}
