#pragma once
// Test helpers: a collection without a file whose word groups come from a group file written
// for the test, with a few lemma entries and one valency frame.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/analysis/core/analysis_test_support.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/dictionaries/user_dictionary.hpp"

namespace phrase_test {

// A group name of label, agreement template and descriptor template.
inline std::string Group(const std::string& label, const std::string& agreement = "------------",
                         const std::string& descriptor = "--------") {
  return "#" + label + agreement + descriptor + "\r\n";
}

class group_collection : public analysis_test::counting_collection {
 public:
  static constexpr std::int32_t frame_entry = 500;  // the one entry with a valency frame

  explicit group_collection(const lxt::engine_settings* settings) : counting_collection(settings) {}

  // Reads `lines` (groups in the file form, "$" added) as the collection's word groups.
  // False when the reader kept none.
  bool SetGroups(const std::string& lines) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "veskal-groups-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return false;
    const std::filesystem::path folder = pattern;
    std::ofstream(folder / "PRSLXXAN.TXT", std::ios::binary) << lines << "$\r\n";
    lxt::engine_settings settings;
    const std::string name = folder.string() + "/";
    settings.collection_folder = name.c_str();
    dictionary = std::make_unique<PrUporabniskiSlovar>();
    dictionary->Load(&settings, this, PrUporabniskiSlovar::kReadOnly);
    std::error_code e;
    std::filesystem::remove_all(folder, e);
    const PrWordGroup* g = nullptr;
    return WordGroups(&g) > 0;
  }

  int WordGroups(const PrWordGroup** groups) override {
    return dictionary != nullptr ? dictionary->WordGroups(groups) : 0;
  }
  int FindEntry(const char* pattern, std::int32_t* entry, std::int32_t* msd) override {
    const auto it = entries.find(pattern);
    if (it == entries.end()) return -1;
    *entry = it->second;
    *msd = -1;
    return 0;
  }
  int FormFrames(std::int32_t entry, PrFrame* frame) override {
    if (entry != frame_entry) return -1;
    *frame = PrFrame{};
    frame->lemmaCode = static_cast<std::uint32_t>(entry);
    frame->slotCount = 1;
    frame->slotNumber[0] = 1;
    return 0;
  }
  int LexemeInfo(std::uint32_t code, std::uint32_t* first, std::uint8_t* type, char* letter,
                 std::uint32_t* second, std::uint32_t* third, std::uint32_t* last) override {
    if (second != nullptr) *second = code * 2;
    return counting_collection::LexemeInfo(code, first, type, letter, nullptr, third, last);
  }

  std::map<std::string, std::int32_t> entries = {{"ki+Z*", 77}, {"da+V*", 78}};
  std::unique_ptr<PrUporabniskiSlovar> dictionary;
};

// One sentence of hand-made tokens under a group file, with its analysis object (records
// built, scorer made, one segment over the sentence) and an output text data.
struct parsed_sentence {
  lxt::engine_settings settings;
  group_collection collection{&settings};
  std::unique_ptr<analysis_test::block> b;
  std::unique_ptr<PrAnalizaSL> a;
  PrPodatkiBesedila out;
  // Makes the analysis object (a test's own subclass); a plain one when not set.
  std::function<std::unique_ptr<PrAnalizaSL>(PrZbirka0*)> make_analysis;

  // `before`: sentences of the block before the analysed one.
  bool Load(const std::string& groups, const std::vector<analysis_test::token_spec>& tokens,
            const std::vector<std::vector<analysis_test::token_spec>>& before = {}) {
    const bool read = groups.empty() || collection.SetGroups(groups);
    std::vector<std::vector<analysis_test::token_spec>> sentences = before;
    sentences.push_back(tokens);
    b = std::make_unique<analysis_test::block>(collection, sentences);
    a = make_analysis ? make_analysis(&collection) : std::make_unique<PrAnalizaSL>(&collection);
    int first = 0;
    for (const auto& s : before) first += static_cast<int>(s.size());
    a->SetSentence(b->text.c_str(), &b->data, first, static_cast<int>(tokens.size()));
    out.Reset(10, 10, static_cast<int>(b->data.token_count) + 10);
    a->output = &out;
    a->output_sentence = 0;
    a->segments[0] = analysis::segment_record{};
    a->segments[0].end = static_cast<int>(tokens.size());
    a->segment_count = 1;
    a->scorer = std::make_unique<PrAnalizaOcenjevalnik>(a.get());
    a->segment_desc = analysis::segment_descriptor{};
    a->segment_desc.end = static_cast<int>(tokens.size());
    a->BuildPhraseRecords(0, static_cast<int>(tokens.size()));
    return read;
  }
  // A string of the output's pool ("" for offset 0).
  std::string String(int offset) const { return offset > 0 ? out.String(offset) : ""; }
};

}  // namespace phrase_test
