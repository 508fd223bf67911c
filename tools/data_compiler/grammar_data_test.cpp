// The frame and lexeme files: the line check on a small lexicon, and the compiled core data
// read back through the collection's readers.
#include "tools/data_compiler/grammar_data.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/lexicon/collection/collection.hpp"
#include "tools/data_compiler/text.hpp"
#include "tools/tag/core_data_test_support.hpp"

namespace data_compiler {
namespace {

// A verb, a reflexive verb, two prepositions, a conjunction and a noun.
lexicon small_lexicon() {
  lexicon lex;
  // Registers a lemma with one form, which is enough here: the data lines find a lemma by its text
  // and the first tag letter. The entry text matters for prepositions, since "na/t" and "z/o" in a
  // frame must meet the entries "na (t)" and "z (o)".
  auto add = [&](const char* lemma, char pos, const char* entry, const char* form,
                 const char* msd) { lex.add(lex.lemma_of(lemma, pos, entry, "test"), form, msd); };
  add("brati", 'G', "brati", "brati", "Gpn-----------n----");
  add("bati", 'G', "bati", "bati", "Gpn-----------n----");
  add("na", 'D', "na (t)", "na", "Dpet---------------");
  add("z", 'D', "z (o)", "z", "Dpeo-z-------------");
  // The one lemma with tag letter V. PAIR items are accepted only on such a lemma, so the good
  // data frames "niti" with one and the bad data tries the same item on a verb.
  add("niti", 'V', "niti", "niti", "Vp-----------------");
  add("miza", 'S', "miza", "miza", "Sozei---e----------");
  // The second tag letter separates the two nouns: "n" here makes a proper name, "o" on "miza" a
  // common noun. The "takes" lines are judged by that difference.
  add("Bled", 'S', "Bled", "Bled", "Snmei---e----------");
  return lex;
}

TEST(GrammarData, GoodLinesAreRead) {
  const auto lex = small_lexicon();
  // The first text also holds a comment line and a CRLF line end, and neither may cost a frame or
  // show up as a problem.
  const auto d = read_grammar_data(
      "# comment\nbrati G : 1:SUBJ?/me 2:ACC? 4:PP=na/t? 2:CL? 3:DAT?/you\r\n"
      "bati G se : 1:SUBJ? 2:GEN? 4:PP=z/o? 2:INF=t?\n"
      "niti V : 1:PAIR=niti\n",
      "class oseba fixed=10,12\nclass neoseba fixed=11\n"
      "lexeme miza S marks=thing classes=neoseba fixed=0,40\n"
      "need brati G 1 person weak\npair brati G 2 miza S +\n"
      "takes miza S na\ntakes Bled S v\n",
      lex);
  // Stops the test here on a refused line, before the code below indexes into vectors that would
  // then be too short. The message is built only on failure, so front() is not called on an empty
  // vector.
  ASSERT_TRUE(d.problems.empty()) << d.problems.front().line << ": " << d.problems.front().reason;
  ASSERT_EQ(d.frames.size(), 3u);
  const auto& f = d.frames[0];
  EXPECT_EQ(f.lemma, lex.find_lemma("brati", 'G'));
  // Items keep the order of the line, so index 2 is the PP item and index 4 the dative.
  ASSERT_EQ(f.items.size(), 5u);
  EXPECT_EQ(f.items[0].kind, 1);
  // "?" sets bit 0 and "/me" bit 24, so the expected value is 0x1000001. Without the "?" the item
  // would be required.
  EXPECT_EQ(f.items[0].flags, kItemOptional | kItemSpeaker);
  EXPECT_EQ(f.items[2].kind, 13);
  EXPECT_EQ(f.items[2].role, 4);
  // At this stage the word is a lemma index of the lexicon. The entry code that replaces it exists
  // only in the compiled collection.
  EXPECT_EQ(f.items[2].word, lex.find("na", 'D', "na (t)"));
  EXPECT_EQ(f.items[3].kind, 30);
  EXPECT_EQ(f.items[4].flags, kItemOptional | kItemAddressee);
  EXPECT_EQ(d.frames[1].flags, kFrameSe);
  EXPECT_EQ(d.frames[1].items[3].kind, 20);  // infinitive chain of letter "t"
  EXPECT_EQ(d.frames[2].items[0].kind, 37);
  EXPECT_EQ(d.frames[2].items[0].flags, 0u);  // required
  ASSERT_EQ(d.relations.size(), 2u);
  // The role and the strength share one number: a plain need on role 1 is stored as 97, as the
  // "misliti" check further down expects, and the weak one as 99.
  EXPECT_EQ(d.relations[0].type, 96u + 3);   // weak restriction on role 1
  EXPECT_EQ(d.relations[1].type, 104u + 2);  // "+" affinity of role 2
  ASSERT_EQ(d.marks.size(), 1u);
  EXPECT_EQ(d.marks[0].marks, 0x20u);
  EXPECT_EQ(d.classes[0].fixed, (std::vector<std::size_t>{10, 12}));
  // These slots must not overlap those of the classes above (10, 12 and 11), because a slot has
  // one owner and a second claim is refused.
  EXPECT_EQ(d.marks[0].fixed, (std::vector<std::size_t>{0, 40}));
  // A common noun's preposition goes into a flag, a name's into a place description.
  ASSERT_EQ(d.places.size(), 2u);
  EXPECT_FALSE(d.places[0].proper);
  EXPECT_EQ(d.places[0].takes, place_preposition::na);
  EXPECT_TRUE(d.places[1].proper);
  EXPECT_EQ(d.places[1].takes, place_preposition::v);
}

TEST(GrammarData, BadLinesAreRefused) {
  const auto lex = small_lexicon();
  // `what` only labels a failure. A row fills one of the two texts and leaves the other empty, so
  // the refusal can come from one file only.
  struct row {
    const char* what;
    const char* frames;
    const char* lexemes;
  };
  // Some rows need valid lines first. The "need" rows declare a class with fixed=10 (kFixedPerson)
  // or fixed=58 (kFixedNoArgument), so that the class they refer to exists and the last line is
  // the one to be refused. Slot 99 is the first one out of range, as kFixedSlots is 99 and
  // counting starts at 0. The raw bytes row is refused because the texts are expected in entity
  // form.
  const row cases[] = {
      {"no colon", "brati G 1:SUBJ?\n", ""},
      {"unknown flag", "brati G sebe : 1:SUBJ?\n", ""},
      {"unknown kind", "brati G : 1:OBJ?\n", ""},
      {"item without role", "brati G : SUBJ?\n", ""},
      {"role out of range", "brati G : x:SUBJ?\n", ""},
      {"eleven items",
       "brati G : 1:SUBJ? 2:ACC? 3:DAT? 4:PP=na/t? 2:CL? 2:SAY? 2:INF? 2:CLQ? 2:CLW? 2:CLDA? "
       "2:QUOTE?\n",
       ""},
      {"clause without role", "brati G : 0:CL?\n", ""},
      {"PP without role", "brati G : 0:PP=na/t?\n", ""},
      {"clause before the object", "brati G : 2:CL? 2:ACC?\n", ""},
      {"bad case letter", "brati G : 4:PP=na/x?\n", ""},
      {"unknown preposition", "brati G : 4:PP=pod/o?\n", ""},
      {"preposition without case", "brati G : 4:PP=na?\n", ""},
      {"same item twice", "brati G : 2:ACC? 3:ACC?\n", ""},
      {"framed twice", "brati G : 1:SUBJ?\nbrati G : 2:ACC?\n", ""},
      {"pair outside conjunctions", "brati G : 1:PAIR=niti\n", ""},
      {"unknown mark", "brati G : 1:SUBJ?/him\n", ""},
      {"phase on no infinitive", "brati G : 2:ACC?/phase\n", ""},
      {"unknown infinitive letter", "brati G : 2:INF=q?\n", ""},
      {"fixed word not in the lexicon", "brati G : 4:ADV=rad+P?\n", ""},
      {"byte above 127", "brati G : 1:SUBJ? \xc4\x8d\n", ""},
      {"unknown line kind", "", "group x\n"},
      {"class twice", "", "class a\nclass a\n"},
      {"fixed slot twice", "", "class a fixed=10\nclass b fixed=10\n"},
      {"fixed slot out of range", "", "class a fixed=99\n"},
      {"bad class name", "", "class a-b\n"},
      {"need without its class", "", "need brati G 1 person\n"},
      {"none with weak", "", "class c fixed=58\nneed brati G 1 none weak\n"},
      {"unknown need", "", "class a fixed=10\nneed brati G 1 animal\n"},
      {"relation twice", "", "class a fixed=10\nneed brati G 1 person\nneed brati G 1 person\n"},
      {"unknown mark of a lexeme", "", "lexeme miza S marks=round\n"},
      {"lexeme of an unknown class", "", "lexeme miza S classes=oseba\n"},
      {"lexeme in a class's fixed slot", "", "class a fixed=3\nlexeme miza S fixed=3\n"},
      {"lexeme in a slot out of range", "", "lexeme miza S fixed=120\n"},
      {"bad grade", "", "pair brati G 2 miza S +++\n"},
      {"place preposition other than na or v", "", "takes Bled S pod\n"},
      {"place preposition of a verb", "", "takes brati G na\n"},
      {"common noun taking v", "", "takes miza S v\n"},
      {"place preposition twice", "", "takes Bled S na\ntakes Bled S v\n"},
  };
  // Only the presence of a problem is checked, not its reason, so a new row should break exactly
  // one rule and be valid otherwise.
  for (const auto& c : cases) {
    const auto d = read_grammar_data(c.frames, c.lexemes, lex);
    EXPECT_FALSE(d.problems.empty()) << c.what;
  }
}

TEST(GrammarData, UnknownLemmasAreReportedAndSkipped) {
  const auto lex = small_lexicon();
  // Well-formed lines whose lemmas "pisati", "stol" and "Koper" are absent from the small lexicon.
  // Such a line is skipped and reported apart from the format errors, so a gap in the lexicon does
  // not count as a broken file.
  const auto d = read_grammar_data("pisati G : 1:SUBJ?\nbrati G : 1:SUBJ?\n",
                                   "lexeme stol S marks=thing\ntakes Koper S na\n", lex);
  EXPECT_TRUE(d.problems.empty());
  // The order is part of the expectation: the two lines of the lexeme text come first, then the
  // one of the frame text, although the frame text is the first argument.
  ASSERT_EQ(d.unresolved.size(), 3u);
  EXPECT_EQ(d.unresolved[0].file, "lexemes.txt");
  EXPECT_EQ(d.unresolved[1].line, 2u);  // the place noun
  EXPECT_EQ(d.unresolved[2].line, 1u);
  // The frame of "brati" follows the skipped line and must still be read.
  EXPECT_EQ(d.frames.size(), 1u);
  EXPECT_TRUE(d.places.empty());
}

// The compiled core data.
class GrammarCoreData : public core_data_test::CoreData {
 protected:
  // Looks a verb up by its infinitive and returns its compiled frame. Failures are reported
  // without ending the test, since the fatal assertions of the test library cannot be used in a
  // function that returns a value; the caller then compares a default frame and fails there too.
  static PrFrame FrameOf(const std::string& verb) {
    std::int32_t entry = 0, msd = 0;
    PrFrame f;
    // The name is turned into entity form, as the collection stores it, and "+G*" limits the
    // search to verb tags. Zero means found.
    if (Collection().FindEntry((to_entity(verb) + "+G*").c_str(), &entry, &msd) != 0) {
      ADD_FAILURE() << "no entry " << verb;
      return f;
    }
    EXPECT_GE(Collection().FormFrames(entry, &f), 0) << verb << " has no frame";
    // The frame leads to the verb's own forms, directly or through its aspect pair record.
    EXPECT_EQ(FrameLemma(Collection(), f), Collection().LemmaCode(entry)) << verb;
    return f;
  }
  // Renders a frame as text so that a whole row can be compared at once. Role 4 with kind 13,
  // optional and with a required word, becomes "4:13?@"; items are separated by one blank and stay
  // in slot order.
  static std::string Items(const PrFrame& f) {
    std::string out;
    for (int k = 0; k < f.slotCount; ++k) {
      const auto i = static_cast<std::size_t>(k);
      out += (k ? " " : "") + std::to_string(f.slotNumber[i]) + ":" +
             std::to_string(f.slotCategory[i]) + ((f.slotFlags[i] & kItemOptional) ? "?" : "") +
             (f.slotLexeme[i] ? "@" : "");
    }
    return out;
  }
};

TEST_F(GrammarCoreData, EachFrameKindBindsItsSlots) {
  struct row {
    const char* verb;
    std::uint32_t flags;
    const char* items;  // role:kind, "?" optional, "@" with a required word's entry code
  };
  // The strings are compared whole, so adding, dropping or reordering an item in the frame of one
  // of these verbs means changing its row here.
  const row cases[] = {
      {"spati", 0, "1:1?"},                                  // intransitive
      {"brati", 0, "1:1? 2:5? 3:4?"},                        // transitive with a dative
      {"slediti", 0, "1:1? 3:4?"},                           // dative object
      {"bati", kFrameSe, "1:1? 2:3? 2:30?"},                 // "se" with a genitive
      {"čakati", 0, "1:1? 2:5? 3:4? 4:13?@"},                // prepositional object
      {"ujemati", kFrameSe, "1:1? 4:13?@"},                  // instrumental through "z"
      {"zapomniti", kFrameSi, "1:1? 2:5? 2:30? 3:4?"},       // "si"
      {"misliti", 0, "1:1? 2:5? 2:30? 3:4? 4:13?@ 5:13?@"},  // clause
      {"morati", 0, "1:1? 2:5? 2:14?"},                      // modal: infinitive
      {"začeti", 0, "1:1? 2:5? 2:14? 3:4?"},                 // phase verb
      {"reči", 0, "1:1? 2:5? 2:28? 2:30? 3:4?"},             // speech
      {"vprašati", 0, "1:1? 2:5? 4:13?@ 5:28? 5:30?"},       // question with a role of its own
      {"biti", 0, "1:1? 2:2? 2:21? 2:3? 3:4?"},              // copula
      {"zdeti", kFrameSe, "1:1? 2:21? 2:30? 3:4?"},
      // used with and without "se" ("Film prikazuje življenje."): no flag, an object
      {"prikazovati", 0, "1:1? 2:5? 3:4?"},
  };
  for (const auto& c : cases) {
    // The flags are compared for equality, not bit by bit, so an extra flag on a frame fails as
    // well.
    const auto f = FrameOf(c.verb);
    EXPECT_EQ(f.flags, c.flags) << c.verb;
    EXPECT_EQ(Items(f), c.items) << c.verb;
  }
  // A phase verb marks its infinitive; a modal verb does not.
  EXPECT_TRUE(FrameOf("začeti").slotFlags[2] & kSlotPhaseInfinitive);
  // Index 2 is the "2:14" item in the rows of both verbs, so the same slot is compared with and
  // without the phase flag.
  EXPECT_FALSE(FrameOf("morati").slotFlags[2] & kSlotPhaseInfinitive);
  const auto speech = FrameOf("reči");
  // In the row of this verb slot 0 is the subject and slot 4 the dative: the one who speaks and
  // the one spoken to.
  EXPECT_TRUE(speech.slotFlags[0] & kItemSpeaker);
  EXPECT_TRUE(speech.slotFlags[4] & kItemAddressee);
}

TEST_F(GrammarCoreData, PrepositionalItemsNameThePrepositionEntry) {
  const auto f = FrameOf("čakati");
  // Must hold before slot 3 is read; that is the "4:13?@" item, the last of the four.
  ASSERT_EQ(f.slotCount, 4);
  std::int32_t na = 0, msd = 0;
  ASSERT_EQ(Collection().FindEntry("na (t)+D*", &na, &msd), 0);
  EXPECT_EQ(f.slotLexeme[3], static_cast<std::uint32_t>(na));
}

TEST_F(GrammarCoreData, FramedVerbsCarryALexemeCode) {
  // Inflected forms are used instead of infinitives, so the path from a word in a text through its
  // reading to the frame is covered.
  for (const char* form : {"bere", "bojim", "čakam", "rekel"}) {
    std::vector<PrReading> found(50);
    const int n = Collection().LookupWord(to_entity(form).c_str(), found.data(), 50, 0, 0);
    bool framed = false;
    for (int i = 0; i < n; ++i) {
      const auto& r = found[static_cast<std::size_t>(i)];
      PrFrame f;
      // A form can have readings of other words. A negative result means that the entry has no
      // frame, and such a reading is not held to the rule.
      if (Collection().FormFrames(r.entry, &f) < 0) continue;
      framed = true;
      // The relations of a verb are looked up by this code, as the "misliti" check does, so a
      // framed verb with code 0 would have nowhere to carry its needs.
      EXPECT_NE(r.codes[0], 0u) << form;
    }
    // Without this the test would pass on a form that has no framed reading at all, since the loop
    // would then check nothing.
    EXPECT_TRUE(framed) << form;
  }
}

TEST_F(GrammarCoreData, FixedCodesAndValenceClasses) {
  // Slot 12 stands for the slots that hold the placeholder class; the person class is later
  // required to differ from it.
  const auto placeholder = Collection().FixedCode(12);
  EXPECT_NE(placeholder, 0);
  // Covers slots 0 to 98. Zero is the answer for a slot outside the table, as slot 99 shows, so a
  // filled slot has to hold something else.
  for (int i = 0; i < 99; ++i) EXPECT_NE(Collection().FixedCode(i), 0) << i;
  EXPECT_EQ(Collection().FixedCode(99), 0);
  const auto person = Collection().FixedCode(static_cast<int>(kFixedPerson));
  const auto thing = Collection().FixedCode(static_cast<int>(kFixedThing));
  const auto none = Collection().FixedCode(static_cast<int>(kFixedNoArgument));
  // Ties slot number and class name together: both routes must give the same code, or the parser
  // and the lexeme data would mean different classes.
  EXPECT_EQ(static_cast<std::uint32_t>(person), Collection().FindMeaning("oseba"));
  EXPECT_EQ(static_cast<std::uint32_t>(thing), Collection().FindMeaning("neoseba"));
  EXPECT_EQ(static_cast<std::uint32_t>(none), Collection().FindMeaning("brez_argumenta"));
  EXPECT_NE(person, placeholder);
  EXPECT_NE(person, thing);

  // "misliti" asks for a person in role 1: relation 97 to the person class.
  std::vector<PrReading> found(50);
  const int n = Collection().LookupWord("mislim", found.data(), 50, 0, 0);
  ASSERT_GT(n, 0);
  std::uint32_t types[64], codes[64];
  bool person_needed = false;
  for (int r = 0; r < n; ++r) {
    const auto& reading = found[static_cast<std::size_t>(r)];
    // Fills the two arrays in parallel, the type and the target of each relation at the same
    // index, and returns how many there are, with 64 as the limit.
    const int relations = Collection().LexemeCodeLists(reading.codes[0], types, codes, 64);
    for (int i = 0; i < relations; ++i) {
      // 97 is 96 plus role 1, without the weak mark. One reading with this relation is enough, as
      // other readings of the form need not have it.
      person_needed |= types[i] == 97 && codes[i] == static_cast<std::uint32_t>(person);
    }
  }
  EXPECT_TRUE(person_needed);
}

// Negative pronouns and adverbs are the lexemes the parser lists in slots 0-9: each form's
// readings of the word carry the slot's code first.
TEST_F(GrammarCoreData, NegativeWordsFillTheListedSlots) {
  // Two forms of one word share a slot, such as "nihče" and "nikogar" in slot 0, because the code
  // belongs to the lexeme and not to the form.
  const std::pair<const char*, int> cases[] = {{"nihče", 0},   {"nikogar", 0}, {"nič", 1},
                                               {"ničesar", 1}, {"nobene", 2},  {"nikoli", 3},
                                               {"nikjer", 5}};
  for (const auto& [form, slot] : cases) {
    std::vector<PrReading> found(50);
    const int n = Collection().LookupWord(to_entity(form).c_str(), found.data(), 50, 0, 0);
    bool listed = false;
    for (int r = 0; r < n; ++r)
      listed |= found[static_cast<std::size_t>(r)].codes[0] ==
                static_cast<std::uint32_t>(Collection().FixedCode(slot));
    EXPECT_TRUE(listed) << form;
  }
  // If both slots held the same code, the loop above could not tell a word in slot 0 from one in
  // slot 1.
  EXPECT_NE(Collection().FixedCode(0), Collection().FixedCode(1));
}

TEST_F(GrammarCoreData, CommonVerbsHavePresentForms) {
  struct row {
    const char* form;
    const char* lemma;
  };
  // Several of these present forms cannot be derived from the infinitive by swapping the ending,
  // such as "pijem" from "piti" or "morete" from "moči", so they have to come from the data.
  const row cases[] = {{"berem", "brati"}, {"bere", "brati"},      {"berejo", "brati"},
                       {"pijem", "piti"},  {"pije", "piti"},       {"jem", "jesti"},
                       {"je", "jesti"},    {"smem", "smeti"},      {"smemo", "smeti"},
                       {"morete", "moči"}, {"odšteje", "odšteti"}, {"ujemajo", "ujemati"}};
  for (const auto& c : cases) {
    const auto tokens = Tag(c.form);
    ASSERT_FALSE(tokens.empty());
    bool verb = false;
    for (const auto& r : tokens[0].readings) {
      // Any verb reading will do, since a form may belong to several words. The entry is compared
      // by its beginning only, because an entry text can continue after the lemma, as "na (t)"
      // does.
      verb |= r.msd[0] == 'G' && r.entry.rfind(c.lemma, 0) == 0;
    }
    EXPECT_TRUE(verb) << core_data_test::Describe(tokens[0]);
  }
}

}  // namespace
}  // namespace data_compiler
