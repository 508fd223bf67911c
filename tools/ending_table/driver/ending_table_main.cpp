// veskal-ending-table: learns the ending table of unknown-word guesses from the Slovenian
// lexicon and writes data/lexicon/ending_table.tsv. Run by hand after the lexicon data
// change, from a Release build that has printed the analyser (target veskal_data_core):
//   cmake --build build/rel --target veskal_data_core veskal-ending-table
//   build/rel/tools/ending_table/veskal-ending-table --profile core
//     --att build/rel/data/slv-analyser.att --data data/slovenian
//     --evaluate --out data/lexicon/ending_table.tsv
// (one command line). The core profile learns better guesses than the full one, whose
// induced words were themselves placed in paradigms by their endings; "--profile full"
// needs "--hunspell /usr/share/hunspell/sl_SI".
// --evaluate first learns from nine tenths of the lemmas and prints how the engine's guesses
// for the other tenth's unknown forms score (lemma and MSD).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <unordered_set>

#include "tools/data_compiler/lexicon_build.hpp"
#include "tools/ending_table/engine_guesses.hpp"
#include "tools/ending_table/ending_rules.hpp"
#include "tools/ending_table/table_file.hpp"

namespace {

namespace et = ending_table;

struct options {
  data_compiler::options inputs;  // the lexicon: profile, att, data, hunspell
  et::derive_settings settings;
  std::string out;
  bool evaluate = false;
};

std::size_t counted(const std::vector<et::ending_row>& rows, char pos) {
  std::size_t n = 0;
  for (const auto& r : rows) n += r.msd[0] == pos;
  return n;
}

std::string composition(const std::vector<et::ending_row>& rows) {
  std::string s = std::to_string(rows.size()) + " rows (";
  for (const char pos : {'P', 'S', 'G', 'R'})
    s += std::string(1, pos) + " " + std::to_string(counted(rows, pos)) + (pos == 'R' ? ")" : ", ");
  return s;
}

// Learns from the lemmas outside one tenth and scores the guesses for the forms of the
// tenth's analyser lemmas that no other lemma has. Induced lemmas are not scored: their
// forms come from the paradigms of lemmas ending like them, which favours any guesser.
void evaluate(const data_compiler::lexicon& lex, const std::vector<et::lemma_sample>& lemmas,
              const et::derive_settings& settings) {
  const auto held_out = [](const std::string& lemma) {
    return std::hash<std::string>{}(lemma) % 10 == 3;
  };
  std::vector<et::lemma_sample> learn, test;
  for (const auto& l : lemmas) {
    if (!held_out(l.lemma)) {
      learn.push_back(l);
    } else if (!l.induced) {
      test.push_back(l);
    }
  }
  std::unordered_set<std::string> known;
  for (const auto& l : lex.lemmas()) {
    if (held_out(l.lemma)) continue;
    for (const auto& f : l.forms) known.insert(f.form);
  }
  const auto rows = et::table_rows(et::derive_rows(learn, settings));
  et::engine_guesser guesser(rows);
  const auto s = et::score_guesses(guesser, test, known);
  std::printf("held out: %zu lemmas, %zu unknown forms with %zu readings; table of %s\n",
              test.size(), s.words, s.readings, composition(rows).c_str());
  std::printf(
      "guessed words %.1f %%, guesses %zu (%.2f a word), lemma+MSD precision %.1f %%, recall %.1f "
      "%%, "
      "lemma precision %.1f %%; %zu guesses repeated\n",
      100.0 * static_cast<double>(s.guessed_words) / static_cast<double>(s.words ? s.words : 1),
      s.guesses, static_cast<double>(s.guesses) / static_cast<double>(s.words ? s.words : 1),
      100 * s.precision(), 100 * s.recall(),
      100.0 * static_cast<double>(s.right_lemma) / static_cast<double>(s.guesses ? s.guesses : 1),
      s.repeated);
  const auto share = [](std::size_t part, std::size_t whole) {
    return whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
  };
  for (const auto& [pos, p] : s.by_pos) {
    std::printf("  %c: %zu readings, %zu guesses, precision %.1f %%, recall %.1f %%\n", pos,
                p.readings, p.guesses, share(p.right, p.guesses), share(p.right, p.readings));
  }
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (key == "--evaluate") {
      o.evaluate = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s needs a value\n", key.c_str());
      return 2;
    }
    const std::string value = argv[++i];
    if (key == "--profile") {
      o.inputs.profile = value;
    } else if (key == "--att") {
      o.inputs.att = value;
    } else if (key == "--data") {
      o.inputs.data = value;
    } else if (key == "--hunspell") {
      o.inputs.hunspell = value;
    } else if (key == "--out") {
      o.out = value;
    } else if (key == "--min-lemmas") {
      o.settings.min_lemmas = std::strtoul(value.c_str(), nullptr, 10);
    } else if (key == "--threshold") {
      o.settings.threshold = std::strtod(value.c_str(), nullptr);
    } else if (key == "--max-ending") {
      o.settings.max_ending = std::strtoul(value.c_str(), nullptr, 10);
    } else {
      std::fprintf(stderr, "unknown option %s\n", key.c_str());
      return 2;
    }
  }
  if (o.inputs.att.empty() || o.inputs.data.empty() || (o.out.empty() && !o.evaluate) ||
      (o.inputs.profile == "full" && o.inputs.hunspell.empty())) {
    std::fprintf(stderr,
                 "usage: %s --profile core|full --att FILE --data DIR [--hunspell PREFIX] "
                 "[--evaluate] [--out FILE]\n"
                 "          [--min-lemmas N] [--threshold SHARE] [--max-ending LETTERS]\n",
                 argv[0]);
    return 2;
  }
  try {
    const auto built = data_compiler::build_lexicon(o.inputs, std::cerr);
    const auto& lex = built.lex;
    const auto lemmas = et::guessable_lemmas(lex);
    std::fprintf(stderr, "%zu guessable lemmas\n", lemmas.size());
    if (o.evaluate) evaluate(lex, lemmas, o.settings);
    if (o.out.empty()) return 0;
    const auto rows = et::table_rows(et::derive_rows(lemmas, o.settings));
    std::ofstream file(o.out, std::ios::trunc);
    char settings[160];
    std::snprintf(
        settings, sizeof settings,
        "endings of at least %zu lemmas, up to %zu letters; readings of %.0f %% of their words",
        o.settings.min_lemmas, o.settings.max_ending, 100 * o.settings.threshold);
    et::write_table(
        file,
        {"Ending table of the unknown-word guesses: word ending, lemma ending, MSD (19th letter "
         "\"x\"),",
         "excluded endings separated by blanks (at most five). Every row whose ending ends the "
         "word, is",
         "shorter than it and is not excluded gives a guess, in this order. The first five rows "
         "are kept",
         "as given; the rest is learnt from the " + o.inputs.profile + " Slovenian lexicon (" +
             settings + ").",
         "Generated by tools/ending_table (see its driver for the command); do not edit by hand.",
         "Regenerate: build/rel/tools/ending_table/veskal-ending-table --profile " +
             o.inputs.profile + " --att build/rel/data/slv-analyser.att --data data/slovenian" +
             (o.inputs.profile == "full" ? " --hunspell /usr/share/hunspell/sl_SI" : "") +
             " --out data/lexicon/ending_table.tsv"},
        rows);
    if (!file) throw std::runtime_error("cannot write " + o.out);
    std::fprintf(stderr, "wrote %s\n", composition(rows).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "veskal-ending-table: %s\n", e.what());
    return 1;
  }
  return 0;
}
