#pragma once
// The walk from a read HTML document to checkable text. Text runs become text tokens whose
// text is the readable content with character references decoded; every tag, every piece of
// non-prose content (code, scripts, styles, comments) and every nested block is replaced in
// its container by a token marker; the addresses of links, images and style sheets become URL
// tokens. Position maps lead from the text back to the source.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vantil/html/document.hpp"
#include "vantil/html/html_parsers.hpp"
#include "vantil/progress.hpp"

namespace vantil::html {

// Pairs (source position, text position), in text order.
using position_map = std::vector<std::pair<std::size_t, std::size_t>>;

// Token types.
inline constexpr std::int32_t token_text = 1;
inline constexpr std::int32_t token_start_tag = 2;
inline constexpr std::int32_t token_end_tag = 3;
inline constexpr std::int32_t token_url = 4;

// Flags of text tokens.
inline constexpr std::uint32_t text_has_markers = 1;
inline constexpr std::uint32_t text_visible = 2;  // holds a unit other than white space
inline constexpr std::uint32_t text_heading = 4;  // headings, dt, title and attribute texts
inline constexpr std::uint32_t text_list = 8;     // dir, menu, ol, ul

// Flags of URL tokens.
inline constexpr std::uint32_t url_from_attribute = 1;
inline constexpr std::uint32_t url_from_style = 2;

// A token marker: U+0012, the token's identity in upper-case hexadecimal, U+0013.
inline constexpr char16_t marker_open = u'\x12';
inline constexpr char16_t marker_close = u'\x13';

class token {
 public:
  token(std::int32_t type_, const vantil::html::sequence* sequence_)
      : type(type_), sequence(sequence_) {}
  token(const token&) = delete;
  token& operator=(const token&) = delete;
  virtual ~token() = default;

  std::int32_t type;
  const vantil::html::sequence* sequence;  // where in the document it came from
  std::uint64_t reserved = 0;
  // Its place in the parser's token list: what its markers show instead of an address.
  std::uint64_t identity = 0;
};

template <class CharT>
class text_token : public token {
 public:
  text_token(std::int32_t type_, const vantil::html::sequence* sequence_, std::uint32_t flags_ = 0)
      : token(type_, sequence_), flags(flags_) {}

  std::basic_string<CharT> text;
  std::uint32_t flags;
  position_map map;
};

// The tag token of an element whose content follows it.
template <class CharT>
class starting_token : public text_token<CharT> {
 public:
  starting_token(const vantil::html::sequence* sequence_, std::basic_string<CharT> name_,
                 const vantil::html::sequence* end_)
      : text_token<CharT>(token_start_tag, sequence_), name(std::move(name_)), end(end_) {}

  std::basic_string<CharT> name;
  const vantil::html::sequence* end;
};

template <class CharT>
class url_token : public token {
 public:
  url_token(const vantil::html::sequence* sequence_, std::uint32_t flags_)
      : token(token_url, sequence_), flags(flags_) {}

  std::basic_string<CharT> url;  // character references or CSS escapes resolved
  std::uint32_t flags;
};

// Appends the marker of t to text; returns the number of units appended.
std::size_t append_token_marker(const token& t, std::u16string& text);

// Appends count units (up to a NUL), resolving "&name;", "&#n;" and "&#xh;" as the entity
// form's decoder does. With a map, adds the pair (base + unit index, text length) before and
// after each resolved reference. The marker units (U+0012, U+0013), written or referenced,
// become U+FFFD: only the walk's own markers hold them.
void append_decoded(std::u16string& text, const char16_t* units, std::size_t count,
                    std::size_t base, position_map* map);

class parser {
 public:
  // The document must outlive the parser; the progress may be null.
  explicit parser(const document& doc, vantil::progress<unsigned long>* progress = nullptr);
  parser(const parser&) = delete;
  parser& operator=(const parser&) = delete;

  // Walks the sequences from the walk position up to end (exclusive) and returns the text
  // token that holds them, with kind as its flags. The progress is told the range 0 to the
  // source length first. Throws std::invalid_argument "<frameset> detected" for a frame set
  // while frame sets are not allowed, and vantil::user_cancelled when the progress cancels.
  text_token<char16_t>* parse(sequence_list::const_iterator end, std::uint32_t kind);
  // The whole document.
  text_token<char16_t>* parse();

  // The token a marker shows, null for an identity no token has.
  const token* find_token(std::uint64_t identity) const;

  const document& doc;
  bool allow_framesets = false;
  vantil::progress<unsigned long>* progress;
  const std::u16string& source;
  // Every child before its parent, the root last; a token's identity is its index.
  std::vector<std::unique_ptr<token>> tokens;
  sequence_list::const_iterator position;

  vantil::parser::basic_css_cdo<char16_t> css_cdo;
  vantil::parser::basic_css_cdc<char16_t> css_cdc;
  vantil::parser::basic_css_comment<char16_t> css_comment;
  vantil::parser::basic_css_string<char16_t> css_string;
  vantil::parser::basic_css_uri<char16_t> css_uri;
  vantil::parser::basic_css_import<char16_t> css_import;
  vantil::parser::basic_any_cu<char16_t> any_unit;

 private:
  struct frame;
  template <class T>
  T* add(std::unique_ptr<T> t);
  void append_marker(text_token<char16_t>& container, const token& t, std::size_t source_position);
  std::size_t index_of(const vantil::html::sequence* s, std::size_t from) const;
  std::size_t walk_element(std::vector<frame>& frames, std::size_t index);
  text_token<char16_t>* tag_token(const element& el, bool starts_content);
  std::unique_ptr<text_token<char16_t>> style_sheet(const element& el, std::size_t start,
                                                    std::size_t end);
};

}  // namespace vantil::html
