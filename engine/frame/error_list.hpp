#pragma once
// The error list of one block. Checkers record every finding through AddError, which
// applies the request's kind switches and minimum level, drops duplicates and spans outside
// the block, re-chooses the one-letter preposition before a replaced word (k/h, s/z),
// matches the suggestion's case to the span's, and keeps the suggestion in a fixed pool.
// The result assembly reads the list afterwards.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/frame/engine_settings.hpp"
#include "engine/frame/stage.hpp"
#include "engine/frame/text_data.hpp"

class PrNapakeBesedila : public RSgml {
 public:
  static constexpr int pool_capacity = 10000;  // bytes; the pool never grows
  static constexpr int error_step = 100;
  // Longest suggestion that may get a preposition in front of it.
  static constexpr int preposition_suggestion_limit = 997;
  // Index of the total in `suppressed`.
  static constexpr std::size_t suppressed_total = 7;

  struct error {
    std::int32_t kind = 0;  // 0 to 180
    std::int32_t level = 0;
    std::int32_t first_token = 0;
    std::int32_t token_count = 0;
    std::int32_t change_type = 0;
    std::int32_t suggestion = 0;  // pool offset; 0 for none
  };

  PrNapakeBesedila() = default;
  ~PrNapakeBesedila() override = default;

  // Empties the list for a checker of `language` (-1: none yet) with room for the ranges of
  // `sentence_capacity` sentences. 0, or stage_result::out_of_memory; after a failure the
  // list records nothing until a reset succeeds.
  PrStageResult Reset(int language, int sentence_capacity);

  // Records one finding, or drops it; see the rules in the implementation. `suggestion` is
  // entity text or null, `text` the block's entity text or null, `data` the text data whose
  // tokens the span counts.
  void AddError(int kind, int level, int first_token, int token_count, int change_type,
                const char* suggestion, const lxt::engine_settings& settings, const char* text,
                const PrPodatkiBesedila& data);

  // Language index of the checker filling the list; -1 while it belongs to none.
  int language = -1;

  // Per-sentence error ranges, written by the checker.
  int sentence_count = 0;
  int sentence_capacity() const { return static_cast<int>(sentence_first_.size()); }
  std::span<std::int32_t> sentence_first_error() { return sentence_first_; }
  std::span<const std::int32_t> sentence_first_error() const { return sentence_first_; }
  std::span<std::int32_t> sentence_error_count() { return sentence_errors_; }
  std::span<const std::int32_t> sentence_error_count() const { return sentence_errors_; }

  int error_count() const { return error_count_; }
  int error_capacity() const { return static_cast<int>(errors_.size()); }
  const error& at(int i) const { return errors_[static_cast<std::size_t>(i)]; }
  // The suggestion of error i, or null when it has none.
  const char* suggestion(int i) const;

  int pool_size() const { return static_cast<int>(pool_.size()); }
  int pool_used() const { return pool_used_; }

  // Findings of switched-off or unsupported kinds: [0] to [6] per category, [7] all.
  const std::array<int, 8>& suppressed() const { return suppressed_; }
  // Findings lost because the error arrays could not grow or the suggestion pool was full.
  int dropped_for_room() const { return dropped_for_room_; }

 private:
  bool usable_ = false;
  std::vector<char> pool_;
  int pool_used_ = 1;
  std::vector<std::int32_t> sentence_first_;
  std::vector<std::int32_t> sentence_errors_;
  std::vector<error> errors_;
  int error_count_ = 0;
  std::array<int, 8> suppressed_{};
  int dropped_for_room_ = 0;
};
