// Replacement, word-text and entry-text files: reading, the collection's searches over the
// three dictionaries, and the writers of the editable set.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/lexicon/dictionaries/user_dictionary_test_support.hpp"

namespace {

using namespace user_dictionary_test;
using D = PrUporabniskiSlovar;

// Makes a null result visible as "(null)", so a missing entry can be told from one listed with an
// empty text. The tests below write small dictionary files, load them and ask for texts, mostly
// through the collection with up to three dictionaries attached. The writer tests add entries
// through the collection or the dictionary, then compare the exact file contents and often load
// the file again. Read-only sets use .TXT files and editable sets use .DIC files.
std::string Or(const char* text, const char* none = "(null)") { return text ? text : none; }

TEST(UserDictionary, ReplacementFileLines) {
  folders f;
  // Mixes CRLF and LF line ends on purpose. The line "$" ends the list, so "po" after it is not
  // loaded.
  f.read_only("PRSLSLST.TXT",
              "kva#kaj\r\nkva#kako\r\nbrez\r\n\r\n#prazna\r\na\tb#c\r\nx#y#z\nzadnja#brez CR\n$\r\n"
              "po#koncu\r\n");
  auto d = f.load(D::kReadOnly);
  ASSERT_EQ(d->state(), 0);
  // The repeated "kva" counts as an entry of its own, although lookup never reaches it. With
  // "brez", the empty word, "ab", "x" and "zadnja" that makes seven.
  EXPECT_EQ(d->Sizes().replacements, 7u);  // the empty line is skipped
  f.c().AttachDictionaries(d.get(), nullptr);
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"kva", "kaj"},                           // the first entry wins
      {"brez", ""},                             // listed without a replacement
      {"", "prazna"},                           // an empty word before "#"
      {"ab", "c"},                              // bytes below 32 are dropped
      {"x", "y#z"},                             // only the first "#" separates
      {"zadnja", "brez CR"}, {"po", "(null)"},  // after "$"
      {"KVA", "(null)"},                        // words compare exactly
  };
  for (const auto& [word, want] : cases) EXPECT_EQ(Or(f.c().UserReplacement(word)), want) << word;
}

TEST(UserDictionary, OverlongTextsKeepTheirFirstBytes) {
  folders f;
  const std::string word(5000, 'w');
  // Both sides of the ":" are longer than the limit and are cut separately, so a long word does
  // not shorten its text.
  f.read_only("PRSLSLBE.TXT", word + ":" + std::string(5000, 't') + "\n");
  auto d = f.load(D::kReadOnly);
  std::string text;
  ASSERT_TRUE(d->FindWordText(word.substr(0, D::kTextLimit), text));
  EXPECT_EQ(text, std::string(D::kTextLimit, 't'));
  // The stored key is the cut word. A search compares the whole word it is given, so the full 5000
  // characters do not match.
  EXPECT_FALSE(d->FindWordText(word, text));
}

TEST(UserDictionary, MissingFilesAreEmptyLists) {
  folders f;
  auto d = f.load(D::kEditable);
  // A missing file is not an error: the state is 0 as after any good load, and the dictionary can
  // be written to later.
  EXPECT_EQ(d->state(), 0);
  EXPECT_EQ(d->kind(), D::kEditable);
  // The kind selects the folder and the extension; here it is the shared folder and .DIC.
  EXPECT_EQ(d->FileName(0), (f.shared() / "PRSLSLST.DIC").string());
  const auto s = d->Sizes();
  EXPECT_EQ(s.replacements + s.word_texts + s.entry_texts + s.additional, 0u);
}

TEST(UserDictionary, LoadOnlyIntoAnEmptyDictionaryAndFreeEmptiesIt) {
  folders f;
  f.read_only("PRSLSLST.TXT", "a#b\n");
  f.editable("PRSLSLST.DIC", "c#d\n");
  auto d = f.load(D::kReadOnly);
  // Load into a filled dictionary reports nothing, so the test checks the kind and the old entry
  // instead.
  d->Load(&f.settings, &f.c(), D::kEditable);  // not empty: nothing happens
  EXPECT_EQ(d->kind(), D::kReadOnly);
  std::string r;
  EXPECT_TRUE(d->FindReplacement("a", r));
  d->Free();
  // Free leaves a state other than 0 and empty tables, which is what allows the next Load to work.
  EXPECT_EQ(d->state(), D::kFreed);
  EXPECT_FALSE(d->FindReplacement("a", r));
  d->Load(&f.settings, &f.c(), D::kEditable);
  EXPECT_EQ(d->state(), 0);
  EXPECT_TRUE(d->FindReplacement("c", r));
  EXPECT_EQ(r, "d");
}

TEST(UserDictionary, WordTextsJoinThirdSecondFirst) {
  folders f;
  // "miza" is listed twice, but one dictionary gives one text, the first. "drugo" must therefore
  // be missing from the joined result.
  f.read_only("PRSLSLBE.TXT", "miza:pohi&scaron;tvo\r\nmiza:drugo\r\nstol\r\n");
  f.editable("PRSLSLBE.DIC", "miza:iz DIC\r\n");
  auto first = f.load(D::kReadOnly);
  auto second = f.load(D::kEditable);
  // A third dictionary from a folder of its own.
  const fs::path other = f.root() / "tretji";
  fs::create_directories(other);
  put_file(other / "PRSLSLBE.DIC", "miza:tretji\n");
  // Separate settings point the third dictionary at its own folder. The folder string must live
  // until Load has used the pointer.
  lxt::engine_settings s;
  const std::string folder = other.string() + "/";
  s.shared_dictionary_folder = folder.c_str();
  D third;
  third.Load(&s, &f.c(), D::kEditable);

  f.c().AttachDictionaries(first.get(), second.get(), &third);
  // The texts are joined with "$", the dictionary attached last coming first.
  EXPECT_EQ(Or(f.c().WordTexts("miza")), "tretji$iz DIC$pohi&scaron;tvo");
  EXPECT_EQ(Or(f.c().WordTexts("stol")), "(null)");  // listed without a text
  EXPECT_EQ(Or(f.c().WordTexts("x")), "(null)");
  // Leaving out the third argument detaches that dictionary too, so the first one's text is all
  // that remains.
  f.c().AttachDictionaries(first.get(), nullptr);
  EXPECT_EQ(Or(f.c().WordTexts("miza")), "pohi&scaron;tvo");
}

TEST(UserDictionary, JoinedTextsAreCutAtAWholeCharacter) {
  folders f;
  std::string entities;
  // Twenty references of 8 bytes make 160, far more than the space left after the 1000 letters of
  // the second dictionary.
  for (int i = 0; i < 20; ++i) entities += "&scaron;";
  f.read_only("PRSLSLBE.TXT", "w:" + entities + "\n");
  f.editable("PRSLSLBE.DIC", "w:" + std::string(1000, 'a') + "\n");
  auto first = f.load(D::kReadOnly);
  auto second = f.load(D::kEditable);
  // The first dictionary's text comes last in the join, so it is the one that gets cut. A third
  // reference would need 24 bytes where 22 are left.
  f.c().AttachDictionaries(first.get(), second.get());
  const std::string joined = Or(f.c().WordTexts("w"));
  // 1000 + "$" leave 22 bytes: two whole references.
  EXPECT_EQ(joined, std::string(1000, 'a') + "$&scaron;&scaron;");
}

TEST(UserDictionary, EntryTextsByEntryAndMsd) {
  folders f;
  f.read_only("PRSLSLGE.TXT",
              "biti+G*:glagol\r\nmiza+Sozei---e:ednina\r\nmiza+S*:samostalnik\r\n"
              "neznano+S*:nic\r\nbrez dvopicja\r\n");
  auto first = f.load(D::kReadOnly);
  // Lines that name no known entry are still stored and counted, although they can never be found.
  EXPECT_EQ(first->Sizes().entry_texts, 5u);
  f.c().AttachDictionaries(first.get(), nullptr);
  PrReading r[2];
  f.c().LookupWord("biti", r, 2, 0, 0);
  const auto biti = r[0].entry;
  f.c().LookupWord("miza", r, 2, 0, 0);
  const auto miza = r[0].entry;
  // "G*" accepts any MSD for this entry, even a made-up number.
  EXPECT_EQ(Or(f.c().EntryTexts(biti, 12345)), "glagol");
  // Both "miza" lines fit this MSD, and the one that stands first in the file is returned. The
  // next check uses an MSD that fits "S*" alone.
  EXPECT_EQ(Or(f.c().EntryTexts(miza, f.c().MsdCode("Sozei---e"))), "ednina");
  EXPECT_EQ(Or(f.c().EntryTexts(miza, f.c().MsdCode("Sozer---e"))), "samostalnik");
  // The unresolved line and the one without ":" have entry 0, which never matches.
  EXPECT_EQ(Or(f.c().EntryTexts(0, 0)), "(null)");
  EXPECT_EQ(Or(f.c().EntryTexts(0, 0xffffffffu)), "(null)");
}

TEST(UserDictionaryWriter, CreatesAMissingFile) {
  folders f;
  auto d = f.load(D::kEditable);
  f.c().AttachDictionaries(nullptr, d.get());
  EXPECT_EQ(f.c().AddReplacement("kva", "kaj"), 0);
  // The writer creates the file, ends its lines with CRLF and closes the list with a "$" line.
  EXPECT_EQ(f.editable_file("PRSLSLST.DIC"), "kva#kaj\r\n$\r\n");
  EXPECT_EQ(Or(f.c().UserReplacement("kva")), "kaj");
}

TEST(UserDictionaryWriter, RoundTripsEveryList) {
  folders f;
  // Holds a word without "#", a text with a second "#" and a line after "$". The first two must
  // survive the rewrite; the last is never loaded and so disappears from the file.
  f.editable("PRSLSLST.DIC", "stari#novi\nbrez\na#b#c\n$\nodvec#x\n");
  f.editable("PRSLSLBE.DIC", "miza:a:b\r\n$\r\n");
  auto d = f.load(D::kEditable);
  f.c().AttachDictionaries(nullptr, d.get());
  EXPECT_EQ(f.c().AddReplacement("kva", "kaj"), 0);
  EXPECT_EQ(f.c().AddReplacement("stari", "drugi"), 0);  // replaces in place
  // An empty text is written as "prazno#", while "brez", which had no "#", keeps its bare form.
  // Both read back as an empty text.
  EXPECT_EQ(f.c().AddReplacement("prazno", ""), 0);
  EXPECT_EQ(f.editable_file("PRSLSLST.DIC"),
            "stari#drugi\r\nbrez\r\na#b#c\r\nkva#kaj\r\nprazno#\r\n$\r\n");
  EXPECT_EQ(f.c().AddWordText("stol", "ima # in $"), 0);
  // In this file ":" is the separator, so "#" and "$" inside the text are ordinary characters.
  EXPECT_EQ(f.editable_file("PRSLSLBE.DIC"), "miza:a:b\r\nstol:ima # in $\r\n$\r\n");

  PrReading r[1];
  f.c().LookupWord("biti", r, 1, 0, 0);
  EXPECT_EQ(f.c().AddEntryText(r[0].entry, "opomba"), 0);
  // A second text for the same entry takes the place of the first, so the file has one line.
  EXPECT_EQ(f.c().AddEntryText(r[0].entry, "druga"), 0);
  // Written under a key that names the entry with any MSD.
  EXPECT_EQ(f.editable_file("PRSLSLGE.DIC"), "biti+G*:druga\r\n$\r\n");
  EXPECT_EQ(Or(f.c().EntryTexts(r[0].entry, 7)), "druga");

  // A fresh load reads back what was written.
  auto again = f.load(D::kEditable);
  // Detaches the dictionary that did the writing, so the checks below see what the file holds and
  // not what was left in memory.
  f.c().AttachDictionaries(nullptr, again.get());
  EXPECT_EQ(Or(f.c().UserReplacement("stari")), "drugi");
  EXPECT_EQ(Or(f.c().UserReplacement("a")), "b#c");
  EXPECT_EQ(Or(f.c().UserReplacement("brez")), "");
  EXPECT_EQ(Or(f.c().UserReplacement("prazno")), "");
  EXPECT_EQ(Or(f.c().UserReplacement("odvec")), "(null)");
  EXPECT_EQ(Or(f.c().WordTexts("stol")), "ima # in $");
  EXPECT_EQ(Or(f.c().WordTexts("miza")), "a:b");
  EXPECT_EQ(again->Sizes().entry_texts, 1u);
  EXPECT_EQ(Or(f.c().EntryTexts(r[0].entry, 7)), "druga");
}

TEST(UserDictionaryWriter, TakesTheFileOfAnotherWriterFirst) {
  folders f;
  auto d = f.load(D::kEditable);
  f.c().AttachDictionaries(nullptr, d.get());
  ASSERT_EQ(f.c().AddReplacement("prva", "1"), 0);
  // Another process rewrites the file.
  f.editable("PRSLSLST.DIC", "tuja#2\r\n$\r\n");
  // The writer reads the changed file before it adds its own entry. "prva" was in memory but not
  // in the new file, so it is gone afterwards, while "tuja" stays.
  ASSERT_EQ(f.c().AddReplacement("tretja", "3"), 0);
  EXPECT_EQ(f.editable_file("PRSLSLST.DIC"), "tuja#2\r\ntretja#3\r\n$\r\n");
  EXPECT_EQ(Or(f.c().UserReplacement("prva")), "(null)");
  EXPECT_EQ(Or(f.c().UserReplacement("tuja")), "2");
}

TEST(UserDictionaryWriter, KeepsTheChangeInMemoryWhenTheFileCannotBeOpened) {
  folders f;
  lxt::engine_settings s;
  // Two folder levels are missing, so the file cannot be created either.
  const std::string missing = (f.root() / "ni" / "mape").string() + "/";
  s.shared_dictionary_folder = missing.c_str();
  D d;
  d.Load(&s, &f.c(), D::kEditable);
  ASSERT_EQ(d.state(), 0);
  // The result 1 differs from both success and refusal: the entry is in memory but was not
  // written.
  EXPECT_EQ(d.AddReplacement("kva", "kaj"), 1);
  std::string r;
  EXPECT_TRUE(d.FindReplacement("kva", r));
  EXPECT_EQ(r, "kaj");
  EXPECT_FALSE(fs::exists(f.root() / "ni"));
}

TEST(UserDictionaryWriter, RefusesWhatTheFileCouldNotHold) {
  folders f;
  f.editable("PRSLSLST.DIC", "ostane#tu\r\n$\r\n");
  auto d = f.load(D::kEditable);
  f.c().AttachDictionaries(nullptr, d.get());
  // One byte over the limit; reading would cut it, so the stored word would differ from the one
  // given.
  const std::string long_text(D::kTextLimit + 1, 'x');
  struct refusal {
    const char* word;
    const char* text;
  };
  // Each pair would read back differently or not at all. "a#b" would split at its own "#", "$a"
  // begins with the end mark, line breaks would split the line, and a tab is dropped on reading.
  // Null pointers are refused the same way.
  const std::vector<refusal> replacements = {
      {"a#b", "x"},
      {"", "x"},
      {"$a", "x"},
      {"a\nb", "x"},
      {"a\rb", "x"},
      {"a\tb", "x"},
      {"a", "x\ny"},
      {"a", "x\r"},
      {nullptr, "x"},
      {"a", nullptr},
      {long_text.c_str(), "x"},
      {"a", long_text.c_str()},
  };
  for (const auto& k : replacements) {
    EXPECT_EQ(f.c().AddReplacement(k.word, k.text), D::kRefused) << Or(k.word);
  }
  // The separator depends on the file: ":" is refused in a word here, and "#" is accepted.
  EXPECT_EQ(f.c().AddWordText("a:b", "x"), D::kRefused);
  EXPECT_EQ(f.c().AddWordText("a#b", "x:y"), 0);  // "#" is no separator here
  EXPECT_EQ(f.c().AddEntryText(5, "a\nb"), D::kRefused);
  // Entry 0 is the mark of an unresolved line and could never be found. It has its own result
  // code, as does the negative number below.
  EXPECT_EQ(f.c().AddEntryText(0, "x"), -4);
  EXPECT_EQ(f.c().AddEntryText(static_cast<std::int32_t>(0x80000001u), "x"), -4);
  const std::string long_word(D::kTextLimit, 'w');
  EXPECT_EQ(f.c().AddReplacement(long_word.c_str(), "x"), 0);  // the longest that reads back
  auto again = f.load(D::kEditable);
  std::string r;
  EXPECT_TRUE(again->FindReplacement(long_word, r));
  EXPECT_TRUE(again->FindReplacement("ostane", r));
  // "ostane" and the longest word are the two entries, so none of the refused calls left anything
  // in the file.
  EXPECT_EQ(again->Sizes().replacements, 2u);
}

TEST(UserDictionaryWriter, OnlyTheEditableSetIsWritten) {
  folders f;
  auto first = f.load(D::kReadOnly);
  f.c().AttachDictionaries(first.get(), nullptr);
  EXPECT_EQ(f.c().AddReplacement("a", "b"), -1);  // no second dictionary
  // Even in the second place a read-only set is refused, so the kind of the dictionary decides,
  // not its position.
  f.c().AttachDictionaries(nullptr, first.get());
  EXPECT_EQ(f.c().AddReplacement("a", "b"), -1);
  EXPECT_EQ(f.c().AddWordText("a", "b"), -1);
  EXPECT_EQ(f.c().AddEntryText(1, "b"), -1);
  D empty;
  // A dictionary that was never loaded gives the same result.
  EXPECT_EQ(empty.AddReplacement("a", "b"), -1);
  EXPECT_FALSE(fs::exists(f.collection_folder() / "PRSLSLST.TXT"));
}

// Readers of the editable set run while a writer changes it: no reader may see a table in
// the middle of a change (the sanitizers catch reads of moved tables).
TEST(UserDictionaryWriter, ReadersAndAWriterTogether) {
  folders f;
  auto d = f.load(D::kEditable);
  // Atomic because the readers poll it while the main thread sets it.
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      // Each thread has its own result string, so the dictionary is the one object they share.
      std::string out;
      while (!done) {
        d->FindReplacement("w7", out);
        d->FindWordText("w3", out);
        d->Sizes();
      }
    });
  }
  for (int i = 0; i < 8; ++i) {
    const std::string w = "w" + std::to_string(i);
    // Failures here are recorded without leaving the test. Returning early would destroy threads
    // that are still running and end the program.
    EXPECT_EQ(d->AddReplacement(w.c_str(), "r"), 0);
    EXPECT_EQ(d->AddWordText(w.c_str(), "t"), 0);
  }
  // Must come before the joins, because the readers loop until they see it.
  done = true;
  for (auto& t : readers) t.join();
  // Eight different words were added, so a lost or doubled entry would show in the count.
  EXPECT_EQ(d->Sizes().replacements, 8u);
  std::string out;
  EXPECT_TRUE(d->FindReplacement("w7", out));
}

}  // namespace
