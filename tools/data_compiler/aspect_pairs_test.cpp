// Aspect pairs: the line check on a small lexicon, the pair records read back through the
// collection's readers, and the compiled core data.
#include "tools/data_compiler/aspect_pairs.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/lexicon/collection/collection.hpp"
#include "tools/data_compiler/collection_build.hpp"
#include "tools/data_compiler/grammar_data.hpp"
#include "tools/data_compiler/lexicon_test_support.hpp"
#include "tools/data_compiler/text.hpp"
#include "tools/tag/core_data_test_support.hpp"

namespace data_compiler {
namespace {

// Three perfective verbs and their imperfective partners, each with its infinitive.
lexicon verbs() {
  // These MSDs have four letters, too short for settle_aspect_letters, which looks at the
  // fifteenth; the test of the letters builds its own lexicon.
  lexicon lex;
  for (const char* v : {"napisati", "prepisati", "prebrati"}) add_forms(lex, v, 'G', {{v, "Ggdn"}});
  for (const char* v : {"pisati", "prepisovati", "brati"}) add_forms(lex, v, 'G', {{v, "Ggnn"}});
  return lex;
}

TEST(AspectPairs, LinesAreRead) {
  const auto lex = verbs();
  const auto d = read_aspect_pairs("# comment\nnapisati : pisati\r\n\nprebrati : brati neznati\n", lex);
  ASSERT_TRUE(d.problems.empty()) << d.problems.front();
  ASSERT_EQ(d.families.size(), 2u);
  EXPECT_EQ(d.families[0][0].lemma, lex.find_lemma("napisati", 'G'));
  EXPECT_EQ(d.families[0][0].type, kPerfective);
  EXPECT_EQ(d.families[0][1].lemma, lex.find_lemma("pisati", 'G'));
  EXPECT_EQ(d.families[0][1].type, kImperfective);
  ASSERT_EQ(d.unresolved.size(), 1u);  // an unknown verb is skipped, its family kept
  EXPECT_NE(d.unresolved[0].find("aspect_pairs.txt:4"), std::string::npos) << d.unresolved[0];
}

TEST(AspectPairs, BadLinesAreRefused) {
  const auto lex = verbs();
  // The first four texts break the shape of a line: the colon count is 0 or 2, or one side has no
  // verb. The last has two well-formed lines, and the second is refused because pisati was already
  // taken by the first. Every verb is in the lexicon, so no case depends on an unknown word.
  const struct {
    const char* what;
    const char* text;
  } cases[] = {
      {"no colon", "napisati pisati\n"},
      {"two colons", "napisati : pisati : brati\n"},
      {"no imperfective", "napisati :\n"},
      {"no perfective", ": pisati\n"},
      {"a verb in two families", "napisati : pisati\nprepisati : pisati\n"},
  };
  for (const auto& c : cases) {
    const auto d = read_aspect_pairs(c.text, lex);
    EXPECT_FALSE(d.problems.empty()) << c.what;
  }
}

TEST(AspectPairs, FramedMembersLeadToTheirPartners) {
  const auto lex = verbs();
  // Three of the four verbs paired below get a frame with two slots; prepisovati is left without
  // one on purpose.
  const auto grammar =
      read_grammar_data("napisati G : 1:SUBJ? 2:ACC?\npisati G : 1:SUBJ? 2:ACC?\n"
                        "prepisati G : 1:SUBJ? 2:ACC?\n",
                        "", lex);
  ASSERT_TRUE(grammar.problems.empty());
  // prepisovati has no frame: listed as a partner, no record of its own.
  const auto pairs = read_aspect_pairs("napisati : pisati\nprepisati : prepisovati\n", lex);
  ASSERT_TRUE(pairs.problems.empty());
  // The order matters: entries first, then the frames from the grammar data, then the pair
  // records, which can only be hung on frames that are already there.
  auto c = build_collection(lex, 2460000);
  attach_grammar_data(grammar, lex, c);
  const auto n = attach_aspect_pairs(pairs, lex, c);
  // One record per framed member and not per family: napisati and pisati from the first family,
  // prepisati from the second.
  EXPECT_EQ(n.records, 3u);
  EXPECT_EQ(n.without_frame, std::vector<std::string>{"prepisovati"});
  const auto image = collection_writer::build(c);
  const auto opened = open_image(image);
  ASSERT_TRUE(opened);
  PrZbirka0& z = *opened->collection;
  const auto r = verify_aspect_pairs(z, pairs, lex);
  EXPECT_TRUE(r.errors.empty()) << r.errors.front();
  // Redirecting the frames to the pair records must not disturb what the grammar data wrote, so
  // that check runs on the same image.
  EXPECT_TRUE(verify_grammar_data(z, grammar, lex).errors.empty());

  auto entry_of = [&](const char* v) {
    std::int32_t e = 0, msd = 0;
    EXPECT_EQ(z.FindEntry((std::string(v) + "+G*").c_str(), &e, &msd), 0) << v;
    return e;
  };
  // Each row is read from the side of its own verb, so the first two rows show one family in both
  // directions. In the third the partner has no frame and is still listed.
  const struct {
    const char* verb;
    const char* partner;
    std::uint32_t own_type, partner_type;
  } rows[] = {
      {"napisati", "pisati", kPerfective, kImperfective},
      {"pisati", "napisati", kImperfective, kPerfective},
      {"prepisati", "prepisovati", kPerfective, kImperfective},
  };
  for (const auto& row : rows) {
    const std::int32_t e = entry_of(row.verb);
    PrFrame f;
    ASSERT_EQ(z.FormFrames(e, &f), 0) << row.verb;
    EXPECT_EQ(f.slotCount, 2) << row.verb;  // the frame itself is kept
    std::array<std::uint32_t, PrFrame::kSlots> codes{}, types{};
    // The path under test is the frame's lemmaCode, which names the added entry, then that entry's
    // lemma code, then the pairs of that lemma record.
    ASSERT_EQ(z.LemmaPairs(z.LemmaCode(static_cast<std::int32_t>(f.lemmaCode)), codes.data(),
                           types.data()),
              2)
        << row.verb;
    // The verb itself first: its forms stay reachable through the frame.
    EXPECT_EQ(codes[0], static_cast<std::uint32_t>(z.LemmaCode(e))) << row.verb;
    EXPECT_EQ(FrameLemma(z, f), z.LemmaCode(e)) << row.verb;
    EXPECT_EQ(types[0], row.own_type) << row.verb;
    EXPECT_STREQ(z.LemmaForm(static_cast<std::int32_t>(codes[1]), nullptr, nullptr, 0),
                 row.partner);
    EXPECT_EQ(types[1], row.partner_type) << row.verb;
  }
  PrFrame none;
  // Being listed as a partner gives a verb no frame: prepisovati still answers with a negative
  // result.
  EXPECT_LT(z.FormFrames(entry_of("prepisovati"), &none), 0);
}

// The analyser's aspect letter gives way to the pair list's only where the verb has none of
// its own side's: a verb of both aspects keeps both readings.
TEST(AspectPairs, LettersFollowTheList) {
  // The MSDs have fifteen letters here, so the aspect letter at index 14 exists and can be
  // changed.
  lexicon lex;
  add_forms(lex, "naročiti", 'G', {{"naročiti", "Gpn-----------d"}});
  add_forms(lex, "naročati", 'G', {{"naročati", "Gpn-----------d"}, {"naroča", "Gppste--n-----d"}});
  add_forms(lex, "skuhati", 'G', {{"skuhati", "Gpn-----------n"}});
  add_forms(lex, "kuhati", 'G', {{"kuhati", "Gpn-----------n"}});
  // Two readings of one form, one per aspect: the list puts the verb on the imperfective side, and
  // its own letter "n" is already among them.
  add_forms(lex, "predlagati", 'G',
            {{"predlagati", "Gpn-----------d"}, {"predlagati", "Gpn-----------n"}});
  add_forms(lex, "predložiti", 'G', {{"predložiti", "Gpn-----------d"}});
  const auto pairs =
      read_aspect_pairs("naročiti : naročati\nskuhati : kuhati\npredložiti : predlagati\n", lex);
  ASSERT_TRUE(pairs.problems.empty());
  const auto changed = settle_aspect_letters(pairs, lex);
  // Changed verbs come in the order of the list. naročiti and kuhati already agree with their
  // side, so they are not reported.
  EXPECT_EQ(changed, (std::vector<std::string>{"naročati", "skuhati"}));
  auto aspects = [&](const char* verb) {
    std::string out;
    // Joins the aspect letters of all readings in order, so "nn" shows that both forms of naročati
    // were rewritten, the infinitive and "naroča".
    for (const auto& f : lex.lemmas()[lex.find_lemma(verb, 'G')].forms) out += f.msd[14];
    return out;
  };
  EXPECT_EQ(aspects("naročati"), "nn");
  EXPECT_EQ(aspects("naročiti"), "d");
  EXPECT_EQ(aspects("skuhati"), "d");
  EXPECT_EQ(aspects("kuhati"), "n");
  EXPECT_EQ(aspects("predlagati"), "dn");
}

// A marked word's link (a frame naming another entry) is no frame of its own: kept as it is.
TEST(AspectPairs, LinksOfMarkedWordsAreKept) {
  const auto lex = verbs();
  const auto pairs = read_aspect_pairs("napisati : pisati\n", lex);
  auto c = build_collection(lex, 2460000);
  const std::size_t napisati = lex.find_lemma("napisati", 'G');
  const std::size_t brati = lex.find_lemma("brati", 'G');
  // Built by hand in place of the marked-word step: the frame sits on napisati but names the entry
  // of brati.
  collection_writer::frame link;
  link.first = collection_writer::code::number(0);
  link.second = collection_writer::code::entry(brati);
  c.entries[napisati].frame_part = link;
  const auto n = attach_aspect_pairs(pairs, lex, c);
  // Zero for both members: the frame of napisati names another entry, and pisati has no frame at
  // all.
  EXPECT_EQ(n.records, 0u);
  EXPECT_EQ(c.entries[napisati].frame_part->second.value, brati);
}

// An empty subclass, so that these tests run under a suite name of their own while using the
// shared core data fixture.
class AspectCoreData : public core_data_test::CoreData {};

TEST_F(AspectCoreData, PerfectiveVerbsLeadToTheImperfective) {
  const struct {
    const char* verb;
    const char* imperfective;  // null: none offered
  } rows[] = {
      {"napisati", "pisati"},
      {"pripraviti", "pripravljati"},
      {"odpreti", "odpirati"},
      {"pisati", nullptr},  // itself imperfective: listed with type 1, the first pair
  };
  PrZbirka0& z = Collection();
  for (const auto& row : rows) {
    std::int32_t e = 0, msd = 0;
    ASSERT_EQ(z.FindEntry((to_entity(row.verb) + "+G*").c_str(), &e, &msd), 0) << row.verb;
    PrFrame f;
    ASSERT_EQ(z.FormFrames(e, &f), 0) << row.verb;
    // The added record must not hide the verb: following the frame to its lemma still ends at the
    // verb itself.
    EXPECT_EQ(FrameLemma(z, f), z.LemmaCode(e)) << row.verb;
    std::array<std::uint32_t, PrFrame::kSlots> codes{}, types{};
    const int k = z.LemmaPairs(z.LemmaCode(static_cast<std::int32_t>(f.lemmaCode)), codes.data(),
                               types.data());
    // At least two, as a family in the compiled data may list more than one partner.
    ASSERT_GE(k, 2) << row.verb;
    const char* found = nullptr;
    // Starts at 1 because pair 0 is the verb itself. For pisati that pair has the imperfective
    // type, and counting it would offer the verb as its own partner. The first imperfective
    // partner in list order wins.
    for (int i = 1; i < k && !found; ++i) {
      if (types[static_cast<std::size_t>(i)] == kImperfective)
        found = z.LemmaForm(static_cast<std::int32_t>(codes[static_cast<std::size_t>(i)]), nullptr,
                            nullptr, 0);
    }
    if (row.imperfective)
      EXPECT_STREQ(found, row.imperfective) << row.verb;
    else
      EXPECT_EQ(found, nullptr) << row.verb;
  }
}

}  // namespace
}  // namespace data_compiler
