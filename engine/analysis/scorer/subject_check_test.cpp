/*
 * Runs the scorer's subject check on short clause strings, each paired with a verb candidate, and
 * compares the string and the score afterwards. One string serves as both the writable buffer and
 * the text to read, so an edit made by one call is seen by the next. The tests cover a node that
 * agrees, strings that must stay untouched, and nodes whose open letters are filled from the verb.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/core/analysis_test_support.hpp"
#include "engine/analysis/scorer/scorer.hpp"

namespace {

struct SubjectCheck : testing::Test {
  lxt::engine_settings settings;
  analysis_test::counting_collection collection{&settings};
  PrAnalizaSL analysis{&collection};
  PrAnalizaOcenjevalnik scorer{&analysis};

  // The gender is a number standing for a set, while number and person are letters. Element 2 of
  // the agreement keeps its default.
  ClauseCandidate Verb(char gender_set, char number, char person) {
    ClauseCandidate c;
    c.agreement[0] = gender_set;
    c.agreement[1] = number;
    c.agreement[3] = person;
    return c;
  }
};

TEST_F(SubjectCheck, MarksAnAgreeingNodeOnce) {
  std::string s = "(-STAv:(-PR4:(-OSZnmmp:[2])))";
  ClauseCandidate c = Verb(1, 'm', 'p');
  std::int64_t score = 0;
  EXPECT_EQ(scorer.CheckSubject(s.data(), &c, s.c_str(), &score, 1), 0);
  // The mark is the separator after the node's letters, changed from ":" to ";". The second call
  // meets ";" and charges nothing more.
  EXPECT_EQ(s, "(-STAv:(-PR4:(-OSZnmmp;[2])))");
  EXPECT_EQ(score, -200000);
  EXPECT_EQ(scorer.CheckSubject(s.data(), &c, s.c_str(), &score, 1), 0);
  EXPECT_EQ(score, -200000);
}

TEST_F(SubjectCheck, LeavesWhatDoesNotAgreeOrBelongsToTheSubject) {
  struct row {
    const char* string;
    ClauseCandidate candidate;
  } rows[] = {
      {"(-STAv:(-PR4:(-OSZnmmt:[2])))", Verb(1, 'm', 'p')},  // another person
      {"(-STAv:(-PR4:(-OSZndmp:[2])))", Verb(1, 'm', 'p')},  // another number
      {"(-STAv:(-PR4:(-OSZnmzp:[2])))", Verb(1, 'm', 'p')},  // another gender
      {"(-STAv:(-OSB:(-OSZnmmp:[2])))", Verb(1, 'm', 'p')},  // inside the subject
      {"(-STAv:(-PR4:[2]))", Verb(1, 'm', 'p')},             // no agreement node
  };
  for (row& r : rows) {
    std::string s = r.string;
    std::int64_t score = 0;
    EXPECT_EQ(scorer.CheckSubject(s.data(), &r.candidate, s.c_str(), &score, 1), 0);
    EXPECT_EQ(s, r.string);
    EXPECT_EQ(score, 0);
  }
}

TEST_F(SubjectCheck, TakingNodesReceiveTheVerbsFeatures) {
  struct row {
    char gender_set;
    const char* expected;
  } rows[] = {{5, "(-STAv:(-PR4:(-OSZpeBt:[2])))"},
              {7, "(-STAv:(-PR4:(-OSZpe-t:[2])))"},
              {0, "(-STAv:(-PR4:(-OSZpe-t:[2])))"}};
  for (const row& r : rows) {
    // The open letters are number and gender; the person already matches the verb.
    std::string s = "(-STAv:(-PR4:(-OSZp--t:[2])))";
    ClauseCandidate c = Verb(r.gender_set, 'e', 't');
    c.openingCode = 1;
    std::int64_t score = 0;
    scorer.CheckSubject(s.data(), &c, s.c_str(), &score, 1);
    // Number "e" is copied in each row. Set 5 gives the gender letter "B", while 7 and 0 leave it
    // open as "-".
    EXPECT_EQ(s, r.expected);
    EXPECT_EQ(score, -600000000);  // an opened clause without any subject
  }
}

}  // namespace
