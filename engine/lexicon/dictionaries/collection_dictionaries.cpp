// The collection's searches over the user dictionaries: the first (read-only set), second
// (editable set) and third dictionary that engine start-up attaches. Searches of "all"
// dictionaries go third, second, first and skip absent ones. Texts are copied into buffers
// of the collection, so they stay valid until its next call even while a writer changes the
// editable set.
#include <string>

#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/dictionaries/user_dictionary.hpp"
#include "vantil/stream/basic.hpp"

namespace {

// Bytes of the whole characters of `text` that fit in `room` bytes.
std::size_t WholeCharacters(const std::string& text, std::size_t room) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto n = static_cast<std::size_t>(std::max(CharLength(text.c_str() + at), 1));
    if (at + n > room) break;
    at += n;
  }
  return at;
}

// Joins the texts that `find` gives for each dictionary, third to first, with "$" into
// `buffer`; null when none gives one. Texts that do not fit are cut at a character and
// end the join.
template <typename Find>
const char* JoinTexts(const std::array<PrUporabniskiSlovar*, 3>& dictionaries,
                      std::span<char> buffer, Find&& find) {
  std::size_t used = 0;
  bool any = false;
  std::string text;
  const std::size_t room = buffer.size() - 1;
  for (std::size_t i = dictionaries.size(); i-- > 0;) {
    if (!dictionaries[i] || !find(*dictionaries[i], text)) continue;
    if (any) {
      if (used + 1 > room) break;
      buffer[used++] = '$';
    }
    any = true;
    const std::size_t n = WholeCharacters(text, room - used);
    text.copy(buffer.data() + used, n);
    used += n;
    if (n < text.size()) break;
  }
  buffer[used] = '\0';
  return any ? buffer.data() : nullptr;
}

}  // namespace

const char* PrZbirka0::UserReplacement(const char* word) {
  if (word == nullptr) return nullptr;
  for (std::size_t i = dictionaries_.size(); i-- > 0;) {
    if (dictionaries_[i] && dictionaries_[i]->FindReplacement(word, replacement_)) {
      return replacement_.c_str();
    }
  }
  return nullptr;
}

int PrZbirka0::AddReplacement(const char* word, const char* replacement) {
  return dictionaries_[1] ? dictionaries_[1]->AddReplacement(word, replacement) : -1;
}

const char* PrZbirka0::WordTexts(const char* word) {
  if (word == nullptr) return nullptr;
  return JoinTexts(dictionaries_, word_texts_, [&](const PrUporabniskiSlovar& d, std::string& out) {
    return d.FindWordText(word, out);
  });
}

int PrZbirka0::AddWordText(const char* word, const char* text) {
  return dictionaries_[1] ? dictionaries_[1]->AddWordText(word, text) : -1;
}

const char* PrZbirka0::EntryTexts(std::int32_t entry, lxt::msd_code msd) {
  return JoinTexts(dictionaries_, entry_texts_,
                   [&](const PrUporabniskiSlovar& d, std::string& out) {
                     return d.FindEntryText(entry, msd, out);
                   });
}

int PrZbirka0::AddEntryText(std::int32_t entry, const char* text) {
  return dictionaries_[1] ? dictionaries_[1]->AddEntryText(entry, text, *this) : -1;
}

int PrZbirka0::MatchUnit(const PrPodatkiBesedila* data, int sentence, int position,
                         const char** lemma_out, const char** msd_out, PrZbirka0* collection) {
  if (data == nullptr) return 0;
  PrZbirka0& c = collection ? *collection : *this;
  for (std::size_t i = dictionaries_.size(); i-- > 0;) {
    if (!dictionaries_[i]) continue;
    const int n = dictionaries_[i]->MatchUnit(*data, sentence, position, c, unit_lemma_, unit_msd_);
    if (n > 0) {
      if (lemma_out) *lemma_out = unit_lemma_.c_str();
      if (msd_out) *msd_out = unit_msd_.data();
      return n;
    }
  }
  return 0;
}

int PrZbirka0::MatchPattern(const char* text, const PrPodatkiBesedila* data, int sentence,
                            int position, const std::int32_t** kinds, const std::int32_t** digits,
                            const std::uint32_t** codes, PrZbirka0* collection, int* item_count) {
  if (item_count) *item_count = 0;
  if (!dictionaries_[0] || data == nullptr) return 0;
  return dictionaries_[0]->MatchPattern(text, *data, sentence, position,
                                        collection ? *collection : *this, kinds, digits, codes,
                                        item_count);
}

int PrZbirka0::WordGroups(const PrWordGroup** groups) {
  if (groups) *groups = nullptr;
  return dictionaries_[0] ? dictionaries_[0]->WordGroups(groups) : 0;
}

std::uint32_t PrZbirka0::MapCode(std::uint32_t key) {
  return dictionaries_[0] ? dictionaries_[0]->MapCode(key) : 0;
}

int PrZbirka0::AdditionalReadings(int token, PrPodatkiBesedila* data, const char* text) {
  if (!dictionaries_[1] || data == nullptr) return 0;
  return dictionaries_[1]->AdditionalReadings(token, *data, text);
}

std::string PrZbirka0::AdditionalWordText(std::uint32_t number) const {
  std::string word;
  if (dictionaries_[1] && dictionaries_[1]->AdditionalWord(number, word)) return word;
  return "*";
}

std::uint32_t PrZbirka0::WriteDictionarySection(vantil::stream::basic_file& file) {
  if (!dictionaries_[0]) return 0;
  const std::uint64_t at = file.tell();
  // The section table holds 32-bit offsets.
  if (at == vantil::stream::npos || at > 0xffffffffu) return 0;
  return dictionaries_[0]->Save(file) ? static_cast<std::uint32_t>(at) : 0;
}
