// Fuzz target of the word-list file: a file, whole or edited from one our writer made with both
// lists and a supplementary list, is opened like the speller opens it; its header, tries,
// trigram filter and embedded supplementary list are read. Nothing may read outside the file
// or fail other than by the documented results and "failed to read".
#include <cstddef>
#include <cstdint>
#include <system_error>

#include "engine/lexicon/speller/spell_checker.hpp"
#include "engine/lexicon/speller/word_list.hpp"
#include "engine/lexicon/speller/word_list_registry.hpp"
#include "tools/fuzz_input/fuzz_input.hpp"
#include "tools/wordlist_writer/word_list_writer.hpp"

namespace {

std::vector<std::uint8_t> Valid() {
  lxt::writer::word_list_source source;
  source.primary = {"a", "ač", "hiša", "hiše", "hiši", "miza", "ljubljanski", "ja"};
  source.secondary = {"Ljubljana", "Janez", "Ob", "ž"};
  source.supplementary = lxt::writer::utf16_supplementary("beseda\n=Kranj\n$opomba\n*zvezda\n");
  return lxt::writer::build_word_list(source).bytes;
}

lxt::word_forms Forms(const std::u16string& word, const std::string& cp1250) {
  lxt::word_forms f;
  f.word = f.lower = word;
  f.cp1250 = f.cp1250_lower = cp1250;
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::uint8_t> valid = Valid();
  if (size > 1 << 20) return 0;
  const auto image = fuzz_input::file_image(data, size, valid);
  const auto path = fuzz_input::scratch_file("uVXl.lex", image.data(), image.size());
  lxt::word_list list;
  fuzz_input::require(list.open_file(path) == 0);
  try {
    if (list.read_header() == 0) {
      for (const char* word : {"a", "hisa", "hise", "ljubljana", "ob", "z", "mizaa", "xq", ""}) {
        const lxt::listed found = list.lookup(word);
        fuzz_input::require(found == lxt::listed::absent || found == lxt::listed::primary ||
                            found == lxt::listed::secondary);
        list.trigrams_allow(word);
      }
    }
  } catch (const std::system_error&) {
    // A header cut short.
  }
  std::uint32_t offset = 0;
  if (list.supplementary_offset(offset) && offset != 0) {
    const int slot = lxt::open_word_list(path.string(), offset);
    if (slot >= 0) {
      for (const auto& forms :
           {Forms(u"beseda", "beseda"), Forms(u"Kranj", "Kranj"), Forms(u"x", "x")})
        lxt::match_word_list(slot, forms, nullptr);
      fuzz_input::require(lxt::close_word_list(slot) == 0);
    }
  }
  list.release();
  return 0;
}
