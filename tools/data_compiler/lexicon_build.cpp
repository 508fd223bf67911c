/*
 * Builds the lexicon in stages that each add to or correct the same lexicon object, logging counts
 * as they go. The analyser's readings come first, then derived adverbs, hand data, marked lemmas,
 * multi-word expressions and number words; the full profile goes on to induce lemmas from the
 * dictionary and the word lists. Later stages look up what earlier ones made, so their order is
 * part of the result. Class letters from the marked words are written last, after the lemmas have
 * been reordered.
 */
#include "tools/data_compiler/lexicon_build.hpp"

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/data_compiler/analyser_import.hpp"
#include "tools/data_compiler/aspect_pairs.hpp"
#include "tools/data_compiler/att.hpp"
#include "tools/data_compiler/hand_data.hpp"
#include "tools/data_compiler/hunspell.hpp"
#include "tools/data_compiler/induction.hpp"
#include "tools/data_compiler/layout_rules.hpp"
#include "tools/data_compiler/text.hpp"

namespace data_compiler {

namespace fs = std::filesystem;

namespace {

// Table is any type with a static load that takes a stream and a name; the name passed is the bare
// file name, without its directory.
template <typename Table>
Table load_table(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return Table::load(in, file.filename().string());
}

}  // namespace

built_lexicon build_lexicon(const options& o, std::ostream& log) {
  const auto started = std::chrono::steady_clock::now();
  // Gives the seconds since the build began, not the length of the last stage.
  const auto since = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  const bool full = o.profile == "full";
  // Checked before any file is read, so a mistyped profile fails at once.
  if (!full && o.profile != "core") throw std::runtime_error("unknown profile " + o.profile);

  auto tags = load_table<tag_map>(o.data / "tags_to_msd.tsv");
  const auto classes = load_table<lemma_rules>(o.data / "lemma_classes.tsv");
  const auto changes = load_table<lemma_rules>(o.data / "lemma_changes.tsv");
  const auto numerals = load_table<numeral_values>(o.data / "numeral_words.tsv");
  log << "tag table version " << tags.version() << ", " << tags.row_count() << " rows\n";

  att_result att;
  {
    std::ifstream in(o.att);
    if (!in) throw std::runtime_error("cannot read " + o.att.string());
    att = read_att_paths(in);
  }
  log << "[" << since() << " s] analyser: " << att.paths.size() << " paths in " << att.sections
      << " sections, " << att.skipped_sections.size() << " cyclic sections skipped\n";

  built_lexicon out;
  auto& lex = out.lex;
  const auto imported = import_analyses(att.paths, {tags, classes, changes}, lex);
  // The paths have been imported and are not used again, so their memory is let go before the
  // later stages.
  att = {};
  for (const auto& [shape, example] : imported.unmapped)
    log << "  error: unmapped tag string \"" << shape << "\" (" << example << ")\n";
  for (const auto& m : imported.malformed) log << "  error: malformed analysis " << m << "\n";
  // Thrown only after both loops have logged their findings, so one run shows every unmapped tag
  // string and malformed analysis.
  if (!imported.unmapped.empty() || !imported.malformed.empty()) {
    log << "analyser: FAILED\n";
    throw std::runtime_error("the analyser has analyses the tag table cannot map");
  }
  log << "[" << since() << " s] analyser: " << imported.readings << " readings, "
      << imported.dropped << " analyses dropped\n";
  const auto settled = settle_letters(lex, numerals);
  log << "layout: " << settled.animacy << " accusatives by form, " << settled.plural_only
      << " plural-only nouns, " << settled.numerals << " numeral values, " << settled.manner
      << " manner adverbs, " << settled.auxiliary << " full-verb readings of the auxiliary, "
      << settled.soft_neuters << " neuter singulars of soft-stem adjectives respelled\n";

  // Once before the participles are made (they come from the imperfective verbs) and once
  // after the induction, which guesses a new verb's aspect from its paradigm.
  const std::string aspect_pairs = read_file(o.data / "aspect_pairs.txt");
  // The file's text is read once, but its pairs are resolved against the lexicon on each call,
  // because the second call has to see verbs that the induction added.
  const auto settle_aspects = [&](const char* when) {
    const auto changed = settle_aspect_letters(read_aspect_pairs(aspect_pairs, lex), lex);
    log << "aspect letters taken from the pair list " << when << ": " << changed.size();
    for (const auto& v : changed) log << " " << v;
    log << "\n";
  };
  settle_aspects("(analyser)");
  // The call inside the log statement does the work: it adds the adverbs to the lexicon. The
  // number words below are added in the same way, so these statements cannot be dropped as mere
  // logging.
  log << "adverbs of adjectives: " << derive_adverbs(lex) << "\n";
  const auto hand = add_hand_data(o.data, lex);
  // Problems in the hand data are only warnings; unlike unmapped analyses, they do not stop the
  // build.
  for (const auto& p : hand.problems) log << "  warning: " << p << "\n";
  log << "[" << since() << " s] hand data: " << hand.readings << " readings\n";
  out.marked = read_marked_words(read_file(o.data / "marked_words.tsv"));
  // Must follow the hand data, since a lemma made like a model needs that model in the lexicon
  // already. Dictionary words are induced later and cannot serve as models here. mark_readings
  // makes no lemmas, so those it needs have to exist before it runs.
  log << "marked words: " << out.marked.size() << " rows, "
      << add_marked_lemmas(out.marked, lex) << " lemmas made for them\n";
  std::size_t unit_readings = 0;
  // unit_readings is filled by this call, which therefore stands in a statement of its own before
  // the count is logged.
  out.unit_prefixes = add_unit_expressions(o.data / "multiword_units.tsv", lex, unit_readings);
  log << "multi-word expressions: " << out.unit_prefixes.size() << " with " << unit_readings
      << " readings\n";
  log << "number words: " << add_number_words(lex, numerals) << " readings\n";

  if (full) {
    // The suffixes are appended to the configured path as text: "dict/sl" gives "dict/sl.aff" and
    // "dict/sl.dic".
    const auto dictionary = read_hunspell(fs::path(o.hunspell.string() + ".aff"),
                                          fs::path(o.hunspell.string() + ".dic"));
    log << "hunspell: " << dictionary.entries.size() << " entries, " << dictionary.forms.size()
        << " forms\n";
    // Before the induction, which would take the participles' forms for nouns'.
    const std::size_t participles = derive_present_participles(lex, dictionary.forms);
    const auto function_words = function_word_forms(lex);
    induction_settings dictionary_settings;
    // The settings hold a pointer, so function_words must outlive the inductions; the word lists
    // below use the same set.
    dictionary_settings.reserved = &function_words;
    const auto induced = induce_lemmas(dictionary, lex, dictionary_settings);
    // Runs a second time because the induction has added adjectives that the first call could not
    // see.
    const std::size_t adverbs = derive_adverbs(lex, &dictionary.forms);
    log << "present participles of verbs: " << participles << "\n";
    log << "induced: " << induced.lemmas << " lemmas with " << induced.readings << " readings, "
        << adverbs << " adverbs of their adjectives, " << induced.unmatched
        << " dictionary words without a paradigm\n";
    // Only the dictionary's forms go in; words from the lists below do not become speller words.
    out.speller_words.insert(dictionary.forms.begin(), dictionary.forms.end());
    // Judged against what the analyser and the dictionary know, before any list adds to it.
    const listed_word_filter filter(dictionary, lex);
    for (const auto& path : o.word_lists) {
      // Made anew for each list, so the logged verdicts belong to that list alone.
      listed_word_counts counts;
      const auto listed = read_word_list(path, dictionary, &filter, &counts);
      induction_settings settings;
      settings.reserved = &function_words;
      // Listed words get explicit thresholds, while the dictionary's induction above keeps the
      // defaults of induction_settings.
      settings.min_shapes = 2;
      settings.min_new_forms = 2;
      const auto placed = induce_lemmas(listed, lex, settings);
      const auto& v = counts.by_verdict;
      using verdict = listed_word_filter::verdict;
      // by_verdict is indexed by the enumerator's value, so its slots have to follow the order of
      // the verdict enum.
      auto n = [&](verdict x) { return v[static_cast<std::size_t>(x)]; };
      log << "word list " << path.filename().string() << ": " << listed.entries.size() << " words ("
          << n(verdict::known) << " known, " << n(verdict::admitted) << " admitted; left out "
          << n(verdict::small_name) << " names written small, " << n(verdict::marks_dropped)
          << " without their marks, " << n(verdict::near_function_word)
          << " one edit from a function word), " << placed.lemmas << " placed as lemmas with "
          << placed.readings << " readings\n";
    }
  }
  if (full) settle_aspects("(induced)");
  // Also drops lemmas without forms and renumbers the rest, so indexes obtained earlier no longer
  // hold. Where two lemmas share text and part of speech, find_lemma now returns the "vbser" one,
  // since it comes first.
  lex.reorder([](const lemma_entry& l) { return l.source == "vbser"; });
  // Finds its lemmas by text, so the renumbering does no harm. It comes after the last settling of
  // aspect letters, and rows that resolve to nothing are logged as warnings and returned to the
  // caller.
  const auto letters = mark_readings(out.marked, lex);
  for (const auto& p : letters.unresolved)
    log << "  warning: marked_words.tsv:" << p.line << ": resolves to nothing: " << p.reason << "\n";
  log << "marked words: " << letters.readings << " readings given a class letter ("
      << letters.added << " forms added)\n";
  out.marked_unresolved = letters.unresolved;
  return out;
}

}  // namespace data_compiler
