/*
 * Turns the form fields of a check request into the texts, runs and settings the check works from.
 * The format has to be read before the text, since it decides whether the text is taken as plain
 * or walked as HTML into visible runs. Letters written as a base plus combining marks are joined
 * where possible, and pairs of offsets record where the changed text lines up with its source
 * again. An unknown format, undecodable text or a missing required field raises a 400 error.
 */
#include "server/api/check_request.hpp"

#include <algorithm>
#include <system_error>

#include "engine/frame/error_catalogue.hpp"
#include "server/api/catalogue.hpp"
#include "server/api/dto.hpp"
#include "server/core/json_mapping.hpp"
#include "vantil/sgml.hpp"
#include "vantil/strings.hpp"

namespace VexStr {

namespace {

bool is_list_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// Each pair holds the end of a joined letter in the text and in the composed copy. If the table
// has c with caron, "a", "c", caron, "d" becomes three units with the pair (3, 2). An empty map
// means the copy equals the text.
std::vector<lxt::offset_pair> compose_letters(std::u16string_view text, std::u16string& composed) {
  std::vector<lxt::offset_pair> map;
  composed.clear();
  composed.reserve(text.size());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    std::size_t marks_end = i + 1;
    while (marks_end < n && vantil::is_combining_mark(text[marks_end])) ++marks_end;
    // The longest run of base and marks that the entity table holds as one letter.
    bool done = false;
    // A run needs at least one mark, hence i + 2. Shorter runs are tried in turn, so a base can
    // still join its first mark when the full run is unknown.
    for (std::size_t k = marks_end; k >= i + 2 && !done; --k) {
      const char* name = vantil::sgml_entity_name(text.data() + i, k - i);
      if (name == nullptr) continue;
      const std::string reference = std::string("&") + name + ";";
      const std::u16string letter = vantil::sgml_to_utf16(reference.c_str(), reference.size());
      // An entity may stand for more than one unit; such a result is passed over for a shorter
      // run.
      if (letter.size() != 1) continue;
      composed += letter;
      i = k;
      map.emplace_back(i, composed.size());
      done = true;
    }
    // Copies the base alone; marks that did not join it are taken up by the next rounds as units
    // of their own.
    if (!done) composed += text[i++];
  }
  return map;
}

// Heading is tested first, so a run flagged as both heading and list gets 1.
std::uint32_t run_job_kind(std::uint32_t flags) {
  if (flags & vantil::html::text_heading) return 1;
  if (flags & vantil::html::text_list) return 2;
  return 0;
}

check_request::check_request(const http::request& r)
    : request(r), form(r.body), converter(get_form_charset(r)) {}

void check_request::read_format() {
  const std::string* value = form.find("format");
  if (!value || keyword_equals(value, "plain"))
    format = input_format::plain;
  else if (keyword_equals(value, "html"))
    format = input_format::html;
  else if (keyword_equals(value, "x-quillbox"))
    format = input_format::editor;
  else
    throw http::error(400, "Unknown \"format\" parameter");
}

void check_request::read_paragraph_id() {
  const std::string* value = form.find("x-paragraphId");
  consistency_requested = value != nullptr;
  if (!value) return;
  std::uint8_t flags = 0;
  const std::uint64_t n = vantil::strtoui64(value->c_str(), value->size(), nullptr, &flags);
  // Values beyond 32 bits are clamped rather than wrapped: 4294967296 becomes 4294967295, not 0.
  paragraph_id = (flags & vantil::scan_overflow) || n > 0xffffffffu ? 0xffffffffu
                                                                    : static_cast<std::uint32_t>(n);
}

// Percent escapes stand for bytes of the form's charset, so they are undone before the conversion
// to UTF-16.
std::u16string check_request::decoded_text(const std::string& raw) {
  std::string bytes;
  url_decode(bytes, raw.data(), raw.size());
  return converted(bytes);
}

std::u16string check_request::converted(const std::string& bytes) {
  try {
    return converter.convert(bytes.data(), bytes.size());
  } catch (const std::system_error&) {
    // A sequence cut short at the end: the caller sent bytes that are not the named charset.
    throw http::error(400, "Text is not valid in the form's charset");
  }
}

std::string check_request::decoded_list(const char* name) const {
  const std::string* value = form.find(name);
  return value ? url_decode(*value) : std::string();
}

void check_request::read_text(vantil::progress<unsigned long>* progress) {
  // When both fields are sent, "text" wins and "data" is not looked at.
  if (const std::string* text = form.find("text")) {
    caller_text = decoded_text(*text);
    if (format != input_format::plain) {
      read_html(progress);
      return;
    }
    offset_map = compose_letters(caller_text, checked_text);
    return;
  }
  if (const std::string* data = form.find("data")) {
    // Annotated text is checked as plain text, whatever the format says.
    format = input_format::plain;
    read_annotated(*data);
    return;
  }
  throw http::error(400, "Missing \"text\" or \"data\" parameter");
}

void check_request::read_annotated(const std::string& raw) {
  const std::string decoded = url_decode(raw);
  std::optional<RivivoroZodo::DTO::AnnotatedText> annotated;
  try {
    annotated = RivivoroZodo::DTO::annotated_text_from_json(http::object_mapper().read(decoded));
  } catch (const std::invalid_argument&) {
    // Not annotated text: the value itself is the text.
    append_composed(converted(decoded));
    return;
  }
  auto convert = [&](const std::string& s) { return converted(s); };
  // A whole text takes precedence over an annotation list; an object with neither is refused
  // below.
  if (annotated->text) {
    append_composed(convert(*annotated->text));
    return;
  }
  if (!annotated->annotation) throw http::error(400, "Unknown annotation in \"data\" parameter");
  for (const auto& item : *annotated->annotation) {
    if (item.text) {
      append_composed(convert(*item.text));
    } else if (item.markup) {
      // One pair before and one after the markup bracket it. With 2 units in both texts, markup
      // "<b>" read as a line feed gives (2, 2) and (5, 3); without a reading the second pair is
      // (5, 2).
      offset_map.emplace_back(caller_text.size(), checked_text.size());
      caller_text += convert(*item.markup);
      // Markup maps as a whole: what it reads as needs no pairs inside.
      if (item.interpretAs) {
        std::u16string composed;
        compose_letters(convert(*item.interpretAs), composed);
        checked_text += composed;
      }
      offset_map.emplace_back(caller_text.size(), checked_text.size());
    }
  }
}

// Pairs from the piece are shifted by the current lengths of both texts, so they have to be added
// before the texts grow. With lengths 5 and 3, a pair (3, 2) becomes (8, 5).
void check_request::append_composed(const std::u16string& piece) {
  std::u16string composed;
  for (const auto& [in_piece, in_composed] : compose_letters(piece, composed))
    offset_map.emplace_back(caller_text.size() + in_piece, checked_text.size() + in_composed);
  caller_text += piece;
  checked_text += composed;
}

// Picks the latest form of a run: composed if joining changed it, else cleaned for the editor
// format, else as the walker gave it. The view borrows its units and is valid while their owner is
// unchanged.
std::u16string_view check_request::engine_text(const text_run& r) const {
  if (!r.compose_map.empty()) return r.composed;
  if (format == input_format::editor) return {cleaned.data() + r.cleaned_start, r.cleaned_length};
  return *r.text;
}

void check_request::compose_runs() {
  for (text_run& r : runs) {
    std::u16string composed;
    // The run's map is still empty while the argument is evaluated, so engine_text yields the
    // uncomposed form. This relies on each run being composed once.
    r.compose_map = compose_letters(engine_text(r), composed);
    if (!r.compose_map.empty()) r.composed = std::move(composed);
  }
}

void check_request::read_html(vantil::progress<unsigned long>* progress) {
  document = std::make_unique<vantil::html::document>();
  // A failure of the reading itself is not a walk failure: it reaches the error handler.
  document->load(caller_text.data(), caller_text.size());
  // The runs keep pointers into the walker's tokens, so the walker is held in a member and has to
  // outlive them.
  walker = std::make_unique<vantil::html::parser>(*document, progress);
  try {
    walker->parse();
  } catch (const vantil::user_cancelled&) {
    throw;
  } catch (const std::exception& e) {
    std::string text;
    vantil::get_exception_text(text, e);
    throw http::error(400, "Failed to parse HTML: " + text);
  }
  for (const auto& t : walker->tokens) {
    if (t->type != vantil::html::token_text && t->type != vantil::html::token_start_tag) continue;
    const auto& run = static_cast<const vantil::html::text_token<char16_t>&>(*t);
    if (!(run.flags & vantil::html::text_visible)) continue;
    text_run r;
    r.text = &run.text;
    r.flags = run.flags;
    r.map = &run.map;
    runs.push_back(std::move(r));
  }
  // The walker lists inner blocks before the blocks that hold them; matches follow the document.
  std::stable_sort(runs.begin(), runs.end(), [](const text_run& a, const text_run& b) {
    // The first pair of a run's map gives its place in the document. A run without pairs sorts as
    // 0, and equal places keep the walker's order.
    const std::size_t pa = a.map->empty() ? 0 : a.map->front().first;
    const std::size_t pb = b.map->empty() ? 0 : b.map->front().first;
    return pa < pb;
  });
  // Cleaning comes before composing, because composing reads the cleaned units and its result then
  // takes precedence over them.
  if (format == input_format::editor) clean_editor_markup();
  compose_runs();
}

void check_request::clean_editor_markup() {
  std::size_t total = 0;
  for (const text_run& r : runs) total += r.text->size() + 1;
  cleaned.reserve(total);
  for (text_run& r : runs) {
    const std::u16string& text = *r.text;
    r.cleaned_start = cleaned.size();
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] != u'{') {
        cleaned += text[i++];
        continue;
      }
      // Braces do not nest: the first closing one ends the span, so "a{b{c}d}" becomes "ad}".
      const std::size_t close = text.find(u'}', i);
      const std::size_t so_far = cleaned.size() - r.cleaned_start;
      r.brace_map.emplace_back(i, so_far);
      // Both ends of the span map to one cleaned offset: "a{b}c" gives (1, 1) and (4, 1). Without
      // a closing brace the rest of the run is dropped and the second pair lies one past its end.
      r.brace_map.emplace_back(close == std::u16string::npos ? text.size() + 1 : close + 1, so_far);
      i = close == std::u16string::npos ? text.size() : close + 1;
    }
    r.cleaned_length = cleaned.size() - r.cleaned_start;
    // The NUL separates neighbouring runs and is not part of cleaned_length.
    cleaned += u'\0';
  }
}

void check_request::read_mode() {
  const std::string* mode = form.find("mode");
  grammar_pass = !keyword_equals(mode, "textLevelOnly");
  spelling_pass = !keyword_equals(mode, "allButTextLevelOnly");
}

const std::string& check_request::language_field() const {
  const std::string* value = form.find("language");
  if (!value) throw http::error(400, "Missing \"language\" parameter");
  return *value;
}

std::vector<std::string_view> list_items(std::string_view list) {
  std::vector<std::string_view> items;
  std::size_t pos = 0;
  // Running up to and including the size yields the last item even when it is empty: "a, b," gives
  // "a", "b" and "", and an empty list gives one empty item.
  while (pos <= list.size()) {
    std::size_t comma = list.find(',', pos);
    if (comma == std::string_view::npos) comma = list.size();
    std::size_t start = pos;
    while (start < comma && is_list_space(list[start])) ++start;
    // The items are views, so the list must outlive them. Leading space is gone, trailing space
    // stays.
    items.push_back(list.substr(start, comma - start));
    pos = comma + 1;
  }
  return items;
}

std::vector<language_id> parse_language_list(std::string_view list) {
  std::vector<language_id> ids;
  // Without this return the single empty item of an empty list would be looked up as a language.
  if (list.empty()) return ids;
  for (std::string_view item : list_items(list)) {
    std::size_t end = 0;
    while (end < item.size() && !is_list_space(item[end])) ++end;
    ids.push_back(language_of_tag(item.substr(0, end)));
  }
  return ids;
}

// Starts from a preset and applies the lists in a fixed order, where a later one overrides an
// earlier one: a rule named in enabledRules ends up off if disabledCategories names its category.
kind_switches build_kind_switches(const form_fields& form) {
  kind_switches switches{};
  const bool enabled_only = form_boolean(form.find("enabledOnly"));
  if (enabled_only)
    switches.fill(lxt::kind_off);
  else if (keyword_equals(form.find("level"), "picky"))
    std::copy(PickyDisabledKinds.begin(), PickyDisabledKinds.end(), switches.begin());
  else
    std::copy(DefaultDisabledKinds.begin(), DefaultDisabledKinds.end(), switches.begin());

  rule_id_parser rules(rule_prefix);
  category_id_parser categories(category_prefix);
  auto apply = [&](const char* field, std::int32_t value) {
    const std::string* raw = form.find(field);
    if (!raw) return;
    // Kept in a local because the items below point into it.
    const std::string list = url_decode(*raw);
    const bool by_category = std::string_view(field).ends_with("Categories");
    for (std::string_view item : list_items(list)) {
      if (by_category) {
        if (!categories.match(item.data(), 0, item.size(), 0)) continue;
        for (std::size_t k = 0; k < lxt::error_kind_count; ++k)
          if (ErrorKindCategories[k] == categories.value) switches[k] = value;
      } else if (rules.match(item.data(), 0, item.size(), 0)) {
        switches[static_cast<std::size_t>(rules.value)] = value;
      }
    }
  };
  apply("enabledRules", lxt::kind_on);
  apply("enabledCategories", lxt::kind_on);
  // With enabledOnly the preset is already all off, and the disabled lists are ignored, so they
  // cannot undo an enabled entry.
  if (!enabled_only) {
    apply("disabledRules", lxt::kind_off);
    apply("disabledCategories", lxt::kind_off);
  }
  return switches;
}

}  // namespace VexStr
