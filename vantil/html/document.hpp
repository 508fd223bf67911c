#pragma once
// An HTML document read into a flat, source-ordered list of sequences: text runs, tags,
// comments, declarations and marked-section contents. Every sequence knows the element it lies
// in, every element the sequence that ended it, every end tag the element it closed. The
// element tree follows the HTML 4 content models, so end tags that were left out are supplied
// as a browser of that generation did. Malformed markup never fails: what is no construct
// stays text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vantil/charset.hpp"
#include "vantil/html/html_parsers.hpp"
#include "vantil/parser/basic.hpp"

namespace vantil::html {

using source_range = vantil::parser::match_interval;  // (start, end), end exclusive; (1, 0) is none
using attribute = vantil::parser::html_attribute;

// Sequence types; 1 to 6 are the tag types of the tag parser.
inline constexpr std::int32_t sequence_text = 0;
inline constexpr std::int32_t sequence_empty_element = vantil::parser::html_tag_empty;
inline constexpr std::int32_t sequence_start_tag = vantil::parser::html_tag_start;
inline constexpr std::int32_t sequence_end_tag = vantil::parser::html_tag_end;
inline constexpr std::int32_t sequence_declaration = vantil::parser::html_tag_declaration;
inline constexpr std::int32_t sequence_comment = vantil::parser::html_tag_comment;
inline constexpr std::int32_t sequence_instruction = vantil::parser::html_tag_instruction;
inline constexpr std::int32_t sequence_rcdata = 7;  // content of an RCDATA marked section
inline constexpr std::int32_t sequence_cdata = 8;   // content of a CDATA marked section

class element_start;

// Types 0, 7 and 8 are plain sequences.
class sequence {
 public:
  sequence(std::int32_t type_, source_range range_, element_start* parent_)
      : type(type_), range(range_), parent(parent_) {}
  sequence(const sequence&) = delete;
  sequence& operator=(const sequence&) = delete;
  virtual ~sequence() = default;

  std::int32_t type;
  source_range range;
  element_start* parent;  // null at the top level
};

// Types 1 and 2: an empty-element tag or a start tag.
class element : public sequence {
 public:
  // Built from the construct the tag parser matched last; takes over its attribute list.
  element(vantil::parser::basic_html_tag<char16_t>& tag, const char16_t* source);

  std::int32_t code;  // -1 for a name outside the element table
  source_range name;
  std::vector<attribute> attributes;  // value (1, 0) when an attribute has none
};

// Type 2.
class element_start : public element {
 public:
  using element::element;

  // Its end tag, the sequence that closed it implicitly, itself for an empty element; null
  // while it is open or when it never closes.
  sequence* end = nullptr;
};

// Type 3.
class element_end : public sequence {
 public:
  element_end(vantil::parser::basic_html_tag<char16_t>& tag, const char16_t* source);

  std::int32_t code;
  source_range name;
  element_start* start = nullptr;  // the element it closes; null when it closes none
};

// Type 4: name is empty after "<!"; words as the tag parser delimits them.
class declaration : public sequence {
 public:
  explicit declaration(vantil::parser::basic_html_tag<char16_t>& tag);

  source_range name;
  std::vector<attribute> words;
};

// Type 5 and 6: the content between the delimiters.
class comment : public sequence {
 public:
  explicit comment(const vantil::parser::basic_html_tag<char16_t>& tag);

  source_range content;
};

class instruction : public sequence {
 public:
  explicit instruction(const vantil::parser::basic_html_tag<char16_t>& tag);

  source_range content;
};

// A declared parameter entity.
struct entity {
  source_range name;
  std::u16string value;
};

using sequence_list = std::vector<std::unique_ptr<sequence>>;

class document {
 public:
  // Bounds against hostile input. Elements deeper than max_open_elements are kept but never
  // opened (their end stays null). Declarations past max_entities are not taken, and an
  // expansion (an entity value, a section keyword) is cut at max_entity_length units, so that
  // entities made of entities cannot grow without limit.
  static constexpr std::size_t max_open_elements = 1024;
  static constexpr std::size_t max_entities = 256;
  static constexpr std::size_t max_entity_length = 4096;

  document() = default;
  document(const document&) = delete;
  document& operator=(const document&) = delete;

  // Resets the document and reads the text up to length units or its first NUL.
  // Throws std::runtime_error "undefined entity" when a marked-section keyword or an entity
  // value refers to a parameter entity not declared before.
  void load(const char16_t* text, std::size_t length);

  // The text up to length or a NUL with every "%name;" replaced by the value of the first
  // entity declared with that name, cut at max_entity_length units. Throws
  // std::runtime_error "undefined entity" for a "%" that starts no such reference.
  static std::u16string replace_entities(const document& doc, const char16_t* text,
                                         std::size_t length);

  std::u16string source;
  charset_id charset = charset_id::system;  // declared by a meta element; 0 when none

  // Reading state.
  std::size_t pending = 0;   // start of the text no sequence holds yet
  std::size_t position = 0;  // scan position
  std::size_t included_sections = 0;
  std::size_t ignored_sections = 0;
  bool in_cdata = false;
  bool in_rcdata = false;
  bool raw_text = false;  // inside code, comment, script or style until its end tag

  vantil::parser::basic_html_declaration_condition_start<char16_t> section_start;
  vantil::parser::basic_html_declaration_condition_end<char16_t> section_end;
  vantil::parser::basic_any_cu<char16_t> any_unit;
  vantil::parser::basic_html_tag<char16_t> tag;

  std::vector<entity> entities;
  sequence_list sequences;
  std::vector<element_start*> open;  // innermost last

 private:
  element_start* top() const { return open.empty() ? nullptr : open.back(); }
  void emit_text(std::size_t end);
  void read_tag();
  void place_element();
  void close_element();
  void read_declaration();
  void read_meta_charset(const element& meta);
  void open_section(const source_range& keyword);
};

}  // namespace vantil::html
