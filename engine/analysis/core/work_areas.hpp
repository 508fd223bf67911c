#pragma once
// The records and capacities of the analysis object's work areas. Every area is sized once
// per object; exceeding a capacity ends the work on that sentence, never the block.
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/analysis/core/clause_result.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/msd.hpp"

namespace analysis {

// Bit code of a case letter (agreement letter 2, feature position 7): one bit per case, and
// the capital letters for case sets; 0 for "-", NUL and letters outside the alphabet.
std::uint8_t CaseBits(char letter);

inline constexpr int segment_capacity = 200;
inline constexpr int phrase_record_capacity = 7000;
inline constexpr int chart_item_capacity = 10000;
inline constexpr int node_pool_size = 1000000;
inline constexpr int node_pool_first_free = 1001;
inline constexpr int phrase_cell_capacity = 50000;
inline constexpr int scratch_size = 5000;
inline constexpr int clause_result_capacity = 1501;
inline constexpr int candidate_capacity = 20000;
inline constexpr int candidate_cell_capacity = 100000;
inline constexpr int candidate_pool_size = 3500000;
inline constexpr int ranking_reserve = 2000;
inline constexpr int score_block_size = 100000;

// Entries of the analysis object's high-water marks.
inline constexpr std::size_t high_water_candidates = 0;
inline constexpr std::size_t high_water_candidate_cells = 1;
inline constexpr std::size_t high_water_candidate_strings = 2;

// Bit 30 of a reading's MSD code: chosen by the sentence assembly. (Bit 31, switched off,
// is the lexicon's lxt::msd_switched_off.)
inline constexpr lxt::msd_code msd_chosen = 0x40000000u;
inline constexpr lxt::msd_code msd_marks = lxt::msd_switched_off | msd_chosen;

// Result codes of the stage.
inline constexpr int result_done = 0;
inline constexpr int result_out_of_memory = -1;
inline constexpr int result_cancelled = 0xe00001;

// What a segment holds for the analysis.
inline constexpr int content_words = 0;
inline constexpr int content_word_without_readings = 1;
inline constexpr int content_nothing = 2;

// One segment of the current sentence; positions relative to the sentence start.
struct segment_record {
  std::int32_t start = 0;
  std::int32_t end = 0;           // after the last token
  std::int32_t clause_flag = 0;   // opened by a strong boundary
  std::int32_t continuation = 0;  // > 0: joined to the next segment after the analysis
  std::int32_t content = content_words;
  std::int32_t analysed = 0;
  std::int32_t removals = 0;
  std::int32_t analysis = 0;  // pool offset of the segment's string in the output
  std::int32_t assembly_state = 0;
  std::int16_t group = 0;
  std::uint8_t gde_mark = 0;
  std::uint8_t verb_mark = 0;
};

// One match of a word group of the phrase lexicon against the tokens.
struct PhraseRecord {
  std::int32_t start = 0;  // sentence-relative
  std::int16_t wordCount = 0;
  std::int16_t tokenCount = 0;
  std::uint8_t flags = 0;
  std::uint8_t opener = 0;
  std::int16_t hasFrame = 0;
  PrFrame frame;
  std::uint32_t lexemeFlags = 0;
  // Twelve feature letters (1, 3 and 9 hold bit sets), then eight subtype letters.
  std::array<char, 20> features{};
  std::array<std::int32_t, 5> readings{};  // -1 for a word given by its text
  std::int32_t disabled = 0;               // the mark: non-zero makes the search skip it
  std::int16_t sameLemmaCount = 0;
  std::uint8_t category = 0;
};

// What the foreign-sentence test concludes: Slovene; foreign (with enough evidence for the
// "?" mark, or without); or too many doubtful words to analyse.
enum class language_evidence { slovene, foreign, foreign_marked, doubtful };

// One analysis of a token span of the sentence (a clause or sentence analysis, or a
// fallback); its cells (one per position of the span) lie in the candidate cell pool and its
// string in the candidate string pool.
struct Candidate {
  std::int32_t start = 0;  // -1: set aside by the ranking
  std::int32_t savedStart = 0;
  std::int32_t end = 0;
  char type = 0;
  std::array<char, 3> flags{};
  // The clause candidate the analysis came from (its pointers are not followed once the
  // clause search is over); all zero in a fallback.
  ClauseCandidate clause;
  std::int64_t score = 0;
  std::int32_t group = 0;
  std::int32_t cellOffset = 0;
  std::int32_t stringOffset = 0;
  std::int32_t alternative = 0;
  std::int32_t origin = 0;
  std::int32_t secondOrigin = 0;
  std::array<char, 2> assembly{};
  std::uint8_t locKind = 0;
  std::uint8_t fallback = 0;
  std::int32_t referrer = 0;
  std::uint16_t order = 0;
  std::uint16_t creation = 0;
  std::int16_t vprKind = 0;  // 0 none; 1, 2 or 3 from the clause's conjunction record
};

// What the ranking makes of a candidate before the chain search.
enum class candidate_kind : std::uint8_t {
  unmarked = 0,
  kept_out = 1,        // a duplicate of a better candidate, or a sentence part of no use
  representative = 2,  // searched
  part_kept_out = 3,   // a sentence analysis of a part of the sentence
  conditional = 10,    // searched at depth 1, deeper only after a non-clause without "(-ZVA"
};

// Gender, number and person letters of a clause's subject.
struct subject_letters {
  char gender = 0;
  char number = 0;
  char person = 0;
};

inline constexpr int alternatives_kept = 9;
inline constexpr std::int64_t no_chain = std::numeric_limits<std::int64_t>::min();

// The chain the ranking chose: candidate indices (in sorted order) from the sentence's first
// position to its end, its total score, and for a one-candidate chain that candidate and up to
// nine alternatives of the same span, best first (-1 for none).
struct candidate_chain {
  std::int64_t best = no_chain;
  std::vector<int> elements;
  std::array<int, 1 + alternatives_kept> alternatives{};
  std::vector<candidate_kind> kinds;  // per candidate, in sorted order

  bool Found() const { return best != no_chain; }
};

// The two passes of the sentence assembly: the counting pass settles which segments get an
// analysis (so references to later segments can be numbered), the writing pass writes them.
enum class assembly_pass { counting, writing };

// The candidates a numbering walk is inside of, and its steps so far.
struct numbering_walk {
  std::vector<int> active;
  int steps = 0;
};

// The sentence assembly's work buffer and the room an alternative must leave in it.
inline constexpr std::size_t assembly_buffer_size = 120000;

// The segment descriptor: the positions and tables of the sentence under segment analysis.
struct segment_descriptor {
  static constexpr int positions = 300;
  static constexpr int clause_text_size = 5000;
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::int32_t clause_flag = 0;
  std::array<std::int16_t, positions> first_record{};    // first phrase record of each position
  std::array<std::int16_t, positions> choice{};          // record chosen there by the phrase search
  std::array<std::uint8_t, positions> segment_starts{};  // segment number + 1 at its first token
  std::array<std::uint8_t, positions> continuation{};    // low byte of a segment's continuation
  std::array<std::uint8_t, positions> boundary_marks{};
  std::array<std::uint8_t, positions> segment_of{};
  std::array<PrFrame, 3> verb_forms{};
  std::array<char, clause_text_size> clause_text{};
  std::array<char, 12> group_agreement{};
  std::uint8_t group_conjunction_kind = 0;
  std::uint8_t group_opening_code = 0;
};

}  // namespace analysis
