// Fuzz target of the property-list settings: the input is a system-wide and a per-user file
// (the first two bytes give the system file's length), read as the server reads them at
// start. Neither may crash the reader, and every text read must be valid for the settings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/core/plist.hpp"
#include "server/core/settings.hpp"
#include "tools/fuzz_input/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 1 << 16) return 0;
  const std::size_t system_size = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
  const auto system = fuzz_input::scratch_file("system.plist", data + 2, system_size);
  const auto user =
      fuzz_input::scratch_file("user.plist", data + 2 + system_size, size - 2 - system_size);
  VexStr::proofing_settings settings;
  VexStr::read_proofing_settings(settings, system, user);
  for (const std::string* folder :
       {&settings.collection_path, &settings.dictionary_path, &settings.shared_dictionary_path,
        &settings.user_dictionary_path})
    fuzz_input::require(folder->empty() || folder->back() == '/');
  fuzz_input::require(settings.ai_provider <= 5);
  VexStr::read_rule_description_prefix(system);
  if (auto root = VexStr::read_plist_dictionary(user))
    VexStr::plist_text(VexStr::plist_item(root.get(), "PotZbirke"));
  return 0;
}
