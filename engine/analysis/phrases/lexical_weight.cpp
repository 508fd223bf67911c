// The lexical weight of a reading. The weight list comes with the rules; until it does every
// reading weighs 0, which changes no score.
#include "engine/analysis/core/analysis.hpp"

std::int32_t PrAnaliza1::LookupLexicalWeight(std::int32_t, std::uint32_t) { return 0; }
