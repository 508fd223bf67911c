// The ending table as the project keeps it: data/lexicon/ending_table.tsv, whose first rows
// are the known rows kept as given, followed by the learnt rows.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/data_compiler/lexicon.hpp"
#include "tools/ending_table/ending_rules.hpp"

namespace ending_table {

// The rows kept as given, in their order.
std::vector<ending_row> known_rows();

// The known rows followed by the learnt rows that do not repeat one of them.
std::vector<ending_row> table_rows(const std::vector<ending_row>& learnt);

// The open-class lemmas of the lexicon whose forms an unknown word may be guessed as:
// lower-case common nouns, adjectives, main verbs and manner and numeral adverbs.
std::vector<lemma_sample> guessable_lemmas(const data_compiler::lexicon& lex);

// Writes the table: the header lines (each written after "# "), then one row a line:
// ending, lemma ending, MSD, excluded endings separated by blanks.
void write_table(std::ostream& out, const std::vector<std::string>& header,
                 const std::vector<ending_row>& rows);

}  // namespace ending_table
