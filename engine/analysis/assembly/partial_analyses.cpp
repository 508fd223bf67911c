// Partial analyses from the chart: for a segment left without an analysis, the best phrase
// that starts at each position, left to right, each written as a "/(-STC:" part, with the
// readings the chosen phrases do not use switched off.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/frame/text_data.hpp"

namespace {

using analysis::ChartItem;

// Limit on one segment's joined string: a part that would reach it, counting 9 spare bytes, is
// left out and its readings stay as they were.
constexpr std::size_t text_room = 10240;
constexpr int expansion_room = 5000;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// In PartialAnalysisPart these states need no role node unless flag 0x02 is set; in the search
// below they win a tie in span whatever their score.
bool closing_state(int s) { return (s >= 1 && s <= 4) || (s >= 7 && s <= 9); }

// Matches anywhere in the string. It is applied twice, to the raw chart node before an item is
// chosen and to the finished part, since expansion can bring in new text.
bool unusable(const std::string& s) {
  return s.find('@') != std::string::npos || s.find("IGP") != std::string::npos;
}

}  // namespace

// Returns false when expansion or word writing fails, which makes the caller give up the segment's
// string. True with an empty part means there is nothing to write, and the caller just moves past
// the item. The tests run in order, so state 202 wins over flag 0x02, and that flag over the
// closing states.
bool PrAnaliza1::PartialAnalysisPart(int b, std::string& part) {
  const ChartItem& item = chart_items[at(b)];
  // One bracket for each node the item left open; a negative count is taken as none.
  const std::string closers(static_cast<std::size_t>(std::max<int>(item.openNodes, 0)), ')');
  std::string expanded;
  const auto expand = [&](const std::string& node) {
    return scorer != nullptr && scorer->ExpandChartReferences(expanded, node.c_str()) == 0;
  };
  part.clear();
  if (item.state == 202) {
    std::string node = ChartNode(b);
    node += closers;
    if (scorer != nullptr) {
      // Room after the string: code resolution may lengthen it in place.
      const std::size_t length = node.size();
      node.resize(length + expansion_room, '\0');
      scorer->ScorePhrase(node.data(), nullptr, nullptr, nullptr, 1);
      // Cuts at the first zero byte, or the unused part of the room would stay in the string and
      // end up inside the part.
      node.resize(std::strlen(node.c_str()));
    }
    if (node.empty()) return true;
    if (!expand(node)) return false;
    part = "/(-STC:" + expanded + ")";
    return true;
  }
  if ((item.itemFlags & 0x02) != 0) {
    const auto cases = static_cast<unsigned char>(item.features[2]);
    const bool plain = LanguageSwitch(13) != 0;
    // The first matching bit decides when several are set: 9 gives "(-OSB:", 12 gives "(-PR4:",
    // and 6 gives "(-PR3:" or "(-PRD:" depending on the switch.
    const char* role = cases == 0 || (cases & 1) != 0 ? "(-OSB:"
                       : (cases & 8) != 0             ? "(-PR4:"
                       : (cases & 4) != 0             ? (plain ? "(-PR3:" : "(-PRD:")
                       : (cases & 2) != 0             ? (plain ? "(-PR2:" : "(-PRI:")
                                                      : (plain ? "(-PR4:" : "(-PRD:");
    if (!expand(ChartNode(b))) return false;
    // The role node closes after the item's own open nodes, so the part stays balanced.
    part = "/(-STC:" + std::string(role) + expanded + closers + "))";
    return true;
  }
  if (closing_state(item.state)) {
    if (!expand(ChartNode(b))) return false;
    part = "/(-STC:" + expanded + closers + ")";
    return true;
  }
  if (item.kind == 0x20) {
    if (!expand(ChartNode(b))) return false;
    std::string letters;
    const char d2 = item.features[13], d3 = item.features[14], d4 = item.features[15];
    // Builds the four comma-separated fields of the code group. With 'q', '-' and 'P' the result
    // is "a,---,ap,--"; a lowercase 'p' in the last place gives "bp" instead of "ap".
    letters += d2 == 'q' ? 'a' : d2;
    letters += ',';
    if (d3 == '-') {
      letters += "---";
    } else {
      letters += d3;
      // The length is bounded by the array, so a text that fills it without a terminator is still
      // read correctly.
      letters += std::string(item.text.data(), ::strnlen(item.text.data(), item.text.size()));
    }
    letters += ',';
    if (d4 == '-') {
      letters += "--";
    } else if (std::isupper(static_cast<unsigned char>(d4))) {
      letters += 'a';
      letters += static_cast<char>(std::tolower(static_cast<unsigned char>(d4)));
    } else {
      letters += 'b';
      letters += d4;
    }
    letters += ",--";
    std::string words(expansion_room, '\0');
    int position = 0;
    if (WriteWords(item.record, words.data(), nullptr, &position, expansion_room, 0, -1,
                   item.phraseReference, 0, -1, nullptr) != 0) {
      return false;
    }
    words.resize(static_cast<std::size_t>(position));
    part = "/(-STC:" + expanded + "(-XLEa:{" + letters + "}" + words + "))" + closers + ")";
    return true;
  }
  return true;
}

void PrAnaliza1::WritePartialAnalyses() {
  for (int k = 0; k < segment_count; ++k) {
    if (segments[at(k)].analysed != 0 || segments[at(k)].assembly_state > 0) continue;
    if (CancelTest()) return;
    std::string text;
    bool failed = false;
    for (int t = segments[at(k)].start; t < segments[at(k)].end && !failed;) {
      // An item has to cover at least as many tokens as the longest active reading here, so a
      // one-token item loses to a reading of span 2.
      int widest = 0;
      for (const PrReading& r : ReadingsAt(t)) {
        if (!r.switched_off()) widest = std::max(widest, r.span);
      }
      int best = 0, best_span = widest, best_segment = k;
      std::int64_t best_effective = 0;
      for (int i = 1; i < chart_item_count; ++i) {
        const ChartItem& it = chart_items[at(i)];
        if (it.start != t || it.category != 0 || it.state == analysis::state_deleted) continue;
        const auto cases = static_cast<unsigned char>(it.features[2]);
        // The extra point only breaks ties in span: of two equally long items scoring 10, the one
        // with it counts as 11. The test for a negative score uses the plain score.
        const std::int64_t effective =
            it.score +
            (it.state == 0 && (it.itemFlags & 0x02) != 0 && (cases == 0 || (cases & 9) != 0) ? 1
                                                                                             : 0);
        const int span = it.end - it.start;
        const bool qualifies =
            it.score >= 0 &&
            (span > best_span ||
             (span == best_span && (closing_state(it.state) || effective > best_effective)));
        if (!qualifies) continue;
        const std::string node = ChartNode(i);
        // Places past the end read as '-', so a short node counts as having no letter there.
        const auto letter = [&node](std::size_t n) { return n < node.size() ? node[n] : '-'; };
        bool taken = it.state == 202 ||
                     (closing_state(it.state) && (letter(17) != '-' || letter(21) != '-'));
        if (!taken) {
          taken = (it.kind == 0x20 && it.features[12] == 'b' && it.features[15] != '-') ||
                  (span >= 3 && (it.itemFlags & 0x02) != 0);
        }
        if (!taken || unusable(node)) continue;
        // Finds the segment j in which the item ends. A later segment with its own string may be
        // taken over only if that string starts as a plain "(-STC" analysis, holds no "@", and the
        // item reaches the end of that segment's whole group.
        int j = k;
        bool crossing_ok = true;
        while (j < segment_count && it.end > segments[at(j)].end) {
          if (j > k && segments[at(j)].analysis != 0) {
            const char* s = output->String(segments[at(j)].analysis);
            int group_end = j;
            while (group_end + 1 < segment_count && segments[at(group_end + 1)].assembly_state == 1)
              ++group_end;
            crossing_ok = std::strncmp(s, "*(-POV:(-STC", 12) == 0 &&
                          std::strchr(s, '@') == nullptr && it.end >= segments[at(group_end)].end;
            if (!crossing_ok) break;
          }
          ++j;
        }
        if (!crossing_ok || j >= segment_count) continue;
        best = i;
        best_span = span;
        best_effective = effective;
        best_segment = j;
      }
      if (best == 0) {
        ++t;
        continue;
      }
      // The segments run into give up their own strings; state 1 makes the outer loop pass over
      // them.
      for (int s = k + 1; s <= best_segment; ++s) {
        segments[at(s)].analysis = 0;
        segments[at(s)].assembly_state = 1;
      }
      std::string part;
      if (!PartialAnalysisPart(best, part)) {
        failed = true;
        break;
      }
      if (!part.empty() && !unusable(part) && text.size() + part.size() + 9 < text_room) {
        text += part;
        KeepUsedReadings(best);
      }
      t = chart_items[at(best)].end;
    }
    if (failed || text.empty() || output == nullptr) continue;
    const int offset = output->AddString(text.c_str());
    // Offset 0 stands for no analysis, so only a positive one is stored.
    if (offset > 0) segments[at(k)].analysis = offset;
  }
}
