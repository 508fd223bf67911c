// Tagging a whole text outside the engine: a collection file opened the way engine start-up
// opens one, and a listing of every token of a UTF-8 text with its readings.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/engine_settings.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace tag_tool {

// A collection file read into memory with an MSD table of its own (section 0), the
// preloaded words and the ending table resolved.
class loaded_collection {
 public:
  // Throws std::runtime_error when the file cannot be read or opened as a collection.
  explicit loaded_collection(const std::string& path);
  // Over an image in memory (tests).
  explicit loaded_collection(std::vector<std::uint8_t> image);
  loaded_collection(const loaded_collection&) = delete;
  loaded_collection& operator=(const loaded_collection&) = delete;
  ~loaded_collection();

  PrZbirka0& collection() { return *collection_; }
  lxt::engine_settings& settings() { return *settings_; }

 private:
  void Open();

  std::vector<std::uint8_t> image_;
  std::unique_ptr<lxt::engine_settings> settings_;
  std::unique_ptr<lxt::msd_table> msds_;
  std::unique_ptr<PrPreloadCache> cache_;
  std::unique_ptr<PrZbirka2SLSL> collection_;
};

// One token of a tagged text, its texts in UTF-8.
struct tagged_token {
  struct reading {
    std::string entry;  // the entry's text
    std::string msd;    // 19 letters
    int span = 1;
  };
  int number = 0;  // in its block
  std::string text;
  int kind = 0;
  int type = 0;
  std::vector<reading> readings;
};

// The bytes of a file, or of standard input for "-". Throws std::runtime_error when the file
// cannot be opened.
std::string ReadText(const std::string& path);

// UTF-8 of entity text.
std::string Readable(std::string_view entity_text);

// Tags `utf8` block by block (a block ends at a line feed) and hands every block's entity
// text and its tagged text data to `visit` (an analysis may switch readings off in it).
void TagBlocks(PrZbirka0& collection, std::string_view utf8,
               const std::function<void(const char* text, PrPodatkiBesedila& data)>& visit);

// Tags `utf8` block by block (a block ends at a line feed).
std::vector<tagged_token> TagText(PrZbirka0& collection, std::string_view utf8);

// Tags `utf8` block by block (a block ends at a line feed) and writes every token: its
// number in the block, text, kind and type, then one line per reading with the entry text,
// the MSD, the span and the marker (the MSD's 19th letter). Returns the number of tokens.
long WriteListing(PrZbirka0& collection, std::string_view utf8, std::ostream& out);

}  // namespace tag_tool
