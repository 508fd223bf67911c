// Paths of a finite-state analyser printed in AT&T text form (one transducer per section,
// sections separated by "--"): every path of an acyclic section gives its surface form and
// its analysis. Cyclic sections (numbers and punctuation) are skipped.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace data_compiler {

struct att_path {
  std::string form;      // input side, UTF-8
  std::string analysis;  // output side: lemma, tags in angle brackets, "+" between parts
  int section = 0;
};

struct att_result {
  std::vector<att_path> paths;
  std::vector<int> skipped_sections;  // cyclic sections
  int sections = 0;
};

// Throws std::runtime_error for a line that is neither an arc, a final state nor "--".
att_result read_att_paths(std::istream& in);

}  // namespace data_compiler
