// veskal-spell-words [-s] <data folder> <text file>: opens the folder's word list and prints every
// word the speller finds in the UTF-8 text file ("-" reads standard input), one a line, as
// "1<TAB>word" when it is accepted and "0<TAB>word" when it is flagged; with -s a flagged word's
// suggestions follow it, each after a tab, best first.
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lexicon/speller/spell_checker.hpp"
#include "tools/check/check_tool.hpp"

namespace {

std::string read_text(const std::string& path) {
  if (path == "-") return {std::istreambuf_iterator<char>(std::cin), {}};
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

int main(int argc, char** argv) {
  const bool suggestions = argc == 4 && std::string_view(argv[1]) == "-s";
  if (argc != 3 && !suggestions) {
    std::cerr << "usage: veskal-spell-words [-s] <data folder> <text file>\n";
    return 2;
  }
  if (suggestions) ++argv;
  std::string folder = argv[1];
  if (!folder.empty() && folder.back() != '/') folder += '/';
  try {
    const std::u16string text = check_tool::from_utf8(read_text(argv[2]));
    if (!lxt::open_engine_word_list(folder)) throw std::runtime_error("no word list in " + folder);
    lxt::spell_checker speller(lxt::slovene_language_pair, lxt::engine_handle(), folder);
    std::vector<char16_t> word(lxt::longest_word + 1);
    std::vector<char16_t> list(4096, u'\0');
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t start = at, end = text.size();
      const unsigned flags = lxt::next_word(text.c_str(), start, end, word.data());
      if (start >= text.size()) break;
      // A sign the speller takes for no word ("»", "%") is stepped over.
      if (flags == 0 || end <= start) {
        at = start + 1;
        continue;
      }
      at = end;
      const std::u16string_view w(text.data() + start, end - start);
      const bool accepted = speller.check(w.data(), w.size());
      out += accepted ? "1\t" : "0\t";
      out += check_tool::to_utf8(w);
      if (suggestions && !accepted) {
        speller.suggest(list.data(), list.size(), w.data(), w.size());
        for (const char16_t* s = list.data(); *s; s += std::char_traits<char16_t>::length(s) + 1) {
          out += '\t';
          out += check_tool::to_utf8(s);
        }
      }
      out += '\n';
    }
    std::cout << out;
  } catch (const std::exception& e) {
    std::cerr << "veskal-spell-words: " << e.what() << "\n";
    lxt::close_engine_word_list();
    return 1;
  }
  lxt::close_engine_word_list();
  return 0;
}
