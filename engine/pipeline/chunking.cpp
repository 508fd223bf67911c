// Where a block of the caller's text ends.
#include <algorithm>
#include <optional>
#include <vector>

#include "engine/pipeline/chunking.hpp"
#include "vantil/sl_ctype.hpp"

namespace lxt {

namespace {

// The locale's white space on UTF-16 units.
class space_test {
 public:
  explicit space_test(const std::locale& loc)
      : utf16_(std::has_facet<std::ctype<char16_t>>(loc)
                   ? &std::use_facet<std::ctype<char16_t>>(loc)
                   : nullptr),
        wide_(&std::use_facet<std::ctype<wchar_t>>(loc)) {}

  bool operator()(char16_t c) const {
    return utf16_ ? utf16_->is(std::ctype_base::space, c)
                  : wide_->is(std::ctype_base::space, static_cast<wchar_t>(c));
  }

 private:
  const std::ctype<char16_t>* utf16_;
  const std::ctype<wchar_t>* wide_;
};

// The marked spans in order of their start, walked along with the scan.
class span_cursor {
 public:
  span_cursor(const marked_span* spans, std::uint64_t count, std::uint64_t from) {
    for (std::uint64_t i = 0; spans && i < count; ++i)
      if (spans[i].start < spans[i].end && spans[i].end > from)
        spans_.push_back({spans[i].start, spans[i].end});
    std::sort(spans_.begin(), spans_.end());
  }

  // The end of the spans covering pos, or pos when none does. Positions must not decrease.
  std::uint64_t covered_until(std::uint64_t pos) {
    while (next_ < spans_.size() && spans_[next_].first <= pos)
      reach_ = std::max(reach_, spans_[next_++].second);
    return std::max(reach_, pos);
  }

 private:
  std::vector<std::pair<std::uint64_t, std::uint64_t>> spans_;
  std::size_t next_ = 0;
  std::uint64_t reach_ = 0;
};

enum class previous { word, space, sentence_end };

}  // namespace

std::uint64_t find_chunk_end(const chunk_text& source, std::uint64_t start, int mode,
                             const std::locale& loc) {
  const char16_t* text = source.text;
  const std::uint64_t end = source.end;
  if (!text) return start;
  const space_test is_space(loc);
  span_cursor spans(source.marked_spans, source.marked_span_count, start);
  // A block holds at most this many units, unless one marked span alone is longer.
  constexpr std::uint64_t unit_cap = block_unit_limit + 1;

  std::uint64_t consumed = 0;
  int words = 0;
  int sentence_ends = 0;
  int line_feeds = 0;
  previous last = previous::space;
  std::optional<std::uint64_t> after_space;
  std::optional<std::uint64_t> after_sentence_end;

  // Whether taking n more units would pass the unit cap; never at the block's start, so
  // every block makes progress.
  auto over_cap = [&](std::uint64_t n) { return consumed > 0 && consumed + n > unit_cap; };

  std::uint64_t pos = start;
  while (pos < end) {
    if (text[pos] == 0) return pos;
    if (consumed > block_unit_limit || words > block_word_limit ||
        sentence_ends > block_sentence_limit)
      break;

    // A marked span goes whole, up to the text's end.
    const std::uint64_t span_end = spans.covered_until(pos);
    if (span_end > pos) {
      std::uint64_t q = pos;
      while (q < std::min(span_end, end) && text[q] != 0) ++q;
      if (over_cap(q - pos)) break;
      if (last == previous::word) ++words;
      consumed += q - pos;
      pos = q;
      last = previous::word;
      line_feeds = 0;
      continue;
    }

    const char16_t c = text[pos];
    // A token marker goes whole and leaves the class as it was.
    if (const std::size_t m = source.markers ? marker_length(text, pos, end) : 0) {
      if (over_cap(m)) break;
      consumed += m;
      pos += m;
      continue;
    }

    std::uint64_t n = cluster_length(text, pos, end);
    if (over_cap(n)) break;
    // A run of combining marks longer than a block is cut at the cap.
    n = std::min(n, unit_cap);
    if (is_space(c)) {
      if (last == previous::word) ++words;
      last = previous::space;
      if (mode != 2 && c == u'\n') {
        ++line_feeds;
        if (mode == 0 || line_feeds >= 2) {
          pos += n;
          consumed += n;
          // The white space after it belongs to this block, as far as the cap allows.
          while (pos < end && text[pos] != 0 && is_space(text[pos]) && consumed < unit_cap &&
                 spans.covered_until(pos) == pos) {
            ++pos;
            ++consumed;
          }
          return pos;
        }
      }
      after_space = pos + n;
    } else if (c == u'.' || c == u'!' || c == u'?') {
      if (last == previous::word) ++words;
      if (last != previous::sentence_end) ++sentence_ends;
      last = previous::sentence_end;
      after_sentence_end = pos + n;
      line_feeds = 0;
    } else {
      last = previous::word;
      line_feeds = 0;
    }
    pos += n;
    consumed += n;
  }
  if (pos >= end) return pos;
  if (after_sentence_end) return *after_sentence_end;
  if (after_space) return *after_space;
  return pos;
}

}  // namespace lxt
