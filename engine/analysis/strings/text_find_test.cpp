// The node-text search against string_view::find and strstr, on texts where the letter the
// search goes by repeats, sits at either end, or lies past a NUL.
#include "engine/analysis/strings/text_find.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/analysis/strings/analysis_strings.hpp"

namespace {

struct find_case {
  std::string text;
  std::string part;
};

const find_case find_cases[] = {
    {"(-SFR:(-DSF:(-JED:(-SAZe", "(-POK"},
    {"(-POK:(-SFR", "(-POK"},
    {"(-SFR:(-POK", "(-POK"},
    {"(-PO(-POK", "(-POK"},
    {"K(-POK", "(-POK"},
    {"(-VPRa,(-VPRv", "VPR"},
    {"VP", "VPR"},
    {"(-LOCz,(-LOCzv", "(-LOCzv"},
    {"(-PDx(-PDO", "(-PDO"},
    {"abc", ""},
    {"", "a"},
    {"((((", "(("},
};

TEST(TextFind, AnswersAsStringViewFind) {
  for (const find_case& f : find_cases)
    EXPECT_EQ(analysis::Find(f.text, f.part), std::string_view(f.text).find(f.part))
        << f.text << " / " << f.part;
}

// The NUL-terminated search on the same texts, cut short by a NUL anywhere.
TEST(TextFind, CStringAnswerStopsAtNul) {
  for (const find_case& f : find_cases) {
    if (f.part.empty()) continue;
    for (std::size_t nul = 0; nul <= f.text.size(); ++nul) {
      std::string text = f.text;
      if (nul < text.size()) text[nul] = '\0';
      EXPECT_EQ(HasText(text.c_str(), f.part),
                std::strstr(text.c_str(), f.part.c_str()) != nullptr)
          << f.text << " / " << f.part << " NUL at " << nul;
    }
  }
}

}  // namespace
