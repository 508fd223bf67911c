// Static language tables of the collection: the ending table of unknown-word guesses, the
// fused-form table and the settlement data of place-name descriptions. The rows live in
// data/lexicon/*.tsv and are compiled into the engine by tools/lexicon_tables.
#pragma once

#include <cstdint>
#include <span>

// One row of the ending table; the table ends with a row whose ending is null.
struct PrEndingEntry {
  const char* ending;
  const char* lemma_ending;  // replaces the ending in the lemma
  const char* msd;           // 19 letters, the 19th "x"
  const char* unused;        // always null
  const char* excluded[5];   // endings the row does not apply to, null-terminated when fewer
  int length;                // byte length of the ending; 0 until the table is prepared
};

// One row of the fused-form table; the table ends with a row whose form is null.
struct PrFusedFormEntry {
  const char* form;  // entity text, or "*" for a row that applies by MSD
  const char* lemma;
  const char* msd;
  const char* accented;  // spelling with accent and syllable marks
  std::int32_t kind;  // 0 regular, -1 written apart in the standard, -2 non-standard, -3 a phrase
  const char* parts[4];  // null-terminated when fewer
  const char* part_msds[4];
};

struct PrSettlement {
  std::uint32_t code;          // the number in the meaning name
  std::uint32_t municipality;  // index into the municipality names
};

namespace lxt::collection {

// The shipped tables. The ending table comes prepared (its lengths are in the source), so
// collections on all threads only read it.
PrEndingEntry* DefaultEndingTable();
const PrFusedFormEntry* DefaultFusedFormTable();
std::span<const PrSettlement> SettlementTable();   // sorted by code
std::span<const char* const> MunicipalityNames();  // by number, null for unused numbers

}  // namespace lxt::collection
