/*
 * Reads and builds the analysis notation. On the reading side the text is classified by its first
 * bytes, and only a full analysis is taken apart into its root and its alternatives. On the
 * building side each writer method either appends its whole piece or, once the limit would be
 * passed, nothing; composite pieces are put together first and appended in one step to keep this
 * true.
 */
#include "engine/analysis/strings/analysis_string.hpp"

#include <cstring>

#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/text_data.hpp"

namespace analysis_string {

namespace {

// Digits come out lowest first and are written back in reverse, without leading zeros. Zero still
// gives "0", because the loop body runs once before the test.
void append_hex(std::string& out, std::uint32_t value) {
  char digits[8];
  int n = 0;
  do {
    digits[n++] = "0123456789abcdef"[value & 0xf];
    value >>= 4;
  } while (value != 0);
  while (n > 0) out += digits[--n];
}

void append_numbers(std::string& out, std::span<const int> numbers, char separator) {
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) out += separator;
    out += std::to_string(numbers[i]);
  }
}

constexpr std::string_view pov = "(-POV:";

}  // namespace

std::size_t node::length() const {
  return s_ == nullptr ? 0 : static_cast<std::size_t>(TagGroupLength(s_, 0));
}

// The length of an unclosed node runs to the end of the string, so a length alone proves nothing.
// The brackets are counted again: "(-STA:(-OSB:)" ends at depth 1 and is not closed.
bool node::closed() const {
  const std::size_t n = length();
  if (n == 0 || s_[0] != '(') return false;
  int depth = 0;
  for (std::size_t i = 0; i < n; ++i) depth += s_[i] == '(' ? 1 : s_[i] == ')' ? -1 : 0;
  return depth == 0;
}

segment_analysis classify_segment(const char* s) {
  if (s == nullptr || *s == '\0') return segment_analysis::none;
  if (has_at(s, 0, "*(-POV:")) return segment_analysis::full;
  if (has_at(s, 0, "/(-STC:")) return segment_analysis::chart;
  if (has_at(s, 0, "(GP")) return segment_analysis::verb_form;
  return segment_analysis::other;
}

root_kind classify_root(const char* s) {
  if (classify_segment(s) != segment_analysis::full) return root_kind::none;
  // The prefix "*(-POV:" is seven bytes long, so this is the first node inside the first
  // alternative.
  const node root(s + 7);
  if (root.is("STC")) return root_kind::sentence;
  if (root.is("STA")) return root_kind::clause;
  return root_kind::none;
}

// The views point into `s` and hold only as long as that text does. Anything but a full analysis
// gives an empty list.
std::vector<std::string_view> alternatives(const char* s) {
  std::vector<std::string_view> out;
  if (classify_segment(s) != segment_analysis::full) return out;
  const char* p = s + 1;
  for (;;) {
    const node n(p);
    // The check for closure comes before the step by length, so the byte read after it belongs to
    // the text or is its NUL.
    if (!n.valid() || !n.is("POV") || !n.closed()) break;
    out.emplace_back(p, n.length());
    p += n.length();
    if (*p != '&') break;
    ++p;
  }
  return out;
}

writer& writer::open(char marker, std::string_view label, std::string_view letters,
                     char separator) {
  // The 3 stands for the bracket, the marker and the separator. A refused node is not counted as
  // open either, so the count matches the text.
  if (!fits(3 + label.size() + letters.size())) return *this;
  text_ += '(';
  text_ += marker;
  text_ += label;
  text_ += letters;
  text_ += separator;
  ++open_;
  return *this;
}

writer& writer::close() {
  if (open_ > 0 && fits(1)) {
    text_ += ')';
    --open_;
  }
  return *this;
}

// Closes all nodes or none: with three open and room for two, nothing is written and the overflow
// is set.
writer& writer::close_all() {
  if (fits(static_cast<std::size_t>(open_))) {
    text_.append(static_cast<std::size_t>(open_), ')');
    open_ = 0;
  }
  return *this;
}

writer& writer::tokens(std::span<const int> numbers) {
  std::string t = "[";
  append_numbers(t, numbers, ',');
  t += ']';
  return raw(t);
}

// Entry, codes and msd are hexadecimal, token numbers decimal. Entry 26 with codes 16 and 255,
// tokens 3 and 4 and msd 0 gives "{1a;10,ff}[3,4]<0>".
writer& writer::word(std::uint32_t entry, std::span<const std::uint32_t> codes,
                     std::span<const int> token_numbers, std::uint32_t msd) {
  std::string t = "{";
  append_hex(t, entry);
  t += ';';
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) t += ',';
    append_hex(t, codes[i]);
  }
  t += "}[";
  append_numbers(t, token_numbers, ',');
  t += "]<";
  append_hex(t, msd);
  t += '>';
  return raw(t);
}

// Items 3 and 12 with marker "-" give "(-#3#12)". The piece closes itself, so the count of open
// nodes stays as it is.
writer& writer::chart_reference(char marker, std::span<const int> items) {
  std::string t = "(";
  t += marker;
  for (int item : items) {
    t += '#';
    t += std::to_string(item);
  }
  t += ')';
  return raw(t);
}

writer& writer::raw(std::string_view text) {
  if (fits(text.size())) text_ += text;
  return *this;
}

bool writer::fits(std::size_t more) {
  if (overflow_) return false;
  // Filling the limit exactly is allowed: with a limit of 10 and 8 bytes held, 2 more fit and 3
  // set the overflow for good.
  if (limit_ != std::string::npos && text_.size() + more > limit_) {
    overflow_ = true;
    return false;
  }
  return true;
}

// No analyses give an empty string, without even the leading "*", which classifies as none.
std::string segment_string(std::span<const std::string> analyses) {
  std::string out;
  for (std::size_t i = 0; i < analyses.size(); ++i) {
    out += i == 0 ? '*' : '&';
    out += pov;
    out += analyses[i];
    out += ')';
  }
  return out;
}

int store(PrPodatkiBesedila& output, const std::string& s) { return output.AddString(s.c_str()); }

}  // namespace analysis_string
