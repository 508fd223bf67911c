#include "tools/data_compiler/compiler.hpp"

#include <chrono>
#include <fstream>
#include <set>
#include <stdexcept>

#include "tools/collection_writer/collection_writer.hpp"
#include "tools/data_compiler/analyser_import.hpp"
#include "tools/data_compiler/att.hpp"
#include "tools/data_compiler/collection_build.hpp"
#include "tools/data_compiler/hand_data.hpp"
#include "tools/data_compiler/hunspell.hpp"
#include "tools/data_compiler/induction.hpp"
#include "tools/data_compiler/layout_rules.hpp"
#include "tools/data_compiler/lexemes.hpp"
#include "tools/data_compiler/multiword.hpp"
#include "tools/data_compiler/thesaurus_data.hpp"
#include "tools/data_compiler/verify.hpp"
#include "tools/data_compiler/word_list_data.hpp"

namespace data_compiler {

namespace fs = std::filesystem;

namespace {

template <typename Table>
Table load_table(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return Table::load(in, file.filename().string());
}

std::uint32_t today() {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  return static_cast<std::uint32_t>((seconds + 210866803200LL) / 86400);
}

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Prints a report's problems; true when it has no errors.
bool passed(const char* what, const check_report& r, std::ostream& log) {
  for (const auto& w : r.warnings) log << "  warning: " << w << "\n";
  for (const auto& e : r.errors) log << "  error: " << e << "\n";
  log << what << ": " << (r.errors.empty() ? "checked" : "FAILED") << "\n";
  return r.errors.empty();
}

std::uintmax_t size_of(const fs::path& p) {
  std::error_code ec;
  const auto s = fs::file_size(p, ec);
  return ec ? 0 : s;
}

}  // namespace

int compile(const options& o, std::ostream& log) {
  const auto started = std::chrono::steady_clock::now();
  const bool full = o.profile == "full";
  if (!full && o.profile != "core") throw std::runtime_error("unknown profile " + o.profile);
  fs::create_directories(o.out);

  auto tags = load_table<tag_map>(o.data / "tags_to_msd.tsv");
  const auto classes = load_table<lemma_rules>(o.data / "lemma_classes.tsv");
  const auto changes = load_table<lemma_rules>(o.data / "lemma_changes.tsv");
  const auto numerals = load_table<numeral_values>(o.data / "numeral_words.tsv");
  const auto specs = load_builtin_specs(o.data / "builtin_specs.txt");
  log << "tag table version " << tags.version() << ", " << tags.row_count() << " rows\n";

  att_result att;
  {
    std::ifstream in(o.att);
    if (!in) throw std::runtime_error("cannot read " + o.att.string());
    att = read_att_paths(in);
  }
  log << "[" << since(started) << " s] analyser: " << att.paths.size() << " paths in " << att.sections << " sections, "
      << att.skipped_sections.size() << " cyclic sections skipped\n";

  lexicon lex;
  const auto imported = import_analyses(att.paths, {tags, classes, changes}, lex);
  att = {};
  for (const auto& [shape, example] : imported.unmapped) log << "  error: unmapped tag string \"" << shape << "\" (" << example << ")\n";
  for (const auto& m : imported.malformed) log << "  error: malformed analysis " << m << "\n";
  if (!imported.unmapped.empty() || !imported.malformed.empty()) {
    log << "analyser: FAILED\n";
    return 1;
  }
  log << "[" << since(started) << " s] analyser: " << imported.readings << " readings, " << imported.dropped << " analyses dropped\n";
  const auto settled = settle_letters(lex, numerals);
  log << "layout: " << settled.animacy << " accusatives by form, " << settled.plural_only
      << " plural-only nouns, " << settled.numerals << " numeral values, " << settled.manner
      << " manner adverbs, " << settled.auxiliary << " full-verb readings of the auxiliary\n";

  log << "adverbs of adjectives: " << derive_adverbs(lex) << "\n";
  const auto hand = add_hand_data(o.data, lex);
  for (const auto& p : hand.problems) log << "  warning: " << p << "\n";
  log << "[" << since(started) << " s] hand data: " << hand.readings << " readings\n";
  std::size_t unit_readings = 0;
  const auto unit_prefixes = add_unit_expressions(o.data / "multiword_units.tsv", lex, unit_readings);
  log << "multi-word expressions: " << unit_prefixes.size() << " with " << unit_readings << " readings\n";
  log << "number words: " << add_number_words(lex, numerals) << " readings\n";

  std::set<std::string> speller_words;
  if (full) {
    const auto dictionary = read_hunspell(fs::path(o.hunspell.string() + ".aff"), fs::path(o.hunspell.string() + ".dic"));
    log << "hunspell: " << dictionary.entries.size() << " entries, " << dictionary.forms.size() << " forms\n";
    const auto induced = induce_lemmas(dictionary, lex);
    const std::size_t adverbs = derive_adverbs(lex, &dictionary.forms);
    log << "induced: " << induced.lemmas << " lemmas with " << induced.readings << " readings, "
        << adverbs << " adverbs of their adjectives, " << induced.unmatched << " dictionary words without a paradigm\n";
    for (const auto& f : dictionary.forms) speller_words.insert(f);
  }
  lex.reorder([](const lemma_entry& l) { return l.source == "vbser"; });

  // Collection.
  auto description = build_collection(lex, o.date ? o.date : today());
  const auto units = attach_units(lex, unit_prefixes, description);
  for (const auto& p : units.problems) log << "  warning: " << p << "\n";
  log << "multi-word units: " << units.units << " units of " << units.lemmas << " lemmas\n";
  const auto lexemes = attach_lexemes(o.mythes, lex, description);
  log << "lexemes: " << description.lexemes.size() << " of " << lexemes.meanings << " thesaurus meanings, on the readings of "
      << lexemes.lemmas_with_codes << " lemmas\n";
  const auto image = collection_writer::build(description);
  const fs::path collection_file = o.out / "PRSLSL.MPZ";
  {
    std::ofstream file(collection_file, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!file) throw std::runtime_error("cannot write " + collection_file.string());
  }
  log << "[" << since(started) << " s] collection written\n";
  const auto checked = verify_collection(image, description, specs);
  bool ok = passed("collection", checked, log);
  {
    const auto reopened = open_image(image);
    if (!reopened) throw std::runtime_error("cannot open the collection written");
    const auto units_checked = verify_units(*reopened->collection, units);
    ok &= passed("multi-word units", units_checked, log);
    log << "multi-word units: " << units_checked.forms << " forms tagged\n";
    ok &= passed("lexemes", verify_lexemes(*reopened->collection, lexemes), log);
  }
  log << "[" << since(started) << " s] collection: " << lex.size() << " lemmas, " << checked.forms << " word forms, " << checked.readings
      << " readings, " << checked.msd_strings << " MSD strings (";
  for (const auto& [pos, n] : checked.msds_by_pos) log << pos << " " << n << (pos == checked.msds_by_pos.rbegin()->first ? "" : ", ");
  log << "), " << checked.specs_resolved << " of " << checked.specs_total << " specifications resolved, "
      << image.size() << " bytes\n";

  // Word list.
  for (const auto& l : lex.lemmas()) {
    for (const auto& f : l.forms) speller_words.insert(f.form);
  }
  std::vector<std::string> abbreviations;
  for (const auto& row : read_rows(o.data / "abbreviations.tsv")) abbreviations.push_back(row[0]);
  word_list_counts wl;
  const auto list = word_list_content(speller_words, abbreviations, wl);
  const fs::path list_file = o.out / "uVXl.lex";
  const auto list_image = lxt::writer::write_word_list(list_file, list);
  ok &= passed("word list", verify_word_list(list_file, list), log);
  log << "[" << since(started) << " s] word list: " << wl.primary << " primary, " << wl.secondary << " secondary, " << wl.supplementary
      << " supplementary words, " << size_of(list_file) << " bytes\n";

  // Thesaurus.
  const auto thesaurus = thesaurus_from_mythes(o.mythes, lex, full ? &speller_words : nullptr);
  const fs::path thesaurus_file = o.out / "MSTH3SL.LEX";
  const auto thesaurus_image = lxt::writer::write_thesaurus(thesaurus_file, thesaurus.source);
  ok &= passed("thesaurus", verify_thesaurus(thesaurus_file, thesaurus.source, thesaurus.inflected), log);
  log << "[" << since(started) << " s] thesaurus: " << thesaurus.counts.headwords << " headwords, " << thesaurus.counts.meanings << " meanings, "
      << thesaurus.counts.groups << " ending groups with " << thesaurus.counts.rules << " rules ("
      << thesaurus.counts.with_group << " headwords in a group), " << thesaurus.inflected.size()
      << " inflected queries checked, " << size_of(thesaurus_file) << " bytes\n";
  const auto& tc = thesaurus.counts;
  log << "thesaurus groups: " << tc.by_lemma << " by lemma, " << tc.by_dictionary << " by dictionary lemma, " << tc.by_ending
      << " by ending (" << tc.phrases << " phrases by their first word); without: " << tc.uninflected << " uninflected, "
      << tc.other_phrases << " other phrases, " << tc.unknown << " unknown\n";

  const auto seconds = since(started);
  log << o.profile << " data " << (ok ? "built" : "FAILED") << " in " << seconds << " s\n";
  return ok ? 0 : 1;
}

}  // namespace data_compiler
