/*
 * Checks strings tables at three levels: parsing, argument substitution and loading from disk. The
 * first two pass text straight in and need no files. The last builds a small resource tree in the
 * temporary folder and steers the loader to it through environment variables.
 */
#include "platx/strings_table.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The malformed line sits between good ones, so finding "C" shows that parsing picks up again
// after the next semicolon.
TEST(StringsTable, ParsesEntriesEscapesAndComments) {
  auto t = platx::strings_table::from_text(
      "/* header */\n"
      "\"A\" = \"prvi %s\";\n"
      "// line comment\n"
      "\"B\"=\"z \\\"narekovaji\\\" in\\nvrstica\";\n"
      "\"broken\" \"no equals\";\n"
      "\"C\" = \"šč\";\n");
  EXPECT_EQ(t.lookup("A"), "prvi %s");
  EXPECT_EQ(t.lookup("B"), "z \"narekovaji\" in\nvrstica");
  EXPECT_EQ(t.lookup("C"), "šč");
  // A skipped entry acts like an absent one: the lookup hands back the key.
  EXPECT_EQ(t.lookup("broken"), "broken");
  EXPECT_EQ(t.lookup("MISSING_KEY"), "MISSING_KEY");
}

// Each row gets the same two arguments, "one" and "two". Sequences that are not placeholders, such
// as "%d" or a final "%", must come through untouched, and "%9$s" asks for a ninth argument that
// does not exist.
TEST(StringsTable, FormatsSequentialAndPositionalArguments) {
  struct row {
    const char* text;
    const char* want;
  } rows[] = {
      {"%s: %s", "one: two"},
      {"%2$s before %1$s", "two before one"},
      {"%@ and %@", "one and two"},
      {"100%% %s", "100% one"},
      {"%s %s %s", "one two "},  // a missing argument is empty
      {"%d stays", "%d stays"},
      {"trailing %", "trailing %"},
      {"%9$s", ""},
  };
  for (const row& r : rows)
    EXPECT_EQ(platx::format_localized(r.text, {"one", "two"}), r.want) << r.text;
}

TEST(StringsTable, LoadsTheProcessLanguageThenEnglish) {
  // The process id keeps test runs going on at the same time out of each other's folders.
  fs::path root = fs::temp_directory_path() / ("platx_strings_" + std::to_string(::getpid()));
  fs::create_directories(root / "usr/share/veskal/Prog/en.lproj");
  fs::create_directories(root / "usr/share/veskal/Prog/sl.lproj");
  std::ofstream(root / "usr/share/veskal/Prog/en.lproj/T.strings") << "\"K\" = \"english\";\n";
  std::ofstream(root / "usr/share/veskal/Prog/sl.lproj/T.strings") << "\"K\" = \"slovensko\";\n";
  ::setenv("VESKAL_ROOT", root.c_str(), 1);
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::setenv("LANG", "sl_SI.UTF-8", 1);
  // LC_ALL and LC_MESSAGES are unset above because either would take precedence over LANG.
  EXPECT_EQ(platx::strings_table("Prog", "T").lookup("K"), "slovensko");
  ::setenv("LANG", "de_DE.UTF-8", 1);
  // There is no German folder, so the loader moves on to the English file.
  EXPECT_EQ(platx::strings_table("Prog", "T").lookup("K"), "english");
  // No language has this table, and the result is an empty table, not an error.
  EXPECT_TRUE(platx::strings_table("Prog", "Other").empty());
  ::unsetenv("LANG");
  ::unsetenv("VESKAL_ROOT");
  fs::remove_all(root);
}

}  // namespace
