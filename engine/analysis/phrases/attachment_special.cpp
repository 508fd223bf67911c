// The special attachment rules that run before the rules by category: a noun after an open
// modifier head, predicative insertion, participles after a predicative, time complements,
// the "(-PKO" frame, irregular verb groups, names and the apposition with its comma.
#include <cstring>
#include <string>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/attachment.hpp"
#include "engine/analysis/phrases/attachment_terms.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace analysis {

namespace {

// Tries to join the finished chart item to the constituent c in ways that depend on particular
// node shapes, words and flags. Each rule first tests c, item and the item's node string, then
// takes the working copy w from Fresh(), extends its node, adjusts score, flags and category, and
// hands it to Complete, Search or both. Whatever those calls are to see must be set in w before
// them. Rules that return next tell the caller whether to stop (end) or to try further rules
// (go_on). The openNodes count has to match the brackets left open in the text.
bool in(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// A leading '&' is skipped because letters outside ASCII are written as entities: "&Scaron;"
// counts as a capital, "&scaron;" does not. An empty word answers false.
bool capital_initial(std::string_view word) {
  if (!word.empty() && word[0] == '&') word.remove_prefix(1);
  return !word.empty() && word[0] >= 'A' && word[0] <= 'Z';
}

}  // namespace

Attachment::next Attachment::NominalHeadCoordination() {
  if ((c.kind & 5) != 1 || c.pendingList != 0 || c.features[13] == 's' ||
      ((c.kind & 0x40) != 0 && c.insertion != 0) || (item.frameWord & 1) != 0 ||
      bits(item.features[2]) == 0x80 || ((c.frameWord & 1) != 0 && c.features[1] == 'd'))
    return next::end;
  Constituent& w = Fresh();
  // The frame is inserted before the head already written, and ")" closes the node that was open
  // at its end. Two nodes opened and one closed leave one more open, hence the ++openNodes.
  if (!Insert(w, w.insertion, "(-SFR:(-DSF:") || !Append(w, ")")) return next::end;
  ++w.openNodes;
  if (!Append(w, ",(-JED:") || !AppendItem(w) || !Append(w, ")")) return next::end;
  // The number is raised from 'e' to 'd' before Unify is given the item's letters, so that a dual
  // item meets a dual head.
  if ((c.flagWord & 0x200) != 0 && CNodeContains("(-PRK") && w.features[1] == 'e' &&
      item.features[1] == 'd')
    w.features[1] = 'd';
  if (!Unify(w, item.features.data())) return next::end;
  if (w.category == 6) w.category = 0;
  w.flagWord |= 6;
  w.kind |= 1;
  w.flag2 = w.flag3 = 0;
  w.score -= CNodeContains("PRK") ? 5000000 : 9200000;
  w.frameWord = static_cast<std::int16_t>(w.frameWord | item.frameWord);
  Complete(w, item.mark);
  return next::end;
}

void Attachment::PredicativeInsertion() {
  if ((c.flagWord & 4) == 0 || c.pendingList != 0 || (c.kind & 1) == 0 ||
      !(ContainsNode("(-PRP") || ContainsNode("(-VEZn")) || item.state != 0 ||
      (item.flag2 & 2) == 0)
    return;
  Constituent& w = Fresh();
  if (!Unify(w, item.features.data())) return;
  if (w.nodeLength != 0 && !Append(w, ",")) return;
  // For category 10 an "(-LOCiv;[])" node is written before the item, at a cost of 1,000,000,000.
  // Outside it an item with "(-PRP" gains 30,000,000, which with the 80,005,000 below nets
  // -50,005,000.
  if (c.category == 10) {
    if (c.features[16] == 'i' && c.features[2] != 0 && c.features[2] != '/') return;
    w.score -= 1000000000;
    if (has(w.node.data(), "(-SAZ")) return;
    if (starts(node, "(-PFR:(-DPF:(-PRVp") && ContainsNode("(-PRP")) {
      if (!Append(w, "(-LOCiv;[]),")) return;
    } else {
      if (ContainsNode("(-STVga") || item.end - item.start != 3) return;
      if (!Append(w, "(-LOCiv;[]),")) return;
    }
  } else if (ContainsNode("(-PRP")) {
    w.score += 30000000;
  }
  if (!AppendItem(w)) return;
  w.score -= 80005000;
  w.category = 4;
  w.frameWord = static_cast<std::int16_t>(w.frameWord | item.frameWord);
  Complete(w, item.mark);
}

Attachment::next Attachment::ParticipleAfterPredicative() {
  // A different item shape leaves the field to other rules; once the shape fits, the answer is
  // end, whether or not the join succeeds.
  if (item.category != 1 || !starts(node, "(-PFR:(-DPF:(-SVPo:(-SFR:(-DSF:(-JED:(-PRZ") ||
      (c.flag2 & 0x10) != 0)
    return next::go_on;
  if ((c.flagWord & 4) == 0 || c.pendingList != 0 || (c.kind & 1) == 0) return next::end;
  Constituent& w = Fresh();
  if (!Unify(w, item.features.data())) return next::end;
  if (w.nodeLength != 0 && !Append(w, ",")) return next::end;
  w.score -= 1000;
  if (has(w.node.data(), "(-SAZ") || !AppendItem(w)) return next::end;
  w.category = 10;
  w.resultCategory = 1;
  w.compoundMark = 'l';
  w.frameWord = static_cast<std::int16_t>(w.frameWord | item.frameWord);
  Complete(w, item.mark);
  return next::end;
}

namespace {

// The bonus of a time complement or "(-PKO" frame by the kind of C's head; false when the
// head does not take one. `time`: the time-complement form of the test.
bool head_bonus(const Constituent& c, bool time, std::int64_t& g) {
  const std::string_view n(c.node.data(), c.nodeLength);
  const char f2 = c.features[1];
  const bool participle = has(n, "(-DPF:(-VPRpo");
  if (participle || has(n, "(-DPF:(-PRKo:")) {
    // Zero is tested apart because in() answers false for it. A "(-PRKo:" head with number 'e'
    // still earns 1,000,000 in the time form but is refused in the other; a "(-VPRpo" head with
    // 'e' is refused in both.
    if (in(f2, "-m") || f2 == 0) {
      g = 1000000;
      return true;
    }
    if (participle || !time) return false;
    g = 1000000;
    return true;
  }
  if ((f2 == 0 || in(f2, "-e")) && (!time || !has(n, "(-PRV"))) {
    g = 10000;
    return true;
  }
  return false;
}

}  // namespace

void Attachment::TimeComplement() {
  if ((c.variantFlags & 0x20) == 0 || (c.flagWord & 2) == 0 || item.state != 202 ||
      (item.kind & 0x40) != 0 || !(c.features[2] == 0 || (bits(c.features[2]) & 8) != 0))
    return;
  std::int64_t g = 0;
  if ((c.frameWord & 1) != 0) {
    g = CNodeContains("(-STVv") ? 100000 : 1000000;
  } else if (!head_bonus(c, true, g)) {
    return;
  }
  if ((item.frameWord & 1) != 0 || CNodeContains("(-PZAc")) return;
  // The word before the complement must be one whose codes lead to a fixed time entry.
  bool time_word = false;
  // Without a collection time_word stays false and the rule stores nothing.
  PrZbirka0* z = an.collection;
  if (z != nullptr) {
    const std::int32_t e97 = z->FixedCode(97), e98 = z->FixedCode(98);
    std::uint32_t extra[200];
    for (const PrReading& r : an.ReadingsAt(item.start - 1)) {
      for (std::size_t i = 0; i < r.code_count() && !time_word; ++i) {
        const int n = z->LexemeExtraCodes(r.code(i), extra, 200);
        // The count n may exceed the buffer, so the loop also stops at 200. A fixed code of 0
        // matches nothing, which keeps a zero entry from passing as a time word.
        for (int x = 0; x < n && x < 200 && !time_word; ++x) {
          const auto e = static_cast<std::int32_t>(extra[x]);
          time_word = (e97 != 0 && e == e97) || (e98 != 0 && e == e98);
        }
      }
      if (time_word) break;
    }
  }
  if (!time_word) return;
  const auto readings = an.ReadingsAt(item.start);
  if (readings.empty() || z == nullptr) return;
  const char* msd = z->MsdString(readings[0].msd & lxt::msd_offset_mask);
  if (msd == nullptr || msd[0] != 'D' || std::strlen(msd) < 4) return;
  const auto is = [&](const char* s) { return an.TokenIs(item.start, s); };
  // The fourth letter of the first reading's "D" tag must suit the word: "po" needs 'm', "od" and
  // "do" need 'r', "pred" and "za" need 'o'.
  const char l4 = msd[3];
  if (!(((is("pred") || is("za")) && l4 == 'o') || ((is("od") || is("do")) && l4 == 'r') ||
        (is("po") && l4 == 'm')))
    return;
  Constituent& w = Fresh();
  w.nodeLength = 0;
  w.node[0] = '\0';
  // The text is rebuilt from c because w was just emptied. A node of c with two open brackets gets
  // two closings, then "),\" closes "(-KPD:"; "(-PDOj:" stays open for the item, hence openNodes =
  // 1.
  if (!Append(w, "(-PDOj:(-KPD:") || !Append(w, std::string_view(c.node.data(), c.nodeLength)) ||
      !AppendClosings(w, c.openNodes) || !Append(w, "),") || !AppendItem(w))
    return;
  w.openNodes = 1;
  w.score += item.score + g;
  w.state = 202;
  Complete(w, item.mark);
}

Attachment::next Attachment::CompoundNominal() {
  if ((c.variantFlags & 0x20) == 0 || (c.flagWord & 2) == 0 || item.state != 0 ||
      (item.flagWord & 0x1002) != 2 || item.alternativeSwitch != 0)
    return next::go_on;
  const char f3 = item.features[2];
  // Language switch 19 decides which case bit the item needs: bit 1 when it is off, bit 2 when it
  // is on. An empty case set passes either way.
  if (an.LanguageSwitch(19) == 0 ? !zero_or_odd(f3) : !(f3 == 0 || (bits(f3) & 2) != 0))
    return next::go_on;
  std::int64_t unused = 0;
  if ((c.frameWord & 1) == 0 && !head_bonus(c, false, unused)) return next::go_on;
  if ((item.frameWord & 1) != 0 || CNodeContains("(-PZAc")) return next::go_on;
  Constituent& w = Fresh();
  w.nodeLength = 0;
  w.node[0] = '\0';
  // Three nodes are opened around c: "(-PKO:" closes before the comma, and the final "))" closes
  // "(-JED:" and "(-DSF:". "(-SFR:" stays open, hence openNodes = 1.
  if (!Append(w, "(-SFR:(-DSF:(-PKO:") ||
      !Append(w, std::string_view(c.node.data(), c.nodeLength)) ||
      !AppendClosings(w, c.openNodes) || !Append(w, "),(-JED:") || !AppendItem(w) ||
      !Append(w, "))"))
    return next::end;
  w.openNodes = 1;
  std::int64_t v = -100000;
  if ((c.frameWord & 1) != 0 && (c.flagWord & 0x180) == 0) v = 10000000;
  w.score += item.score + v;
  Complete(w, item.mark);
  // The form is completed under the category it came with; 19 is set afterwards for the Search.
  w.category = 19;
  Search(w);
  // The answer is end in just the case that earned the 10,000,000 above; the weaker reading lets
  // other rules try as well.
  return (c.frameWord & 1) == 0 || (c.flagWord & 0x180) != 0 ? next::go_on : next::end;
}

Attachment::next Attachment::IrregularToGroup() {
  if ((c.flag2 & 4) != 0 || (c.flagWord & 4) != 0 || (c.flag3 & 5) != 4) return next::go_on;
  const std::size_t irr = node.find("(-IRR");
  if (c.features[12] != 'm' || irr == std::string::npos) return next::end;
  // The second letter after "(-IRR" must equal c's letter 14, or be 'e' or 'o' when that letter is
  // '-'. The first letter after it becomes letter 12 of w below.
  const char x = irr + 6 < node.size() ? node[irr + 6] : '\0';
  const char l15 = c.features[14];
  if (l15 == '-' ? !(x == 'e' || x == 'o') : x != l15) return next::end;
  Constituent& w = Fresh();
  if (!Append(w, ",(-IGR:") || !Append(w, ShiftRoleDigits(node)) || !Append(w, ")"))
    return next::end;
  w.features[12] = irr + 5 < node.size() ? node[irr + 5] : '\0';
  w.flag2 |= 1;
  // Bit 1 in flag3 makes the opening test of this rule fail, so a form carrying these flags takes
  // no second group here.
  w.flag3 |= 3;
  w.flagWord |= 1;
  if ((item.kind & 4) != 0) w.kind |= 4;
  w.frameWord = static_cast<std::int16_t>(w.frameWord | item.frameWord);
  Complete(w, item.mark);
  return next::go_on;
}

void Attachment::Names() {
  if ((item.flagWord & 0x1002) != 2 || item.category != 0 || item.state != 0) return;
  if (((item.flagWord >> 5) & 3) == 2 && (item.itemFlags & 2) == 0) return;
  if ((item.frameWord & 2) != 0 || (c.frameWord & 2) != 0 || ContainsNode("(-SAZ")) return;
  if (!capital_initial(WordAt(start)) || !capital_initial(WordAt(item.start))) return;
  if (!zero_or_odd(item.features[2]) || item.features[16] == 'x') return;
  if (!(item.features[3] == 0 || in(item.features[3], "-t")) && c.features[3] == 't') return;
  if (starts(node, "(-SFR:(-CLE:")) return;
  Constituent& w = Fresh();
  if (!AppendMember(w)) return;
  (w.alternativeSwitch != 0 ? w.alternativeFeatures : w.features)[2] = 1;
  // Bit 4 makes Apposition refuse the pair, just as the bit 2 set by Apposition makes this rule
  // refuse.
  w.frameWord = static_cast<std::int16_t>(w.frameWord | item.frameWord | 4);
  w.category = 0;
  Complete(w, item.mark + 1);
}

Attachment::next Attachment::Apposition() {
  if (bits(item.features[2]) == 0x80 || c.category > 49) return next::go_on;
  const int r = c.category;
  // d stays 0 when c's category is 5, 26 or 45. Values 1 and 2 are for the other categories, where
  // this rule writes the "(-LOCwv!)" node itself; 2 means the item lacks 0x20 and costs far more.
  int d = 0;
  bool comma_list = false;  // B: C already holds a comma of a list
  bool word_tests = false;
  if (one_of(r, {5, 26, 45})) {
    comma_list = CNodeContains("LOCwd");
    if ((item.flagWord & 2) == 0) return next::end;
  } else if (one_of(r, {4, 10, 11, 12, 13, 18, 39, 40, 46, 47, 49})) {
    if (c.pendingList != 0 || (c.flagWord & 2) == 0 || ((c.flagWord >> 5) & 3) == 2 ||
        ((r == 39 || r == 4) && !CNodeContains("IGP")))
      return next::go_on;
    const bool thirteen = [&] {
      return (c.kind & 8) == 0 && CNodeContains("PLO") && !CNodeContains("PZV");
    }();
    if ((c.flagWord & 0x800) != 0 && c.nodeLength > 2) {
      if (r == 18 || r == 46) return next::go_on;
      if (r == 13 && !thirteen) return next::go_on;
    } else if (r == 13 && !thirteen) {
      return next::go_on;
    }
    word_tests = true;
  } else {
    return next::go_on;
  }
  if (word_tests) {
    if (((item.flagWord >> 5) & 3) == 2 || (item.itemFlags & 2) == 0) return next::go_on;
    d = (item.flagWord & 0x20) != 0 ? 1 : 2;
    const auto first_is = [&](const char* s) { return an.TokenIs(item.start, s); };
    if (d == 2 && (first_is("kot") || first_is("kakor") || first_is("tako") || first_is("t.") ||
                   first_is(",")))
      return next::go_on;
    if (an.TokenIs(item.start - 1, "kot") || an.TokenIs(item.start - 1, "kakor"))
      return next::go_on;
    if (first_is("zlasti") || first_is("predvsem") || first_is("sploh") || first_is("in"))
      return next::go_on;
    if ((item.flagWord & 2) == 0) return next::go_on;
  }
  // The early refusals stop the rules for d == 0 and let them go on otherwise; the agreement tests
  // further down answer end for either.
  const next fail = d == 0 ? next::end : next::go_on;
  const bool starred = (r == 45 || r == 26) && c.marker1 == '*';
  if (!(one_of(item.category, {0, 7, 9}) || (starred && item.marker1 == '*'))) return fail;
  if ((item.flagWord & 0x1000) != 0 || item.state != 0) return fail;
  if (!(((item.flagWord >> 5) & 3) != 2 || r != 5 || (item.itemFlags & 2) != 0 || comma_list ||
        item.features[1] == 'e'))
    return fail;
  if (((item.frameWord | c.frameWord) & 6) != 0 || ContainsNode("(-SAZ")) return fail;
  if (starred && item.marker1 != '*') return fail;
  if (item.end < an.sentence_length) {
    if (an.TokenIs(item.end, "pa")) return fail;
    if (an.TokenIs(item.end - 1, "kot") && !JoinedToPrevious(item.end)) return fail;
  }

  // This changes c itself, before Fresh, so the agreement tests and w both work with the
  // alternative letters.
  if (c.alternativeSwitch != 0) c.features = c.alternativeFeatures;

  bool pronoun = false, penalty = false;
  const char i2 = item.features[1], i3 = item.features[2], i4 = item.features[3];
  const char c2 = c.features[1], c3 = c.features[2], c4 = c.features[3];
  // An item with alternative letters, or with a case set lacking the nominative bit, skips all of
  // these agreement tests.
  if (item.alternativeSwitch == 0 && zero_or_odd(i3)) {
    const bool plain_person = i4 == 0 || in(i4, "-t");
    const bool bare = ((c.frameWord | item.frameWord) & 3) == 0 && (c.flagWord & 0x60) == 0 &&
                      (item.flagWord & 0x60) == 0 && CNodeContains("(-OSZn");
    if (plain_person && bare && (c4 == 0 || in(c4, "-dv")) &&
        !letters_clash(c.features[5], item.features[5])) {
      pronoun = true;
    } else if (plain_person && bare && c4 == 'p') {
      if (c.features[5] != item.features[5] &&
          !(item.features[5] == 'e' && c.features[5] == 'm' && (item.itemFlags & 8) != 0))
        return next::end;
      if (node.size() >= 5 && node.compare(2, 3, "SFR") == 0) {
        char code[kPositionalCodeSize] = {};
        if (TagToPositional(node.c_str(), code, an.collection, &an, 0, 1, 0) >= 0 && code[6] == 'n')
          return next::end;
      }
      pronoun = true;
    }
    if (!pronoun) {
      if (r == 5 || r == 45) {
        // n is c's number and m the item's. After a "LOCwd" comma 'e' takes 'd' or 'm' freely;
        // without one, 'e' followed by 'm' ends the rule for category 5 and costs a penalty for
        // 45. Where itemFlags has bit 2, 'd' followed by 'e' is free. 'd' followed by 'm' is
        // refused.
        const char n = c2, m = i2;
        if (n == m) {
        } else if (comma_list && n == 'e' && (m == 'd' || m == 'm')) {
        } else if (!comma_list && n == 'e' && c3 != 1 && m == 'd') {
          if ((item.flagWord & 0x20) == 0) penalty = true;
        } else if ((item.itemFlags & 2) != 0 && m == 'e' && n == 'd') {
        } else if ((item.itemFlags & 2) != 0 && (m == 'd' || m == 'e') && n != 'e') {
          if (n != 'm') penalty = true;
        } else if (n == 'e') {
          penalty = true;
          if (!comma_list && r == 5) return next::end;
        } else {
          if (m == 'm' && n == 'd') return next::end;
          penalty = true;
        }
        if (i3 != 0 && c3 != 0 && (bits(i3) & bits(c3)) == 0) return next::end;
      } else if (i3 != 0 && i3 != 1 && !(c3 != 0 && (bits(i3) & bits(c3)) != 0)) {
        return next::end;
      }
      if (item.features[16] == 'x') return next::end;
      if (!(i4 == 0 || in(i4, "-t")) && c4 == 't') return next::end;
      if ((c.flagWord & 0x1000) != 0) return next::end;
    }
  }

  Constituent& w = Fresh();
  if (d != 0) {
    if ((c.flagWord & 0x800) != 0 && c.nodeLength > 2 &&
        (r > 49 || !one_of(r, {4, 11, 13, 39, 49}))) {
      // Taking two characters off the end reopens two closed nodes, so openNodes rises by two and
      // the 0x800 mark no longer holds.
      Cut(w, 2);
      w.openNodes += 2;
      w.flagWord &= static_cast<std::uint16_t>(~0x800);
    }
    if (!Append(w, ",(-LOCwv!)")) return next::end;
    // Items with d set have itemFlags bit 2, so the 640,000,000 added further down cancels this
    // cost. For d == 1 that leaves 0, or -10,000,000 when the case sets share nothing; d == 2
    // keeps its extra 1,000,000,000.
    const bool disjoint = (item.flagWord & 0x20) != 0 && sets_clash(c3, i3);
    w.score -= disjoint ? 650000000 : 640000000;
    if (r == 13) w.score -= 500000000;
    if (d == 2) w.score -= 1000000000;
  }
  if ((r == 45 || r == 5) && ((item.flagWord >> 5) & 3) == 2 && (item.itemFlags & 2) == 0)
    w.score -= 10000000;
  if (!penalty && item.alternativeSwitch != 0 && (i4 == 0 || i4 == '-')) w.score -= 10000000;
  if (r == 45 || r == 5) {
    const char x = PositionalSeventh(c.node.data()), y = PositionalSeventh(node.c_str());
    if ((x == 'd' && y == 'n') || (x == 'n' && y == 'd')) w.score -= 10000000;
  }
  if (pronoun) {
    // The comma node changes from "(-LOCwv" to "(-LOCav". This has to follow the step that writes
    // "(-LOCwv!)", which may be the node found here; without such a node the rule ends.
    char* lw = std::strstr(w.node.data(), "(-LOCw");
    if (lw == nullptr || lw[6] != 'v') return next::end;
    lw[5] = 'a';
  }
  if (!Append(w, ",") || !Append(w, node)) return next::end;
  // The item's text is appended as it stands, so its open nodes are added by hand.
  w.openNodes = static_cast<std::int16_t>(w.openNodes + item.openNodes);
  const std::uint16_t taken = r == 26 ? item.frameWord & ~0x42 : item.frameWord;
  w.frameWord = static_cast<std::int16_t>(w.frameWord | taken | 2);
  if ((item.itemFlags & 2) != 0) {
    w.score += 640000000;
  } else if ((item.frameWord & 0x80) != 0) {
    w.score += 15000000;
  }
  if (penalty) {
    // A number mismatch is refused outright beside a "(-LOCwd" node or when either frame word has
    // bit 1.
    if (has(w.node.data(), "(-LOCwd") || ((c.frameWord | item.frameWord) & 1) != 0)
      return next::end;
    w.score -= 5000000;
  }
  if (pronoun) {
    w.score -= 10000;
    if ((c.flagWord & 0x1000) != 0) w.score -= 100000000;
  }
  if (item.category == 9 || item.category == 7) w.score += 10000000;
  // Category 26 is only searched on, as 27, and 45 is only completed. The others are completed,
  // and also searched unless c held a "LOCwd" comma.
  if (r == 26) {
    w.category = 27;
    Search(w);
  } else if (r == 45) {
    w.category = 0;
    Complete(w, item.mark + 1);
  } else {
    w.resultCategory = comma_list ? 10 : ContainsNode("(-LOCvt") ? 0 : 5;
    w.category = (item.flagWord & 0x20) != 0 || (item.itemFlags & 2) != 0 ? 18 : 33;
    Complete(w, item.mark + 1);
    if (!comma_list) Search(w);
  }
  return d == 0 ? next::end : next::go_on;
}

}  // namespace analysis
