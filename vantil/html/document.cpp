/*
 * Splits an HTML text into a flat list of sequences in source order and links them into a tree.
 * load walks the text by position; whatever lies between pending and the next recognised markup
 * becomes a text sequence, and read_tag hands a tag to the method for its kind. The stack of open
 * elements supplies parents and is where end tags find their start. Entities declared on the way
 * are used to expand later entity values and section keywords. Ranges are offsets into source, so
 * they hold only as long as source is unchanged.
 */
#include "vantil/html/document.hpp"

#include <stdexcept>
#include <string>

#include "vantil/html/charset_names.hpp"
#include "vantil/html/elements.hpp"

namespace vantil::html {

namespace {

// Text ends at length or at the first NUL, whichever comes first.
std::size_t bounded_length(const char16_t* text, std::size_t length) {
  std::size_t n = 0;
  while (n < length && text[n] != u'\0') ++n;
  return n;
}

bool equals(const std::u16string& s, const char* ascii) {
  return compare_name(s.data(), s.size(), ascii) == 0;
}

bool range_is(const std::u16string& source, const source_range& r, const char* ascii, bool icase) {
  // An absent part, such as an attribute without a value, equals nothing.
  if (!r.valid()) return false;
  const char16_t* units = source.data() + r.start;
  return (icase ? compare_name_icase(units, r.length(), ascii)
                : compare_name(units, r.length(), ascii)) == 0;
}

char16_t fold(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool same_name_icase(const std::u16string& source, const source_range& a, const source_range& b) {
  if (a.length() != b.length()) return false;
  for (std::size_t i = 0; i < a.length(); ++i)
    if (fold(source[a.start + i]) != fold(source[b.start + i])) return false;
  return true;
}

// Content of these elements is not searched for tags, so a "<" in a script stays text until the
// element's own end tag. code::comment is an element here, not the "<!--" kind.
bool is_raw_text(std::int32_t c) {
  return c == code::code || c == code::comment || c == code::script || c == code::style;
}

}  // namespace

// The attributes are moved out of the scanner's tag, which is reused for the next match; clearing
// them afterwards leaves it in a known state.
element::element(vantil::parser::basic_html_tag<char16_t>& tag, const char16_t* source)
    : sequence(tag.type, tag.interval, nullptr),
      code(element_code(source + tag.name.start, tag.name.length())),
      name(tag.name),
      attributes(std::move(tag.attributes)) {
  tag.attributes.clear();
}

element_end::element_end(vantil::parser::basic_html_tag<char16_t>& tag, const char16_t* source)
    : sequence(tag.type, tag.interval, nullptr),
      code(element_code(source + tag.name.start, tag.name.length())),
      name(tag.name) {}

// The scanner delivers the words of a declaration as attributes, with the word itself in the name
// range.
declaration::declaration(vantil::parser::basic_html_tag<char16_t>& tag)
    : sequence(tag.type, tag.interval, nullptr), name(tag.name), words(std::move(tag.attributes)) {
  tag.attributes.clear();
}

comment::comment(const vantil::parser::basic_html_tag<char16_t>& tag)
    : sequence(tag.type, tag.interval, nullptr), content(tag.name) {}

instruction::instruction(const vantil::parser::basic_html_tag<char16_t>& tag)
    : sequence(tag.type, tag.interval, nullptr), content(tag.name) {}

// Expands "%name;" references. With draft defined as IGNORE, "%draft;" has a name_length of 5,
// finds the ";" at index 6, appends IGNORE and moves on by 7. Inserted values are not scanned
// again, and the result is cut at max_entity_length. A "%" that starts no known reference raises
// std::runtime_error, which also leaves load.
std::u16string document::replace_entities(const document& doc, const char16_t* text,
                                          std::size_t length) {
  std::u16string out;
  const std::size_t n = bounded_length(text, length);
  for (std::size_t i = 0; i < n && out.size() < max_entity_length;) {
    if (text[i] != u'%') {
      out.push_back(text[i++]);
      continue;
    }
    const entity* found = nullptr;
    std::size_t name_length = 0;
    // The first match wins, so an earlier declaration of a name takes precedence over a later one.
    // Names are compared with case.
    for (const entity& e : doc.entities) {
      name_length = e.name.length();
      // The length test comes first and also keeps the name comparison inside the text.
      if (i + 1 + name_length < n && text[i + 1 + name_length] == u';' &&
          doc.source.compare(e.name.start, name_length, text + i + 1, name_length) == 0) {
        found = &e;
        break;
      }
    }
    if (found == nullptr) throw std::runtime_error("undefined entity");
    out += found->value;
    i += name_length + 2;
  }
  if (out.size() > max_entity_length) out.resize(max_entity_length);
  return out;
}

void document::load(const char16_t* text, std::size_t length) {
  // The text is copied, so the caller's buffer is not needed after load.
  source.assign(text, bounded_length(text, length));
  // All state is reset so that a document can be loaded again. The open stack holds plain pointers
  // into sequences and has to be emptied along with it.
  charset = charset_id::system;
  pending = position = 0;
  included_sections = ignored_sections = 0;
  in_cdata = in_rcdata = raw_text = false;
  entities.clear();
  sequences.clear();
  open.clear();

  const char16_t* s = source.data();
  const std::size_t n = source.size();
  // Every tag ends at a ">" and every comment at "-->": past the last of them nothing can
  // match, so a text full of "<" or "<!--" without an end is not scanned to its end again and
  // again.
  const std::size_t last_close = source.rfind(u'>');
  // In "a<b>c<d" the last ">" is at 3, so the limit is 4 and the trailing "<d" stays text.
  const std::size_t tag_limit = last_close == std::u16string::npos ? 0 : last_close + 1;
  tag.new_text(s, tag_limit);
  const std::size_t last_comment_close = source.rfind(u"-->");
  auto may_be_tag = [&](std::size_t at) {
    if (source.compare(at, 4, u"<!--") != 0) return true;
    // The end mark must start after the four opening units: in "<!-->" it starts at 2, so this is
    // no comment.
    return last_comment_close != std::u16string::npos && last_comment_close >= at + 4;
  };

  // Inside raw text only the special element's own end tag counts: the tag scan is not even
  // tried elsewhere, since one that reads far ahead and is then rejected would be repeated
  // from every "<" ("<a b='>'" again and again inside a script).
  auto may_close = [&](std::size_t at, const element_start& special) {
    if (at + 1 >= n || s[at] != u'<' || s[at + 1] != u'/') return false;
    const std::size_t length = special.name.end - special.name.start;
    // The first test guarantees at + 2 <= n, so the subtraction cannot wrap.
    if (n - at - 2 < length) return false;
    for (std::size_t k = 0; k < length; ++k) {
      char16_t a = s[at + 2 + k], b = s[special.name.start + k];
      if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
      if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
      if (a != b) return false;
    }
    const std::size_t after = at + 2 + length;
    const char16_t c = after < n ? s[after] : u'\0';
    // The name must end here: "</scripts>" does not close a script, while "</script >" may.
    return !((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'));
  };

  while (position < n) {
    // The order of the branches sets which state wins. Inside CDATA or RCDATA nothing but the
    // section end counts, and inside an ignored section likewise.
    if (in_cdata || in_rcdata) {
      if (section_end.match(s, position, n, 0)) {
        // The section is stored even when empty, as one sequence without tags or text split out of
        // it.
        sequences.push_back(std::make_unique<sequence>(in_cdata ? sequence_cdata : sequence_rcdata,
                                                       source_range{pending, position}, top()));
        in_cdata = in_rcdata = false;
        pending = position = section_end.interval.end;
      } else {
        ++position;
      }
    } else if (ignored_sections > 0) {
      if (section_end.match(s, position, n, 0)) {
        --ignored_sections;
        // Moving pending without a call to emit_text is what drops the ignored content.
        pending = position = section_end.interval.end;
      } else {
        ++position;
      }
    } else if (included_sections > 0 && section_end.match(s, position, n, 0)) {
      emit_text(position);
      // An included section leaves no sequence of its own; its content is read as ordinary markup
      // and only the markers vanish.
      --included_sections;
      pending = position = section_end.interval.end;
    } else if (section_start.match(s, position, n, 0)) {
      // Text before the marker has to go out first, while pending still marks its start.
      emit_text(position);
      open_section(section_start.keyword);
      pending = position = section_start.interval.end;
    } else if (raw_text) {
      element_start* special = top();
      if (special == nullptr) {
        // Raw text needs an element on the stack to end it; without one, normal scanning resumes
        // at the same position.
        raw_text = false;
      } else if (may_close(position, *special) && tag.match(s, position, tag_limit, 0) &&
                 tag.type == sequence_end_tag &&
                 element_code(s + tag.name.start, tag.name.length()) == special->code) {
        emit_text(position);
        auto end = std::make_unique<element_end>(tag, s);
        end->start = special;
        // The end tag becomes a sibling of its start tag, not a child.
        end->parent = special->parent;
        special->end = end.get();
        open.pop_back();
        raw_text = false;
        sequences.push_back(std::move(end));
        pending = position = tag.interval.end;
      } else {
        ++position;
      }
    } else if (may_be_tag(position) && tag.match(s, position, tag_limit, 0)) {
      // The text must be emitted before read_tag changes the open stack, or it would get the wrong
      // parent and come after the tag.
      emit_text(position);
      pending = tag.interval.end;
      read_tag();
      position = pending;
    } else {
      ++position;
    }
  }
  // Trailing text, including an unfinished tag or CDATA section, becomes a text sequence. This
  // needs the open stack for its parent, so the stack is cleared only afterwards.
  emit_text(n);
  pending = n;
  open.clear();
}

void document::emit_text(std::size_t end) {
  // Two tags with nothing between them produce no empty text.
  if (pending < end)
    sequences.push_back(
        std::make_unique<sequence>(sequence_text, source_range{pending, end}, top()));
}

void document::open_section(const source_range& keyword) {
  // The keyword may itself be an entity reference, so "%draft;" can switch a section between kept
  // and ignored.
  const std::u16string word =
      replace_entities(*this, source.data() + keyword.start, keyword.length());
  if (equals(word, "CDATA"))
    in_cdata = true;
  else if (equals(word, "RCDATA"))
    in_rcdata = true;
  else if (equals(word, "IGNORE"))
    ignored_sections = 1;
  else
    ++included_sections;
}

void document::read_tag() {
  switch (tag.type) {
    case sequence_empty_element:
    case sequence_start_tag:
      place_element();
      break;
    case sequence_end_tag:
      close_element();
      break;
    case sequence_declaration:
      read_declaration();
      break;
    case sequence_comment:
      sequences.push_back(std::make_unique<comment>(tag));
      // Comments and instructions never change the open stack; they only take the current parent.
      sequences.back()->parent = top();
      break;
    case sequence_instruction:
      sequences.push_back(std::make_unique<instruction>(tag));
      sequences.back()->parent = top();
      break;
    default:
      throw std::invalid_argument("unknown tag type");
  }
}

void document::place_element() {
  const char16_t* s = source.data();
  std::unique_ptr<element> el;
  // Keeps the start tag's own type at hand after el has taken it over as a plain element.
  element_start* started = nullptr;
  if (tag.type == sequence_start_tag) {
    auto p = std::make_unique<element_start>(tag, s);
    started = p.get();
    el = std::move(p);
  } else {
    el = std::make_unique<element>(tag, s);
  }
  const std::int32_t c = el->code;
  element_start* parent = nullptr;
  // There is no containment rule to apply to an unknown element, so it closes nothing and goes
  // under the innermost open one.
  if (c == unknown_element || c == code::comment) {
    parent = top();
  } else {
    // Close, from the innermost outwards, every open element that may not hold the new one.
    while (!open.empty()) {
      element_start* p = open.back();
      if (may_contain(p->code, c)) {
        parent = p;
        break;
      }
      // An element closed by implication ends at the newcomer. With ul and li open, if an li may
      // not hold another, the old li ends at the new one and ul becomes the parent.
      p->end = el.get();
      parent = p->parent;
      open.pop_back();
    }
  }
  el->parent = parent;
  if (started != nullptr) {
    if (is_empty_element(c)) {
      // An element without content is its own end and never goes on the stack.
      started->end = started;
    } else if (open.size() < max_open_elements) {
      open.push_back(started);
      if (is_raw_text(c)) raw_text = true;
    }
  }
  // The first meta that names a known charset wins; an unknown name leaves the system charset, so
  // a later meta is tried.
  if (c == code::meta && charset == charset_id::system) read_meta_charset(*el);
  sequences.push_back(std::move(el));
}

void document::close_element() {
  auto end = std::make_unique<element_end>(tag, source.data());
  end->parent = top();
  // Searches from the innermost element outwards. An end tag that matches nothing is kept without
  // a start and closes nothing.
  for (std::size_t i = open.size(); i-- > 0;) {
    element_start* p = open[i];
    // All unknown elements share one code, so these are told apart by name.
    const bool same = p->code == end->code &&
                      (p->code != unknown_element || same_name_icase(source, p->name, end->name));
    if (!same) continue;
    end->start = p;
    end->parent = p->parent;
    p->end = end.get();
    // This drops the match and everything inside it: with a, b and c open, "</b>" is found at 1
    // and leaves only a. c gets no end.
    open.resize(i);
    break;
  }
  sequences.push_back(std::move(end));
}

void document::read_declaration() {
  auto decl = std::make_unique<declaration>(tag);
  decl->parent = top();
  const auto& w = decl->words;
  // Accepts the form entity, "%", name, value, as in <!ENTITY % draft "IGNORE">. SYSTEM and PUBLIC
  // point outside the text and are not stored.
  if (w.size() >= 4 && range_is(source, w[0].name, "entity", true) &&
      range_is(source, w[1].name, "%", false) && !range_is(source, w[3].name, "SYSTEM", false) &&
      !range_is(source, w[3].name, "PUBLIC", false) && entities.size() < max_entities) {
    // A quoted literal's value is its inside, also when it holds white space and so spans
    // several words.
    source_range value = w[3].name;
    const char16_t quote = source[value.start];
    if (quote == u'"' || quote == u'\'') {
      // The closing quote must lie within the declaration; otherwise the word is taken as it
      // stands, with its opening quote.
      const std::size_t close = source.find(quote, value.start + 1);
      if (close != std::u16string::npos && close < decl->range.end)
        value = {value.start + 1, close};
    }
    // The value is expanded now, so it can refer only to entities declared before it, and no
    // entity can contain itself.
    entities.push_back(
        {w[2].name, replace_entities(*this, source.data() + value.start, value.length())});
  }
  sequences.push_back(std::move(decl));
}

void document::read_meta_charset(const element& meta) {
  bool content_type = false;
  const attribute* content = nullptr;
  // The attributes may come in either order, so both are collected before either is used.
  for (const attribute& a : meta.attributes) {
    if (range_is(source, a.name, "http-equiv", true) &&
        range_is(source, a.value, "content-type", true))
      content_type = true;
    else if (range_is(source, a.name, "content", true))
      content = &a;
  }
  if (!content_type || content == nullptr || !content->value.valid()) return;
  vantil::parser::basic_mime_type<char16_t> mime;
  if (!mime.match(source.data(), content->value.start, content->value.end, 0) ||
      !mime.charset.valid())
    return;
  std::string name;
  // Charset names are ASCII, so narrowing to the low byte loses nothing of a valid name.
  for (std::size_t i = mime.charset.start; i < mime.charset.end; ++i)
    name.push_back(static_cast<char>(source[i] & 0xFF));
  // Only the charset is recorded; source is already UTF-16 and is not converted again.
  charset = VexStr::find_charset(name.c_str());
}

}  // namespace vantil::html
