// veskal-fused-forms COLLECTION SOURCE OUT
// Derives the fused-form table from the hand-written list of forms and their parts (SOURCE,
// data/lexicon/fused_form_parts.txt) and the readings a compiled collection (PRSLSL.MPZ)
// gives the parts, and writes it to OUT (data/lexicon/fused_forms.tsv). Run by hand after
// the source or the Slovenian data change (a Release build):
//   cmake --build build/<rel> --target veskal_data_core veskal-fused-forms
//   build/<rel>/tools/fused_forms/veskal-fused-forms build/<rel>/data/core/PRSLSL.MPZ
//       data/lexicon/fused_form_parts.txt data/lexicon/fused_forms.tsv   (one line)
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "tools/fused_forms/fused_form_table.hpp"
#include "tools/tag/tag_listing.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: veskal-fused-forms COLLECTION SOURCE OUT\n";
    return 2;
  }
  try {
    tag_tool::loaded_collection lexicon(argv[1]);
    std::ifstream source(argv[2]);
    if (!source) throw std::runtime_error(std::string("cannot read ") + argv[2]);
    const auto forms = fused_forms::ReadSource(source, argv[2]);
    const auto rows = fused_forms::DeriveRows(forms, [&](const std::string& word) {
      return fused_forms::CollectionMsds(lexicon.collection(), word);
    });
    // A regular or non-standard fused form the lexicon also knows as a word would get both
    // readings; say so, the table is still written.
    std::set<std::string> known;
    for (const auto& f : forms) {
      if ((f.kind == 0 || f.kind == -2) &&
          !fused_forms::CollectionMsds(lexicon.collection(), f.form).empty()) {
        known.insert(f.form);
      }
    }
    for (const auto& form : known)
      std::cerr << "note: the lexicon also has readings of " << form << "\n";
    std::ostringstream text;
    fused_forms::WriteTable(text, rows);
    std::ofstream out(argv[3], std::ios::trunc);
    out << text.str();
    if (!out.good()) throw std::runtime_error(std::string("cannot write ") + argv[3]);
    std::cerr << forms.size() << " forms, " << rows.size() << " rows\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "veskal-fused-forms: " << e.what() << "\n";
    return 1;
  }
}
