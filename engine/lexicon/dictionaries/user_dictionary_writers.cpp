// Writers of the editable user dictionary: a change goes into the tables and the whole list
// is written back to its file.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <new>
#include <random>
#include <thread>

#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/dictionaries/user_dictionary.hpp"
#include "engine/lexicon/dictionaries/user_dictionary_io.hpp"
#include "vantil/stream/cache.hpp"

namespace ud = lxt::user_dictionary;

namespace {

constexpr char kSeparator[] = {'#', ':', ':'};
constexpr int kOpenAttempts = 10;

bool StorableText(std::string_view text) {
  return text.size() <= PrUporabniskiSlovar::kTextLimit && !ud::HasControlByte(text);
}

// A word that reads back as the same word: not empty, without the file's separator, and
// not starting with the "$" that ends a file.
bool StorableWord(std::string_view word, char separator) {
  return !word.empty() && word[0] != '$' && word.find(separator) == std::string_view::npos &&
         StorableText(word);
}

// Pause between open attempts: 0 to 90 ms, so that writers of several processes drift apart.
void PauseBeforeRetry() {
  thread_local std::minstd_rand random(std::random_device{}());
  if (const auto r = random() % 10; r != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * r));
}

// Writes `content` to a file beside `name` and puts it in place of `name`; false (and
// `name` untouched) when any step failed.
bool Replace(const std::string& name, const std::string& content) {
  namespace fs = std::filesystem;
  using vantil::stream::state_t;
  const std::string temp = name + "." + std::to_string(::getpid()) + ".tmp";
  vantil::stream::file out;
  namespace om = vantil::stream::open_mode;
  bool ok = out.open(temp, om::write | om::create_always) == state_t::ok;
  ok = ok && out.write(content.data(), content.size()) == content.size() &&
       out.state() == state_t::ok;
  ok = ok && out.flush() == state_t::ok;
  ok = out.close() == state_t::ok && ok;
  std::error_code error;
  if (ok) {
    const auto status = fs::status(name, error);
    if (!error) fs::permissions(temp, status.permissions(), error);
    fs::rename(temp, name, error);
    ok = !error;
  }
  if (!ok) fs::remove(temp, error);
  return ok;
}

// The key an entry text is written under, which the next load resolves with FindEntry: the
// entry's text when that names the entry with any MSD. A pattern without "*" names an MSD
// of its own (often one no reading has) or nothing, and the text would be lost at the next
// load; then the pattern's first letters and "*" are used, as few as still name the entry.
std::string AnyReadingKey(PrZbirka0& collection, std::int32_t entry, const std::string& text) {
  auto names_entry = [&](const std::string& key) {
    std::int32_t e = 0, m = -1;
    return collection.FindEntry(key.c_str(), &e, &m) == 0 && e == entry && m == -1;
  };
  const auto plus = text.find('+');
  if (plus == std::string::npos || text.find('*', plus) != std::string::npos || names_entry(text))
    return text;
  const std::size_t letters = std::min<std::size_t>(text.size() - plus - 1, 4);
  for (std::size_t n = 1; n <= letters; ++n) {
    std::string key = text.substr(0, plus + 1 + n) + "*";
    if (names_entry(key)) return key;
  }
  return text;
}

}  // namespace

int PrUporabniskiSlovar::AddReplacement(const char* word, const char* replacement) {
  return Write(kReplacements, word, replacement, 0, nullptr);
}

int PrUporabniskiSlovar::AddWordText(const char* word, const char* text) {
  return Write(kWordTexts, word, text, 0, nullptr);
}

int PrUporabniskiSlovar::AddEntryText(std::int32_t entry, const char* text, PrZbirka0& collection) {
  return Write(kEntryTexts, "", text, entry, &collection);
}

int PrUporabniskiSlovar::FindKey(int which, std::string_view word, std::int32_t entry) const {
  if (which == kEntryTexts) {
    for (std::size_t i = 0; i < entry_texts_.size(); ++i) {
      if (entry_texts_[i].entry == entry && entry_texts_[i].msd == -1) return static_cast<int>(i);
    }
    return -1;
  }
  return IndexOf(which == kReplacements ? replacements_ : word_texts_, word);
}

std::string PrUporabniskiSlovar::FileText(int which) const {
  std::string out;
  const char separator = kSeparator[which];
  auto line = [&](std::int32_t word, std::int32_t text) {
    const char* w = Text(word);
    if (!w) return;
    out += w;
    if (const char* t = Text(text)) {
      out += separator;
      out += t;
    }
    out += "\r\n";
  };
  if (which == kEntryTexts) {
    for (const auto& e : entry_texts_) line(e.word, e.text);
  } else {
    for (const auto& e : which == kReplacements ? replacements_ : word_texts_) line(e.word, e.text);
  }
  out += "$\r\n";
  return out;
}

// `entry` is the entry code for the entry-text list, whose key word is the entry's text.
int PrUporabniskiSlovar::Write(int which, const char* word_text, const char* text_text,
                               std::int32_t entry, PrZbirka0* collection) {
  const auto list = static_cast<std::size_t>(which);
  {
    std::shared_lock lock(tables_);
    if (kind_ != kEditable) return -1;
  }
  if (word_text == nullptr || text_text == nullptr) return kRefused;
  const std::string_view word(word_text);
  const std::string_view text(text_text);
  if (!StorableText(text)) return kRefused;
  if (which != kEntryTexts && !StorableWord(word, kSeparator[list])) return kRefused;
  // Entry 0 names nothing and has no text.
  if (which == kEntryTexts && entry == 0) return -4;

  std::lock_guard writing(writer_);
  vantil::stream::file file;
  ud::file_stamp stamp;
  bool opened = false;
  for (int attempt = 0; attempt < kOpenAttempts && !opened; ++attempt) {
    opened = ud::OpenCurrent(file, names_[list], ud::kWriteMode, &stamp);
    if (!opened) PauseBeforeRetry();
  }
  // Another process changed the file since it was read: take its list first.
  if (opened && stamp != stamps_[list]) {
    std::vector<pair_line> lines;
    {
      vantil::stream::cache cached(&file);
      ud::byte_source in(cached);
      lines = ud::ReadPairs(in, kSeparator[list]);
    }
    if (which == kEntryTexts) {
      for (auto& l : lines) {
        if (!l.has_second || collection == nullptr) continue;
        std::int32_t e = 0, m = -1;
        if (collection->FindEntry(l.first.c_str(), &e, &m) != 0) e = 0, m = -1;
        l.entry = e;
        l.msd = m;
      }
    }
    std::unique_lock lock(tables_);
    if (const int r = InstallPairs(which, lines); r < 0) return r;
    stamps_[list] = stamp;
  }

  // Only writers change the lists, and this one holds the writer lock: reading them here
  // needs no table lock.
  const int at = FindKey(which, word, entry);
  std::string key(word);
  if (at < 0 && which == kEntryTexts) {
    std::string buffer(kTextLimit + 1, '\0');
    if (collection->EntryText(entry, buffer.data(), static_cast<int>(buffer.size()), nullptr, 0) !=
            0 ||
        buffer[0] == '\0') {
      return -4;
    }
    key = AnyReadingKey(*collection, entry, buffer.c_str());
    if (!StorableWord(key, kSeparator[list])) return kRefused;
  }
  {
    std::unique_lock lock(tables_);
    std::int32_t word_at = -1;
    std::int32_t text_at = -1;
    try {
      if (at < 0) word_at = Intern(key);
    } catch (const std::bad_alloc&) {
      return -2;
    }
    try {
      text_at = Intern(text);
    } catch (const std::bad_alloc&) {
      return -3;
    }
    try {
      if (which == kEntryTexts) {
        if (at >= 0) {
          entry_texts_[static_cast<std::size_t>(at)].text = text_at;
        } else {
          entry_texts_.push_back({entry, -1, word_at, text_at});
        }
      } else {
        auto& pairs = which == kReplacements ? replacements_ : word_texts_;
        if (at >= 0) {
          pairs[static_cast<std::size_t>(at)].text = text_at;
        } else {
          pairs.push_back({word_at, text_at});
        }
      }
    } catch (const std::bad_alloc&) {
      return -1;
    }
  }
  if (!opened) return 1;
  if (!Replace(names_[list], FileText(which))) return 1;
  vantil::stream::file written;
  ud::file_stamp now;
  stamps_[list] = ud::OpenCurrent(written, names_[list], ud::kReadMode, &now)
                      ? std::optional<ud::file_stamp>(now)
                      : std::nullopt;
  return 0;
}
