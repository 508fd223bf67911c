#pragma once
// The word-list speller: is a word spelled correctly, and which words could have been meant.
#include <array>
#include <cstddef>
#include <cstdint>
#include <locale>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/frame/engine_handle.hpp"
#include "engine/frame/language_pair.hpp"
#include "engine/lexicon/speller/word_list.hpp"

namespace lxt {

inline constexpr std::size_t longest_word = 255;        // units of a word that count
inline constexpr std::size_t longest_listed_word = 38;  // letters of a word in the word list

// Word flags, the result of next_word (0: no word).
namespace word_flag {
inline constexpr unsigned found = 0x01;
inline constexpr unsigned all_letters = 0x02;
inline constexpr unsigned case_shift = 2;  // two bits: the case class
inline constexpr unsigned all_digits = 0x10;
inline constexpr unsigned url_like = 0x20;
inline constexpr unsigned long_word = 0x40;
}  // namespace word_flag

// The case class of a word; its value is the two case bits of the word flags.
enum class word_case : unsigned { lower = 0, initial_capital = 1, all_capitals = 2, mixed = 3 };
inline word_case case_class_of(unsigned flags) {
  return static_cast<word_case>(flags >> word_flag::case_shift & 3);
}

// What the letters of a word show of its case: the first letter's and any later letter's.
struct case_marks {
  bool first_lower = false, first_upper = false;
  bool later_lower = false, later_upper = false;

  // Lower case, one capital first, capitals only, or anything else (an empty word too).
  word_case classify() const {
    if (first_lower && !later_upper) return word_case::lower;
    if (first_upper && !later_upper) return word_case::initial_capital;
    if (first_upper && !later_lower) return word_case::all_capitals;
    return word_case::mixed;
  }
};

// The case marks of a word whose units is_lower and is_upper tell apart.
template <typename Char, typename IsLower, typename IsUpper>
case_marks case_marks_of(std::basic_string_view<Char> w, IsLower is_lower, IsUpper is_upper) {
  case_marks m;
  if (w.empty()) return m;
  m.first_lower = is_lower(w[0]);
  m.first_upper = is_upper(w[0]);
  for (std::size_t i = 1; i < w.size(); ++i) {
    m.later_lower = m.later_lower || is_lower(w[i]);
    m.later_upper = m.later_upper || is_upper(w[i]);
  }
  return m;
}

// The case class of a UTF-16 word.
word_case word_case_class(std::u16string_view word);

// The "sl_SI" locale through which the speller and the thesaurus change the case of UTF-16
// words.
const std::locale& speller_locale();
char16_t to_lower_unit(char16_t c);
char16_t to_upper_unit(char16_t c);

// The forms of one word, passed to list matching.
struct word_forms {
  std::u16string word;   // as passed in, at most 255 units
  std::u16string lower;  // lower-cased through the speller locale
  std::string cp1250;    // windows-1250
  std::string cp1250_lower;
  word_case case_class = word_case::lower;
};

// Where suggestions go: a list of zero-terminated words ended by an empty word.
struct suggestion_target {
  const word_forms* forms = nullptr;
  const word_list* handle = nullptr;
  char16_t* output = nullptr;
  std::size_t capacity = 0;  // units
};

// Finds the first word of text in [start, end) (a zero unit also ends the text), copies it
// (at most 255 units and a zero) to output, sets start to the word's first unit and end past
// the word. Returns the word flags.
unsigned next_word(const char16_t* text, std::size_t& start, std::size_t& end, char16_t* output);
// Copies a zero-terminated word (at most 255 units) lower-cased; returns its case class.
word_case lower_case_word(const char16_t* word, char16_t* output);
// Windows-1250 form, unit by unit; units that windows-1250 lacks are dropped.
std::string utf16_to_cp1250(std::u16string_view word);
void utf16_to_cp1250(std::u16string_view word, std::string& out);
// Windows-1250 text in the 7-bit form of the word list; output always ends with a zero.
void to_iso646_yu(const char* text, char* output, std::size_t size);
// Upper-cases at most n units in place.
void to_upper_utf16(char16_t* word, std::size_t n);
int compare_utf16(const char16_t* a, const char16_t* b);
// Whether windows-1250 text is a Roman numeral.
bool is_roman_numeral(std::string_view cp1250);

// Equal, or one edit (substitution, swap, insertion or deletion) apart.
bool within_one_edit(std::string_view a, std::string_view b, int allowance = 1);
bool within_one_edit(std::u16string_view a, std::u16string_view b, int allowance = 1);

// 0 added or already listed, -1 the list has no end within capacity, -2 no room.
int append_suggestion(const char16_t* word, char16_t* list, std::size_t capacity);

// Matches a word against the supplementary list in slot. Without a target: 1 accepted,
// 0 not, -1 slot not usable. With a target: 0, or the first non-zero append result.
// word_list_busy when the registry lock could not be had.
int match_word_list(int slot, const word_forms& forms, suggestion_target* target);

// A call the speller cannot serve as asked: a handle that is no word list, no room for a list.
class speller_argument_error : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class spell_checker {
 public:
  // Opens dictionary_folder + "uVXl.lex" for this object, which keeps the engine handle
  // for its life. Raises std::runtime_error "unsupported language pair" or "failed to
  // create spell checker".
  spell_checker(const language_pair_id& pair, engine_handle engine,
                const std::string& dictionary_folder);
  virtual ~spell_checker();
  spell_checker(const spell_checker&) = delete;
  spell_checker& operator=(const spell_checker&) = delete;

  // True when the word (up to a zero unit or count units) is spelled correctly.
  bool check(const char16_t* text, std::size_t count);
  // Fills output with a suggestion list for the word. Raises speller_argument_error for a
  // handle that is no word list or an output of fewer than two units, std::runtime_error
  // "failed to suggest spelling" without a word list or a word.
  void suggest(char16_t* output, std::size_t capacity, const char16_t* text, std::size_t count);
  // Tests one 7-bit candidate and appends it when it is a word.
  int try_candidate(const char* candidate, suggestion_target& target);

  std::unique_ptr<word_list> handle;
  std::u16string word;
  engine_handle engine;

 private:
  word_forms forms_;
  void store_word(const char16_t* text, std::size_t count);
  unsigned find_word(word_forms& forms) const;
  static void complete_forms(word_forms& forms);
};

// The engine's word list, set up by engine start-up and read by every speller.
// Opens dictionary_folder + "uVXl.lex", checks its header and registers its embedded list;
// true when the engine has a word list. A second call while it is open only returns true.
bool open_engine_word_list(const std::string& dictionary_folder);
// Releases the embedded list registered by open_engine_word_list and clears the flag.
void close_engine_word_list();
bool engine_word_list_ready();
int engine_word_list_slot();

}  // namespace lxt
