// Loading and freeing the user dictionaries, and the readers of their text files.
#include "engine/lexicon/dictionaries/user_dictionary.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <new>

#include "engine/frame/engine_settings.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/dictionaries/user_dictionary_io.hpp"
#include "vantil/stream/cache.hpp"

namespace ud = lxt::user_dictionary;

namespace lxt::user_dictionary {

// Takes the stamp from the open descriptor and not from the path, so it describes the file being
// read even if another one has taken its name meanwhile. The time is folded into nanoseconds: 2 s
// and 5 ns give 2000000005.
std::optional<file_stamp> StampOf(int descriptor) {
  struct stat s {};
  if (::fstat(descriptor, &s) != 0) return std::nullopt;
  return file_stamp{static_cast<std::uint64_t>(s.st_dev), static_cast<std::uint64_t>(s.st_ino),
                    static_cast<std::uint64_t>(s.st_size),
                    static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec};
}

// Opens the file and then checks that the path still names the same device and inode. Without the
// check a caller could read, or lock, a file that a writer has just replaced. `stamp` is written
// only on success, and on failure the file is left closed.
bool OpenCurrent(vantil::stream::file& file, const std::string& path, unsigned mode,
                 file_stamp* stamp) {
  // Each round can only lose to a writer that replaced the file in between; a few rounds
  // are plenty.
  for (int round = 0; round < 10; ++round) {
    if (file.open(path, mode) != vantil::stream::state_t::ok) return false;
    const auto opened = StampOf(file.handle());
    struct stat named {};
    // Without a stamp there is nothing to compare with, so another round would not help.
    if (!opened) break;
    if (::stat(path.c_str(), &named) == 0 &&
        static_cast<std::uint64_t>(named.st_dev) == opened->device &&
        static_cast<std::uint64_t>(named.st_ino) == opened->inode) {
      if (stamp) *stamp = *opened;
      return true;
    }
    file.close();
  }
  file.close();
  return false;
}

// Refills the buffer and resets the read position. Bytes that arrive together with a failed read
// are still handed out; `done_` then makes the next call return false without touching the stream
// again.
bool byte_source::Fill() {
  if (done_) return false;
  const std::uint64_t n = stream_.read(buffer_.data(), buffer_.size());
  if (n == 0 || stream_.state() == vantil::stream::state_t::fail) {
    done_ = true;
    if (n == 0) return false;
  }
  at_ = 0;
  end_ = static_cast<std::size_t>(n);
  return true;
}

// Reads up to a newline or the end of input and returns false only when no byte is left, so an
// empty line still counts as a line. The rest of a long line is consumed but not stored, which
// keeps the next call at a line start.
bool ReadLine(byte_source& in, line& out) {
  out.text.clear();
  out.terminated = false;
  out.overlong = false;
  int c = in.get();
  if (c < 0) return false;
  // One byte beyond the limit is kept, so that a CR there can still be dropped.
  constexpr std::size_t keep = PrUporabniskiSlovar::kTextLimit + 1;
  bool more = false;
  for (; c >= 0 && c != '\n'; c = in.get()) {
    if (out.text.size() < keep) {
      out.text.push_back(static_cast<char>(c));
    } else {
      more = true;
    }
  }
  out.terminated = c == '\n';
  // With 4095 text bytes and a CR, 4096 bytes are kept, the CR goes and the line is whole. With
  // 4096 text bytes and no CR the line is marked overlong and cut to 4095. Once bytes were
  // dropped, a CR at the end of the kept part is not the line's end and stays.
  if (!more && !out.text.empty() && out.text.back() == '\r') out.text.pop_back();
  if (more || out.text.size() > PrUporabniskiSlovar::kTextLimit) {
    out.overlong = true;
    out.text.resize(PrUporabniskiSlovar::kTextLimit);
  }
  return true;
}

// Splits each line at its first separator: with '#', "a#b#c" gives "a" and "b#c". A "$" at the
// start of a line ends the list. Empty lines are returned too, so the callers decide what they
// mean.
std::vector<pair_line> ReadPairs(byte_source& in, char separator) {
  std::vector<pair_line> lines;
  for (int c = in.get(); c >= 0 && c != '$'; c = in.get()) {
    pair_line l;
    std::string* part = &l.first;
    for (; c >= 0 && c != '\n'; c = in.get()) {
      // The separator is tested before control bytes are dropped, because the additional words use
      // a tab, which is below 32. The drop also removes the CR of a CR LF ending. Each part is cut
      // at kTextLimit on its own.
      if (!l.has_second && c == static_cast<unsigned char>(separator)) {
        l.has_second = true;
        part = &l.second;
      } else if (c >= 32 && part->size() < PrUporabniskiSlovar::kTextLimit) {
        part->push_back(static_cast<char>(c));
      }
    }
    lines.push_back(std::move(l));
    if (c < 0) break;
  }
  return lines;
}

bool HasControlByte(std::string_view text) {
  // The cast matters where char is signed: bytes from 128 up would be negative and count as
  // control bytes.
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 32; });
}

}  // namespace lxt::user_dictionary

namespace {

// Indexed by kind, so slot 0 is a filler: kind 1 takes ".TXT" and kind 2 ".DIC".
constexpr const char* kExtension[] = {"", ".TXT", ".DIC"};
// This table and kSeparator are indexed by list_kind and must keep its order: replacements, word
// texts, entry texts.
constexpr const char* kListSuffix[] = {"ST", "BE", "GE"};
constexpr char kSeparator[] = {'#', ':', ':'};

// The folder of a kind, "" when the settings give none.
std::string FolderOf(const lxt::engine_settings* settings, int kind) {
  const char* folder = nullptr;
  if (settings) {
    folder = kind == PrUporabniskiSlovar::kReadOnly ? settings->collection_folder
                                                    : settings->shared_dictionary_folder;
  }
  return folder ? folder : "";
}

// An entry pattern resolved to its entry and MSD; (0, -1) when it names none.
std::pair<std::int32_t, std::int32_t> Resolve(PrZbirka0* collection,
                                              const std::string& entry_pattern) {
  std::int32_t entry = 0, msd = -1;
  // A nonzero result discards whatever the call may have put into the two variables, so callers
  // get either a full match or exactly (0, -1).
  if (collection && collection->FindEntry(entry_pattern.c_str(), &entry, &msd) != 0) {
    entry = 0;
    msd = -1;
  }
  return {entry, msd};
}

// Gives at least one part and keeps empty ones: "" gives one empty part, and "a##b" gives "a", ""
// and "b".
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Opens a dictionary file for reading and runs `read` over its bytes; false when the file
// could not be opened (a missing file is an empty list).
template <typename Read>
bool ReadFile(const std::string& name, ud::file_stamp* stamp, Read&& read) {
  // The cache reads through `file`, so `file` is declared first and outlives it.
  vantil::stream::file file;
  if (!ud::OpenCurrent(file, name, ud::kReadMode, stamp)) return false;
  vantil::stream::cache cached(&file);
  ud::byte_source in(cached);
  read(in);
  cached.flush();
  return true;
}

}  // namespace

PrUporabniskiSlovar::~PrUporabniskiSlovar() { Free(); }

int PrUporabniskiSlovar::state() const {
  // Load and Free change the state under the exclusive lock, so a caller waits for a running load
  // and does not see its interim -1.
  std::shared_lock lock(tables_);
  return state_;
}

int PrUporabniskiSlovar::kind() const {
  std::shared_lock lock(tables_);
  return kind_;
}

PrUporabniskiSlovar::sizes PrUporabniskiSlovar::Sizes() const {
  // One lock spans all the counts, so they belong to the same moment.
  std::shared_lock lock(tables_);
  return {replacements_.size(), word_texts_.size(), entry_texts_.size(), units_.size(),
          code_map_.size(),     patterns_.size(),   item_texts_.size(),  codes_.size(),
          groups_.size(),       additional_.size()};
}

// Returns a copy, since a later Load may change the names. A list number outside 0 to 2 gives an
// empty string.
std::string PrUporabniskiSlovar::FileName(int list) const {
  std::shared_lock lock(tables_);
  return list >= 0 && list < 3 ? names_[static_cast<std::size_t>(list)] : std::string();
}

// Takes no lock itself: Load calls it while holding `tables_` exclusively, and locking that mutex
// again on the same thread would be undefined.
bool PrUporabniskiSlovar::Empty() const { return state_ == kFreed; }

// Appends the text and a NUL and returns where it starts: in an empty pool "ab" gets 0 and the
// next text gets 3. Equal texts are not looked up, so two equal words can have different offsets.
// Offsets and not pointers are kept because the pool may move when it grows.
std::int32_t PrUporabniskiSlovar::Intern(std::string_view text) {
  // Offsets are 32-bit: a pool that would outgrow them counts as full.
  if (pool_.size() + text.size() + 1 > static_cast<std::size_t>(INT32_MAX)) throw std::bad_alloc();
  const auto at = static_cast<std::int32_t>(pool_.size());
  pool_.append(text);
  pool_.push_back('\0');
  return at;
}

// Turns an offset back into a C string, which ends at the NUL that Intern added. The pointer holds
// only until the pool grows or is cleared. An offset of -1, or one past the pool, gives null.
const char* PrUporabniskiSlovar::Text(std::int32_t offset) const {
  if (offset < 0 || static_cast<std::size_t>(offset) >= pool_.size()) return nullptr;
  return pool_.data() + offset;
}

// The caller must hold `tables_` exclusively. Pool and lists go together, because an offset left
// behind would point into an empty pool. `names_`, `stamps_` and `kind_` keep their values.
void PrUporabniskiSlovar::Clear() {
  pool_ = std::string();
  replacements_ = {};
  word_texts_ = {};
  entry_texts_ = {};
  units_ = {};
  code_map_ = {};
  patterns_ = {};
  item_exact_ = {};
  item_texts_ = {};
  code_kinds_ = {};
  code_digits_ = {};
  codes_ = {};
  groups_ = {};
  additional_ = {};
  for (auto& bucket : additional_index_) bucket = {};
  state_ = kFreed;
}

void PrUporabniskiSlovar::Free() {
  // The writer mutex is taken before the table lock, in the same order as in Load; taking them the
  // other way round in one place could deadlock.
  std::lock_guard writing(writer_);
  std::unique_lock lock(tables_);
  Clear();
}

// Holds both locks while all files are read, so searches wait until the set is complete. The pair
// lists come first, then the lists that belong to the kind. A missing file leaves its list empty
// and is no failure.
void PrUporabniskiSlovar::Load(const lxt::engine_settings* settings, PrZbirka0* collection,
                               int kind) {
  if (kind != kReadOnly && kind != kEditable) return;
  std::lock_guard writing(writer_);
  std::unique_lock lock(tables_);
  if (!Empty()) return;
  kind_ = kind;
  // Set before any reading, so that an early return leaves the set marked as failed. As -1 is not
  // kFreed, a further Load does nothing until Free is called.
  state_ = -1;
  try {
    const std::string folder = FolderOf(settings, kind);
    for (int i = 0; i < 3; ++i) {
      // The folder is joined as it stands, so it must end in its own slash. For the first list of
      // kind 1 this gives folder + "PRSLSLST.TXT".
      names_[static_cast<std::size_t>(i)] = folder + "PRSLSL" + kListSuffix[i] + kExtension[kind];
    }
    for (int i = 0; i < 3; ++i) {
      if (ReadPairFile(i, collection) < 0) return;
    }
    if (kind == kEditable) {
      if (settings && settings->additional_dictionary != 0 &&
          ReadAdditionalFile(folder + "PRSLXXDO.DIC", collection) < 0) {
        return;
      }
    } else {
      ReadUnitFile(folder + "PRSLSLZV.TXT", collection);
      ReadPatternFile(folder + "PRSLXXSK.TXT", collection);
      ReadGroupFile(folder + "PRSLXXAN.TXT", collection);
    }
    state_ = 0;
  } catch (const std::bad_alloc&) {
    Clear();
  }
}

// Replaces one list and keeps the order of the lines, which matters because searches take the
// first match. The texts of the old entries stay in the pool until Clear. Running out of memory is
// turned into -5 here and does not reach the caller as an exception.
int PrUporabniskiSlovar::InstallPairs(int which, const std::vector<pair_line>& lines) {
  try {
    switch (which) {
      case kReplacements:
      case kWordTexts: {
        auto& list = which == kReplacements ? replacements_ : word_texts_;
        list.clear();
        for (const auto& l : lines) {
          // An empty line is no replacement of anything.
          if (which == kReplacements && l.first.empty() && !l.has_second) continue;
          // A line without a separator gets -1, while "a#" gets the offset of an empty string, so
          // "no text" and "empty text" stay distinct.
          list.push_back({Intern(l.first), l.has_second ? Intern(l.second) : -1});
        }
        break;
      }
      default:
        entry_texts_.clear();
        for (const auto& l : lines) {
          // A line without a separator still gets an entry, with the defaults: entry 0, MSD -1 and
          // no text.
          entry_text e;
          if (l.has_second) {
            e.entry = l.entry;
            e.msd = l.msd;
            e.text = Intern(l.second);
          }
          // The editable set keeps every entry pattern, so that its file can be written
          // back whole.
          if (kind_ == kEditable) e.word = Intern(l.first);
          entry_texts_.push_back(e);
        }
    }
  } catch (const std::bad_alloc&) {
    return -5;
  }
  return 0;
}

// Reads the whole file into `lines` before the list is touched. Entry patterns are resolved only
// for entry texts, and only on lines that have a text. If the file cannot be opened, the list is
// emptied and the old stamp stays.
int PrUporabniskiSlovar::ReadPairFile(int which, PrZbirka0* collection) {
  const auto i = static_cast<std::size_t>(which);
  std::vector<pair_line> lines;
  ud::file_stamp stamp;
  const bool opened = ReadFile(
      names_[i], &stamp, [&](ud::byte_source& in) { lines = ud::ReadPairs(in, kSeparator[i]); });
  if (!opened) return InstallPairs(which, {});
  if (which == kEntryTexts) {
    for (auto& l : lines) {
      if (l.has_second) std::tie(l.entry, l.msd) = Resolve(collection, l.first);
    }
  }
  stamps_[i] = stamp;
  return InstallPairs(which, lines);
}

// Each line holds an MSD, a tab and a word. Besides the line's own code, two variants are worked
// out, with 'c' and 'n' at the marker position. Without a collection all three codes are 0.
int PrUporabniskiSlovar::ReadAdditionalFile(const std::string& name, PrZbirka0* collection) {
  std::vector<pair_line> lines;
  if (!ReadFile(name, nullptr, [&](ud::byte_source& in) { lines = ud::ReadPairs(in, '\t'); })) {
    return 0;
  }
  try {
    additional_word previous;
    bool have_previous = false;
    for (const auto& l : lines) {
      // A line without a word has nothing to add.
      if (!l.has_second || l.second.empty()) continue;
      if (additional_.size() >= kAdditionalCapacity) break;
      additional_word w;
      w.msd = collection ? collection->MsdCode(l.first.c_str()) : 0;
      // Neighbouring lines with the same MSD take the variants from the word before, which saves
      // three collection calls per line; a file sorted by MSD gains most.
      if (have_previous && w.msd == previous.msd) {
        w.msd_c = previous.msd_c;
        w.msd_n = previous.msd_n;
      } else if (collection) {
        std::string variant = collection->MsdString(w.msd);
        // Padding to the full length makes sure that the marker position exists before it is
        // written.
        variant.resize(lxt::msd_letters, '-');
        variant[lxt::msd_marker] = 'c';
        w.msd_c = collection->MsdCode(variant.c_str());
        variant[lxt::msd_marker] = 'n';
        w.msd_n = collection->MsdCode(variant.c_str());
      }
      w.word = Intern(l.second);
      additional_.push_back(w);
      previous = w;
      have_previous = true;
    }
    // Runs after the loop because the index holds list positions and reads the first byte of each
    // word from the pool.
    IndexAdditionalWords();
  } catch (const std::bad_alloc&) {
    return -5;
  }
  return 0;
}

// Rebuilds the index from nothing. It relies on the words being non-empty, which
// ReadAdditionalFile ensures. The unsigned byte keeps the bucket within 0 to 255, and 'A' and 'a'
// share bucket 97.
void PrUporabniskiSlovar::IndexAdditionalWords() {
  for (auto& bucket : additional_index_) bucket.clear();
  for (std::size_t i = 0; i < additional_.size(); ++i) {
    const auto first =
        static_cast<unsigned char>(pool_[static_cast<std::size_t>(additional_[i].word)]);
    additional_index_[static_cast<std::size_t>(std::tolower(first))].push_back(
        static_cast<std::uint32_t>(i));
  }
}

void PrUporabniskiSlovar::ReadUnitFile(const std::string& name, PrZbirka0* collection) {
  ReadFile(name, nullptr, [&](ud::byte_source& in) {
    ud::line l;
    // The capacity is tested first, so a full table ends the reading. Skipped lines use up no
    // capacity.
    while (units_.size() < kUnitCapacity && ud::ReadLine(in, l)) {
      if (l.text.starts_with('$')) break;
      // A cut line would make a different unit; it is left out whole.
      if (l.overlong || l.text.empty()) continue;
      const auto equals = l.text.find('=');
      if (equals == std::string::npos) continue;
      const auto entry_patterns = Split(std::string_view(l.text).substr(0, equals), '#');
      if (entry_patterns.size() > kUnitTokens) continue;
      unit u;
      u.tokens = static_cast<std::int32_t>(entry_patterns.size());
      // A line "a#b=X+c" gives two tokens: the entry and MSD of "a" go to pairs 0 and 1, those of
      // "b" to 2 and 3. "X" becomes the MSD text and "c" the lemma. Without a "+" everything after
      // "=" is the MSD text and the lemma is empty.
      for (std::size_t k = 0; k < entry_patterns.size(); ++k) {
        std::tie(u.pairs[2 * k], u.pairs[2 * k + 1]) = Resolve(collection, entry_patterns[k]);
      }
      const std::string_view rest = std::string_view(l.text).substr(equals + 1);
      const auto plus = rest.find('+');
      u.msd_text = Intern(rest.substr(0, plus));
      u.lemma = Intern(plus == std::string_view::npos ? std::string_view() : rest.substr(plus + 1));
      units_.push_back(u);
    }
  });
}

// Parses items joined by "_", then ":", then codes joined by "#". For example "!a_b:m1Xy#l2Z"
// gives the exact item "a", the item "b", a code 'm' with digit 1 and text "Xy", and a code 'l'
// with digit 2 and text "Z".
void PrUporabniskiSlovar::ReadPatternFile(const std::string& name, PrZbirka0* collection) {
  ReadFile(name, nullptr, [&](ud::byte_source& in) {
    ud::line l;
    while (patterns_.size() < kPatternCapacity && ud::ReadLine(in, l)) {
      if (l.text.starts_with('$')) break;
      if (l.overlong) continue;
      const std::string& t = l.text;
      std::size_t p = 0;
      std::vector<std::pair<bool, std::string>> items;
      for (;;) {
        bool exact = false;
        std::string text;
        if (p < t.size() && t[p] == '!') {
          exact = true;
          ++p;
          // Straight after "!" a ":" is the item's own text; anywhere else it would end the items.
          if (p < t.size() && t[p] == ':') text.push_back(t[p++]);
        }
        while (p < t.size() && t[p] != '_' && t[p] != ':') text.push_back(t[p++]);
        items.emplace_back(exact, std::move(text));
        if (p < t.size() && t[p] == '_') {
          ++p;
          continue;
        }
        break;
      }
      // An empty line has no ":" either and so ends the file as well, whereas an overlong line is
      // merely skipped.
      if (p >= t.size() || t[p] != ':') break;  // a line without ":" ends the file
      ++p;
      struct code {
        char kind;
        std::int32_t digit;
        std::string text;
      };
      std::vector<code> codes;
      while (p < t.size()) {
        code c{t[p++], 0, {}};
        if (p < t.size()) {
          const char d = t[p++];
          // The second byte is consumed even when it is not a digit; the digit is then 0.
          c.digit = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : 0;
        }
        // A "#" right after the digit belongs to the text, together with the byte that follows it:
        // in "l1#5#m2Q" the first code has the text "#5" and the second "#" separates the codes.
        if (p < t.size() && t[p] == '#') {
          c.text.push_back(t[p++]);
          if (p < t.size()) c.text.push_back(t[p++]);
        }
        while (p < t.size() && t[p] != '#') c.text.push_back(t[p++]);
        codes.push_back(std::move(c));
        if (p < t.size()) ++p;  // the "#" before the next code
      }
      // Tested for the whole pattern before anything is stored, so a pattern is never kept with
      // part of its items or codes. The first one that does not fit ends the reading.
      if (item_texts_.size() + items.size() > kItemCapacity ||
          codes_.size() + codes.size() > kCodeCapacity) {
        break;
      }
      pattern pat;
      // A pattern refers to its items and codes by start and count. The starts must be taken
      // before the loops below append to the shared arrays.
      pat.first_item = static_cast<std::int32_t>(item_texts_.size());
      pat.item_count = static_cast<std::int32_t>(items.size());
      pat.first_code = static_cast<std::int32_t>(codes_.size());
      pat.code_count = static_cast<std::int32_t>(codes.size());
      for (const auto& [exact, text] : items) {
        item_exact_.push_back(exact ? 1 : 0);
        item_texts_.push_back(Intern(text));
      }
      for (const auto& c : codes) {
        // A kind other than 'm' or 'l' is stored as kCodeNone with value 0, not dropped, so that
        // `code_count` and the three parallel code arrays stay in step.
        std::int32_t kind = kCodeNone;
        std::uint32_t value = 0;
        if (c.kind == 'm') {
          kind = c.text.find('*') != std::string::npos ? kCodeMsdPrefix : kCodeMsd;
          value = collection ? collection->MsdCode(c.text.c_str()) : 0;
        } else if (c.kind == 'l') {
          kind = kCodeEntry;
          value = static_cast<std::uint32_t>(Resolve(collection, c.text).first);
        }
        code_kinds_.push_back(kind);
        code_digits_.push_back(c.digit);
        codes_.push_back(value);
      }
      patterns_.push_back(pat);
    }
  });
}

// Collects the groups in a local list and installs them only if the whole file holds up. Leaving
// the loop by `break` keeps `good` false, so one bad line discards all groups.
void PrUporabniskiSlovar::ReadGroupFile(const std::string& name, PrZbirka0* collection) {
  constexpr std::size_t kNameLimit = PrWordGroup::kNameSize - 1;
  constexpr std::size_t kItemLimit = PrWordGroup::kTextSize - 1;
  std::vector<PrWordGroup> groups;
  bool good = false;
  const bool opened = ReadFile(name, nullptr, [&](ud::byte_source& in) {
    PrWordGroup open;
    bool have_open = false;
    int loose_items = 0;  // items before the first group
    ud::line l;
    auto close_group = [&] {
      if (!have_open) return true;
      // A group without items makes the file invalid, whether another header or the end of the
      // file follows it.
      if (open.count == 0) return false;
      groups.push_back(open);
      return true;
    };
    for (;;) {
      if (!ud::ReadLine(in, l) || l.text.starts_with('$')) {
        // Reached at the end of input or at "$". `have_open` makes a file without any group fail.
        good = close_group() && have_open;
        return;
      }
      // A cut line, or one no slot can hold, spoils the whole file.
      if (!l.terminated || l.overlong) break;
      const std::string& t = l.text;
      if (t.empty() || t[0] == '/') continue;
      if (t[0] == '#') {
        if (t.size() - 1 > kNameLimit || !close_group()) break;
        // A header beyond the limit ends the reading but keeps the full groups read so far.
        if (groups.size() >= kGroupCapacity) {
          good = true;
          return;
        }
        // Starting from a zeroed group leaves the NUL after a name of up to 23 bytes.
        open = PrWordGroup{};
        std::memcpy(open.name.data(), t.data() + 1, t.size() - 1);
        have_open = true;
        continue;
      }
      // Items before the first header are checked and counted like the others but not stored; a
      // sixth one still spoils the file.
      int& count = have_open ? open.count : loose_items;
      if (count >= static_cast<int>(PrWordGroup::kItems)) break;
      std::string_view text;
      std::int32_t entry = 0, msd = -1;
      if (t[0] == '!') {
        // The "!" counts towards the limit of 19, so an exact word has 1 to 18 bytes.
        if (t.size() == 1 || t.size() > kItemLimit) break;
        text = std::string_view(t).substr(1);
        entry = -1;
      } else if (t[0] == '*') {
        // In "*p:t" the pattern "p" gives the entry and MSD, and "t" is the item's text. Without a
        // colon the whole rest is the pattern and the text stays empty.
        const std::string_view rest = std::string_view(t).substr(1);
        const auto colon = rest.find(':');
        std::tie(entry, msd) = Resolve(collection, std::string(rest.substr(0, colon)));
        if (colon != std::string_view::npos) text = rest.substr(colon + 1);
      } else {
        text = t;
      }
      if (text.size() > kItemLimit) break;
      if (have_open) {
        const auto k = static_cast<std::size_t>(open.count);
        text.copy(open.texts[k].data(), text.size());  // also for an item without text
        open.msds[k] = msd;
        open.entries[k] = entry;
      }
      ++count;
    }
  });
  if (opened && good) groups_ = std::move(groups);
}
