/*
 * Tests the MSD table and the two ways of comparing MSD strings. The table tests fix the code
 * arithmetic (20 bytes a string, 20999 strings at most), the behaviour when full, the serialised
 * form and the rule that search hints may speed up a search but never change its result. Two tests
 * intern from several threads and compare the codes after joining. The rest cover matching with
 * "?", unification with variables and markers, the shared table and the lookup through a
 * collection.
 */
#include "engine/lexicon/collection/msd.hpp"

#include "engine/lexicon/collection/collection.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace lxt {
namespace {

// Also cuts: a longer string loses what follows letter 19.
std::string pad(std::string s) {
  s.resize(msd_letters, '-');
  return s;
}

// Serialised table of `n` distinct strings, each with the given marker.
std::vector<char> entries(std::size_t n, char marker = '-') {
  // String i ends up at offset 20 * i once loaded, so "S20997" has code 419940. The extra NUL at
  // the end is the empty entry that closes the list.
  std::vector<char> out;
  for (std::size_t i = 0; i < n; ++i) {
    std::string s = pad("S" + std::to_string(i));
    s[msd_marker] = marker;
    out.insert(out.end(), s.begin(), s.end());
    out.push_back('\0');
  }
  out.push_back('\0');
  return out;
}

TEST(MsdTable, InterningPadsCutsAndReturnsTheSameCodeAgain) {
  struct Case {
    std::string_view text;
    std::string stored;
  } cases[] = {
      {"Psomein", "Psomein------------"},
      {"Sozei---e-----------xyzzy", "Sozei---e----------"},  // 25 letters: first 19 kept
      {"", "-------------------"},
      {std::string_view("Gp\0vs", 5), pad("Gp")},  // the text ends at a NUL
  };
  msd_table table;
  // Two sets of hints stand for two collections that use one table.
  msd_search_hints first, second;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    auto code = table.intern(c.text, first);
    ASSERT_TRUE(code);
    EXPECT_EQ(table.string(*code), c.stored);
    EXPECT_EQ(table.intern(c.text, first), code);
    EXPECT_EQ(table.intern(c.text, second), code) << "another collection";
    EXPECT_EQ(table.intern(c.stored, second), code);
  }
  // The stored strings all differ, so one entry per case means that the repeated calls added
  // nothing.
  EXPECT_EQ(table.size(), std::size(cases));
}

TEST(MsdTable, CodesAreByteOffsetsInOrderOfArrival) {
  msd_table table;
  EXPECT_EQ(table.intern("Somei---e"), 0u);
  EXPECT_EQ(table.intern("Sommr---m"), 20u);
  EXPECT_EQ(table.intern("Rro"), 40u);
  EXPECT_EQ(table.intern("Sommr---m"), 20u);
}

TEST(MsdTable, StringIgnoresTheHighBitsAndFallsBackToTheFirstEntry) {
  msd_table table;
  table.intern("Psomein");
  // A second entry, so that its code is not 0 and a wrong fall back to the first entry would give
  // a different string.
  const msd_code code = *table.intern("Gppste--n-----d");
  EXPECT_STREQ(table.string(code | msd_switched_off), table.string(code));
  EXPECT_STREQ(table.string(code | 0x40000000u), table.string(code));
  // The capacity itself is the first offset out of range, and the next check uses the largest
  // offset the mask lets through.
  EXPECT_STREQ(table.string(msd_table_capacity), pad("Psomein").c_str());
  EXPECT_STREQ(table.string(0x3fffffffu), pad("Psomein").c_str());
  EXPECT_TRUE(msd_is_switched_off(code | msd_switched_off));
  EXPECT_FALSE(msd_is_switched_off(code));
}

TEST(MsdTable, EmptyTableNeverGivesNull) {
  msd_table table;
  ASSERT_NE(table.string(0), nullptr);
  EXPECT_STREQ(table.string(0), "");
  // The last byte of the array, which must still read as a NUL.
  EXPECT_STREQ(table.string(419999), "");
  EXPECT_EQ(table.size(), 0u);
}

TEST(MsdTable, RefusesToGrowPastItsCapacity) {
  msd_table table;
  // Leaves one free slot: 20998 strings end at 419960, which becomes the next code.
  ASSERT_TRUE(table.load(entries(msd_table_max_strings - 1)));
  EXPECT_EQ(table.intern("Kg---a"), 419960u) << "the largest code that can be added";
  EXPECT_EQ(table.size(), msd_table_max_strings);

  EXPECT_EQ(table.intern("Kg-e-a"), std::nullopt);
  // Asked twice to show that a refused string leaves nothing behind that a second search could
  // find.
  EXPECT_EQ(table.intern("Kg-e-a"), std::nullopt);
  EXPECT_EQ(table.size(), msd_table_max_strings);
  // Strings already in a full table are still found.
  EXPECT_EQ(table.intern("Kg---a"), 419960u);
  EXPECT_EQ(table.intern("S0"), 0u);
  EXPECT_EQ(table.intern("S20997"), 419940u);
}

TEST(MsdTable, LoadKeepsWhatFitsAndReportsTheRest) {
  msd_table table;
  EXPECT_FALSE(table.load(entries(msd_table_max_strings + 5)));
  EXPECT_EQ(table.size(), msd_table_max_strings);
  EXPECT_EQ(table.intern("Xnew"), std::nullopt);
  // The last string kept is number 20998, at 20 * 20998 = 419960.
  EXPECT_STREQ(table.string(419960), pad("S20998").c_str());
}

TEST(MsdTable, LoadEndsEveryEntryWithANul) {
  // Two entries of 20 bytes with no NUL between them, then one closing NUL. Unless load() ends the
  // entries itself, string(0) would run on into the second.
  std::vector<char> bytes(2 * msd_entry_size + 1, 'Q');  // no terminators at all
  bytes[msd_entry_size] = 'R';
  bytes.back() = '\0';
  msd_table table;
  ASSERT_TRUE(table.load(bytes));
  EXPECT_EQ(table.size(), 2u);
  EXPECT_STREQ(table.string(0), std::string(msd_letters, 'Q').c_str());
  EXPECT_STREQ(table.string(20), ("R" + std::string(msd_letters - 1, 'Q')).c_str());
}

TEST(MsdTable, SerialiseLoadRoundTrip) {
  msd_table table;
  for (auto s : {"Psomein", "Sozei---e", "Gpvsdm--------n", "Oar---------------p"}) table.intern(s);
  const auto bytes = table.serialise();
  EXPECT_EQ(bytes.size(), 4 * msd_entry_size + 1);

  msd_table copy;
  // Earlier content, to show that load() replaces and does not append. "Zzz" is gone afterwards
  // and is added as the fifth string, at 80.
  copy.intern("Zzz");
  ASSERT_TRUE(copy.load(bytes));
  EXPECT_EQ(copy.serialise(), bytes);
  EXPECT_EQ(copy.intern("Gpvsdm--------n"), 40u);
  EXPECT_EQ(copy.intern("Zzz"), 80u) << "load replaces the content";
}

TEST(MsdTable, ResetHoldsTheSingleEmptyMsdAndClearEmpties) {
  msd_table table;
  table.intern("Psomein");
  table.intern("Rro");
  table.reset();
  EXPECT_EQ(table.size(), 1u);
  EXPECT_STREQ(table.string(0), "-------------------");
  // The string of dashes takes slot 0 after reset(), so the next code is 20; after clear() it is
  // 0.
  EXPECT_EQ(table.intern("Rro"), 20u);
  table.clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.intern("Rro"), 0u);
}

TEST(MsdTable, MarkerSearchHintsNeverHideAnEntry) {
  // Both entries carry "Y"; the first sits at offset 0.
  msd_table table;
  std::string first = pad("Sa"), second = pad("Sb");
  first[msd_marker] = second[msd_marker] = 'Y';
  ASSERT_EQ(table.intern(first), 0u);
  ASSERT_EQ(table.intern(second), 20u);

  msd_search_hints hints;
  // The search for the second string passes the first, which has the same marker. The hint must
  // become 0 and not 20, or the next search would start behind `first` and add it again.
  EXPECT_EQ(table.intern(second, hints), 20u);
  EXPECT_EQ(table.intern(first, hints), 0u);
  EXPECT_EQ(table.size(), 2u);
}

TEST(MsdTable, HintsFollowAppendsByOthersAndTableChanges) {
  msd_table table;
  table.intern("Somei---e");
  msd_search_hints mine, theirs;
  std::string y = pad("Pkomei"), y2 = pad("Pkomer"), upper = pad("Sim");
  y[msd_marker] = y2[msd_marker] = 'y';
  upper[msd_marker] = 'Y';
  EXPECT_EQ(table.intern(y, mine), 20u);
  EXPECT_EQ(table.intern(upper, theirs), 40u);
  EXPECT_EQ(table.intern(y2, theirs), 60u);
  // The hint in `mine` still says 20. The search has to go on from there to reach the string that
  // `theirs` added at 60.
  EXPECT_EQ(table.intern(y2, mine), 60u);
  EXPECT_EQ(table.intern(upper, mine), 40u);

  // Hints learnt from one table content do not steer searches in another.
  msd_table other;
  // The same strings in another order: `upper` is now at 0, while `mine` has seen it at 40 in the
  // first table. Using that offset here would miss it and append a copy.
  other.intern(upper);
  other.intern(y2);
  EXPECT_EQ(other.intern(y2, mine), 20u);
  EXPECT_EQ(other.intern(upper, mine), 0u);
  // The content changes under the same table object, and y2 moves from 60 to 20.
  table.load(other.serialise());
  EXPECT_EQ(table.intern(y2, mine), 20u);
  EXPECT_EQ(table.size(), 2u);
}

TEST(MsdTable, ThreadsInterningTogetherGetOneCodePerString) {
  std::vector<std::string> texts;
  for (int i = 0; i < 400; ++i) {
    std::string s = pad("G" + std::to_string(i));
    // Half of the strings carry y or Y, so hints are in use while other threads append.
    s[msd_marker] = "-yYn"[i % 4];
    texts.push_back(s);
  }
  msd_table table;
  constexpr int thread_count = 8;
  // Sized before the threads start. Each thread writes to its own map, so the maps need no lock.
  std::vector<std::map<std::string, msd_code>> seen(thread_count);
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&, t] {
      std::vector<std::string> order = texts;
      // A different order per thread makes them race to add the same strings. The fixed seeds keep
      // the orders the same from run to run.
      std::shuffle(order.begin(), order.end(), std::mt19937(t));
      msd_search_hints hints;
      for (const auto& s : order) {
        const auto code = table.intern(s, hints);
        // A thread that fails just stops. Its map stays short, or lacks nothing but the later
        // strings, and the size check after joining reports it.
        if (!code) return;
        seen[t][s] = *code;
        // Handed-out codes are readable without the lock while others append.
        if (table.string(*code) != s) return;
      }
    });
  }
  for (auto& th : threads) th.join();

  EXPECT_EQ(table.size(), texts.size());
  for (int t = 0; t < thread_count; ++t) {
    ASSERT_EQ(seen[t].size(), texts.size()) << "thread " << t;
    EXPECT_EQ(seen[t], seen[0]) << "thread " << t;
  }
  for (const auto& [s, code] : seen[0]) EXPECT_EQ(table.string(code), s);
}

TEST(MsdTable, ThreadsRacingForTheLastSlotsAgree) {
  msd_table table;
  // Leaves 10 free slots for 40 strings, so 30 of them must be refused.
  ASSERT_TRUE(table.load(entries(msd_table_max_strings - 10)));
  std::vector<std::string> texts;
  for (int i = 0; i < 40; ++i) texts.push_back(pad("V" + std::to_string(i)));

  constexpr int thread_count = 6;
  std::vector<std::map<std::string, std::optional<msd_code>>> seen(thread_count);
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t) {
    threads.emplace_back([&, t] {
      std::vector<std::string> order = texts;
      std::shuffle(order.begin(), order.end(), std::mt19937(100 + t));
      msd_search_hints hints;
      // Refusals are stored as well. A thread may be refused a string only when the table is full,
      // and from then on the result for that string cannot change.
      for (const auto& s : order) seen[t][s] = table.intern(s, hints);
    });
  }
  for (auto& th : threads) th.join();

  EXPECT_EQ(table.size(), msd_table_max_strings);
  std::vector<msd_code> added;
  for (const auto& s : texts) {
    // The table is full by now, so this call adds nothing and gives a code just for the strings
    // that got in.
    if (auto code = table.intern(s)) added.push_back(*code);
    // Every thread that got a code for s got this one.
    for (int t = 0; t < thread_count; ++t) {
      if (seen[t][s]) {
        EXPECT_EQ(seen[t][s], table.intern(s)) << s;
      }
    }
  }
  std::sort(added.begin(), added.end());
  ASSERT_EQ(added.size(), 10u);
  // 20989 strings were loaded, so the first new code is 20989 * 20 = 419780. Ten codes up to
  // 419960 with no repeat fill the free slots exactly.
  EXPECT_EQ(added.front(), 419780u);
  EXPECT_EQ(added.back(), 419960u);
  EXPECT_EQ(std::adjacent_find(added.begin(), added.end()), added.end());
}

TEST(MsdMatches, ComparesLetterByLetterWithQuestionMarks) {
  struct Case {
    std::string a, b;
    bool match;
  } cases[] = {
      {pad("Ps??ein"), pad("Psomein"), true},
      {pad("Psomein"), pad("Ps??ein"), true},
      {pad("G"), pad("S"), false},
      {pad("Psomein"), pad("Psomeid"), false},
      {"Pso", "Psomein", false},  // the second must end with the first
      {"Psomein", "Pso", false},
      {"Ps?", "Ps", false},
      {"", "", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(msd_matches(c.a.c_str(), c.b.c_str()), c.match) << c.a << " / " << c.b;

  msd_table table;
  const auto t = *table.intern("Ps??ein");
  // The bit for a switched-off reading is part of the code and must not affect the comparison.
  EXPECT_TRUE(table.matches(t, *table.intern("Psomein") | msd_switched_off));
  EXPECT_FALSE(table.matches(*table.intern("G"), *table.intern("S")));
}

TEST(UnifyMsd, BindsDigitVariablesAcrossReadings) {
  msd_variables v;
  // Variable 1 stands at letter 2. The first reading binds it to s, the second agrees, and
  // "Pvomdi" brings v and fails.
  const std::string t = pad("P1");
  EXPECT_TRUE(unify_msd(pad("Psomein").c_str(), t.c_str(), v));
  EXPECT_EQ(v.slot[1], 's');
  EXPECT_TRUE(unify_msd(pad("Psometn").c_str(), t.c_str(), v));
  const msd_variables before = v;
  EXPECT_FALSE(unify_msd(pad("Pvomdi").c_str(), t.c_str(), v));
  EXPECT_EQ(v, before) << "a failed match leaves the variables as they were";
}

TEST(UnifyMsd, LetterRules) {
  struct Case {
    std::string reading, templ;
    bool match;
    std::string bound;  // slots 0-9 afterwards
  } cases[] = {
      {"Sozei---e", "Soz01---2", true, "eie-------"},
      {"Sozei---e", "Som01---2", false, "----------"},
      {"S-mei---e", "Som01---2", true, "eie-------"},  // "-" in the reading meets any letter
      {"So-ei---e", "So0", true, "----------"},        // "-" binds nothing
      {"Sozei---e", "S??ei", true, "----------"},
      {"Sozei---e", "S0z0", false, "----------"},  // one variable, two letters
      {"Szzzi---e", "S0z0", true, "z---------"},
      {"Sozei", "S------------------x", false, "----------"},  // a 20th template letter
      {"Psomein", "P1", true, "-s--------"},                   // short strings read as padded
  };
  // For "Sozei---e" against "Soz01---2" the digits stand at letters 4, 5 and 9, so slots 0 to 2
  // become e, i, e. The variables are new for each case, and the failing cases expect them all
  // unbound, even where a digit was bound before the mismatch.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reading + " ~ " + c.templ);
    msd_variables v;
    EXPECT_EQ(unify_msd(c.reading.c_str(), c.templ.c_str(), v), c.match);
    EXPECT_EQ(std::string(v.slot.begin(), v.slot.begin() + 10), c.bound);
  }
}

TEST(UnifyMsd, MarkerRules) {
  struct Case {
    char bound;   // marker slot before, "-" unbound
    char marker;  // letter 19 of the reading
    bool match;
    char after;
  } cases[] = {
      {'-', '-', true, '-'},  {'-', 'x', true, '-'},  {'n', 'c', true, 'n'},  // not marker letters
      {'-', 'n', true, 'n'},  {'-', 'y', true, 'y'},  {'-', 'A', false, '-'},
      {'n', 's', true, 's'},  {'n', 'A', false, 'n'}, {'n', 'y', false, 'n'},
      {'n', 'Y', false, 'n'}, {'y', 'n', false, 'y'}, {'Y', 'Y', false, 'Y'},
  };
  // The template has "-" at letter 19, which accepts any letter there, so the outcome depends on
  // the marker rules alone.
  const std::string templ = pad("S");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.bound) + " then " + c.marker);
    msd_variables v;
    // Set by hand to stand for a marker bound by an earlier reading.
    v.slot[msd_variables::marker_slot] = c.bound;
    std::string reading = pad("Somei---e");
    reading[msd_marker] = c.marker;
    EXPECT_EQ(unify_msd(reading.c_str(), templ.c_str(), v), c.match);
    EXPECT_EQ(v.slot[msd_variables::marker_slot], c.after);
  }
}

TEST(SharedMsdTable, IsOneObjectForTheProcess) {
  EXPECT_EQ(&shared_msd_table(), &shared_msd_table());
  msd_code code = 0;
  // Interned on another thread and found again here, so the table is not one per thread. Joining
  // first makes `code` ready to read.
  std::thread([&] { code = *shared_msd_table().intern("Is"); }).join();
  EXPECT_EQ(shared_msd_table().intern(pad("Is")), code);
}

TEST(MsdString, GivesTheCollectionsStringOrThrows) {
  engine_settings settings;
  // The folder does not exist, yet the collection can still turn a string into a code and back.
  settings.collection_folder = "/nonexistent/";
  PrZbirka2SLSL collection(&settings, nullptr, 0, nullptr, nullptr);
  const msd_code code = collection.MsdCode("Sozei---e");
  // The switched-off bit in the code does not change the string.
  EXPECT_STREQ(msd_string(&collection, code | msd_switched_off), pad("Sozei---e").c_str());
  try {
    msd_string(nullptr, code);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "unknown MSD code");
  }
}

}  // namespace
}  // namespace lxt
