#pragma once
// Test helpers: a scratch collection folder written by the collection writer, and an engine
// started on it and released again.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/pipeline/cancel_after.hpp"
#include "engine/pipeline/engine.hpp"
#include "tools/collection_writer/collection_writer.hpp"
#include "vantil/progress.hpp"
#include "vantil/stream/test_support.hpp"

namespace engine_test {

namespace cw = collection_writer;

// A few Slovenian words with lexicon readings, enough for every stage to find something.
inline cw::collection small_collection() {
  cw::collection d;
  d.date = 2460100;
  const char* words[][3] = {
      {"miza", "miza+S", "Sozei"},
      {"je", "biti+G", "Gp-ste-n"},
      {"lepa", "lep+P", "Ppnzei"},
      {"in", "in+V", "Vp"},
      {"to", "ta+Z", "Zk-sei"},
      {"dan", "dan+S", "Somei"},
      {"danes", "danes+R", "Rsn"},
      {"ki", "ki+V", "Vd"},
      {"hi&scaron;a", "hi&scaron;a+S", "Sozei"},
  };
  for (const auto& w : words) {
    d.entries.push_back({});
    d.entries.back().text = w[1];
    d.words.push_back({w[0], {{cw::code::entry(d.entries.size() - 1), w[2], {}, 0}}});
  }
  d.words.push_back({"biti", {{cw::code::entry(1), "Ggnn", {}, 0}}});  // the lemma of "je"
  return d;
}

// A fresh folder ("/" at the end) holding "PRSLSL.MPZ" unless told otherwise.
class collection_folder {
 public:
  explicit collection_folder(const cw::collection* description) {
    if (description) cw::write_file(*description, file().string());
  }
  collection_folder() : collection_folder(nullptr) {}

  std::string path() const { return dir_.path().string() + "/"; }
  std::filesystem::path file() const { return dir_ / "PRSLSL.MPZ"; }

 private:
  vantil::stream::testing::scratch_dir dir_;
};

// A handle for a start-up on `folder`.
inline std::unique_ptr<lxt::init_handle> handle_for(const std::string& folder,
                                                    bool in_memory = false) {
  auto h = std::make_unique<lxt::init_handle>();
  h->collection_path = folder;
  h->dictionary_in_memory = in_memory;
  return h;
}

// Starts the engine on `folder` (or with a handle set up by the caller), installs the
// handle and waits for it; released on destruction.
class started_engine {
 public:
  explicit started_engine(std::unique_ptr<lxt::init_handle> h) {
    h->start();
    handle_ = h.get();
    lxt::reset_init_handle(std::move(h));
    handle_->wait_for(~0ull);
  }
  explicit started_engine(const std::string& folder, bool in_memory = false)
      : started_engine(handle_for(folder, in_memory)) {}
  ~started_engine() { lxt::reset_init_handle(nullptr); }
  started_engine(const started_engine&) = delete;
  started_engine& operator=(const started_engine&) = delete;

  lxt::init_handle& handle() const { return *handle_; }

 private:
  lxt::init_handle* handle_;
};

// The engine started on the compiled core data in `folder` ("/" at the end), or null when
// the data was not built.
inline std::unique_ptr<started_engine> start_on_core_data(const char* folder) {
  if (folder == nullptr || !std::filesystem::exists(std::string(folder) + "PRSLSL.MPZ"))
    return nullptr;
  return std::make_unique<started_engine>(folder);
}

// The text of what the action throws, or "(nothing)".
inline std::string failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(nothing)";
}

}  // namespace engine_test
