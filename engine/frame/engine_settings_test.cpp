/*
 * Sets the nine similar-word switches and a few other fields, clears the former and checks that
 * the latter keep their values.
 */
#include "engine/frame/engine_settings.hpp"

#include <gtest/gtest.h>

namespace {

TEST(EngineSettings, ClearSimilarClearsTheNineSimilarWordSwitchesOnly) {
  lxt::engine_settings s;
  std::int32_t* similar[] = {
      &s.similar_lower_unknown,    &s.similar_lower_known,         &s.similar_initial_unknown,
      &s.similar_initial_known,    &s.similar_capitalised_unknown, &s.similar_capitalised_known,
      &s.similar_capitals_unknown, &s.similar_capitals_known,      &s.similar_strict};
  for (auto* p : similar) *p = 1;
  s.front_option = 1;
  s.checker_switch = {1, 1, 1};
  s.option_bits = lxt::front_option_bits;
  s.kind_switch[7] = lxt::kind_off;

  s.clear_similar();
  for (auto* p : similar) EXPECT_EQ(*p, 0);
  EXPECT_EQ(s.front_option, 1);
  EXPECT_EQ(s.checker_switch[2], 1);
  EXPECT_EQ(s.kind_switch[7], lxt::kind_off);
  // 0x103 shifted right by 8 is 1, which also shows that the upper option bits survived the
  // clearing.
  EXPECT_EQ(lxt::second_option_byte(s.option_bits), 1);
}

}  // namespace
