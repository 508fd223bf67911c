// The clause rebuilt around a replacement with another valency frame, on hand-written analysis
// strings as a full parse writes them: end to end from the marked meanings of the data, and
// with hand-made frames for the word and its replacement where the data have no such pair.
#include "engine/orthography/rules/frame_rebuild.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/orthography/rules/meaning_replacements.hpp"
#include "engine/orthography/rules/parse_rules_test_support.hpp"

namespace {

using checker_test::describe;
using checker_test::Found;

// A segment's analysis: the root clause (active, affirmative) with `body`.
std::string root(const std::string& body) {
  return "*(-POV:(-STAg-nbpp-dd-------:" + body + "))";
}
// A word leaf of token k.
std::string leaf(int k) {
  const std::string n = std::to_string(k);
  return "{@" + n + "}[" + n + "]<@" + n + ">";
}
// A noun phrase of one noun at token k, marked `marker`.
std::string noun(char marker, const char* label, int k) {
  return std::string("(") + marker + label + ":(-SFR:(-DSF:(-JED:(-SAMz:" + leaf(k) + ")))))";
}

// The core data and, when the build names them, the full data users run.
using DataProfiles = testing::Types<checker_test::CoreDataChecker, checker_test::FullDataChecker>;

// The subject a verb's ending gives (third person, masculine singular).
const std::string implicit_subject = "(1OSB:(-SFR:(-DSF:(-JED:(-NOZoemt%0))))),";

const Found* kind_in(const std::vector<Found>& found, int kind) {
  for (const Found& f : found) {
    if (f.kind == kind) return &f;
  }
  return nullptr;
}

TEST(ExchangeRebuildParts, PutsPronounsAndAuxiliariesBeforeTreba_Uspe_Uspelo) {
  struct Row {
    std::vector<std::string> parts;
    bool atStart;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {{"treba", "meni"}, false, {"mi", "treba"}},
      {{"treba", "ni", "tebi"}, false, {"ti", "ni", "treba"}},
      {{"treba", "ni", "tebi"}, true, {"ni", "ti", "treba"}},
      {{"treba", "vam"}, false, {"vam", "treba"}},
      {{"je", "uspelo", "meni"}, false, {"mi", "je", "uspelo"}},
      {{"je", "uspelo", "meni"}, true, {"uspelo", "mi", "je"}},
      {{"ni", "uspelo", "njemu"}, false, {"mu", "ni", "uspelo"}},
      {{"uspe", "meni"}, false, {"mi", "uspe"}},
      {{"uspe", "meni"}, true, {"uspe", "mi"}},
      {{"ne", "uspe", "tebi"}, false, {"ti", "ne", "uspe"}},
      {{"ne", "uspe", "tebi", "se"}, true, {"ne", "uspe", "se", "ti"}},
      // Nothing to exchange.
      {{"delati", "meni"}, false, {"delati", "meni"}},
      {{"treba", "hiše"}, false, {"treba", "hiše"}},
  };
  for (const Row& r : rows) {
    std::vector<std::string> p = r.parts;
    ExchangeRebuildParts(p, r.atStart);
    EXPECT_EQ(p, r.expected) << testing::PrintToString(r.parts) << (r.atStart ? " at the start" : "");
  }
}

// End to end: the word's meaning in the data lists a replacement with a frame of its own.
// "se nahaja" -> "je": "biti" takes no "se"; the prepositional phrase stays as it is.
template <class Data>
class RebuildFromData : public Data {};
TYPED_TEST_SUITE(RebuildFromData, DataProfiles);

TYPED_TEST(RebuildFromData, AReflexiveVerbReplacedByOneThatIsNotLosesItsSe) {
  const std::string parse =
      root(noun('1', "OSB", 0) + ",(*PVD:(-GSE:[1])),(0PVD:(-GGL:" + leaf(2) +
           ")),(5PDO:(+PRE:" + leaf(3) + ")," + "(-SFR:(-DSF:(-JED:(-SAMz:" + leaf(4) + ")))))");
  const auto found = TestFixture::findings("Knjiga se nahaja na polici.", parse_test::parsed({{0, parse}}));
  const Found* f = kind_in(found, 2);
  ASSERT_NE(f, nullptr) << describe(found);
  EXPECT_EQ(f->replacement, "je") << describe(found);
  EXPECT_EQ(f->span, "se nahaja") << describe(found);
  EXPECT_EQ(f->level, 8);

  const std::string right = root(noun('1', "OSB", 0) + ",(0PVD:(-GGL:" + leaf(1) + ")),(2PDO:(+PRE:" +
                                 leaf(2) + ")," + "(-SFR:(-DSF:(-JED:(-SAMz:" + leaf(3) + ")))))");
  const auto clean = TestFixture::findings("Knjiga je na polici.", parse_test::parsed({{0, right}}));
  EXPECT_EQ(kind_in(clean, 2), nullptr) << describe(clean);
}


// With hand-made frames: the word at `word` is replaced by `lemma` ("" its own lemma) with
// frame `candidate`; `own` edits the word's frame from the data, `edit` makes the candidate's
// from the word's.
struct HandFrames {
  int word = 0;
  const char* lemma = "";
  int kind = 28;
  void (*own)(PrFrame&) = nullptr;
  void (*edit)(PrFrame&) = nullptr;
};

class HandFramesChecker : public parse_test::ParsedChecker {
 public:
  HandFramesChecker(PrZbirka0* c, std::vector<parse_test::SegmentParse> parses, HandFrames h)
      : ParsedChecker(c, std::move(parses), {}, {}), family_(h) {
    list_.push_back(&family_);
    families = list_;
  }

 private:
  class Family final : public RuleFamily {
   public:
    explicit Family(HandFrames h) : h_(h) {}
    void CheckSegment(PassScope& pass) const override {
      PrPravopisnik1& c = pass.checker;
      PrZbirka0& lex = *c.collection;
      const SegmentWords w(c, pass.block);
      const char* parse = w.full_parse(pass.segment);
      const int t = c.firstToken + h_.word;
      if (parse == nullptr || !w.has_readings(t)) return;
      const PrReading& r = w.reading(t, 0);
      PrFrame own;
      if (lex.FormFrames(r.entry, &own) != 0) own = PrFrame{};
      if (h_.own != nullptr) h_.own(own);
      // A replacement's frame names its fixed words by lemma, the word's own frame by entry.
      PrFrame candidate = own;
      for (std::uint32_t& code : candidate.slotLexeme)
        if (code != 0) code = static_cast<std::uint32_t>(lex.LemmaCode(static_cast<std::int32_t>(code)));
      h_.edit(candidate);
      const std::int32_t lemma = *h_.lemma == '\0' ? lex.LemmaCode(r.entry) : lex.FindLemma(h_.lemma, 'G');
      const std::string msd = WorkMsdOf(w.msd(t, 0));
      RebuiltClause out;
      const auto oc = FrameRebuild(pass, w, parse, {t, 1, msd, lex.LemmaCode(r.entry)})
              .Build(own, candidate, lemma, out);
      if (oc == FrameRebuild::Outcome::rebuilt)
        RecordRebuiltClause(pass, static_cast<ErrorKind>(h_.kind), out, msd);
    }

   private:
    HandFrames h_;
  };
  Family family_;
  std::vector<const RuleFamily*> list_;
};

// Sets item k of a frame.
void set_item(PrFrame& f, int k, int slot, int type, std::uint32_t lexeme = 0) {
  const auto i = static_cast<std::size_t>(k);
  f.slotNumber[i] = static_cast<std::uint8_t>(slot);
  f.slotCategory[i] = static_cast<std::uint8_t>(type);
  f.slotFlags[i] = 1;
  f.slotLexeme[i] = lexeme;
  f.slotMsd[i] = 0;
  f.slotCount = std::max(f.slotCount, k + 1);
}
// The index of the frame's item of `slot` and `type`, -1 for none.
int item_of(const PrFrame& f, int slot, int type) {
  for (int k = 0; k < f.slotCount; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (f.slotNumber[i] == slot && f.slotCategory[i] == type) return k;
  }
  return -1;
}

template <class Data>
class RebuildWithHandFrames : public Data {
 protected:
  static std::vector<Found> check(const char* text, const std::string& parse, HandFrames h) {
    return Data::findings(text, [parse, h](PrZbirka0* c) {
      return std::make_unique<HandFramesChecker>(c, std::vector<parse_test::SegmentParse>{{0, parse}}, h);
    });
  }
};
TYPED_TEST_SUITE(RebuildWithHandFrames, DataProfiles);

TYPED_TEST(RebuildWithHandFrames, TheSameVerbWithAnotherObjectIsAUsageInTheSentence) {
  // "spomniti se na kaj" read as "spomniti se česa": the verb stays, the prepositional object
  // becomes a genitive; each kind is reported as its variant for a usage in the sentence, at
  // level 7.
  const std::string parse =
      root(implicit_subject + "(0PVD:(-GGL:" + leaf(0) + ")),(*PVD:(-GSE:[1])),(*PVD:(-GPO:" + leaf(2) +
           ")),(4PDO:(+PRE:" + leaf(3) + "),(-SFR:(-DSF:(-JED:(-SAMm:" + leaf(4) + ")))))");
  HandFrames h;
  h.edit = [](PrFrame& f) {
    const int k = item_of(f, 4, 13);
    ASSERT_GE(k, 0);
    set_item(f, k, 4, 3);  // a genitive in the place of "na" + accusative
  };
  const std::pair<int, int> kinds[] = {{2, 67}, {28, 69}, {29, 70}, {30, 71}, {60, 72}};
  for (const auto& [kind, usage] : kinds) {
    SCOPED_TRACE(kind);
    h.kind = kind;
    const auto found = TestFixture::check("Spomnil se je na izlet.", parse, h);
    const Found* f = kind_in(found, usage);
    ASSERT_NE(f, nullptr) << describe(found);
    EXPECT_EQ(f->span, "na izlet");
    EXPECT_EQ(f->replacement, "izleta");
    EXPECT_EQ(f->level, 7);
    EXPECT_EQ(kind_in(found, kind), nullptr) << describe(found);
  }

  // Already in the genitive (the object of the word's own frame): nothing to say.
  const std::string right =
      root(implicit_subject + "(0PVD:(-GGL:" + leaf(0) + ")),(*PVD:(-GSE:[1])),(*PVD:(-GPO:" +
           leaf(2) + ")),(2PR2:(-SFR:(-DSF:(-JED:(-SAMm:" + leaf(3) + ")))))");
  h.kind = 28;
  const auto clean = TestFixture::check("Spomnil se je izleta.", right, h);
  EXPECT_EQ(kind_in(clean, 69), nullptr) << describe(clean);
  EXPECT_EQ(kind_in(clean, 28), nullptr) << describe(clean);

  // An analysis naming tokens of another sentence gives nothing.
  const std::string stray =
      root(implicit_subject + "(0PVD:(-GGL:" + leaf(0) + ")),(4PDO:(+PRE:" + leaf(8) +
           "),(-SFR:(-DSF:(-JED:(-SAMm:" + leaf(9) + ")))))");
  const auto none = TestFixture::check("Spomnil se je izleta. Šel je na izlet.", stray, h);
  EXPECT_EQ(kind_in(none, 69), nullptr) << describe(none);
}

// The word's frame: a subject and an accusative object.
void subject_and_object(PrFrame& f) {
  f = PrFrame{};
  set_item(f, 0, 1, 1);
  set_item(f, 1, 2, 5);
}

TYPED_TEST(RebuildWithHandFrames, AnotherVerbIsPutIntoTheClause) {
  struct Row {
    const char* text;
    std::string parse;
    HandFrames frames;
    int kind;
    const char* span;
    const char* replacement;
    int level;
  };
  const Row rows[] = {
      // The replacement takes its object (slot 2) in the dative: the suggestion runs from the
      // verb to the object, re-inflected; the verb changed, so the kind stays.
      {"Brat vleče sestro.",
       root(noun('1', "OSB", 0) + ",(0PVD:(-GGL:" + leaf(1) + "))," + noun('2', "PR4", 2)),
       {1, "pomagati", 28, subject_and_object, [](PrFrame& f) { set_item(f, 1, 2, 4); }},
       28, "vleče sestro", "pomaga sestri", 7},
      // The new frame's subject differs (it names a form): the verb takes the subject's person
      // and the pronoun subject goes.
      {"Jaz rabim denar.",
       root("(1OSB:(-SFR:(-DSF:(-JED:(-OSZnemp;" + leaf(0) + "))))),(0PVD:(-GGL:" + leaf(1) +
            "))," + noun('2', "PR4", 2)),
       {1, "potrebovati", 2, subject_and_object, [](PrFrame& f) { f.slotMsd[0] = 1; }},
       2, "Jaz rabim", "Potrebujem", 8},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const auto found = TestFixture::check(r.text, r.parse, r.frames);
    const Found* f = kind_in(found, r.kind);
    ASSERT_NE(f, nullptr) << describe(found);
    EXPECT_EQ(f->span, r.span);
    EXPECT_EQ(f->replacement, r.replacement);
    EXPECT_EQ(f->level, r.level);
  }
}

}  // namespace
