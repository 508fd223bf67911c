#pragma once
// Property lists (XML or binary) read with libplist.
#include <plist/plist.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace VexStr {

struct plist_deleter {
  void operator()(plist_t node) const noexcept { plist_free(node); }
};
using plist_ptr = std::unique_ptr<std::remove_pointer_t<plist_t>, plist_deleter>;

// The file's root dictionary; none when the file is missing, unreadable, not a property
// list or its root is not a dictionary.
plist_ptr read_plist_dictionary(const std::filesystem::path& file);

// The item of a dictionary (none when the dictionary is none or lacks the key).
plist_t plist_item(plist_t dictionary, const char* key);
// A string item's text (UTF-8); none for other types.
std::optional<std::string> plist_text(plist_t node);

}  // namespace VexStr
