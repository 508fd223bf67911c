#pragma once
// The spell-server delegate: the operations a client asks of the service, answered from the
// engine objects of the request's language. Texts are UTF-16; ranges count UTF-16 units.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/check_result.hpp"
#include "service/language_pools.hpp"

namespace VexOSX {

// Location of the not-found range (its length is 0).
inline constexpr std::uint64_t not_found = std::numeric_limits<std::int64_t>::max();

struct text_range {
  std::uint64_t location = not_found;
  std::uint64_t length = 0;
  bool operator==(const text_range&) const = default;
};

// The client that asks: it knows the words of its user's dictionaries.
struct sender {
  std::vector<std::u16string> user_words;
  // Case-sensitive, as the service asks.
  bool is_word_in_user_dictionaries(std::u16string_view word) const;
};

struct orthography {
  std::string dominant_script;
  std::string dominant_language;  // empty: none
};

struct grammar_detail {
  text_range range;  // relative to the start of its result's range
  std::u16string user_description;
  std::vector<std::u16string> corrections;
};

enum class result_type { orthography, spelling, grammar };

struct checking_result {
  result_type type = result_type::spelling;
  text_range range;
  orthography ortho;                    // orthography results
  std::vector<grammar_detail> details;  // grammar results
};

// Bits of the checking types of a combined check.
inline constexpr std::uint64_t types_orthography = 1;
inline constexpr std::uint64_t types_spelling = 2;
inline constexpr std::uint64_t types_grammar = 4;

// One text to check, start 0 to its length; a zero unit ends it earlier.
struct request_text {
  const char16_t* text = nullptr;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::int64_t budget = -1;  // sentence budget; -1: none
};

// When true, user descriptions start with "Veskal: ".
extern bool rule_description_prefix;

class VexSpellServerDelegate {
 public:
  // `word_count` and `client` may be null.
  text_range find_misspelled_word(const sender* client, std::u16string_view string,
                                  std::string_view language, std::int64_t* word_count,
                                  bool count_only);
  std::vector<std::u16string> suggest_guesses(const sender* client, std::u16string_view word,
                                              std::string_view language);
  void did_learn_word(const sender* client, std::u16string_view word, std::string_view language);
  void did_forget_word(const sender* client, std::u16string_view word, std::string_view language);
  void record_response(const sender* client, std::uint64_t response, std::u16string_view correction,
                       std::u16string_view word, std::string_view language);
  std::vector<std::u16string> suggest_completions(const sender* client, text_range range,
                                                  std::u16string_view string,
                                                  std::string_view language);
  // Stores the first result's details through `details` when one is found.
  text_range check_grammar(const sender* client, std::u16string_view string,
                           std::string_view language, std::vector<grammar_detail>* details);
  // `options` is only logged.
  std::vector<checking_result> check_string(const sender* client, std::u16string_view string,
                                            std::uint64_t offset, std::uint64_t types,
                                            std::string_view options, const orthography* ortho,
                                            std::int64_t* word_count);
};

// Splits the text into tokens on the engine's workers; the tokens come out in text order.
void tokenize_parallel(lxt::gram_checker& tokenizer, lxt::check_result& tokens,
                       const request_text& text);

// Checks the text and appends one grammar result per paragraph, its range moved by `offset`.
void append_grammar_results(std::vector<checking_result>& results, language_pools& record,
                            const request_text& text, lxt::check_result& document,
                            std::uint64_t offset);

// One grammar result per paragraph of a checked document, with a detail per error that
// overlaps it; descriptions in the interface language. The text ends at `end`.
void append_paragraph_results(std::vector<checking_result>& results,
                              const lxt::check_result& document, const char16_t* text,
                              std::uint64_t end, std::uint64_t offset, std::uint16_t ui_language);

// The start and end of an error in the text by its change type.
text_range error_range(const lxt::check_result& result, const lxt::check_result::error& e,
                       std::uint64_t text_end);
// The corrections of an error by its change type; `range` is the error's range in the text,
// which ends at `text_end`.
std::vector<std::u16string> error_corrections(const lxt::check_result& result,
                                              const lxt::check_result::error& e,
                                              const char16_t* text, std::uint64_t text_end,
                                              text_range range);

}  // namespace VexOSX
