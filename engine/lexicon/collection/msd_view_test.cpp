/*
 * Checks MsdView against short hand-written MSD strings, with no lexicon or tagger involved. The
 * first test walks a table of readings and compares the part of speech, gender, number, case and
 * animacy, since those letters move with the part of speech. The others cover letters that belong
 * to few parts of speech, and reads outside the string, which must give '\0'.
 */
#include "engine/lexicon/collection/msd_view.hpp"

#include <gtest/gtest.h>

namespace {

struct NominalRow {
  const char* msd;
  PartOfSpeech pos;
  Gender gender;
  Number number;
  Case grammatical_case;
  char animacy;
};

// The core letters sit where the part of speech puts them.
TEST(MsdView, CoreLettersByPartOfSpeech) {
  // The verb row shows the shifted layout: in "Gpdr-mzt------n" the number is letter 6 ('m') and
  // the gender letter 7 ('z'). A property the part of speech lacks is expected as '\0', which
  // differs from the '-' of an unset letter.
  const NominalRow rows[] = {
      {"Sozei---e", PartOfSpeech::noun, Gender::feminine, Number::singular, Case::nominative, '-'},
      {"Somet--ne", PartOfSpeech::noun, Gender::masculine, Number::singular, Case::accusative, 'n'},
      {"Pkomet--d", PartOfSpeech::adjective, Gender::masculine, Number::singular, Case::accusative,
       'd'},
      {"Zp-met---sp-d----e", PartOfSpeech::pronoun, Gender::masculine, Number::singular,
       Case::accusative, 'd'},
      {"Kvmeta---n", PartOfSpeech::numeral, Gender::masculine, Number::singular, Case::accusative,
       'n'},
      {"Gpdr-mzt------n", PartOfSpeech::verb, Gender::feminine, Number::plural,
       static_cast<Case>('\0'), '\0'},
      {"Dpet", PartOfSpeech::preposition, static_cast<Gender>('\0'), static_cast<Number>('\0'),
       Case::accusative, '\0'},
  };
  for (const NominalRow& r : rows) {
    const MsdView m(r.msd);
    EXPECT_EQ(m.part_of_speech(), r.pos) << r.msd;
    EXPECT_EQ(m.gender(), r.gender) << r.msd;
    EXPECT_EQ(m.number(), r.number) << r.msd;
    EXPECT_EQ(m.grammatical_case(), r.grammatical_case) << r.msd;
    EXPECT_EQ(m.animacy(), r.animacy) << r.msd;
  }
}

TEST(MsdView, NamedLetters) {
  const MsdView pronoun("Zop-et--d-s-------e");
  EXPECT_TRUE(pronoun.is(PartOfSpeech::pronoun, 'o'));
  EXPECT_EQ(pronoun.person(), 'p');
  EXPECT_EQ(pronoun.clitic(), 'd');
  EXPECT_EQ(pronoun.pronoun_use(), 's');
  EXPECT_EQ(pronoun.class_letter(), 'e');
  const MsdView verb("Gppste--n-----d");
  EXPECT_EQ(verb.verb_form(), 'p');
  EXPECT_EQ(verb.tense(), 's');
  EXPECT_EQ(verb.person(), 't');
  EXPECT_EQ(verb.negation(), 'n');
  EXPECT_EQ(MsdView("Pkpsei").degree(), 'p');
  EXPECT_EQ(MsdView("Kgmmir").notation(), 'r');
  // A letter that belongs to another part of speech is not read.
  EXPECT_EQ(MsdView("Sozei---e").person(), '\0');
  EXPECT_EQ(MsdView("Sozei---e").clitic(), '\0');
}

// Short strings and null read '\0' past their end, never beyond it.
TEST(MsdView, BoundedByTheStringsEnd) {
  const MsdView shortened("Zo");
  EXPECT_TRUE(shortened.is(PartOfSpeech::pronoun));
  EXPECT_EQ(shortened.letter(3), '\0');
  EXPECT_EQ(shortened.animacy(), '\0');
  EXPECT_EQ(shortened.class_letter(), '\0');
  const MsdView none(nullptr);
  EXPECT_EQ(none.letter(1), '\0');
  EXPECT_FALSE(none.is(PartOfSpeech::noun));
  EXPECT_EQ(MsdView("Sozei---e").letter(0), '\0');
  // The string has 9 letters, so the bound that stops this read is its length.
  EXPECT_EQ(MsdView("Sozei---e").letter(20), '\0');
  // A constexpr view proves that the constructor's length loop and the getters also work at
  // compile time.
  constexpr MsdView compiled("Somei---e");
  static_assert(compiled.gender() == Gender::masculine);
}

}  // namespace
