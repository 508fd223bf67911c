/*
 * Builds the collection, the word list and the thesaurus from one lexicon, in that order. The
 * collection grows as a description that each attach step extends, is turned into an image in
 * memory, and gets its word groups before it is written. Refused input throws and ends the run,
 * while a failed check only clears a flag, so the remaining outputs are still built and the result
 * is 1. The set of speller words is shared: it grows while the word list is prepared, and the
 * thesaurus step of the full profile uses it in that state.
 */
#include "tools/data_compiler/compiler.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

#include "tools/collection_writer/collection_writer.hpp"
#include "tools/data_compiler/collection_build.hpp"
#include "tools/data_compiler/aspect_pairs.hpp"
#include "tools/data_compiler/grammar_data.hpp"
#include "tools/data_compiler/hand_data.hpp"
#include "tools/data_compiler/lexicon_build.hpp"
#include "tools/data_compiler/lexemes.hpp"
#include "tools/data_compiler/marked_words.hpp"
#include "tools/data_compiler/multiword.hpp"
#include "tools/data_compiler/thesaurus_data.hpp"
#include "tools/data_compiler/text.hpp"
#include "tools/data_compiler/verify.hpp"
#include "tools/data_compiler/word_groups.hpp"
#include "tools/data_compiler/word_list_data.hpp"

namespace data_compiler {

namespace fs = std::filesystem;

namespace {

// Counts days in UTC. The constant is exactly 2440588 days of 86400 seconds, so the result is the
// number of whole days since 1970 plus 2440588.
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
  // Warnings are printed but do not affect the result.
  for (const auto& w : r.warnings) log << "  warning: " << w << "\n";
  for (const auto& e : r.errors) log << "  error: " << e << "\n";
  log << what << ": " << (r.errors.empty() ? "checked" : "FAILED") << "\n";
  return r.errors.empty();
}

std::uintmax_t size_of(const fs::path& p) {
  // The error code overload does not throw, so a file that cannot be measured shows as 0 bytes in
  // the log and does not end the build.
  std::error_code ec;
  const auto s = fs::file_size(p, ec);
  return ec ? 0 : s;
}

// The word groups, checked line by line against the collection and compiled into its
// section 1. A bad line stops the build before the collection is written.
void add_word_groups(const fs::path& file, std::vector<std::uint8_t>& image, std::ostream& log) {
  const std::string text = read_file(file);
  // The groups are resolved against the finished image, so every entry they may name has to be in
  // it already.
  const auto reopened = open_image(image);
  if (!reopened) throw std::runtime_error("cannot open the collection written");
  const auto checked = check_word_groups(text, resolver_of(*reopened->collection),
                                         pattern_fit_of(*reopened->collection));
  // All bad lines are gathered into one message, so they can be corrected in one go.
  if (!checked.problems.empty()) {
    std::string message = "the word groups are refused:";
    for (const auto& p : checked.problems) {
      message += "\n  " + file.filename().string() + ":" + std::to_string(p.line) + ": " + p.reason;
    }
    throw std::runtime_error(message);
  }
  const auto compiled = compile_word_groups(text, *reopened->collection);
  // The check and the compiler count the groups separately; a difference means that a group passed
  // the check and was still not kept.
  if (compiled.groups != checked.groups) {
    throw std::runtime_error("the dictionary reader kept " + std::to_string(compiled.groups) +
                             " of " + std::to_string(checked.groups) + " word groups");
  }
  append_section_1(image, compiled.section);
  log << "word groups: " << compiled.groups << " (";
  for (std::size_t i = 0; i < checked.families.size(); ++i) {
    log << (i ? ", " : "") << checked.families[i].first << " " << checked.families[i].second;
  }
  log << ")\n";
  // A group that matches nothing is only logged and stays in the section.
  for (const auto& p : checked.unmatched) {
    log << "word group matching nothing: " << file.filename().string() << ":" << p.line << ": "
        << p.reason << "\n";
  }
}

}  // namespace

int compile(const options& o, std::ostream& log) {
  const auto started = std::chrono::steady_clock::now();
  const bool full = o.profile == "full";
  // Tested before anything is created, so a mistyped profile leaves no output directory behind.
  if (!full && o.profile != "core") throw std::runtime_error("unknown profile " + o.profile);
  fs::create_directories(o.out);

  const auto patterns = load_builtin_patterns(o.data / "builtin_patterns.txt");
  auto built = build_lexicon(o, log);
  const auto& lex = built.lex;
  const auto& unit_prefixes = built.unit_prefixes;
  // Not const like its neighbours: the forms and names are added to it further down.
  auto& speller_words = built.speller_words;

  // Collection.
  auto description = build_collection(lex, o.date ? o.date : today());
  const auto units = attach_units(lex, unit_prefixes, description);
  for (const auto& p : units.problems) log << "  warning: " << p << "\n";
  log << "multi-word units: " << units.units << " units of " << units.lemmas << " lemmas\n";
  const auto lexemes = attach_lexemes(o.mythes, lex, description);
  log << "lexemes: " << description.lexemes.size() - lexemes.own_lexemes << " of "
      << lexemes.meanings << " thesaurus meanings, on the readings of " << lexemes.lemmas_with_codes
      << " lemmas; " << lexemes.own_lexemes << " lemmas with a lexeme of their own\n";
  // The data are read in full before anything is attached. Names that resolve to nothing and
  // warnings are logged, while problems stop the build with the whole list.
  const auto grammar =
      read_grammar_data(read_file(o.data / "frames.txt"), read_file(o.data / "lexemes.txt"), lex);
  for (const auto& w : grammar.unresolved)
    log << "  warning: " << w.file << ":" << w.line << ": resolves to nothing: " << w.reason
        << "\n";
  for (const auto& w : grammar.warnings)
    log << "  warning: " << w.file << ":" << w.line << ": " << w.reason << "\n";
  if (!grammar.problems.empty()) {
    std::string message = "the grammar data are refused:";
    for (const auto& p : grammar.problems)
      message += "\n  " + p.file + ":" + std::to_string(p.line) + ": " + p.reason;
    throw std::runtime_error(message);
  }
  // Comes before the aspect pairs, which can only be attached to frames that exist.
  const auto attached = attach_grammar_data(grammar, lex, description);
  for (const auto& l : attached.with_units)
    log << "  warning: frames.txt: the frame of " << l << " is left out: its entry has units\n";
  log << "grammar data: " << attached.frames << " frames with " << attached.items << " items, "
      << attached.classes << " classes, " << attached.marked << " marked lexemes, "
      << attached.relations << " relations, " << attached.places << " nouns with a place preposition\n";
  // A replacement link is a frame that names another entry. It has to be in place before the
  // aspect pairs are attached, as they tell a verb's own frame from a link by the entry it names.
  const auto marked = attach_marked_words(built.marked, lex, description);
  for (const auto& p : marked.unresolved)
    log << "  warning: marked_words.tsv:" << p.line << ": resolves to nothing: " << p.reason << "\n";
  log << "marked words: " << marked.links << " replacement links, " << marked.meanings
      << " flagged meanings, " << marked.warnings << " warning classes, " << marked.framed.size() << " framed replacements; rows per kind:";
  for (const auto& [kind, n] : marked_kinds(built.marked)) log << " " << kind << " " << n;
  log << "\n";
  const auto aspects = read_aspect_pairs(read_file(o.data / "aspect_pairs.txt"), lex);
  for (const auto& w : aspects.unresolved) log << "  warning: resolves to nothing: " << w << "\n";
  if (!aspects.problems.empty()) {
    std::string message = "the aspect pairs are refused:";
    for (const auto& p : aspects.problems) message += "\n  " + p;
    throw std::runtime_error(message);
  }
  // The last step that touches frames: from here on the frames of paired verbs name their pair
  // records and no longer their own entries.
  const auto paired = attach_aspect_pairs(aspects, lex, description);
  log << "aspect pairs: " << aspects.families.size() << " families, " << paired.records
      << " pair records; " << paired.without_frame.size() << " verbs without a frame\n";
  // The description is complete at this point; later changes to it would not reach the image.
  auto image = collection_writer::build(description);
  add_word_groups(o.data / "word_groups.an", image, log);
  const fs::path collection_file = o.out / "PRSLSL.MPZ";
  {
    // The braces end the stream's life here, which closes the file before the build goes on.
    std::ofstream file(collection_file, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    if (!file) throw std::runtime_error("cannot write " + collection_file.string());
  }
  log << "[" << since(started) << " s] collection written\n";
  // Checks the image in memory against the description it was built from. The file is already on
  // disk by now, so a failure shows in the log and the return value and does not remove it.
  const auto checked = verify_collection(image, description, patterns);
  bool ok = passed("collection", checked, log);
  {
    const auto reopened = open_image(image);
    if (!reopened) throw std::runtime_error("cannot open the collection written");
    const auto units_checked = verify_units(*reopened->collection, units);
    // The &= evaluates its right side even when ok is already false, so each check runs and prints
    // its own lines.
    ok &= passed("multi-word units", units_checked, log);
    log << "multi-word units: " << units_checked.forms << " forms tagged\n";
    ok &= passed("lexemes", verify_lexemes(*reopened->collection, lexemes), log);
    ok &= passed("grammar data", verify_grammar_data(*reopened->collection, grammar, lex), log);
    ok &= passed("aspect pairs", verify_aspect_pairs(*reopened->collection, aspects, lex), log);
    {
      // Rows already reported as resolving to nothing are not checked again.
      std::vector<marked_row> placed;
      for (const auto& row : built.marked) {
        // Rows are matched by line number, and a row listed as unresolved in either place, by the
        // lexicon build or by the attach step, is left out.
        const auto reported = [&](const marked_problem& p) { return p.line == row.line; };
        if (std::none_of(marked.unresolved.begin(), marked.unresolved.end(), reported) &&
            std::none_of(built.marked_unresolved.begin(), built.marked_unresolved.end(), reported))
          placed.push_back(row);
      }
      ok &= passed("marked words", verify_marked_words(*reopened->collection, placed), log);
    }
    const auto prepass = verify_prepass_words(*reopened->collection, o.data / "prepass_words.tsv");
    ok &= passed("pre-pass words", prepass, log);
    log << "pre-pass words: " << prepass.patterns_resolved << " of " << prepass.patterns_total
        << " have readings\n";
  }
  log << "[" << since(started) << " s] collection: " << lex.size() << " lemmas, " << checked.forms
      << " word forms, " << checked.readings << " readings, " << checked.msd_strings
      << " MSD strings (";
  // The map is sorted by part of speech, so comparing with its last key tells where the comma is
  // left off.
  for (const auto& [pos, n] : checked.msds_by_pos)
    log << pos << " " << n << (pos == checked.msds_by_pos.rbegin()->first ? "" : ", ");
  log << "), " << checked.patterns_resolved << " of " << checked.patterns_total
      << " entry patterns resolved, " << image.size() << " bytes\n";

  // Word list.
  for (const auto& l : lex.lemmas()) {
    // Goes in before the names, so that the names counted below are only those the lexicon did not
    // supply.
    for (const auto& f : l.forms) speller_words.insert(f.form);
  }
  std::vector<std::string> abbreviations;
  // The function needs its namespace here because the local vector of the same name hides it.
  for (const auto& a : data_compiler::abbreviations(o.data)) abbreviations.push_back(a.first);
  std::size_t names = 0;
  for (const auto& row : read_rows(o.data / "word_list_names.tsv"))
    names += speller_words.insert(row[0]).second;
  log << "word list sources: " << abbreviations.size() << " abbreviations, " << names
      << " names, acronyms and letters not in the lexicon\n";
  word_list_counts wl;
  const auto list = word_list_content(speller_words, abbreviations, wl);
  const fs::path list_file = o.out / "uVXl.lex";
  const auto list_image = lxt::writer::write_word_list(list_file, list);
  // Takes the path and not the image, so the list is compared with what was written to disk.
  ok &= passed("word list", verify_word_list(list_file, list), log);
  log << "[" << since(started) << " s] word list: " << wl.primary << " primary, " << wl.secondary
      << " secondary, " << wl.supplementary << " supplementary words, " << size_of(list_file)
      << " bytes\n";

  // Thesaurus.
  const auto thesaurus = thesaurus_from_mythes(o.mythes, lex, full ? &speller_words : nullptr);
  const fs::path thesaurus_file = o.out / "MSTH3SL.LEX";
  const auto thesaurus_image = lxt::writer::write_thesaurus(thesaurus_file, thesaurus.source);
  // Besides the source itself, the inflected queries collected while building it are checked
  // against the written file.
  ok &= passed("thesaurus", verify_thesaurus(thesaurus_file, thesaurus.source, thesaurus.inflected),
               log);
  log << "[" << since(started) << " s] thesaurus: " << thesaurus.counts.headwords << " headwords, "
      << thesaurus.counts.meanings << " meanings, " << thesaurus.counts.groups
      << " ending groups with " << thesaurus.counts.rules << " rules ("
      << thesaurus.counts.with_group << " headwords in a group), " << thesaurus.inflected.size()
      << " inflected queries checked, " << size_of(thesaurus_file) << " bytes\n";
  const auto& tc = thesaurus.counts;
  log << "thesaurus groups: " << tc.by_lemma << " by lemma, " << tc.by_dictionary
      << " by dictionary lemma, " << tc.by_ending << " by ending (" << tc.phrases
      << " phrases by their first word); without: " << tc.uninflected << " uninflected, "
      << tc.other_phrases << " other phrases, " << tc.unknown << " unknown\n";

  const auto seconds = since(started);
  log << o.profile << " data " << (ok ? "built" : "FAILED") << " in " << seconds << " s\n";
  // Failed checks give 1; refused input and files that cannot be written leave as exceptions for
  // the caller.
  return ok ? 0 : 1;
}

}  // namespace data_compiler
