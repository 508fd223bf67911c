// Phrase completion: a finished constituent becomes a chart item under the chart's same-span
// limits, with its node in the node pool, its choices in the phrase cell pool, its flags and
// its phrase score; then its number and "(-ISP" variants are completed the same way.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/analysis/strings/analysis_string.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"

namespace {

using analysis::ChartItem;
using analysis::Constituent;

constexpr int same_span_limit = 1000;
constexpr int scored_span_limit = 600;
// Applies separately to "(-STAr" and "(-STAl" nodes of one span.
constexpr int best_clauses = 20;
constexpr int chart_growth = 10000;
constexpr std::size_t node_growth = 2000000;
// Compared with the size before growing, so the pool can end up to one growth step above it.
constexpr std::size_t node_pool_limit = 48000000;
constexpr int cell_growth = 50000;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

bool one_of(int e, std::initializer_list<int> set) {
  return std::find(set.begin(), set.end(), e) != set.end();
}

unsigned char bits(char c) { return static_cast<unsigned char>(c); }

// True while the number is still open. The number variants write 'd' or 'm', which fail this test,
// and that ends the recursion in CompletePhrase.
bool plain_number(char c) { return c == 0 || c == 'e' || c == '-'; }


bool begins(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// Decides whether StoreChartItem marks an item as coordinatable. The prefix list looks at how the
// node opens, so a pronoun head such as "(-JED:(-OSZ" rules a phrase out when it is the outermost
// head, but not through this list when it sits deeper inside.
bool coordinatable_node(const char* node, std::uint16_t flag_word, std::uint16_t frame_word) {
  if ((flag_word & 0x4020) != 0 && HasText(node, "(-VEZna")) return false;
  if (HasText(node, "(-PLO:(-STA") ||
      HasText(node, ",(-PFR:(-DPF:(-SVPo:(-SFR:(-DSF:(-JED:(-PRZ"))
    return false;
  for (const char* prefix :
       {"(-GOV", "(-SFR:(-DSF:(-JED:(-OSZ", "(-SFR:(-DSF:(-JED:(-PRZ", "(-SFR:(-DSF:(-JED:(-SAZe",
        "(-SFR:(-DSF:(-JED:(-SAZk", "(-SFR:(-DSF:(-JED:(-SAZz", "(-SFR:(-DSF:(-PFR:(-DPF:(-SVP",
        "(-SFR:(-DSF:(-PFR:(-DPF:(-VPR", "(-SFR:(-DSF:(-PFR:(-DPF:(-PRF:(-VPR",
        "(-SFR:(-DSF:(-PFR:(-DPF:(-PZAz", "(-SFR:(-DSF:(-JED:(-VPR"}) {
    if (begins(node, prefix)) return false;
  }
  if (begins(node, "(-SFR:(-DSF:(-CLE") &&
      (HasText(node, "(-VPR") || HasText(node, "(-JED:(-OSZ")))
    return false;
  return (frame_word & 0x100) == 0;
}

}  // namespace

// Makes index `needed` valid, growing by a single step, so a request more than one step beyond the
// current size still fails. Growing may move the pool: callers must keep offsets and take pointers
// afterwards. Only the size limit sets `overflow`; a failed allocation just returns false.
bool PrAnaliza1::GrowNodePool(std::size_t needed) {
  if (node_pool.size() > needed) return true;
  if (node_pool.size() > node_pool_limit) {
    overflow = 1;
    return false;
  }
  try {
    node_pool.resize(node_pool.size() + node_growth);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return node_pool.size() > needed;
}

// Counts the elements of a span by jumping from cell to cell: a cell naming a phrase record covers
// that record's tokens, any other cell covers one. For start 4 and end 8, a three-token record at
// 4 moves on to 7, an empty cell there moves on to 8, and the count is 2. The minimum step of 1
// keeps a record without tokens from looping forever, and an empty span still answers 1.
int PrAnaliza1::ElementCount(int start, int end, int cell_offset) const {
  int count = 0;
  for (int q = start; q < end; ++count) {
    const std::size_t i = at(cell_offset + q - start);
    const int cell = i < phrase_cells.size() ? phrase_cells[i] : -1;
    q += cell < 0 || cell >= phrase_record_count
             ? 1
             : std::max<int>(phrase_records[at(cell)].tokenCount, 1);
  }
  return std::max(count, 1);
}

// Stores the constituent, then calls itself on changed copies for the variants. A 0 covers both a
// stored item and a constituent that is not ready to be one; other values come from
// StoreChartItem, whose results for the variants are ignored.
int PrAnaliza1::CompletePhrase(int start, int end, const Constituent& c, int record,
                               std::span<const int> list, int b, int mark) {
  if (c.pendingList != 0 ||
      one_of(c.category, {14, 16, 23, 24, 26, 27, 31, 32, 34, 35, 37, 42, 44, 45}))
    return 0;
  if (c.state < 200 && !ApplyWrappers(start, end, c, record, list, b, mark)) return 0;
  const int stored = StoreChartItem(start, end, c, record, list, mark);
  // Variants are made from an unwrapped (state 0) phrase with flagWord bit 2, and not once the
  // chart has refused the phrase itself.
  if (stored != 0 || c.state != 0 || (c.flagWord & 2) == 0) return stored;

  // open_frame sets these bits from the number of "(-DPF" nodes: exactly two give 8 and a dual
  // variant, otherwise 16 and a plural one. The variant scores 10,000 below the phrase as it
  // stands.
  if ((c.variantFlags & 0x18) != 0 && plain_number(c.features[1]) && plain_number(c.features[5])) {
    auto v = std::make_unique<Constituent>();
    v->CopyFrom(c);
    const bool dual = (c.variantFlags & 8) != 0;
    v->features[1] = v->features[5] = dual ? 'd' : 'm';
    v->variantFlags &= static_cast<std::uint16_t>(~(dual ? 8 : 16));
    v->score -= 10000;
    CompletePhrase(start, end, *v, record, list, b, mark);
  }
  if ((c.variantFlags & 0x80) != 0 && plain_number(c.features[1]) && plain_number(c.features[5]) &&
      (c.features[2] == 0 || (bits(c.features[2]) & 1) != 0) && HasText(c.node.data(), "PFR") &&
      !HasText(c.node.data(), "IMP")) {
    // "(-ISP:" and ")" add seven characters, and the terminating NUL needs a place as well.
    if (c.nodeLength + 7 > analysis::node_capacity - 1) {
      overflow = 1;
    } else {
      auto v = std::make_unique<Constituent>();
      v->CopyFrom(c);
      v->variantFlags &= static_cast<std::uint16_t>(~0x80);
      // A state other than 0 stops further variants and keeps StoreChartItem from scoring this one
      // or marking it coordinatable; being below 200, it still passes through ApplyWrappers.
      v->state = 23;
      v->features[0] = v->features[1] = v->features[2] = v->features[5] = 0;
      const std::string node = "(-ISP:" + std::string(c.node.data(), c.nodeLength) + ")";
      std::memcpy(v->node.data(), node.c_str(), node.size() + 1);
      v->nodeLength = static_cast<std::uint32_t>(node.size());
      v->score += 200000;
      CompletePhrase(start, end, *v, record, list, b, mark);
    }
  }
  return 0;
}

// Answers 0 when the item is stored or loses to better clauses, 1 when the span is full and -1
// when memory cannot be had. Room in all pools is secured before the item's cells and node are
// written, so the copying loops need no size checks of their own.
int PrAnaliza1::StoreChartItem(int start, int end, const Constituent& c, int record,
                               std::span<const int> list, int mark) {
  const std::uint32_t node_length =
      std::min<std::uint32_t>(c.nodeLength, analysis::node_capacity - 1);
  const char* node = c.node.data();

  // The chart keeps at most 1000 items of one span, 600 of them scored phrases that share
  // a case with this one.
  int same = 0, scored = 0;
  // Items start at 1, which leaves 0 free to mean "none" for `lowest` below.
  for (int i = 1; i < chart_item_count; ++i) {
    const ChartItem& k = chart_items[at(i)];
    if (k.start != start || k.end != end) continue;
    ++same;
    // A case set of 0 is open and shares a case with everything; otherwise the bit sets must
    // overlap, as 3 and 2 do but 1 and 2 do not.
    if ((k.flagWord & 2) != 0 && (c.flagWord & 2) != 0 &&
        (k.features[2] == 0 || c.features[2] == 0 ||
         (bits(k.features[2]) & bits(c.features[2])) != 0)) {
      ++scored;
    }
  }
  if (same >= same_span_limit || scored >= scored_span_limit) {
    phrase_overflow = 1;
    return 1;
  }

  int number = chart_item_count;
  // Clauses compete for a fixed number of places: once 20 with the same opening cover the span, a
  // new one must beat the lowest score and then takes over its slot. If the lowest is 500, a score
  // of 500 is dropped and 501 replaces it. Among equal lowest scores the latest item gives way.
  if (node_length >= 6 && (begins(node, "(-STAr") || begins(node, "(-STAl")) &&
      chart_item_count > 1) {
    int count = 0, lowest = 0;
    for (int i = 1; i < chart_item_count; ++i) {
      const ChartItem& k = chart_items[at(i)];
      const char* kn = ChartNode(i);
      if (k.start != start || k.end != end || !analysis_string::node(kn).is("STA") ||
          std::strncmp(kn, node, 6) != 0)
        continue;
      ++count;
      if (lowest == 0 || k.score <= chart_items[at(lowest)].score) lowest = i;
    }
    if (count >= best_clauses) {
      if (c.score <= chart_items[at(lowest)].score) {
        phrase_overflow = 1;
        return 0;
      }
      number = lowest;
    }
  }
  if (number >= static_cast<int>(chart_items.size())) {
    try {
      chart_items.resize(chart_items.size() + chart_growth);
    } catch (const std::bad_alloc&) {
      return -1;
    }
  }
  if (node_length != 0 && !GrowNodePool(at(node_pool_used) + node_length + 1)) return -1;

  // An empty span still gets one cell.
  const int last = std::max(start + 1, end);
  int cells = last - start;
  if (!list.empty()) {
    cells = 0;
    for (int i : list) {
      if (i >= 0 && i < candidate_count)
        cells += std::max(candidates[at(i)].end - candidates[at(i)].start, 0);
    }
  }
  // The pool grows by at least `cells`, so one step is enough even for a very long list.
  if (static_cast<std::size_t>(phrase_cells_used + cells) >= phrase_cells.size()) {
    try {
      phrase_cells.resize(phrase_cells.size() + at(std::max(cell_growth, cells)));
    } catch (const std::bad_alloc&) {
      return -1;
    }
  }
  ChartItem item;
  item.start = start;
  item.end = end;
  item.last = last;
  item.record = record;
  item.cellOffset = phrase_cells_used;
  // Without a candidate list the cells are the search's current choices, with -1 for positions
  // past the descriptor's end. They must be written before ElementCount, which reads them back
  // from the pool.
  if (list.empty()) {
    for (int q = start; q < last; ++q) {
      phrase_cells[at(phrase_cells_used++)] =
          q < analysis::segment_descriptor::positions ? segment_desc.choice[at(q)] : -1;
    }
    item.elements = ElementCount(start, end, item.cellOffset);
  } else {
    item.elements = 0;
    // Each candidate's cells are copied one after another and counted from their own start.
    // Candidates of two and three tokens fill five cells, the second counted from offset 2 of the
    // item. Numbers outside the candidate table are skipped, just as when the space was added up.
    for (int i : list) {
      if (i < 0 || i >= candidate_count) continue;
      const analysis::Candidate& k = candidates[at(i)];
      const int from = phrase_cells_used;
      for (int q = k.start; q < k.end; ++q) {
        const std::size_t cell = at(k.cellOffset + q - k.start);
        phrase_cells[at(phrase_cells_used++)] =
            cell < candidate_cells.size() ? candidate_cells[cell] : -1;
      }
      item.elements += ElementCount(k.start, k.end, from);
    }
  }
  item.blockOffset = score_blocks_used;
  item.blockLength = 0;
  item.kind = c.kind;
  item.state = c.state;
  item.flag2 = c.flag2;
  item.flag3 = c.flag3;
  item.flagWord = c.flagWord;
  item.alternativeSwitch = c.alternativeSwitch;
  item.openNodes = c.openNodes;
  item.marker1 = c.marker1;
  item.marker2 = c.marker2;
  item.phraseReference = c.phraseReference;
  item.frameWord = static_cast<std::uint16_t>(c.frameWord);
  item.frameByte = c.frameByte;
  item.mark = static_cast<std::uint8_t>(mark);
  // With alternatives present, the item keeps the features saved before the first one; the
  // constituent's current features belong to the last alternative.
  item.features = c.alternativeSwitch != 0 ? c.alternativeFeatures : c.features;
  if (c.alternativeSwitch == 0)
    std::copy(c.features.begin() + 12, c.features.end(), item.features.begin() + 12);
  if ((c.flag2 & 2) != 0 && c.variant > 1) item.features[13] = 'f';
  item.score = c.score - (c.category == 6 ? 10000000 : 0);
  const std::string_view node_text(node, node_length);
  // Categories 4, 39 and 13 are renamed for the chart, 6 is kept, and for the others the builders'
  // resultCategory counts.
  if (c.category == 6) {
    item.category = 6;
  } else if (c.category == 4 || c.category == 39) {
    item.category = node_text.find("IGP") != std::string_view::npos ? 9 : 7;
  } else if (c.category == 13) {
    item.category = 7;
  } else {
    item.category = c.resultCategory;
  }
  // The text goes to the end of the pool with its own NUL, so it can be read as a C string from
  // nodeOffset.
  if (node_length != 0) {
    item.nodeOffset = node_pool_used;
    std::memcpy(node_pool.data() + node_pool_used, node, node_length);
    node_pool[at(node_pool_used + static_cast<int>(node_length))] = '\0';
    node_pool_used += static_cast<int>(node_length) + 1;
  }
  const std::size_t text_length = ::strnlen(c.text.data(), analysis::item_text_size - 1);
  std::memcpy(item.text.data(), c.text.data(), text_length);
  // Taken after the category 6 deduction and before the scorer's share, so baseScore stays free of
  // what ScorePhrase adds.
  item.baseScore = item.score;
  item.itemFlags = 0;

  // Offset 0 means "no node", so no text may ever be stored at the very start of the pool.
  const bool has_node = item.nodeOffset != 0;
  const char* stored = has_node ? node_pool.data() + item.nodeOffset : "";
  bool coordinatable = false;
  if (has_node && (c.variantFlags & 0x800) != 0) {
    item.itemFlags |= 0x10;
  } else if (item.state == 0 && (item.flagWord & 2) != 0 &&
             coordinatable_node(stored, item.flagWord, item.frameWord)) {
    coordinatable = true;
  }
  if (coordinatable) {
    item.itemFlags |= analysis::item_coordinatable;
    // Looks for an earlier item that is interchangeable with this one in a coordination; the first
    // of such a group carries item_group_first. Deleted items do not count, so they cannot keep a
    // later one from leading its group.
    bool equal_earlier = false;
    for (int i = 1; i < number && !equal_earlier; ++i) {
      const ChartItem& k = chart_items[at(i)];
      if (k.start != item.start || k.end != item.end || k.state == analysis::state_deleted ||
          (k.itemFlags & (analysis::item_coordinatable | 0x10)) != analysis::item_coordinatable ||
          k.category != item.category || ((k.kind ^ item.kind) & 0x40) != 0 ||
          ((k.flagWord ^ item.flagWord) & 0x480) != 0 ||
          ((k.frameWord ^ item.frameWord) & 2) != 0 || k.features[2] != item.features[2] ||
          k.features[3] != item.features[3]) {
        continue;
      }
      // When the case set is open or contains bit 1, gender, number and letters 6 and 7 must match
      // too. With case set 3, items of different gender are therefore kept apart, while with case
      // set 2 they fall into one group.
      const unsigned char cases = bits(item.features[2]);
      if (cases != 0 && (cases & 1) == 0) {
        equal_earlier = item.features[2] != '/' || k.features[1] == item.features[1];
      } else {
        equal_earlier = k.features[0] == item.features[0] && k.features[1] == item.features[1] &&
                        k.features[6] == item.features[6] && k.features[7] == item.features[7];
      }
    }
    if (!equal_earlier) item.itemFlags |= analysis::item_group_first;
  }
  if (has_node) {
    const std::uint16_t v = c.variantFlags;
    if ((v & 0x4) != 0) item.itemFlags |= 0x2;
    if ((v & 0x200) != 0) item.itemFlags |= 0x8;
    // The second bit, 0x200, is added unless variant flag 0x4000 is set. mark_properties derives
    // both variant flags from the head's lexeme.
    if ((v & 0x20) != 0 && (c.frameWord & 1) != 0)
      item.itemFlags |= (v & 0x4000) != 0 ? 0x20 : 0x220;
    if ((v & 0x2000) != 0) item.itemFlags |= 0x40;
    if ((v & 0x80) != 0) item.itemFlags |= 0x100;
    if (c.state == 0 && (c.flagWord & 2) != 0 &&
        (item.features[2] == 0 || (bits(item.features[2]) & 1) != 0)) {
      // A node with '#' as its third character refers to another chart item by number, and that
      // item's node is examined instead: digits "12" after the '#' lead to ChartNode(12). The
      // bound on n stops after nine digits at most, so the number cannot overflow an int.
      const bool reference = stored[0] == '(' && stored[1] != '\0' && stored[2] == '#';
      const char* looked = stored;
      if (reference) {
        int n = 0;
        for (const char* p = stored + 3; *p >= '0' && *p <= '9' && n < 100000000; ++p)
          n = n * 10 + (*p - '0');
        looked = ChartNode(n);
      }
      bool clause_like = HasText(looked, "(-CLN") || begins(looked, "(-SFR:(-DSF:(-CLE") ||
                         HasText(looked, "(-SAZ") || HasText(looked, "(-IGS") ||
                         HasText(looked, "(-PFR;");
      // The tag conversion is a last resort, tried when the text tests found nothing and the node
      // is a noun phrase of its own.
      if (!clause_like && !reference && analysis_string::node(looked).is("SFR") &&
          (item.flagWord & 0x80) != 0) {
        char code[kPositionalCodeSize] = {};
        clause_like =
            TagToPositional(looked, code, collection, this, 0, 0, 0) >= 0 && code[6] == 'n';
      }
      if (clause_like) item.itemFlags |= 0x80;
    }
  }
  // Raised here and again after scoring, so a version read while the scorer runs is out of date
  // once the item is final.
  ++chart_version;
  chart_items[at(number)] = item;

  if (c.state == 0 && (c.flagWord & 2) != 0 && has_node && scorer != nullptr) {
    ChartItem& it = chart_items[at(number)];
    // The scorer gets a writable pointer and may lengthen the node in place. That works because
    // this node is the last in the pool, and the room must be made before the pointer is taken,
    // since growing can move the text.
    if (!GrowNodePool(at(it.nodeOffset) + 5001)) return -1;
    const std::uint8_t* block = nullptr;
    std::uint32_t block_length = 0;
    std::int16_t code_list = 0;
    char* scored_node = node_pool.data() + it.nodeOffset;
    const std::int64_t r = scorer->ScorePhrase(scored_node, &block, &block_length, &code_list, 0);
    // Claims whatever the scorer added to the text; the maximum keeps the used size from shrinking
    // if the text got shorter.
    node_pool_used =
        std::max(node_pool_used, it.nodeOffset + static_cast<int>(std::strlen(scored_node)) + 1);
    it.score += r;
    it.codeListOffset = code_list;
    if (block != nullptr && block_length > 0) {
      if (at(score_blocks_used) + block_length > score_blocks.size()) {
        try {
          score_blocks.resize(score_blocks.size() + block_length + 1000);
        } catch (const std::bad_alloc&) {
          return -1;
        }
      }
      // The bytes are copied into the analysis's own pool and the item refers to them by offset,
      // which stays valid when score_blocks grows.
      std::memcpy(score_blocks.data() + score_blocks_used, block, block_length);
      it.blockOffset = score_blocks_used;
      it.blockLength = static_cast<std::int32_t>(block_length);
      score_blocks_used += static_cast<int>(block_length);
    }
    it.elements = ElementCount(start, end, it.cellOffset);
    // The item keeps the choices as the scorer left them, the search gets its own back.
    for (int q = start; q < last && q < analysis::segment_descriptor::positions; ++q) {
      std::swap(phrase_cells[at(it.cellOffset + q - start)], segment_desc.choice[at(q)]);
    }
  }
  ++chart_version;
  ++phrase_counter;
  // A clause that took over a slot leaves the count as it was. A new item becomes part of the
  // chart here, so a failure during scoring leaves it uncounted and its slot is used again.
  if (number == chart_item_count) {
    ++chart_item_count;
    ++chart_items_made;
    chart_item_high_water = std::max(chart_item_high_water, chart_item_count);
  }
  return 0;
}
