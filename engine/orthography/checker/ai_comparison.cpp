/*
 * Aligns the words of a checked block with those of a corrected text and turns the differences
 * into findings. The constructor does the preparation once: it cuts the corrected text into
 * tokens, aligns them, gives up when the cost is too high, then tags the text and filters the
 * edits. ReportSentence later looks the remaining edits up by binary search, so edits_ must stay
 * sorted by block token. The token views point into the corrected text itself, which therefore has
 * to outlive the object and end in a NUL.
 */
#include "engine/orthography/checker/ai_comparison.hpp"

#include <algorithm>
#include <cstring>

#include "engine/frame/index.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/lexicon/tagger/tagger.hpp"
#include "engine/orthography/checker/checker.hpp"
#include "engine/tokenizer/tokenizer.hpp"
#include "vantil/strings.hpp"

namespace {

using D = PrPodatkiBesedila;

// How the alignment reached a cell.
enum class Step : std::uint8_t {
  match,
  replace,
  insert,
  remove,
  join_two,
  split_two,
  swap,
  join_three,
  split_three,
  skip,
};

// Costs of the alignment's steps.
constexpr int near_replace_cost = 4, far_replace_cost = 11, short_insert_cost = 5,
              long_insert_cost = 10, remove_cost = 15, edge_cost = 15, join_two_cost = 2,
              split_two_cost = 3, swap_cost = 1, join_three_cost = 3, split_three_cost = 4;
// WordDistance below this is a near spelling.
constexpr int near_distance = 40;

// With the lengths adding up, a matching start and end leave no byte unchecked, so no joined
// string has to be built.
bool joined(std::string_view whole, std::string_view a, std::string_view b) {
  return whole.size() == a.size() + b.size() && whole.starts_with(a) && whole.ends_with(b);
}
bool joined(std::string_view whole, std::string_view a, std::string_view b, std::string_view c) {
  // The middle piece needs its own comparison here, since the prefix and suffix tests cover only
  // the outer two.
  return whole.size() == a.size() + b.size() + c.size() && whole.starts_with(a) &&
         whole.substr(a.size(), b.size()) == b && whole.ends_with(c);
}

// Equal without regard to ASCII letter case, lengths included.
bool same_ascii(std::string_view word, std::string_view literal) {
  return word.size() == literal.size() &&
         vantil::strnicmp_ascii(word.data(), literal.data(), word.size()) == 0;
}

bool one_of(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The suggestion being built; nothing is written past its room.
class Suggestion {
 public:
  // Appends the whole of `part`, or nothing when it would not fit.
  bool add(std::string_view part) {
    // The `>=` keeps one byte for the NUL: of 1024 bytes, 1023 can hold text. A refused part
    // leaves the earlier content as it was.
    if (used_ + part.size() >= buffer_.size()) return false;
    // An empty view may carry a null pointer, which must not reach memcpy.
    if (part.empty()) return true;
    std::memcpy(buffer_.data() + used_, part.data(), part.size());
    used_ += part.size();
    buffer_[used_] = '\0';
    return true;
  }
  // Uses the same bound as add, so a part that fits can be added without looking at the result.
  bool fits(std::string_view part) const { return used_ + part.size() < buffer_.size(); }
  const char* c_str() const { return buffer_.data(); }

 private:
  std::array<char, AiComparison::suggestion_room> buffer_{};
  std::size_t used_ = 0;
};

// The views point into `text` and not into `data`, so they stay valid when the token arrays change
// later.
std::vector<AlignedToken> aligned_tokens(const D& data, const char* text) {
  std::vector<AlignedToken> out(at(std::max(data.token_count, 0)));
  const auto starts = data.token(D::token_start);
  const auto lengths = data.token(D::token_length);
  for (std::size_t k = 0; k < out.size(); ++k) {
    out[k].text = std::string_view(text + starts[k], at(lengths[k]));
    out[k].same_start = k > 0 && starts[k] == starts[k - 1];
  }
  return out;
}

}  // namespace

// The bound per token is 10 up to three tokens, 6 up to six and 4 beyond that. It is not monotonic
// in total: six tokens accept a cost of up to 35, seven only up to 27.
bool AiTextAccepted(int cost, int n) {
  return cost < 4 * n || (n <= 3 && cost < 10 * n) || (n <= 6 && cost < 6 * n);
}

AiAlignment AlignWithAiText(std::span<const AlignedToken> block, std::span<const AlignedToken> ai,
                            const std::locale& loc) {
  AiAlignment out;
  const int n = static_cast<int>(block.size());
  const int m = static_cast<int>(ai.size());
  // Every AI token beyond the block's costs at least 2 (a split in three), and no text that
  // costs 10 per block token is used: such a text is not worth its table.
  if (n == 0 || static_cast<long long>(m) >= 6LL * n) return out;

  const std::size_t width = at(m) + 1;
  // The way back needs the step of every cell, so this table is kept whole at one byte a cell,
  // while the costs need only a few rows.
  std::vector<Step> steps((at(n) + 1) * width, Step::match);
  auto step = [&](int i, int j) -> Step& { return steps[at(i) * width + at(j)]; };
  // Costs of the last four rows: the widest step goes back three.
  std::array<std::vector<int>, 4> rows;
  for (auto& r : rows) r.assign(width, 0);
  // Row i overwrites row i - 4, and rows i - 3 to i have different remainders, so the three rows a
  // step may look back to are still intact.
  auto cost = [&](int i, int j) -> int& { return rows[at(i % 4)][at(j)]; };
  // Cells count words from 1, with row and column 0 standing for the empty prefix; O and A shift
  // to the tokens' 0-based index.
  auto O = [&](int i) { return block[at(i - 1)].text; };
  auto A = [&](int j) { return ai[at(j - 1)].text; };

  for (int j = 1; j <= m; ++j) {
    // Words inserted before the block's first word cost 15 each whatever their length, against 5
    // or 10 elsewhere.
    cost(0, j) = edge_cost * j;
    step(0, j) = Step::insert;
  }
  for (int i = 1; i <= n; ++i) {
    if (i >= 2 && block[at(i - 1)].same_start) {
      // A second cut takes over the costs of the row before it, so it adds nothing to the total.
      // Its steps, column 0 included, are skip, which lets the way back pass through it without an
      // edit.
      rows[at(i % 4)] = rows[at((i - 1) % 4)];
      for (int j = 0; j <= m; ++j) step(i, j) = Step::skip;
      continue;
    }
    cost(i, 0) = edge_cost * i;
    step(i, 0) = Step::remove;
    for (int j = 1; j <= m; ++j) {
      // Equal words take the diagonal at no cost, and no other step is weighed for the cell.
      if (O(i) == A(j)) {
        cost(i, j) = cost(i - 1, j - 1);
        step(i, j) = Step::match;
        continue;
      }
      const int distance = WordDistance(O(i).data(), static_cast<int>(O(i).size()), A(j).data(),
                                        static_cast<int>(A(j).size()), loc);
      int best =
          cost(i - 1, j - 1) + (distance < near_distance ? near_replace_cost : far_replace_cost);
      Step how = Step::replace;
      // Only a strictly lower cost wins, so on a tie the step considered earlier stays, with
      // replace before all others.
      auto consider = [&](int c, Step s) {
        if (c < best) best = c, how = s;
      };
      // The length is in bytes of entity text: "da" or a comma costs 5, while a single letter
      // written as an entity counts as long and costs 10.
      consider(cost(i, j - 1) + (A(j).size() > 2 ? long_insert_cost : short_insert_cost),
               Step::insert);
      consider(cost(i - 1, j) + remove_cost, Step::remove);
      if (i >= 2 && joined(A(j), O(i - 1), O(i)))
        consider(cost(i - 2, j - 1) + join_two_cost, Step::join_two);
      if (j >= 2 && joined(O(i), A(j - 1), A(j)))
        consider(cost(i - 1, j - 2) + split_two_cost, Step::split_two);
      if (i >= 2 && j >= 2 && O(i) == A(j - 1) && O(i - 1) == A(j)) {
        // For "Se bi" against "bi Se" the cell (2, 2) gets 0 + 1 = 1 here, far below two
        // replacements.
        consider(cost(i - 2, j - 2) + swap_cost, Step::swap);
      }
      if (i >= 3 && joined(A(j), O(i - 2), O(i - 1), O(i))) {
        consider(cost(i - 3, j - 1) + join_three_cost, Step::join_three);
      }
      if (j >= 3 && joined(O(i), A(j - 2), A(j - 1), A(j))) {
        consider(cost(i - 1, j - 3) + split_three_cost, Step::split_three);
      }
      cost(i, j) = best;
      step(i, j) = how;
    }
  }
  out.cost = cost(n, m);
  out.done = true;

  // Walks from the last cell back to (0, 0), so the edits come out last first. In row 0 only
  // insert is stored and in column 0 only remove or skip, which keeps both indices from going
  // below zero.
  int i = n, j = m;
  auto add = [&](AiEditType type, int b, int a) { out.edits.push_back({type, b, a}); };
  while (i > 0 || j > 0) {
    switch (step(i, j)) {
      case Step::match:
        --i, --j;
        break;
      case Step::replace:
        add(AiEditType::replace, i - 1, j - 1);
        --i, --j;
        break;
      case Step::insert:
        // An insertion belongs to the word before it. At i == 0 there is none, so it goes to token
        // 0. It counts as appended when no block word follows, or only a second cut of the same
        // word.
        if (i == 0) {
          add(AiEditType::insert, 0, j - 1);
        } else if (i == n || (i + 1 == n && block[at(i)].same_start)) {
          add(AiEditType::append, i - 1, j - 1);
        } else {
          add(AiEditType::insert, i - 1, j - 1);
        }
        --j;
        break;
      case Step::remove:
        // In column 0 no AI word has been reached, so token 0 stands in. For "To je je lepo"
        // against "To je lepo" the cell (2, 1) gives block token 1 and AI token 0.
        add(AiEditType::remove, i - 1, std::max(j, 1) - 1);
        --i;
        break;
      case Step::join_two:
        add(AiEditType::join_two, i - 1, j - 1);
        i -= 2, --j;
        break;
      case Step::split_two:
        add(AiEditType::split_two, i - 1, j - 1);
        --i, j -= 2;
        break;
      case Step::swap:
        add(AiEditType::swap, i - 1, j - 1);
        i -= 2, j -= 2;
        break;
      case Step::join_three:
        add(AiEditType::join_three, i - 1, j - 1);
        i -= 3, --j;
        break;
      case Step::split_three:
        add(AiEditType::split_three, i - 1, j - 1);
        --i, j -= 3;
        break;
      case Step::skip:
        --i;
        break;
    }
  }
  // The edits now run by rising block token, the order ReportSentence searches by.
  std::reverse(out.edits.begin(), out.edits.end());
  return out;
}

AiComparison::AiComparison(const PrPravopisnik1& checker, const CheckBlock& block,
                           const char* ai_text, PrRezalnik* tokenizer, PrOznacevalnik* tagger) {
  if (ai_text == nullptr || tokenizer == nullptr || tagger == nullptr || block.text == nullptr ||
      block.tagged == nullptr || block.analysed == nullptr || block.tagged->token_count < 1) {
    return;
  }
  ai_text_ = ai_text;
  tokenizer->Tokenize(&ai_data_, ai_text, -1, -1, 0, nullptr);
  const std::vector<AlignedToken> ours = aligned_tokens(*block.tagged, block.text);
  std::vector<AlignedToken> theirs = aligned_tokens(ai_data_, ai_text);
  AiAlignment alignment = AlignWithAiText(ours, theirs, checker.Settings().locale);
  // Returning here leaves active_ false, and the text is not tagged for nothing.
  if (!alignment.done || !AiTextAccepted(alignment.cost, static_cast<int>(ours.size()))) return;
  // The tokens must be stored before the filter below runs, because Dropped reads them through
  // AiWord and AiReadings. They keep the cuts from before tagging, which the edits' AI indices
  // refer to.
  ai_tokens_ = std::move(theirs);

  tagger->Tag(&ai_data_, ai_text, nullptr, 0, 1);
  active_ = true;
  edits_ = std::move(alignment.edits);
  // erase_if keeps the order of the remaining edits.
  std::erase_if(edits_, [&](const AiEdit& e) { return Dropped(checker, block, e); });
}

std::string_view AiComparison::BlockWord(const CheckBlock& block, int token) const {
  const D& t = *block.tagged;
  // An index outside the block gives an empty word, so callers may ask for the neighbours of the
  // first or last token.
  if (token < 0 || token >= t.token_count) return {};
  return {block.text + t.token(D::token_start)[at(token)], at(t.token(D::token_length)[at(token)])};
}

std::string_view AiComparison::AiWord(int ai_token) const {
  if (ai_token < 0 || at(ai_token) >= ai_tokens_.size()) return {};
  return ai_tokens_[at(ai_token)].text;
}

std::string_view AiComparison::AiRange(int from, int to) const {
  // There must be at least one AI token, or the clamps get a range that ends before it starts. The
  // result is the AI text as written, with whatever stands between the words.
  const int last = static_cast<int>(ai_tokens_.size()) - 1;
  from = std::clamp(from, 0, last);
  to = std::clamp(to, from, last);
  const char* begin = ai_tokens_[at(from)].text.data();
  const std::string_view end_word = ai_tokens_[at(to)].text;
  const char* end = std::max(end_word.data() + end_word.size(), begin);
  return {begin, static_cast<std::size_t>(end - begin)};
}

namespace {

std::span<const PrReading> readings_of(const D& data, int token) {
  if (token < 0 || token >= data.token_count) return {};
  const int first = data.token(D::token_first_reading)[at(token)];
  const int count = data.token(D::token_reading_count)[at(token)];
  if (first < 0 || count <= 0 || first + count > data.reading_count) return {};
  return data.readings().subspan(at(first), at(count));
}

bool any_active(std::span<const PrReading> readings) {
  return std::any_of(readings.begin(), readings.end(),
                     [](const PrReading& r) { return !r.switched_off(); });
}

// The readings the tagger gave the AI token that starts at `start` with `length` bytes (the
// tagger may have cut tokens, which moves the later ones up).
std::span<const PrReading> ai_readings(const D& ai, std::int32_t start, std::int32_t length) {
  // The binary search relies on starts that do not fall. Several tokens may share a start, so the
  // loop goes through them until the length fits too; a token cut differently by the tagger gives
  // no readings.
  const auto starts = ai.token(D::token_start).first(at(std::max(ai.token_count, 0)));
  auto k = std::lower_bound(starts.begin(), starts.end(), start) - starts.begin();
  for (; k < static_cast<std::ptrdiff_t>(starts.size()) && starts[at(static_cast<int>(k))] == start;
       ++k) {
    if (ai.token(D::token_length)[at(static_cast<int>(k))] == length)
      return readings_of(ai, static_cast<int>(k));
  }
  return {};
}

}  // namespace

std::span<const PrReading> AiComparison::AiReadings(int ai_token) const {
  // The word's distance from the start of the AI text is its token start, which finds it again
  // although the token numbers may have moved. The index is not checked here, unlike in AiWord.
  const std::string_view word = ai_tokens_[at(ai_token)].text;
  return ai_readings(ai_data_, static_cast<std::int32_t>(word.data() - ai_text_),
                     static_cast<std::int32_t>(word.size()));
}

bool AiComparison::SameWordForm(const PrPravopisnik1& checker, const CheckBlock& block, int token,
                                int ai_token) const {
  const auto ours = readings_of(*block.analysed, token);
  if (ours.empty()) return false;
  // The block word is judged by its first reading alone, while any reading of the AI word may
  // match it.
  const PrReading& first = ours.front();
  const char* form = checker.MsdOf(first);
  const std::uint32_t lexeme = first.codes[0];
  // A lexeme of 0 matches nothing, otherwise two words that both have 0 would pass as one.
  if (lexeme == 0) return false;
  for (const PrReading& r : AiReadings(ai_token)) {
    const char* msd = checker.MsdOf(r);
    const char marker = MsdView(msd).class_letter();
    if (std::memcmp(msd, form, lxt::msd_marker) == 0 && marker != 'y' && marker != 'Y' &&
        r.codes[0] == lexeme) {
      return true;
    }
  }
  return false;
}

bool AiComparison::Dropped(const PrPravopisnik1& checker, const CheckBlock& block,
                           const AiEdit& e) const {
  const std::string_view o = BlockWord(block, e.block_token);
  const std::string_view a = AiWord(e.ai_token);
  const bool one_paragraph = block.tagged->paragraph_count == 1;
  auto quote = [](std::string_view w, int (*test)(const char*)) {
    // The test gets a pointer into the running text, which has no NUL at the word's end. An empty
    // word may have a null pointer and is turned away first.
    return !w.empty() && test(w.data()) != 0;
  };
  switch (e.type) {
    case AiEditType::replace: {
      if (quote(o, IsOpeningQuote) && quote(a, IsOpeningQuote)) return true;
      if (quote(o, IsClosingQuote) && quote(a, IsClosingQuote)) return true;
      if (a == "..." && o.starts_with("&hellip;")) return true;
      // The block's first word that differs only in letter case.
      if (e.block_token == 0 && e.ai_token == 0 && one_paragraph && same_ascii(a, o)) return true;
      const auto ours = readings_of(*block.analysed, e.block_token);
      const auto theirs = AiReadings(e.ai_token);
      // An AI word the lexicon does not know.
      if (any_active(ours) && !any_active(theirs)) return true;
      // What the preposition and dash rules report.
      if (o.size() == 1) {
        if ((same_ascii(a, "&ndash;") && o == "-") || (same_ascii(a, "in") && o == ","))
          return true;
        // The AI's word comes first and the block's second, so a comma changed to a semicolon is
        // dropped but a semicolon changed to a comma is not.
        static constexpr std::pair<std::string_view, std::string_view> pairs[] = {
            {"k", "h"}, {"h", "k"}, {"s", "z"}, {"z", "s"}, {";", ","}};
        for (const auto& [ai_word, block_word] : pairs) {
          if (same_ascii(a, ai_word) && same_ascii(o, block_word)) return true;
        }
      }
      if (ours.empty()) return false;
      // This has to come before SameWordForm, which would drop "Je" changed to "je" as the same
      // form of the same lexeme.
      if (same_ascii(a, o)) return false;  // a change of letter case is reported
      if (theirs.empty()) return false;
      return SameWordForm(checker, block, e.block_token, e.ai_token);
    }
    case AiEditType::insert:
      if (one_paragraph) {
        // These forms are compared exactly, so a capitalised "Je" is kept, while "pa" is dropped
        // in any ASCII letter case.
        return one_of(a, {"je", "si", "so", "bili", "bile", "bila", "bilo", "bil", "sva", "sem",
                          "sta", "ste", "smo"}) ||
               same_ascii(a, "pa");
      }
      return same_ascii(a, "pa");
    case AiEditType::remove: {
      if (same_ascii(o, "pa") || quote(o, IsOpeningQuote) || quote(o, IsClosingQuote)) return true;
      auto prosim = [&](int token) { return same_ascii(BlockWord(block, token), "prosim"); };
      // In "Pridi, prosim, domov." the first comma has "prosim" after it and the second has it
      // before, so both deletions are dropped.
      return o == "," && (prosim(e.block_token - 1) || prosim(e.block_token + 1));
    }
    case AiEditType::append:
      // Each appended token is judged alone. With "zjutraj" and "." appended, only the full stop's
      // edit goes, and the suggestion still contains it because it runs to the end of the AI text.
      return one_paragraph && (a == "." || a == "?");
    default:
      return false;
  }
}

void AiComparison::ReportSentence(const PrPravopisnik1& checker, const CheckBlock& block, int first,
                                  int end) const {
  if (!active_ || ai_tokens_.empty()) return;
  end = std::min(end, block.tagged->token_count);
  constexpr int level = 2;
  constexpr ErrorKind kind = ErrorKind::popravek_ui;
  const int last_ai = static_cast<int>(ai_tokens_.size()) - 1;
  auto record = [&](int token, int count, ErrorChangeType change, const char* suggestion) {
    // Joins and swaps are stored at their last word and reported from one or two tokens earlier,
    // so the token can come out negative and is then ignored.
    if (token >= 0) checker.Record(block, {kind, level, token, count, change, suggestion});
  };
  // Words joined by single spaces, whatever the AI text had between them.
  auto words = [&](int token, int count, int from, int to) {
    Suggestion s;
    for (int w = from; w <= to; ++w) {
      if ((w > from && !s.add(" ")) || !s.add(AiWord(w))) return;  // too long: left out
    }
    record(token, count, ErrorChangeType::replace, s.c_str());
  };

  // The edits go by block token, so those of token t start where the earlier ones end.
  auto before = [](const AiEdit& e, int t) { return e.block_token < t; };
  for (int t = first; t < end; ++t) {
    auto k = static_cast<std::size_t>(std::lower_bound(edits_.begin(), edits_.end(), t, before) -
                                      edits_.begin());
    bool next_token = false;
    while (k < edits_.size() && edits_[k].block_token == t && !next_token) {
      const AiEdit& e = edits_[k];
      switch (e.type) {
        case AiEditType::replace: {
          // The run of replaced words that follow each other, inside the sentence.
          int run = 1;
          // Stopping at `end` leaves the next sentence's words to that sentence's own call.
          while (k + at(run) < edits_.size() && edits_[k + at(run)].type == AiEditType::replace &&
                 edits_[k + at(run)].block_token == t + run && t + run < end) {
            ++run;
          }
          // A run whose wording does not fit is reported over as many words as fit.
          Suggestion s;
          while (run > 0 && !s.fits(AiRange(e.ai_token, std::min(e.ai_token + run - 1, last_ai))))
            --run;
          if (run > 0) {
            s.add(AiRange(e.ai_token, std::min(e.ai_token + run - 1, last_ai)));
            record(t, run, ErrorChangeType::replace, s.c_str());
          }
          // Moves to the last word reported, and the loop's ++t goes on from there. If a run of
          // five was shortened to three, the fourth word starts a run of its own. With run at 0
          // the word is passed over without a finding.
          t += std::max(run, 1) - 1;
          // t has moved, so k no longer belongs to it; leaving the inner loop makes the next round
          // look it up again.
          next_token = true;
          break;
        }
        case AiEditType::insert: {
          std::size_t run = 1;
          while (k + run < edits_.size() && edits_[k + run].type == AiEditType::insert &&
                 edits_[k + run].block_token == t) {
            ++run;
          }
          const int last_inserted = edits_[k + run - 1].ai_token;
          Suggestion s;
          if (run == 1 && AiWord(e.ai_token) == ",") {
            // A lone comma is reported on the word after it: in "Upala da" the edit sits at token
            // 0 and the finding at token 1.
            record(t + 1, 1, ErrorChangeType::comma_before, nullptr);
          } else if (e.ai_token == 0) {
            // The inserted words and the word they stand before: all or nothing.
            if (s.add(AiRange(0, std::min(static_cast<int>(run), last_ai))))
              record(t, 1, ErrorChangeType::replace, s.c_str());
          } else {
            // The word before and as many inserted words as fit.
            int to = last_inserted;
            while (to >= e.ai_token && !s.fits(AiRange(e.ai_token - 1, to))) --to;
            // If not even the first inserted word fits, `to` has dropped below it and nothing is
            // recorded.
            if (to >= e.ai_token && s.add(AiRange(e.ai_token - 1, to)))
              record(t, 1, ErrorChangeType::replace, s.c_str());
          }
          k += run;
          break;
        }
        case AiEditType::remove:
          record(t, 1, ErrorChangeType::remove, nullptr);
          ++k;
          break;
        case AiEditType::join_two:
          words(t - 1, 2, e.ai_token, e.ai_token);
          ++k;
          break;
        case AiEditType::split_two:
          // The edit names the last part of the split word, so the parts start one AI token
          // earlier.
          words(t, 1, e.ai_token - 1, e.ai_token);
          ++k;
          break;
        case AiEditType::swap:
          words(t - 1, 2, e.ai_token - 1, e.ai_token);
          ++k;
          break;
        case AiEditType::append: {
          // From the word before the appended ones to the end of the AI text, or to the last
          // AI word that fits.
          const int from = std::max(e.ai_token - 1, 0);
          // Built from a bare pointer, this view runs to the NUL of the AI text, past the last
          // token if anything follows it.
          const std::string_view whole(ai_tokens_[at(from)].text.data());
          Suggestion s;
          if (!s.add(whole)) {
            int to = last_ai;
            while (to >= e.ai_token && !s.fits(AiRange(from, to))) --to;
            if (to >= e.ai_token) s.add(AiRange(from, to));
          }
          if (s.c_str()[0] != '\0') record(t, 1, ErrorChangeType::replace, s.c_str());
          // The suggestion already covers the tail, so further appended words stored at this token
          // must not give findings of their own.
          next_token = true;
          break;
        }
        case AiEditType::join_three:
          words(t - 2, 3, e.ai_token, e.ai_token);
          ++k;
          break;
        case AiEditType::split_three:
          words(t, 1, e.ai_token - 2, e.ai_token);
          ++k;
          break;
      }
    }
  }
}
