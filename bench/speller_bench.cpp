// Word-list speller: checking every word of a long text, and suggestions for misspellings.
// The word list comes from Debian's hunspell-sl (expanded with unmunch) when both are
// installed, else from a generated Slovene-like lexicon.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/lexicon/speller/spell_checker.hpp"
#include "tools/wordlist_writer/word_list_writer.hpp"
#include "vantil/charset.hpp"

namespace {

namespace fs = std::filesystem;

// The fixed seed gives the same words on each run. The set drops duplicates and sorts, and its
// size is tested only between stems, so the list can pass 400,000 by up to 11 words, as the
// longest paradigm has 12 endings.
std::vector<std::string> generated_lexicon() {
  std::mt19937 rng(11);
  const char* onsets[] = {"b",  "c",  "č",  "d",  "g",  "h",  "k",  "l",  "m",  "n",  "p",
                          "r",  "s",  "š",  "t",  "v",  "z",  "ž",  "br", "dr", "gr", "kr",
                          "pr", "tr", "st", "sk", "sl", "zn", "pl", "kl", "sv", "j"};
  const char* vowels[] = {"a", "e", "i", "o", "u", "a", "e", "o"};
  // Three of the twelve codas are empty, so about a quarter of the stems end in a vowel.
  const char* codas[] = {"", "", "", "n", "r", "l", "s", "k", "t", "m", "j", "v"};
  const std::vector<std::vector<const char*>> paradigms = {
      {"a", "e", "i", "o", "ama", "ah", "am", "ami"},
      {"", "a", "u", "om", "i", "oma", "ih", "e", "ov"},
      {"", "a", "o", "i", "ega", "emu", "em", "im", "ih", "ima", "e", "imi"},
      {"ati", "am", "aš", "a", "amo", "ate", "ajo", "al", "ala", "alo", "ali", "ale"},
      {"iti", "im", "iš", "i", "imo", "ite", "ijo", "il", "ila", "ilo", "ili", "ile"},
      {"ost", "osti", "ostjo", "ostma", "ostmi", "ostih"},
  };
  std::set<std::string> words;
  while (words.size() < 400000) {
    std::string stem;
    int syllables = 1 + static_cast<int>(rng() % 3);
    for (int s = 0; s < syllables; ++s) {
      stem += onsets[rng() % std::size(onsets)];
      stem += vowels[rng() % std::size(vowels)];
    }
    stem += codas[rng() % std::size(codas)];
    // A stem enters with its whole paradigm: "kos" with the second one gives kos, kosa, kosu,
    // kosom and so on.
    for (const char* e : paradigms[rng() % paradigms.size()]) words.insert(stem + e);
  }
  return {words.begin(), words.end()};
}

// Words of hunspell-sl's dictionary with every affix applied, in UTF-8; empty when the
// dictionary or unmunch is missing.
std::vector<std::string> hunspell_lexicon() {
  const char* dic = "/usr/share/hunspell/sl_SI.dic";
  const char* aff = "/usr/share/hunspell/sl_SI.aff";
  if (!fs::exists(dic) || !fs::exists(aff) || !fs::exists("/usr/bin/unmunch")) return {};
  // unmunch writes the expanded words in the dictionary's Latin-2, and iconv turns them into the
  // UTF-8 that the rest of the code expects.
  std::string command = std::string("/usr/bin/unmunch ") + dic + " " + aff +
                        " 2>/dev/null | iconv -f ISO-8859-2 -t UTF-8 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::set<std::string> words;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::string w(line);
    while (!w.empty() && (w.back() == '\n' || w.back() == '\r')) w.pop_back();
    // Whatever follows a slash is cut off as affix flags, so "miza/A" becomes "miza".
    if (auto slash = w.find('/'); slash != std::string::npos) w.resize(slash);
    if (!w.empty()) words.insert(w);
  }
  return {words.begin(), words.end()};
}

std::u16string to_utf16(const std::string& utf8) {
  static vantil::charset_encoder<char, char16_t> decode(vantil::charset_id::utf8);
  return decode.convert(utf8.c_str(), utf8.size());
}

// Everything the speller benchmarks share: the word list on disk, the speller opened on it, a text
// and a set of misspellings. The process id in the folder name keeps two runs at the same time
// apart.
struct setup {
  fs::path dir = fs::temp_directory_path() / ("veskal_speller_bench_" + std::to_string(::getpid()));
  std::unique_ptr<lxt::spell_checker> speller;
  std::vector<std::u16string> text;  // the words of the text in order
  std::vector<std::pair<std::u16string, std::u16string>> misspellings;  // (typed, intended)
  std::string source;

  setup() {
    auto words = hunspell_lexicon();
    source = words.empty() ? "generated" : "hunspell-sl";
    if (words.empty()) words = generated_lexicon();
    lxt::writer::word_list_source src;
    for (auto& w : words) {
      // A word counts as capitalised if its first letter is an ASCII capital or, by the second
      // test, a unit that is its own upper case and has a different lower case. The second test is
      // what finds "Č", whose first UTF-8 byte is above 0x7f. A digit has no other case and stays
      // in the primary list.
      bool capital = !w.empty() && static_cast<unsigned char>(w[0]) < 0x80 &&
                     std::isupper(static_cast<unsigned char>(w[0]));
      auto u = to_utf16(w);
      if (!u.empty() && lxt::to_upper_unit(u[0]) == u[0] && lxt::to_lower_unit(u[0]) != u[0])
        capital = true;
      (capital ? src.secondary : src.primary).push_back(w);
    }
    // The order matters: the folder has to exist before the list is written, and the list is
    // opened before the speller is built on it.
    fs::create_directories(dir);
    auto image = lxt::writer::write_word_list(dir / "uVXl.lex", src);
    lxt::open_engine_word_list(dir.string() + "/");
    speller = std::make_unique<lxt::spell_checker>(lxt::slovene_language_pair, lxt::engine_handle(),
                                                   dir.string() + "/");
    std::mt19937 rng(5);
    // A text of 200,000 words drawn from the list, some capitalised.
    std::vector<std::u16string> pool;
    // Only the primary words are drawn, so the capitals in the text come from the one-in-ten step
    // below. Both lexicon sources leave out empty words, which makes w[0] valid.
    for (auto& w : src.primary) pool.push_back(to_utf16(w));
    for (int i = 0; i < 200000; ++i) {
      auto w = pool[rng() % pool.size()];
      if (rng() % 10 == 0) w[0] = lxt::to_upper_unit(w[0]);
      text.push_back(w);
    }
    // Misspellings: one random edit of a word of at least four letters that the list
    // does not hold.
    const std::u16string letters = u"abcčdefghijklmnoprsštuvzž";
    // Runs until 500 pairs are kept, however many draws are rejected. It calls the speller, so it
    // has to come after the speller is built.
    while (misspellings.size() < 500) {
      auto w = pool[rng() % pool.size()];
      if (w.size() < 4) continue;
      auto typed = w;
      std::size_t p = rng() % w.size();
      switch (rng() % 4) {
        case 0:
          typed.erase(p, 1);
          break;
        case 1:
          typed.insert(p, 1, letters[rng() % letters.size()]);
          break;
        case 2:
          typed[p] = letters[rng() % letters.size()];
          break;
        default:
          // Swaps two neighbours: "miza" with p = 1 becomes "mzia". At the last letter nothing is
          // swapped, and the test below discards the unchanged word.
          if (p + 1 < typed.size()) std::swap(typed[p], typed[p + 1]);
      }
      // An edit can give back the same word or hit another word of the list; neither is a
      // misspelling, so both are drawn again.
      if (typed == w || speller->check(typed.c_str(), typed.size())) continue;
      misspellings.emplace_back(typed, w);
    }
    std::fprintf(stderr, "word list: %s, %zu words, %zu bytes\n", source.c_str(), image.word_count,
                 image.bytes.size());
  }
  // Takes things down in reverse: the speller goes before the word list it was built on, and the
  // folder that holds the list goes last.
  ~setup() {
    speller.reset();
    lxt::close_engine_word_list();
    fs::remove_all(dir);
  }
};

// Built on the first call, so the cost falls outside the timed loops, and destroyed at exit, which
// removes the folder.
setup& data() {
  static setup s;
  return s;
}

void BM_CheckText(benchmark::State& state) {
  auto& d = data();
  std::size_t accepted = 0;
  for (auto _ : state) {
    for (const auto& w : d.text) accepted += d.speller->check(w.c_str(), w.size());
  }
  benchmark::DoNotOptimize(accepted);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * d.text.size()));
  // The share of accepted words, from 0 to 1. The count runs over all iterations, so the divisor
  // does too: three iterations give 600,000 words.
  state.counters["accepted"] =
      static_cast<double>(accepted) / static_cast<double>(state.iterations() * d.text.size());
}
BENCHMARK(BM_CheckText)->Unit(benchmark::kMillisecond);

void BM_Suggest(benchmark::State& state) {
  auto& d = data();
  // The speller writes its suggestions here one after another, each ended by a zero, with an empty
  // string after the last.
  std::vector<char16_t> out(65536);
  std::size_t first = 0, listed = 0, runs = 0;
  for (auto _ : state) {
    for (const auto& [typed, intended] : d.misspellings) {
      d.speller->suggest(out.data(), out.size(), typed.c_str(), typed.size());
      ++runs;
      if (intended == out.data()) ++first;
      // Steps from one suggestion to the next by its length plus the zero: with "miza" and "mize",
      // p stands at 0, then 5, and stops at the empty string at 10.
      for (const char16_t* p = out.data(); *p; p += std::char_traits<char16_t>::length(p) + 1)
        if (intended == p) {
          ++listed;
          break;
        }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(runs));
  // Inverting the rate gives seconds per word: 500 words in 2 seconds show as 0.004.
  state.counters["s_per_word"] = benchmark::Counter(
      static_cast<double>(runs), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["intended_first"] = static_cast<double>(first) / static_cast<double>(runs);
  state.counters["intended_listed"] = static_cast<double>(listed) / static_cast<double>(runs);
}
BENCHMARK(BM_Suggest)->Unit(benchmark::kMillisecond);

// The same text and misspellings through Debian's hunspell and aspell command-line programs,
// when installed. A run on an empty input is subtracted, so that their start-up is left out.

bool installed(const char* program) { return fs::exists(program); }

std::string to_utf8(const std::u16string& u) {
  static vantil::charset_encoder<char16_t, char> encode(vantil::charset_id::utf8);
  return encode.convert(u.c_str(), u.size());
}

// Writes one word per line into the shared folder, so the file disappears with it. The stream
// closes on return, before a program reads the file.
fs::path write_lines(const char* name, const std::vector<std::u16string>& words) {
  auto p = data().dir / name;
  std::ofstream out(p);
  for (const auto& w : words) out << to_utf8(w) << '\n';
  return p;
}

// Runs a command with a file as its input; returns its output and the seconds it took.
std::string run(const std::string& command, const fs::path& input, double& seconds) {
  // The clock starts before the shell is launched, so the result includes process start-up, which
  // the callers subtract.
  auto start = std::chrono::steady_clock::now();
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(
      popen((command + " < " + input.string() + " 2>/dev/null").c_str(), "r"), pclose);
  std::string out;
  char buffer[65536];
  // A pipe that failed to open ends the loop at once and leaves the output empty.
  for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
    out.append(buffer, n);
  // Closing the pipe waits for the program to end, so this has to happen before the clock is read.
  pipe.reset();
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return out;
}

// The seconds of a run on an empty input.
double startup(const std::string& command) {
  auto empty = data().dir / "empty.txt";
  // The temporary stream creates the file, or empties it if it is there, and closes it at once.
  std::ofstream{empty};
  double seconds;
  run(command, empty, seconds);
  return seconds;
}

double timed_without_startup(const std::string& command, const fs::path& input) {
  double seconds;
  run(command, input, seconds);
  // The two runs are timed separately, so noise can make the difference negative: 0.020 - 0.021
  // would be -0.001. The floor keeps the time positive for the rates computed from it.
  return std::max(seconds - startup(command), 1e-9);
}

// The base commands; each benchmark adds its own mode, such as " -l", " list" or " -a".
const char* hunspell_command = "/usr/bin/hunspell -d sl_SI -i utf-8";
const char* aspell_command = "/usr/bin/aspell -l sl --encoding=utf-8";

void external_check(benchmark::State& state, const char* program, const std::string& command) {
  if (!installed(program)) return state.SkipWithError("not installed");
  auto text = write_lines("text.txt", data().text);
  for (auto _ : state) state.SetIterationTime(timed_without_startup(command, text));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * data().text.size()));
}

// Pipe mode ("-a"): "& word count offset: first, second, ..." for a word with suggestions.
void external_suggest(benchmark::State& state, const char* program, const std::string& command) {
  if (!installed(program)) return state.SkipWithError("not installed");
  std::vector<std::u16string> typed;
  for (const auto& m : data().misspellings) typed.push_back(m.first);
  auto input = write_lines("misspelled.txt", typed);
  std::size_t first = 0, listed = 0;
  for (auto _ : state) {
    double seconds;
    auto out = run(command + " -a", input, seconds);
    state.SetIterationTime(std::max(seconds - startup(command + " -a"), 1e-9));
    std::istringstream lines(out);
    std::string line;
    std::size_t i = 0;
    // The counts restart in every iteration, so at the end they cover one pass over the
    // misspellings and are divided by n alone.
    first = listed = 0;
    while (std::getline(lines, line)) {
      // Skips the banner line, which starts with '@', and the blank line that closes the answer to
      // each input line.
      if (line.empty() || line[0] == '@') continue;
      // Every result line stands for one input word, with suggestions or not, so i advances on
      // each kind. Counting only the '&' lines would pair later answers with the wrong intended
      // word.
      if (line[0] == '&' || line[0] == '#' || line[0] == '*' || line[0] == '+' || line[0] == '-') {
        if (i >= data().misspellings.size()) break;
        auto intended = to_utf8(data().misspellings[i++].second);
        if (line[0] != '&') continue;
        // Skips the colon and the space after it: "& mzia 2 0: miza, mize" leaves "miza, mize".
        auto list = line.substr(line.find(':') + 2);
        // The intended word must be followed by a comma or the end, so "miza" is not counted when
        // the first suggestion is "mizar".
        if (list.compare(0, intended.size(), intended) == 0 &&
            (list.size() == intended.size() || list[intended.size()] == ','))
          ++first;
        // With separators added at both ends, one search finds whole entries at any position: ",
        // miza, mize," contains ", mize,".
        if ((", " + list + ",").find(", " + intended + ",") != std::string::npos) ++listed;
      }
    }
  }
  auto n = static_cast<double>(data().misspellings.size());
  state.SetItemsProcessed(
      static_cast<std::int64_t>(state.iterations() * data().misspellings.size()));
  state.counters["s_per_word"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["intended_first"] = static_cast<double>(first) / n;
  state.counters["intended_listed"] = static_cast<double>(listed) / n;
}

void BM_HunspellCheckText(benchmark::State& state) {
  external_check(state, "/usr/bin/hunspell", std::string(hunspell_command) + " -l");
}
void BM_AspellCheckText(benchmark::State& state) {
  external_check(state, "/usr/bin/aspell", std::string(aspell_command) + " list");
}
void BM_HunspellSuggest(benchmark::State& state) {
  external_suggest(state, "/usr/bin/hunspell", hunspell_command);
}
void BM_AspellSuggest(benchmark::State& state) {
  external_suggest(state, "/usr/bin/aspell", aspell_command);
}
// Manual time makes the reported figure the one without start-up, and each external program gets a
// single iteration.
BENCHMARK(BM_HunspellCheckText)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AspellCheckText)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HunspellSuggest)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AspellSuggest)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
