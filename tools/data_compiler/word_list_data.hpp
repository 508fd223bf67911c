// The word list's content: words in lower case go to the primary list, words correct only
// with a capital initial (or in capitals) to the secondary list, words the list's 7-bit
// letters cannot hold to the embedded supplementary list, abbreviations without their period.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tools/wordlist_writer/word_list_writer.hpp"

namespace data_compiler {

struct word_list_counts {
  std::size_t primary = 0, secondary = 0, supplementary = 0, skipped = 0;
};

// words: UTF-8 word forms as written; abbreviations: with their period.
lxt::writer::word_list_source word_list_content(const std::set<std::string>& words,
                                                const std::vector<std::string>& abbreviations,
                                                word_list_counts& counts);

}  // namespace data_compiler
