// make_thesaurus OUTPUT ENTRIES [RULES]
// ENTRIES: one UTF-8 entry a line, fields separated by tabs: the headword, its ending-rule
// group, then one field per meaning: "category|headword|term;term;...".
// RULES: the ending rules ("suffix:replacement" separated by spaces, groups by "/").
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/thesaurus_writer/thesaurus_writer.hpp"

namespace {

// An empty string gives no parts and an empty last part is lost, while one in the middle stays:
// "a;;b" gives three parts, "a;b;" only two. The size checks in main depend on this.
std::vector<std::string> split(const std::string& s, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s OUTPUT ENTRIES [RULES]\n", argv[0]);
    return 2;
  }
  lxt::writer::thesaurus_source src;
  std::ifstream in(argv[2]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  for (std::string line; std::getline(in, line);) {
    auto fields = split(line, '\t');
    if (fields.size() < 2) continue;
    lxt::writer::thesaurus_entry e;
    e.headword = fields[0];
    // Text that is not a number gives 0, the value for a word without an ending-rule group.
    e.group = std::atoi(fields[1].c_str());
    for (std::size_t i = 2; i < fields.size(); ++i) {
      auto parts = split(fields[i], '|');
      // A meaning needs all three parts. "1|miza|" splits into only two, so a meaning with an
      // empty term list is dropped without a message, and the entry itself stays.
      if (parts.size() < 3 || parts[0].empty()) continue;
      e.meanings.push_back({parts[0][0], parts[1], split(parts[2], ';')});
    }
    src.entries.push_back(std::move(e));
  }
  if (argc > 3) {
    std::ifstream rules(argv[3]);
    src.cross_references.assign(std::istreambuf_iterator<char>(rules), {});
    // The line ends must go because build_thesaurus looks at the very last character to decide
    // whether "$" is still to be added.
    while (!src.cross_references.empty() &&
           (src.cross_references.back() == '\n' || src.cross_references.back() == '\r'))
      src.cross_references.pop_back();
  }
  try {
    auto image = lxt::writer::write_thesaurus(argv[1], src);
    std::printf("%zu entries, %zu bytes, %zu skipped\n", src.entries.size() - image.skipped.size(),
                image.bytes.size(), image.skipped.size());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
