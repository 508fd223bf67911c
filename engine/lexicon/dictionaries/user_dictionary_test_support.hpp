// Dictionary tests: a small collection, a temporary collection folder with its shared
// dictionary folder, and blocks of tokens with their lexicon readings.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection_test_support.hpp"
#include "engine/lexicon/dictionaries/user_dictionary.hpp"
#include "vantil/stream/test_support.hpp"

namespace user_dictionary_test {

using namespace collection_test;
using vantil::stream::testing::get_file;
using vantil::stream::testing::put_file;
using vantil::stream::testing::scratch_dir;
namespace fs = std::filesystem;

enum entry_index : std::size_t { kMiza, kBiti, kNov, kLeto, kKot };

// Words with the readings the dictionaries' entry patterns resolve against.
inline cw::collection Lexicon() {
  cw::collection d;
  d.lemmas = {Inflected("miza", {{"miza", {"Sozei---e"}}}, 'S')};
  d.entries = {Entry("miza+Sozei", 0), Entry("biti+G", 0), Entry("nov+P", 0), Entry("leto+S", 0),
               Entry("kot+V", 0)};
  d.words = {
      {"miza", {Reading(kMiza, "Sozei---e")}},
      {"mize", {Reading(kMiza, "Sozer---e"), Reading(kMiza, "Sozmi---m")}},
      {"biti", {Reading(kBiti, "Gvn")}},
      {"je", {Reading(kBiti, "Gvpste--n")}},
      {"nov", {Reading(kNov, "Ppnmein")}},
      {"nova", {Reading(kNov, "Ppnzei")}},
      {"novo", {Reading(kNov, "Ppnsei"), Reading(kNov, "Ppnsetn")}},
      {"leto", {Reading(kLeto, "Sosei---e")}},
      {"leta", {Reading(kLeto, "Soser---e"), Reading(kLeto, "Sosmi---m")}},
      {"kot", {Reading(kKot, "Vd")}},
  };
  return d;
}

// A collection folder "Zbirke/" with the shared dictionary folder "Zbirke/Podatki/" in a
// fresh temporary folder, and the small collection.
class folders {
 public:
  folders() : collection_(Open(Lexicon())) {
    fs::create_directories(shared());
    collection_text_ = (root_ / "Zbirke").string() + "/";
    shared_text_ = shared().string() + "/";
    settings.collection_folder = collection_text_.c_str();
    settings.shared_dictionary_folder = shared_text_.c_str();
  }
  fs::path root() const { return root_.path(); }
  fs::path collection_folder() const { return root_ / "Zbirke"; }
  fs::path shared() const { return root_ / "Zbirke" / "Podatki"; }
  PrZbirka2SLSL& c() const { return *collection_.operator->(); }
  // The settings record the collection itself reads (the writer's folder).
  lxt::engine_settings& collection_settings() const { return (*collection_).settings; }

  // Writes a file of the read-only set (collection folder) or of the editable set.
  void read_only(const std::string& name, const std::string& content) const {
    put_file(collection_folder() / name, content);
  }
  void editable(const std::string& name, const std::string& content) const {
    put_file(shared() / name, content);
  }
  std::string editable_file(const std::string& name) const { return get_file(shared() / name); }

  // A dictionary of the kind loaded from these folders.
  std::unique_ptr<PrUporabniskiSlovar> load(int kind) {
    auto d = std::make_unique<PrUporabniskiSlovar>();
    d->Load(&settings, &c(), kind);
    return d;
  }

  lxt::engine_settings settings;

 private:
  scratch_dir root_;
  std::string collection_text_;
  std::string shared_text_;
  opened_ptr collection_;
};

// A block of one sentence: tokens at the given starts and lengths of `text`, each with the
// readings the collection gives its word.
struct block {
  std::string text;
  PrPodatkiBesedila data;

  block(PrZbirka0& c, std::string t, const std::vector<std::pair<int, int>>& tokens)
      : text(std::move(t)) {
    using D = PrPodatkiBesedila;
    data.Reset(10, 10, 100);
    for (const auto& [start, length] : tokens) {
      const int i = data.token_count;
      data.token(D::token_start)[i] = start;
      data.token(D::token_length)[i] = length;
      data.token(D::token_first_reading)[i] = data.reading_count;
      const std::string word =
          text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
      const int n =
          c.LookupWord(word.c_str(), data.readings().data() + data.reading_count, 50, 0, 0);
      data.token(D::token_reading_count)[i] = n;
      data.reading_count += n;
      data.AddToken();
    }
    data.sentence(D::sentence_first_token)[0] = 0;
    data.sentence(D::sentence_token_count)[0] = data.token_count;
    data.AddSentence();
  }

  // Tokens at the words of `t` (split at blanks).
  block(PrZbirka0& c, std::string t) : block(c, t, Words(t)) {}

  static std::vector<std::pair<int, int>> Words(const std::string& t) {
    std::vector<std::pair<int, int>> out;
    for (std::size_t at = 0; at < t.size();) {
      const auto end = std::min(t.find(' ', at), t.size());
      if (end > at) out.emplace_back(static_cast<int>(at), static_cast<int>(end - at));
      at = end + 1;
    }
    return out;
  }
};

}  // namespace user_dictionary_test
