// The thesaurus's content from a MyThes data file: one entry per headword with its
// meanings (category, headword, terms), and ending rules from the lexicon's inflection so
// that inflected queries find their headword.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/data_compiler/lexicon.hpp"
#include "tools/thesaurus_writer/thesaurus_writer.hpp"

namespace data_compiler {

struct thesaurus_counts {
  std::size_t headwords = 0, meanings = 0, groups = 0, rules = 0, with_group = 0;
  // How the headwords in a group got their inflection: as a lemma of the analyser or of the
  // hand data, as an induced dictionary lemma, by the ending of lemmas that end alike; and
  // of those, headwords of several words whose first word inflects.
  std::size_t by_lemma = 0, by_dictionary = 0, by_ending = 0, phrases = 0;
  // Headwords without a group: lemmas that do not inflect, other phrases, the rest.
  std::size_t uninflected = 0, other_phrases = 0, unknown = 0;
};

struct thesaurus_content {
  lxt::writer::thesaurus_source source;
  // A sample of inflected forms with the headword they must find.
  std::vector<std::pair<std::string, std::string>> inflected;
  thesaurus_counts counts;
};

// `forms`, when given, are the word forms that vouch for a paradigm taken by the ending
// (the dictionary's forms in the full profile). Throws std::runtime_error when the file
// cannot be read.
thesaurus_content thesaurus_from_mythes(const std::filesystem::path& dat, const lexicon& lex,
                                        const std::set<std::string>* forms = nullptr);

// The ending-rule text of a thesaurus file (windows-1250, up to and with its "$"); empty
// when the file cannot be read.
std::string thesaurus_rule_text(const std::filesystem::path& file);

}  // namespace data_compiler
