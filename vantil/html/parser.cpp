#include "vantil/html/parser.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "vantil/html/elements.hpp"
#include "vantil/sgml.hpp"
#include "vantil/utf16.hpp"

namespace vantil::html {

namespace {

bool is_space(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

bool has_visible(const char16_t* units, std::size_t count) {
  return std::any_of(units, units + count, [](char16_t c) { return c != u'\0' && !is_space(c); });
}

int hex_digit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A URL from a style sheet with its CSS escapes resolved: "\" and one to six hexadecimal
// digits (one white-space unit after them is swallowed), "\n", "\r", "\t", "\" before a line
// feed (nothing), "\" before anything else (that unit).
std::u16string css_unescape(const char16_t* units, std::size_t count) {
  std::u16string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (units[i] != u'\\' || i + 1 >= count) {
      out.push_back(units[i]);
      continue;
    }
    const char16_t c = units[++i];
    if (hex_digit(c) >= 0) {
      std::uint32_t value = 0;
      std::size_t digits = 0;
      for (; digits < 6 && i < count && hex_digit(units[i]) >= 0; ++digits, ++i)
        value = value * 16 + hex_digit(units[i]);
      if (i < count && is_space(units[i])) ++i;
      --i;
      // Values past the 16 bits of one unit become a surrogate pair; no code point, U+FFFD.
      if (value == 0 || value > 0x10FFFF || is_surrogate(value)) value = 0xFFFD;
      append_utf16(out, value);
    } else if (c == u'n') {
      out.push_back(u'\n');
    } else if (c == u'r') {
      out.push_back(u'\r');
    } else if (c == u't') {
      out.push_back(u'\t');
    } else if (c != u'\n') {
      out.push_back(c);
    }
  }
  return out;
}

bool is_non_prose(std::int32_t c) {
  return c == code::address || c == code::cite || c == code::code || c == code::comment ||
         c == code::kbd || c == code::samp || c == code::script || c == code::style;
}

bool is_nested_block(std::int32_t c) {
  if (element_traits::is_block(c)) return true;
  switch (c) {
    case code::base:
    case code::body:
    case code::col:
    case code::colgroup:
    case code::dd:
    case code::dir:
    case code::dt:
    case code::frame:
    case code::frameset:
    case code::head:
    case code::iframe:
    case code::isindex:
    case code::legend:
    case code::nextid:
    case code::td:
    case code::th:
    case code::title:
    case code::tr:
      return true;
    default:
      return false;
  }
}

std::uint32_t nested_kind(std::int32_t c) {
  if ((c >= code::h1 && c <= code::h6) || c == code::dt || c == code::title) return text_heading;
  if (c == code::dir || c == code::menu || c == code::ol || c == code::ul) return text_list;
  return 0;
}

struct attribute_rule {
  std::int32_t element;
  const char* names[6];
};

// Attributes that hold URLs, by element.
constexpr std::array<attribute_rule, 24> url_attributes = {{
    {code::a, {"href"}},
    {code::area, {"href"}},
    {code::base, {"href"}},
    {code::link, {"href"}},
    {code::applet, {"code", "codebase", "src"}},
    {code::bgsound, {"src"}},
    {code::script, {"src"}},
    {code::blockquote, {"cite"}},
    {code::del, {"cite"}},
    {code::ins, {"cite"}},
    {code::q, {"cite"}},
    {code::body, {"background"}},
    {code::table, {"background"}},
    {code::td, {"background"}},
    {code::th, {"background"}},
    {code::comment, {"data"}},
    {code::embed, {"pluginspage", "src"}},
    {code::form, {"action"}},
    {code::frame, {"longdesc", "src"}},
    {code::iframe, {"longdesc", "src"}},
    {code::head, {"profile"}},
    {code::img, {"longdesc", "lowsrc", "src", "usemap"}},
    {code::input, {"lowsrc", "src", "usemap"}},
    {code::object, {"basehref", "classid", "code", "codebase", "data", "usemap"}},
}};

// Attributes whose text is prose: title on every element, and these.
constexpr std::array<attribute_rule, 8> text_attributes = {{
    {code::applet, {"alt"}},
    {code::area, {"alt"}},
    {code::img, {"alt"}},
    {code::input, {"alt"}},
    {code::object, {"alt"}},
    {code::td, {"abbr"}},
    {code::th, {"abbr"}},
    {code::table, {"summary"}},
}};

template <std::size_t N>
bool listed(const std::array<attribute_rule, N>& rules, std::int32_t c, const char16_t* name,
            std::size_t length) {
  for (const auto& rule : rules) {
    if (rule.element != c) continue;
    for (const char* n : rule.names)
      if (n != nullptr && compare_name_icase(name, length, n) == 0) return true;
  }
  return false;
}

}  // namespace

namespace {

// The marker units are the walk's own: one that the source holds, literally or as a
// reference, becomes U+FFFD, so that no text of the caller reads as a marker. One unit for
// one, so that positions stay as they are.
constexpr char16_t replacement_unit = u'\xFFFD';
std::uint32_t outside_marker(std::uint32_t c) {
  return c == marker_open || c == marker_close ? replacement_unit : c;
}

}  // namespace

std::size_t append_token_marker(const token& t, std::u16string& text) {
  static constexpr char16_t digits[] = u"0123456789ABCDEF";
  char16_t hex[16];
  std::size_t n = 0;
  std::uint64_t v = t.identity;
  do {
    hex[n++] = digits[v & 0xF];
    v >>= 4;
  } while (v != 0);
  const std::size_t appended = n + 2;
  text.push_back(marker_open);
  while (n > 0) text.push_back(hex[--n]);
  text.push_back(marker_close);
  return appended;
}

void append_decoded(std::u16string& text, const char16_t* units, std::size_t count,
                    std::size_t base, position_map* map) {
  std::size_t n = 0;
  while (n < count && units[n] != u'\0') ++n;
  text.reserve(text.size() + n);
  std::string name;
  for (std::size_t e = 0; e < n;) {
    if (units[e] != u'&') {
      text.push_back(static_cast<char16_t>(outside_marker(units[e++])));
      continue;
    }
    std::size_t k = e + 1;
    while (k < n && units[k] != u';' && !sgml_ends_reference(units[k])) ++k;
    if (k < n && units[k] == u';') {
      // Names and numbers are ASCII; a unit beyond it becomes a byte that no name holds and
      // that ends a number, as it would in the 8-bit form.
      name.clear();
      for (std::size_t j = e + 1; j < k; ++j)
        name.push_back(units[j] < 0x80 ? static_cast<char>(units[j]) : '\x7f');
      std::array<std::uint32_t, 2> scratch;
      if (const std::uint32_t* cps = sgml_entity_code_points(name.data(), name.size(), scratch)) {
        if (map) map->emplace_back(base + e, text.size());
        for (; *cps != 0; ++cps) append_utf16(text, outside_marker(*cps));
        e = k + 1;
        if (map) map->emplace_back(base + e, text.size());
        continue;
      }
    }
    text.push_back(u'&');
    ++e;
  }
}

// One open container of the walk: its token, the sequence index where it ends, and the source
// position its marker stands for in the container around it.
struct parser::frame {
  std::unique_ptr<text_token<char16_t>> token;
  std::size_t end;
  std::size_t source_position;
};

parser::parser(const document& d, vantil::progress<unsigned long>* p)
    : doc(d), progress(p), source(d.source), position(d.sequences.begin()) {}

const token* parser::find_token(std::uint64_t identity) const {
  return identity < tokens.size() ? tokens[static_cast<std::size_t>(identity)].get() : nullptr;
}

template <class T>
T* parser::add(std::unique_ptr<T> t) {
  t->identity = tokens.size();
  T* raw = t.get();
  tokens.push_back(std::move(t));
  return raw;
}

void parser::append_marker(text_token<char16_t>& container, const token& t,
                           std::size_t source_position) {
  container.map.emplace_back(source_position, container.text.size());
  append_token_marker(t, container.text);
  container.flags |= text_has_markers;
}

std::size_t parser::index_of(const vantil::html::sequence* s, std::size_t from) const {
  // Sequences start at strictly increasing positions.
  const auto& list = doc.sequences;
  const auto it =
      std::lower_bound(list.begin() + static_cast<std::ptrdiff_t>(from), list.end(), s->range.start,
                       [](const auto& a, std::size_t start) { return a->range.start < start; });
  if (it != list.end() && it->get() == s) return static_cast<std::size_t>(it - list.begin());
  return list.size();
}

text_token<char16_t>* parser::parse() { return parse(doc.sequences.end(), 0); }

text_token<char16_t>* parser::parse(sequence_list::const_iterator end, std::uint32_t kind) {
  if (progress) {
    progress->set_range(0, source.size());
    progress->set(0);
  }
  const auto& list = doc.sequences;
  std::size_t i = static_cast<std::size_t>(position - list.begin());
  const std::size_t stop = static_cast<std::size_t>(end - list.begin());
  // Nested blocks are walked with a stack of their own, so that deep nesting cannot exhaust
  // the call stack.
  std::vector<frame> frames;
  frames.push_back({std::make_unique<text_token<char16_t>>(token_text, nullptr, kind), stop, 0});
  for (;;) {
    if (i >= frames.back().end) {
      frame finished = std::move(frames.back());
      frames.pop_back();
      text_token<char16_t>* t = add(std::move(finished.token));
      if (frames.empty()) {
        position = list.begin() + static_cast<std::ptrdiff_t>(i);
        return t;
      }
      append_marker(*frames.back().token, *t, finished.source_position);
      continue;
    }
    const vantil::html::sequence& s = *list[i];
    if (progress) {
      if (progress->cancel()) throw user_cancelled("operation cancelled");
      progress->set(s.range.start);
    }
    text_token<char16_t>& container = *frames.back().token;
    const char16_t* units = source.data() + s.range.start;
    switch (s.type) {
      case sequence_text: {
        container.map.emplace_back(s.range.start, container.text.size());
        const std::size_t from = container.text.size();
        append_decoded(container.text, units, s.range.length(), s.range.start, &container.map);
        if (has_visible(container.text.data() + from, container.text.size() - from))
          container.flags |= text_visible;
        ++i;
        break;
      }
      case sequence_empty_element:
      case sequence_start_tag:
        i = walk_element(frames, i);
        break;
      default: {
        // End tags, declarations, comments, instructions, marked-section contents.
        auto t = std::make_unique<text_token<char16_t>>(
            s.type == sequence_end_tag ? token_end_tag : token_text, &s);
        t->map.emplace_back(s.range.start, 0);
        t->text.assign(units, s.range.length());
        append_marker(container, *add(std::move(t)), s.range.start);
        ++i;
        break;
      }
    }
  }
}

text_token<char16_t>* parser::tag_token(const element& el, bool starts_content) {
  std::unique_ptr<text_token<char16_t>> t;
  if (starts_content) {
    const auto& started = static_cast<const element_start&>(el);
    t = std::make_unique<starting_token<char16_t>>(
        &el, std::u16string(source, el.name.start, el.name.length()), started.end);
  } else {
    t = std::make_unique<text_token<char16_t>>(token_text, &el);
  }
  std::size_t copied = el.range.start;
  for (const attribute& a : el.attributes) {
    if (!a.value.valid() || !has_visible(source.data() + a.value.start, a.value.length())) continue;
    const char16_t* name = source.data() + a.name.start;
    const char16_t* value = source.data() + a.value.start;
    const token* replacement = nullptr;
    if (listed(url_attributes, el.code, name, a.name.length())) {
      auto url = std::make_unique<url_token<char16_t>>(&el, url_from_attribute);
      append_decoded(url->url, value, a.value.length(), a.value.start, nullptr);
      replacement = add(std::move(url));
    } else if (compare_name_icase(name, a.name.length(), "title") == 0 ||
               listed(text_attributes, el.code, name, a.name.length())) {
      auto text =
          std::make_unique<text_token<char16_t>>(token_text, &el, text_visible | text_heading);
      text->map.emplace_back(a.value.start, 0);
      append_decoded(text->text, value, a.value.length(), a.value.start, &text->map);
      replacement = add(std::move(text));
    } else {
      continue;
    }
    t->map.emplace_back(copied, t->text.size());
    t->text.append(source, copied, a.value.start - copied);
    append_marker(*t, *replacement, a.value.start);
    copied = a.value.end;
  }
  t->map.emplace_back(copied, t->text.size());
  t->text.append(source, copied, el.range.end - copied);
  return add(std::move(t));
}

std::size_t parser::walk_element(std::vector<frame>& frames, std::size_t index) {
  const auto& el = static_cast<const element&>(*doc.sequences[index]);
  if (el.code == code::frameset && !allow_framesets)
    throw std::invalid_argument("<frameset> detected");
  const element_start* started =
      el.type == sequence_start_tag ? static_cast<const element_start*>(&el) : nullptr;
  // An empty element ends at itself: it has no content to walk.
  const bool has_content = started != nullptr && started->end != started;
  append_marker(*frames.back().token, *tag_token(el, has_content), el.range.start);
  if (!has_content) return index + 1;

  // Where the content ends: at the element's end, or, when it never closes or closes only
  // beyond the walked range, where that range ends.
  const std::size_t range_end = frames.back().end;
  std::size_t end = started->end ? index_of(started->end, index + 1) : range_end;
  if (end > range_end) end = range_end;
  const std::size_t content_start = el.range.end;

  if (is_non_prose(el.code)) {
    const std::size_t content_end =
        end < doc.sequences.size() ? doc.sequences[end]->range.start : source.size();
    std::unique_ptr<text_token<char16_t>> content;
    if (el.code == code::style) {
      content = style_sheet(el, content_start, content_end);
    } else {
      content = std::make_unique<text_token<char16_t>>(token_text, &el);
      content->map.emplace_back(content_start, 0);
      content->text.assign(source, content_start, content_end - content_start);
    }
    append_marker(*frames.back().token, *add(std::move(content)), content_start);
    return end;
  }
  if (is_nested_block(el.code)) {
    frames.push_back({std::make_unique<text_token<char16_t>>(token_text, &el, nested_kind(el.code)),
                      end, content_start});
  }
  return index + 1;
}

std::unique_ptr<text_token<char16_t>> parser::style_sheet(const element& el, std::size_t start,
                                                          std::size_t end) {
  auto sheet = std::make_unique<text_token<char16_t>>(token_text, &el);
  const char16_t* s = source.data();
  std::size_t copied = start;
  std::size_t pos = start;
  // A comment, string or unquoted URL that finds no end once finds none from any later start
  // either (its scan read all that follows), so each is given up after its first failure:
  // otherwise "/* " repeated is scanned to the end from every "/*".
  bool comment_open = false, parenthesis_open = false;
  bool string_open[2] = {false, false};
  auto quote_index = [&](std::size_t at) {
    return at < end ? (s[at] == u'"' ? 0 : s[at] == u'\'' ? 1 : -1) : -1;
  };
  // The quote that a URL or an import at pos opens after its keyword, or -1.
  auto quote_after = [&](std::size_t keyword_end) {
    while (keyword_end < end &&
           (s[keyword_end] == u' ' || (s[keyword_end] >= u'\t' && s[keyword_end] <= u'\r')))
      ++keyword_end;
    return quote_index(keyword_end);
  };
  auto starts = [&](std::size_t at, std::u16string_view word) {
    if (end - at < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      char16_t c = s[at + k];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      if (c != word[k]) return false;
    }
    return true;
  };
  std::size_t next_check = pos;
  while (pos < end && s[pos] != u'\0') {
    // A long sheet is one sequence of the walk: cancellation is asked inside it too.
    if (progress && pos >= next_check) {
      if (progress->cancel()) throw user_cancelled("operation cancelled");
      next_check = pos + 4096;
    }
    // Comments, "<!--", "-->" and strings are copied whole, so that nothing in them is read
    // as a URL.
    if (!comment_open && s[pos] == u'/' && pos + 1 < end && s[pos + 1] == u'*') {
      if (css_comment.match(s, pos, end, 0)) {
        pos = css_comment.interval.end;
        continue;
      }
      comment_open = true;
    }
    if (css_cdo.match(s, pos, end, 0) || css_cdc.match(s, pos, end, 0)) {
      pos = s[pos] == u'<' ? css_cdo.interval.end : css_cdc.interval.end;
      continue;
    }
    if (const int q = quote_index(pos); q >= 0 && !string_open[q]) {
      if (css_string.match(s, pos, end, 0)) {
        pos = css_string.interval.end;
        continue;
      }
      string_open[q] = true;
    }
    vantil::parser::basic_css_content<char16_t>* found = nullptr;
    if (starts(pos, u"@import")) {
      const int q = quote_after(pos + 7);
      if (q >= 0 && !string_open[q]) {
        if (css_import.match(s, pos, end, 0))
          found = &css_import;
        else
          string_open[q] = true;
      }
    } else if (starts(pos, u"url(")) {
      const int q = quote_after(pos + 4);
      if (q >= 0 ? !string_open[q] : !parenthesis_open) {
        if (css_uri.match(s, pos, end, 0))
          found = &css_uri;
        else if (q < 0)
          parenthesis_open = true;
      }
    }
    if (found == nullptr) {
      any_unit.match(s, pos, end, 0);
      ++pos;
      continue;
    }
    const auto content = found->content;
    auto url = std::make_unique<url_token<char16_t>>(&el, url_from_style);
    url->url = css_unescape(s + content.start, content.length());
    const token* u = add(std::move(url));
    sheet->map.emplace_back(copied, sheet->text.size());
    sheet->text.append(source, copied, content.start - copied);
    append_marker(*sheet, *u, content.start);
    copied = content.end;
    pos = found->interval.end;
  }
  sheet->map.emplace_back(copied, sheet->text.size());
  sheet->text.append(source, copied, end - copied);
  return sheet;
}

}  // namespace vantil::html
