// Turns the analyser's paths into lexicon readings through the tag table and the lemma
// tables.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/data_compiler/att.hpp"
#include "tools/data_compiler/lemma_rules.hpp"
#include "tools/data_compiler/lexicon.hpp"
#include "tools/data_compiler/tag_map.hpp"

namespace data_compiler {

struct import_result {
  std::size_t analyses = 0;  // paths read
  std::size_t dropped = 0;   // by the tag table or a lemma change
  std::size_t readings = 0;  // readings added
  // Tag strings no table row fits, with an example analysis each; the build fails on any.
  std::map<std::string, std::string> unmapped;
  std::vector<std::string> malformed;  // analyses that cannot be parsed
};

struct import_tables {
  tag_map& tags;               // remembers what it mapped
  const lemma_rules& classes;  // lexical letters
  const lemma_rules& changes;  // renames, drops, entry texts
};

import_result import_analyses(const std::vector<att_path>& paths, const import_tables& tables,
                              lexicon& lex);

}  // namespace data_compiler
