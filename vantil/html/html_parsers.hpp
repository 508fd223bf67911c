#pragma once
// Parsers the HTML reader scans its UTF-16 source with: whole tags with their attributes, the
// two ends of marked sections, MIME types of meta elements, and the parts of style sheets in
// which URLs can hide. Positions are code-unit indexes; a NUL ends the text like its end does.
// None of them honours match_case_insensitive: where case does not matter they fold ASCII
// letters themselves. Defined for char16_t (html_parsers.cpp).

#include <cstddef>
#include <cstdint>
#include <locale>
#include <vector>

#include "vantil/parser/basic.hpp"
#include "vantil/parser/parser.hpp"

namespace vantil::parser {

// A name of a tag or attribute: a non-empty run up to white space, "=", ">", "/>" or NUL.
template <class CharT>
class basic_html_ident : public basic_parser<CharT> {
 public:
  explicit basic_html_ident(const std::locale& loc = std::locale()) : basic_parser<CharT>(loc) {}
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;
};

// An attribute value: quoted ('...' or "...", not crossing a NUL; content is the inside) or an
// unquoted run up to white space, ">", "/>" or NUL, which may be empty.
template <class CharT>
class basic_html_value : public basic_parser<CharT> {
 public:
  explicit basic_html_value(const std::locale& loc = std::locale()) : basic_parser<CharT>(loc) {}
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  match_interval content;
};

// One attribute of a tag, or one word of a declaration: value is invalid when there is none.
struct html_attribute {
  match_interval name;
  match_interval value;
  friend bool operator==(const html_attribute&, const html_attribute&) = default;
};

// Tag types.
inline constexpr std::int32_t html_tag_none = -1;
inline constexpr std::int32_t html_tag_empty = 1;        // <br/>
inline constexpr std::int32_t html_tag_start = 2;        // <p ...>
inline constexpr std::int32_t html_tag_end = 3;          // </p>
inline constexpr std::int32_t html_tag_declaration = 4;  // <!DOCTYPE ...>
inline constexpr std::int32_t html_tag_comment = 5;      // <!-- ... -->
inline constexpr std::int32_t html_tag_instruction = 6;  // <? ... ?>

// One complete markup construct starting at "<". For comments and processing instructions the
// name range holds their content; a declaration has an empty name after "<!" and its words as
// attributes without values. A construct cut off by the end of the text or a NUL is no match.
template <class CharT>
class basic_html_tag : public basic_parser<CharT> {
 public:
  explicit basic_html_tag(const std::locale& loc = std::locale())
      : basic_parser<CharT>(loc), ident(loc), value(loc) {}
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  // Before matches over text up to end: from now on, places from which a scan found no end
  // in this text are remembered (until the next call), so a text is read in linear time.
  // Matches over any other text or end remember nothing.
  void new_text(const CharT* text, std::size_t end);

  std::int32_t type = html_tag_none;
  match_interval name;
  std::vector<html_attribute> attributes;
  basic_html_ident<CharT> ident;
  basic_html_value<CharT> value;

 private:
  bool match_attributes(const CharT* text, std::size_t start, std::size_t pos, std::size_t end,
                        match_flags flags);

  // The places between attributes from which a scan ran to the end without a ">" (one table
  // for tags, one for declarations, which also skip comments), in the text and end they were
  // found in. What follows such a place does not depend on where the scan began, so a later
  // scan that reaches one ends there: "<a b='>'" repeated is read once, not once per "<".
  std::vector<bool> dead_ends_[2];
  std::vector<std::size_t> visited_;
  const CharT* dead_text_ = nullptr;
  std::size_t dead_end_ = 0;
};

// "<![", a keyword and "[", white space allowed around the keyword.
template <class CharT>
class basic_html_declaration_condition_start : public basic_parser<CharT> {
 public:
  explicit basic_html_declaration_condition_start(const std::locale& loc = std::locale())
      : basic_parser<CharT>(loc) {}
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  match_interval keyword;
};

// "]]>".
template <class CharT>
class basic_html_declaration_condition_end : public basic_parser<CharT> {
 public:
  explicit basic_html_declaration_condition_end(const std::locale& loc = std::locale())
      : basic_parser<CharT>(loc) {}
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;
};

// type "/" subtype, and a charset parameter when it is the first one after the subtype.
template <class CharT>
class basic_mime_type : public basic_parser<CharT> {
 public:
  explicit basic_mime_type(const std::locale& loc = std::locale()) : basic_parser<CharT>(loc) {}
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  match_interval type, subtype, charset;
};

// "<!--" and "-->" around a style sheet.
template <class CharT>
class basic_css_cdo : public basic_parser<CharT> {
 public:
  explicit basic_css_cdo(const std::locale& loc = std::locale()) : basic_parser<CharT>(loc) {}
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;
};

template <class CharT>
class basic_css_cdc : public basic_parser<CharT> {
 public:
  explicit basic_css_cdc(const std::locale& loc = std::locale()) : basic_parser<CharT>(loc) {}
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;
};

// Base of the style-sheet parsers that record an inner range.
template <class CharT>
class basic_css_content : public basic_parser<CharT> {
 public:
  void invalidate() override {
    content.invalidate();
    basic_parser<CharT>::invalidate();
  }

  match_interval content;

 protected:
  explicit basic_css_content(const std::locale& loc) : basic_parser<CharT>(loc) {}
};

// "/*" to the next "*/".
template <class CharT>
class basic_css_comment : public basic_css_content<CharT> {
 public:
  explicit basic_css_comment(const std::locale& loc = std::locale())
      : basic_css_content<CharT>(loc) {}
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;
};

// '...' or "..."; a backslash keeps the unit after it from ending the string.
template <class CharT>
class basic_css_string : public basic_css_content<CharT> {
 public:
  explicit basic_css_string(const std::locale& loc = std::locale())
      : basic_css_content<CharT>(loc) {}
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;
};

// url( quoted string or bare value ); the letters of "url" in any case.
template <class CharT>
class basic_css_uri : public basic_css_content<CharT> {
 public:
  explicit basic_css_uri(const std::locale& loc = std::locale()) : basic_css_content<CharT>(loc) {}
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;
};

// @import followed by a quoted string (not by url(...)); the letters in any case.
template <class CharT>
class basic_css_import : public basic_css_content<CharT> {
 public:
  explicit basic_css_import(const std::locale& loc = std::locale())
      : basic_css_content<CharT>(loc) {}
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;
};

extern template class basic_html_ident<char16_t>;
extern template class basic_html_value<char16_t>;
extern template class basic_html_tag<char16_t>;
extern template class basic_html_declaration_condition_start<char16_t>;
extern template class basic_html_declaration_condition_end<char16_t>;
extern template class basic_mime_type<char16_t>;
extern template class basic_css_cdo<char16_t>;
extern template class basic_css_cdc<char16_t>;
extern template class basic_css_comment<char16_t>;
extern template class basic_css_string<char16_t>;
extern template class basic_css_uri<char16_t>;
extern template class basic_css_import<char16_t>;

}  // namespace vantil::parser
