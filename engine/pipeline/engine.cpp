/*
 * Runs the counted start-up and release of the process-wide engine. init calls start_engine, which
 * shuts out users of the engine, takes engine_mutex, counts itself and, when it is the first, sets
 * the folders and loads the collection, word list, thesaurus tables and language table.
 * reset_init_handle swaps in another handle, waits for the old one's thread and gives its count
 * back; the last count frees what start-up loaded. A stop request travels as an exception thrown
 * between steps and ends as the handle's stored failure.
 */
#include "engine/pipeline/engine.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "engine/frame/engine_handle.hpp"
#include "engine/lexicon/collection/collection_tables.hpp"
#include "engine/lexicon/collection/msd.hpp"
#include "engine/lexicon/speller/spell_checker.hpp"
#include "engine/lexicon/thesaurus/thesaurus_file.hpp"
#include "engine/pipeline/engine_collection.hpp"
#include "platx/log.hpp"
#include "platx/paths.hpp"
#include "vantil/stream/cache.hpp"
#include "vantil/stream/file.hpp"

namespace lxt {

std::shared_mutex engine_mutex;
unsigned init_count = 0;
std::size_t slot_count = 1;
std::string collection_folder;
std::string dictionary_folder;
std::string shared_dictionary_folder;
std::string user_dictionary_folder;
bool additional_dictionary = false;
std::vector<language_entry> loaded_languages;
// Does not own the handle; it is updated together with installed, under install_mutex.
init_handle* current_init_handle = nullptr;

namespace {

using vantil::stream::state_t;

constexpr std::size_t path_room = 1024;  // bytes for a file path, its NUL included
constexpr std::size_t image_step = 1 << 20;
constexpr std::uint64_t reset_wait_ns = 3'000'000'000;
// Lies above the longest timeout that wait_for hands to the clock, so it means waiting without a
// deadline.
constexpr std::uint64_t no_limit = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t section_1_offset_at = 152;
constexpr const char* collection_file_name = "PRSLSL.MPZ";

std::mutex install_mutex;
std::unique_ptr<init_handle> installed;

const platx::logger& engine_log() {
  static const platx::logger log("si.morvik.Veskal", "engine");
  return log;
}

// The exception unwinds the whole start-up, so locks and half-loaded state are given back by
// destructors on the way to init.
void stop_if_asked(init_handle& h) {
  if (h.progress.cancel()) throw vantil::user_cancelled();
}

// Takes the engine lock exclusively, asking the handle between tries whether to stop.
std::unique_lock<std::shared_mutex> lock_engine(init_handle& h) {
  std::unique_lock lock(engine_mutex, std::defer_lock);
  // Polling with try_lock keeps a stop request audible; a plain lock() would block until the
  // engine is free.
  while (!lock.try_lock()) {
    stop_if_asked(h);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return lock;
}

// Folders are joined to file names by plain concatenation, so the slash has to be there. An empty
// folder stays empty and does not become the root.
std::string with_slash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Records the reason without throwing: a start-up that lacks the collection still counts as a
// success, only without languages.
void say_without_collection(init_handle& h, const std::string& why) {
  h.warning = "no lexicon collection: " + why + "; the engine starts without a language";
  engine_log().error(h.warning);
}

// Reads the whole file into the image, in steps so that a stop request is heard. No image
// when memory or the read fails.
void read_image(init_handle& h, vantil::stream::basic_file& file,
                std::vector<std::uint8_t>& image) {
  image.clear();
  const std::uint64_t size = file.size();
  try {
    image.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    // Swapping with an empty vector gives the memory back, which clear() alone need not do. An
    // empty image is how the caller learns that there is none.
    std::vector<std::uint8_t>().swap(image);
    return;
  }
  // Loading the MSD table and section 1 has moved the file position.
  file.seek(0, vantil::stream::seek_t::beg);
  for (std::size_t at = 0; at < image.size();) {
    stop_if_asked(h);
    const std::size_t n = std::min(image_step, image.size() - at);
    if (file.read_array(image.data() + at, 1, n) != n) {
      std::vector<std::uint8_t>().swap(image);
      return;
    }
    at += n;
  }
}

// Skips dictionaries already freed, so both a failed load and the final release can call it,
// however far loading got.
void free_dictionaries(shared_collection& c) {
  for (PrUporabniskiSlovar* d : {&c.read_only_dictionary, &c.editable_dictionary}) {
    if (d->state() != PrUporabniskiSlovar::kFreed) d->Free();
  }
}

// Section 1 of the collection file, when it has one: the compiled read-only dictionaries,
// read unless that dictionary is loaded already. True when the file has the section.
bool read_section_1(vantil::stream::basic_file& file, PrUporabniskiSlovar& dictionary) {
  std::uint32_t offset = 0;
  file.seek(section_1_offset_at, vantil::stream::seek_t::beg);
  file.read_data(offset);
  // A failed read, as in a file too short to reach the offset field, counts as having no section,
  // just like a zero offset.
  if (file.state() != state_t::ok || offset == 0) return false;
  if (dictionary.state() == PrUporabniskiSlovar::kFreed) {
    file.seek(offset, vantil::stream::seek_t::beg);
    // A failed read leaves the dictionary freed, but the section still counts as present, so
    // load_collection does not call Load for it.
    if (dictionary.ReadSection(file) != 0) dictionary.Free();
  }
  return true;
}

// Steps 4 to 7 of start-up: the shared collection. False when no collection could be loaded;
// then the load count is as it was and no lock is held.
bool load_collection(init_handle& h, const engine_settings& startup) {
  shared_collection& c = engine_collection();
  std::unique_lock loader(c.loader_mutex);
  // Only the first load does the work; later ones just add to the count, which release_collection
  // takes down again.
  if (c.load_count++ > 0) return true;
  // Until the collection is loaded, every way out takes the count back.
  struct rollback {
    // Declared after the loader lock and before the temporary collection, so on the way out the
    // temporary goes first, then the dictionaries attached to it are freed, all with the loader
    // lock still held.
    shared_collection& c;
    bool armed = true;
    ~rollback() {
      if (!armed) return;
      --c.load_count;
      c.loader_state = 0;
      free_dictionaries(c);
    }
  } undo{c};

  const std::string path = collection_folder + collection_file_name;
  bool has_section_1 = false;
  vantil::stream::cached_file file(4096);
  // The path needs room for its NUL: 1023 bytes pass, 1024 do not. A path that is too long is
  // treated like a file that did not open.
  const bool opened = path.size() < path_room &&
                      file.open(path, vantil::stream::open_mode::read |
                                          vantil::stream::open_mode::shared_lock) == state_t::ok;
  c.image.clear();
  if (opened) {
    if (const int r = collection::LoadMsdSection(file, shared_msd_table()); r != 0) {
      say_without_collection(h, path + (r == -3   ? " has a wrong magic number"
                                        : r == -4 ? " has a wrong format number"
                                                  : " has no usable MSD table"));
      return false;
    }
    has_section_1 = read_section_1(file, c.read_only_dictionary);
    if (startup.dictionary_in_memory) read_image(h, file, c.image);
    file.close();
  } else {
    // Drops MSD data of an earlier load, which would otherwise stay in the shared table.
    shared_msd_table().reset();
  }
  stop_if_asked(h);

  // The state is 0 when nothing is loaded, 1 while loading and 2 when the collection is ready;
  // release_collection acts only on 2.
  c.loader_state = 1;
  c.ending_table = collection::DefaultEndingTable();
  // This object serves the loading only: it fills the preload cache and helps both dictionaries
  // load, and it is gone before the state becomes 2.
  auto temporary = std::make_unique<PrZbirka2>(&startup, c.image.empty() ? nullptr : c.image.data(),
                                               c.image.size(), c.ending_table,
                                               collection::DefaultFusedFormTable());
  if (temporary->state() != 0) {
    say_without_collection(h, opened ? path + " cannot be read" : path + " cannot be opened");
    std::vector<std::uint8_t>().swap(c.image);
    return false;
  }
  // The dictionaries and the MSD table are attached before words are preloaded through the object.
  temporary->AttachDictionaries(&c.read_only_dictionary, &c.editable_dictionary);
  temporary->AttachMsdTable(&shared_msd_table());
  temporary->SetLoadState(c.loader_state);
  c.preload = PrPreloadCache{};
  temporary->PreloadWords(&c.preload);
  stop_if_asked(h);
  if (!has_section_1)
    c.read_only_dictionary.Load(&startup, temporary.get(), PrUporabniskiSlovar::kReadOnly);
  c.editable_dictionary.Load(&startup, temporary.get(), PrUporabniskiSlovar::kEditable);
  temporary->PrepareEndingTable(c.ending_table);
  temporary.reset();
  c.loader_state = 2;
  // Goes up with each completed load and is not reset on release, so a collection loaded again has
  // a different number.
  ++c.generation;
  // Disarmed as the last step, so an exception from any step above still takes the count back.
  undo.armed = false;
  return true;
}

void release_collection() {
  shared_collection& c = engine_collection();
  std::lock_guard loader(c.loader_mutex);
  // The order of the tests matters: the count drops only when a collection is loaded and counted.
  // From 2 it drops to 1 and the data stays; from 1 it reaches 0 and the data is freed.
  if (c.loader_state != 2 || c.load_count == 0 || --c.load_count > 0) return;
  c.loader_state = 0;
  free_dictionaries(c);
  std::vector<PrReading>().swap(c.preload.readings);
  c.preload.ready = false;
  std::vector<std::uint8_t>().swap(c.image);
}

// Registered with atexit, where an escaping exception would terminate the process, so it swallows
// everything.
void exit_handler() {
  try {
    reset_init_handle(nullptr);
  } catch (...) {
    // Nothing can be reported at exit.
  }
}

// Steps 1 to 10; what throws is stored by init.
void start_engine(init_handle& h) {
  // The exclusive hold comes before engine_mutex, as in reset_init_handle. Keep that order in both
  // places, or a start-up and a release could wait for each other.
  engine_exclusive exclusive([&h] { stop_if_asked(h); });
  auto lock = lock_engine(h);
  // Set together with the count. If a later step throws, both stay as they are, and retiring the
  // handle gives the count back.
  h.counted = true;
  // Only the first start-up applies its settings; a later one shares the running engine and its
  // own folders are ignored.
  if (init_count++ > 0) return;

  // hardware_concurrency may return 0 when the number is unknown.
  slot_count = std::max(1u, std::thread::hardware_concurrency());
  collection_folder = h.collection_path.empty()
                          ? with_slash(platx::paths::default_collection_dir().string())
                          : h.collection_path;
  // Each empty path falls back on a folder settled above it: the user folder on the shared one,
  // the shared one on a subfolder of the collection folder.
  dictionary_folder = h.dictionary_path.empty() ? collection_folder : h.dictionary_path;
  shared_dictionary_folder =
      h.shared_dictionary_path.empty() ? collection_folder + "Podatki/" : h.shared_dictionary_path;
  user_dictionary_folder =
      h.user_dictionary_path.empty() ? shared_dictionary_folder : h.user_dictionary_path;
  additional_dictionary = h.additional_dictionary;

  engine_settings startup;
  // The settings only point into the global strings, so those must not change while startup is in
  // use; the exclusive lock sees to that.
  startup.collection_folder = collection_folder.c_str();
  startup.shared_dictionary_folder = shared_dictionary_folder.c_str();
  startup.user_dictionary_folder = user_dictionary_folder.c_str();
  startup.dictionary_in_memory = h.dictionary_in_memory ? 1 : 0;
  startup.additional_dictionary = h.additional_dictionary ? 1 : 0;
  stop_if_asked(h);

  // The start-up stays counted, but no language is listed, so language_index gives -1 and
  // find_language gives null.
  if (!load_collection(h, startup)) return;
  stop_if_asked(h);
  open_engine_word_list(dictionary_folder);
  install_thesaurus_tables();

  language_entry slovene;
  slovene.id = slovene_language_pair;
  slovene.language1 = slovenian_language;
  slovene.locale1 = make_slovenian_locale();
  slovene.language2 = slovenian_language;
  slovene.locale2 = make_slovenian_locale();
  loaded_languages.push_back(std::move(slovene));

  // Registered after the state it releases exists, so that it runs before that is destroyed.
  static std::once_flag registered;
  // Runs once per process, so an engine that is released and started again does not register the
  // handler twice.
  std::call_once(registered, [] { std::atexit(exit_handler); });
}

// Runs with the engine lock held exclusively. After a start-up without a collection,
// release_collection finds a state other than 2 and returns.
void last_release() {
  clear_thesaurus_tables();
  close_engine_word_list();
  release_collection();
  loaded_languages.clear();
}

}  // namespace

shared_collection& engine_collection() {
  static shared_collection state;
  return state;
}

vantil::locale_holder make_slovenian_locale() {
  // The first name the system knows wins. The error thrown below carries the errno of the last
  // attempt.
  for (const char* name : {"sl_SI.UTF-8", "sl_SI.utf8", "C.UTF-8", "C"}) {
    if (locale_t l = ::newlocale(LC_ALL_MASK, name, nullptr)) return vantil::locale_holder(l);
  }
  throw std::system_error(errno, std::generic_category(), "newlocale failed");
}

// The handle.

init_handle::~init_handle() {
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();
    return;
  }
  progress.request_stop();
  thread.join();
}

// Call it once per handle: assigning to a std::thread that is still joinable terminates the
// process.
void init_handle::start() {
  try {
    thread = std::thread([this] { init(*this); });
  } catch (const std::system_error& e) {
    throw std::system_error(e.code(), "thread constructor failed");
  }
}

bool init_handle::wait_for(std::uint64_t timeout_ns) {
  std::unique_lock lock(mutex);
  // About 146 years in nanoseconds. Longer timeouts wait without a deadline, since adding them to
  // the current time could overflow the clock's signed count.
  constexpr auto longest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 2);
  if (timeout_ns >= longest) {
    done_signal.wait(lock, [this] { return done; });
  } else if (!done_signal.wait_for(lock,
                                   std::chrono::nanoseconds(static_cast<std::int64_t>(timeout_ns)),
                                   [this] { return done; })) {
    return false;
  }
  // Joining under the mutex does not block init, which needs the mutex no more once done is set,
  // and it lets only one of several waiters join.
  if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
  return true;
}

std::ptrdiff_t init_handle::language_index(const language_pair_id& id) {
  {
    std::lock_guard lock(mutex);
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
    // The failure stays stored, so each call throws it again.
    if (failure) std::rethrow_exception(failure);
  }
  std::shared_lock lock(engine_mutex);
  if (init_count == 0) throw std::runtime_error("call lxt::init first");
  for (std::size_t i = 0; i < loaded_languages.size(); ++i) {
    if (loaded_languages[i].id == id) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

// Start-up and release.

void init(init_handle& h) {
  std::exception_ptr failure;
  try {
    start_engine(h);
  } catch (...) {
    failure = std::current_exception();
  }
  {
    std::lock_guard lock(h.mutex);
    h.failure = failure;
    h.done = true;
  }
  h.done_signal.notify_all();
}

// Retires the old handle only after the new one is in place and install_mutex is free. When the
// new start-up has counted already, the count goes from 2 to 1 and the loaded data stays.
void reset_init_handle(std::unique_ptr<init_handle> handle) {
  // Declared first so that it is destroyed last, after the engine locks below are released.
  std::unique_ptr<init_handle> previous;
  {
    std::lock_guard lock(install_mutex);
    previous = std::exchange(installed, std::move(handle));
    current_init_handle = installed.get();
  }
  if (!previous) return;

  init_handle& p = *previous;
  // A thread cannot join itself, so a handle retired on its own start-up thread is detached.
  if (p.thread.joinable() && p.thread.get_id() == std::this_thread::get_id()) {
    p.thread.detach();
  } else if (p.thread.joinable() && !p.wait_for(reset_wait_ns)) {
    // Asked to stop, the thread gives back what it holds at its next step; it is never killed.
    p.progress.request_stop();
    p.wait_for(no_limit);
  }
  {
    // A start-up that never counted (never run, or stopped before it counted) has nothing
    // to release, and one still running on this thread holds the engine lock itself. Once
    // done, its `counted` is published.
    std::lock_guard lock(p.mutex);
    if (!p.done || !p.counted) return;
  }
  engine_exclusive exclusive;
  std::unique_lock lock(engine_mutex);
  if (init_count == 0) throw std::runtime_error("call lxt::init first");
  // Earlier releases only lower the count; the one that reaches 0 frees the shared data.
  if (--init_count == 0) last_release();
}

void check_initialized() {
  std::shared_lock lock(engine_mutex);
  if (init_count == 0) throw std::runtime_error("call lxt::init first");
}

// Searches for an exact match through the whole table first, so a close match earlier in it cannot
// win. The pointer leads into loaded_languages and outlives the lock taken here; it holds until
// the table is cleared by the last release, so the caller needs an engine handle while using it.
const language_entry* find_language(std::uint16_t language1, std::uint16_t language2) {
  std::shared_lock lock(engine_mutex);
  if (init_count == 0) throw std::runtime_error("call lxt::init first");
  for (const language_entry& e : loaded_languages) {
    if (e.language1 == language1 && e.language2 == language2) return &e;
  }
  // The low ten bits of a language ID name the primary language, the rest the regional variant:
  // 0x0424 & 0x3ff is 0x24.
  constexpr std::uint16_t primary = 0x3ff;
  for (const language_entry& e : loaded_languages) {
    if ((e.language1 & primary) == (language1 & primary) &&
        (e.language2 & primary) == (language2 & primary)) {
      return &e;
    }
  }
  return nullptr;
}

int language_name_index(std::uint16_t language) {
  // Regional variants share a name: 0x0409 and 0x0809 both reduce to 0x09 and give 1.
  switch (language & 0x3ff) {
    case 0x1c:
      return 0;
    case 0x09:
      return 1;
    case 0x0c:
      return 2;
    case 0x07:
      return 3;
    case 0x24:
      return 4;
    default:
      throw std::invalid_argument("unsupported language ID");
  }
}

}  // namespace lxt
