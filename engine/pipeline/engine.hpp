#pragma once
// The engine's life in one process: start-up from the proofing settings (folders, the shared
// lexicon collection with its MSD table, preloaded words and user dictionaries, the word
// list, the thesaurus tables and the table of loaded languages) and release when the last
// start-up is retired. Every front object and pooled object holds an engine handle for its
// whole life; start-up and release wait until none is held (engine_handle.hpp).
// `engine_mutex` guards the engine state for brief reads; never keep it.
//
// A program fills an init_handle, runs `init` on it on a thread of its own and installs it
// with reset_init_handle; request handlers wait on the handle. Start-ups are counted: each
// needs its own release.
#include <locale.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/frame/engine_settings.hpp"
#include "engine/frame/language_pair.hpp"
#include "vantil/progress.hpp"
#include "vantil/strings.hpp"

namespace lxt {

// Asked by the start-up thread between its steps; a stop request makes it end as cancelled,
// with every lock it took released.
class start_progress : public vantil::progress<unsigned long> {
 public:
  void set_text(std::string_view) override {}
  void set_range(unsigned long, unsigned long) override {}
  void set(unsigned long) override {}
  void show(bool) override {}
  bool cancel() override { return stop_.load(std::memory_order_relaxed); }
  void request_stop() { stop_.store(true, std::memory_order_relaxed); }

 private:
  std::atomic<bool> stop_{false};
};

// One start-up: the settings it runs with and how it ended.
struct init_handle {
  std::string collection_path;         // PotZbirke; "/" at the end when not empty
  std::string dictionary_path;         // PotSlovarja: word list and thesaurus
  std::string shared_dictionary_path;  // PotSkupnegaSlovarja
  std::string user_dictionary_path;    // PotUporabnikovegaSlovarja
  bool dictionary_in_memory = false;   // SlovarVPomnilniku
  bool additional_dictionary = false;  // DodatniSlovar
  int ai_provider = 0;                 // AIProvider, 0 to 5
  std::string ai_model;
  std::string ai_key;

  std::exception_ptr failure;  // set by the start-up thread
  bool done = false;           // guarded by mutex
  std::condition_variable done_signal;
  std::mutex mutex;
  std::thread thread;  // the thread running init, joined by the first successful wait

  start_progress progress;
  bool counted = false;  // this start-up incremented init_count (guarded by engine_mutex)
  // What start-up had to do without (a missing or unusable collection); also logged.
  std::string warning;

  init_handle() = default;
  init_handle(const init_handle&) = delete;
  init_handle& operator=(const init_handle&) = delete;
  ~init_handle();

  // Starts the thread that runs init on this handle.
  void start();
  // True when start-up has finished within the timeout (the thread is then joined).
  bool wait_for(std::uint64_t timeout_ns);
  // Position of the loaded language with this id, or -1. Joins the thread, rethrows the
  // start-up failure and throws "call lxt::init first" when the engine is not started.
  std::ptrdiff_t language_index(const language_pair_id& id);
};

// One loaded language pair with a POSIX locale per language.
struct language_entry {
  language_pair_id id{};
  std::uint16_t language1 = 0;
  vantil::locale_holder locale1;
  std::uint16_t language2 = 0;
  vantil::locale_holder locale2;
};

// Engine state; the folders and slot_count keep their values after a release.
extern std::shared_mutex engine_mutex;
extern unsigned init_count;  // start-ups not yet released; guarded by engine_mutex
extern std::size_t slot_count;
extern std::string collection_folder;
extern std::string dictionary_folder;
extern std::string shared_dictionary_folder;
extern std::string user_dictionary_folder;
extern bool additional_dictionary;
extern std::vector<language_entry> loaded_languages;
extern init_handle* current_init_handle;

// The body of the start-up thread; records a failure in the handle instead of throwing.
void init(init_handle& handle);

// Installs `handle` (may be null) and retires the one installed before: waits up to three
// seconds for its thread (then asks it to stop and joins it) and releases its start-up.
// Throws "call lxt::init first" when there is no start-up left to release.
void reset_init_handle(std::unique_ptr<init_handle> handle);

// Throws std::runtime_error "call lxt::init first" before start-up.
void check_initialized();

// The loaded language with these ids, else one with the same primary languages, else null.
const language_entry* find_language(std::uint16_t language1, std::uint16_t language2);

// Index into the server's language-name tables; std::invalid_argument "unsupported language
// ID" for a language it has no name for.
int language_name_index(std::uint16_t language);

// Slovenian, the language of the built-in pair.
inline constexpr std::uint16_t slovenian_language = 0x0424;

// A POSIX locale for Slovenian ("sl_SI", else "C.UTF-8", else "C"); std::system_error when
// none can be made.
vantil::locale_holder make_slovenian_locale();

}  // namespace lxt
