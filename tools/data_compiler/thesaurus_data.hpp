// The thesaurus's content from a MyThes data file: one entry per headword with its
// meanings (category, headword, terms), and ending rules from the lexicon's inflection so
// that inflected queries find their headword.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/data_compiler/lexicon.hpp"
#include "tools/thesaurus_writer/thesaurus_writer.hpp"

namespace data_compiler {

struct thesaurus_counts {
  std::size_t headwords = 0, meanings = 0, groups = 0, rules = 0, with_group = 0;
};

struct thesaurus_content {
  lxt::writer::thesaurus_source source;
  // A sample of inflected forms with the headword they must find.
  std::vector<std::pair<std::string, std::string>> inflected;
  thesaurus_counts counts;
};

// Throws std::runtime_error when the file cannot be read.
thesaurus_content thesaurus_from_mythes(const std::filesystem::path& dat, const lexicon& lex);

}  // namespace data_compiler
