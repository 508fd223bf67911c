/*
 * Reads property lists through libplist and turns missing or mistyped data into an empty result
 * instead of an error. read_plist_dictionary returns the owner of the whole tree; plist_item gives
 * nodes that still belong to that tree and must not outlive it, while plist_text copies the text
 * out.
 */
#include "server/core/plist.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace VexStr {

plist_ptr read_plist_dictionary(const std::filesystem::path& file) {
  // Settings files are small; a huge one is treated as unreadable.
  constexpr std::uintmax_t max_size = 16 * 1024 * 1024;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size == 0 || size > max_size) return nullptr;
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  plist_t root = nullptr;
  plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &root);
  // Owned before the type check, so that a root of another type is freed on the early return.
  plist_ptr owned(root);
  if (!owned || plist_get_node_type(root) != PLIST_DICT) return nullptr;
  return owned;
}

plist_t plist_item(plist_t dictionary, const char* key) {
  if (!dictionary || plist_get_node_type(dictionary) != PLIST_DICT) return nullptr;
  return plist_dict_get_item(dictionary, key);
}

std::optional<std::string> plist_text(plist_t node) {
  if (!node || plist_get_node_type(node) != PLIST_STRING) return std::nullopt;
  char* value = nullptr;
  plist_get_string_val(node, &value);
  if (!value) return std::string();
  std::string text(value);
  // libplist allocates the string for the caller, who has to free it.
  std::free(value);
  return text;
}

}  // namespace VexStr
