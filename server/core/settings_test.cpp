#include "server/core/settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "server/core/plist.hpp"
#include "server/core/test_support.hpp"

namespace {

using namespace VexStr;
using VexStr::testing::scratch_dir;
namespace fs = std::filesystem;

// Writes a property list whose root dictionary holds the given XML items ("<key>..." pairs).
void write_plist(const fs::path& file, const std::string& items) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                         "<plist version=\"1.0\"><dict>"
                      << items << "</dict></plist>\n";
}

std::string text(const char* key, const char* value) {
  return std::string("<key>") + key + "</key><string>" + value + "</string>";
}
std::string number(const char* key, const char* value) {
  return std::string("<key>") + key + "</key><integer>" + value + "</integer>";
}
std::string boolean(const char* key, bool value) {
  return std::string("<key>") + key + "</key>" + (value ? "<true/>" : "<false/>");
}

struct settings_files : ::testing::Test {
  scratch_dir dir;
  fs::path system_file = dir.path() / "system.plist";
  fs::path user_file = dir.path() / "user.plist";

  proofing_settings read(const std::string& system_items, const std::string& user_items) {
    if (!system_items.empty()) write_plist(system_file, system_items);
    if (!user_items.empty()) write_plist(user_file, user_items);
    proofing_settings s;
    read_proofing_settings(s, system_file, user_file);
    return s;
  }
};

TEST_F(settings_files, FolderPathsComeFromTheirOwnFileAndEndInASlash) {
  const proofing_settings s = read(
      text("PotZbirke", "/Data/Zbirke") + text("PotSlovarja", "/Data/Slovar/") +
          text("PotSkupnegaSlovarja", "") + text("PotUporabnikovegaSlovarja", "/ignored"),
      text("PotZbirke", "/user/ignored") + text("PotUporabnikovegaSlovarja", "/home/ana/Slovarji"));
  EXPECT_EQ(s.collection_path, "/Data/Zbirke/");
  EXPECT_EQ(s.dictionary_path, "/Data/Slovar/");
  EXPECT_EQ(s.shared_dictionary_path, "");
  EXPECT_EQ(s.user_dictionary_path, "/home/ana/Slovarji/");
}

TEST_F(settings_files, SwitchesPreferTheUserFile) {
  struct row {
    std::string system, user;
    bool in_memory;
  } rows[] = {
      {boolean("SlovarVPomnilniku", true), boolean("SlovarVPomnilniku", false), false},
      {boolean("SlovarVPomnilniku", true), text("Drugo", "x"), true},
      {"", boolean("SlovarVPomnilniku", true), true},
      {text("SlovarVPomnilniku", "  yes"), text("Drugo", "x"), true},
      {text("SlovarVPomnilniku", "no"), text("Drugo", "x"), false},
      {number("SlovarVPomnilniku", "2"), text("Drugo", "x"), true},
      {"<key>SlovarVPomnilniku</key><real>0.0</real>", text("Drugo", "x"), false},
      // A value of another type counts as absent: the system file decides.
      {boolean("SlovarVPomnilniku", true), "<key>SlovarVPomnilniku</key><array/>", true},
  };
  for (const row& r : rows) {
    fs::remove(system_file);
    fs::remove(user_file);
    const proofing_settings s = read(r.system, r.user);
    EXPECT_EQ(s.dictionary_in_memory, r.in_memory) << r.system << " | " << r.user;
  }
  EXPECT_TRUE(read(boolean("DodatniSlovar", true), boolean("SlovarVPomnilniku", true))
                  .additional_dictionary);
}

TEST_F(settings_files, TheSystemFilesProviderWinsAndModelAndKeyAreNeverReset) {
  const std::string user =
      number("AIProvider", "2") + text("GeminiModel", "gemini-x") + text("GeminiAPIKey", "g-key");
  // The system file names Anthropic with its own texts.
  proofing_settings s = read(number("AIProvider", "4") + text("AnthropicModel", "claude-x") +
                                 text("AnthropicAPIKey", "a-key"),
                             user);
  EXPECT_EQ(s.ai_provider, 4u);
  EXPECT_EQ(s.ai_model, "claude-x");
  EXPECT_EQ(s.ai_key, "a-key");
  // Without them the user file's Gemini texts stay.
  s = read(number("AIProvider", "4"), user);
  EXPECT_EQ(s.ai_provider, 4u);
  EXPECT_EQ(s.ai_model, "gemini-x");
  EXPECT_EQ(s.ai_key, "g-key");
  // 0 in the system file keeps the texts read from the user file.
  s = read(number("AIProvider", "0"),
           number("AIProvider", "1") + text("OpenAIModel", "gpt") + text("OpenAIAPIKey", "o"));
  EXPECT_EQ(s.ai_provider, 0u);
  EXPECT_EQ(s.ai_model, "gpt");
  EXPECT_EQ(s.ai_key, "o");
}

TEST_F(settings_files, AnUnknownProviderIsNone) {
  struct row {
    const char* value;
    std::uint32_t provider;
  } rows[] = {{"<integer>7</integer>", 0},
              {"<integer>-1</integer>", 0},
              {"<integer>4294967301</integer>", 0},
              {"<integer>5</integer>", 5},
              {"<string>3</string>", 0}};
  for (const row& r : rows) {
    fs::remove(system_file);
    const proofing_settings s = read(std::string("<key>AIProvider</key>") + r.value +
                                         text("OpenRouterModel", "m") + text("MistralModel", "x"),
                                     "");
    EXPECT_EQ(s.ai_provider, r.provider) << r.value;
    EXPECT_EQ(s.ai_model, r.provider == 5 ? "m" : "") << r.value;
  }
}

TEST_F(settings_files, MissingBrokenAndNonDictionaryFilesLeaveTheDefaults) {
  std::ofstream(system_file) << "not a property list";
  std::ofstream(user_file)
      << "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>x</string></array></plist>";
  proofing_settings s;
  read_proofing_settings(s, system_file, user_file);
  EXPECT_EQ(s.collection_path, "");
  EXPECT_FALSE(s.dictionary_in_memory);
  EXPECT_EQ(s.ai_provider, 0u);
  read_proofing_settings(s, dir.path() / "none", dir.path() / "none2");
  EXPECT_EQ(s.ai_provider, 0u);
}

TEST_F(settings_files, ReadsBinaryPropertyLists) {
  plist_ptr root(plist_new_dict());
  plist_dict_set_item(root.get(), "PotZbirke", plist_new_string("/Zbirke šč"));
  char* data = nullptr;
  uint32_t length = 0;
  plist_to_bin(root.get(), &data, &length);
  std::ofstream(system_file, std::ios::binary).write(data, length);
  std::free(data);
  proofing_settings s;
  read_proofing_settings(s, system_file, user_file);
  EXPECT_EQ(s.collection_path, "/Zbirke šč/");
}

TEST_F(settings_files, TheRuleDescriptionPrefixComesFromTheSystemFileOnly) {
  write_plist(user_file, boolean("PredponaOpisaPravila", true));
  rule_description_prefix = false;
  read_rule_description_prefix(system_file);
  EXPECT_FALSE(rule_description_prefix);
  write_plist(system_file, boolean("PredponaOpisaPravila", true));
  read_rule_description_prefix(system_file);
  EXPECT_TRUE(rule_description_prefix);
  rule_description_prefix = false;
}

TEST(SettingsPaths, FilesOfTheDomainLieUnderTheRootAndTheUsersConfigFolder) {
  scratch_dir dir;
  write_plist(dir.path() / "etc/veskal/si.morvik.Veskal.LXTOdj.plist", text("PotZbirke", "/sys"));
  write_plist(dir.path() / "cfg/veskal/si.morvik.Veskal.LXTOdj.plist",
              text("PotUporabnikovegaSlovarja", "/usr"));
  ::setenv("VESKAL_ROOT", dir.path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir.path() / "cfg").c_str(), 1);
  proofing_settings s;
  read_proofing_settings(s);
  ::unsetenv("VESKAL_ROOT");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(s.collection_path, "/sys/");
  EXPECT_EQ(s.user_dictionary_path, "/usr/");
}

}  // namespace
