// Valence and lexical pair scores over the entries and links of a string: the arguments
// found for the predicate slots against each predicate code's restrictions, weak readings,
// the lexicon's relations between linked words, and a lexeme shared by a coordinated group.
// Everything becomes code scores, pair records and group values; code choice turns them
// into the score.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/analysis/strings/analysis_string.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr int related_lexeme_limit = 199;
// Caps a member's own lexemes as well as a group's tallies. Past it new lexemes are dropped, but
// those already listed go on counting.
constexpr int tally_limit = 300;
constexpr std::uint32_t lexeme_skipped = 0x2000000;

bool c_class(char letter) { return letter == 'C' || letter == 'c'; }

}  // namespace

// An entry without a position but with an owner answers with its own property for every k. Other
// entries give the low byte of the code's value2, or 0 when the index lies past the table, so the
// table must be filled before this is asked.
std::uint8_t PrAnalizaOcenjevalnik::PropertyByte(int e, int k) const {
  const word_entry& w = entries[at(e)];
  if (w.position == nullptr && w.owner != nullptr) return w.property;
  const int c = w.firstCode + k;
  return c < static_cast<int>(code_values2.size()) ? static_cast<std::uint8_t>(code_values2[at(c)])
                                                   : 0;
}

// Tests each code of the slot's entry against the arguments found at each position. The first
// restriction that an argument breaks is charged and ends the walk for that code, so a code pays
// for at most one unsuitable argument.
void PrAnalizaOcenjevalnik::ScoreArguments(const char* s, int slot) {
  const int index = slot_entry[at(slot)];
  if (index < 0) return;
  const word_entry& e = entries[at(index)];
  PrZbirka0* collection = analysis_->collection;
  for (int i = 0; i < e.codeCount && i < slot_codes; ++i) {
    const std::uint32_t code = codes[at(e.firstCode + i)];
    for (int p = 0; p < argument_positions; ++p) {
      const std::uint8_t F = valence_flags[at((slot * slot_codes + i) * argument_positions + p)];
      const std::uint8_t A = argument_state[at(slot)][at(p)];
      const char* N = argument_node[at(slot)][at(p)];
      // State bits 0x02 without 0x01 meet flag 0x10 here. There is no break, so the same position
      // can still be charged below for its node.
      if ((F & 0x10) != 0 && (A & 0x03) == 0x02) AddCodeScore(code, -6000000000LL);
      if ((F & 0x0f) == 0 || ((A & 0x08) == 0 && (A & 0x07) != 0x02) || N == nullptr) continue;
      const analysis_string::node n(N);
      // Offset 6 is the first child only when the node has no subtype letters: "(-PR4:" is six
      // bytes long. With letters present the byte there is normally no "(" and the child is an
      // invalid view.
      const analysis_string::node child(analysis_string::at(N, 6) == '(' ? N + 6 : "");
      if ((F & 0x01) != 0 && ((n.valid() && n.label().starts_with("PR") && child.is("ODV") &&
                               child.letter(1) == 'o') ||
                              n.is("GOV"))) {
        AddCodeScore(code, -100000000);
        break;
      }
      const char* S = n.is("SFR") ? N : child.is("SFR") ? child.text() : nullptr;
      if (S == nullptr) continue;
      // Position 6 of the tag is compared with the flags: 0x01 and 0x04 go with "n", 0x02 and 0x08
      // with "d". The first two are the costly restrictions, the last two cost a single point.
      char f[kPositionalCodeSize + 1] = {};
      TagToPositional(S, f, collection, analysis_, 1, 0, 0);
      const char c = f[6];
      if (((F & 0x01) != 0 && c == 'n') || ((F & 0x02) != 0 && c == 'd')) {
        std::int64_t v = 0;
        // The cases run from special to general and the first match sets the price, so their order
        // matters. Position 0 of the second slot costs only -1 whatever the tag says; a tag that
        // fits no exception costs -80000000.
        if (slot == 1 && p == 0) {
          v = -1;
        } else if (f[5] != 'o') {
          v = f[0] == 'p' && c == 'd' ? -50000000 : -10000000;
        } else if (f[1] == 'm' && f[0] == 'd' && f[2] == 's') {
          v = -10000000;
        } else if (f[0] == 't' && f[2] == 's' && s != nullptr &&
                   analysis_string::has_at(s, 2, "STAr")) {
          v = -1000000;
        } else {
          v = -80000000;
        }
        AddCodeScore(code, v);
        break;
      }
      if (((F & 0x04) != 0 && c == 'n') || ((F & 0x08) != 0 && c == 'd')) {
        AddCodeScore(code, -1);
        break;
      }
      // The second conversion differs only in its fifth argument, 0 instead of 1. A costly
      // restriction that only this reading breaks is charged -1, so it can do no more than settle
      // a tie.
      char f0[kPositionalCodeSize + 1] = {};
      TagToPositional(S, f0, collection, analysis_, 0, 0, 0);
      if (((F & 0x01) != 0 && f0[6] == 'n') || ((F & 0x02) != 0 && f0[6] == 'd')) {
        AddCodeScore(code, -1);
        break;
      }
    }
  }
}

// Scores every pairing of a code of the link's first word with a code of its second. For each
// pairing it adds the class and weak-reading charges, then the relations of y that name x, and
// last the predicate's restrictions. That order matters, because a positive relation score lifts
// the restrictions.
void PrAnalizaOcenjevalnik::ScoreLinks(const char* s) {
  const bool pr3 = s != nullptr && FindText(s, ":(1PR3") != nullptr;
  for (int l = 0; l < link_count; ++l) {
    const link ln = links[at(l)];
    const int ia = static_cast<int>(ln.from), ib = static_cast<int>(ln.to);
    if (ia < 0 || ib < 0 || ia >= entry_count || ib >= entry_count) continue;
    const word_entry& a = entries[at(ia)];
    const word_entry& b = entries[at(ib)];
    // A link between two chart items is passed over, as is one where either word has no codes to
    // choose from.
    if ((a.chartItem != 0 && b.chartItem != 0) || a.codeCount == 0 || b.codeCount == 0) continue;
    const std::uint8_t k = ln.kind;
    const auto tag = static_cast<std::int16_t>(l);
    for (int yi = 0; yi < b.codeCount; ++yi) {
      const std::uint32_t y = codes[at(b.firstCode + yi)];
      const std::uint8_t Y = PropertyByte(ib, yi);
      const char y_letter = code_letters[at(b.firstCode + yi)];
      const relation_list& r = Relations(y);  // asked once for all of x's codes
      for (int xi = 0; xi < a.codeCount; ++xi) {
        const std::uint32_t x = codes[at(a.firstCode + xi)];
        if (x == 0) continue;
        const std::uint8_t X = PropertyByte(ia, xi);
        const char x_letter = code_letters[at(a.firstCode + xi)];
        if (c_class(x_letter) && c_class(y_letter)) AddPairScore(x, y, k, 400, tag);
        if (c_class(x_letter) && !c_class(y_letter) && k == 40) AddPairScore(x, y, k, -10100, tag);
        // Bit 0x04 counts against a code only when its word offers another one; bit 0x08 counts
        // even for a single code. Both calls are made once per pairing, so a word's code is
        // charged again for each code of the other word.
        if (a.codeCount >= 2 && (X & 0x04) != 0) AddCodeScore(x, -1200000);
        if (b.codeCount >= 2 && (Y & 0x04) != 0) AddCodeScore(y, -1200000);
        if ((X & 0x08) != 0) AddCodeScore(x, -200000);
        if ((Y & 0x08) != 0) AddCodeScore(y, -200000);
        // Relations of y that name x's lexeme.
        const std::uint32_t v3 = code_values3[at(a.firstCode + xi)];
        // A code without a value3 stands for itself in the comparison with the relation targets.
        const std::uint32_t t = v3 != 0 ? v3 : x;
        for (std::size_t j = 0; j < r.kinds.size(); ++j) {
          if (r.targets[j] != t) continue;
          // The distance from the link kind gives the sign and strength. For kind 32, relation 32
          // gives 10000000, 34 gives 600000, 36 gives -600000, 38 gives -10000000, and other kinds
          // give nothing.
          const std::uint32_t rel = r.kinds[j];
          std::int64_t v = 0;
          if (rel == k)
            v = 10000000;
          else if (rel == k + 2u)
            v = 600000;
          else if (rel == k + 4u)
            v = -600000;
          else if (rel == k + 6u)
            v = -10000000;
          if (v == 0) continue;
          // The same relation listed twice in a row is scored once, but stronger, and the extra
          // step of j passes over the second entry. A doubled exact kind gives 31 * 10000000 =
          // 310000000, which exceeds 20000000 and so becomes 510000000. A doubled 34 gives 1200000
          // and gets no addition.
          if (j + 1 < r.kinds.size() && r.targets[j + 1] == t && r.kinds[j + 1] == rel) {
            v *= rel == k || rel == k + 6u ? 31 : 2;
            ++j;
          }
          AddPairScore(x, y, k, v > 20000000 ? v + 200000000 : v, tag);
        }
        // Restrictions of the predicate on the word that fills one of its positions.
        if (k < 96 || k > 175 || ln.weight == 0 || ln.weight > 2) continue;
        // Weights 1 and 2 select slots 0 and 1, and each run of eight kinds is one position: 96 to
        // 103 give 0, 112 gives 2, 175 gives 9.
        const int slot = ln.weight - 1;
        const int position = (k - 96) / 8;
        std::uint8_t R = 0x01;
        // Kinds 168 to 175 have no stored flags and keep the default 0x01. For the others the
        // flags are laid out by slot, then code, then position; a code index of slot_codes or more
        // has no row and yields 0.
        if (k <= 167) {
          const int se = slot_entry[at(slot)];
          const int index = se >= 0 ? xi : -1;
          R = index >= 0 && index < slot_codes
                  ? valence_flags[at((slot * slot_codes + index) * argument_positions + position)]
                  : 0;
        }
        // A positive record for this pair and kind, such as a relation scored just above, exempts
        // the pair from the restrictions below.
        if ((R & 0x13) != 0) {
          bool positive = false;
          for (const pair_record& q : pairs)
            positive = positive || (q.first == x && q.second == y && q.kind == k && q.value > 0);
          if (positive) continue;
        }
        if ((R & 0x10) != 0) AddPairScore(x, y, k, -2000000000, tag);
        // Only one of the two bits may be set: a code with both, or with neither, breaks no
        // restriction here.
        const bool person = (Y & 0x20) != 0 && (Y & 0x10) == 0;
        const bool neuter = (Y & 0x10) != 0 && (Y & 0x20) == 0;
        const bool filled = (argument_state[at(slot)][at(position)] & 0x01) != 0;
        if (((R & 0x01) != 0 && person) || ((R & 0x02) != 0 && neuter)) {
          // The "(1PR3" exception is tested first, so it holds even when the position is filled.
          // Otherwise a filled position costs 500 times as much as an unfilled one.
          const std::int64_t v = slot == 1 && position == 0 && pr3 ? -10000
                                 : filled                          ? -300000000
                                                                   : -600000;
          AddPairScore(x, y, k, v, tag);
        } else if (((R & 0x04) != 0 && person) || ((R & 0x08) != 0 && neuter)) {
          AddPairScore(x, y, k, filled ? -3000 : -600, tag);
        }
      }
    }
  }
}

// Looks for one lexeme that all members of a coordinated group share, or all but one. Each member
// votes once for every lexeme its codes lead to, the best tally is picked, and the members'
// matching codes are then recorded.
void PrAnalizaOcenjevalnik::ScoreGroups() {
  PrZbirka0* collection = analysis_->collection;
  // The lexeme list of a code: its lexeme, then the lexemes related to it.
  struct lexemes_of {
    std::uint32_t code;
    std::vector<std::uint32_t> list;
  };
  std::vector<lexemes_of> known;
  // The lists are cached, since the same code is asked for again when members are matched. The
  // returned reference points into the cache vector and may dangle once another code is added, so
  // finish with one list before asking for the next.
  const auto lexemes = [&](std::uint32_t code) -> const std::vector<std::uint32_t>& {
    for (const lexemes_of& l : known)
      if (l.code == code) return l.list;
    lexemes_of l{code, {}};
    const std::uint32_t lexeme = analysis_->LexiconProperties(code).value4;
    l.list.push_back(lexeme);
    if (collection != nullptr) {
      std::uint32_t related[related_lexeme_limit] = {};
      // The clamp keeps the insertion below inside the array, whatever count comes back.
      const int n = std::clamp(collection->LexemeExtraCodes(lexeme, related, related_lexeme_limit),
                               0, related_lexeme_limit);
      l.list.insert(l.list.end(), related, related + n);
    }
    known.push_back(std::move(l));
    return known.back().list;
  };
  const auto skipped = [this](std::uint32_t lexeme) {
    return (analysis_->LexiconProperties(lexeme).value2 & lexeme_skipped) != 0;
  };
  struct tally {
    std::uint32_t lexeme;
    int members;
    // Sum of the members' list positions for this lexeme. Position 0 is a code's own lexeme, so a
    // sum of 0 means that no member reached it through a relation.
    long sum;
  };
  for (int g = 0; g < group_count; ++g) {
    group& gr = groups[at(g)];
    // These defaults stay when no lexeme is shared. Member values are written only for a flagged
    // group, so read them only when the flag is set.
    gr.value = 100;
    gr.flag = 0;
    std::vector<tally> tallies;
    for (int m = 0; m < gr.memberCount; ++m) {
      const word_entry& w = entries[at(group_members[at(gr.firstMember + m)])];
      // One entry per lexeme, however many codes lead to it, so that a word with several readings
      // can't vote twice.
      std::vector<std::pair<std::uint32_t, int>> mine;  // lexeme, smallest index
      for (int c = 0; c < w.codeCount; ++c) {
        const std::uint32_t code = codes[at(w.firstCode + c)];
        if (code == 0) continue;
        const std::vector<std::uint32_t>& list = lexemes(code);
        for (std::size_t i = 0; i < list.size(); ++i) {
          if (skipped(list[i])) continue;
          auto found = std::find_if(mine.begin(), mine.end(),
                                    [&](const auto& e) { return e.first == list[i]; });
          if (found != mine.end())
            found->second = std::min(found->second, static_cast<int>(i));
          else if (mine.size() < tally_limit)
            mine.emplace_back(list[i], static_cast<int>(i));
        }
      }
      for (const auto& [lexeme, index] : mine) {
        auto found =
            std::find_if(tallies.begin(), tallies.end(),
                         [&lexeme = lexeme](const tally& t) { return t.lexeme == lexeme; });
        if (found != tallies.end()) {
          ++found->members;
          found->sum += index;
        } else if (tallies.size() < tally_limit) {
          tallies.push_back({lexeme, 1, index});
        }
      }
    }
    if (tallies.empty()) continue;
    const tally* best = &tallies.front();
    for (const tally& t : tallies) {
      if (&t == best) continue;
      // A lexeme reached through a relation replaces a best with sum 0 even when it has fewer
      // members: 2 members with sum 2 beat 3 with sum 0. Otherwise more members win, then the
      // smaller sum. The outcome can therefore depend on the order of the tallies.
      if (t.sum != 0 && best->sum == 0)
        best = &t;
      else if (t.members > best->members || (t.members == best->members && t.sum < best->sum))
        best = &t;
    }
    // At least two members must share the lexeme and at most one may lack it: 2 of 3 pass, 2 of 4
    // do not.
    if (best->members < 2 || best->members < gr.memberCount - 1) continue;
    gr.flag = 1;
    for (int m = 0; m < gr.memberCount && m < static_cast<int>(gr.memberValues.size()); ++m) {
      const word_entry& w = entries[at(group_members[at(gr.firstMember + m)])];
      gr.memberValues[at(m)] = 0;
      for (int c = 0; c < w.codeCount; ++c) {
        const std::uint32_t code = codes[at(w.firstCode + c)];
        if (code == 0) continue;
        const std::vector<std::uint32_t>& list = lexemes(code);
        if (std::find(list.begin(), list.end(), best->lexeme) != list.end()) {
          // The first code in the word's order that leads to the lexeme is kept; a member without
          // one keeps 0.
          gr.memberValues[at(m)] = static_cast<int>(code);
          break;
        }
      }
    }
  }
}

// Expects entries, links, groups, valence flags and argument states to be filled in already. The
// property tables are built before the entry loop and ScoreLinks, which read them; ScoreArguments
// needs only the flags and states and can run first.
void PrAnalizaOcenjevalnik::ScoreValence(const char* s) {
  if (!ready_ || analysis_ == nullptr) return;
  for (int slot = 0; slot < 2; ++slot) ScoreArguments(s, slot);
  // The code properties.
  const auto n = at(code_count);
  code_letters.assign(n, '-');
  code_values2.assign(n, 0);
  code_values3.assign(n, 0);
  code_values4.assign(n, 0);
  for (int c = 0; c < code_count; ++c) {
    const std::uint32_t code = codes[at(c)];
    // Zero codes and codes with the top bit set are not looked up and keep the neutral defaults
    // assigned above.
    if (code == 0 || (code & 0x80000000u) != 0) continue;
    const lexeme_properties& p = analysis_->LexiconProperties(code);
    code_letters[at(c)] = p.byte2;
    code_values2[at(c)] = p.value2;
    code_values3[at(c)] = p.value3;
    code_values4[at(c)] = p.value4;
  }
  for (int e = 0; e < entry_count; ++e) {
    const word_entry& w = entries[at(e)];
    for (int k = 0; k < w.codeCount; ++k) {
      const std::uint32_t code = codes[at(w.firstCode + k)];
      const std::uint8_t byte = PropertyByte(e, k);
      if (code == 0 || (byte & 0x0c) == 0) continue;
      // This charge also reaches words that have no link. The bits add up: a code with both costs
      // -101000.
      AddCodeScore(code, ((byte & 0x04) != 0 ? -100000 : 0) + ((byte & 0x08) != 0 ? -1000 : 0));
    }
  }
  ScoreLinks(s);
  ScoreGroups();
}
