// The scorer object: its tables, the two entry points with their budgets, the structural sum
// of a phrase string and the byte block of a constituent.
#include "engine/analysis/scorer/scorer.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/walk_support.hpp"
#include "engine/analysis/strings/analysis_string.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

// Turns a signed counter into an index. A negative value would become a huge one, so slots holding
// -1 have to be tested before they are passed here.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr analysis::byte_marks sum_marks("()[],");  // what the structural sum counts at

// Formats a fixed code as it ends a node's code list: 0x1a2 becomes ";1a2}". Without an analysis
// or a collection the result is ";0}".
std::string code_text(PrAnaliza1* analysis, int n) {
  const std::int32_t code = analysis != nullptr && analysis->collection != nullptr
                                ? analysis->collection->FixedCode(n)
                                : 0;
  char text[32];
  std::snprintf(text, sizeof text, ";%x}", static_cast<unsigned>(code));
  return text;
}

// Appends the value lowest byte first, whatever the byte order of the machine. Widening to 64 bits
// keeps the sign bits, so the 16-bit value -2 is written as FE FF.
template <typename T>
void put(std::vector<std::uint8_t>& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i)
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
}

}  // namespace


// Gives the tables their full size at once, so later steps compare a count with a capacity instead
// of growing them. If memory runs out, `ready_` stays false and both scoring entry points return
// 0.
PrAnalizaOcenjevalnik::PrAnalizaOcenjevalnik(PrAnaliza1* analysis) : analysis_(analysis) {
  try {
    entries.resize(entry_capacity);
    links.resize(link_capacity);
    codes.resize(code_capacity);
    code_scores.resize(code_capacity);
    saved_code_scores.resize(code_capacity);
    code_score_table.resize(code_score_capacity);
    groups.resize(group_capacity);
    group_members.resize(group_member_capacity);
    pairs.reserve(pair_growth);
    blocks.reserve(100);
    // Two slots, with `slot_codes` codes per slot and `argument_positions` bytes per code;
    // FillValenceFlags computes its index from the same layout.
    valence_flags.resize(2 * slot_codes * argument_positions);
    ready_ = true;
  } catch (const std::bad_alloc&) {
    ready_ = false;
  }
  builtin_code_56 = code_text(analysis, 56);
  builtin_code_55 = code_text(analysis, 55);
  Reset();
}

PrAnalizaOcenjevalnik::~PrAnalizaOcenjevalnik() = default;

// Starts a new string by dropping counts, not by wiping the tables, so anything beyond a count is
// stale. The relation cache is left alone because it depends on the collection, not on the string
// scored.
void PrAnalizaOcenjevalnik::Reset() {
  // Only registered entries hold a position: a registration starts its entry afresh.
  for (int i = 0; i < entry_count; ++i) entries[at(i)].position = nullptr;
  entry_count = code_count = link_count = code_score_count = group_count = group_member_fill = 0;
  pairs.clear();
  slot_entry = {-1, -1, -1};
  accumulator = 0;
  blocks.clear();
  // BuildBlock assigns to `blocks[0]` and ScorePhrase reads it, so one empty block must exist
  // after a reset.
  blocks.emplace_back();
  block_items_.clear();
  views_.clear();
}

// Returns the index of the entry for a code list, or -1 when a table is full. Entries are
// recognised by address, not by content: a known position returns its first entry and ignores the
// other arguments, while a null position makes a new entry. The pointer is kept, so the scored
// buffer must not move while entries are in use.
int PrAnalizaOcenjevalnik::RegisterEntry(const char* position, int depth, const int* values1,
                                         const int* values2, int flag, const char* data) {
  if (position != nullptr) {
    for (int i = 0; i < entry_count; ++i)
      if (entries[at(i)].position == position) return i;
  }
  if (entry_count >= entry_capacity) return -1;
  word_entry& e = entries[at(entry_count)];
  e = word_entry{};
  e.position = position;
  e.owner = data;
  e.walker = static_cast<std::uint8_t>(flag);
  if (depth > 0 && values1 != nullptr && values2 != nullptr) {
    e.chartItem = values1[depth - 1];
    e.alternativeSet = values2[depth - 1];
  }
  // The codes of an entry lie side by side from here on. The entry itself is counted just at the
  // final return, so a failed add leaves `entry_count` as it was.
  e.firstCode = code_count;
  const auto add = [&](std::uint32_t code) {
    if (code_count >= code_capacity) return false;
    codes[at(code_count)] = code;
    code_scores[at(code_count)] = 0;
    ++code_count;
    return true;
  };
  bool any = false;
  if (position != nullptr) {
    // Reads hexadecimal codes parted by one other character, up to '}' or the end: "1a;2f}" gives
    // 0x1a and 0x2f. Two separators in a row give a code 0 between them.
    for (const char* p = position; *p != '\0' && *p != '}';) {
      std::uint32_t code = 0;
      for (int v; (v = HexValue(*p)) >= 0; ++p) code = code * 16 + static_cast<std::uint32_t>(v);
      if (!add(code)) return -1;
      any = true;
      if (*p == '\0' || *p == '}') break;
      ++p;
    }
  }
  // An empty list gets the placeholder code 0 when there is no position or a chart item is known.
  // Otherwise the entry keeps no codes, so callers must check `codeCount` before reading the first
  // one.
  if (!any && (position == nullptr || e.chartItem != 0)) {
    if (!add(0)) return -1;
  }
  e.codeCount = code_count - e.firstCode;
  return entry_count++;
}

// Keeps at most one positive and one negative score per code, the stronger of each sign. After
// 300, 500 and -10 the code has two rows, 500 and -10. A new row that finds the table full is
// dropped.
void PrAnalizaOcenjevalnik::AddCodeScore(std::uint32_t code, std::int64_t value) {
  for (int i = 0; i < code_score_count; ++i) {
    code_score& c = code_score_table[at(i)];
    if (c.code != code) continue;
    if (value > 0 && c.value > 0) {
      c.value = std::max(c.value, value);
      return;
    }
    if (value < 0 && c.value < 0) {
      c.value = std::min(c.value, value);
      return;
    }
  }
  if (code_score_count < code_score_capacity)
    code_score_table[at(code_score_count++)] = {code, value};
}

// Sums values for the same ordered pair and kind, provided the tag matches that of the first
// record. A value with another tag is discarded, not stored separately.
void PrAnalizaOcenjevalnik::AddPairScore(std::uint32_t first, std::uint32_t second,
                                         std::uint8_t kind, std::int64_t value, std::int16_t tag) {
  for (pair_record& p : pairs) {
    if (p.first == first && p.second == second && p.kind == kind) {
      if (p.tag == tag) p.value += value;
      return;
    }
  }
  try {
    // Grows by a fixed step instead of leaving the step to the vector. If memory runs out the pair
    // is left out and scoring goes on.
    if (pairs.size() == pairs.capacity()) pairs.reserve(pairs.capacity() + pair_growth);
    pairs.push_back({first, second, value, kind, tag});
  } catch (const std::bad_alloc&) {}
}

// Prepares slot 0 or 1 after its entry has been registered: clears the argument state, then
// derives one flag byte per code and argument position from the code's relations. An empty slot
// returns before anything is touched.
void PrAnalizaOcenjevalnik::FillValenceFlags(int slot, int mode) {
  if (slot < 0 || slot > 1 || slot_entry[at(slot)] < 0 || analysis_ == nullptr) return;
  argument_state[at(slot)] = {};
  argument_node[at(slot)] = {};
  const word_entry& e = entries[at(slot_entry[at(slot)])];
  PrZbirka0* collection = analysis_->collection;
  for (int i = 0; i < slot_codes && i < e.codeCount; ++i) {
    const std::uint32_t code = codes[at(e.firstCode + i)];
    const lexeme_properties& p = analysis_->LexiconProperties(code);
    if (mode == 0) {
      // With both bits set the code ends at -10000000, not -11000000, because AddCodeScore keeps
      // the lower of two negative values.
      if ((p.value2 & 0x04) != 0) AddCodeScore(code, -10000000);
      if ((p.value2 & 0x08) != 0) AddCodeScore(code, -1000000);
    }
    std::uint8_t* flags = &valence_flags[at((slot * slot_codes + i) * argument_positions)];
    // Cleared before the collection is tested, so flags from an earlier string cannot survive when
    // there is no collection.
    std::fill_n(flags, argument_positions, 0);
    if (collection == nullptr) continue;
    const relation_list& relations = Relations(code);
    for (std::size_t k = 0; k < relations.kinds.size(); ++k) {
      const std::uint32_t r = relations.kinds[k];
      // Kinds 96 to 175 pack a position and a sub-kind: 107 gives (107 - 96) / 8 = position 1 and
      // remainder 3. The position can reach 9, so a row of flags needs at least ten places.
      if (r < 96 || r >= 176) continue;
      const std::uint32_t position = (r - 96) / 8, sub = (r - 96) % 8;
      const std::uint32_t target = relations.targets[k];
      const auto fixed = [collection](int c) {
        return static_cast<std::uint32_t>(collection->FixedCode(c));
      };
      if (target == fixed(58) && sub == 1) flags[position] |= 0x10;
      if (target == fixed(10)) flags[position] |= sub == 1 ? 0x01 : sub == 3 ? 0x04 : 0;
      if (target == fixed(11)) flags[position] |= sub == 1 ? 0x02 : sub == 3 ? 0x08 : 0;
    }
  }
}

// Looks the relations up once per code and keeps them across strings. A different collection
// pointer empties the cache, since the same code may have other relations there; references
// returned earlier are then no longer valid.
const PrAnalizaOcenjevalnik::relation_list& PrAnalizaOcenjevalnik::Relations(std::uint32_t code) {
  constexpr int capacity = 300;
  PrZbirka0* collection = analysis_ != nullptr ? analysis_->collection : nullptr;
  if (collection != relations_source_) {
    relations_.clear();
    relations_source_ = collection;
  }
  if (const auto found = relations_.find(code); found != relations_.end()) return found->second;
  relation_list list;
  if (collection != nullptr) {
    std::array<std::uint32_t, capacity> kinds, targets;  // filled up to the count
    // A negative count becomes 0 and one above 300 becomes 300, so the copies below never run past
    // the arrays.
    const auto n = static_cast<std::size_t>(std::clamp(
        collection->LexemeCodeLists(code, kinds.data(), targets.data(), capacity), 0, capacity));
    list.kinds.assign(kinds.begin(), kinds.begin() + static_cast<std::ptrdiff_t>(n));
    list.targets.assign(targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return relations_.emplace(code, std::move(list)).first->second;
}

// Scores a phrase string in a fixed order: entries, valence, block, code scores, code resolution,
// structural sum. Returns 0 without tables or a node, and -1 when the clause budget is spent or
// resolution fails. The block handed out belongs to the scorer and lasts until the next reset.
std::int64_t PrAnalizaOcenjevalnik::ScorePhrase(char* node, const std::uint8_t** block,
                                                std::uint32_t* block_length, std::int16_t* offset,
                                                int finish) {
  if (!ready_ || node == nullptr) return 0;
  current_ = node;
  if (analysis_ != nullptr) {
    ++analysis_->phrase_score_count;
    // Phrases share the clause budget: once too many clauses were scored, further phrases are
    // refused before any work is done.
    if (analysis_->clause_score_count > clause_score_limit) {
      // The block pointer is written just when a length is asked for too, so a caller who wants
      // the block must pass both.
      if (block_length != nullptr) {
        *block_length = 0;
        if (block != nullptr) *block = nullptr;
      }
      return -1;
    }
  }
  Reset();

  char marker = 0;
  if (const char* m = FindText(node, "(-PFR:(-DPF:(-IGP"); m != nullptr) {
    // The group opens at offset 12, after "(-PFR:(-DPF:", so offset 19 is the third letter behind
    // "IGP". A '-' or the end of the string there means no marker.
    const char letter = analysis_string::at(m, 19);
    if (letter != '\0' && letter != '-') {
      const char* group = m + 12;
      const int found = FindTagInGroup(group, "(APVD:(-IGG:", nullptr, nullptr, nullptr);
      const char* brace = found > 0 ? std::strchr(group + found, '{') : nullptr;
      const char* semicolon = brace != nullptr ? std::strchr(brace, ';') : nullptr;
      if (semicolon != nullptr && semicolon[1] != '}') {
        const int e = RegisterEntry(semicolon + 1, 0, nullptr, nullptr, 0, nullptr);
        if (e >= 0) {
          // Slot 0 has to be filled before CollectEntries runs; the marker passed there stays 0 if
          // no entry was registered.
          slot_entry[0] = e;
          FillValenceFlags(0, 0);
          marker = letter;
        }
      }
    }
  }
  CollectEntries(node, 0, 0, marker);
  ScoreValence(nullptr);
  BuildBlock();
  ScoreCodes();
  if (ResolveCodes(node, finish) != 0) return -1;
  // Taken after code resolution, which may have changed the string, so the sum describes its final
  // form.
  accumulator += StructuralSum(node);

  if (block_length != nullptr) {
    *block_length = static_cast<std::uint32_t>(blocks[0].size());
    if (block != nullptr) *block = blocks[0].empty() ? nullptr : blocks[0].data();
  }
  if (offset != nullptr) {
    *offset = 0;
    // Reports where the entry of slot 2 lies within the string. 0 also means none: a position
    // outside the string, or at its very start, is not reported.
    if (slot_entry[2] >= 0) {
      const char* p = entries[at(slot_entry[2])].position;
      const std::size_t length = std::strlen(node);
      if (p != nullptr && p > node && p < node + length)
        *offset = static_cast<std::int16_t>(p - node);
    }
  }
  return accumulator;
}

// Scores a clause on a private copy, as the steps write into it. With a nonzero mode the clamped
// score itself is returned and nothing is recorded. With mode 0 the result of AddClauseResult is
// returned, or 2 when the subject check turns the clause down. Refused input, a spent budget and
// failed resolution give -1; missing tables or a failed slot registration give 0.
std::int64_t PrAnalizaOcenjevalnik::ScoreClause(const char* clause, std::int64_t* base_score,
                                                ClauseCandidate* candidate, int store, int mode,
                                                int path, int punctuation) {
  // The copy lives in a buffer of 50,000 bytes; a longer string is refused rather than cut.
  if (clause == nullptr || std::strlen(clause) >= clause_buffer_size) return -1;
  clause_copy_ = clause;
  // Code resolution may lengthen the copy up to its 5000-byte limit.
  clause_copy_.resize(std::max<std::size_t>(clause_copy_.size(), 5000) + 1, '\0');
  // Taken after the resize, which may move the buffer. The added zeros leave the text ending where
  // it did.
  current_ = clause_copy_.c_str();
  if (!ready_) return 0;
  if (analysis_ != nullptr) {
    // The budget has two stages. Calls numbered from the limit up to twice the limit fail but
    // still count as phrase scores; later ones fail before that count is touched.
    const int c = analysis_->clause_score_count++;
    if (c >= 2 * clause_score_limit) return -1;
    ++analysis_->phrase_score_count;
    if (c >= clause_score_limit) return -1;
  }
  Reset();

  // The string is scored in two parts when a "DST" node follows its start.
  char* copy = clause_copy_.data();
  std::size_t cut = std::string::npos;
  char part_marker = 0;
  // Most clauses hold no "DST" at all: a plain search answers them before the node walk.
  const int dst = copy[0] == '\0' || FindText(copy + 1, "DST") == nullptr
                      ? 0
                      : FindTagInGroup2(copy, "DST", "ORI", "PLO", "IGR");
  // `dst` is the offset of the label, so its bracket is two characters back and its marker one:
  // label at 20, cut at 18, marker at 19. Requiring 3 or more keeps the first part from being
  // empty.
  if (dst >= 3 && copy[dst - 2] == '(') {
    cut = static_cast<std::size_t>(dst - 2);
    part_marker = copy[dst - 1];
  }
  // Turn 0 fills slot 0 from the text before the cut, turn 1 fills slot 1 from the rest. A zero
  // byte ends the first part for a while, so every way out of turn 0 must put the saved character
  // back. Without a cut the single turn sees the whole string.
  for (int turn = 0; turn < 2; ++turn) {
    char saved = 0;
    char* part = copy;
    if (turn == 0 && cut != std::string::npos) {
      saved = copy[cut];
      copy[cut] = '\0';
    } else if (turn == 1) {
      if (cut == std::string::npos) break;
      part = copy + cut;
    }
    // The first form in this order that occurs decides, even if another stands earlier in the text
    // or the one found has no codes.
    for (const char* form : {"(0PVD:", "(0POD:", "(0PDO", "(0NPD:"}) {
      const char* elided = FindText(part, form);
      if (elided == nullptr) continue;
      const char* brace = std::strchr(elided, '{');
      const char* close = std::strchr(elided, ')');
      const char* semicolon = brace != nullptr ? std::strchr(brace, ';') : nullptr;
      // The brace must come before the first ')', or the codes would belong to a later node.
      if (brace != nullptr && (close == nullptr || brace < close) && semicolon != nullptr &&
          semicolon[1] != '}') {
        const int e = RegisterEntry(semicolon + 1, 0, nullptr, nullptr, 0, nullptr);
        if (e < 0) {
          if (saved != 0) copy[cut] = saved;
          return 0;
        }
        slot_entry[at(turn)] = e;
      }
      break;
    }
    FillValenceFlags(turn, mode);
    if (slot_entry[at(turn)] >= 0 && entries[at(slot_entry[at(turn)])].codeCount > 0 && mode == 0 &&
        analysis_ != nullptr) {
      if (const char* vocative = FindText(part, "(-ZVA"); vocative != nullptr) {
        const char* target = analysis_string::at(vocative, 6) == '(' ? vocative + 6 : vocative;
        if (analysis_string::at(target, 2) == '#' || analysis_string::node(target).is("SFR")) {
          char code[kPositionalCodeSize] = {};
          if (analysis_->GetNodeFeatures(target, code, analysis_->collection, 0, 0, 0) >= 0 &&
              code[6] == 'n') {
            // Lower than the -10000000 that FillValenceFlags may have given this code, so this
            // value replaces it instead of adding to it.
            AddCodeScore(codes[at(entries[at(slot_entry[at(turn)])].firstCode)], -100000000);
          }
        }
      }
    }
    // Runs while the zero byte is still in place, so entries of the first part do not reach into
    // the second.
    CollectEntries(part, mode, turn, 0);
    if (saved != 0) copy[cut] = saved;
  }

  // Lets the first part take its missing argument 0 from the second. Just the first "OSB" marked
  // with a digit is used: '2' means k = 1, '0' ends the search, and other markers are passed over.
  if (cut != std::string::npos && candidate != nullptr && slot_entry[1] >= 0 &&
      SubjectFromSecondPart(candidate)) {
    const char* p = copy + cut;
    while ((p = FindText(p + 1, "OSB")) != nullptr) {
      const char d = p[-1];
      if (d < '0' || d > '9') continue;
      if (d == '0') break;
      const int k = d - '1';
      if (k < argument_positions) {
        if (argument_state[1][at(k)] != 0 && argument_state[0][0] == 0) {
          argument_state[0][0] = argument_state[1][at(k)];
          argument_node[0][0] = argument_node[1][at(k)];
          // Copies the matching links of the second entry to the first: k = 1 looks for kind 96 +
          // 8 = 104. New links start at the other entry, so the growing loop does not copy them
          // again.
          for (int i = 0; i < link_count && link_count < link_capacity; ++i) {
            const link l = links[at(i)];
            if (static_cast<int>(l.from) == slot_entry[1] && l.kind == 96 + 8 * k) {
              links[at(link_count++)] = {static_cast<std::uint32_t>(slot_entry[0]), l.to, l.kind,
                                         1};
            }
          }
        } else if (argument_state[0][at(k)] == 0 && argument_state[0][0] == 0) {
          // Neither part has the argument, so the state is set without a node; readers of the
          // state cannot assume that a node exists.
          argument_state[0][0] = 2;
          argument_node[0][0] = nullptr;
        }
      }
      break;
    }
  }
  // A digit on the "DST" node makes the whole second part an argument of the first. Marker '3'
  // gives position 2 and a link of kind 96 + 16 = 112, unless bit 0x04 shows the position as taken
  // already.
  if (slot_entry[0] >= 0 && slot_entry[1] >= 0 && part_marker >= '1' && part_marker <= '9') {
    const int p = part_marker - '1';
    if ((argument_state[0][at(p)] & 0x04) == 0) {
      argument_state[0][at(p)] = 0x07;
      const char* elided = FindText(copy + cut, "(0PVD:");
      argument_node[0][at(p)] = elided != nullptr ? elided : copy + cut;
      if (link_count < link_capacity) {
        links[at(link_count++)] = {static_cast<std::uint32_t>(slot_entry[0]),
                                   static_cast<std::uint32_t>(slot_entry[1]),
                                   static_cast<std::uint8_t>(96 + 8 * p), 1};
      }
    }
  }

  // Both parts are joined again by now and the argument states settled, so valence is judged on
  // the full string.
  ScoreValence(copy);
  BuildBlock();
  ScoreCodes();
  // Set after the steps above, so nothing they left in the accumulator counts and the total starts
  // from the caller's base.
  accumulator = base_score != nullptr ? *base_score : 0;
  if (mode != 0) {
    if (ResolveCodes(copy, 0) != 0) return -1;
    return std::clamp(accumulator, -clause_score_clamp, clause_score_clamp);
  }
  if (path == 0) {
    if (ResolveCodes(copy, 1) != 0) return -1;
    // The check gets the accumulator by pointer and may change it, so it has to come before the
    // result is recorded.
    if (CheckSubject(copy, candidate, copy, &accumulator, 1) != 0) return 2;
    return AddClauseResult(copy, accumulator, store, candidate, punctuation);
  }
  if (ResolveCodes(copy, 0) != 0) return -1;
  const int r = AddClauseResult(copy, accumulator, store, candidate, punctuation);
  // The caller reads the record at the count; a record that did not advance the count (kept
  // in the place of a worse one, or left out) is there already.
  if (r == 0 && clause_counted_ && analysis_ != nullptr) --analysis_->clause_result_count;
  return r;
}

// Adds up list and node scores in one pass over the string. Nodes of label "ORI" without letters,
// and "SFR" below another node, are jumped over with their contents; a top-level "SFR" is walked.
std::int64_t PrAnalizaOcenjevalnik::StructuralSum(const char* s) {
  using analysis_string::has_at;
  std::int64_t sum = 0;
  int depth = 0, list = 0;
  const char* impersonal_end = nullptr;
  for (const char* p = s; p != nullptr && *p != '\0';) {
    // Text between the marks the sum counts is passed at once.
    if (!sum_marks.stops(*p)) {
      p = sum_marks.next(p + 1);
      continue;
    }
    if (impersonal_end != nullptr && p >= impersonal_end) impersonal_end = nullptr;
    const char c = *p;
    if (c == '[') {
      list = 1;
    } else if (c == ',' && list != 0) {
      ++list;
    } else if (c == ']') {
      // `list` is one more than the commas counted: "[1,2,3]" gives 3 * 565000 + 250000 = 1945000,
      // two members give 1130000, and a single one gives nothing.
      if (list >= 2) sum += 565000LL * list + (list != 2 ? 250000 : 0);
      list = 0;
    } else if (c == ')') {
      --depth;
    } else if (c == '(') {
      const analysis_string::node n(p);
      const analysis::label_code label(n.label());
      if ((label == "ORI" && analysis_string::at(p, 5) == ':') || (depth > 0 && label == "SFR")) {
        // At least one character is passed, so a node of length 0 cannot stall the loop. Depth is
        // not raised because the closing bracket is jumped over too.
        p += std::max<std::size_t>(n.length(), 1);
        continue;
      }
      if (label == "IGP") {
        // Until this end is reached, nodes marked '-' inside also receive the impersonal bonus.
        impersonal_end = p + std::max<std::size_t>(n.length(), 1) - 1;
        ++p;
        continue;
      }
      // Applied before the marker is tested, so it holds for any marker, unlike the scores below.
      if (label == "STS") sum -= 20000000;
      ++depth;
      if (n.marker() == '-') {
        std::int64_t v = sum;
        const char* t = p + 1;
        if (impersonal_end != nullptr) v += ImpersonalBonus(t, true);
        const char l1 = n.letter(1);
        if (label == "PRK") {
          v += 100000;
        } else if (label == "CLN" && l1 == 'i') {
          v += 105000;
        } else if (label == "CLE" && analysis_string::at(p, 5) == ':') {
          // Asks for exactly four letters before ';', the last not d, p, t or v: "(-OSZxexa;"
          // loses 300000, "(-OSZxexd;" does not.
          v += 50000;
        } else if (label == "OSZ" && analysis_string::at(p, 9) == ';' &&
                   std::strchr(":;", n.letter(1)) == nullptr &&
                   std::strchr("dptv:;", n.letter(4)) == nullptr && n.letter(2) != ':' &&
                   n.letter(3) != ':') {
          v -= 300000;
        } else if ((label == "SAZ" || label == "SAM") && l1 == 'd' &&
                   analysis_string::at(p, 6) == ':') {
          v -= 500000;
        } else if (has_at(t, 0, "-SVPo:(-SFR:(-DSF:(-JED:(-OSZp")) {
          v += 50;
        } else if (has_at(t, 0, "-SVPo:(-SFR:(-DSF:(-JED:(-OSZ-")) {
          v += 10;
        } else if (has_at(t, 0, "-SVPo:(-SFR:(-DSF:(-JED:(-OSZ=")) {
          v += 20;
        } else if (has_at(t, 0, "-PZAk")) {
          v += 300000;
        } else if (label == "PZA" && l1 == 'c') {
          v += 50000;
        } else if (label == "DOL") {
          // Takes back one member, so "[1,(-DOL:x),2]" is scored as a list of two.
          --list;
        } else if (label == "VEZ" && l1 == 'n' && n.letter(2) == 'p') {
          v += 9000000;
        } else if (label == "IMP") {
          v += 10000;
        } else if (has_at(t, 0, "-DPF:(-VPR")) {
          v += 100000;
        }
        // The walk jumps over the nested "SFR", so the word below it is judged from here. This
        // comes on top of the chain above: "OSZp" with four letters and ';' nets 50 - 1 = 49, and
        // "OSZnest;" nets -11.
        if (has_at(t, 0, "-SVPo:(-SFR:(-DSF:(-JED:(-OSZ")) {
          if (analysis_string::at(p, 34) == ';') v -= 1;
          if (has_at(t, 0, "-SVPo:(-SFR:(-DSF:(-JED:(-OSZnest")) v -= 10;
        }
        sum = v;
      }
    }
    ++p;
  }
  return sum;
}

// Packs the collected scores as a value table followed by records that name a value by its index.
// The header takes 7 bytes, a value 8, a code score 5, a pair 10, and a group 4 plus 4 per member:
// two values, one score and one pair make 7 + 16 + 5 + 10 = 38 bytes. It runs before ScoreCodes,
// so scores added later are not in the block.
void PrAnalizaOcenjevalnik::BuildBlock() {
  // Values are named by one byte: entries whose value finds no place among the first 255
  // distinct ones are left out of the block, and every count stays within its field.
  std::vector<std::int64_t> values;
  const auto index_of = [&values](std::int64_t v) -> int {
    const auto it = std::find(values.begin(), values.end(), v);
    if (it != values.end()) return static_cast<int>(it - values.begin());
    if (values.size() >= block_value_limit) return -1;
    values.push_back(v);
    return static_cast<int>(values.size()) - 1;
  };
  struct indexed {
    int at;
    int value;
  };
  // Indexes are given out before anything is written, because the header must count just the
  // records that found a value. Scores come first, then pairs, then groups, so groups are the
  // first to lose out when the table fills.
  std::vector<indexed> scores, pair_list, group_list;
  for (int i = 0; i < code_score_count; ++i) {
    const int v = index_of(code_score_table[at(i)].value);
    if (v >= 0) scores.push_back({i, v});
  }
  // The count is written as a signed 16-bit number, hence the stop at 32767.
  for (std::size_t i = 0; i < pairs.size() && pair_list.size() < 32767; ++i) {
    const int v = index_of(pairs[i].value);
    if (v >= 0) pair_list.push_back({static_cast<int>(i), v});
  }
  for (int i = 0; i < group_count; ++i) {
    // Skipped before `index_of` is called, so an unflagged group uses up no place in the value
    // table.
    if (groups[at(i)].flag == 0) continue;
    const int v = index_of(groups[at(i)].value);
    if (v >= 0) group_list.push_back({i, v});
  }
  std::vector<std::uint8_t> out;
  put<std::uint8_t>(out, static_cast<std::uint8_t>(values.size()));
  put<std::int16_t>(out, static_cast<std::int16_t>(scores.size()));
  put<std::int16_t>(out, static_cast<std::int16_t>(pair_list.size()));
  put<std::int16_t>(out, static_cast<std::int16_t>(group_list.size()));
  for (std::int64_t v : values) put<std::int64_t>(out, v);
  for (const indexed& s : scores) {
    put<std::uint32_t>(out, code_score_table[at(s.at)].code);
    put<std::uint8_t>(out, static_cast<std::uint8_t>(s.value));
  }
  for (const indexed& p : pair_list) {
    put<std::uint32_t>(out, pairs[at(p.at)].first);
    put<std::uint32_t>(out, pairs[at(p.at)].second);
    put<std::uint8_t>(out, static_cast<std::uint8_t>(p.value));
    put<std::uint8_t>(out, pairs[at(p.at)].kind);
  }
  for (const indexed& g : group_list) {
    const group& gr = groups[at(g.at)];
    // Bounds the count by the array that holds the members, so the loop below cannot read past it.
    const int members = std::clamp(gr.memberCount, 0, static_cast<int>(gr.memberValues.size()));
    put<std::uint8_t>(out, static_cast<std::uint8_t>(g.value));
    put<std::uint8_t>(out, static_cast<std::uint8_t>(members));
    put<std::int16_t>(out, static_cast<std::int16_t>(gr.firstMember));
    for (int m = 0; m < members; ++m)
      put<std::uint32_t>(out, static_cast<std::uint32_t>(gr.memberValues[at(m)]));
  }
  blocks[0] = std::move(out);
}
