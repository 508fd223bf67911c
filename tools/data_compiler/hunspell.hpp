// A hunspell dictionary (".aff" with prefix and suffix rules, ".dic" with stems and their
// flags) expanded to its word forms.
#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace data_compiler {

struct hunspell_entry {
  std::string stem;                // UTF-8
  std::vector<std::string> forms;  // the stem and every form its flags make, UTF-8
};

struct hunspell_dictionary {
  std::vector<hunspell_entry> entries;
  std::vector<std::string> forms;  // every distinct form, sorted
};

// Reads and expands a dictionary; the affix file's SET names the character set (UTF-8 or
// ISO8859-2). Throws std::runtime_error when a file cannot be read or a rule is malformed.
hunspell_dictionary read_hunspell(std::istream& aff, std::istream& dic);
hunspell_dictionary read_hunspell(const std::filesystem::path& aff,
                                  const std::filesystem::path& dic);

}  // namespace data_compiler
