#pragma once
// The comparison of a block with the corrected text an AI proofreader gave for it. The
// block check prepares it once per block: the AI text is tokenized, its tokens are aligned
// with the block's by a weighted edit distance, a text that differs too much is not used,
// the AI tokens are tagged and the differences other rules cover or that do no harm are
// dropped. What is left is reported as kind 178 after each sentence's last segment, with
// the AI's wording as the suggestion.
#include <array>
#include <cstdint>
#include <locale>
#include <span>
#include <string_view>
#include <vector>

#include "engine/frame/text_data.hpp"

class PrPravopisnik1;
class PrRezalnik;
class PrOznacevalnik;
struct CheckBlock;

// How the AI text differs from the block at one place. The block token is the replaced,
// deleted, split or last word, the word after which the AI inserted (0 for an insertion at
// the start), or the last of the joined or swapped words; the AI token the word that stands
// for it (the last one of a split or swap; for a deletion the AI word reached there).
enum class AiEditType : std::uint8_t {
  replace = 0,
  insert = 1,
  remove = 2,
  join_two = 3,
  split_two = 4,
  swap = 5,
  append = 6,
  join_three = 7,
  split_three = 8,
};

struct AiEdit {
  AiEditType type = AiEditType::replace;
  int block_token = 0;
  int ai_token = 0;
  bool operator==(const AiEdit&) const = default;
};

// A token as the alignment compares it: its entity text, and whether it starts where the
// token before it starts (a second cut of the same text, which the alignment steps over).
struct AlignedToken {
  std::string_view text;
  bool same_start = false;
};

struct AiAlignment {
  std::vector<AiEdit> edits;  // from the start of the block to its end
  int cost = 0;
  bool done = false;  // false: the AI text was too long to be accepted and was not aligned
};

// Aligns the block's tokens with the AI text's. Near spellings are told by WordDistance
// through `loc`.
AiAlignment AlignWithAiText(std::span<const AlignedToken> block, std::span<const AlignedToken> ai,
                            const std::locale& loc);

// Whether an alignment of this total cost over `n` block tokens lets the AI text be used.
bool AiTextAccepted(int cost, int n);

class AiComparison {
 public:
  // Bytes of a suggestion, its terminating NUL included. A suggestion that would be longer
  // is shortened by whole AI words where that still makes a correct suggestion, else left
  // out.
  static constexpr int suggestion_room = 1024;

  // Prepares the comparison of `block` with `ai_text` (entity text). Inactive when the AI
  // text, tokenizer or tagger is missing, the block has no token, or the AI text is too
  // different.
  AiComparison(const PrPravopisnik1& checker, const CheckBlock& block, const char* ai_text,
               PrRezalnik* tokenizer, PrOznacevalnik* tagger);

  bool active() const { return active_; }
  // The differences left after the filters, from the start of the block to its end.
  const std::vector<AiEdit>& edits() const { return edits_; }

  // Records the differences at block tokens first .. end - 1 (one sentence).
  void ReportSentence(const PrPravopisnik1& checker, const CheckBlock& block, int first,
                      int end) const;

 private:
  // Whether a filter drops the edit.
  bool Dropped(const PrPravopisnik1& checker, const CheckBlock& block, const AiEdit& e) const;
  // Whether the AI word is the block word written another way (same form of the same lexeme).
  bool SameWordForm(const PrPravopisnik1& checker, const CheckBlock& block, int token,
                    int ai_token) const;

  std::string_view BlockWord(const CheckBlock& block, int token) const;
  std::string_view AiWord(int ai_token) const;
  // The AI text from the start of AI token `from` to the end of AI token `to`.
  std::string_view AiRange(int from, int to) const;

  // The readings the tagger gave AI token `ai_token`.
  std::span<const PrReading> AiReadings(int ai_token) const;

  const char* ai_text_ = nullptr;
  PrPodatkiBesedila ai_data_;
  // The AI tokens as the alignment saw them (the tagger may cut them again in ai_data_).
  std::vector<AlignedToken> ai_tokens_;
  std::vector<AiEdit> edits_;
  bool active_ = false;
};
