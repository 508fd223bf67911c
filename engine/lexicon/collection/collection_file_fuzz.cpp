// Fuzz target of the collection file reader: an image, whole or edited from a collection that
// uses every section, is opened like the engine opens it, and every reading operation runs on
// it. None may read outside the image (it is an allocation of its own size) or raise.
#include <cstddef>
#include <cstdint>

#include "engine/lexicon/collection/collection_exercise.hpp"
#include "tools/fuzz_input/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::uint8_t> valid = collection_writer::build(collection_test::Rich());
  if (size > 1 << 20) return 0;
  auto opened = collection_test::OpenImage(fuzz_input::file_image(data, size, valid));
  if (opened->state() == 0) collection_test::ExerciseEverything(*opened);
  return 0;
}
