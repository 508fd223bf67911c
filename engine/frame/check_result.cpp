/*
 * Gathers the working sets of single blocks into one flat result whose records refer to each other
 * by index. append_block adds a block after remap_positions has run on it, merge and merge_all
 * join finished results, and both shift the incoming indices by the number of records already
 * there. The consistency text names tokens by number and is shifted alike. remap_offsets and then
 * export_text come last, because export_text replaces those token numbers with text offsets that a
 * later merge would shift wrongly.
 */
#include "engine/frame/check_result.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/frame/block_data.hpp"
#include "engine/frame/worker_pool.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/msd.hpp"
#include "vantil/sgml.hpp"

namespace lxt {

namespace {

using D = PrPodatkiBesedila;

// Without this a negative value would wrap to a huge index.
std::uint64_t to_index(std::int64_t v) { return v < 0 ? 0 : static_cast<std::uint64_t>(v); }

// Room for `more` elements. Growing to at least twice the capacity keeps a result that is
// appended to block by block (or merged text by text) linear; reserving the exact sum each
// time would copy the whole result again for every block.
template <class V>
void reserve_more(V& v, std::size_t more) {
  const std::size_t needed = v.size() + more;
  if (needed > v.capacity()) v.reserve(std::max(needed, 2 * v.capacity()));
}

// Room for a rewritten text whose numbers may grow: a sixteenth more.
void reserve_rewrite(std::string& s, std::size_t more) { reserve_more(s, more + more / 16); }

// The longest 64-bit value takes 20 characters, sign included, so to_chars cannot run out of room.
// It writes no terminator, hence the append by range.
void append_number(std::string& out, std::int64_t v) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, v);
  out.append(digits, r.ptr);
}

void append_number(std::string& out, std::uint64_t v) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, v);
  out.append(digits, r.ptr);
}

// A signed decimal number at the start of `text` (0 when there is none); `used` gets its
// length.
std::int64_t parse_number(std::string_view text, std::size_t& used) {
  std::int64_t v = 0;
  const char* first = text.data();
  // from_chars accepts a minus sign but no plus, so a plus is skipped by hand and still counted in
  // used.
  if (!text.empty() && text[0] == '+') ++first;
  const auto r = std::from_chars(first, text.data() + text.size(), v);
  used = r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - text.data()) : 0;
  return r.ec == std::errc() ? v : 0;
}

// Position after the n-th tab of a line, or npos when the line has fewer.
std::size_t after_tab(std::string_view line, int n) {
  // For "1\t2\t3" and n = 2 the result is 4, where "3" begins. After a tab that ends the line it
  // is the line's length, which substr still accepts.
  std::size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    pos = line.find('\t', pos);
    if (pos == std::string_view::npos) return pos;
    ++pos;
  }
  return pos;
}

template <class Line>
void for_each_line(std::string_view text, Line&& line) {
  // A text that ends in a line feed yields no empty last line, and a last line without one is
  // still passed on.
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    line(text.substr(0, lf));
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
}

constexpr char marker_letter(const char* msd) {
  // Looks at the letters before the marker one by one, so that a shorter string is not read past
  // its terminator.
  for (std::size_t i = 0; i < msd_marker; ++i) {
    if (msd[i] == 0) return 0;
  }
  return msd[msd_marker];
}

}  // namespace

// Packs the type of an STA sentence into one number: a base from the letter at position 12 and the
// subtype from the letter at 16, shifted above it. With 'p' and 'v' there, the base 19 and the
// subtype 2 << 5 = 64 give 83.
int sentence_flags(const char* s) {
  if (s == nullptr || *s == 0) return sentence_not_analysed;
  const std::string_view text(s);
  // Has to precede the STA test, which would report such a sentence as merely analysed.
  if (text.starts_with("*(-POV:(-STC")) return sentence_compound;
  if (text.size() < 12 || !text.starts_with("*(-POV:(") || (text[8] != '-' && text[8] != '=') ||
      text.substr(9, 3) != "STA") {
    return sentence_analysed;
  }
  // Stays 1 for an STA node whose first letter is not listed or is absent.
  int value = 1;
  switch (text.size() > 12 ? text[12] : 0) {
    case 'a':
      value = 13;
      break;
    case 'd':
      value = 23;
      break;
    case 'g':
      value = 5;
      break;
    case 'j':
      value = 9;
      break;
    case 'l':
      value = 11;
      break;
    case 'o':
      value = 17;
      break;
    case 'p':
      value = 19;
      break;
    case 'r':
      value = 21;
      break;
    case 'v':
      value = 7;
      break;
    default:
      break;
  }
  static constexpr std::string_view subtype = "pvgzokb";
  const std::size_t k = text.size() > 16 ? subtype.find(text[16]) : std::string_view::npos;
  // The base values are all below 32, so the subtype, 1 to 7 from bit 5 up, never overlaps them.
  if (k != std::string_view::npos) value |= static_cast<int>(k + 1) << 5;
  return value;
}

// The indices in a block count from 0, so each is moved past what the result already holds. Token
// positions are taken as caller offsets relative to block_start.
void check_result::append_block(std::uint64_t block_start, const block_data& block,
                                PrZbirka0* collection) {
  const D& a = block.analysed;
  const PrNapakeBesedila& list = block.errors;
  // The bases are read before anything is appended, because the vectors grow in the course of the
  // function.
  const std::uint64_t sentence_base = sentences.size();
  const std::uint64_t token_base = tokens.size();
  const std::uint64_t reading_base = readings.size();
  const std::uint64_t error_base = errors.size();
  const std::uint64_t code_base = codes.size();

  // Paragraphs.
  const auto p_first = a.paragraph(D::paragraph_first_sentence);
  const auto p_count = a.paragraph(D::paragraph_sentence_count);
  reserve_more(paragraphs, static_cast<std::size_t>(a.paragraph_count));
  for (int p = 0; p < a.paragraph_count; ++p) {
    const std::uint64_t first = sentence_base + to_index(p_first[p]);
    paragraphs.push_back({first, first + to_index(p_count[p])});
  }

  // Sentences, with their errors when the checker wrote per-sentence ranges.
  const auto s_first = a.sentence(D::sentence_first_token);
  const auto s_count = a.sentence(D::sentence_token_count);
  const auto s_analysis = a.sentence(D::sentence_analysis);
  const auto e_first = list.sentence_first_error();
  const auto e_count = list.sentence_error_count();
  // Without ranges from the checker, the sentences keep the empty range at error_base set below.
  const bool per_sentence = list.sentence_count != 0 && !e_count.empty();
  reserve_more(sentences, static_cast<std::size_t>(a.sentence_count));
  for (int s = 0; s < a.sentence_count; ++s) {
    const std::uint64_t first = token_base + to_index(s_first[s]);
    sentence r{first, first + to_index(s_count[s]), error_base, error_base,
               sentence_flags(s_analysis[s] != 0 ? a.String(s_analysis[s]) : nullptr)};
    // The error list may cover fewer sentences than the text data, so its count and its array size
    // are both checked.
    const auto i = static_cast<std::size_t>(s);
    if (per_sentence && s < list.sentence_count && i < e_count.size() && e_count[i] != 0) {
      r.first_error = error_base + to_index(e_first[i]);
      r.end_error = r.first_error + to_index(e_count[i]);
    }
    sentences.push_back(r);
  }

  // Errors and their suggestions.
  reserve_more(errors, static_cast<std::size_t>(list.error_count()));
  for (int i = 0; i < list.error_count(); ++i) {
    const auto& e = list.at(i);
    error r{e.kind,
            token_base + to_index(e.first_token),
            0,
            static_cast<std::uint8_t>(e.level),
            e.change_type,
            0};
    r.end_token = r.first_token + to_index(e.token_count);
    if (const char* s = list.suggestion(i)) {
      // The text is stored between two zeros. The leading one makes the first index 1, so 0 in an
      // error record can mean "no suggestion".
      suggestions.push_back(0);
      r.suggestion = suggestions.size();
      vantil::sgml_to_utf16_append(suggestions, s, std::strlen(s));
      suggestions.push_back(0);
    }
    errors.push_back(r);
  }

  for (std::size_t k = 0; k < suppressed.size(); ++k) {
    suppressed[k] += to_index(list.suppressed()[k]);
  }
  append_text(consistency_text, block.consistency_text, token_base);

  // Tokens: positions in the text, reading ranges, and the class.
  const auto t_start = a.token(D::token_start);
  const auto t_length = a.token(D::token_length);
  const auto t_type = a.token(D::token_type);
  const auto t_first = a.token(D::token_first_reading);
  const auto t_count = a.token(D::token_reading_count);
  const auto all_readings = a.readings();
  reserve_more(tokens, static_cast<std::size_t>(a.token_count));
  // A token without readings gets an empty range where the previous token's range ended, so the
  // ranges keep rising: after one ending at 7 it is 7 to 7.
  std::uint64_t previous_end = reading_base;
  for (int t = 0; t < a.token_count; ++t) {
    token r;
    r.start = block_start + to_index(t_start[t]);
    r.end = r.start + to_index(t_length[t]);
    if (t_count[t] > 0) {
      r.first_reading = reading_base + to_index(t_first[t]);
      r.end_reading = r.first_reading + to_index(t_count[t]);
    } else {
      r.first_reading = r.end_reading = previous_end;
    }
    previous_end = r.end_reading;
    r.token_class = t_type[t] == 0 ? token_guessed_word : token_not_word;
    tokens.push_back(r);
  }
  // A second pass, because a reading can span several tokens and change the class of later ones,
  // which must already be in the result.
  for (int t = 0; t < a.token_count; ++t) {
    if (t_type[t] != 0) continue;
    for (int k = 0; k < t_count[t]; ++k) {
      const auto index = static_cast<std::size_t>(t_first[t] + k);
      // Ends the readings of this token at the first index outside the array; a negative start
      // gives none.
      if (t_first[t] < 0 || index >= all_readings.size()) break;
      const PrReading& reading_of = all_readings[index];
      // The flag is masked off for the lookup only, so a switched-off reading counts towards the
      // class as well, and it is stored with the flag further down.
      const char* msd = msd_string(collection, reading_of.msd & ~msd_switched_off);
      if (marker_letter(msd) == 'x') continue;
      const std::uint64_t span = to_index(reading_of.span);
      for (std::uint64_t j = 0; j < span && token_base + t + j < tokens.size(); ++j) {
        // One reading whose marker letter is not 'x' is enough to clear this bit, for each token
        // it covers up to the end of the result.
        tokens[token_base + t + j].token_class &= ~2;
      }
    }
  }

  // Readings and their codes.
  const auto n_readings = static_cast<std::size_t>(std::max(a.reading_count, 0));
  reserve_more(readings, n_readings);
  // Code ranges are handed out here before the codes exist. The loop after this one appends the
  // codes in the same order and under the same bounds, so the ranges fit; a change to one loop
  // needs the same change in the other.
  std::uint64_t next_code = code_base;
  for (std::size_t i = 0; i < n_readings && i < all_readings.size(); ++i) {
    const PrReading& r = all_readings[i];
    const std::uint64_t n = r.code_count();
    readings.push_back({r.entry, r.msd, to_index(r.span), next_code, next_code + n});
    next_code += n;
  }
  reserve_more(codes, static_cast<std::size_t>(next_code - code_base));
  for (std::size_t i = 0; i < n_readings && i < all_readings.size(); ++i) {
    const PrReading& r = all_readings[i];
    for (std::size_t k = 0; k < r.code_count(); ++k)
      codes.push_back(static_cast<std::int32_t>(r.code(k)));
  }
}

// Adds base to the number after the second tab: with base 10, "1\t2\t3\t4\tx" becomes
// "1\t2\t13\t4\tx". Lines with fewer than two tabs are copied unchanged.
void check_result::append_text(std::string& target, std::string_view source, std::uint64_t base) {
  // Nothing to shift, so the text goes over in one piece, whether or not it ends in a line feed;
  // the path below ends each line with one.
  if (base == 0) {
    target.append(source);
    return;
  }
  reserve_rewrite(target, source.size());
  for_each_line(source, [&](std::string_view line) {
    const std::size_t word = after_tab(line, 2);
    if (word == std::string_view::npos) {
      target.append(line);
    } else {
      std::size_t used = 0;
      const std::int64_t w = parse_number(line.substr(word), used);
      target.append(line.substr(0, word));
      append_number(target, w + static_cast<std::int64_t>(base));
      target.append(line.substr(word + used));
    }
    target.push_back('\n');
  });
}

namespace {

// Below this many tokens results are merged on the caller's thread alone.
constexpr std::uint64_t parallel_merge_tokens = 1 << 14;

// Where one result's records go in a merged result: the sizes of everything before it.
struct merge_bases {
  // Serves both as the sizes of a result and as the place where its records start. sizes_of fills
  // it by position, so the order of the fields matters.
  std::uint64_t paragraphs = 0, sentences = 0, tokens = 0, readings = 0, codes = 0, errors = 0,
                suggestions = 0;
};

merge_bases sizes_of(const check_result& r) {
  return {r.paragraphs.size(), r.sentences.size(), r.tokens.size(),     r.readings.size(),
          r.codes.size(),      r.errors.size(),    r.suggestions.size()};
}

merge_bases operator+(merge_bases a, const merge_bases& b) {
  a.paragraphs += b.paragraphs;
  a.sentences += b.sentences;
  a.tokens += b.tokens;
  a.readings += b.readings;
  a.codes += b.codes;
  a.errors += b.errors;
  a.suggestions += b.suggestions;
  return a;
}

// Makes room for records up to `end`, growing by doubling when called merge after merge.
void grow_to(check_result& r, const merge_bases& end) {
  auto grow = [](auto& v, std::uint64_t n) {
    // resize alone need not grow by doubling. The end must not lie below the current size, or the
    // unsigned difference wraps.
    reserve_more(v, n - v.size());
    v.resize(n);
  };
  grow(r.paragraphs, end.paragraphs);
  grow(r.sentences, end.sentences);
  grow(r.tokens, end.tokens);
  grow(r.readings, end.readings);
  grow(r.codes, end.codes);
  grow(r.errors, end.errors);
  grow(r.suggestions, end.suggestions);
}

// Copies the records of `from` into room made at `at`, with their indices moved past the
// records before them. Parts placed at distinct bases never touch the same records.
void place(check_result& to, const check_result& from, const merge_bases& at) {
  auto shifted = [](const auto& source, auto& target, std::uint64_t base, auto shift) {
    auto out = target.begin() + static_cast<std::ptrdiff_t>(base);
    // Each element is a copy, so the source result stays as it was.
    for (auto element : source) {
      shift(element);
      *out++ = element;
    }
  };
  shifted(from.paragraphs, to.paragraphs, at.paragraphs, [&](check_result::paragraph& p) {
    p.first_sentence += at.sentences;
    p.end_sentence += at.sentences;
  });
  shifted(from.sentences, to.sentences, at.sentences, [&](check_result::sentence& s) {
    s.first_token += at.tokens;
    s.end_token += at.tokens;
    s.first_error += at.errors;
    s.end_error += at.errors;
  });
  shifted(from.errors, to.errors, at.errors, [&](check_result::error& e) {
    e.first_token += at.tokens;
    e.end_token += at.tokens;
    // 0 means "no suggestion" and must not be shifted into a valid index.
    if (e.suggestion != 0) e.suggestion += at.suggestions;
  });
  std::copy(from.suggestions.begin(), from.suggestions.end(),
            to.suggestions.begin() + static_cast<std::ptrdiff_t>(at.suggestions));
  shifted(from.tokens, to.tokens, at.tokens, [&](check_result::token& t) {
    t.first_reading += at.readings;
    t.end_reading += at.readings;
  });
  shifted(from.readings, to.readings, at.readings, [&](check_result::reading& r) {
    r.first_code += at.codes;
    r.end_code += at.codes;
  });
  // Codes hold no indices and are copied unshifted, like the suggestion text.
  std::copy(from.codes.begin(), from.codes.end(),
            to.codes.begin() + static_cast<std::ptrdiff_t>(at.codes));
}

// The parts of `from` that are summed or rewritten in order rather than placed.
void add_totals(check_result& to, const check_result& from, std::uint64_t token_base) {
  for (std::size_t k = 0; k < to.suppressed.size(); ++k) to.suppressed[k] += from.suppressed[k];
  // Appends to a string, so parts have to arrive in their order and one at a time.
  check_result::append_text(to.consistency_text, from.consistency_text, token_base);
}

}  // namespace

void check_result::merge(const check_result& other) {
  // Taken before growing, since afterwards the sizes no longer tell where the old records end.
  const merge_bases at = sizes_of(*this);
  grow_to(*this, at + sizes_of(other));
  place(*this, other, at);
  add_totals(*this, other, at.tokens);
}

// Works out the place of each part first, then copies, so that the result is allocated once. Parts
// with 100, 50 and 30 tokens get the token bases 0, 100 and 150, and the end is 180. The pointers
// must not be null.
check_result check_result::merge_all(std::span<const check_result* const> parts,
                                     std::size_t helpers) {
  std::vector<merge_bases> at(parts.size());
  merge_bases end;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    at[i] = end;
    end = end + sizes_of(*parts[i]);
  }
  check_result merged;
  grow_to(merged, end);
  // A short document is copied sooner than a pool thread wakes.
  if (end.tokens < parallel_merge_tokens) helpers = 0;
  // The vectors already have their final size, so no copy moves them while another thread is
  // writing.
  run_in_parallel(parts.size(), helpers, [&](std::size_t i) { place(merged, *parts[i], at[i]); });
  // Kept out of the parallel part because the sums and the text are shared by the parts.
  for (std::size_t i = 0; i < parts.size(); ++i) add_totals(merged, *parts[i], at[i].tokens);
  return merged;
}

// Maps an offset from the second to the first member of the pairs, which must be sorted by second.
// Where several pairs share a second, an odd bias takes the last and an even one the first: with
// {10, 5} and {14, 5}, offset 5 gives 14 or 10.
std::uint64_t map_position(std::uint64_t a, int bias, const offset_pair* map, std::size_t n) {
  if (n == 0 || map == nullptr) return a;
  const offset_pair* end = map + n;
  const offset_pair* first = std::lower_bound(
      map, end, a, [](const offset_pair& p, std::uint64_t v) { return p.second < v; });
  if (first != end && first->second == a) {
    if ((bias & 1) == 0) return first->first;
    const offset_pair* last = std::upper_bound(
        first, end, a, [](std::uint64_t v, const offset_pair& p) { return v < p.second; });
    // At least one pair matched, so last lies beyond first and the step back stays inside the map.
    return (last - 1)->first;
  }
  if (first != map) {
    // The last pair before the offset: with {10, 5} and {14, 5}, offset 7 gives 7 + 14 - 5 = 16.
    const offset_pair& p = *(first - 1);
    return a + p.first - p.second;
  }
  // Before the first pair the offset is kept, but never beyond that pair's first.
  return std::min(map[0].first, a);
}

void check_result::remap_offsets(const offset_pair* map, std::size_t n) {
  if (n == 0) return;
  for (token& t : tokens) {
    // A start takes the last of several equal pairs and an end the first, so a token does not take
    // in the stretch between them.
    t.start = map_position(t.start, 1, map, n);
    t.end = map_position(t.end, 0, map, n);
  }
}

// Replaces the token number and token count of each line with the start and end offsets of those
// tokens: 3 and 4 become the start of token 3 and the end of token 6. It must run once, after
// remap_offsets, since a second run would read offsets as token numbers.
void check_result::export_text() {
  std::string out;
  reserve_rewrite(out, consistency_text.size());
  for_each_line(consistency_text, [&](std::string_view line) {
    if (line.empty()) return;
    const std::size_t word = after_tab(line, 2);
    const std::size_t length_at = after_tab(line, 3);
    // A line without both numbers, or one naming tokens the result does not have, has no
    // place in the text.
    if (word == std::string_view::npos || length_at == std::string_view::npos) return;
    std::size_t used = 0;
    const std::int64_t w = parse_number(line.substr(word), used);
    // This second call leaves in used the length of the count, which the tail of the line below is
    // cut by.
    const std::int64_t l = parse_number(line.substr(length_at), used);
    const std::uint64_t n = tokens.size();
    // The count is compared with what remains after w, which avoids the overflow that adding the
    // two could cause.
    if (w < 0 || l < 0 || static_cast<std::uint64_t>(w) >= n ||
        static_cast<std::uint64_t>(l) > n - static_cast<std::uint64_t>(w)) {
      return;
    }
    const auto first = static_cast<std::size_t>(w);
    out.append(line.substr(0, word));
    append_number(out, tokens[first].start);
    out.push_back('\t');
    // A count of 0 gives an empty range at the token's start; the general form would look at the
    // token before it.
    append_number(
        out, l == 0 ? tokens[first].start : tokens[first + static_cast<std::size_t>(l) - 1].end);
    out.append(line.substr(length_at + used));
    out.push_back('\n');
  });
  // Assigned only now, because the lines above are views into the old text.
  consistency_text = std::move(out);
}

}  // namespace lxt
