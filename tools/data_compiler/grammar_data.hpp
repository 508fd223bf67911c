// The parser's verb frames (data/slovenian/frames.txt) and lexeme data
// (data/slovenian/lexemes.txt): a line check that refuses what would bind nothing, and their
// compilation into the collection's frame parts, lexeme relations and marks and section 8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/collection_writer/collection_writer.hpp"
#include "tools/data_compiler/lexicon.hpp"
#include "tools/data_compiler/verify.hpp"

class PrZbirka0;

namespace data_compiler {

// Frame flags and item flags the files name.
inline constexpr std::uint32_t kFrameNoNegation = 1u << 2;
inline constexpr std::uint32_t kFrameSe = 1u << 3;
inline constexpr std::uint32_t kFrameSi = 1u << 4;
inline constexpr std::uint32_t kItemOptional = 1u << 0;
inline constexpr std::uint32_t kItemSpeaker = 1u << 24;
inline constexpr std::uint32_t kItemAddressee = 1u << 25;

// The fixed slots of the valence classes and how many slots section 8 holds.
inline constexpr std::size_t kFixedPerson = 10;
inline constexpr std::size_t kFixedThing = 11;
inline constexpr std::size_t kFixedNoArgument = 58;
inline constexpr std::size_t kFixedSlots = 99;

struct grammar_problem {
  std::string file;
  std::size_t line = 0;  // 1-based
  std::string reason;
};

struct frame_item_data {
  std::uint8_t role = 0;
  std::uint8_t kind = 0;
  std::uint32_t flags = 0;
  std::size_t word = lexicon::npos;  // lemma of a required word (preposition, fixed word)
};

struct frame_data {
  std::size_t lemma = lexicon::npos;
  std::uint32_t flags = 0;
  std::vector<frame_item_data> items;
};

struct class_data {
  std::string name;
  std::vector<std::size_t> fixed;
};

struct mark_data {
  std::size_t lemma = lexicon::npos;
  char letter = 0;  // 0 keeps the lexeme's letter
  std::uint32_t marks = 0;
  std::vector<std::size_t> classes;  // indexes into classes
  std::vector<std::size_t> fixed;    // fixed slots that name the lexeme itself
};

struct relation_data {
  std::size_t lemma = lexicon::npos;  // the lexeme the relation is stored on
  std::uint32_t type = 0;
  std::size_t target_lemma = lexicon::npos;  // or a class
  std::size_t target_class = static_cast<std::size_t>(-1);
};

// The preposition of place a noun takes where "v" and "iz" would be expected ("na Bledu",
// "s koncerta"), or "v" for a proper name ("v Ljubljani", not "na Ljubljani").
enum class place_preposition { na, v };

struct place_data {
  std::size_t lemma = lexicon::npos;
  bool proper = false;  // a name: a place description; a common noun: a flag of its lexeme
  place_preposition takes = place_preposition::na;
};

// The lexeme flag of a common noun that takes "na" and "z"/"s" for a place.
inline constexpr std::uint32_t kLexemeTakesNa = 0x800;

struct grammar_data {
  std::vector<frame_data> frames;
  std::vector<class_data> classes;
  std::vector<mark_data> marks;
  std::vector<relation_data> relations;
  std::vector<place_data> places;
  std::vector<grammar_problem> problems;  // refused lines
  std::vector<grammar_problem> warnings;
  std::vector<grammar_problem> unresolved;  // lines naming a lemma the lexicon lacks: skipped
};

// Reads both files' texts (entity form) against the lexicon. Lines that resolve to nothing
// or break the format land in `problems` and are left out.
grammar_data read_grammar_data(std::string_view frames_text, std::string_view lexemes_text,
                               const lexicon& lex);

struct grammar_counts {
  std::size_t frames = 0, items = 0, classes = 0, marked = 0, relations = 0, places = 0;
  std::vector<std::string> with_units;  // framed lemmas left out: their entry holds units
};

// Writes the frames into the entries of their lemmas, the marks, relations and places onto
// the first lexeme code of each lemma's readings, the classes and place descriptions as
// lexemes and section 8 (every slot filled, unused ones with a placeholder class). Entry i is
// lemma i.
grammar_counts attach_grammar_data(const grammar_data& data, const lexicon& lex,
                                   collection_writer::collection& c);

// Through the engine's readers: each frame read back by FormFrames with its base entry, each
// class by FindMeaning, and every fixed slot non-zero.
check_report verify_grammar_data(PrZbirka0& collection, const grammar_data& data,
                                 const lexicon& lex);

}  // namespace data_compiler
