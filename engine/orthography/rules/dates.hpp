#pragma once
// Weekdays written before dates: the weekday of the date is computed and a weekday that does
// not match it is reported with the right one; a month in the nominative after a preposition
// and the missing commas around such dates are marked as well.
#include "engine/orthography/checker/rule_family.hpp"

// Day of the week of a proleptic Gregorian date: 0 Monday to 6 Sunday.
int WeekdayOf(int day, int month, int year);
// Whether day.month.year is a date of the proleptic Gregorian calendar from year 1 on.
bool ValidDate(int day, int month, int year);

class BlockView;

// A weekday (in the case its preposition asks for, or abbreviated) before a date.
void CheckWeekdayDates(BlockView& view, const CheckBlock& block, int segment);
// "danes", "jutri", "pojutrišnjem" before a date: the commas around the date.
void CheckRelativeDays(BlockView& view, const CheckBlock& block);
