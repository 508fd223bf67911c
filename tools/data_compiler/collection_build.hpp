// Lays the lexicon out as a collection description for the collection writer.
#pragma once

#include "tools/collection_writer/collection_writer.hpp"
#include "tools/data_compiler/lexicon.hpp"

namespace data_compiler {

// The mark after "+" in the entry text of an entry whose forms were induced.
inline constexpr char kInducedMark = '~';

// Entry i and lemma record i belong to lemma i of the lexicon. Entry texts are the entry's
// lemma, "+", the first two letters of its first MSD, and kInducedMark for induced lemmas.
collection_writer::collection build_collection(const lexicon& lex, std::uint32_t date);

// Entry flag bits 0-2: 1 written with a capital initial, 2 written in capitals.
std::uint8_t case_class(const std::string& lemma);

}  // namespace data_compiler
