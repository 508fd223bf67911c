// The rules of this folder on the compiled core data: tagged sentences as the pipeline hands
// them over, their segments, surviving readings and verb-form descriptors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/core/analysis_test_support.hpp"
#include "tools/tag/core_data_test_support.hpp"

namespace {

using D = PrPodatkiBesedila;
using strings = std::vector<std::string>;

std::string TokenText(const char* text, const PrPodatkiBesedila& d, int t) {
  const auto i = static_cast<std::size_t>(t);
  return std::string(text + d.token(D::token_start)[i],
                     static_cast<std::size_t>(d.token(D::token_length)[i]));
}

struct RulesOnCoreData : core_data_test::CoreData {
  // The segment table of every sentence of the one-line text, written as the clause-boundary
  // tests write it: "|" or "||" and the kind of the segment the boundary closes.
  static strings Segments(const char* utf8) {
    PrAnalizaSL analysis(&Collection());
    strings out;
    tag_tool::TagBlocks(Collection(), utf8, [&](const char* text, const PrPodatkiBesedila& tagged) {
      PrPodatkiBesedila in = tagged;
      for (int h = 0; h < in.sentence_count; ++h) {
        const auto i = static_cast<std::size_t>(h);
        analysis.SetSentence(text, &in, in.sentence(D::sentence_first_token)[i],
                             in.sentence(D::sentence_token_count)[i]);
        analysis.FindClauseBoundaries();
        std::string s;
        for (int k = 0; k < analysis.segment_count; ++k) {
          const analysis::segment_record& seg = analysis.segments[static_cast<std::size_t>(k)];
          if (k > 0) {
            s += seg.clause_flag != 0 ? " ||" : " |";
            s += std::to_string(analysis.segments[static_cast<std::size_t>(k - 1)].continuation);
          }
          for (int t = seg.start; t < seg.end; ++t) {
            if (!s.empty()) s += ' ';
            s += TokenText(text, in, analysis.sentence_start + t);
          }
        }
        out.push_back(s);
      }
    });
    return out;
  }

  // The analysed output of a one-line text.
  struct analysed {
    std::string text;
    PrPodatkiBesedila in, out;
  };
  static analysed Analyse(const char* utf8) {
    PrAnalizaSL analysis(&Collection());
    analysed a;
    int blocks = 0;
    tag_tool::TagBlocks(Collection(), utf8, [&](const char* text, const PrPodatkiBesedila& tagged) {
      ++blocks;
      a.text = text;
      a.in = tagged;
      EXPECT_EQ(analysis.Analyse(a.text.c_str(), &a.in, &a.out, -1, 0, 0), 0);
    });
    EXPECT_EQ(blocks, 1);
    return a;
  }
  // The readings of token t of the analysed output, MSDs without trailing "-".
  static strings Out(const analysed& a, int t) {
    return analysis_test::Readings(Collection(), a.out, t);
  }
};

bool Has(const strings& readings, std::string_view prefix) {
  for (const std::string& m : readings)
    if (m.starts_with(prefix)) return true;
  return false;
}

TEST_F(RulesOnCoreData, SentencesCutIntoSegments) {
  struct row {
    const char* text;
    const char* segments;
  } rows[] = {
      // A glued comma opens the segment; "da" right after it opens none.
      {"Rekel je, da pride.", "Rekel ||1 je |0 , da ||9 pride ."},
      {"Vem, kdo pride.", "Vem |0 , kdo ||9 pride ."},
      {"Dela ve\xc4\x8d kot prej.", "Dela ve&ccaron; ||10 kot prej ."},
      {"Bolj je lep kot on.", "Bolj ||1 je lep ||0 kot on ."},
      {"Pridem grem.", "Pridem |6 grem ."},
      {"Ne vem, kdo je to.", "Ne |0 vem |0 , kdo ||1 je to ."},
      {"Mislim, da gre, ker mora.", "Mislim |0 , da ||9 gre |0 , ker ||4 mora ."},
      {"Kljub temu, da dela, ne pride.", "Kljub temu |0 , da ||9 dela |0 , ne pride ."},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(Segments(r.text), strings{r.segments});
  }
}

TEST_F(RulesOnCoreData, ALongSentenceKeeps200Segments) {
  std::string text = "Rekel je";
  for (int k = 0; k < 300; ++k) text += ", da";
  text += ".";
  PrAnalizaSL analysis(&Collection());
  int sentences = 0;
  tag_tool::TagBlocks(
      Collection(), text, [&](const char* entity_text, const PrPodatkiBesedila& tagged) {
        PrPodatkiBesedila in = tagged;
        ASSERT_EQ(in.sentence_count, 1);
        ++sentences;
        analysis.SetSentence(entity_text, &in, 0, in.sentence(D::sentence_token_count)[0]);
        analysis.FindClauseBoundaries();
        ASSERT_EQ(analysis.segment_count, 200);
        EXPECT_EQ(analysis.segments[199].end, in.token_count);
        PrPodatkiBesedila out;
        ASSERT_EQ(analysis.Analyse(entity_text, &in, &out, -1, 0, 0), 0);
        EXPECT_LE(out.sentence_count, 200);
      });
  EXPECT_EQ(sentences, 1);
}

TEST_F(RulesOnCoreData, SurvivingReadings) {
  // A question keeps the interrogative readings of its first word, a statement its relative ones.
  const analysed question = Analyse("Kateri je to?");
  EXPECT_TRUE(Has(Out(question, 0), "Zv-mei"));
  EXPECT_FALSE(Has(Out(question, 0), "Zz"));
  EXPECT_TRUE(Has(Out(Analyse("Kaj je to?"), 0), "Zv-sei"));
  // "rekel je" is no noun in the genitive dual or plural; "rekel si" may be.
  const analysed rekel = Analyse("Rekel je.");
  EXPECT_EQ(Out(rekel, 0), strings{"Gpdr-emt------d"});
  EXPECT_TRUE(Has(Out(Analyse("Rekel si."), 0), "Sosdr---d"));
  // The conjunction reading of this "ne" is no coordinating one: both readings stay.
  const analysed ne = Analyse("Jaz ne vem.");
  EXPECT_EQ(ne.out.sentence_count, 1);  // the clitic boundary is joined again
  EXPECT_EQ(Out(ne, 1), (strings{"Vpevnn--d", "Ln"}));
  EXPECT_EQ(Out(ne, 2), strings{"Gppspe--n-----n"});
}

TEST_F(RulesOnCoreData, UnparsedSegmentsCarryTheirVerbForm) {
  const analysed a = Analyse("Rekel sem. Delam doma. Janez dela doma. Sem. Jaz sem rekel.");
  const strings expected = {"(GPPDTpem;PP[0;1];OZ[])", "(GPSNTpe-;PP[0];OZ[])",
                            "(GPSNTtem;PS[1];OS[0])", "(GPSDTpe-;PP[0];OZ[])", ""};
  strings have;
  for (int k = 0; k < a.out.sentence_count; ++k)
    have.push_back(a.out.String(a.out.sentence(D::sentence_analysis)[static_cast<std::size_t>(k)]));
  EXPECT_EQ(have, expected);
}

}  // namespace
