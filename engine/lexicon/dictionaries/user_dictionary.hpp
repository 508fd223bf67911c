#pragma once
// User dictionaries: word lists kept as text files beside the lexicon collection.
//
// The read-only set (kind 1, ".TXT" files in the collection folder, or section 1 of the
// collection file) holds replacements, word texts, entry texts, multi-word units, token
// patterns and the word groups of the phrase parser. The editable set (kind 2, ".DIC" files
// in the shared dictionary folder) holds replacements, word texts and entry texts that the
// writers change at run time, and the additional words.
//
// Every text lives once in a string pool and the lists refer to it by offset (-1: none), so
// the tables can be written out as section 1 as they are.
//
// Threads: the searches take a shared lock and copy what they hand out of the editable
// lists; the writers change the tables only under the exclusive lock. Writers of one
// process queue on a mutex; writers of different processes on an exclusive file lock. A
// writer rewrites its file into a temporary file that then replaces it, so a failed write
// never cuts entries from the file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lexicon/collection/msd.hpp"

namespace lxt {
struct engine_settings;
}
namespace vantil::stream {
class basic;
class basic_file;
}  // namespace vantil::stream
class PrZbirka0;
class PrPodatkiBesedila;

// A word group of the phrase parser; the same 188 bytes as in section 1 of the collection.
struct PrWordGroup {
  static constexpr std::size_t kItems = 5;
  static constexpr std::size_t kNameSize = 24;  // at most 23 characters and the NUL
  static constexpr std::size_t kTextSize = 20;  // at most 19 characters and the NUL

  std::array<char, kNameSize> name{};
  std::int32_t count = 0;
  std::array<std::array<char, kTextSize>, kItems> texts{};
  std::array<std::int32_t, kItems> msds{};     // -1: any
  std::array<std::int32_t, kItems> entries{};  // 0 plain word, -1 exact word, else an entry
  std::array<std::int32_t, kItems> flags{};
};
static_assert(sizeof(PrWordGroup) == 188, "a word group is 188 bytes");

class PrUporabniskiSlovar {
 public:
  static constexpr int kReadOnly = 1;
  static constexpr int kEditable = 2;
  static constexpr int kFreed = -99;

  // Writer result for a word or text that the file could not hold: a separator of the file
  // in the word, a byte below 32, a word that is empty or starts with "$", or more than
  // kTextLimit bytes.
  static constexpr int kRefused = -6;
  // ReadSection result for a cut or inconsistent section.
  static constexpr int kBadSection = -7;

  // Longest text a line keeps.
  static constexpr std::size_t kTextLimit = 4095;
  // Fixed capacities of the read-only set.
  static constexpr std::size_t kUnitCapacity = 1200;
  static constexpr std::size_t kUnitTokens = 5;
  static constexpr std::size_t kCodeMapCapacity = 3000;
  static constexpr std::size_t kPatternCapacity = 800;
  static constexpr std::size_t kItemCapacity = 1800;
  static constexpr std::size_t kCodeCapacity = 2800;
  static constexpr std::size_t kGroupCapacity = 1000;
  // Additional words are numbered in 28 bits.
  static constexpr std::size_t kAdditionalCapacity = std::size_t{1} << 28;

  // Kinds of pattern codes.
  enum code_kind : std::int32_t { kCodeNone = 0, kCodeMsd = 1, kCodeEntry = 2, kCodeMsdPrefix = 3 };

  // Sizes of the lists, for diagnostics and tests.
  struct sizes {
    std::size_t replacements = 0, word_texts = 0, entry_texts = 0, units = 0, code_map = 0,
                patterns = 0, items = 0, codes = 0, groups = 0, additional = 0;
  };

  PrUporabniskiSlovar() = default;
  PrUporabniskiSlovar(const PrUporabniskiSlovar&) = delete;
  PrUporabniskiSlovar& operator=(const PrUporabniskiSlovar&) = delete;
  virtual ~PrUporabniskiSlovar();

  // Loads a set from its files when the dictionary is empty (state kFreed); otherwise does
  // nothing. Folders and the additional-word switch come from `settings`; entry patterns
  // and MSDs are resolved through `collection`. The result shows in state().
  void Load(const lxt::engine_settings* settings, PrZbirka0* collection, int kind);
  // Empties every table; state kFreed. The file times stay.
  void Free();
  // Writes the tables as section 1 at the stream's position; only a loaded read-only set
  // is written. True when something was written.
  bool Save(vantil::stream::basic& stream) const;
  // Reads section 1 at the file's position into an empty dictionary, which becomes a
  // loaded read-only set. 0; -1 when the dictionary is not empty; -5 out of memory;
  // kBadSection for a cut or inconsistent section (the dictionary stays empty).
  int ReadSection(vantil::stream::basic_file& file);

  // -99 freed or never loaded, -1 loading failed, 0 loaded.
  int state() const;
  int kind() const;
  sizes Sizes() const;
  // Full path of the replacement (0), word-text (1) and entry-text (2) file.
  std::string FileName(int list) const;

  // Searches. Each answers for this dictionary alone; texts are copied into `out`.
  // The replacement of a word: true when listed ("" for an entry without one).
  bool FindReplacement(std::string_view word, std::string& out) const;
  // The text of the first entry of a word: true when that entry has a text.
  bool FindWordText(std::string_view word, std::string& out) const;
  // The text of the first entry with this code (never 0) and an MSD of -1 or `msd`.
  bool FindEntryText(std::int32_t entry, lxt::msd_code msd, std::string& out) const;
  // The first unit whose tokens all have a reading of its entries, from token `position`
  // of the sentence on: its token count (0 for none), its lemma and its MSD (19 letters).
  int MatchUnit(const PrPodatkiBesedila& data, int sentence, int position, PrZbirka0& collection,
                std::string& lemma, std::array<char, 20>& msd) const;
  // The first pattern matching from token `position` of the sentence: its code count and
  // arrays (valid while the dictionary stays loaded) and its item count; 0 for none.
  int MatchPattern(const char* text, const PrPodatkiBesedila& data, int sentence, int position,
                   PrZbirka0& collection, const std::int32_t** kinds, const std::int32_t** digits,
                   const std::uint32_t** codes, int* item_count) const;
  int WordGroups(const PrWordGroup** groups) const;
  std::uint32_t MapCode(std::uint32_t key) const;
  // Readings of the additional words that the text from the token's start spells, written
  // after the last reading in use of `data` (its reading count is not changed); their number.
  int AdditionalReadings(int token, PrPodatkiBesedila& data, const char* text) const;
  // Additional word number `number`.
  bool AdditionalWord(std::uint32_t number, std::string& out) const;

  // Writers of the editable set: 0 saved, 1 kept in memory only (the file could not be
  // opened or written), -1 not the editable set, -2/-3 out of memory, -4 (AddEntryText) no
  // text for the entry, kRefused, or a negative result of re-reading the file.
  int AddReplacement(const char* word, const char* replacement);
  int AddWordText(const char* word, const char* text);
  int AddEntryText(std::int32_t entry, const char* text, PrZbirka0& collection);

 private:
  enum list_kind : int { kReplacements = 0, kWordTexts = 1, kEntryTexts = 2 };

  struct text_pair {
    std::int32_t word = -1;
    std::int32_t text = -1;
  };
  struct entry_text {
    std::int32_t entry = 0;
    std::int32_t msd = -1;
    std::int32_t word = -1;
    std::int32_t text = -1;
  };
  struct unit {
    std::int32_t tokens = 0;
    std::array<std::int32_t, 2 * kUnitTokens> pairs{};  // entry code, MSD code
    std::int32_t lemma = -1;
    std::int32_t msd_text = -1;
  };
  struct code_map_entry {
    std::uint8_t byte = 0;
    std::uint32_t key = 0;
    std::uint32_t value = 0;
  };
  struct pattern {
    std::int32_t first_item = 0;
    std::int32_t item_count = 0;
    std::int32_t first_code = 0;
    std::int32_t code_count = 0;
  };
  struct additional_word {
    lxt::msd_code msd = 0;
    lxt::msd_code msd_n = 0;
    lxt::msd_code msd_c = 0;
    std::int32_t word = -1;
  };

 public:
  // Identity of a file as last read: a changed one is read again by the writers.
  struct file_stamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    bool operator==(const file_stamp&) const = default;
  };
  // A line of a replacement, word-text or entry-text file, its entry pattern resolved.
  struct pair_line {
    std::string first;
    std::string second;
    bool has_second = false;
    std::int32_t entry = 0;
    std::int32_t msd = -1;
  };

 private:
  std::int32_t Intern(std::string_view text);
  const char* Text(std::int32_t offset) const;
  bool Empty() const;
  void Clear();

  // Installs the lines of list `which`, replacing its entries. 0 or -5.
  int InstallPairs(int which, const std::vector<pair_line>& lines);
  int ReadPairFile(int which, PrZbirka0* collection);
  int ReadAdditionalFile(const std::string& name, PrZbirka0* collection);
  void ReadUnitFile(const std::string& name, PrZbirka0* collection);
  void ReadPatternFile(const std::string& name, PrZbirka0* collection);
  void ReadGroupFile(const std::string& name, PrZbirka0* collection);
  void IndexAdditionalWords();

  int Write(int which, const char* word, const char* text, std::int32_t entry,
            PrZbirka0* collection);
  std::string FileText(int which) const;
  int FindKey(int which, std::string_view word, std::int32_t entry) const;
  // Index of the first entry of `list` for `word`, -1 for none.
  int IndexOf(const std::vector<text_pair>& list, std::string_view word) const;

  int state_ = kFreed;
  int kind_ = 0;
  std::array<std::string, 3> names_;
  std::array<std::optional<file_stamp>, 3> stamps_;

  std::string pool_;
  std::vector<text_pair> replacements_;
  std::vector<text_pair> word_texts_;
  std::vector<entry_text> entry_texts_;
  std::vector<unit> units_;
  std::vector<code_map_entry> code_map_;
  std::vector<pattern> patterns_;
  std::vector<std::int32_t> item_exact_;
  std::vector<std::int32_t> item_texts_;
  std::vector<std::int32_t> code_kinds_;
  std::vector<std::int32_t> code_digits_;
  std::vector<std::uint32_t> codes_;
  std::vector<PrWordGroup> groups_;
  std::vector<additional_word> additional_;
  // Additional words by the ASCII-folded first byte, in list order.
  std::array<std::vector<std::uint32_t>, 256> additional_index_;

  mutable std::shared_mutex tables_;
  std::mutex writer_;
};
