#pragma once
// Fixed lemma patterns of the orthography checker (engine/orthography/checker/checker_tables.cpp).
#include <array>
#include <utility>

namespace orthography_tables {

extern const std::array<const char*, 110> small_initial;
extern const std::array<const char*, 37> organisations;
extern const std::array<std::pair<const char*, const char*>, 16> koli_compounds;

}  // namespace orthography_tables
