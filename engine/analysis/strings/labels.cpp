/*
 * Answers lookups over two constant tables: node labels with their role and letter count, and
 * category labels whose position gives their code. The tables overlap, so a label may be found in
 * either, both or neither, and is_category_only asks both. Nothing is modified at run time, and
 * the views handed out refer to static storage.
 */
#include "engine/analysis/strings/labels.hpp"

#include <algorithm>
#include <array>

namespace analysis_string {

namespace {

using enum label_role;

// The size is written by hand: a row too many does not compile, but a row too few does, and leaves
// a nameless entry at the end that node_labels would hand out as well.
constexpr std::array<label_info, 84> labels{{
    // Sentence and clause level.
    {"POV", sentence, 0},
    {"STC", sentence, 0},
    {"STA", sentence, 16},
    {"DST", sentence, -1},
    {"ODV", sentence, -1},
    {"KVE", sentence, -1},
    {"VEZ", sentence, -1},
    {"LOC", sentence, 2},
    {"MED", sentence, 0},
    {"ZVA", sentence, 0},
    {"GOV", sentence, 0},
    {"ORI", sentence, 0},
    {"PLO", sentence, 0},
    {"KOM", sentence, 0},
    // Arguments and predicate parts.
    {"OSB", argument, 0},
    {"PR1", argument, 0},
    {"PR2", argument, 0},
    {"PR3", argument, 0},
    {"PR4", argument, 0},
    {"PRI", argument, 0},
    {"PRD", argument, 0},
    {"PDO", argument, -1},
    {"PDL", argument, 0},
    {"POD", argument, 0},
    {"NPD", argument, 0},
    {"POK", argument, 0},
    {"PPD", argument, 0},
    {"PPR", argument, 0},
    {"OPR", argument, -1},
    {"IGP", argument, -1},
    {"IGR", argument, 0},
    {"IGS", argument, -1},
    {"IGM", argument, 0},
    {"IGG", argument, 0},
    {"IGN", argument, -1},
    // Predicate.
    {"PVD", predicate, 0},
    {"GPO", predicate, 0},
    {"GPT", predicate, 0},
    {"GPR", predicate, -1},
    {"GSE", predicate, -1},
    {"GNE", predicate, -1},
    {"GNP", predicate, -1},
    {"GND", predicate, -1},
    {"GNL", predicate, -1},
    {"GNT", predicate, -1},
    {"GGL", predicate, 0},
    {"IMM", predicate, 0},
    {"IPP", predicate, 0},
    {"IRR", predicate, -1},
    {"ISS", predicate, 0},
    {"PVP", predicate, 0},
    // Phrase frames.
    {"SFR", frame, 0},
    {"DSF", frame, 0},
    {"JED", frame, 0},
    {"PFR", frame, 0},
    {"DPF", frame, 0},
    {"PRF", frame, 0},
    {"PZV", frame, 0},
    {"PKO", frame, 0},
    {"SIP", frame, 0},
    {"SKP", frame, 0},
    // Heads and word nodes.
    {"SAM", head, -1},
    {"SAZ", head, -1},
    {"STS", head, -1},
    {"OSZ", head, 4},
    {"NOZ", head, -1},
    {"PRZ", head, -1},
    {"VPR", head, -1},
    {"PRV", head, -1},
    {"PRK", head, 1},
    {"PRS", head, 1},
    {"PRM", head, 1},
    {"PZA", head, -1},
    {"STV", head, 2},
    {"SVP", head, 1},
    {"DOL", head, 1},
    {"IMP", head, 1},
    {"CLN", head, 1},
    {"CLE", head, 0},
    {"PRE", head, -1},
    {"PRP", head, 0},
    {"XLE", head, 1},
    {"ZBR", head, 0},
    {"KPD", head, 0},
}};

// Index + 1 is the category code.
constexpr std::array<std::string_view, 50> categories{
    "PRV", "PRS", "JED", "DPR", "PRE", "CLN", "CLE", "VEZ", "LOC", "PRP", "PRD", "POU", "VPR",
    "GOS", "GNE", "MED", "GVE", "GND", "GPO", "GDE", "GNL", "IGP", "DXP", "OPR", "DXM", "DXD",
    "DXL", "PCP", "CLK", "IGR", "IGS", "GPR", "GSE", "SCP", "PPO", "PPD", "DXT", "DXE", "GDB",
    "DXN", "DXC", "PVP", "GNP", "GPT", "GNT", "DPS", "IGM", "NOS", "GDX", "PDX",
};

}  // namespace

std::span<const label_info> node_labels() { return labels; }

// Compares the whole name, case included, so a label must come without its subtype letters. The
// entry is returned as a copy.
std::optional<label_info> find_label(std::string_view name) {
  const auto it = std::ranges::find(labels, name, &label_info::name);
  if (it == labels.end()) return std::nullopt;
  return *it;
}

// The position counted from 1, which keeps 0 free for "not found": "DPR" at index 3 gives 4. The
// codes follow from the order of the table, so a new label belongs at its end.
std::uint8_t category_code(std::string_view label) {
  const auto it = std::ranges::find(categories, label);
  return it == categories.end() ? 0 : static_cast<std::uint8_t>(it - categories.begin() + 1);
}

// The range is checked before 1 is subtracted, so 0 never becomes an index; 50 gives "PDX" and 51
// an empty view.
std::string_view category_label(std::uint8_t code) {
  return code >= 1 && code <= categories.size() ? categories[code - 1] : std::string_view{};
}

// "DPR" has code 4 and no node entry, so it qualifies; "PRV" is a node label too, and "POV" has no
// code.
bool is_category_only(std::string_view label) {
  return category_code(label) != 0 && !find_label(label);
}

}  // namespace analysis_string
