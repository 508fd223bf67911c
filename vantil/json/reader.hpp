#pragma once
// Reads a JSON document whose strings hold entity-encoded text and writes it again as compact
// JSON (no white space) whose strings hold the same text in UTF-8.

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "vantil/charset.hpp"
#include "vantil/json/scientific_numeral.hpp"
#include "vantil/parser/basic.hpp"
#include "vantil/progress.hpp"

namespace vantil::json {

// A fault in the document; the message ends with the byte offset where the expected element
// was looked for.
class syntax_error : public std::runtime_error {
 public:
  syntax_error(const char* message, std::size_t position);
};

// Work space for converting strings, kept by the caller across values and documents.
struct string_context {
  std::wstring wide;
  charset_encoder<wchar_t, char> encoder{charset_id::utf8};
  std::string converted;
};

// One document, one thread, one use.
class reader {
 public:
  // Objects and arrays nested deeper than this are refused, so that a hostile document cannot
  // exhaust the stack.
  static constexpr std::size_t max_depth = 256;

  // Reads text from position up to end (or a NUL byte). progress may be null.
  reader(const char* text, std::size_t position, std::size_t end,
         progress<unsigned long>* progress = nullptr);
  reader(const reader&) = delete;
  reader& operator=(const reader&) = delete;

  // The whole document: white space, one value, white space and nothing else (a NUL ends the
  // text). Raises syntax_error or user_cancelled.
  void read_document(string_context& context);
  // One value at the current position, appended to output in its rewritten form.
  void parse_value(string_context& context);
  // Moves the position past white space (line ends included).
  void skip_space();

  std::size_t position;
  std::string output;

 private:
  void parse_value(string_context& context, std::size_t depth);
  void parse_object(string_context& context, std::size_t depth);
  void parse_array(string_context& context, std::size_t depth);
  // Steps to the next member or element: false at the closing bracket, else past the separator
  // that every one but the first needs.
  bool next_member(parser::basic_parser<char>& close, bool first, const char* missing_separator);
  // Cancellation point; otherwise reports the position.
  void check_progress();
  // Matches p at the position; on success the position moves past it.
  bool take(parser::basic_parser<char>& p);
  // Writes the string just matched, converted to UTF-8 and escaped, with its quotes.
  void write_string(string_context& context);

  const char* text_;
  std::size_t end_;
  progress<unsigned long>* progress_;

  // The parser graph: single code units first, then the composites built on them. The hex
  // digits are the ten digits and the letters a to f (matched without case).
  std::array<parser::basic_cu<char>, 16> hex_digit_;
  parser::basic_cu<char> plus_{'+'}, minus_{'-'}, point_{'.'};
  parser::basic_cu_set<char> exponent_marker_{"eE"};
  parser::basic_cu<char> quote_{'"'}, backslash_{'\\'}, solidus_{'/'};
  parser::basic_cu<char> letter_b_{'b'}, letter_f_{'f'}, letter_n_{'n'}, letter_r_{'r'},
      letter_t_{'t'}, letter_u_{'u'};
  parser::basic_cu<char> open_brace_{'{'}, close_brace_{'}'}, colon_{':'}, comma_{','},
      open_bracket_{'['}, close_bracket_{']'};
  parser::basic_any_cu<char> any_;
  parser::basic_space_cu<char> space_;
  parser::basic_string<char> null_{"null"}, true_{"true"}, false_{"false"};
  parser::basic_integer10<char> integer_, fraction_, exponent_;
  parser::basic_integer16<char> hex_;
  parser::basic_scientific_numeral<char> number_;
  parser::basic_json_string<char> string_;
};

}  // namespace vantil::json
