/*
 * Collects records of competing word forms in growing lists and turns them into tab-separated
 * lines or JSON. Add puts one value into each of five parallel arrays, while texts go to a shared
 * character pool and the record keeps only an offset, with 0 meaning no text. AddConsistencyText
 * feeds parsed lines through the same Add, so a list written by WriteConsistencyText can be
 * rebuilt. WriteVariantsJson picks groups by the per-kind counters and gets the samples from
 * WriteSamplesJson. SameVariant stands apart from the lists and compares two sample groups by key,
 * label and word distance.
 */
#include "engine/frame/text_differences.hpp"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/frame/sgml_chars.hpp"
#include "vantil/json/escape.hpp"

namespace {

constexpr std::size_t pool_step = 500;
constexpr std::size_t record_step = 100;

template <class Int>
void append_number(std::string& out, Int value) {
  // The longest 64-bit value takes 20 characters, so the buffer always suffices. to_chars writes
  // no terminating zero, hence the append by range.
  char buf[24];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, result.ptr);
}

// The number fields of a consistency line read as strtoul (paragraph) and atoi (the others)
// read them; out-of-range values are clamped instead of being undefined.
std::uint32_t read_unsigned(std::string_view field) {
  const std::string s(field);
  return static_cast<std::uint32_t>(std::strtoul(s.c_str(), nullptr, 10));
}

int read_int(std::string_view field) {
  // The copy supplies the terminating zero strtol needs. A field without leading digits reads as
  // 0.
  const std::string s(field);
  const long value = std::strtol(s.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

// The pool starts filled with zeros and pool_used_ starts at 1, which leaves the byte at offset 0
// as the permanent empty text.
PrRazlikeBesedila::PrRazlikeBesedila()
    : pool_(pool_step, '\0'),
      paragraphs_(record_step),
      kinds_(record_step),
      words_(record_step),
      lengths_(record_step),
      texts_(record_step) {}

PrRazlikeBesedila::~PrRazlikeBesedila() = default;

// The arrays and the pool keep their size for reuse. The index has to be cleared with the pool,
// since its offsets would otherwise point at bytes that later texts overwrite.
void PrRazlikeBesedila::Reset() {
  count_ = 0;
  pool_used_ = 1;
  pool_index_.clear();
}

// The pointer leads into the pool, so an Add that makes the pool grow can invalidate it.
const char* PrRazlikeBesedila::text(int i) const {
  const int offset = texts_[static_cast<std::size_t>(i)];
  return offset == 0 ? nullptr : pool_.data() + offset;
}

int PrRazlikeBesedila::kind_count(int kind) const {
  return kind >= 0 && kind < variant_kind::count ? kind_count_[static_cast<std::size_t>(kind)] : 0;
}

// Returns the offset of the text in the pool, adding it with a terminating zero if it is new.
// Throws std::bad_alloc when it cannot be stored, which Add turns into -1.
int PrRazlikeBesedila::store_text(std::string_view text) {
  if (text.empty()) return 0;  // the empty text at offset 0
  if (const auto found = pool_index_.find(std::string(text)); found != pool_index_.end()) {
    return found->second;
  }
  // Offsets are ints, so the text and its zero must not push pool_used_ past INT_MAX.
  if (text.size() > static_cast<std::size_t>(INT_MAX - pool_used_ - 1)) throw std::bad_alloc();
  const std::size_t needed = static_cast<std::size_t>(pool_used_) + text.size() + 1;
  // Grow in steps of 500 until the text fits, however long it is.
  std::size_t size = pool_.size();
  while (needed > size) size += pool_step;
  // With 500 bytes used and a text of 1200, needed is 1701 and the size goes from 500 to 2000.
  if (size != pool_.size()) pool_.resize(size, '\0');
  const int offset = pool_used_;
  // The index entry comes before the copy because it can still throw; pool_used_ has not moved by
  // then, so the pool counts as unchanged.
  pool_index_.emplace(std::string(text), offset);
  std::memcpy(pool_.data() + offset, text.data(), text.size());
  pool_[static_cast<std::size_t>(offset) + text.size()] = '\0';
  pool_used_ += static_cast<int>(text.size()) + 1;
  return offset;
}

int PrRazlikeBesedila::Add(std::uint32_t paragraph, int kind, int word, int length,
                           const char* text) {
  // Checked before anything is stored, because the kind later indexes kind_count_.
  if (kind < 0 || kind >= variant_kind::count) return -1;
  try {
    if (count_ == capacity()) {
      // Reserve everything first, so a failure leaves all five arrays as they were.
      const std::size_t grown = words_.size() + record_step;
      paragraphs_.reserve(grown);
      kinds_.reserve(grown);
      words_.reserve(grown);
      lengths_.reserve(grown);
      texts_.reserve(grown);
      // Within the reserved room these resizes allocate nothing, so the arrays cannot end up with
      // different sizes.
      paragraphs_.resize(grown);
      kinds_.resize(grown);
      words_.resize(grown);
      lengths_.resize(grown);
      texts_.resize(grown);
    }
    // Storing the text is the last step that can fail. It precedes the writes below, so a failure
    // leaves count_ and the kind counters untouched.
    const int offset = text ? store_text(text) : 0;
    const auto i = static_cast<std::size_t>(count_);
    paragraphs_[i] = paragraph;
    kinds_[i] = kind;
    words_[i] = word;
    lengths_[i] = length;
    texts_[i] = offset;
    ++kind_count_[static_cast<std::size_t>(kind)];
    ++count_;
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

void PrRazlikeBesedila::WriteConsistencyText(std::string& out) const {
  for (int i = 0; i < count_; ++i) {
    // The paragraph is unsigned, the other three signed; all fit a 64-bit int.
    for (const std::int64_t field : {std::int64_t{paragraph(i)}, std::int64_t{kind(i)},
                                     std::int64_t{word(i)}, std::int64_t{length(i)}}) {
      append_number(out, field);
      out += '\t';
    }
    // The tab after the length is already out, so a record without text still has the four tabs
    // that AddConsistencyText requires.
    if (const char* t = text(i)) out += t;
    out += '\n';
  }
}

int PrRazlikeBesedila::AddConsistencyText(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t lf = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::array<std::string_view, 4> fields;
    // Each pass cuts one field off the front of the line. After four tabs the remainder is the
    // text, which may contain further tabs.
    for (std::string_view& field : fields) {
      const std::size_t tab = line.find('\t');
      if (tab == std::string_view::npos) return -1;
      field = line.substr(0, tab);
      line.remove_prefix(tab + 1);
    }
    const std::string rest(line);
    if (Add(read_unsigned(fields[0]), read_int(fields[1]), read_int(fields[2]), read_int(fields[3]),
            rest.empty() ? nullptr : rest.c_str()) < 0) {
      return -1;
    }
  }
  return 0;
}

void PrRazlikeBesedila::WriteSamplesJson(std::string& out, int kind) const {
  out += "\"samples\":[";
  bool first = true;
  for (int i = 0; i < count_; ++i) {
    if (kinds_[static_cast<std::size_t>(i)] != kind) continue;
    if (!first) out += ',';
    first = false;
    out += "{\"paragraph\":";
    append_number(out, paragraph(i));
    out += ",\"word\":";
    append_number(out, word(i));
    out += ",\"length\":";
    append_number(out, length(i));
    if (const char* t = text(i)) {
      out += ",\"change\":\"";
      vantil::json_escape(out, t);
      out += '"';
    }
    out += '}';
  }
  out += ']';
}

void PrRazlikeBesedila::WriteVariantsJson(std::string& out, const char* group, const char* name1,
                                          int kind1, const char* name2, int kind2,
                                          const char* name3, int kind3) const {
  const bool has_third = name3 != nullptr;
  // Counts how many of the variants occur at all. The counters run since construction and are not
  // reduced by Reset, so this does not look at the current list.
  const int present =
      (kind_count(kind1) != 0) + (kind_count(kind2) != 0) + (has_third && kind_count(kind3) != 0);
  if (present == 0) return;
  // Only a preceding object calls for a comma; after an opening "[" none is written.
  if (!out.empty() && out.back() == '}') out += ',';
  out += "{\"type\":\"";
  vantil::json_escape(out, group);
  out += "\",\"warning\":";
  // A text that sticks to one form is consistent; the warning needs at least two forms in use.
  out += present >= 2 ? "true" : "false";
  out += ",\"variant\":[";
  const auto variant = [&](const char* name, int kind) {
    out += "{\"name\":\"";
    vantil::json_escape(out, name);
    out += "\",";
    WriteSamplesJson(out, kind);
    out += '}';
  };
  variant(name1, kind1);
  out += ',';
  variant(name2, kind2);
  if (has_third) {
    out += ',';
    variant(name3, kind3);
  }
  out += "]}";
}

// Word order plays no part, as each word is matched with its nearest counterpart. For {"Ana",
// "miza"} and {"Ana", "mize"}, "Ana" matches at 0 and the other word at 10, so one word changed
// and the result is true.
bool PrRazlikeBesedila::SameVariant(const SampleGroup& a, const SampleGroup& b,
                                    const std::locale& loc) {
  if (a.key == b.key) return a.label != b.label;
  // The group with fewer words is compared word by word with the other; on a tie the
  // second one is.
  const SampleGroup& fewer = a.words.size() < b.words.size() ? a : b;
  const SampleGroup& other = &fewer == &a ? b : a;
  if (fewer.words.empty() || other.words.empty()) return false;
  int changed = 0;
  for (const std::string_view w : fewer.words) {
    // The starting value lies above the limit of 12, so a word with no near counterpart fails the
    // check below.
    int best = 100;
    for (const std::string_view o : other.words) {
      const int d = WordDistance(w.data(), static_cast<int>(w.size()), o.data(),
                                 static_cast<int>(o.size()), loc);
      if (d < best) best = d;
    }
    if (best > 12) return false;
    if (best != 0) ++changed;
  }
  return changed == 1;
}
