// veskal-phrases [--collection FILE] [--coverage | --clauses | --segments] FILE
// Analyses a UTF-8 text file ("-" reads standard input) up to the phrase search and prints,
// per sentence, its tokens, its phrase records (label, first token + span, agreement and
// descriptor letters, level flag, opener, words) and its chart items with their nodes. With
// --coverage it prints only how many word tokens at least one phrase record covers, how many
// lie inside a chart item of two or more tokens, and how many chart items span each number of
// tokens and stand under each head label and category code. With --clauses it prints each
// sentence's segments and the clause results clause typing filed, with their spans, scores and
// analysis texts. With --segments it prints each sentence's segments, each marked "clause" when
// one typed clause spans it exactly, and the shares of such segments.
#include <iostream>
#include <string>

#include "platx/paths.hpp"
#include "tools/phrases/phrase_listing.hpp"

namespace {

int usage() {
  std::cerr
      << "usage: veskal-phrases [--collection FILE] [--coverage | --clauses | --segments] FILE\n"
         "  Prints the phrase records and chart items of every sentence of a UTF-8 text\n"
         "  (- reads standard input). The collection, with its compiled word groups,\n"
         "  defaults to PRSLSL.MPZ in the default collection folder. --coverage prints\n"
         "  only the share of word tokens that a phrase record covers, the share inside a\n"
         "  chart item of two or more tokens, and the chart items by span, head and category.\n"
         "  --clauses prints the segments and the filed clause results: span, score,\n"
         "  analysis. --segments marks each segment that one typed clause spans exactly\n"
         "  and prints the share of such segments.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string collection;
  std::string file;
  bool coverage = false;
  bool clauses = false;
  bool segments = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--collection" && i + 1 < argc) {
      collection = argv[++i];
    } else if (arg == "--coverage") {
      coverage = true;
    } else if (arg == "--clauses") {
      clauses = true;
    } else if (arg == "--segments") {
      segments = true;
    } else if (file.empty() && (arg == "-" || !arg.starts_with("-"))) {
      file = arg;
    } else {
      return usage();
    }
  }
  if (file.empty()) return usage();
  try {
    if (collection.empty())
      collection = (platx::paths::default_collection_dir() / "PRSLSL.MPZ").string();
    phrase_tool::grammar g(collection);
    const auto sentences = phrase_tool::Analyse(g, tag_tool::ReadText(file));
    if (coverage) {
      const auto c = phrase_tool::Coverage(sentences);
      const auto share = [&c](long n) {
        return c.words > 0 ? 100.0 * static_cast<double>(n) / static_cast<double>(c.words) : 0.0;
      };
      std::cout << c.covered << " of " << c.words << " word tokens in " << sentences.size()
                << " sentences covered by a phrase record (" << share(c.covered) << " %)\n"
                << c.in_long_items << " of " << c.words
                << " word tokens inside a chart item of two or more tokens ("
                << share(c.in_long_items) << " %)\n"
                << c.items << " chart items by head and category:\n";
      for (const auto& [key, n] : c.items_by_category)
        std::cout << "  " << key << ": " << n << "\n";
      std::cout << c.items << " chart items by span (tokens: items):";
      for (const auto& [span, count] : c.spans) std::cout << ' ' << span << ':' << count;
      std::cout << '\n';
    } else if (segments) {
      phrase_tool::WriteSegments(sentences, std::cout);
    } else if (clauses) {
      phrase_tool::WriteClauses(sentences, std::cout);
    } else {
      phrase_tool::Write(sentences, std::cout);
    }
  } catch (const std::exception& e) {
    std::cerr << "veskal-phrases: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
