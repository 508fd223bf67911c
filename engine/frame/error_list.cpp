/*
 * Collects the findings of one text. Reset() prepares the storage and must succeed before
 * AddError() stores anything; AddError() then filters a finding by level, switch and span, drops
 * repeats, adjusts the suggestion and appends the result. Suggestions live in one character pool
 * of fixed size and an error refers to its own by offset, where 0 stands for none; the error array
 * grows by steps instead. AddError() returns nothing: findings switched off or lost to lack of
 * room show only in counters.
 */
#include "engine/frame/error_list.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "engine/frame/error_catalogue.hpp"
#include "engine/frame/error_kind.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "vantil/strings.hpp"

namespace {

using D = PrPodatkiBesedila;

// One token's text in the block.
struct token_text {
  // Points into the block's text, so it has no terminator of its own and `length` must be used.
  const char* p;
  int length;
};

token_text token_at(const D& data, const char* text, int t) {
  return {text + data.token(D::token_start)[t], data.token(D::token_length)[t]};
}

bool is_gk(char c) { return c == 'g' || c == 'G' || c == 'k' || c == 'K'; }
bool begins_with_letter(const char* s) { return IsLowerLetter(s) || IsCapitalLetter(s); }

bool same_suggestion(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

// The start of the last character of a token.
const char* last_char(token_text t) {
  const char* last = t.p;
  for (int at = 0; at < t.length;) {
    last = t.p + at;
    const int n = CharLength(t.p + at);
    if (n <= 0) break;
    at += n;
  }
  return last;
}

// The preposition that fits before suggestion s in place of p over the span's text, or p.
char rechosen_preposition(char p, const char* s, const char* span) {
  // Each change needs both words: the suggestion must call for the other letter and the old word
  // must not. So "k" before "mami" becomes "h" for "gospe", but a letter that did not fit the old
  // word either is left alone. h and s also need a suggestion that begins with a letter, so "5"
  // changes nothing.
  switch (p) {
    case 'k':
    case 'K':
      if (is_gk(s[0]) && !is_gk(span[0])) return p == 'k' ? 'h' : 'H';
      break;
    case 'h':
    case 'H':
      if (begins_with_letter(s) && !is_gk(s[0]) && is_gk(span[0])) return p == 'h' ? 'k' : 'K';
      break;
    case 's':
    case 'S':
      if (begins_with_letter(s) && !IsVoiceless(s) && IsVoiceless(span))
        return p == 's' ? 'z' : 'Z';
      break;
    case 'z':
    case 'Z':
      if (IsVoiceless(s) && !IsVoiceless(span)) return p == 'z' ? 's' : 'S';
      break;
    default:
      break;
  }
  return p;
}

}  // namespace

PrStageResult PrNapakeBesedila::Reset(int language_index, int sentences) {
  // Set again only at the end, so after a failed allocation AddError() ignores every call.
  usable_ = false;
  if (pool_.size() != static_cast<std::size_t>(pool_capacity)) {
    try {
      std::vector<char>(pool_capacity).swap(pool_);
    } catch (const std::bad_alloc&) {
      return stage_result::out_of_memory;
    }
  } else {
    std::fill(pool_.begin(), pool_.end(), 0);
  }
  // Byte 0 stays unused, so that a real suggestion never has offset 0.
  pool_used_ = 1;

  try {
    const auto n = static_cast<std::size_t>(std::max(sentences, 0));
    if (sentence_first_.size() != n) {
      sentence_first_.assign(n, 0);
      sentence_errors_.assign(n, 0);
    }
    sentence_count = 0;
    // A list that grew for an earlier text goes back to one step; the swap frees the larger
    // storage.
    if (errors_.size() != static_cast<std::size_t>(error_step))
      std::vector<error>(error_step).swap(errors_);
  } catch (const std::bad_alloc&) {
    return stage_result::out_of_memory;
  }
  error_count_ = 0;
  suppressed_.fill(0);
  dropped_for_room_ = 0;
  language = language_index;
  usable_ = true;
  return stage_result::success;
}

// AddError() never resizes the pool, so the pointer holds until the next Reset().
const char* PrNapakeBesedila::suggestion(int i) const {
  const std::int32_t offset = at(i).suggestion;
  return offset > 0 ? pool_.data() + offset : nullptr;
}

void PrNapakeBesedila::AddError(int kind, int level, int first, int count, int change,
                                const char* suggestion, const lxt::engine_settings& settings,
                                const char* text, const PrPodatkiBesedila& data) {
  if (!usable_) return;
  // 1. Unknown kinds and findings below the request's level.
  if (kind < 0 || kind >= static_cast<int>(lxt::error_kind_count) || level < settings.min_level)
    return;
  const auto k = static_cast<std::size_t>(kind);
  using Kind = ErrorKind;
  using Change = ErrorChangeType;
  const auto named = static_cast<Kind>(kind);
  // A number with no enumerator, such as 18, matches none of the branches below and is stored as
  // it came.
  const auto type = static_cast<Change>(change);

  // 2. Switched off or not supported: only counted.
  if (settings.kind_switch[k] != lxt::kind_on) {
    const auto category = static_cast<std::size_t>(ErrorKindCategories[k]);
    if (category < suppressed_total) ++suppressed_[category];
    ++suppressed_[suppressed_total];
    return;
  }

  // 3. The span must be at least one token of the block.
  if (first < 0 || count < 1 || first > data.token_count - count) return;

  // A view of the stored errors for the searches below; growing the array in step 8 invalidates
  // it.
  const auto errors =
      std::span<const error>(errors_.data(), static_cast<std::size_t>(error_count_));
  // The lambdas see the span after the preposition step.
  auto same_span = [&](const error& e) { return e.first_token == first && e.token_count == count; };
  auto stored = [&](const error& e) -> const char* {
    return e.suggestion > 0 ? pool_.data() + e.suggestion : nullptr;
  };

  // 4. Kinds recorded once per span (kind 5 also gives way to kind 85).
  if (named == Kind::mogoce_manjka_vejica || named == Kind::napacna_oblika_clena ||
      named == Kind::najbrz_napacen_dan_v_tednu || named == Kind::morda_napacen_dan_v_tednu) {
    // The order matters: kind 5 is dropped when 85 is already there, but a later 85 is added
    // beside a 5.
    for (const error& e : errors)
      if (same_span(e) &&
          (e.kind == kind || (named == Kind::mogoce_manjka_vejica &&
                              e.kind == KindNumber(Kind::morda_manjka_vejica_med_stavkoma))))
        return;
  }

  // 5. A one-letter preposition before a replaced word follows the replacement's sound.
  std::string with_preposition;
  if (type == Change::replace && suggestion && first > 0 && language == 0 && text &&
      data.token(D::token_length)[first - 1] == 1 &&
      std::strlen(suggestion) <= static_cast<std::size_t>(preposition_suggestion_limit)) {
    const char p = text[data.token(D::token_start)[first - 1]];
    const char q = rechosen_preposition(p, suggestion, token_at(data, text, first).p);
    if (q != p) {
      // With "k" at token 4 and "mami" at token 5, the suggestion "gospe" becomes "h gospe" over
      // tokens 4 and 5. The string is declared outside the block because `suggestion` points into
      // it until step 9.
      with_preposition = std::string(1, q) + ' ' + suggestion;
      suggestion = with_preposition.c_str();
      --first;
      ++count;
    }
  }

  // 6. A replacement equal to the span's text changes nothing; a comma suggestion is
  //    recorded once per span.
  if (type == Change::replace && text && suggestion) {
    // The span runs from the first token's start to the last one's end, gaps included: tokens at
    // 10 with length 3 and 14 with length 4 give 8 bytes. A negative difference would turn into a
    // huge unsigned length, hence the floor of 0.
    const int begin = data.token(D::token_start)[first];
    const token_text last = token_at(data, text, first + count - 1);
    const auto span_length = static_cast<std::size_t>(
        std::max<std::ptrdiff_t>(last.p + last.length - (text + begin), 0));
    if (std::strlen(suggestion) == span_length &&
        std::memcmp(suggestion, text + begin, span_length) == 0)
      return;
  } else if (type == Change::comma_before) {
    for (const error& e : errors)
      if (same_span(e) && e.change_type == ChangeNumber(Change::comma_before) &&
          same_suggestion(stored(e), suggestion))
        return;
  }

  // 7. The AI comparison's findings repeat neither each other nor a case finding.
  if (named == Kind::popravek_ui && error_count_ > 0) {
    for (const error& e : errors) {
      if (!same_span(e)) continue;
      const char* other = stored(e);
      if (e.change_type == change) {
        if (!other && !suggestion) return;
        if (other && suggestion && StrICmpLocale(other, suggestion, settings.locale) == 0) return;
      }
      const auto stored_type = static_cast<Change>(e.change_type);
      // A case finding without suggestion already covers this: with "capitalise" stored on
      // "ljubljana", the replacement "Ljubljana" is dropped.
      if (type == Change::replace && !other && suggestion && text &&
          (stored_type == Change::upper || stored_type == Change::capitalise ||
           stored_type == Change::lower_initial)) {
        const token_text t = token_at(data, text, first);
        if (vantil::strnicmp_ascii(suggestion, t.p, static_cast<std::size_t>(t.length)) == 0)
          return;
      }
    }
  }

  // 8. Room for one more error.
  if (error_count_ >= error_capacity()) {
    try {
      // A failed resize leaves the stored errors as they were, so only this finding is lost.
      errors_.resize(errors_.size() + error_step);
    } catch (const std::bad_alloc&) {
      ++dropped_for_room_;
      return;
    }
  }

  // 9. The suggestion goes into the pool, without a leading "=".
  std::int32_t offset = 0;
  if (suggestion) {
    if (suggestion[0] == '=') ++suggestion;
    const std::size_t length = std::strlen(suggestion);
    // Checked before anything is written, so a suggestion that does not fit leaves the pool as it
    // was and its error is not stored.
    if (length + static_cast<std::size_t>(pool_used_) + 1 >= pool_.size()) {
      ++dropped_for_room_;
      return;
    }
    offset = pool_used_;
    std::memcpy(pool_.data() + offset, suggestion, length + 1);
    pool_used_ += static_cast<int>(length) + 1;
  }

  // 10. A replacement takes the case of the span.
  if (type == Change::replace && named != Kind::popravek_ui && text && offset > 0) {
    char* s = pool_.data() + offset;
    const token_text t = token_at(data, text, first);
    const bool ok_after_word = language == 0 && count == 1 && t.length == 2 && t.p[0] == 'O' &&
                               t.p[1] == 'K' && first > 0 &&
                               IsLowerLetter(last_char(token_at(data, text, first - 1)));
    if (ok_after_word) {
      // "OK" inside a sentence is a word, not an abbreviation in capitals.
    } else if (t.length >= 2 && CountIfAllCapitals(t.p, t.length) > 0 && (count == 1 || [&] {
                 // For several tokens the first and the last decide; those between are not looked
                 // at.
                 const token_text last = token_at(data, text, first + count - 1);
                 return CountIfAllCapitals(last.p, last.length) > 0;
               }())) {
      // Only the part before a hyphen is put in capitals: "tv-ja" passes 2, and a word without
      // hyphen passes -1.
      const char* dash = std::strchr(s, '-');
      UppercaseWord(s, dash ? static_cast<int>(dash - s) : -1);
    } else if (IsCapitalLetter(t.p)) {
      // Past the first token a capital may belong to the word itself: for "Mariboru" the
      // suggestion "v Mariboru" keeps its small v. At token 0 it is raised.
      const bool keep =
          first != 0 &&
          ((s[0] && s[1] == ' ' && s[2] == t.p[0]) ||
           (named == Kind::ime_podjetja_kot_levi_neujemalni_prilastek && t.length > 1));
      if (!keep) CapitaliseFirst(s);
    }
  }

  // 11. Append.
  errors_[static_cast<std::size_t>(error_count_++)] = {kind, level, first, count, change, offset};
}
