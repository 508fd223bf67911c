// veskal-tag [--collection FILE] FILE
// Tags a UTF-8 text file ("-" reads standard input) block by block and prints every token
// with its readings: entry text, MSD, span and marker.
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platx/paths.hpp"
#include "tools/tag/tag_listing.hpp"

namespace {

int usage() {
  std::cerr << "usage: veskal-tag [--collection FILE] FILE\n"
               "  Tags a UTF-8 text file (- reads standard input) and prints every token with\n"
               "  its readings: entry text, MSD, span and marker. The collection defaults to\n"
               "  PRSLSL.MPZ in the default collection folder.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string collection_path = (platx::paths::default_collection_dir() / "PRSLSL.MPZ").string();
    std::string path;
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      if (arg == "--collection" && i + 1 < argc) {
        collection_path = argv[++i];
      } else if (path.empty() && (arg == "-" || !arg.starts_with("-"))) {
        path = arg;
      } else {
        return usage();
      }
    }
    if (path.empty()) return usage();
    tag_tool::loaded_collection lexicon(collection_path);
    tag_tool::WriteListing(lexicon.collection(), tag_tool::ReadText(path), std::cout);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "veskal-tag: " << e.what() << "\n";
    return 1;
  }
}
