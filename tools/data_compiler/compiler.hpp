// The data compiler: builds the lexicon collection "PRSLSL.MPZ", the word list "uVXl.lex"
// and the thesaurus "MSTH3SL.LEX" from the analyser's paths, the hunspell dictionary, the
// MyThes thesaurus and the hand data, and checks each file through the engine's readers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>
#include <ostream>
#include <string>

namespace data_compiler {

struct options {
  std::string profile = "core";    // "core": analyser vocabulary; "full": with induced words
  std::filesystem::path att;       // the analyser as AT&T text
  std::filesystem::path data;      // data/slovenian
  std::filesystem::path hunspell;  // path of the hunspell dictionary without ".aff"/".dic"
  std::filesystem::path mythes;    // MyThes ".dat" file
  // Plain word lists, one form a line (full profile): their words enter only where the
  // paradigm induction places them.
  std::vector<std::filesystem::path> word_lists;
  std::filesystem::path out;  // output folder
  std::uint32_t date = 0;     // Julian day written in the collection; 0: today
};

// Returns 0 when every file was written and passed its checks, 1 otherwise. Writes what it
// does to log. Throws std::runtime_error for unreadable or malformed input.
int compile(const options& o, std::ostream& log);

}  // namespace data_compiler
