#pragma once
// The proofing settings of the preferences domain "si.morvik.Veskal.LXTOdj": a system-wide
// and a per-user property list, read once at start. Each key has its own rule for which file
// it is read from and which file wins.
#include <plist/plist.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace VexStr {

inline constexpr const char* settings_domain = "si.morvik.Veskal.LXTOdj";

// What engine start-up needs; texts in UTF-8, folders ending in "/" unless empty.
struct proofing_settings {
  std::string collection_path;
  std::string dictionary_path;
  std::string shared_dictionary_path;
  std::string user_dictionary_path;
  bool dictionary_in_memory = false;
  bool additional_dictionary = false;
  std::uint32_t ai_provider =
      0;  // 0 none, 1 OpenAI, 2 Gemini, 3 Mistral, 4 Anthropic, 5 OpenRouter
  std::string ai_model;
  std::string ai_key;
};

// When true, the check API puts "Veskal: " before the rule descriptions it reports.
extern bool rule_description_prefix;

// Each leaves the target unchanged and answers false when the dictionary (may be none) has
// no value of a usable type under the key.
bool read_string_preference(std::string& target, plist_t dictionary, const char* key);
bool read_path_preference(std::string& target, plist_t dictionary, const char* key);
bool read_bool_preference(bool& target, plist_t dictionary, const char* key);

// Boolean reading of a value: a boolean itself, a number not zero, a text whose first
// character after white space is Y, y, T, t or a digit 1 to 9. None for other types.
std::optional<bool> plist_bool(plist_t node);

void read_proofing_settings(proofing_settings& settings, const std::filesystem::path& system_file,
                            const std::filesystem::path& user_file);
// From the domain's system and user files.
void read_proofing_settings(proofing_settings& settings);

// Sets rule_description_prefix from the system file's "PredponaOpisaPravila" when present.
void read_rule_description_prefix(const std::filesystem::path& system_file);
void read_rule_description_prefix();

}  // namespace VexStr
