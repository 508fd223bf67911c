#include "server/core/settings.hpp"

#include <array>

#include "platx/paths.hpp"
#include "server/core/plist.hpp"

namespace VexStr {

bool rule_description_prefix = false;

bool read_string_preference(std::string& target, plist_t dictionary, const char* key) {
  std::optional<std::string> text = plist_text(plist_item(dictionary, key));
  if (!text) return false;
  target = std::move(*text);
  return true;
}

bool read_path_preference(std::string& target, plist_t dictionary, const char* key) {
  if (!read_string_preference(target, dictionary, key)) return false;
  if (!target.empty() && target.back() != '/') target += '/';
  return true;
}

std::optional<bool> plist_bool(plist_t node) {
  if (!node) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return value != 0;
    }
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      return value != 0;
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return value != 0;
    }
    case PLIST_STRING: {
      const std::string text = plist_text(node).value_or("");
      const std::size_t first = text.find_first_not_of(" \t\n\v\f\r");
      if (first == std::string::npos) return false;
      const char c = text[first];
      return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default:
      return std::nullopt;
  }
}

bool read_bool_preference(bool& target, plist_t dictionary, const char* key) {
  std::optional<bool> value = plist_bool(plist_item(dictionary, key));
  if (!value) return false;
  target = *value;
  return true;
}

namespace {

// AIProvider as a number; none when absent or not a number.
std::optional<std::uint64_t> provider_number(plist_t dictionary) {
  plist_t node = plist_item(dictionary, "AIProvider");
  if (!node) return std::nullopt;
  if (plist_get_node_type(node) == PLIST_UINT) {
    uint64_t value = 0;
    plist_get_uint_val(node, &value);
    return value;
  }
  if (plist_get_node_type(node) == PLIST_REAL) {
    double value = 0;
    plist_get_real_val(node, &value);
    // Negative and huge reals are no provider either.
    return value >= 0 && value < 6 ? static_cast<std::uint64_t>(value) : 6;
  }
  return std::nullopt;
}

struct provider_keys {
  const char* model;
  const char* key;
};
constexpr std::array<provider_keys, 5> ai_keys{{
    {"OpenAIModel", "OpenAIAPIKey"},
    {"GeminiModel", "GeminiAPIKey"},
    {"MistralModel", "MistralAPIKey"},
    {"AnthropicModel", "AnthropicAPIKey"},
    {"OpenRouterModel", "OpenRouterAPIKey"},
}};

}  // namespace

void read_proofing_settings(proofing_settings& s, const std::filesystem::path& system_file,
                            const std::filesystem::path& user_file) {
  const plist_ptr system = read_plist_dictionary(system_file);
  const plist_ptr user = read_plist_dictionary(user_file);

  read_path_preference(s.collection_path, system.get(), "PotZbirke");
  read_path_preference(s.dictionary_path, system.get(), "PotSlovarja");
  read_path_preference(s.shared_dictionary_path, system.get(), "PotSkupnegaSlovarja");
  read_path_preference(s.user_dictionary_path, user.get(), "PotUporabnikovegaSlovarja");

  if (!read_bool_preference(s.dictionary_in_memory, user.get(), "SlovarVPomnilniku"))
    read_bool_preference(s.dictionary_in_memory, system.get(), "SlovarVPomnilniku");
  if (!read_bool_preference(s.additional_dictionary, user.get(), "DodatniSlovar"))
    read_bool_preference(s.additional_dictionary, system.get(), "DodatniSlovar");

  // Every file that names a provider sets it, the system file last; model and key come
  // from the same file and are never reset.
  for (plist_t file : {user.get(), system.get()}) {
    std::optional<std::uint64_t> provider = provider_number(file);
    if (!provider) continue;
    if (*provider > ai_keys.size()) {
      s.ai_provider = 0;
      continue;
    }
    s.ai_provider = static_cast<std::uint32_t>(*provider);
    if (s.ai_provider == 0) continue;
    read_string_preference(s.ai_model, file, ai_keys[s.ai_provider - 1].model);
    read_string_preference(s.ai_key, file, ai_keys[s.ai_provider - 1].key);
  }
}

void read_proofing_settings(proofing_settings& s) {
  read_proofing_settings(s, platx::paths::system_settings(settings_domain),
                         platx::paths::user_settings(settings_domain));
}

void read_rule_description_prefix(const std::filesystem::path& system_file) {
  const plist_ptr system = read_plist_dictionary(system_file);
  read_bool_preference(rule_description_prefix, system.get(), "PredponaOpisaPravila");
}

void read_rule_description_prefix() {
  read_rule_description_prefix(platx::paths::system_settings(settings_domain));
}

}  // namespace VexStr
