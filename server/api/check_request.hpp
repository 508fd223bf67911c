#pragma once
// One check request as the check endpoint reads it: the form, the text to check in the form
// the engine takes it (plain text, annotated text, HTML and editor markup walked into text
// runs) with the means to map positions back to the caller's text, the passes asked for and
// the request's switch of every error kind.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/check_result.hpp"
#include "engine/frame/engine_settings.hpp"
#include "server/api/form.hpp"
#include "server/api/language.hpp"
#include "server/core/http.hpp"
#include "vantil/charset.hpp"
#include "vantil/html/document.hpp"
#include "vantil/html/parser.hpp"
#include "vantil/progress.hpp"

namespace VexStr {

enum class input_format { plain, html, editor };

// A text run of an HTML document that is checked.
struct text_run {
  const std::u16string* text = nullptr;   // the run's text as the walker made it
  std::uint32_t flags = 0;                // the walker's flags
  const vantil::html::position_map* map;  // {source position, run position}
  // Editor format: the run's text without brace markup, kept in check_request::cleaned, and
  // the map {run position, cleaned position}.
  std::size_t cleaned_start = 0;
  std::size_t cleaned_length = 0;
  std::vector<lxt::offset_pair> brace_map;
  // When letters were composed (see compose_letters): the run's text as the engine checks it
  // and the map {text before composing, composed}.
  std::u16string composed;
  std::vector<lxt::offset_pair> compose_map;
};

// The text with letters written as a base and combining marks ("c" + U+030C) in their
// composed form ("č"), as the engine's entity table knows them, and the offset pairs
// (text, composed) after each composed letter; no pairs when nothing was composed.
std::vector<lxt::offset_pair> compose_letters(std::u16string_view text, std::u16string& composed);

// The job kind the tokenizer gets for a run: 1 for headings and attribute texts, 2 for lists.
std::uint32_t run_job_kind(std::uint32_t flags);

using kind_switches = std::array<std::int32_t, lxt::error_kind_count>;

struct check_request {
  // Reads the Content-Type (400 when not a form) and the body's fields.
  explicit check_request(const http::request& r);

  const http::request& request;
  form_fields form;
  vantil::charset_encoder<char, char16_t> converter;
  input_format format = input_format::plain;
  std::uint32_t paragraph_id = 0;
  bool consistency_requested = false;
  std::u16string caller_text;
  std::u16string checked_text;
  // {caller position, checked position}, ascending; only for annotated text with markup.
  std::vector<lxt::offset_pair> offset_map;
  std::unique_ptr<vantil::html::document> document;
  std::unique_ptr<vantil::html::parser> walker;
  std::vector<text_run> runs;
  std::u16string cleaned;  // editor format: the runs without brace markup, each ended by NUL
  bool grammar_pass = true;
  bool spelling_pass = true;

  // "format": 400 'Unknown "format" parameter'.
  void read_format();
  // "x-paragraphId".
  void read_paragraph_id();
  // "text" or "data", and for HTML the runs to check (the walker gets the progress).
  // 400 'Missing "text" or "data" parameter', 'Unknown annotation in "data" parameter',
  // "Failed to parse HTML: ...".
  void read_text(vantil::progress<unsigned long>* progress);
  // "mode".
  void read_mode();
  // The value of "language" as sent; 400 'Missing "language" parameter'.
  const std::string& language_field() const;

  // A text field percent-decoded and converted from the form's charset (up to a NUL);
  // 400 "Text is not valid in the form's charset" when the bytes end inside a character.
  std::u16string decoded_text(const std::string& raw);
  // Bytes converted from the form's charset, failing as decoded_text does.
  std::u16string converted(const std::string& bytes);
  // A list field percent-decoded.
  std::string decoded_list(const char* name) const;

  bool html_runs() const { return format != input_format::plain && document != nullptr; }
  // The text the engine checks of a run: composed, without editor markup, or as walked.
  std::u16string_view engine_text(const text_run& r) const;

 private:
  void read_annotated(const std::string& raw);
  // Appends a piece of the caller's text and, letters composed, of the checked text.
  void append_composed(const std::u16string& piece);
  void compose_runs();
  void read_html(vantil::progress<unsigned long>* progress);
  void clean_editor_markup();
};

// Items of a comma list, each from its first character that is not 9-13 or a blank up to
// the comma.
std::vector<std::string_view> list_items(std::string_view list);
// The language tags of a list: one identifier per item up to its first 9-13 or blank
// (unknown_language for an unknown tag).
std::vector<language_id> parse_language_list(std::string_view list);

// The switches of a request: the level's table (or all off with "enabledOnly"), then the
// enabled rules and categories, then, without "enabledOnly", the disabled ones.
kind_switches build_kind_switches(const form_fields& form);

}  // namespace VexStr
