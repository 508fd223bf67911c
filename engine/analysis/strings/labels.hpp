#pragma once
// The three-letter labels of analysis-string nodes, and the category labels of the phrase
// lexicon's word groups with their category codes. Some category labels are node labels as
// well; the others name categories only and never stand in a string.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace analysis_string {

// What a node label names.
enum class label_role {
  sentence,   // roots, clause types, dependent clauses, conjunctions, punctuation
  argument,   // subject, complements, predicate parts
  predicate,  // the predicate and its verb groups
  frame,      // phrase frames
  head,       // heads and word nodes
};

struct label_info {
  std::string_view name;
  label_role role;
  // Subtype letters the label always has (STA 16, OSZ 4, frames none); -1 when they vary.
  int letters;
};

// Every node label, in the order of the label tables.
std::span<const label_info> node_labels();
// The entry of a node label; nullopt for anything else (category-only labels included).
std::optional<label_info> find_label(std::string_view name);

// Category code of a word group's label (PRV 1 ... PDX 50); 0 for any other label.
std::uint8_t category_code(std::string_view label);
// The label of a category code; empty for 0 and unknown codes.
std::string_view category_label(std::uint8_t code);
// A category label that is never written into a string ("DPR", "DXL", "PCP", ...).
bool is_category_only(std::string_view label);

}  // namespace analysis_string
