// Writer of a whole lexicon collection file from an in-memory description of its word forms,
// readings, lemmas, entries, lexemes and optional sections. Records refer to each other by
// their index in the description; the writer lays the sections out and fills in the codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/lexicon/collection/collection_format.hpp"

namespace collection_writer {

// A 32-bit value of the file: a number as it is, the code of a record of the description,
// or the code of an MSD string (interned into section 0).
struct code {
  enum class kind : std::uint8_t { number, entry, lemma, lexeme, msd };
  kind of = kind::number;
  std::uint32_t value = 0;  // the number, or the record's index
  std::string msd;

  static code number(std::uint32_t v) { return {kind::number, v, {}}; }
  static code entry(std::size_t i) { return {kind::entry, static_cast<std::uint32_t>(i), {}}; }
  static code lemma(std::size_t i) { return {kind::lemma, static_cast<std::uint32_t>(i), {}}; }
  static code lexeme(std::size_t i) { return {kind::lexeme, static_cast<std::uint32_t>(i), {}}; }
  static code msd_of(std::string text) { return {kind::msd, 0, std::move(text)}; }
};

// Word tree.
struct reading {
  code entry;
  std::string msd;
  std::vector<code> codes;       // the reading's code list
  std::uint32_t third_word = 0;  // written only with the header flag 0x01
};

struct word_form {
  std::string word;  // entity text; words that code alike share one tree entry
  std::vector<reading> readings;
};

// Frame part of kind-3 lemma records and of entry records.
struct frame_item {
  std::uint8_t first = 0;
  std::uint8_t second = 0;
  code a, b, c;
};

struct frame {
  code first;
  code second;  // kind-3 lemmas: the base lemma record
  std::vector<frame_item> items;
};

// Lemma records (section 3).
struct form_group {
  std::string form;
  std::vector<std::string> msds;
};

struct component {
  code lemma;
  std::uint32_t capitalise = 0;
  std::string msd;
};

struct lemma {
  std::uint8_t kind = 0;
  std::string text;
  char index_letter = 0;  // part of speech in the lemma index; 0 leaves the lemma out
  // kind 0
  std::vector<form_group> forms;
  std::vector<std::pair<std::uint8_t, code>> closing;
  // kind 1
  std::string whole_msd;
  std::vector<component> components;
  // kind 2
  std::vector<std::pair<code, code>> pairs;
  // kind 3
  frame frame_part;
};

// Entry records (section 4).
struct unit_word {
  code entry;
  std::uint32_t capitalise = 0;
  std::string msd;
};

struct unit_variant {
  code entry;
  std::vector<code> codes;
};

struct unit {
  code unit_code;
  std::string msd;
  std::vector<code> codes;
  std::vector<unit_word> words;
  std::vector<unit_variant> variants;
};

struct entry {
  std::string text;                                    // lemma, "+" and further data
  std::uint8_t class_bits = 0;                         // flag bits 0-4
  std::optional<std::pair<std::uint8_t, code>> extra;  // flag bit 7
  code lemma;                                          // written with the header flag 0x04
  std::optional<frame> frame_part;                     // flag bit 5
  std::vector<unit> units;                             // flag bit 6
};

// Lexeme records (section 5).
struct lexeme {
  std::uint8_t type = 0;
  code first;
  char letter = '-';
  code second;
  code third;
  code fourth;                                    // written with the header flag 0x08
  std::vector<code> lemmas;                       // list 0
  std::vector<std::pair<code, code>> relations;   // lists 1 and 2: type, lexeme
  std::string name;                               // written with the header flag 0x02
  std::vector<code> extra;                        // with the header flag 0x10
  std::vector<std::pair<code, code>> pair_lists;  // with the header flag 0x10
};

inline constexpr std::uint32_t kDefaultFlags =
    lxt::collection::kFlagMeaningNames | lxt::collection::kFlagEntryLemmaCodes |
    lxt::collection::kFlagLexemeExtraLists | lxt::collection::kFlagMeaningHash |
    lxt::collection::kFlagLongSectionTable;

struct collection {
  std::uint32_t flags = kDefaultFlags;
  std::uint32_t date = 0;  // Julian day number
  // MSD strings in the order of their codes; code 0 is 19 "-" unless given. MSDs named
  // elsewhere are appended in the order they are met.
  std::vector<std::string> msds;
  std::vector<word_form> words;
  std::vector<lemma> lemmas;
  std::vector<entry> entries;
  std::vector<lexeme> lexemes;
  std::optional<std::vector<code>> fixed_codes;              // section 8
  std::optional<std::vector<std::uint8_t>> user_dictionary;  // section 1, as its writer made it
  bool trigram_filter = true;              // section 10 from the tree's words (needs flag 0x40)
  std::vector<std::string> trigram_words;  // further words the filter lets pass
  bool meaning_hash = true;                // section 9 (needs meaning names)
  std::size_t leaf_limit = 4;  // a tree node holding at most this many words is a leaf list
};

// Builds the file image; throws std::invalid_argument when the description cannot be written
// (a reference to a missing record, an MSD of more than 19 letters, a count beyond its field).
std::vector<std::uint8_t> build(const collection& description);

// Writes the image to a file; throws std::runtime_error when the file cannot be written.
void write_file(const collection& description, const std::string& path);

// Pads an MSD string with "-" to 19 letters.
std::string padded_msd(std::string_view msd);

}  // namespace collection_writer
