// Phrase inflection on the words of a checked block (core data): a test family runs one
// operation over a run of tokens and records the text it builds.
#include "engine/orthography/rules/phrase_inflection.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/frame/text_data.hpp"
#include "engine/orthography/checker/checker_test_support.hpp"

namespace {

using Operation =
    std::function<int(const PhraseInflection&, std::string&, std::span<const int> tokens)>;

// Runs `op` over the tokens listed by their offsets from the first token whose text is
// `first`, and records kind 26 over the tokens the answer covers, with the text built.
class InflectingChecker : public PrPravopisnikSL {
 public:
  InflectingChecker(PrZbirka0* c, std::string first, std::vector<int> offsets, Operation op)
      : PrPravopisnikSL(c), run_(std::move(first), std::move(offsets), std::move(op)) {
    list_ = {&run_};
    families = list_;
  }

 private:
  class Run final : public RuleFamily {
   public:
    Run(std::string first, std::vector<int> offsets, Operation op)
        : first_(std::move(first)), offsets_(std::move(offsets)), op_(std::move(op)) {}
    void CheckSegment(PassScope& pass) const override {
      using D = PrPodatkiBesedila;
      PrPravopisnik1& c = pass.checker;
      const D& a = *pass.block.analysed;
      for (int t = c.firstToken; t < c.firstToken + c.tokenCount; ++t) {
        if (std::string_view(pass.block.text + a.token(D::token_start)[t],
                             a.token(D::token_length)[t]) != first_)
          continue;
        std::vector<int> tokens;
        for (const int k : offsets_) tokens.push_back(t + k);
        const PhraseInflection inflect(c, pass.block);
        std::string out;
        const int n = op_(inflect, out, tokens);
        // Bracketed: a text equal to the words it covers would not be recorded.
        const std::string s = "[" + out + "]";
        if (n > 0) {
          c.Record(pass.block, {ErrorKind::zatipkana_beseda, 9, t, n, ErrorChangeType::replace,
                                s.c_str()});
        }
        return;
      }
    }

   private:
    std::string first_;
    std::vector<int> offsets_;
    Operation op_;
  };
  Run run_;
  std::vector<const RuleFamily*> list_;
};

std::vector<int> run_of(int n) {
  std::vector<int> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

// The operations on the words of a checked block of the data `Data` names.
template <class Data>
class Inflecting : public Data {
 protected:
  // The text and span the operation builds over `offsets` from `first`; "" when it answers 0.
  static std::string built(const std::string& text, const std::string& first,
                           std::vector<int> offsets, Operation op, std::string* span = nullptr) {
    const auto found = Data::findings(text, [&](PrZbirka0* c) {
      return std::make_unique<InflectingChecker>(c, first, offsets, op);
    });
    for (const auto& f : found) {
      if (f.kind != 26) continue;
      if (span != nullptr) *span = f.span;
      const std::string r = f.replacement.value_or("[(no text)]");
      return r.substr(1, r.size() - 2);
    }
    return "";
  }
  static Operation to_case(char from, char to, CaseFlags flags = {}) {
    return [=](const PhraseInflection& p, std::string& out, std::span<const int> t) {
      return p.InflectPhraseCase(out, t, from, to, flags);
    };
  }
  static Operation to_number(char from, char to) {
    return [=](const PhraseInflection& p, std::string& out, std::span<const int> t) {
      return p.InflectPhraseNumber(out, t, from, to);
    };
  }
  static Operation to_gender(char from, char to) {
    return [=](const PhraseInflection& p, std::string& out, std::span<const int> t) {
      return p.InflectPhraseGender(out, t, from, to);
    };
  }
  static Operation to_verbs(char person, char number, char gender) {
    return [=](const PhraseInflection& p, std::string& out, std::span<const int> t) {
      return p.InflectVerbPhrase(out, t, person, number, gender);
    };
  }
};

class PhraseInflectionTest : public Inflecting<checker_test::CoreDataChecker> {};
class PhraseInflectionOnFullData : public Inflecting<checker_test::FullDataChecker> {};

TEST_F(PhraseInflectionTest, AnAdjectiveAndNounGoIntoEveryCase) {
  struct row {
    char to;
    const char* expected;
  };
  const row rows[] = {{'i', "lepa hiša"}, {'r', "lepe hiše"}, {'d', "lepi hiši"},
                      {'t', "lepo hišo"}, {'m', "lepi hiši"}, {'o', "lepo hišo"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.to);
    std::string span;
    EXPECT_EQ(built("Tam je lepa hiša.", "lepa", run_of(2), to_case('i', r.to), &span),
              r.expected);
    EXPECT_EQ(span, "lepa hiša");
  }
}

TEST_F(PhraseInflectionTest, NumberChangesKeepTheCaseOnlyForTheDual) {
  struct row {
    const char* text;
    const char* first;
    char from, to;
    const char* expected;
  };
  const row rows[] = {
      {"Tam je lepa hiša.", "lepa", 'e', 'd', "lepi hiši"},
      {"Tam je lepa hiša.", "lepa", 'e', 'm', "lepih hiš"},  // the genitive of quantity
      {"Vidim lep vrt.", "lep", 'e', 'd', "lepa vrta"},
      {"Tam je lepa hiša.", "lepa", 'd', 'm', ""},  // nothing in the dual: nothing changes
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text + std::string(" ") + r.to);
    EXPECT_EQ(built(r.text, r.first, run_of(2), to_number(r.from, r.to)), r.expected);
  }
}

// Adjectives change their gender and nouns stay; "-" to "-" swaps masculine and feminine.
TEST_F(PhraseInflectionTest, GenderChangesTouchTheModifiersOnly) {
  struct row {
    const char* text;
    const char* first;
    char from, to;
    const char* expected;
  };
  const row rows[] = {
      {"Tam ni lepe hiše.", "lepe", '-', '-', "lepega hiše"},
      {"Tam ni lepega vrta.", "lepega", '-', '-', "lepe vrta"},
      {"Tam je lepa hiša.", "lepa", 'z', 's', "lepo hiša"},
      {"Tam je lepa hiša.", "lepa", 'm', 'z', ""},  // nothing masculine: nothing changes
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text + std::string(" ") + r.from + r.to);
    EXPECT_EQ(built(r.text, r.first, run_of(2), to_gender(r.from, r.to)), r.expected);
  }
}

TEST_F(PhraseInflectionTest, TheWalkFollowsPrepositionsConjunctionsAndQuantities) {
  struct row {
    const char* text;
    const char* first;
    std::vector<int> offsets;
    char from, to;
    const char* expected;
    const char* span;
  };
  const row rows[] = {
      // After a preposition the governed word keeps its case, and still counts.
      {"Stopil je na mizo.", "na", run_of(2), 't', 'r', "na mizo", "na mizo"},
      // Coordinated nouns both change, with the adjective.
      {"Tam je lepa hiša in vrt.", "lepa", run_of(4), 'i', 'r', "lepe hiše in vrta",
       "lepa hiša in vrt"},
      // The words after a quantity word stand in the genitive; in the dative they change,
      // keeping the number the parse read ("hiš" after "pet" is plural, not dual).
      {"Tam je pet hiš.", "pet", run_of(2), 'i', 'd', "petim hišam", "pet hiš"},
      // Without a parse the first reading of "hiš" is the genitive dual, spelt the same as
      // the plural: after "pet" it is the plural.
      {"Blabla pet hiš blabla.", "pet", run_of(2), 'i', 'd', "petim hišam", "pet hiš"},
      // A numeral that governs no genitive changes with its noun, in the dual.
      {"Tam sta dve hiši.", "dve", run_of(2), 'i', 'd', "dvema hišama", "dve hiši"},
      {"Tam je pet hiš.", "pet", run_of(2), 'i', 't', "pet hiš", "pet hiš"},
      // Into the accusative a masculine phrase follows its noun's animacy.
      {"Tam je lep fant.", "lep", run_of(2), 'i', 't', "lepega fanta", "lep fant"},
      // A gap ends the walk: only the run before it is covered.
      {"Tam je lepa hiša in vrt.", "lepa", {0, 1, 3}, 'i', 'r', "lepe hiše", "lepa hiša"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    std::string span;
    EXPECT_EQ(built(r.text, r.first, r.offsets, to_case(r.from, r.to), &span), r.expected);
    EXPECT_EQ(span, r.span);
  }
}

TEST_F(PhraseInflectionTest, AWordWithoutAFormIsCopiedNeverMadeUp) {
  // "blabla" has no paradigm: it is copied as written, the adjective still changes.
  EXPECT_EQ(built("Tam je lepa blabla.", "lepa", run_of(2), to_case('i', 'r')), "lepe blabla");
}

TEST_F(PhraseInflectionTest, VerbsTakeThePersonAndNumberAsked) {
  const Operation dual = [](const PhraseInflection& p, std::string& out,
                            std::span<const int> t) {
    return p.InflectVerbPhrase(out, t, 0, 'd', 0);
  };
  EXPECT_EQ(built("Midva gremo v kino.", "gremo", run_of(1), dual), "greva");
  // A verb already in the dual: nothing to rebuild.
  EXPECT_EQ(built("Midva greva v kino.", "greva", run_of(1), dual), "");
  // "gremo" after "midva" is read as the dual it stands for, but it is written in the plural.
  EXPECT_EQ(built("Midva gremo v kino.", "gremo", run_of(1), to_verbs(0, 'm', 0)), "");
}

// Parsed sentences on the data users run: the walks read the readings the parse chose, and a
// reading the lexicon marks as a wrong form ("gremo" as a dual) does not pass for the form.
TEST_F(PhraseInflectionOnFullData, ParsedSentencesGiveTheFormsAsked) {
  struct row {
    const char* text;
    const char* first;
    int count;
    Operation op;
    const char* expected;
  };
  const row rows[] = {
      {"Midva gremo v kino.", "gremo", 1, to_verbs(0, 'd', 0), "greva"},
      {"Midva greva v kino.", "greva", 1, to_verbs(0, 'd', 0), ""},
      {"Midva gremo v kino.", "gremo", 1, to_verbs(0, 'm', 0), ""},
      {"Tam je pet hiš.", "pet", 2, to_case('i', 'd'), "petim hišam"},
      {"Blabla pet hiš blabla.", "pet", 2, to_case('i', 'd'), "petim hišam"},
      {"Tam sta dve hiši.", "dve", 2, to_case('i', 'd'), "dvema hišama"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(built(r.text, r.first, run_of(r.count), r.op), r.expected);
  }
}

TEST_F(PhraseInflectionTest, CopyStopsAtTheFirstGap) {
  const Operation copy = [](const PhraseInflection& p, std::string& out,
                            std::span<const int> t) { return p.CopyPhraseText(out, t); };
  std::string span;
  EXPECT_EQ(built("Tam je lepa  hiša in vrt.", "lepa", {0, 1, 3}, copy, &span), "lepa  hiša");
  EXPECT_EQ(span, "lepa  hiša");
}

TEST_F(PhraseInflectionTest, ATextNeverPassesItsRoomAndEndsAtAWord) {
  std::string text = "Tam je";
  for (int i = 0; i < 150; ++i) text += " lepa hiša";
  text += ".";
  const Operation copy = [](const PhraseInflection& p, std::string& out,
                            std::span<const int> t) { return p.CopyPhraseText(out, t); };
  for (const Operation& op : {copy, to_case('i', 'r')}) {
    std::string span;
    const std::string s = built(text, "lepa", run_of(300), op, &span);
    ASSERT_FALSE(s.empty());
    EXPECT_LT(s.size(), PhraseInflection::room);
    EXPECT_NE(s.back(), ' ');
    // The span covers exactly the words of the text.
    EXPECT_EQ(std::count(s.begin(), s.end(), ' '), std::count(span.begin(), span.end(), ' '));
  }
}

// A node of an analysis string over the tokens: `shape` with "%0", "%1" ... standing for the
// references of token 0, 1 ... of the run.
std::string node_of(std::string shape, std::span<const int> tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string key = "%" + std::to_string(i);
    for (std::size_t at = shape.find(key); at != std::string::npos; at = shape.find(key))
      shape.replace(at, key.size(), "[" + std::to_string(tokens[i]) + "]");
  }
  return shape;
}

TEST_F(PhraseInflectionTest, NodesAreRefusedSpeltOrCutAsTheirLabelsSay) {
  struct row {
    const char* text;
    const char* first;
    int count;
    const char* shape;
    char from, to;
    const char* expected;
  };
  const row rows[] = {
      {"Tam je lepa hiša.", "lepa", 2, "(*SFR:%0%1)", 'i', 'r', "lepe hiše"},
      // An apposition and a predicative are left alone.
      {"Tam je lepa hiša.", "lepa", 2, "(*SFR:(-ODV:%0%1))", 'i', 'r', ""},
      {"Tam je lepa hiša.", "lepa", 2, "(*PDO:%0%1)", 'i', 'r', ""},
      // The references stop at a nested PLO node.
      {"Tam je lepa hiša.", "lepa", 2, "(*SFR:%0(-PLO:%1))", 'i', 'r', "lepe"},
      // A pronoun node is spelt from its letters (kind, number, gender, person).
      {"Bil sem pri njemu.", "njemu", 1, "(*SFR:(-SFR:(-DSF:(-JED:(-NOZoemt%0))))", 'd', 'm',
       "njem"},
      {"Bil sem pri njemu.", "njemu", 1, "(*SFR:(-SFR:(-DSF:(-JED:(-NOZpemt%0))))", 'd', 'm',
       "sebi"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.shape);
    const std::string shape = r.shape;
    const char from = r.from, to = r.to;
    const Operation op = [shape, from, to](const PhraseInflection& p, std::string& out,
                                           std::span<const int> t) {
      const std::string node = node_of(shape, t);
      return p.InflectPhraseCase(out, node.c_str(), from, to);
    };
    EXPECT_EQ(built(r.text, r.first, run_of(r.count), op), r.expected);
  }
}

TEST_F(PhraseInflectionTest, AVerbNodeMustHoldAVerbGroup) {
  const auto with = [](std::string shape) -> Operation {
    return [shape](const PhraseInflection& p, std::string& out, std::span<const int> t) {
      const std::string node = node_of(shape, t);
      return p.InflectVerbPhrase(out, node.c_str(), 0, 'd', 0);
    };
  };
  EXPECT_EQ(built("Midva gremo v kino.", "gremo", run_of(1), with("(*PVD:(-GPO:%0))")), "greva");
  EXPECT_EQ(built("Midva gremo v kino.", "gremo", run_of(1), with("(*PVD:(-SFR:%0))")), "");
}

TEST(AppendPronounForm, SpellsPersonalAndReflexiveForms) {
  struct row {
    char person, gender, number, grammatical_case;
    const char* kind;
    const char* expected;
  };
  const row rows[] = {
      {'p', 'm', 'e', 'd', "d-", "mi"},    {'p', 'm', 'e', 'd', "--", "meni"},
      {'t', 'm', 'e', 'm', "--", "njem"},  {'t', 'm', 'e', 'd', "--", "njemu"},
      {'t', 'z', 'e', 't', "d-", "jo"},    {'t', 's', 'e', 'd', "d-", "onemu"},
      {'t', 'z', 'd', 'i', "--", "one"},   {'p', 'z', 'm', 'i', "--", "me"},
      {'v', 'm', 'e', 'i', "--", "vi"},    {'d', 'm', 'e', 'o', "--", "tabo"},
      {'p', 'm', 'e', 'o', "-s", "sabo"},  {'t', 'z', 'm', 't', "ds", "se"},
      {'t', 'm', 'e', 'd', "ds", "si"},    {'t', 'm', 'e', 'r', "ds", "sebe"},
  };
  for (const row& r : rows) {
    std::string out = "x ";
    AppendPronounForm(out, r.person, r.gender, r.number, r.grammatical_case, r.kind);
    EXPECT_EQ(out, std::string("x ") + r.expected)
        << r.person << r.gender << r.number << r.grammatical_case << " " << r.kind;
  }
}

TEST(FrameItemCase, ObjectsFollowVoiceAndPolarity) {
  const std::uint32_t plain = 0, flagged = 2;
  struct row {
    int type;
    char polarity;
    const std::uint32_t* flags;
    char voice;
    char expected;
  };
  const row rows[] = {
      {1, 'd', &plain, 'd', 'i'},   {3, 'd', &plain, 'd', 'r'},   {4, 'd', &plain, 'd', 'd'},
      {5, 'd', &plain, 'd', 't'},   {5, 'n', &plain, 'd', 'r'},   {5, 'n', &flagged, 'd', 't'},
      {5, 'd', &flagged, 'd', 'r'}, {30, 'n', nullptr, 'd', 't'}, {31, 'n', &plain, 't', 'i'},
      {14, 'n', &plain, 'd', 't'},
  };
  for (const row& r : rows) {
    EXPECT_EQ(PhraseInflection::FrameItemCase(r.type, r.polarity, r.flags, r.voice), r.expected)
        << r.type << r.polarity << r.voice;
  }
}

}  // namespace
