// Aspect pairs of verbs (data/slovenian/aspect_pairs.txt): each framed verb of a family gets a
// pair record listing itself first and then its partners, and its frame names that record, so
// a perfective verb leads to its imperfective partner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/collection_writer/collection_writer.hpp"
#include "tools/data_compiler/lexicon.hpp"
#include "tools/data_compiler/verify.hpp"

class PrZbirka0;

namespace data_compiler {

// Types of the pairs in a pair record.
inline constexpr std::uint32_t kImperfective = 1;
inline constexpr std::uint32_t kPerfective = 2;

struct aspect_member {
  std::size_t lemma = lexicon::npos;
  std::uint32_t type = 0;
};

struct aspect_data {
  std::vector<std::vector<aspect_member>> families;
  std::vector<std::string> problems;    // refused lines: the build stops
  std::vector<std::string> unresolved;  // verbs the lexicon lacks: skipped
};

// Lines "PERFECTIVE... : IMPERFECTIVE..." (UTF-8 lemmas); "#" starts a comment line.
aspect_data read_aspect_pairs(std::string_view text, const lexicon& lex);

// The analyser gives some verbs of the list only the other aspect's letter ("naročati" as
// perfective): a member whose verb readings all carry the other letter takes its own side's.
// A member with both letters (a verb of both aspects) keeps them. Returns the verbs changed.
std::vector<std::string> settle_aspect_letters(const aspect_data& data, lexicon& lex);

struct aspect_counts {
  std::size_t records = 0;
  std::vector<std::string> without_frame;  // members left out: no frame of their own
};

// Adds one pair record (a kind-2 lemma and an entry naming it) per framed member and points the
// member's frame at it. Run after every other frame part is written: a frame that names
// another entry (a marked word's link) stays as it is.
aspect_counts attach_aspect_pairs(const aspect_data& data, const lexicon& lex,
                                  collection_writer::collection& c);

// Reads the records back: the frame leads to a record whose first pair is the verb itself.
check_report verify_aspect_pairs(PrZbirka0& collection, const aspect_data& data,
                                 const lexicon& lex);

}  // namespace data_compiler
