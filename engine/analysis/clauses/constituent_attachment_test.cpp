// Constituent attachment on hand-made candidates and chart items: each case attaches one item
// to one candidate and checks the extensions handed on (their texts, fields and scores) or
// that nothing is handed on.
#include "engine/analysis/clauses/constituent_attachment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/clauses/clause_test_support.hpp"
#include "engine/analysis/clauses/constituent_roads.hpp"
#include "engine/analysis/phrases/phrase_test_support.hpp"

namespace {

using analysis::ChartItem;

// Item letters: agreement code (gender set, number, case set, person) and descriptors.
struct letters {
  char gender = 0, number = 0, cases = 0, person = 0;
  std::string descriptors = "";
};

struct extension {
  std::string text;
  ClauseCandidate c;
};

struct Attach : testing::Test, phrase_test::parsed_sentence, clause_test::candidate_buffer {
  analysis::combination_seams seams;
  std::vector<extension> out;

  void Sentence(const std::vector<analysis_test::token_spec>& tokens) {
    Load("", tokens);
    seams.hand_on = [this](int, int, ClauseCandidate& e) {
      out.push_back({std::string(e.text, e.textLength), e});
    };
  }
  void SetUp() override {
    Sentence(
        {{"Janez", {{"Somei"}}}, {"bere", {{"Ggnste"}}}, {"knjigo", {{"Sozet"}}}, {".", {}, 1}});
  }

  // A finished item over [start, end) with its node in the node pool.
  int Item(int start, int end, const std::string& node, int category, const letters& l = {},
           ChartItem it = {}) {
    const int n = a->chart_item_count++;
    if (static_cast<std::size_t>(n) >= a->chart_items.size()) a->chart_items.resize(n + 1);
    it.start = start;
    it.end = end;
    it.last = std::max(start + 1, end);
    if (category >= 200)
      it.state = static_cast<std::uint8_t>(category);
    else
      it.category = static_cast<std::uint8_t>(category);
    it.features[0] = l.gender;
    it.features[1] = l.number;
    it.features[2] = l.cases;
    it.features[3] = l.person;
    for (std::size_t k = 0; k < l.descriptors.size() && k < 8; ++k)
      it.features[12 + k] = l.descriptors[k];
    it.nodeOffset = a->node_pool_used;
    std::memcpy(a->node_pool.data() + a->node_pool_used, node.c_str(), node.size() + 1);
    a->node_pool_used += static_cast<int>(node.size()) + 1;
    a->chart_items[static_cast<std::size_t>(n)] = it;
    return n;
  }
  // A category-0 phrase that takes the phrase road and then the slot road.
  int Phrase(int start, int end, const std::string& node, const letters& l,
             std::uint16_t properties = 2) {
    ChartItem it;
    it.kind = 1;  // attachable
    it.flag2 = 2;
    it.flagWord = properties;
    return Item(start, end, node, 0, l, it);
  }

  std::vector<extension> Run(const ClauseCandidate& c, int item) {
    out.clear();
    const auto& it = a->chart_items[static_cast<std::size_t>(item)];
    analysis::AttachConstituent(*a, it.end, c, item, -1, 0, seams);
    return out;
  }
  // Continues from an extension: the clause texts share one buffer, so its text is put back.
  std::vector<extension> Run(const extension& from, int item) {
    std::memcpy(buffer.data(), from.text.data(), from.text.size());
    return Run(from.c, item);
  }
  // The extension whose last element (after the last comma outside brackets) begins with
  // `label`.
  static std::optional<extension> With(const std::vector<extension>& all,
                                       const std::string& label) {
    for (const auto& e : all) {
      std::size_t last = 0;
      int depth = 0;
      for (std::size_t k = 0; k < e.text.size(); ++k) {
        if (e.text[k] == '(') ++depth;
        if (e.text[k] == ')') --depth;
        if (e.text[k] == ',' && depth == 0) last = k + 1;
      }
      if (e.text.compare(last, label.size(), label) == 0) return e;
    }
    return std::nullopt;
  }
};

const std::string janez = "(-SFR:(-DSF:(-JED:(-SAMemi:[0]))))";
const std::string bere = "(-PVD:(-GLAeste:[1]))";
const std::string knjigo = "(-SFR:(-DSF:(-JED:(-SAMzet:[2]))))";

// Types that take no constituent, kinds with their own conditions, unusable items.
TEST_F(Attach, EntryTestsRefuse) {
  struct row {
    int type;
    int category;
    int kind;
    bool attaches;
  };
  const row rows[] = {
      {24, 203, 0, false}, {11, 203, 0, false}, {27, 203, 0, true},
      {27, 30, 0, false},  {0, 30, 8, false},   {0, 30, 4, false},
      {2, 30, 4, true},    {0, 255, 0, false},  {0, 30, 0, true},
  };
  for (const row& r : rows) {
    ChartItem it;
    it.state = static_cast<std::uint8_t>(r.kind);
    const int k = Item(0, 1, janez, r.category, {}, it);
    EXPECT_EQ(!Run(Candidate("", r.type), k).empty(), r.attaches)
        << "type " << r.type << " category " << r.category << " kind " << r.kind;
  }
}

TEST_F(Attach, FullTextSetsOverflowAndHandsNothingOn) {
  const int k = Item(0, 1, janez, 30);
  EXPECT_TRUE(Run(Candidate(std::string(4999, 'x')), k).empty());
  EXPECT_EQ(a->overflow, 1);
}

// An IGR item adds "," and its node: up to the text's last place it is written, and a text
// that cannot take all of it overflows at exactly that place.
TEST_F(Attach, TextFillsUpToItsLimitBeforeOverflowing) {
  const std::string added = ",(-IGRn:(-X:[0])";
  const int k = Item(0, 1, added.substr(1), 30);
  for (const std::size_t room : {0u, 1u, 7u, 15u, 16u, 17u}) {
    SCOPED_TRACE(room);
    a->overflow = 0;
    buffer.fill(0);
    const std::size_t length = analysis::clause_text_size - 1 - room;
    const auto e = Run(Candidate(std::string(length, 'x')), k);
    const bool fits = room >= added.size();
    EXPECT_EQ(e.size(), fits ? 1u : 0u);
    EXPECT_EQ(a->overflow, fits ? 0 : 1);
    EXPECT_EQ(std::string(buffer.data() + length, std::min(room, added.size())),
              added.substr(0, room));
    if (fits) {
      EXPECT_EQ(e[0].c.textLength, length + added.size());
    }
  }
}

TEST(Holds, FindsAPartWhereTheLibrarySearchDoes) {
  struct row {
    std::string_view text, part;
    bool holds;
  };
  const row rows[] = {
      {"", "", true},
      {"(-SAM", "", true},
      {"", "(-", false},
      {"(-SAM", "(-SAM", true},
      {"(-SAM", "(-SAMe", false},
      {"(-A:(-B:(-SAMzem", "(-SAMzem", true},
      {"(-A:(-(-:(-B", "(-(-:(-B", true},
      {"(-PRV:(-PRVo", "(-PRVo", true},
      {"(-PRV:(-PRV", "(-PRVo", false},
      {"((((", "((", true},
      {"(-:", "(-:", true},
      {"(-:(", "(-:-", false},
      {"x(-DOLd", "(-DOLd", true},
      {"(-DOL:d", "(-DOLd", false},
      {"(-SAMe,(-SAMem,(-SAMem", "(-SAMem", true},
      {"d(-STVvb:{2}(-STVvb:{1}", "(-STVvb:{1}", true},
      {"emi", "(-SAMemi", false},
      {"(-A:(-B", "(-B", true},
      {"}}", "{1}", false},
  };
  for (const row& r : rows) {
    EXPECT_EQ(analysis::Holds(r.text, r.part), r.holds) << r.text << " / " << r.part;
    EXPECT_EQ(analysis::Find(r.text, r.part), r.text.find(r.part)) << r.text << " / " << r.part;
  }
}

TEST_F(Attach, IgrIsAddedWithACommaAndNothingElse) {
  ChartItem it;
  it.openNodes = 2;
  const int k = Item(0, 1, "(-IGRn:(-X:[0]", 30, {}, it);
  ClauseCandidate c = Candidate("(-A:[5])");
  c.verbCount = 3;
  c.score = 7;
  const auto e = Run(c, k);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].text, "(-A:[5]),(-IGRn:(-X:[0]))");
  EXPECT_EQ(e[0].c.verbCount, 3);
  EXPECT_EQ(e[0].c.score, 7);
}

TEST_F(Attach, GneTakesTheLetterAfterIrrAndEscapesDigits) {
  const int k = Item(0, 2, "(-GNE:(-IRRx:(1X:[0])))", 15);
  const auto e = Run(Candidate(), k);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].text, "(-PDOx:(-IGR:(-GNE:(-IRRx:(BX:[0])))))");
  EXPECT_EQ(e[0].c.score, 50'000'000 - 50'000'000);
  EXPECT_EQ(e[0].c.expectKind, 9);
  EXPECT_EQ(e[0].c.nominalCount, 1);
}

// "Ker je prišel domov, se je razveselila.": the conjunction opens the first clause; its verb
// and adverbial follow; the main clause is its own verbal group.
TEST_F(Attach, SubordinateClauseOpensWithItsConjunction) {
  Sentence({{"Ker", {{"Vd"}}},
            {"je", {{"Gp-ste-n"}}},
            {"pri&scaron;el", {{"Ggdd-em"}}},
            {"domov", {{"Rsn"}}},
            {",", {}, 1},
            {"se", {{"Zp"}}},
            {"je", {{"Gp-ste-n"}}},
            {"razveselila", {{"Ggdd-ez"}}},
            {".", {}, 1}});
  const int ker = Item(0, 1, "(-VEZod:[0])", 34);
  const auto first = Run(Candidate(), ker);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].text, "(-VEZod:[0])");
  EXPECT_EQ(first[0].c.conjunctionType, 'd');
  EXPECT_EQ(first[0].c.score, 0);

  // The same conjunction after a bare "(-VEZod" with no context clause is heavily penalised.
  const auto again = Run(Candidate("(-VEZod:[9])"), ker);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].c.score, -600'000'000);

  const int verb = Item(1, 3, "(-PVD:(-GLAeste:[1]),(-GLAdem:[2]))", 203, {0, 'e', 0, 't', "b"});
  const auto withVerb = Run(first[0], verb);
  ASSERT_EQ(withVerb.size(), 1u);
  EXPECT_EQ(withVerb[0].text, "(-VEZod:[0]),(-PVD:(-GLAeste:[1]),(-GLAdem:[2]))");

  seams.last_gnl_slot = 3;
  const int domov = Phrase(3, 4, "(-PRS:(-RSNn:[3]))", {0, 0, 8, 0});
  const auto withAdverbial = Run(withVerb[0], domov);
  const auto pdl = With(withAdverbial, "(-PDL:");
  ASSERT_TRUE(pdl);
  EXPECT_EQ(pdl->text,
            "(-VEZod:[0]),(-PVD:(-GLAeste:[1]),(-GLAdem:[2])),(-PDL:(-PRS:(-RSNn:[3])))");

  const int main =
      Item(5, 8, "(-PVD:(-POVs:[5]),(-GLAeste:[6]),(-GLAdez:[7]))", 203, {2, 'e', 0, 't', "b"});
  const auto mainClause = Run(Candidate(), main);
  ASSERT_EQ(mainClause.size(), 1u);
  EXPECT_EQ(mainClause[0].text, "(-PVD:(-POVs:[5]),(-GLAeste:[6]),(-GLAdez:[7]))");
  EXPECT_EQ(mainClause[0].c.conjunctionType, 0);
}

// "Janez bere knjigo.": the subject, then the verb, then the accusative object in the fourth
// slot.
TEST_F(Attach, SubjectThenVerbThenObject) {
  const int subject = Phrase(0, 1, janez, {1, 'e', 1, 0});
  const auto s = Run(Candidate(), subject);
  const auto osb = With(s, "(-OSB:");
  ASSERT_TRUE(osb);
  EXPECT_EQ(osb->text, "(-OSB:" + janez + ")");
  EXPECT_EQ(osb->c.agreement[0], 1);
  EXPECT_EQ(osb->c.agreement[2], 1);
  EXPECT_EQ(osb->c.coordinationMode, 1);
  // The nominative phrase is also offered as first predicate slot and as vocative.
  EXPECT_TRUE(With(s, "(-PR1:"));
  EXPECT_TRUE(With(s, "(-ZVA:"));

  const int verb = Item(1, 2, bere, 203, {0, 'e', 0, 't', "b"});
  const auto v = Run(*osb, verb);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].text, "(-OSB:" + janez + ")," + bere);
  EXPECT_EQ(v[0].c.verbCount, 2);

  // The predicate verb taken as a phrase record marks the clause; without it an accusative
  // phrase ends the attachment at the adverbial rule.
  const int object = Phrase(2, 3, knjigo, {2, 'e', 8, 0});
  EXPECT_TRUE(Run(v[0], object).empty());
  extension predicate = v[0];
  predicate.c.predicateMark = 1;
  const auto o = Run(predicate, object);
  const auto pr4 = With(o, "(-PR4:");
  ASSERT_TRUE(pr4);
  EXPECT_EQ(pr4->text, v[0].text + ",(-PR4:" + knjigo + ")");
  EXPECT_EQ(pr4->c.agreement3[0], 2);
  EXPECT_EQ(pr4->c.agreement3[2], 8);
  EXPECT_NE(pr4->c.presenceBits & 8, 0u);
  // The phrase object ("POD") takes only unmarked, nominative or genitive phrases.
  EXPECT_FALSE(With(o, "(-POD"));
}

// "Vidim hišo.": with an elided subject the verb's code takes the object.
TEST_F(Attach, ObjectAfterAVerbWithElidedSubject) {
  Sentence({{"Vidim", {{"Ggnspe"}}}, {"hi&scaron;o", {{"Sozet"}}}, {".", {}, 1}});
  const int verb = Item(0, 1, "(-PVD:(-GLAespe:[0]))", 203, {0, 'e', 0, 'p', "b"});
  const auto v = Run(Candidate(), verb);
  ASSERT_EQ(v.size(), 1u);
  const int object = Phrase(1, 2, "(-SFR:(-DSF:(-JED:(-SAMzet:[1]))))", {2, 'e', 8, 0});
  extension predicate = v[0];
  predicate.c.predicateMark = 1;
  const auto o = Run(predicate, object);
  // Also offered as adverbial, 150,000,000 lower without a predicate part in the clause.
  const auto pdl = With(o, "(-PDL:");
  ASSERT_TRUE(pdl);
  EXPECT_EQ(pdl->c.score - predicate.c.score, -150'000'000);
  const auto pr4 = With(o, "(-PR4:");
  ASSERT_TRUE(pr4);
  EXPECT_EQ(pr4->text, "(-PVD:(-GLAespe:[0])),(-PR4:(-SFR:(-DSF:(-JED:(-SAMzet:[1])))))");
  EXPECT_EQ(pr4->c.agreement3[0], 2);
  EXPECT_EQ(pr4->c.verbCount, 2);
  // A second accusative takes the second member of the slot pair; a third is refused.
  const auto second = With(Run(*pr4, object), "(-PR4:");
  ASSERT_TRUE(second);
  EXPECT_NE(second->c.presenceBits & 32, 0u);
  EXPECT_FALSE(With(Run(*second, object), "(-PR4:"));
}

// A genitive-only phrase is an object only with an agreeing JED phrase after it.
TEST_F(Attach, GenitiveObjectNeedsAnAgreeingPhraseAfterIt) {
  const int genitive = Phrase(2, 3, knjigo, {2, 'e', 2, 0});
  EXPECT_FALSE(With(Run(Candidate(), genitive), "(-POD"));
  const int unmarked = Phrase(2, 3, knjigo, {2, 'e', 0, 0});
  const auto pod = With(Run(Candidate(), unmarked), "(-POD:");
  ASSERT_TRUE(pod);
  EXPECT_EQ(pod->text, "(-POD:" + knjigo + ")");
  EXPECT_EQ(pod->c.markBits & 1, 1);
  EXPECT_EQ(pod->c.score, -40'000);
}

// "Hiša je velika.": the adjective phrase whose lexeme is marked for the predicative.
TEST_F(Attach, PredicativeAfterSubjectAndCopula) {
  Sentence({{"Hi&scaron;a", {{"Sozei"}}},
            {"je", {{"Gp-ste-n"}}},
            {"velika", {{"Ppnzei"}}},
            {".", {}, 1}});
  const int subject = Phrase(0, 1, "(-SFR:(-DSF:(-JED:(-SAMzei:[0]))))", {2, 'e', 1, 0});
  const auto osb = With(Run(Candidate(), subject), "(-OSB:");
  ASSERT_TRUE(osb);
  const int verb = Item(1, 2, "(-PVD:(-GLAeste:[1]))", 203, {0, 'e', 0, 't', "b"});
  const auto v = Run(*osb, verb);
  ASSERT_EQ(v.size(), 1u);
  // Lexeme 0x2000 is marked (the test collection gives it flag word 0x4000).
  const std::string velika = "(-PRVzei{1;2000}:[2])";
  const int adjective = Phrase(2, 3, velika, {2, 'e', 1, 0});
  const auto p = Run(v[0], adjective);
  const auto ppr = With(p, "(-PPR:");
  ASSERT_TRUE(ppr);
  EXPECT_EQ(ppr->text, v[0].text + ",(-PPR:" + velika + ")");
  EXPECT_EQ(ppr->c.expectKind, 8);
  EXPECT_EQ(ppr->c.score - v[0].c.score, -700'000'000);
  EXPECT_NE(ppr->c.presenceBits & 8192, 0u);
  // An unmarked lexeme gives no predicative.
  const int plain = Phrase(2, 3, "(-PRVzei{1;2}:[2])", {2, 'e', 1, 0});
  EXPECT_FALSE(With(Run(v[0], plain), "(-PPR:"));
  // The answer stays with its item: asked again the marked phrase still is a predicative,
  // while item 0, which the search fills with a copy of a group's leader, reads its own node.
  EXPECT_TRUE(With(Run(v[0], adjective), "(-PPR:"));
  const std::string unmarked = "(-PRVzei{1;2}:[2])";
  std::memcpy(a->node_pool.data() + 1, unmarked.c_str(), unmarked.size() + 1);
  a->chart_items[0] = a->chart_items[static_cast<std::size_t>(adjective)];
  a->chart_items[0].nodeOffset = 1;
  EXPECT_FALSE(With(Run(v[0], 0), "(-PPR:"));
}

// "Jutri gremo v mesto.": the prepositional phrase as adverbial.
TEST_F(Attach, AdverbialPrepositionalPhrase) {
  Sentence({{"Jutri", {{"Rsn"}}},
            {"gremo", {{"Ggnspm"}}},
            {"v", {{"Dt"}}},
            {"mesto", {{"Sosetm"}}},
            {".", {}, 1}});
  const int verb = Item(1, 2, "(-PVD:(-GLAmpe:[1]))", 203, {0, 'm', 0, 'p', "b"});
  ClauseCandidate c = Candidate("(-PDL:(-PRS:(-RSNn:[0])))");
  c.markBits = 2;  // an adverbial is already in
  EXPECT_FALSE(With(Run(c, Phrase(2, 4, "(-PRE:(-PREt:[2]),(-JED:(-SAMset:[3])))", {4, 'e', 8, 0})),
                    "(-PDL:"));
  const auto v = Run(Candidate("(-PDL:(-PRS:(-RSNn:[0])))"), verb);
  ASSERT_EQ(v.size(), 1u);
  const std::string vmesto = "(-PRE:(-PREt:[2]),(-JED:(-SAMset:[3])))";
  seams.last_gnl_slot = 0;  // no frame slot ahead and no predicate: no adverbial yet
  const int pp = Phrase(2, 4, vmesto, {4, 'e', 8, 0});
  EXPECT_FALSE(With(Run(v[0], pp), "(-PDL:"));
  extension withPredicate = v[0];
  withPredicate.c.presenceBits |= 8;
  const auto all = Run(withPredicate, pp);
  const auto pdl = With(all, "(-PDL:");
  ASSERT_TRUE(pdl);
  EXPECT_EQ(pdl->text, v[0].text + ",(-PDL:" + vmesto + ")");
  EXPECT_EQ(pdl->c.markBits & 2, 2);
}

// "Janez, pridi!": the name before the imperative as vocative.
TEST_F(Attach, VocativeOpensTheClause) {
  const int name = Phrase(0, 1, janez, {1, 'e', 1, 0});
  const auto e = Run(Candidate(), name);
  const auto zva = With(e, "(-ZVA:");
  ASSERT_TRUE(zva);
  EXPECT_EQ(zva->text, "(-ZVA:" + janez + ")");
  EXPECT_EQ(zva->c.expectKind, 4);
  EXPECT_NE(zva->c.presenceBits & 4096, 0u);
  // A second vocative is refused.
  EXPECT_FALSE(With(Run(*zva, name), "(-ZVA:"));
}

// "Ne bom šel.": the negated future is one finite verb group; it alone makes the clause.
TEST_F(Attach, NegatedFutureVerbGroup) {
  Sentence({{"Ne", {{"L"}}}, {"bom", {{"Gp-ppe-n"}}}, {"&scaron;el", {{"Ggdd-em"}}}, {".", {}, 1}});
  const std::string node = "(-PVD:(-CLNn:[0]),(-GLAepe:[1]),(-GLAdem:[2]))";
  const int group = Item(0, 3, node, 203, {1, 'e', 0, 'p', "a"});
  const auto e = Run(Candidate(), group);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].text, node);
  EXPECT_EQ(e[0].c.agreement[3], 'p');
  EXPECT_NE(e[0].c.presenceBits & 128, 0u);
  // A second group of letter 'a' is refused once the clause's second flag word bars it.
  extension barred = e[0];
  barred.c.extraBits |= 128;
  EXPECT_TRUE(Run(barred, group).empty());
  // Letter 'C' makes the clause type 2; category 200 makes type 1, on type 10 type 11.
  EXPECT_EQ(Run(Candidate(), Item(0, 3, node, 203, {0, 0, 0, 0, "C"}))[0].c.expectKind, 2);
  EXPECT_EQ(Run(Candidate(), Item(0, 3, node, 200))[0].c.expectKind, 1);
  EXPECT_EQ(Run(Candidate("", 10), Item(0, 3, node, 200))[0].c.expectKind, 11);
}

// "To je lepa hiša, ki jo je zgradil oče.": the noun phrase with its relative clause fills
// the first predicate slot behind the subject and the verb.
TEST_F(Attach, RelativeClauseStaysWithItsAntecedent) {
  Sentence({{"To", {{"Zk-sei"}}},
            {"je", {{"Gp-ste-n"}}},
            {"lepa", {{"Ppnzei"}}},
            {"hi&scaron;a", {{"Sozei"}}},
            {",", {}, 1},
            {"ki", {{"Vd"}}},
            {"jo", {{"Zotzet"}}},
            {"je", {{"Gp-ste-n"}}},
            {"zgradil", {{"Ggdd-em"}}},
            {"o&ccaron;e", {{"Somei"}}},
            {".", {}, 1}});
  const int subject = Phrase(0, 1, "(-SFR:(-DSF:(-JED:(-ZKAsei:[0]))))", {4, 'e', 1, 0});
  const auto osb = With(Run(Candidate(), subject), "(-OSB:");
  ASSERT_TRUE(osb);
  const auto v = Run(*osb, Item(1, 2, "(-PVD:(-GLAeste:[1]))", 203, {0, 'e', 0, 't', "b"}));
  ASSERT_EQ(v.size(), 1u);
  const std::string np =
      "(-SFR:(-DSF:(-JED:(-PRVzei:[2]),(-SAMzei:[3])),(-ODVk:(-VEZ:[5]),(-POD:(-OSZ:[6])),"
      "(-PVD:(-GLA:[7]),(-GLA:[8])),(-OSB:(-SAM:[9])))))";
  const auto e = Run(v[0], Phrase(2, 10, np, {2, 'e', 1, 0}));
  const auto pr1 = With(e, "(-PR1:");
  ASSERT_TRUE(pr1);
  EXPECT_EQ(pr1->text, v[0].text + ",(-PR1:" + np + ")");
  EXPECT_NE(pr1->c.presenceBits & 1, 0u);
  // The antecedent and its clause are one element: no second subject is offered.
  EXPECT_FALSE(With(e, "(-OSB:"));
}

// Dependent clauses by the prefix of their node.
TEST_F(Attach, DependentClauses) {
  const std::string pr4 = "(-ODVp:(-VEZ:[0]))";
  const auto empty = Run(Candidate(), Item(0, 1, pr4, 0));
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].text, "(-PR4:" + pr4 + ")");
  EXPECT_EQ(empty[0].c.score, -100'000'000);
  ClauseCandidate marked = Candidate();
  marked.expectFlags = 64;
  const auto bang = Run(marked, Item(0, 1, pr4, 0));
  ASSERT_EQ(bang.size(), 1u);
  EXPECT_EQ(bang[0].text, "(!PR4:" + pr4 + ")");
  EXPECT_EQ(bang[0].c.expectFlags, 0);

  const std::string object = "(-PDOx:(-ODVd:(-VEZ:[0])))";
  EXPECT_TRUE(Run(Candidate("(-ODVo:[3])", 4), Item(0, 1, object, 0)).empty());
  const auto obj = Run(Candidate("(-A:[3])", 4), Item(0, 1, object, 0));
  ASSERT_EQ(obj.size(), 1u);
  EXPECT_EQ(obj[0].text, "(-A:[3])," + object);
  EXPECT_EQ(obj[0].c.score, 2'000'000'000);

  const std::string subject = "(-ODVo:(-VEZ:[0]))";
  const auto osb = Run(Candidate(), Item(0, 1, subject, 0, {0, 0, 1, 0}));
  ASSERT_EQ(osb.size(), 1u);
  EXPECT_EQ(osb[0].text, "(-OSB:" + subject + ")");
  EXPECT_EQ(osb[0].c.coordinationMode, 1);
}

}  // namespace
