// The Slovenian lexicon the ending rows are learnt from: the data compiler's lexicon, built
// from the analyser (and, for the full profile, the induced dictionary words) the way the
// compiler builds it before writing the collection.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "tools/data_compiler/lexicon.hpp"

namespace ending_table {

struct lexicon_inputs {
  std::string profile = "core";    // "core" or "full"
  std::filesystem::path att;       // the analyser as AT&T text
  std::filesystem::path data;      // data/slovenian
  std::filesystem::path hunspell;  // the hunspell dictionary without ".aff"/".dic" (full only)
};

// Throws std::runtime_error for unreadable input or analyses the tag table cannot map.
data_compiler::lexicon build_lexicon(const lexicon_inputs& in, std::ostream& log);

}  // namespace ending_table
