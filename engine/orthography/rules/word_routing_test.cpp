// Every kind the word pass can make pending reaches a family that reports it: a kind routed
// to a slot that no family reports is dropped without a trace.
#include <gtest/gtest.h>

#include <set>

#include "engine/frame/engine_settings.hpp"
#include "engine/orthography/checker/rule_family.hpp"
#include "engine/orthography/checker/word_pass.hpp"

namespace {

// Any kind can be a reading's pending state (the passes and the lexicon's warnings set them),
// so every kind of the catalogue is walked.
TEST(WordRouting, EveryPendingKindHasAFamily) {
  // Kinds that only take their readings out of the later passes and record nothing.
  const std::set<ErrorKind> silent = {
      ErrorKind::zanikanje_s_tozilnikom,
      ErrorKind::trpnik_s_predmetom_namesto_osebka,
      ErrorKind::trpnik_s_predmetom_namesto_osebka_pri_osebi,
  };
  for (int k = 1; k < static_cast<int>(lxt::error_kind_count); ++k) {
    const auto kind = static_cast<ErrorKind>(k);
    const WordRules slot = WordRulesFor(kind);
    if (slot == WordRules::nothing) {
      EXPECT_TRUE(silent.contains(kind)) << "kind " << k << " is dropped by the word pass";
      continue;
    }
    EXPECT_NE(FamilyFor(CheckerRuleFamilies(), slot), nullptr)
        << "kind " << k << " goes to slot " << static_cast<int>(slot) << ", which no family reports";
  }
  const PendingWord wants_za{0, 0, place_wants_za};
  EXPECT_NE(FamilyFor(CheckerRuleFamilies(), SlotOf(wants_za)), nullptr);
}

}  // namespace
