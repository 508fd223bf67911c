// make_word_list OUTPUT PRIMARY [SECONDARY [SUPPLEMENTARY]]
// PRIMARY and SECONDARY hold one UTF-8 word a line; SUPPLEMENTARY is embedded as it is
// (windows-1250 text, or UTF-16LE beginning with FF FE).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/wordlist_writer/word_list_writer.hpp"

namespace {

// Appends to out and fails only when the file cannot be opened; an empty file counts as read and
// adds nothing.
bool read_words(const char* path, std::vector<std::string>& out) {
  std::ifstream in(path);
  if (!in) return false;
  // Trailing carriage returns and spaces are cut first, so a line of spaces or a CRLF line end
  // leaves no empty word behind.
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) out.push_back(line);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: %s OUTPUT PRIMARY [SECONDARY [SUPPLEMENTARY]]\n", argv[0]);
    return 2;
  }
  lxt::writer::word_list_source src;
  if (!read_words(argv[2], src.primary) || (argc > 3 && !read_words(argv[3], src.secondary))) {
    std::fprintf(stderr, "cannot read the word lists\n");
    return 1;
  }
  if (argc > 4) {
    std::ifstream in(argv[4], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[4]);
      return 1;
    }
    // The file is opened in binary mode because these bytes go into the image unchanged; text mode
    // could alter line ends on Windows.
    src.supplementary.assign(std::istreambuf_iterator<char>(in), {});
  }
  try {
    auto image = lxt::writer::write_word_list(argv[1], src);
    std::printf("%zu words, %zu bytes, %zu rejected\n", image.word_count, image.bytes.size(),
                image.rejected.size());
    // Rejected words are reported but do not fail the run: the list is already written and the
    // exit status stays 0.
    for (const auto& w : image.rejected) std::fprintf(stderr, "rejected: %s\n", w.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
