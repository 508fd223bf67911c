// Fuzz target of the user dictionaries. First byte even: the rest, split at NUL bytes, are the
// files of a read-only and an editable set, loaded like the engine loads them and searched; the
// read-only set, saved as the collection's dictionary section, must read back to the same
// tables. First byte odd: the rest is a dictionary section as the collection holds it, read
// into an empty dictionary. Nothing may read out of bounds or raise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/lexicon/collection/collection_exercise.hpp"
#include "engine/lexicon/dictionaries/user_dictionary.hpp"
#include "tools/fuzz_input/fuzz_input.hpp"
#include "vantil/stream/memory_file.hpp"

namespace {

using D = PrUporabniskiSlovar;
using fuzz_input::require;

constexpr const char* kFiles[] = {"PRSLSLST.TXT", "PRSLSLBE.TXT", "PRSLSLGE.TXT", "PRSLSLZV.TXT",
                                  "PRSLXXSK.TXT", "PRSLXXAN.TXT", "PRSLSLST.DIC", "PRSLSLBE.DIC",
                                  "PRSLSLGE.DIC", "PRSLXXDO.DIC"};

bool SameSizes(const D::sizes& a, const D::sizes& b) {
  return a.replacements == b.replacements && a.word_texts == b.word_texts &&
         a.entry_texts == b.entry_texts && a.units == b.units && a.code_map == b.code_map &&
         a.patterns == b.patterns && a.items == b.items && a.codes == b.codes &&
         a.groups == b.groups && a.additional == b.additional;
}

void Search(const D& d) {
  std::string out;
  for (std::string_view word : {"miza", "kva", "lepa", "", "x"}) {
    d.FindReplacement(word, out);
    d.FindWordText(word, out);
  }
  for (std::int32_t entry : {1, 2, 3, 0x7fffffff}) d.FindEntryText(entry, -1, out);
  const PrWordGroup* groups = nullptr;
  d.WordGroups(&groups);
}

std::vector<std::uint8_t> Section(const D& d) {
  vantil::stream::memory_file m;
  d.Save(m);
  const auto* p = reinterpret_cast<const std::uint8_t*>(m.data());
  return {p, p + m.size()};
}

int ReadSection(D& d, std::vector<std::uint8_t> bytes) {
  vantil::stream::memory_file m(bytes.data(), bytes.size());
  return d.ReadSection(m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto collection =
      collection_test::OpenImage(collection_writer::build(collection_test::Rich()));
  if (size == 0 || size > 1 << 16) return 0;
  if (data[0] & 1) {
    D d;
    if (ReadSection(d, {data + 1, data + size}) == 0) Search(d);
    return 0;
  }
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t at = 0;
  for (const char* name : kFiles) {
    const std::size_t end = std::min(input.find('\0', at), input.size());
    const auto part = at < input.size() ? input.substr(at, end - at) : std::string_view();
    fuzz_input::scratch_file(name, reinterpret_cast<const std::uint8_t*>(part.data()), part.size());
    at = end + 1;
  }
  static const std::string folder = fuzz_input::scratch_folder().string() + "/";
  lxt::engine_settings settings;
  settings.collection_folder = settings.shared_dictionary_folder = folder.c_str();
  settings.additional_dictionary = 1;
  for (int kind : {D::kReadOnly, D::kEditable}) {
    D d;
    d.Load(&settings, collection.operator->(), kind);
    if (d.state() != 0) continue;
    Search(d);
    if (kind != D::kReadOnly) continue;
    D again;
    require(ReadSection(again, Section(d)) == 0);
    require(SameSizes(d.Sizes(), again.Sizes()));
    Search(again);
  }
  return 0;
}
