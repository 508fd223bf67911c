/*
 * Runs the sentence loop of PrAnalizaSL on small hand-built blocks and on text tagged with the
 * compiled core data, then checks what Analyse leaves in the output block. One shared helper
 * proves that output sentences, their segments and the tokens under them join up without gaps; the
 * tests add what is special to them, such as limits, cancellation, the order of readings or
 * failure codes. Two subclasses plant segment strings and a verb frame, so the copying of a
 * speaker into a quotation can be tested without a real parse. Analyse writes to its input block
 * too, so tests that compare readings keep an earlier state to compare with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/core/analysis_test_support.hpp"
#include "engine/pipeline/engine_test_support.hpp"
#include "tools/tag/core_data_test_support.hpp"

namespace {

using analysis_test::block;
using analysis_test::reading_spec;
using analysis_test::token_spec;
using D = PrPodatkiBesedila;
using analysis_test::Readings;

// The segments of the output cover the first `sentences` input sentences in order, without
// gaps; output sentences hold their segments in order. With `exact` there is one output
// sentence per input sentence (no sentence end inside one).
void ExpectSegmentsCoverSentences(const PrPodatkiBesedila& in, const PrPodatkiBesedila& out,
                                  int sentences, bool exact = true) {
  // A failed ASSERT returns from this helper only; the calling test goes on with its next line.
  if (exact) {
    ASSERT_EQ(out.paragraph_count, sentences);
  } else {
    ASSERT_GE(out.paragraph_count, sentences);
  }
  // Running sum of segment counts: output sentences with 2 and 1 segments must start at segments 0
  // and 2.
  int segment = 0;
  for (int o = 0; o < out.paragraph_count; ++o) {
    const auto i = static_cast<std::size_t>(o);
    EXPECT_EQ(out.paragraph(D::paragraph_first_sentence)[i], segment);
    EXPECT_GE(out.paragraph(D::paragraph_sentence_count)[i], 1);
    segment += out.paragraph(D::paragraph_sentence_count)[i];
    // Output and input sentences share an index only in the exact case; otherwise an input
    // sentence may have become several output ones.
    if (exact) EXPECT_EQ(out.paragraph_flags()[i], in.paragraph_flags()[i]);
  }
  ASSERT_EQ(segment, out.sentence_count);
  // With no sentences expected there may be no input row to read, so the count starts at 0.
  int token = sentences > 0 ? in.sentence(D::sentence_first_token)[0] : 0;
  for (int k = 0; k < out.sentence_count; ++k) {
    const auto i = static_cast<std::size_t>(k);
    EXPECT_EQ(out.sentence(D::sentence_first_token)[i], token);
    EXPECT_GE(out.sentence(D::sentence_token_count)[i], 1);
    token += out.sentence(D::sentence_token_count)[i];
    // No parse yet: a segment has no string or a verb-form descriptor.
    const std::string analysis = out.String(out.sentence(D::sentence_analysis)[i]);
    EXPECT_TRUE(analysis.empty() || analysis.starts_with("(GP")) << analysis;
  }
  // The token position reached must be the end of the last expected input sentence, which shows
  // that nothing beyond a limit was written. For zero sentences the index would be -1.
  if (sentences > 0) {
    const auto last = static_cast<std::size_t>(sentences - 1);
    EXPECT_EQ(token, in.sentence(D::sentence_first_token)[last] +
                         in.sentence(D::sentence_token_count)[last]);
  }
}

struct SentenceLoop : testing::Test {
  // Declaration order matters: the collection takes the address of the settings and the analysis
  // that of the collection, so each must be built before its user. Tests that loop reuse the same
  // analysis and output, so Analyse has to clear earlier results itself.
  lxt::engine_settings settings;
  analysis_test::counting_collection collection{&settings};
  PrAnalizaSL analysis{&collection};
  PrPodatkiBesedila out;

  int Analyse(block& b, int limit = -1) {
    return analysis.Analyse(b.text.c_str(), &b.data, &out, limit, 0, 0);
  }
};

TEST_F(SentenceLoop, SurvivingReadingsAreCopiedInOrder) {
  block b(collection,
          {{{"Dne", {{"Somer---e"}, {"Somei", 1, 1, {}, true}, {"Sometn------------x"}}},
            {"12.", {{"Od", 0, 3, {5}}, {"Kv---a"}}},
            {"5.", {{"Kv---a"}}},
            {"2024", {{"K----a"}}},
            {"zjutraj", {{"Rsn---------------x"}}},
            {".", {{"Ip"}}, 1}}});
  // Copied before the call because Analyse changes the marks in the input's MSD codes.
  const PrPodatkiBesedila before = b.data;
  ASSERT_EQ(Analyse(b), 0);
  ExpectSegmentsCoverSentences(b.data, out, 1);
  const std::vector<std::vector<std::string>> expected = {
      {"Somer---e"}, {"Od@3"}, {}, {}, {}, {"Ip"},  // the date reading covers "12." too
  };
  for (int t = 0; t < 6; ++t)
    EXPECT_EQ(Readings(collection, out, t), expected[static_cast<std::size_t>(t)]) << t;
  EXPECT_EQ(out.reading_count, 3);
  // Readings switched off in the input are on again.
  for (int i = 0; i < b.data.reading_count; ++i) {
    // Only the switched-off bit may differ from the copy; a chosen mark newly left on an input
    // reading would fail here as well.
    EXPECT_EQ(b.data.readings()[static_cast<std::size_t>(i)].msd,
              before.readings()[static_cast<std::size_t>(i)].msd & ~lxt::msd_switched_off);
  }
}

TEST_F(SentenceLoop, TheChosenCodeTradesPlacesWithTheFirst) {
  const std::vector<std::uint32_t> codes = {11, 12, 13, 14, 15, 16, 17, 18};
  block b(collection, {{{"kot", {{"Somei", 1, 1, {21, 22}}, {"Rsn", 2, 1, codes}}}}});
  // Code 17 is the seventh code of the second reading. That reading must come out first, and
  // within it 17 and 11 swap, so 11 lands in seventh place and the codes between stay put. The
  // other reading keeps its list unchanged.
  b.data.token(D::token_chosen_code)[0] = 17;
  ASSERT_EQ(Analyse(b), 0);
  ASSERT_EQ(Readings(collection, out, 0), (std::vector<std::string>{"Rsn", "Somei"}));
  EXPECT_EQ(out.readings()[0].code_list(),
            (std::vector<std::uint32_t>{17, 12, 13, 14, 15, 16, 11, 18}));
  EXPECT_EQ(out.readings()[1].code_list(), (std::vector<std::uint32_t>{21, 22}));
}

TEST_F(SentenceLoop, SentenceLimitsAndEmptyBlocks) {
  struct row {
    const char* name;
    std::vector<std::uint8_t> flags;
    int limit;
    int sentences;
  } rows[] = {
      {"no limit", {0, 0, 0}, -1, 3},
      {"limit 0", {0, 0, 0}, 0, 0},
      {"limit 1", {0, 0, 0}, 1, 1},
      {"a quoted stretch goes on past the limit", {0, 1, 1}, 1, 3},
      {"a quoted sentence at the limit", {1, 0, 0}, 0, 2},
  };
  // The last two rows show flagged sentences overriding the limit. With flags 0,1,1 and limit 1
  // the loop runs on to the end; with flags 1,0,0 and limit 0 it takes the flagged sentence and
  // the plain one after it.
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    block b(collection, {{{"a", {{"Somei"}}}}, {{"b", {{"Somei"}}}}, {{"c", {{"Somei"}}}}},
            r.flags);
    ASSERT_EQ(Analyse(b, r.limit), 0);
    ExpectSegmentsCoverSentences(b.data, out, r.sentences);
  }

  // A block without sentences is still a full call: it must clear the two sentences left by the
  // last row and run the end-of-block step on the memories.
  block empty(collection, {});
  int kind = 1;
  analysis.memories[0].Add(kind, "(-SAMo:[1])");
  analysis.memories[0].Commit();
  ASSERT_EQ(Analyse(empty), 0);
  EXPECT_EQ(out.paragraph_count, 0);
  EXPECT_EQ(out.sentence_count, 0);
  EXPECT_EQ(analysis.memories[0].at(0).total, 25);  // quartered at the end of the block
}

TEST_F(SentenceLoop, CancellationLeavesTheClosedSentences) {
  // The loop moves the cancellation point through the work without fixing which values cancel; a
  // run that finishes first must be complete.
  for (int after = 0; after < 6; ++after) {
    SCOPED_TRACE(after);
    block b(collection, {{{"a", {{"Somei"}}}}, {{"b", {{"Somei"}}}}, {{"c", {{"Somei"}}}}});
    engine_test::cancel_after progress(after);
    collection.SetProgress(&progress);
    const int result = Analyse(b);
    // The progress object dies with this iteration, so it is detached before any check can leave
    // the test and the collection keep a dangling pointer.
    collection.SetProgress(nullptr);
    if (result == 0) {
      ExpectSegmentsCoverSentences(b.data, out, 3);
      continue;
    }
    ASSERT_EQ(result, 0xe00001);
    // The helper uses this count to index the input's sentences, so it is bounded first. Passing
    // the output's own count then tests that the segments and tokens end exactly with the last
    // closed sentence, with nothing from an unfinished one.
    ASSERT_LE(out.paragraph_count, 3);
    ExpectSegmentsCoverSentences(b.data, out, out.paragraph_count);
  }
}

TEST_F(SentenceLoop, SegmentContent) {
  struct row {
    const char* name;
    std::vector<token_spec> tokens;
    int content;
  } rows[] = {
      {"words", {{"dan", {{"Somei"}}}, {",", {{"Iv"}}, 1}}, 0},
      {"a word without readings", {{"dan", {{"Somei"}}}, {"xq", {}}}, 1},
      {"glued punctuation only", {{",", {{"Iv"}}, 1}, {".", {}, 2}}, 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    block b(collection, {r.tokens});
    // FindClauseBoundaries works on the sentence set here, so this call comes first. The expected
    // values are content_words, content_word_without_readings and content_nothing; one word
    // without readings is enough to give the whole segment 1.
    analysis.SetSentence(b.text.c_str(), &b.data, 0, b.data.token_count);
    analysis.FindClauseBoundaries();
    ASSERT_GE(analysis.segment_count, 1);
    EXPECT_EQ(analysis.segments[static_cast<std::size_t>(analysis.segment_count - 1)].end,
              b.data.token_count);
    EXPECT_EQ(analysis.segments[0].content, r.content);
  }
  // An empty token range gives no segment at all, so callers can't count on segments[0] being
  // filled.
  block b(collection, {});
  analysis.SetSentence(b.text.c_str(), &b.data, 0, 0);
  analysis.FindClauseBoundaries();
  EXPECT_EQ(analysis.segment_count, 0);
}

TEST_F(SentenceLoop, MissingDataIsAFailure) {
  block b(collection, {{{"a", {{"Somei"}}}}});
  EXPECT_EQ(analysis.Analyse(b.text.c_str(), nullptr, &out, -1, 0, 0), -1);
  EXPECT_EQ(analysis.Analyse(b.text.c_str(), &b.data, nullptr, -1, 0, 0), -1);
}

// Segment strings planted where the verb-form descriptors go, and a speech verb with a frame.
class planted_analysis : public PrAnalizaSL {
 public:
  using PrAnalizaSL::PrAnalizaSL;
  std::vector<std::string> strings;  // per input sentence; "fail" fails the descriptor step
  // Gives every segment of the current input sentence that sentence's planted string. The strings
  // vector therefore needs an entry per input sentence before Analyse runs. An empty entry leaves
  // the segment as it is, and -1 makes Analyse fail.
  int AddVerbFormDescriptors(int s) override {
    const std::string& a = strings[static_cast<std::size_t>(input_sentence)];
    if (a == "fail") return -1;
    // The text goes into the output's string pool; the segment holds only its offset.
    if (!a.empty()) segments[static_cast<std::size_t>(s)].analysis = output->AddString(a.c_str());
    return 0;
  }
};

class speech_verbs : public analysis_test::counting_collection {
 public:
  using counting_collection::counting_collection;
  // Entry 0x2a: its subject (argument 1) is what the quotation says.
  int FormFrames(std::int32_t entry, PrFrame* frame) override {
    // The planted verb strings name their entry in hexadecimal: {2a;} finds this frame, while
    // {2b;} gets -1 and so serves as the verb without a frame.
    if (entry != 0x2a) return -1;
    *frame = PrFrame{};
    frame->slotCount = 1;
    frame->slotNumber[0] = 1;
    frame->slotFlags[0] = 0x1000000;
    return 0;
  }
};

TEST(ElidedSubjects, AQuotedNeighbourGetsTheSpeakerCopiedIn) {
  lxt::engine_settings settings;
  speech_verbs collection(&settings);
  planted_analysis analysis(&collection);
  const std::string speaker = "(-SFR:(-DSF:(-JED:(-SAMme:{1;}[5]))))";
  const std::string verb =
      "*(-POV:(-STAg-nppr-vt-------:(*PVD:(0PVD:{2a;}[/])),(-GOV:(-ZBR:())),(1OSB:" + speaker +
      ")))";
  const std::string pronoun = "(-OSZ-emp:[3])";
  const std::string quote = "*(-POV:(-STC:(-OSB:(-SFR:(-DSF:(-JED:" + pronoun + "))))))";
  // The expected copy adds the speaker phrase after the pronoun inside an -ORI node, keeping {1;}
  // but with [/] in place of the position [5].
  const std::string filled = "*(-POV:(-STC:(-OSB:(-SFR:(-DSF:(-JED:" + pronoun +
                             ",(-ORI:(-SFR:(-DSF:(-JED:(-SAMme:{1;}[/])))))))))))";
  struct row {
    const char* name;
    std::uint8_t quote_flags;
    std::string verb_string;
    std::string expected_quote;
  } rows[] = {
      {"a quotation opens the next sentence", 2, verb, filled},
      {"the next sentence is no quotation", 0, verb, quote},
      {"a verb without a frame", 2,
       "*(-POV:(-STA:(0PVD:{2b;}[/]),(-GOV:(-ZBR:())),(1OSB:" + speaker + ")))", quote},
      {"no elided predicate", 2, "*(-POV:(-STA:(-GOV:(-ZBR:())),(1OSB:" + speaker + ")))", quote},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    analysis.strings = {r.verb_string, quote};
    block b(collection,
            {{{"je", {{"Gp-ste-n"}}}, {"rekel", {{"Gp-ste-n"}}}}, {{"pridem", {{"Gp-spe-n"}}}}},
            {0, r.quote_flags});
    PrPodatkiBesedila out;
    ASSERT_EQ(analysis.Analyse(b.text.c_str(), &b.data, &out, -1, 0, 0), 0);
    // sentence_count counts segments; with one per input sentence, indices 0 and 1 below are the
    // verb's sentence and the quotation.
    ASSERT_EQ(out.sentence_count, 2);
    EXPECT_EQ(out.String(out.sentence(D::sentence_analysis)[0]), r.verb_string);
    EXPECT_EQ(out.String(out.sentence(D::sentence_analysis)[1]), r.expected_quote);
  }

  // A failure in the second sentence fails the whole call, yet the first sentence stays in the
  // output.
  analysis.strings = {"", "fail"};
  block b(collection, {{{"je", {{"Gp-ste-n"}}}}, {{"pridem", {{"Gp-spe-n"}}}}});
  PrPodatkiBesedila out;
  EXPECT_EQ(analysis.Analyse(b.text.c_str(), &b.data, &out, -1, 0, 0), -1);
  EXPECT_EQ(out.paragraph_count, 1);  // the sentence closed before it
}

// The compiled core data: tagged blocks as the pipeline hands them over.
struct SentenceLoopOnCoreData : core_data_test::CoreData {};

TEST_F(SentenceLoopOnCoreData, TaggedBlocksKeepTheirSentencesAndReadings) {
  PrAnalizaSL analysis(&Collection());
  ASSERT_EQ(analysis.GetStatus(), 0);
  // Some literals are split because a hex escape takes in every hex digit that follows: "\x8d"
  // directly before "en" would be read as \x8de.
  const char* text =
      "Danes je lep son\xc4\x8d"
      "en dan, zato smo se odlo\xc4\x8d"
      "ili, da gremo na izlet. Dne 12. 5. 2024 ob "
      "10.30 smo se zbrali pred \xc5\xa1olo. Blablanec frrkotinec je \xc5\xa1"
      "el domov.\n"
      "\xc2\xbbKdaj se vrnemo?\xc2\xab je vpra\xc5\xa1"
      "al Janez.\n\n";
  int blocks = 0;
  tag_tool::TagBlocks(
      Collection(), text, [&](const char* entity_text, const PrPodatkiBesedila& tagged) {
        ++blocks;
        // The tagged block is const and Analyse writes to its input, so it gets a copy; the loop
        // below checks that the copy's codes end up as they were.
        PrPodatkiBesedila in = tagged;
        PrPodatkiBesedila out;
        ASSERT_EQ(analysis.Analyse(entity_text, &in, &out, -1, 0, 0), 0);
        ExpectSegmentsCoverSentences(in, out, tagged.sentence_count, false);
        EXPECT_EQ(out.token_count, tagged.token_count);
        for (int i = 0; i < tagged.reading_count; ++i) {
          EXPECT_EQ(in.readings()[static_cast<std::size_t>(i)].msd,
                    tagged.readings()[static_cast<std::size_t>(i)].msd);
        }
        // Per token: some of its readings in their order (the segment rules switch some off), no
        // guesses, none under a multi-token reading.
        int covered = 0;
        // covered counts the tokens still under an earlier multi-token reading. A reading with
        // span 3 sets it to 2, so the next two tokens must have no readings while it falls to 1
        // and then 0.
        for (int t = 0; t < tagged.token_count; ++t) {
          std::vector<std::string> expected;
          if (covered == 0) {
            for (const std::string& m : Readings(Collection(), tagged, t))
              if (m.size() < 19 || m[18] != 'x') expected.push_back(m);
          }
          const std::vector<std::string> have = Readings(Collection(), out, t);
          auto next = expected.begin();
          for (const std::string& m : have) {
            // Searching on from the last match checks order and stops one tagged reading from
            // matching twice. The check for the end must precede the increment, which is undefined
            // there.
            next = std::find(next, expected.end(), m);
            ASSERT_NE(next, expected.end())
                << "token " << t << ": " << m << " out of order or not tagged";
            ++next;
          }
          const int first = out.token(D::token_first_reading)[static_cast<std::size_t>(t)];
          const int span = have.empty() ? 1 : out.readings()[static_cast<std::size_t>(first)].span;
          covered = have.empty() ? std::max(covered - 1, 0) : span - 1;
        }
        // An output without readings would pass the loop above, so a minimum number is required.
        EXPECT_GT(out.reading_count, tagged.token_count / 2);
      });
  // Without this count the test would pass even if the callback had never run.
  EXPECT_EQ(blocks, 2);
}

}  // namespace
