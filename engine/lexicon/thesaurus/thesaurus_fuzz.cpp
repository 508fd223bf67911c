// Fuzz target of the thesaurus file: a file, whole or edited from one our writer made, is
// opened like the thesaurus object opens it (header, tables, cross references) and its entries
// are found and decoded. Nothing may read outside the file or raise other than the object's
// documented failure.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "engine/lexicon/thesaurus/thesaurus.hpp"
#include "tools/fuzz_input/fuzz_input.hpp"
#include "tools/thesaurus_writer/thesaurus_writer.hpp"

namespace {

std::vector<std::uint8_t> Valid() {
  lxt::writer::thesaurus_source source;
  source.entries = {
      {"voda",
       1,
       {{'1', "tekočina", {"tekočina", "pijača"}}, {'2', "reka", {"reka", "potok", "tok vode"}}}},
      {"hiša", 2, {{'1', "stavba", {"stavba", "dom", "poslopje"}}}},
      {"dom", 2, {{'1', "stavba", {"hiša", "stavba"}}, {'3', "domovina", {"domovina"}}}},
      {"x,y", 0, {{'6', "z", {"reka"}}}},
  };
  source.cross_references = "a:a e:a i:a o:a/e:a i:a u:/ega: emu:";
  return lxt::writer::build_thesaurus(source).bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::uint8_t> valid = Valid();
  if (size > 1 << 20) return 0;
  const auto image = fuzz_input::file_image(data, size, valid);
  fuzz_input::scratch_file("MSTH3SL.LEX", image.data(), image.size());
  std::unique_ptr<lxt::thesaurus> object;
  try {
    object = std::make_unique<lxt::thesaurus>(lxt::slovene_language_pair, lxt::engine_handle(),
                                              fuzz_input::scratch_folder().string() + "/");
  } catch (const std::runtime_error&) {
    return 0;
  }
  auto lock = lxt::lock_thesaurus();
  for (const char* word : {"voda",
                           "hi\x9a"
                           "a",
                           "dom", "x,y", "vod", "~"}) {
    unsigned char key[16] = {};
    lxt::thes_map_chars(word, key);
    const long at = lxt::thes_find(key);
    if (at < 0) continue;
    char text[512];
    lxt::thes_read_entry(at, text);
    try {
      lxt::thes_decode_entry(at);
    } catch (const std::runtime_error&) {
      // A reference cycle.
    }
  }
  return 0;
}
