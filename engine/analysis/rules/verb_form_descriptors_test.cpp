/*
 * Runs the whole analysis on short tagged sentences and compares the descriptor string stored for
 * the single resulting sentence. The rows cover the order of the words, the letters copied from
 * their tags, and cases where no descriptor may be written. The tags alone decide the result,
 * apart from the final full stop, which is read from the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/core/analysis_test_support.hpp"

namespace {

using analysis_test::block;
using analysis_test::token_spec;
using D = PrPodatkiBesedila;

TEST(VerbFormDescriptors, UnparsedSegmentsGetTheirVerbForm) {
  lxt::engine_settings settings;
  analysis_test::counting_collection collection(&settings);
  PrAnalizaSL analysis(&collection);
  // The participle row expects N as the fifth character, which requires an entry different from
  // the shared code; with that code itself the D of the template would stay.
  const std::int32_t imeti = analysis.shared_lemma_codes[7] + 1000;  // any other entry
  struct row {
    const char* name;
    std::vector<token_spec> tokens;
    // For "rekel sem", Gpdr-em and Gvpste--n give P from the auxiliary's s, then its t, then the
    // participle's e and m: (GPPDTtem.
    const char* expected;  // "" for none
  } rows[] = {
      {"one token", {{"rekel", {{"Gpdr-em"}}}}, ""},
      {"participle and auxiliary",
       {{"rekel", {{"Gpdr-em"}}}, {"sem", {{"Gvpste--n"}}}},
       "(GPPDTtem;PP[0;1];OZ[])"},
      {"participle and a plural auxiliary",
       {{"rekli", {{"Gpdr-mm"}}}, {"smo", {{"Gvppmd--d"}}}},
       "(GPRDNmmm;PP[0;1];OZ[])"},
      {"an auxiliary of no person stops the search",
       {{"rekel", {{"Gpdr-em"}}}, {"x", {{"Gvpxte--n"}}}},
       ""},
      {"negated auxiliary first",
       {{"nisem", {{"Gvpste--d"}}}, {"rekel", {{"Gpdr-em"}}}},
       "(GPPDNtem;PP[1;0];OZ[])"},
      {"pronoun, auxiliary, participle",
       {{"jaz", {{"Zo-pei"}}}, {"sem", {{"Gvpste--n"}}}, {"rekel", {{"Gpdr-emt------n", imeti}}}},
       "(GPPNTtem;PP[2;1];OZ[0])"},
      {"noun before a present-tense verb",
       {{"Janez", {{"Simei"}}}, {"dela", {{"Gppste--n"}}}},
       "(GPSDTtem;PS[1];OS[0])"},
      {"present-tense verb",
       {{"delam", {{"Gppspe--n-----n"}}}, {"doma", {{"Rsn"}}}},
       "(GPSNTpe-;PP[0];OZ[])"},
      {"only first readings count",
       {{"dela", {{"Sozer"}, {"Gppste--n"}}}, {"doma", {{"Rsn"}}}},
       ""},
      {"pronoun before a present-tense verb",
       {{"jaz", {{"Zo-pei"}}}, {"delam", {{"Gppspe--n"}}}},
       "(GPSDTpep;PP[1];OZ[0])"},
      {"a lone verb before a glued full stop",
       {{"sem", {{"Gvpspe--n"}}}, {".", {{"Ip"}}, 2}},
       "(GPSDTpe-;PP[0];OZ[])"},
      {"a lone verb before an exclamation mark",
       {{"sem", {{"Gvpspe--n"}}}, {"!", {{"Ip"}}, 1}},
       ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    block b(collection, {r.tokens});
    PrPodatkiBesedila out;
    // A failed ASSERT leaves the test at once, so later rows do not run, whereas a wrong
    // descriptor below lets them continue.
    ASSERT_EQ(analysis.Analyse(b.text.c_str(), &b.data, &out, -1, 0, 0), 0);
    ASSERT_EQ(out.sentence_count, 1);
    // EXPECT_STREQ tells null from "", so a sentence without a descriptor must still yield an
    // empty string.
    EXPECT_STREQ(out.String(out.sentence(D::sentence_analysis)[0]), r.expected);
  }
}

}  // namespace
