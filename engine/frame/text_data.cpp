/*
 * Stores the analysis of one text block in parallel arrays that grow in steps, with strings in one
 * byte pool, and turns it into a query text. Reset comes first and sets the starting sizes; a
 * producer then fills the element at index count and commits it with an Add call, which makes room
 * for the next one before it raises the count. Records keep pool offsets and reading indexes
 * instead of pointers, so they survive growth. WriteText only reads the data: it joins words with
 * lemmas looked up in the collection, through a writer that cuts at the buffer's end.
 */
#include "engine/frame/text_data.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <cctype>
#include <string>
#include <string_view>

#include "engine/lexicon/collection/collection.hpp"

template <std::size_t N, bool HasFlags>
bool PrPodatkiBesedila::level<N, HasFlags>::resize(int n) {
  const auto size = static_cast<std::size_t>(n);
  // Reserve everything first so that a failure leaves all arrays at one size. The
  // allocation grows geometrically, so growing in fixed steps stays linear overall.
  auto grown = [size](std::size_t have) { return size > have ? std::max(size, have * 2) : size; };
  try {
    // From capacity 2000 a request for 2100 reserves 4000, so the next steps up to 4000 move
    // nothing. When shrinking, the reserve has no effect.
    for (auto& a : ints) a.reserve(grown(a.capacity()));
    if constexpr (HasFlags) flags.reserve(grown(flags.capacity()));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  // The room is already reserved, so these calls do not allocate and the arrays cannot end at
  // different sizes.
  for (auto& a : ints) a.resize(size);
  if constexpr (HasFlags) flags.resize(size);
  return true;
}

template <std::size_t N, bool HasFlags>
bool PrPodatkiBesedila::level<N, HasFlags>::make_room(int count, int limit) {
  // Count 1998 at capacity 2000 still fits; count 1999 would leave no element at index 2000 after
  // the commit, so the level grows to 2100 first.
  if (count + 1 < capacity()) return true;
  // Subtracting from the limit keeps the comparison within int even at the default limit, the
  // largest int.
  if (capacity() > limit - level_step) return false;
  return resize(capacity() + level_step);
}

PrStageResult PrPodatkiBesedila::Reset(int paragraph_capacity, int sentence_capacity,
                                       int token_capacity) {
  // The element at index count must exist, so no level is sized below one element.
  paragraph_capacity = std::max(paragraph_capacity, 1);
  sentence_capacity = std::max(sentence_capacity, 1);
  token_capacity = std::max(token_capacity, 1);
  bool ok = true;

  // A pool that grew for an earlier block is replaced by one of the starting size; swapping,
  // unlike a resize, also gives its memory back. If the allocation fails, the old pool stays.
  if (pool_.size() != pool_initial_size) {
    try {
      std::vector<char>(pool_initial_size).swap(pool_);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (!pool_.empty()) {
    // Offset 0 holds the empty string and is taken from the start, so a record with offset 0 reads
    // as having none.
    pool_[0] = 0;
    pool_used_ = 1;
  }

  // Only readings below the count are released, which spares a walk over all 60000 and leaves the
  // pages of the others untouched. The clamp guards the index, as reading_count is a public field.
  if (readings_.size() == reading_limit) {
    const auto n = static_cast<std::size_t>(std::clamp(reading_count, 0, reading_limit));
    for (std::size_t i = 0; i < n; ++i) readings_[i].more_codes.reset();
  } else {
    try {
      decltype(readings_)(reading_limit).swap(readings_);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  reading_count = 0;

  auto reset_level = [&ok](auto& lvl, int capacity, int& count) {
    if (lvl.capacity() != capacity && !lvl.resize(capacity)) ok = false;
    count = 0;
  };
  reset_level(paragraphs_, paragraph_capacity, paragraph_count);
  for (auto& a : paragraphs_.ints) std::fill(a.begin(), a.end(), 0);
  std::fill(paragraphs_.flags.begin(), paragraphs_.flags.end(), 0);
  reset_level(sentences_, sentence_capacity, sentence_count);
  for (auto& a : sentences_.ints) std::fill(a.begin(), a.end(), 0);
  std::fill(sentences_.flags.begin(), sentences_.flags.end(), 0);
  reset_level(tokens_, token_capacity, token_count);
  // Only type and kind are cleared; the other token fields keep what an earlier block left there,
  // so whoever fills a token writes the ones it needs.
  for (token_field f : {token_type, token_kind})
    std::fill(tokens_.ints[f].begin(), tokens_.ints[f].end(), 0);

  return ok ? stage_result::success : stage_result::out_of_memory;
}

PrStageResult PrPodatkiBesedila::AddParagraph() {
  if (!paragraphs_.make_room(paragraph_count, growth_limit_)) return stage_result::out_of_memory;
  ++paragraph_count;
  return stage_result::success;
}

PrStageResult PrPodatkiBesedila::AddSentence() {
  if (!sentences_.make_room(sentence_count, growth_limit_)) return stage_result::out_of_memory;
  ++sentence_count;
  return stage_result::success;
}

PrStageResult PrPodatkiBesedila::AddToken() {
  if (!tokens_.make_room(token_count, growth_limit_)) return stage_result::out_of_memory;
  ++token_count;
  return stage_result::success;
}

PrStageResult PrPodatkiBesedila::InsertTokens(int after, int count) {
  // The bound on count leaves two growth steps of headroom, so that needed and the rounded-up
  // capacity below stay within int.
  if (after < 0 || after >= token_count || count < 0 ||
      count > std::numeric_limits<int>::max() - 2 * level_step - token_count)
    return -1;
  if (count == 0) return stage_result::success;
  const int needed = token_count + count + 1;  // the element at index count must exist
  if (needed > tokens_.capacity()) {
    // Rounds up to whole steps: capacity 10 and 260 needed give (250 + 99) / 100 = 3 steps, hence
    // 310.
    const int steps = (needed - tokens_.capacity() + level_step - 1) / level_step;
    if (!tokens_.resize(tokens_.capacity() + steps * level_step))
      return stage_result::out_of_memory;
  }
  const auto from = static_cast<std::size_t>(after) + 1;
  const auto end = static_cast<std::size_t>(token_count);
  const auto k = static_cast<std::size_t>(count);
  for (std::size_t f = 0; f < tokens_.ints.size(); ++f) {
    auto& a = tokens_.ints[f];
    // Source and target overlap whenever more tokens move than are inserted, so the copy runs from
    // the back.
    std::copy_backward(a.begin() + from, a.begin() + end, a.begin() + end + k);
    // Text position, type and kind come from the split token; readings come later.
    const std::int32_t fill = f <= token_kind ? a[from - 1] : 0;
    std::fill(a.begin() + from, a.begin() + from + k, fill);
  }
  token_count += count;

  auto& first = sentences_.ints[sentence_first_token];
  auto& size = sentences_.ints[sentence_token_count];
  for (int s = 0; s < sentence_count; ++s) {
    // A sentence starting after the split token shifts; the one holding it gets longer. With
    // sentences of tokens 0-2 and 3-4, two tokens after token 1 give 0-4 and 5-6. Paragraphs refer
    // to sentences and need no change.
    if (first[s] > after)
      first[s] += count;
    else if (after < first[s] + size[s])
      size[s] += count;
  }
  return stage_result::success;
}

int PrPodatkiBesedila::AddString(const char* text) {
  if (!text) return -1;
  const std::size_t length = std::strlen(text);
  const std::size_t used = static_cast<std::size_t>(pool_used_);
  if (length > static_cast<std::size_t>(std::numeric_limits<int>::max()) - used - 10001) return -1;
  if (length + used + 1 >= pool_.size()) {
    try {
      // The extra 10001 bytes let later short strings go in without another move. Growth can move
      // the pool, so pointers from String are valid only until then.
      pool_.resize(pool_.size() + length + 10001);
    } catch (const std::bad_alloc&) {
      return -1;
    }
  }
  std::memcpy(pool_.data() + used, text, length + 1);
  pool_used_ += static_cast<int>(length) + 1;
  return static_cast<int>(used);
}

const char* PrPodatkiBesedila::String(int offset) const {
  if (offset < 0 || offset >= pool_used_ || pool_.empty()) return "";
  return pool_.data() + offset;
}

// The view borrows the arrays, so it goes stale once the token level or the readings are resized,
// and its count does not follow later commits.
PrTokenArrays PrPodatkiBesedila::token_arrays() const {
  PrTokenArrays view;
  view.count = token_count;
  view.start = tokens_.ints[token_start].data();
  view.length = tokens_.ints[token_length].data();
  view.type = tokens_.ints[token_type].data();
  view.reading_count = tokens_.ints[token_reading_count].data();
  view.first_reading = tokens_.ints[token_first_reading].data();
  view.readings = readings_.data();
  return view;
}

namespace {

// Writes into a caller's buffer, always zero-terminated, never past its size.
class query_writer {
 public:
  // The size must be at least 1, as the terminator is written at once.
  query_writer(char* out, int size) : out_(out), size_(size) { out_[0] = 0; }

  int used() const { return used_; }
  int left() const { return size_ - used_; }
  bool empty() const { return used_ == 0; }
  char last() const { return used_ ? out_[used_ - 1] : 0; }

  void put(std::string_view s) {
    // One byte stays back for the zero; text that does not fit is cut without notice.
    const auto n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(size_ - 1 - used_));
    std::memcpy(out_ + used_, s.data(), n);
    used_ += static_cast<int>(n);
    out_[used_] = 0;
  }
  void put(char c) { put(std::string_view(&c, 1)); }
  void cut(int n) {
    used_ = n;
    out_[used_] = 0;
  }

 private:
  char* out_;
  int size_;
  int used_ = 0;
};

bool begins_with_any(const char* msd, std::string_view letters) {
  return msd && msd[0] && letters.find(msd[0]) != std::string_view::npos;
}

bool is_function_word(const char* msd) {
  return begins_with_any(msd, "DLVZ") || (msd && msd[0] == 'G' && msd[1] == 'v');
}

// The lemma as the query writes it: accented vowels as their plain letters, cut at a
// space or at a homonym number ("'" or ";" before a digit).
std::string plain_lemma(const char* lemma) {
  std::string out;
  for (const char* p = lemma; *p && *p != ' ';) {
    // The semicolon that ends an entity is never tested here, because the entity branch moves p
    // past it. In "caf", an eacute entity and ";2", the loop stops at the second semicolon and
    // gives "cafe".
    if ((*p == '\'' || *p == ';') && p[1] >= '0' && p[1] <= '9') break;
    if (*p == '&') {
      const char* end = std::strchr(p, ';');
      if (!end) {
        out += p;
        break;
      }
      const std::string_view name(p + 1, static_cast<std::size_t>(end - p - 1));
      // The name must be one letter plus an accent name: "Agrave" gives A, while "scaron" and an
      // accented c stay entities.
      const bool accent =
          name.size() > 1 && name[0] != 'c' && name[0] != 'C' &&
          std::isalpha(static_cast<unsigned char>(name[0])) &&
          (name.substr(1) == "acute" || name.substr(1) == "grave" || name.substr(1) == "circ");
      if (accent)
        out += name[0];
      else
        out.append(p, static_cast<std::size_t>(end - p + 1));
      p = end + 1;
      continue;
    }
    out += *p++;
  }
  return out;
}

// The lemmas a query leaves out: being, knowing and telling, by collection language.
bool is_omitted_lemma(int language, std::string_view lemma) {
  static constexpr std::array<std::array<std::string_view, 3>, 3> omitted = {{
      {"biti", "vedeti", "povedati"},
      {"sein", "wissen", "sagen"},
      {"be", "know", "tell"},
  }};
  if (language < 0 || language >= static_cast<int>(omitted.size())) return false;
  const auto& list = omitted[static_cast<std::size_t>(language)];
  return std::find(list.begin(), list.end(), lemma) != list.end();
}

const char* msd_text(PrZbirka0& collection, lxt::msd_code msd) {
  return collection.MsdString(msd & lxt::msd_offset_mask);
}

}  // namespace

int PrPodatkiBesedila::WriteText(const char* text, const PrPodatkiBesedila* second,
                                 PrZbirka0* collection, char* out, int size,
                                 int omit_function_words, int add_alternatives) {
  if (!out || size <= 0) return 0;
  // Created before the other checks, as its constructor empties the buffer; each early return
  // below then leaves a valid string.
  query_writer w(out, size);
  if (size < query_reserve || token_count <= 0 || !text || !collection) return 0;
  const int language = collection->language();
  const auto& start = tokens_.ints[token_start];
  const auto& length = tokens_.ints[token_length];
  const auto& type = tokens_.ints[token_type];
  const auto& count = tokens_.ints[token_reading_count];
  const auto& first = tokens_.ints[token_first_reading];

  for (int t = 0; t < token_count && w.left() >= query_reserve; ++t) {
    if (type[t] != 0) continue;
    const PrReading* r = count[t] > 0 ? &readings_[static_cast<std::size_t>(first[t])] : nullptr;
    // A word without a reading, or with entry 0, cannot be judged and stays in the text.
    if (omit_function_words && r && r->entry != 0 &&
        is_function_word(msd_text(*collection, r->msd)))
      continue;
    if (!w.empty() && w.last() != ' ') w.put(' ');
    w.put(std::string_view(text + start[t], static_cast<std::size_t>(length[t])));
    if (!r || r->entry == 0) continue;

    std::int32_t entry = r->entry;
    PrFrame frame;
    // Lets another reading of the same word supply the lemma. The first related lemma that one of
    // the token's readings has wins, in the order of the related list, not of the readings.
    if (entry > 0 && collection->FormFrames(entry, &frame) >= 0) {
      const std::int32_t lemma = collection->LemmaCode(static_cast<std::int32_t>(frame.lemmaCode));
      std::array<std::uint32_t, 10> related{};
      std::array<std::uint32_t, 10> unused{};
      const int n = lemma != 0 ? collection->LemmaPairs(lemma, related.data(), unused.data()) : 0;
      bool found = false;
      for (int i = 0; i < std::min(n, 10) && !found; ++i) {
        for (int j = 0; j < count[t] && !found; ++j) {
          const PrReading& other = readings_[static_cast<std::size_t>(first[t] + j)];
          if (static_cast<std::uint32_t>(collection->LemmaCode(other.entry)) ==
              related[static_cast<std::size_t>(i)]) {
            entry = other.entry;
            found = true;
          }
        }
      }
    }
    const char* lemma_text = collection->LemmaOf(entry, nullptr, 0, 0);
    if (!lemma_text) continue;
    const std::string lemma = plain_lemma(lemma_text);
    if (is_omitted_lemma(language, lemma)) continue;
    w.put('#');
    w.put(lemma);
  }

  if (!add_alternatives || !second) return 0;
  // The bracket is opened on trial and cut away again when no alternative follows.
  const int before = w.used();
  w.put(" (");
  bool any = false;
  const auto& count2 = second->tokens_.ints[token_reading_count];
  const auto& first2 = second->tokens_.ints[token_first_reading];
  for (int t = 0; t < second->token_count;) {
    if (count2[t] <= 0) {
      ++t;
      continue;
    }
    const PrReading& r = second->readings_[static_cast<std::size_t>(first2[t])];
    // Advancing before the filters skips covered tokens even when the reading is rejected, and the
    // minimum of 1 keeps the loop moving for a span of 0.
    t += std::max(r.span, 1);  // the tokens a multi-word reading covers
    if (r.entry == 0 || r.codes[0] == 0 || begins_with_any(msd_text(*collection, r.msd), "DGLVZ"))
      continue;
    const std::int32_t own = collection->LemmaCode(r.entry);
    std::array<std::uint32_t, 50> alternatives{};
    const int n = collection->LexemeCodes(r.codes[0], alternatives.data(), 50);
    for (int i = 0; i < std::min(n, 50); ++i) {
      const auto code = static_cast<std::int32_t>(alternatives[static_cast<std::size_t>(i)]);
      if (code == own) continue;
      const char* form = collection->LemmaForm(code, "*", nullptr, 0);
      if (!form || !*form) continue;
      if (any) w.put(' ');
      const bool quoted = std::strchr(form, ' ') != nullptr;
      if (quoted) w.put('"');
      w.put(form);
      if (quoted) w.put('"');
      any = true;
    }
  }
  if (any)
    w.put(")^0.8");
  else
    w.cut(before);
  return 0;
}
