// Re-reads compiled files with the engine's own readers and checks them against what was
// written: every form with its readings, every lemma's forms, lemma lookup, the built-in
// entry patterns, the preloaded words, the MSD inventory; the word list's words; the
// thesaurus's headwords and inflected queries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/lexicon/collection/collection.hpp"
#include "tools/collection_writer/collection_writer.hpp"

namespace lxt::writer {
struct word_list_source;
struct thesaurus_source;
}  // namespace lxt::writer

namespace data_compiler {

// data/slovenian/builtin_patterns.txt: entry patterns in entity text by list
// ("[required]" ones fail the build when they do not resolve, "[reported]" ones are
// printed) and "[readings]" rows of a word and an MSD the collection must give it.
struct builtin_patterns {
  std::vector<std::string> required, reported;
  std::vector<std::pair<std::string, std::string>> readings;
};
builtin_patterns load_builtin_patterns(const std::filesystem::path& file);

struct check_report {
  std::vector<std::string> errors;    // fail the build
  std::vector<std::string> warnings;  // printed
  std::size_t forms = 0, readings = 0, lemmas = 0, msd_strings = 0;
  std::map<char, std::size_t> msds_by_pos;
  std::size_t patterns_resolved = 0, patterns_total = 0;
};

// A collection image opened as the engine opens one, with an MSD table of its own.
struct opened {
  lxt::engine_settings settings;
  lxt::msd_table msds;
  std::unique_ptr<PrZbirka2SLSL> collection;
};
// Null when the image is not a collection the engine can use.
std::unique_ptr<opened> open_image(const std::vector<std::uint8_t>& image);

// Checks the image against the description it was built from.
check_report verify_collection(const std::vector<std::uint8_t>& image,
                               const collection_writer::collection& description,
                               const builtin_patterns& patterns);

// The words of the first pre-pass's lists (prepass_words.tsv: list, then one to three
// words): each should have readings in the collection, written as it is or in lower case.
// Those that have none are reported; a row of an unknown list or without a word is an error.
check_report verify_prepass_words(PrZbirka0& collection, const std::filesystem::path& file);

check_report verify_word_list(const std::filesystem::path& file,
                              const lxt::writer::word_list_source& source);

// Headwords and a sample of inflected forms (form, headword) that must find their headword.
check_report verify_thesaurus(const std::filesystem::path& file,
                              const lxt::writer::thesaurus_source& source,
                              const std::vector<std::pair<std::string, std::string>>& inflected);

}  // namespace data_compiler
