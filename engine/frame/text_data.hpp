#pragma once
// The text data of one block: paragraphs, sentences and tokens as parallel int arrays, the
// readings of every token and a pool for the analysis strings. The tokenizer fills the
// levels, the tagger adds readings, the analysis copies everything into a second instance
// and adds its strings; the checkers and the result assembly read it.
//
// Producers write the next element of a level at index `count` (which always exists: each
// level keeps its count below its capacity) and then commit it with the level's Add. Nothing
// here throws: allocation failures come back as result codes.
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "engine/frame/stage.hpp"
#include "engine/lexicon/collection/reading.hpp"
#include "vantil/zero_pages.hpp"

class PrZbirka0;
struct PrTokenArrays;

class PrPodatkiBesedila : public RSgml {
 public:
  static constexpr int pool_initial_size = 50000;
  static constexpr int reading_limit = 60000;
  static constexpr int level_step = 100;
  // Room a query text needs per token (WriteText).
  static constexpr int query_reserve = 200;

  // Int fields of the paragraph level; in the analysed data a paragraph is an output
  // sentence.
  enum paragraph_field : int {
    paragraph_first_sentence = 0,
    paragraph_sentence_count = 1,
    paragraph_analysis = 2,  // pool offset, 0 when none
    paragraph_truncated = 3,
  };
  // Int fields of the sentence level; in the analysed data a sentence is a segment.
  enum sentence_field : int {
    sentence_first_token = 0,
    sentence_token_count = 1,
    sentence_analysis = 2,  // pool offset of the analysis string, 0 when none
    sentence_flag = 3,
  };
  enum token_field : int {
    token_start = 0,   // byte offset in the block's entity text
    token_length = 1,  // bytes
    token_type = 2,    // 0 word, 1 punctuation or symbol, 2 separable full stop
    token_kind = 3,    // -(n+1): made from marked span n
    token_reading_count = 4,
    token_first_reading = 5,   // index into the reading array
    token_chosen_reading = 6,  // written by the analysis, 0 after tagging
    token_chosen_code = 7,
  };

  PrPodatkiBesedila() = default;
  PrPodatkiBesedila(const PrPodatkiBesedila&) = default;
  PrPodatkiBesedila& operator=(const PrPodatkiBesedila&) = default;
  PrPodatkiBesedila(PrPodatkiBesedila&&) = default;
  PrPodatkiBesedila& operator=(PrPodatkiBesedila&&) = default;
  ~PrPodatkiBesedila() override = default;

  // Empties the data and sizes the levels; allocations of unchanged sizes are kept.
  // 0, or stage_result::out_of_memory.
  PrStageResult Reset(int paragraph_capacity, int sentence_capacity, int token_capacity);

  // Commit the element at index count: 0, or stage_result::out_of_memory when no room is
  // left for the next one; the count then stays, and the producer must stop.
  PrStageResult AddParagraph();
  PrStageResult AddSentence();
  PrStageResult AddToken();
  // Tests: no level grows past this many elements, as if memory ran out there.
  void LimitGrowth(int elements) { growth_limit_ = elements; }

  // Makes room for `count` tokens after token `after` (-1: before the first): later tokens
  // move up, the new ones start as copies of token `after` (or zeroed) without readings,
  // and the sentence holding `after` and those after it follow. 0, or
  // stage_result::out_of_memory (nothing changed), or -1 for arguments outside the data.
  PrStageResult InsertTokens(int after, int count);

  // Copies a zero-terminated string into the pool: its offset, or -1 when the pool cannot
  // grow (the pool is then unchanged).
  int AddString(const char* text);
  // The string at a pool offset; offset 0 (and any offset outside the used pool, such as
  // the -1 of a failed AddString) gives the empty string.
  const char* String(int offset) const;

  // Writes the words of the block as a query text: each word followed by "#" and its
  // lemma, optionally without function words and with the alternative lemmas of `second`'s
  // words. `out` gets the empty string when it has room for fewer than 200 bytes. 0.
  virtual int WriteText(const char* text, const PrPodatkiBesedila* second, PrZbirka0* collection,
                        char* out, int size, int omit_function_words, int add_alternatives);

  // Tokenization mode of the block (0, 1 or 2), stored by the tokenizer.
  int mode = 0;

  int paragraph_count = 0;
  int sentence_count = 0;
  int token_count = 0;
  int reading_count = 0;

  int pool_size() const { return static_cast<int>(pool_.size()); }
  int pool_used() const { return pool_used_; }
  int reading_capacity() const { return static_cast<int>(readings_.size()); }
  int paragraph_capacity() const { return paragraphs_.capacity(); }
  int sentence_capacity() const { return sentences_.capacity(); }
  int token_capacity() const { return tokens_.capacity(); }

  std::span<std::int32_t> paragraph(paragraph_field f) { return paragraphs_.ints[f]; }
  std::span<const std::int32_t> paragraph(paragraph_field f) const { return paragraphs_.ints[f]; }
  std::span<std::uint8_t> paragraph_flags() { return paragraphs_.flags; }
  std::span<const std::uint8_t> paragraph_flags() const { return paragraphs_.flags; }
  std::span<std::int32_t> sentence(sentence_field f) { return sentences_.ints[f]; }
  std::span<const std::int32_t> sentence(sentence_field f) const { return sentences_.ints[f]; }
  std::span<std::uint8_t> sentence_flags() { return sentences_.flags; }
  std::span<const std::uint8_t> sentence_flags() const { return sentences_.flags; }
  std::span<std::int32_t> token(token_field f) { return tokens_.ints[f]; }
  std::span<const std::int32_t> token(token_field f) const { return tokens_.ints[f]; }
  std::span<PrReading> readings() { return readings_; }
  std::span<const PrReading> readings() const { return readings_; }

  // The token level as the collection's cross-token operations read it
  // (engine/lexicon/collection/collection.hpp).
  PrTokenArrays token_arrays() const;

 private:
  // One level: N parallel int arrays and, when it has one, a byte array of one size.
  template <std::size_t N, bool HasFlags>
  struct level {
    std::array<std::vector<std::int32_t>, N> ints;
    std::vector<std::uint8_t> flags;

    int capacity() const { return static_cast<int>(ints[0].size()); }
    // Resizes every array to n, new elements zeroed; all or none.
    bool resize(int n);
    // Grows by level_step when count + 1 reaches the capacity, never past limit.
    bool make_room(int count, int limit);
  };

  int growth_limit_ = std::numeric_limits<int>::max();
  std::vector<char> pool_;
  int pool_used_ = 1;
  // Sized for the longest block; pages hold memory only once readings reach them.
  vantil::zero_page_vector<PrReading> readings_;
  level<4, true> paragraphs_;
  level<4, true> sentences_;
  level<8, false> tokens_;
};
