// Weekdays before dates: the weekday computed from the date, the reported findings and the
// comma marks left for the word pass.
#include "engine/orthography/rules/dates.hpp"

#include <gtest/gtest.h>

#include <array>

#include "engine/frame/sgml_chars.hpp"
#include "engine/orthography/checker/checker_test_support.hpp"
#include "engine/orthography/rules/pending_marks_test_support.hpp"
#include "vantil/time.hpp"

namespace {

using checker_test::Absent;
using checker_test::Expected;
using checker_test::findings_of;

TEST(WeekdayOf, CountsFromMonday) {
  struct row {
    int day, month, year, weekday;
  };
  const row rows[] = {
      {1, 1, 2024, 0},  {29, 2, 2000, 1},  {1, 3, 1900, 3}, {28, 2, 1900, 2},
      {17, 3, 2010, 2}, {31, 12, 2010, 4}, {1, 1, 2011, 5}, {29, 2, 2024, 3},
      {1, 3, 2024, 4},  {15, 10, 1582, 4}, {1, 1, 1, 0},    {31, 12, 9999, 4},
  };
  for (const row& r : rows) {
    EXPECT_EQ(WeekdayOf(r.day, r.month, r.year), r.weekday)
        << r.day << "." << r.month << "." << r.year;
  }
}

TEST(ValidDate, KnowsMonthLengthsAndLeapYears) {
  struct row {
    int day, month, year;
    bool valid;
  };
  const row rows[] = {
      {29, 2, 2000, true},  {29, 2, 1900, false}, {29, 2, 2024, true}, {29, 2, 2023, false},
      {28, 2, 2023, true},  {31, 4, 2010, false}, {30, 4, 2010, true}, {31, 12, 2010, true},
      {32, 1, 2010, false}, {0, 1, 2010, false},  {1, 0, 2010, false}, {1, 13, 2010, false},
      {1, 1, 0, false},     {1, 1, 1, true},
  };
  for (const row& r : rows) {
    EXPECT_EQ(ValidDate(r.day, r.month, r.year), r.valid)
        << r.day << "." << r.month << "." << r.year;
  }
}

const Expected wrong_weekdays[] = {
    {"V četrtek, 17. marca 2010, smo imeli sestanek.", 77, "četrtek", 1, 8, 1, "sredo"},
    // Month and year ends, 29 February.
    {"V soboto, 31. decembra 2010, smo praznovali.", 77, "soboto", 1, 8, 1, "petek"},
    {"V nedeljo, 1. januarja 2011, smo spali.", 77, "nedeljo", 1, 8, 1, "soboto"},
    {"V torek, 1. decembra 2010, smo šli.", 77, "torek", 1, 8, 1, "sredo"},
    {"V sredo, 29. februarja 2000, smo šli.", 77, "sredo", 1, 8, 1, "torek"},
    {"V torek, 29. februarja 2016, smo šli.", 77, "torek", 1, 8, 1, "ponedeljek"},
    // The suggestion takes the case of the word before the weekday.
    {"Po ponedeljku, 16. marca 2010, smo šli.", 77, "ponedeljku", 1, 8, 1, "torku"},
    {"Do četrtka, 19. marca 2010, bomo delali.", 77, "četrtka", 1, 8, 1, "petka"},
    {"Pred torkom, 17. marca 2010, smo šli.", 77, "torkom", 1, 8, 1, "sredo"},
    {"Torek, 17. marca 2010, je bil lep dan.", 77, "Torek", 1, 8, 1, "Sreda"},
    {"Do vključno četrtka, 19. marca 2010, bomo delali.", 77, "četrtka", 1, 8, 1, "petka"},
    {"Dobimo se v tor., 17. marca 2010, ob petih.", 77, "tor.", 1, 8, 1, "sredo"},
    {"Pridem v sredo, dne 18. marca 2010, zjutraj.", 77, "sredo", 1, 8, 1, "četrtek"},
    // A date in one word.
    {"V četrtek 17.3.2010 smo šli.", 77, "četrtek", 1, 8, 1, "sredo"},
    // A month in the nominative after a preposition.
    {"V sredo, 24. avgust 2011, smo šli.", 152, "avgust", 1, 6, 1, "avgusta"},
};

const Absent right_weekdays[] = {
    {"V sredo, 17. marca 2010, smo imeli sestanek.", 77},
    {"V petek, 31. decembra 2010, smo praznovali.", 77},
    {"V soboto, 1. januarja 2011, smo spali.", 77},
    {"V sredo, 1. decembra 2010, smo šli.", 77},
    {"V torek, 29. februarja 2000, smo šli.", 77},
    {"V ponedeljek, 29. februarja 2016, smo šli.", 77},
    {"Po torku, 16. marca 2010, smo šli.", 77},
    {"Do petka, 19. marca 2010, bomo delali.", 77},
    {"Sreda, 17. marca 2010, je bila lep dan.", 77},
    {"V sredo 17.3.2010 smo šli.", 77},
    {"V sredo, 24. avgusta 2011, smo šli.", 152},
    {"V sredo, 24. avgust 2011, smo šli.", 77},
    {"Sreda, 24. avgust 2011, je bila lepa.", 152},
    // Dates that do not exist have no weekday.
    {"V sredo, 29. februarja 2001, smo šli.", 77},
    {"V četrtek, 29. februarja 2001, smo šli.", 77},
    {"V soboto, 31. aprila 2010, smo šli.", 77},
    {"V petek, 32. decembra 2010, smo šli.", 77},
    {"V petek 31.4.2010 smo šli.", 77},
    // A year that is not four digits is not tested.
    {"V četrtek, 17. marca 210, smo šli.", 77},
};

class WrongWeekday : public checker_test::CoreDataChecker,
                     public testing::WithParamInterface<Expected> {};
TEST_P(WrongWeekday, IsReported) {
  checker_test::expect_finding(GetParam(), findings_of(GetParam()));
}
INSTANTIATE_TEST_SUITE_P(Rows, WrongWeekday, testing::ValuesIn(wrong_weekdays));

class RightWeekday : public checker_test::CoreDataChecker,
                     public testing::WithParamInterface<Absent> {};
TEST_P(RightWeekday, IsNotReported) {
  const auto found = findings_of(GetParam());
  EXPECT_FALSE(checker_test::has_kind(found, GetParam().kind)) << checker_test::describe(found);
}
INSTANTIATE_TEST_SUITE_P(Rows, RightWeekday, testing::ValuesIn(right_weekdays));

class NextSentence : public checker_test::CoreDataChecker {};

// The scan of a sentence reaches into the next one; a date there is reported once, by the
// sentence it is in.
TEST_F(NextSentence, DateIsReportedOnceInItsOwnSentence) {
  for (const char* text : {"Zasedel .V sredo, 24. avgust 2011, smo šli.",
                           "Zasedel je. V četrtek, 17. marca 2010, smo šli."}) {
    const auto found = findings(text);
    int dates = 0;
    for (const auto& f : found) dates += f.kind == 152 || f.kind == 77 ? 1 : 0;
    EXPECT_EQ(dates, 1) << text << "\n" << checker_test::describe(found);
  }
}

class AssumedYear : public checker_test::CoreDataChecker {};

// Without a year the date is read in the current year and the finding is weaker.
TEST_F(AssumedYear, IsTheCurrentOne) {
  std::uint8_t day = 0, month = 0;
  std::int32_t year = 0;
  vantil::date_from_julian_day(static_cast<std::uint32_t>(TodayJulianDay()), day, month, year);
  const int right = WeekdayOf(17, 3, year);
  static constexpr std::array<const char*, 7> accusative = {
      "ponedeljek", "torek", "sredo", "četrtek", "petek", "soboto", "nedeljo"};
  const std::string wrong = accusative.at(static_cast<std::size_t>((right + 3) % 7));
  const std::string text = "V " + wrong + ", 17. marca, smo imeli sestanek.";
  const auto found = findings(text);
  checker_test::expect_finding(
      {text.c_str(), 78, wrong.c_str(), 1, 4, 1, accusative.at(static_cast<std::size_t>(right))},
      found);
  EXPECT_FALSE(checker_test::has_kind(found, 77)) << checker_test::describe(found);

  const std::string right_text =
      "V " + std::string(accusative.at(static_cast<std::size_t>(right))) + ", 17. marca, smo šli.";
  const auto clean = findings(right_text);
  EXPECT_FALSE(checker_test::has_kind(clean, 78)) << checker_test::describe(clean);
}

// In a future clause a day that has already passed this year is next year's.
TEST_F(AssumedYear, IsTheNextOneInAFutureClauseOnceTheDayHasPassed) {
  std::uint8_t day = 0, month = 0;
  std::int32_t year = 0;
  vantil::date_from_julian_day(static_cast<std::uint32_t>(TodayJulianDay()), day, month, year);
  // The 1st of January has passed on every other day of the year.
  const int assumed = day == 1 && month == 1 ? year : year + 1;
  static constexpr std::array<const char*, 7> accusative = {
      "ponedeljek", "torek", "sredo", "četrtek", "petek", "soboto", "nedeljo"};
  const auto on = [&](int y) { return accusative.at(static_cast<std::size_t>(WeekdayOf(1, 1, y))); };
  const std::string text = std::string("Sestanek bo v ") + on(assumed) + ", 1. januarja.";
  const auto clean = findings(text);
  EXPECT_FALSE(checker_test::has_kind(clean, 78)) << text << "\n" << checker_test::describe(clean);
  // A weekday that is right only in the other year is reported with the assumed year's.
  const int other = assumed == year ? year + 1 : year;
  if (WeekdayOf(1, 1, other) == WeekdayOf(1, 1, assumed)) return;
  const std::string wrong = std::string("Sestanek bo v ") + on(other) + ", 1. januarja.";
  checker_test::expect_finding({wrong.c_str(), 78, on(other), 1, 4, 1, on(assumed)},
                               findings(wrong));
}

class DateCommas : public checker_test::CoreDataChecker {};

// Missing commas around a date are left for the word pass as pending kind 61.
TEST_F(DateCommas, AreMarkedWhereMissing) {
  struct row {
    const char* text;
    const char* word;
    int occurrence;
    bool marked;
  };
  const row rows[] = {
      {"Po torku 16. marca 2010 smo šli.", "16.", 1, true},
      {"Po torku 16. marca 2010 smo šli.", "smo", 1, true},
      {"Po torku, 16. marca 2010, smo šli.", "16.", 1, false},
      {"Po torku, 16. marca 2010, smo šli.", "smo", 1, false},
      {"V sredo 17.3.2010 smo šli.", "smo", 1, true},
      {"Danes 17. marca smo šli.", "17.", 1, true},
      {"Danes 17. marca smo šli.", "smo", 1, true},
      {"Danes, 17. marca, smo šli.", "17.", 1, false},
      {"Danes, 17. marca smo šli.", "smo", 1, true},
      {"Jutri 17.3.2010 gremo.", "gremo", 1, true},
      {"Jutri, 17.3.2010, gremo.", "gremo", 1, false},
  };
  // A year of which a parse kept only the bare digits reading: the comma goes after the year,
  // not before it.
  const std::vector<checker_test::MarkingChecker::Mark> digits = {{"2010", 0, "K----a"}};
  const row parsed[] = {
      {"Po torku 16. marca 2010 smo šli.", "2010", 1, false},
      {"Po torku 16. marca 2010 smo šli.", "smo", 1, true},
      {"Po torku, 16. marca 2010, smo šli.", "2010", 1, false},
  };
  for (const row& r : parsed) {
    const auto words = marks_test::marks_of(r.text, digits);
    EXPECT_EQ(marks_test::marked(words, r.word, 61, r.occurrence), r.marked)
        << r.text << " / " << r.word << " (digits reading)\n"
        << marks_test::dump(words);
  }
  for (const row& r : rows) {
    const auto words = marks_test::marks_of(r.text);
    EXPECT_EQ(marks_test::marked(words, r.word, 61, r.occurrence), r.marked)
        << r.text << " / " << r.word << "\n"
        << marks_test::dump(words);
  }
}

}  // namespace
