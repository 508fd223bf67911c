#pragma once
// Builds the thesaurus file "MSTH3SL.LEX" from entries with their meanings.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lxt::writer {

struct thesaurus_meaning {
  char category = '0';             // the digit that opens the meaning ("0"-"3", "6"-"9")
  std::string headword;            // UTF-8
  std::vector<std::string> terms;  // UTF-8; spaces inside a term are kept as "_"
};

struct thesaurus_entry {
  std::string headword;  // UTF-8
  int group = 0;         // ending-rule group of the word (0: none)
  std::vector<thesaurus_meaning> meanings;
};

struct thesaurus_source {
  std::vector<thesaurus_entry> entries;
  // Ending rules, UTF-8: groups separated by "/", rules "suffix:replacement" separated by
  // spaces; "$" is added at the end.
  std::string cross_references;
  int bucket_size = 4;       // entries a trie leaf may share
  bool share_terms = true;   // repeated terms become references to one shared copy
  int short_references = 8;  // the most frequent shared terms get one-byte references
};

struct thesaurus_image {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> skipped;  // headwords that repeat an earlier one
};

thesaurus_image build_thesaurus(const thesaurus_source& source);
// Throws std::runtime_error when the file cannot be written.
thesaurus_image write_thesaurus(const std::filesystem::path& path, const thesaurus_source& source);

// The windows-1250 bytes of a UTF-8 text ("?" for what windows-1250 lacks).
std::string utf8_to_cp1250(const std::string& utf8);

}  // namespace lxt::writer
