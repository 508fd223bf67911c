/*
 * Starts and releases the engine on scratch folders and checks what each step leaves in the
 * process-wide state: the start-up count, the loaded languages, the folder settings and the shared
 * collection. A start-up runs either on the calling thread through init or on the handle's own
 * thread through start. Installing a handle with reset_init_handle retires the one installed
 * before it, so passing null retires the last one. Since the state outlives a test, the fixture
 * checks that it is empty on both sides of each test.
 */
#include "engine/pipeline/engine.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "engine/frame/engine_handle.hpp"
#include "engine/pipeline/engine_collection.hpp"
#include "engine/pipeline/engine_test_support.hpp"
#include "engine/lexicon/collection/collection_format.hpp"
#include "engine/lexicon/collection/collection_test_support.hpp"
#include "platx/paths.hpp"
#include "vantil/stream/memory_file.hpp"

namespace {

using engine_test::collection_folder;
using engine_test::failure_of;
using engine_test::started_engine;

// The largest 64-bit value, given to wait_for as a limit that a start-up will not reach.
constexpr std::uint64_t no_limit = ~0ull;

// Every test starts and ends with the engine released.
struct EngineTest : testing::Test {
  // A fatal failure here skips the test body, so a test does not run on an engine that an earlier
  // one left started.
  void SetUp() override { ASSERT_EQ(lxt::init_count, 0u); }
  void TearDown() override {
    // Retires a handle that the test left installed, as WaitForTellsWhetherStartUpHasEnded does on
    // purpose.
    lxt::reset_init_handle(nullptr);
    EXPECT_EQ(lxt::init_count, 0u);
    EXPECT_EQ(lxt::engine_collection().load_count, 0u);
    EXPECT_TRUE(lxt::loaded_languages.empty());
  }
};

TEST_F(EngineTest, NothingWorksBeforeStartUp) {
  EXPECT_EQ(failure_of(lxt::check_initialized), "call lxt::init first");
  EXPECT_EQ(
      failure_of([] { lxt::find_language(lxt::slovenian_language, lxt::slovenian_language); }),
      "call lxt::init first");
}

// An empty collection path falls back to the default folder, an empty shared path to "Podatki/"
// below the collection folder, and an empty user path to the shared folder: with "/s/" as the
// shared path and no user path, both are "/s/". The dictionary folder follows the collection
// folder in every case.
TEST_F(EngineTest, FoldersFollowTheirDefaults) {
  // No collection file is written, as the folder settings are filled in even when there is nothing
  // to load.
  collection_folder folder(nullptr);
  struct Case {
    std::string collection, shared, user;
    std::string want_collection, want_shared, want_user;
  } cases[] = {
      {"", "", "", platx::paths::default_collection_dir().string() + "/",
       platx::paths::default_collection_dir().string() + "/Podatki/",
       platx::paths::default_collection_dir().string() + "/Podatki/"},
      {folder.path(), "", "", folder.path(), folder.path() + "Podatki/",
       folder.path() + "Podatki/"},
      {folder.path(), "/s/", "", folder.path(), "/s/", "/s/"},
      {folder.path(), "/s/", "/u/", folder.path(), "/s/", "/u/"},
  };
  for (const Case& c : cases) {
    auto h = engine_test::handle_for(c.collection);
    h->shared_dictionary_path = c.shared;
    h->user_dictionary_path = c.user;
    lxt::init(*h);
    EXPECT_EQ(lxt::collection_folder, c.want_collection);
    EXPECT_EQ(lxt::dictionary_folder, c.want_collection);
    EXPECT_EQ(lxt::shared_dictionary_folder, c.want_shared);
    EXPECT_EQ(lxt::user_dictionary_folder, c.want_user);
    // The start-up has already counted when its handle is installed; the null that follows retires
    // it, so that the next case starts from a released engine.
    lxt::reset_init_handle(std::move(h));
    lxt::reset_init_handle(nullptr);
  }
  EXPECT_GE(lxt::slot_count, 1u);
}

// A start-up without a collection still counts and still needs its release. What went wrong shows
// in the warning, the index -1 and the null language entry, not in an exception.
TEST_F(EngineTest, AMissingCollectionStartsWithoutALanguageAndSaysSo) {
  collection_folder empty;
  started_engine engine(empty.path());
  EXPECT_EQ(lxt::init_count, 1u);
  EXPECT_NE(engine.handle().warning.find("PRSLSL.MPZ cannot be opened"), std::string::npos);
  EXPECT_EQ(engine.handle().language_index(lxt::slovene_language_pair), -1);
  EXPECT_EQ(lxt::engine_collection().load_count, 0u);
  EXPECT_EQ(lxt::find_language(lxt::slovenian_language, lxt::slovenian_language), nullptr);
}

TEST_F(EngineTest, StartsWithTheSloveneEntry) {
  const auto description = engine_test::small_collection();
  collection_folder folder(&description);
  // Reading from the file and from memory must give the same engine; the image is filled only in
  // the second round.
  for (bool in_memory : {false, true}) {
    started_engine engine(folder.path(), in_memory);
    // The constructor has already waited for the start-up, so a limit of 0 merely asks whether it
    // has ended.
    EXPECT_TRUE(engine.handle().wait_for(0));
    EXPECT_TRUE(engine.handle().warning.empty()) << engine.handle().warning;
    EXPECT_EQ(engine.handle().language_index(lxt::slovene_language_pair), 0);
    lxt::language_pair_id other = lxt::slovene_language_pair;
    // One flipped bit makes the id a different pair, which must not be found.
    other[15] ^= 1;
    EXPECT_EQ(engine.handle().language_index(other), -1);
    EXPECT_EQ(lxt::engine_collection().loader_state, 2);
    EXPECT_EQ(lxt::engine_collection().image.empty(), !in_memory);
    EXPECT_TRUE(lxt::engine_collection().preload.ready);
    const lxt::language_entry* e = lxt::find_language(0x0424, 0x0424);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->locale1, nullptr);
    // Another Slovenian sublanguage finds it through the primary language.
    EXPECT_EQ(lxt::find_language(0x0824, 0x0824), e);
    // The low ten bits of a language id are the primary language: 0x0424 and 0x0824 both give
    // 0x24, while 0x0409 gives 0x09 and so finds no entry.
    EXPECT_EQ(lxt::find_language(0x0409, 0x0409), nullptr);
  }
}

// Creates the parent folder first, which "Podatki" needs in a fresh scratch folder. Binary mode
// keeps the line ends as written on every platform.
void write_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// The replacement the collection of a front object would find for a word.
std::string replacement_of(const char* word) {
  // The collection made here gets no image, just the two shared dictionaries, so the answer comes
  // from what start-up loaded into them. The result is copied into a string while the collection
  // still lives, and a null becomes "(none)" so that a failed comparison can be printed.
  auto& shared = lxt::engine_collection();
  lxt::engine_settings settings;
  PrZbirka2SLSL c(&settings, nullptr, 0, nullptr, nullptr);
  c.AttachDictionaries(&shared.read_only_dictionary, &shared.editable_dictionary);
  const char* r = c.UserReplacement(word);
  return r ? r : "(none)";
}

TEST_F(EngineTest, LoadsTheUserDictionariesFromTheFolders) {
  const auto description = engine_test::small_collection();
  collection_folder folder(&description);
  // A line holds a word, "#" and its replacement. The two files use different words, so each
  // lookup below shows that its own file was read.
  write_file(folder.file().parent_path() / "PRSLSLST.TXT", "prvi#drugi\n");
  write_file(folder.file().parent_path() / "Podatki" / "PRSLSLST.DIC", "tretji#cetrti\n");
  {
    started_engine engine(folder.path());
    EXPECT_EQ(lxt::engine_collection().read_only_dictionary.state(), 0);
    EXPECT_EQ(lxt::engine_collection().editable_dictionary.state(), 0);
    EXPECT_EQ(replacement_of("prvi"), "drugi");
    EXPECT_EQ(replacement_of("tretji"), "cetrti");
  }
  // The dictionaries are members of the process-wide collection, so they can still be asked for
  // their state after the release.
  EXPECT_EQ(lxt::engine_collection().read_only_dictionary.state(), PrUporabniskiSlovar::kFreed);
  EXPECT_EQ(lxt::engine_collection().editable_dictionary.state(), PrUporabniskiSlovar::kFreed);
}

TEST_F(EngineTest, ACompiledDictionaryTakesThePlaceOfTheFiles) {
  // Section 1 made from a read-only set whose only entry is "prvi#drugi".
  std::vector<std::uint8_t> section;
  {
    collection_folder source;
    write_file(source.file().parent_path() / "PRSLSLST.TXT", "prvi#drugi\n");
    // path() returns a temporary; the named string keeps the c_str() pointers below valid until
    // Load has run.
    const std::string folder_text = source.path();
    lxt::engine_settings settings;
    settings.collection_folder = folder_text.c_str();
    settings.shared_dictionary_folder = folder_text.c_str();
    auto lexicon = collection_test::Open(engine_test::small_collection());
    PrUporabniskiSlovar compiled;
    compiled.Load(&settings, lexicon.operator->(), PrUporabniskiSlovar::kReadOnly);
    vantil::stream::memory_file m;
    ASSERT_TRUE(compiled.Save(m));
    // The saved bytes are copied out because the memory file ends with this block.
    const auto* p = reinterpret_cast<const std::uint8_t*>(m.data());
    section.assign(p, p + m.size());
  }
  auto description = engine_test::small_collection();
  description.user_dictionary = section;
  collection_folder folder(&description);
  // The text file contradicts the compiled section on purpose: "tretji" as the answer would mean
  // that the file had been read as well.
  write_file(folder.file().parent_path() / "PRSLSLST.TXT", "prvi#tretji\n");
  started_engine engine(folder.path());
  EXPECT_EQ(replacement_of("prvi"), "drugi");
}

// Two start-ups count twice but load the collection once. The first release takes the count from 2
// to 1 and leaves the language loaded; the second takes it to 0 and unloads the collection.
TEST_F(EngineTest, EachStartUpNeedsItsOwnRelease) {
  const auto description = engine_test::small_collection();
  collection_folder folder(&description);
  auto first = engine_test::handle_for(folder.path());
  auto second = engine_test::handle_for(folder.path());
  lxt::init(*first);
  lxt::init(*second);
  EXPECT_EQ(lxt::init_count, 2u);
  EXPECT_EQ(lxt::engine_collection().load_count, 1u);
  lxt::reset_init_handle(std::move(first));
  lxt::reset_init_handle(std::move(second));  // retires the first
  EXPECT_EQ(lxt::init_count, 1u);
  EXPECT_EQ(lxt::loaded_languages.size(), 1u);
  lxt::reset_init_handle(nullptr);
  EXPECT_EQ(lxt::init_count, 0u);
  EXPECT_EQ(lxt::engine_collection().loader_state, 0);
  // The capacity, not just the size, must be zero: the release gives the memory back.
  EXPECT_EQ(lxt::engine_collection().preload.readings.capacity(), 0u);
}

// The mend: a damaged header leaves no lock held and no load counted, so the next start-up
// on a sound collection loads it.
TEST_F(EngineTest, AWrongMagicOrFormatLeavesNothingHeld) {
  const auto description = engine_test::small_collection();
  for (std::size_t offset : {lxt::collection::kMagicOffset, lxt::collection::kFormatOffset}) {
    collection_folder folder(&description);
    {
      // Opening for both reading and writing keeps the content, so the put below replaces a single
      // byte of an otherwise sound file. The block closes the stream before the engine opens the
      // file.
      std::fstream f(folder.file(), std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(offset));
      f.put('\x7f');
    }
    {
      started_engine engine(folder.path());
      EXPECT_NE(engine.handle().warning.find(
                    offset == lxt::collection::kMagicOffset ? "wrong magic" : "wrong format"),
                std::string::npos)
          << engine.handle().warning;
      EXPECT_EQ(engine.handle().language_index(lxt::slovene_language_pair), -1);
      EXPECT_EQ(lxt::engine_collection().load_count, 0u);
      // Succeeds only if the failed load has unlocked the mutex; it is unlocked again for the
      // start-up that follows.
      ASSERT_TRUE(lxt::engine_collection().loader_mutex.try_lock());
      lxt::engine_collection().loader_mutex.unlock();
    }
    // The engine on the damaged file was released at the end of the block above, so this start-up
    // has to load for itself.
    collection_folder sound(&description);
    started_engine engine(sound.path());
    EXPECT_EQ(engine.handle().language_index(lxt::slovene_language_pair), 0);
  }
}

TEST_F(EngineTest, WaitForTellsWhetherStartUpHasEnded) {
  collection_folder empty;
  auto h = engine_test::handle_for(empty.path());
  lxt::engine_handle held = lxt::engine_handle::acquire();  // a front object keeps start-up waiting
  h->start();
  EXPECT_FALSE(h->wait_for(0));
  // The start-up cannot end while held exists, so this call returns because its limit runs out.
  EXPECT_FALSE(h->wait_for(20'000'000));
  held.reset();
  EXPECT_TRUE(h->wait_for(no_limit));
  // The wait that saw the end has also joined the thread, and asking once more must still work.
  EXPECT_FALSE(h->thread.joinable());
  EXPECT_TRUE(h->wait_for(0));
  lxt::reset_init_handle(std::move(h));
}

// The mend: a start-up thread that outlives the three seconds of the release is asked to
// stop and joined; it never counted, so nothing is released for it.
TEST_F(EngineTest, AStartUpThatOutlivesItsReleaseIsStopped) {
  collection_folder empty;
  lxt::engine_handle held = lxt::engine_handle::acquire();  // start-up cannot begin
  auto h = engine_test::handle_for(empty.path());
  h->start();
  // Ownership moves into reset_init_handle, so a plain pointer is kept for the comparison.
  lxt::init_handle* raw = h.get();
  lxt::reset_init_handle(std::move(h));
  EXPECT_EQ(lxt::current_init_handle, raw);
  lxt::reset_init_handle(nullptr);  // waits three seconds, then stops it
  EXPECT_EQ(lxt::current_init_handle, nullptr);
  EXPECT_EQ(lxt::init_count, 0u);
  // The handle was held throughout, so the start-up was stopped while still waiting and not after
  // it got through.
  EXPECT_TRUE(held.held());
}

TEST_F(EngineTest, AHandleThatNeverRanReleasesNothing) {
  const auto description = engine_test::small_collection();
  collection_folder folder(&description);
  auto ran = engine_test::handle_for(folder.path());
  lxt::init(*ran);
  ASSERT_EQ(lxt::init_count, 1u);
  // This handle was neither started nor passed to init. Retiring it must leave the count that
  // belongs to ran at 1.
  lxt::reset_init_handle(engine_test::handle_for(folder.path()));
  lxt::reset_init_handle(nullptr);
  EXPECT_EQ(lxt::init_count, 1u);
  lxt::reset_init_handle(std::move(ran));
  lxt::reset_init_handle(nullptr);
  EXPECT_EQ(lxt::init_count, 0u);
}

// A stored failure is thrown again to whoever asks for the index; without one, a handle that has
// not run gives the general error.
TEST_F(EngineTest, LanguageIndexRethrowsTheStartUpFailure) {
  auto h = std::make_unique<lxt::init_handle>();
  h->failure = std::make_exception_ptr(std::runtime_error("broken"));
  EXPECT_EQ(failure_of([&] { h->language_index(lxt::slovene_language_pair); }), "broken");
  h->failure = nullptr;
  EXPECT_EQ(failure_of([&] { h->language_index(lxt::slovene_language_pair); }),
            "call lxt::init first");
}

// The index goes by primary language: 0x080c is a sublanguage whose low ten bits are 0x0c. A
// language outside the list throws instead of getting a default.
TEST(LanguageNameIndex, KnownPrimaryLanguages) {
  EXPECT_EQ(lxt::language_name_index(0x041c), 0);
  EXPECT_EQ(lxt::language_name_index(0x0409), 1);
  EXPECT_EQ(lxt::language_name_index(0x080c), 2);
  EXPECT_EQ(lxt::language_name_index(0x0407), 3);
  EXPECT_EQ(lxt::language_name_index(0x0424), 4);
  EXPECT_THROW(lxt::language_name_index(0x0415), std::invalid_argument);
}

}  // namespace
