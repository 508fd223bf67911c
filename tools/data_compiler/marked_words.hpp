// The marked-word table (data/slovenian/marked_words.tsv): words and word forms that the
// checker reports as misspelt, discouraged, colloquial, archaic, foreign, unadapted or wrongly
// formed, with what replaces them. The compiler stores a row in one of three ways:
// - a class letter on the readings (the last MSD letter), for the kinds the word pass reads
//   from the letter; a whole lemma marked so links to its replacement lemma through the frame
//   part of its entry (the base entry a marked word's form is generated from);
// - a marked form of a correct lemma: the form's reading carries the letter, and the lemma's
//   unmarked forms give the replacement in the same grammatical form;
// - a meaning with warning flags: a lexeme named "lemma (X){flags}" whose lemma list holds the
//   replacement lemmas, put first on the readings of the lemma;
// - a warning class of the lemma's entry (1 suspicious, 2 not recommended, 3 maybe misspelt),
//   which the marking pass reads where the word has no flagged meaning.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/collection_writer/collection_writer.hpp"
#include "tools/data_compiler/lexicon.hpp"
#include "tools/data_compiler/verify.hpp"

class PrZbirka0;

namespace data_compiler {

// How a kind is stored: a class letter, meaning flags (the hexadecimal number after the
// meaning name's last "{") or the entry's warning class; one of the three is set.
struct mark_storage {
  char letter = 0;
  std::uint32_t flags = 0;
  std::uint8_t warning = 0;
};

// The storage of an error kind the table may name; false for a kind it cannot hold.
bool storage_of_kind(int kind, mark_storage& out);

struct marked_row {
  std::size_t line = 0;  // 1-based line in the table
  int kind = 0;
  mark_storage mark;
  std::string form;   // "*": every form of the lemma
  std::string lemma;  // UTF-8 lemma text
  std::string msd;    // whole lemma: its part of speech (and for a new indeclinable lemma its
                      // MSD); a form: the MSD of its reading, "-" letters free when matching
  // Whole lemma: replacement lemmas ("text" or "text/P" for another part of speech). A form:
  // the correct form the lemma gives for the form's MSD.
  std::vector<std::string> replacements;
  std::string model;  // a lemma of the same part of speech to inflect a missing lemma like
  char pos() const { return msd.empty() ? 0 : msd[0]; }
  bool whole_lemma() const { return form == "*"; }
};

// Reads the table's text. Throws std::runtime_error naming the line for a malformed row (a
// field missing, an unknown kind, an MSD longer than 19 letters, a form row with meaning
// flags or without a full MSD, a whole-lemma row without a replacement).
std::vector<marked_row> read_marked_words(std::string_view text);

// A row the lexicon cannot place: its lemma, replacement or model names nothing.
struct marked_problem {
  std::size_t line = 0;
  std::string reason;
};

// Makes the lemmas the rows name and the lexicon lacks: inflected like the row's model, or, for
// a whole-lemma row with a full MSD, as one indeclinable form. Runs before the dictionary
// induction, so that it does not guess these lemmas otherwise. Returns the lemmas made.
std::size_t add_marked_lemmas(const std::vector<marked_row>& rows, lexicon& lex);

struct marked_letters {
  std::size_t readings = 0;  // readings given a class letter
  std::size_t added = 0;     // of them, readings added for a form the lemma lacked
  std::vector<marked_problem> unresolved;
};

// Writes the class letters into the lexicon's readings (after the lexicon's final order).
marked_letters mark_readings(const std::vector<marked_row>& rows, lexicon& lex);

struct marked_links {
  std::size_t links = 0;     // entries whose frame part names the replacement
  std::size_t meanings = 0;  // flagged meaning lexemes
  std::size_t warnings = 0;  // entries given a warning class
  std::map<std::size_t, std::size_t> framed;  // replacement lemma -> its framed lemma record
  std::vector<marked_problem> unresolved;
};

// The meaning name of a flagged row.
std::string marked_meaning_name(const marked_row& row);

// Links whole marked lemmas to their replacement entries, gives entries their warning class and
// adds the flagged meanings,
// first on the readings of their lemmas (after the thesaurus lexemes and the frames are
// attached; an entry that has a frame or units of its own keeps them and is reported).
marked_links attach_marked_words(const std::vector<marked_row>& rows, const lexicon& lex,
                                 collection_writer::collection& c);

// Through the engine's readers, row by row: the marked form read with its letter and lemma,
// the correct form generated for it, the replacement entry behind a marked lemma, the flagged
// meaning first on the lemma's readings with its replacements. Each failure is an error.
check_report verify_marked_words(PrZbirka0& collection, const std::vector<marked_row>& rows);

// Rows per kind.
std::map<int, std::size_t> marked_kinds(const std::vector<marked_row>& rows);

}  // namespace data_compiler
