/*
 * Decides whether a word is spelled correctly and turns listed words that come close into
 * suggestions. check() copies the caller's text, picks out the first word, and looks up its 7-bit
 * form in the main list; if that does not accept it, match_word_list() scans the supplementary
 * list, when there is one. The same scan offers suggestions when it is given a target, while
 * try_candidate() tests ready-made candidates against the main list. open_engine_word_list() must
 * succeed before a spell_checker can be constructed, because it sets the ready flag and the
 * supplementary slot that spellers read.
 */
#include "engine/lexicon/speller/spell_checker.hpp"

#include <atomic>
#include <cstring>
#include <stdexcept>

#include "engine/lexicon/speller/speller_tables.hpp"
#include "engine/lexicon/speller/word_list_registry.hpp"

namespace lxt {

namespace {

constexpr std::size_t longest_path = 1024;
constexpr const char* word_list_name = "uVXl.lex";

// The engine's word list: written by start-up and shut-down, which run only while no engine
// handle is held, and read by spellers, which hold one.
std::atomic<bool> word_list_ready{false};
// Stays -1 when the word-list file has no supplementary part; spellers then use the main list
// alone.
std::atomic<int> engine_slot{-1};
bool registered_here = false;

// The folder must already end with its separator, since the name is simply appended. An empty
// result means no usable path, and callers test for it. The limit counts the file name too: a
// folder of 1016 characters plus the 8 of the name is accepted, one of 1017 is not.
std::string word_list_path(const std::string& folder) {
  if (folder.empty()) return {};
  auto path = folder + word_list_name;
  return path.size() > longest_path ? std::string() : path;
}

// Reads the word-list file into handle under the registry lock; true when its header is sound.
bool open_handle(word_list& handle, const std::string& path) {
  {
    // The inner block ends the lock as soon as the file is open, so the header is read without
    // holding up other users of the registry.
    auto lock = lock_word_list_registry();
    if (!lock.owns_lock() || handle.open_file(path) != 0) return false;
  }
  std::uint32_t offset;
  return handle.supplementary_offset(offset) && handle.read_header() == 0;
}

// Case class of a windows-1250 entry under the windows-1250 case mapping. A leading quote
// takes the case of the letters after it.
word_case cp1250_case_class(std::string_view w) {
  const auto& t = cp1250_tables::get();
  auto byte = [](char c) { return static_cast<unsigned char>(c); };
  case_marks m = case_marks_of(
      w, [&](char c) { return t.is_lower(byte(c)); }, [&](char c) { return t.is_upper(byte(c)); });
  // 0x92 is the right single quotation mark of windows-1250, often typed as an apostrophe.
  if (!w.empty() && (w[0] == '\'' || byte(w[0]) == 0x92)) m.first_lower = m.first_upper = true;
  return m.classify();
}

// Whether an entry of this case class accepts a word of word_class (mixed entries aside).
bool class_accepts(word_case entry_class, bool own_case, word_case word_class) {
  // Without own_case, "kot" accepts "kot", "Kot" and "KOT", and "Ana" accepts "Ana" and "ANA" but
  // not "ana". With own_case each accepts only its own class. Mixed entries end in the default, so
  // callers that check a word compare its exact spelling instead.
  switch (entry_class) {
    case word_case::lower:
      return own_case ? word_class == word_case::lower : word_class != word_case::mixed;
    case word_case::initial_capital:
      return word_class == word_case::initial_capital ||
             (word_class == word_case::all_capitals && !own_case);
    case word_case::all_capitals:
      return word_class == word_case::all_capitals;
    default:
      return false;
  }
}

// Offers an entry's word (UTF-16, in its own case) with the case of the word adjusted.
int offer(std::u16string text, word_case entry_class, bool own_case, suggestion_target& target) {
  // For an entry "kot" without own_case, a word typed "Kto" yields "Kot" and "KTO" yields "KOT".
  // An own_case entry is offered exactly as listed.
  word_case wc = target.forms->case_class;
  if (!own_case && entry_class == word_case::lower && wc == word_case::initial_capital &&
      !text.empty())
    to_upper_utf16(text.data(), 1);
  if (!own_case && (entry_class == word_case::lower || entry_class == word_case::initial_capital) &&
      wc == word_case::all_capitals)
    to_upper_utf16(text.data(), 256);
  return append_suggestion(text.c_str(), target.output, target.capacity);
}

// A null target means checking: the result is 1 once an entry accepts the word, otherwise 0. With
// a target, matching entries are offered and the first nonzero result of offer() is the answer.
int match_cp1250(const word_list_slot& slot, const word_forms& forms, suggestion_target* target) {
  const auto& t = cp1250_tables::get();
  int result = 0;
  std::string lower;
  for_each_word_list_entry<char>(slot, [&](const word_list_entry<char>& e) {
    lower.assign(e.word);
    for (auto& c : lower) c = static_cast<char>(t.lower(static_cast<unsigned char>(c)));
    bool equal = lower == forms.cp1250_lower;
    word_case ec = cp1250_case_class(e.word);
    if (!target) {
      if (!equal) return false;
      bool ok = ec == word_case::mixed
                    ? forms.case_class == word_case::mixed && forms.cp1250 == e.word
                    : class_accepts(ec, e.own_case, forms.case_class);
      if (ok) result = 1;
      return ok;
    }
    // An entry equal but for case is offered even if its case class refuses the word, so "ana"
    // gets "Ana". An entry that differs in letters must pass the case test as well: "ama" does not
    // get "Ana" here.
    if (!equal && !(class_accepts(ec, e.own_case, forms.case_class) &&
                    within_one_edit(forms.cp1250_lower, lower)))
      return false;
    std::u16string text;
    for (char c : e.word) text += t.to_utf16(static_cast<unsigned char>(c));
    result = offer(std::move(text), ec, e.own_case, *target);
    return result != 0;
  });
  return result;
}

int match_utf16(const word_list_slot& slot, const word_forms& forms, suggestion_target* target) {
  int result = 0;
  char16_t lower[longest_word + 1];
  for_each_word_list_entry<char16_t>(slot, [&](const word_list_entry<char16_t>& e) {
    // Cut to longest_word units so that the lower-cased copy and its terminator fit the buffer.
    std::u16string word(e.word.substr(0, longest_word));
    word_case ec = lower_case_word(word.c_str(), lower);
    std::u16string_view lv(lower);
    if (!target) {
      if (lv != forms.lower) return false;
      bool ok = ec == word_case::mixed ? forms.case_class == word_case::mixed && forms.word == word
                                       : class_accepts(ec, e.own_case, forms.case_class);
      if (ok) result = 1;
      return ok;
    }
    // Unlike the windows-1250 scan, no case test applies to near entries, so "ama" can get "Ana".
    if (!within_one_edit(std::u16string_view(forms.lower), lv)) return false;
    result = offer(std::move(word), ec, e.own_case, *target);
    return result != 0;
  });
  return result;
}

}  // namespace

int match_word_list(int slot, const word_forms& forms, suggestion_target* target) {
  // Held until the scan returns, because the slot is used by reference. A lock not obtained gives
  // word_list_busy, which callers must keep apart from -1 for an unusable slot and 0 for no match.
  auto lock = lock_word_list_registry();
  if (!lock.owns_lock()) return word_list_busy;
  auto& r = word_list_registry::instance();
  if (slot < 0 || slot >= r.count) return -1;
  const auto& s = r.slots[slot];
  if (s.path.empty() || s.kind == word_list_kind::none) return -1;
  return s.kind == word_list_kind::utf16 ? match_utf16(s, forms, target)
                                         : match_cp1250(s, forms, target);
}

// The engine's word list.

bool open_engine_word_list(const std::string& dictionary_folder) {
  // Once a list is ready, further calls succeed without looking at the folder; another folder
  // takes effect only after close_engine_word_list().
  if (word_list_ready) return true;
  auto path = word_list_path(dictionary_folder);
  if (path.empty()) return false;
  // This handle only proves that the file opens and has a sound header, and yields the offset. It
  // is dropped afterwards; each speller opens its own.
  auto handle = std::make_unique<word_list>();
  try {
    if (!open_handle(*handle, path)) return false;
  } catch (const std::exception&) {
    return false;
  }
  std::uint32_t offset = 0;
  handle->supplementary_offset(offset);
  handle.reset();
  int slot = -1;
  // Offset 0 means there is no supplementary list, which still counts as success with slot -1.
  if (offset != 0) {
    slot = open_word_list(path, offset);
    if (slot < 0) return false;
    registered_here = true;
  }
  // The slot is stored before the flag, so a thread that sees the flag set also sees the right
  // slot.
  engine_slot = slot;
  word_list_ready = true;
  return true;
}

void close_engine_word_list() {
  if (registered_here && engine_slot >= 0) close_word_list(engine_slot);
  registered_here = false;
  engine_slot = -1;
  word_list_ready = false;
}

bool engine_word_list_ready() { return word_list_ready; }
int engine_word_list_slot() { return engine_slot; }

// The speller object.

spell_checker::spell_checker(const language_pair_id& pair, engine_handle engine_use,
                             const std::string& dictionary_folder)
    : engine(std::move(engine_use)) {
  if (pair != slovene_language_pair) throw std::runtime_error("unsupported language pair");
  auto path = word_list_path(dictionary_folder);
  bool ok = false;
  if (word_list_ready && !path.empty()) {
    handle = std::make_unique<word_list>();
    handle->supplementary_slot = -1;
    try {
      ok = open_handle(*handle, path);
    } catch (const std::exception&) {
      ok = false;
    }
  }
  if (!ok) {
    handle.reset();
    throw std::runtime_error("failed to create spell checker");
  }
  // Copied once, after the file has opened. The engine handle held by this object keeps shut-down
  // from closing the slot during its lifetime.
  handle->supplementary_slot = engine_slot;
}

spell_checker::~spell_checker() {
  if (handle && handle->tag == word_list_tag) handle->release();
}

// Stops at count units or at a zero, whichever comes first. Null text leaves the word empty, which
// check() answers with an exception.
void spell_checker::store_word(const char16_t* text, std::size_t count) {
  std::size_t n = 0;
  if (text)
    while (n < count && text[n] != 0) ++n;
  word.assign(text ? text : u"", n);
}

unsigned spell_checker::find_word(word_forms& forms) const {
  std::size_t start = 0, end = std::min(word.size(), longest_word);
  char16_t found[longest_word + 1];
  unsigned flags = next_word(word.c_str(), start, end, found);
  // The forms keep the previous word's contents here, so callers must test the flags before using
  // them.
  if (flags == 0) return 0;
  forms.word.assign(found);
  utf16_to_cp1250(forms.word, forms.cp1250);
  forms.case_class = case_class_of(flags);
  return flags;
}

// The lower-cased forms, needed only when a supplementary list is consulted.
void spell_checker::complete_forms(word_forms& forms) {
  // Must run after find_word(), which does not touch the lower-cased forms; until then they may
  // belong to an earlier word.
  char16_t lower[longest_word + 1];
  lower_case_word(forms.word.c_str(), lower);
  forms.lower.assign(lower);
  utf16_to_cp1250(forms.lower, forms.cp1250_lower);
}

namespace {

// The lower-cased 7-bit form of a windows-1250 word.
void seven_bit_word(const std::string& cp1250, char* out, std::size_t size) {
  to_iso646_yu(cp1250.c_str(), out, size);
  // ISO 646-YU puts letters with diacritics on punctuation codes, such as "^" for Č and "~" for č,
  // which plain ASCII lower-casing would leave alone.
  seven_bit_lower(out);
}

}  // namespace

bool spell_checker::check(const char16_t* text, std::size_t count) {
  store_word(text, count);
  if (!handle || handle->tag != word_list_tag || !word_list_ready || word.empty())
    throw std::runtime_error("failed to check spelling");
  word_forms& forms = forms_;  // kept between calls so that its strings keep their room
  unsigned flags = find_word(forms);
  // Text without a word, numbers, Roman numerals and overlong words are accepted without
  // consulting a list.
  if (flags == 0 || (flags & word_flag::all_digits)) return true;
  if (is_roman_numeral(forms.cp1250) || (flags & word_flag::long_word)) return true;
  if ((flags & word_flag::all_letters) && !(flags & word_flag::url_like) &&
      forms.cp1250.size() <= longest_listed_word) {
    char seven[2 * longest_word + 2];
    seven_bit_word(forms.cp1250, seven, sizeof seven);
    const listed found = handle->lookup(seven);
    if (found == listed::primary && forms.case_class != word_case::mixed) return true;
    // A secondary word needs a capital: in lower case it falls through to the supplementary list,
    // and is refused if that does not accept it.
    if (found == listed::secondary && (forms.case_class == word_case::initial_capital ||
                                       forms.case_class == word_case::all_capitals))
      return true;
  }
  if (handle->supplementary_slot >= 0) {
    complete_forms(forms);
    int m = match_word_list(handle->supplementary_slot, forms, nullptr);
    // A busy registry leaves the answer unknown, so it throws; an unusable slot (-1) counts as a
    // misspelling, like 0.
    if (m == word_list_busy) throw std::runtime_error("failed to check spelling");
    return m == 1;
  }
  return false;
}

int spell_checker::try_candidate(const char* candidate, suggestion_target& target) {
  std::size_t n = std::strlen(candidate);
  // Also keeps the converted text and its terminator within the buffer below.
  if (n > longest_listed_word) return 0;
  std::string_view c(candidate, n);
  if (!target.handle->trigrams_allow(c)) return 0;  // also refuses anything but letters
  const listed found = target.handle->lookup(c);
  if (found == listed::absent) return 0;
  const auto& t = cp1250_tables::get();
  char16_t text[longest_listed_word + 1];
  for (std::size_t i = 0; i < n; ++i)
    text[i] = t.to_utf16(cp1250_of_seven_bit(static_cast<unsigned char>(c[i])));
  text[n] = 0;
  if (target.forms->case_class == word_case::all_capitals)
    to_upper_utf16(text, 256);
  else if (target.forms->case_class == word_case::initial_capital || found == listed::secondary)
    to_upper_utf16(text, 1);
  return append_suggestion(text, target.output, target.capacity);
}

}  // namespace lxt
