/*
 * Assembles a lexicon in a fixed sequence: load the rule tables, import the analyser's paths,
 * settle letters, derive adverbs, add hand data and, for the full profile, induce further lemmas
 * from a hunspell dictionary. Each step changes the same `lex`, so later steps work on what
 * earlier ones left there.
 */
#include "tools/ending_table/lexicon_source.hpp"

#include <fstream>
#include <stdexcept>

#include "tools/data_compiler/analyser_import.hpp"
#include "tools/data_compiler/att.hpp"
#include "tools/data_compiler/hand_data.hpp"
#include "tools/data_compiler/hunspell.hpp"
#include "tools/data_compiler/induction.hpp"
#include "tools/data_compiler/layout_rules.hpp"

namespace ending_table {

namespace dc = data_compiler;
namespace fs = std::filesystem;

namespace {

template <typename Table>
Table table_from(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return Table::load(in, file.filename().string());
}

}  // namespace

dc::lexicon build_lexicon(const lexicon_inputs& in, std::ostream& log) {
  const bool full = in.profile == "full";
  // Rejects a misspelt profile before any file is opened.
  if (!full && in.profile != "core") throw std::runtime_error("unknown profile " + in.profile);
  auto tags = table_from<dc::tag_map>(in.data / "tags_to_msd.tsv");
  const auto classes = table_from<dc::lemma_rules>(in.data / "lemma_classes.tsv");
  const auto changes = table_from<dc::lemma_rules>(in.data / "lemma_changes.tsv");
  const auto numerals = table_from<dc::numeral_values>(in.data / "numeral_words.tsv");

  dc::att_result att;
  {
    std::ifstream file(in.att);
    if (!file) throw std::runtime_error("cannot read " + in.att.string());
    att = dc::read_att_paths(file);
  }
  dc::lexicon lex;
  const auto imported = dc::import_analyses(att.paths, {tags, classes, changes}, lex);
  // A single unmapped or malformed analysis stops the build, so no partly imported lexicon is
  // returned.
  if (!imported.unmapped.empty() || !imported.malformed.empty()) {
    throw std::runtime_error("the analyser has analyses the tag table cannot map");
  }
  dc::settle_letters(lex, numerals);
  dc::derive_adverbs(lex);
  dc::add_hand_data(in.data, lex);
  if (full) {
    // The suffix is appended to the whole path: "dir/sl" gives "dir/sl.aff". Replacing the
    // extension instead would cut a name that contains a dot.
    const auto dictionary = dc::read_hunspell(fs::path(in.hunspell.string() + ".aff"),
                                              fs::path(in.hunspell.string() + ".dic"));
    const auto induced = dc::induce_lemmas(dictionary, lex);
    // Runs a second time because the induced lemmas were not yet in `lex` at the first call.
    dc::derive_adverbs(lex, &dictionary.forms);
    log << "induced " << induced.lemmas << " lemmas\n";
  }
  log << in.profile << " lexicon: " << lex.size() << " lemmas\n";
  return lex;
}

}  // namespace ending_table
