// veskal-tokenize [--entity] [--length N] [--sentences N] FILE
// Tokenizes a UTF-8 text file (or, with --entity, a file of entity text; "-" reads standard
// input) as one block and prints its paragraph records, sentences and tokens.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/frame/text_data.hpp"
#include "engine/tokenizer/tokenizer.hpp"
#include "vantil/charset.hpp"
#include "vantil/sgml.hpp"

namespace {

// Returns the exit code 2, so that main can return the call itself; failures while running give 1.
int usage() {
  std::cerr << "usage: veskal-tokenize [--entity] [--length N] [--sentences N] FILE\n"
               "  Tokenizes a UTF-8 text file (with --entity: entity text; - reads standard\n"
               "  input) and prints paragraphs, sentences and tokens.\n";
  return 2;
}

std::string read_all(const std::string& path) {
  if (path == "-") return {std::istreambuf_iterator<char>(std::cin), {}};
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The entity text of UTF-8 bytes (a NUL byte ends the text, as it would the block).
std::string to_entity_text(const std::string& utf8) {
  // Goes through UTF-16 because the entity writer takes UTF-16 units.
  vantil::charset_encoder<char, char16_t> to_utf16(vantil::charset_id::utf8);
  const std::u16string units = to_utf16.convert(utf8.data(), utf8.size());
  std::string out;
  vantil::utf16_to_sgml_append(out, units.data(), units.size());
  return out;
}

std::int32_t number_argument(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Rejects an argument without digits as well as one with anything after the number, such as
  // "12x".
  if (end == text || *end != '\0') throw std::runtime_error(std::string("not a number: ") + text);
  return static_cast<std::int32_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    bool entity = false;
    // Tokenize receives -1 for a limit that was not given on the command line.
    std::int32_t length = -1, sentences = -1;
    std::string path;
    for (int i = 1; i < argc; ++i) {
      const std::string_view arg = argv[i];
      if (arg == "--entity") {
        entity = true;
      } else if ((arg == "--length" || arg == "--sentences") && i + 1 < argc) {
        (arg == "--length" ? length : sentences) = number_argument(argv[++i]);
      } else if (path.empty() && (arg == "-" || !arg.starts_with("-"))) {
        path = arg;
      } else {
        // Reached by an unknown option, by a second file name, and by "--length" or "--sentences"
        // as the last argument, where no value follows.
        return usage();
      }
    }
    if (path.empty()) return usage();

    // This string has to stay unchanged until the end: the token records hold only positions, and
    // the printing below cuts the token texts out of it.
    std::string text = read_all(path);
    if (!entity) text = to_entity_text(text);
    PrRezalnikSL tokenizer(nullptr);
    PrPodatkiBesedila data;
    const PrStageResult result =
        tokenizer.Tokenize(&data, text.c_str(), length, sentences, 0, nullptr);
    // Nothing has been printed to standard output at this point, so a failed run leaves it empty.
    if (result != 0) {
      std::cerr << "tokenize failed: " << result << "\n";
      return 1;
    }
    using D = PrPodatkiBesedila;
    for (int p = 0; p < data.paragraph_count; ++p) {
      const int s = data.paragraph(D::paragraph_first_sentence)[p];
      std::printf("paragraph %d sentence %d count %d flags %u\n", p, s,
                  data.paragraph(D::paragraph_sentence_count)[p],
                  unsigned{data.paragraph_flags()[p]});
    }
    for (int s = 0; s < data.sentence_count; ++s) {
      const int first = data.sentence(D::sentence_first_token)[s];
      const int count = data.sentence(D::sentence_token_count)[s];
      std::printf("sentence %d tokens %d count %d\n", s, first, count);
      // The second condition keeps the loop within the recorded tokens even if a sentence's count
      // reaches past them.
      for (int t = first; t < first + count && t < data.token_count; ++t) {
        // Start and length count bytes of the entity text, which differ from positions in a UTF-8
        // input file as soon as a character before them was turned into an entity.
        const int start = data.token(D::token_start)[t];
        const int len = data.token(D::token_length)[t];
        std::printf("  token %d start %d length %d kind %d type %d \"%.*s\"\n", t, start, len,
                    data.token(D::token_kind)[t], data.token(D::token_type)[t], len,
                    text.c_str() + start);
      }
    }
    // Tokens after the last closed sentence (a sentence limit stops the pass early).
    const int closed = data.sentence_count > 0
                           ? data.sentence(D::sentence_first_token)[data.sentence_count - 1] +
                                 data.sentence(D::sentence_token_count)[data.sentence_count - 1]
                           : 0;
    // Starts right behind the last sentence: if that one begins at token 7 and has 5 tokens, the
    // list goes on from token 12. Without a closed sentence it starts at 0 and shows every token.
    // These lines are not indented, which sets them apart from tokens inside a sentence.
    for (int t = closed; t < data.token_count; ++t) {
      const int start = data.token(D::token_start)[t];
      const int len = data.token(D::token_length)[t];
      std::printf("token %d start %d length %d kind %d type %d \"%.*s\"\n", t, start, len,
                  data.token(D::token_kind)[t], data.token(D::token_type)[t], len,
                  text.c_str() + start);
    }
    return 0;
  } catch (const std::exception& e) {
    // Unreadable files and malformed numbers arrive here as exceptions, and the message goes to
    // standard error, away from the listing.
    std::cerr << "veskal-tokenize: " << e.what() << "\n";
    return 1;
  }
}
