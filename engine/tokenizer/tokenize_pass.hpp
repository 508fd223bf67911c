#pragma once
// One call of PrRezalnik1::Tokenize: the working state of the left-to-right pass over a block
// and its steps. tokenize_pass.cpp holds the pass, the marked spans and the recognisers;
// word_rules.cpp the character rules that cut words and end sentences.
#include <array>
#include <cstddef>
#include <cstdint>
#include <locale>
#include <string>
#include <string_view>

#include "engine/frame/stage.hpp"
#include "engine/tokenizer/tokenizer.hpp"

class PrPodatkiBesedila;
namespace lxt {
struct block_span;
}

namespace lxt::tokenizer_detail {

// A bounded, 0-terminated copy of the text at a position (never past the pass's end), for
// the character helpers that read up to a 0 byte.
struct peeked {
  static constexpr std::size_t capacity = 128;
  char bytes[capacity + 1];
  operator const char*() const { return bytes; }
};

// Longest run of full stops taken as one unit.
inline constexpr std::size_t max_full_stop_run = 50;
// Bytes after "&" searched for the end of a reference unit.
inline constexpr std::size_t max_reference_scan = 50;
// Recognisers look at most this many bytes ahead of a token start: a failed match at every
// token start of a long run (a path, a list of digits) would otherwise cost quadratic time.
// URLs and e-mail addresses may be long; numbers, dates and identifiers are short. A match
// that ends within cut_slack bytes of the window's end is taken for cut and is no token.
inline constexpr std::size_t long_window = 2048;
inline constexpr std::size_t short_window = 256;
inline constexpr std::size_t cut_slack = 16;

// The characters each kind of recogniser can begin with, decoded from the members the
// recognisers are built of. A token start whose first character is none of them skips the
// recogniser without calling it.
class lead_set {
 public:
  void add(const std::wstring& characters) {
    for (const wchar_t c : characters) {
      if (c >= 0 && c < 0x80)
        ascii_[static_cast<std::size_t>(c)] = true;
      else
        others_ += c;
    }
  }
  bool contains(char32_t c) const {
    if (c < 0x80) return c != 0 && ascii_[c];
    return others_.find(static_cast<wchar_t>(c)) != std::wstring::npos;
  }

 private:
  std::array<bool, 0x80> ascii_{};
  std::wstring others_;
};

struct recogniser_leads {
  lead_set roman, digits, signs, decimal, emoticon;
};
const recogniser_leads& leads();

class tokenize_pass {
 public:
  tokenize_pass(PrRezalnik1& tokenizer, PrPodatkiBesedila& data, const char* text, std::size_t end,
                std::int32_t sentence_limit, const lxt::block_span* spans);

  PrStageResult run();

 private:
  // Steps of the pass.
  bool take_marked_span();
  bool take_special_token();
  PrStageResult apply_character_rules();

  // The character rules (word_rules.cpp).
  void form_unit();
  bool emoticon_after_word();
  void adjust_class();
  void open_sentence_for_unit();
  bool split_unit_of_measure();
  bool extend_between_digits();
  bool full_stop_in_word();
  void dispatch_class();
  PrStageResult single_full_stop();
  void sentence_final_mark();
  void start_word(std::size_t p);
  void append_unit(bool update_shape);
  std::size_t protected_run_end(std::size_t p);
  // The first entry of `list` that matches the open word (with dotted_only, only the entries
  // with an inner full stop, matched against the text from the word's start); marker gets
  // its "!" or "#". Null when none matches.
  const char* find_abbreviation(const char* const* list, bool dotted_only, char& marker) const;
  // Whether a marked entry does not count before what follows the full stop.
  bool abbreviation_blocked(char marker) const;

  // Basic operations on the text and the data.
  char byte(std::size_t i) const { return i < end_ ? text_[i] : '\0'; }
  bool is_digit_at(std::size_t i) const { return byte(i) >= '0' && byte(i) <= '9'; }
  bool starts_with_at(std::size_t i, std::string_view s) const;
  // The first b.size() bytes of a equal b, letters compared without case.
  bool same_ignoring_case(const char* a, std::string_view b) const;
  peeked peek(std::size_t i) const;
  bool is_space(std::size_t p);
  bool boundary(std::size_t p);
  // Punctuation at p (per the language's locale, or the engine's own classes where that
  // lacks typographic punctuation); after: past it.
  bool punct_at(std::size_t p, std::size_t& after);
  // The engine's own classes: whether the character at p is a blank or, unless blank_only,
  // punctuation; after: past it.
  bool own_class_at(std::size_t p, bool blank_only, std::size_t& after) const;
  bool closing_quote_at(std::size_t p, std::size_t& length) const;
  // Matches a recogniser at the position, within the window; e is its end (past the position).
  bool recognise(vantil::parser::basic_parser<char>& p, std::uint32_t flags, std::size_t& e,
                 std::size_t window = short_window);
  bool matches_at(vantil::parser::basic_parser<char>& p, std::size_t at, std::size_t& e);
  void emit(std::size_t start, std::size_t length, std::int32_t type, std::int32_t kind);
  // Keeps the first failure to commit a record (no memory): the pass ends with it rather than
  // go on without the record. Whether the pass has failed.
  bool failed(PrStageResult r);
  void close_word(std::size_t p);
  void close_sentence(std::uint8_t flags);
  std::uint8_t quotation_flags(std::uint8_t base) const;
  std::int32_t sentence_tokens() const;
  bool cancelled() const;
  // The code point of the character at p when it is a single one, else 0.
  char32_t lead_at(std::size_t p) const;
  // Whether a reference (a numeric one) begins within a few bytes of p: a literal or a
  // number may then be spelt with references, and the quick byte tests before a recogniser
  // do not apply. No named reference stands for an ASCII letter or digit.
  bool has_reference_near(std::size_t p, bool numeric) const;

  PrRezalnik1& t_;
  PrPodatkiBesedila& data_;
  const char* text_;
  std::size_t end_;
  std::int32_t sentence_limit_;
  const lxt::block_span* spans_;
  // The word-cut adjustments are those of the collection's first language; only the Slovene
  // ones exist.
  bool slovene_;
  // Letters lowered by the engine's locale, for the comparisons without case.
  std::array<char, 256> lower_;
  char lower(char c) const { return lower_[static_cast<unsigned char>(c)]; }

  // Working state.
  PrStageResult failure_ = stage_result::success;
  std::size_t pos_ = 0;
  bool word_open_ = false;
  std::size_t word_start_ = 0;
  bool sentence_open_ = false;
  std::int32_t sentence_first_ = 0;
  bool sentence_content_ = false;
  int quotation_ = 0;  // 0 none, 1 opened by this sentence, 2 from an earlier one
  bool all_digits_ = false;
  bool all_capitals_ = false;
  bool all_letters_ = false;
  std::size_t protected_end_ = 0;

  // The unit at the position.
  std::size_t unit_length_ = 0;
  char unit_[peeked::capacity + 2] = {};
  std::string_view unit_view_;
  int class_ = 0;
  bool word_closed_now_ = false;

  // The classes of the reference units met so far (CharClass depends on the text alone).
  struct class_memo {
    char text[24];
    std::uint8_t length = 0;
    std::int8_t unit_class = 0;
  };
  std::array<class_memo, 32> class_memos_{};
  int memo_class(std::string_view unit);

  // The last protected-run scan: where it started and stopped, and what it passed. A word
  // that starts inside the scanned run reuses it.
  struct run_scan {
    bool valid = false;
    std::size_t from = 0, stop = 0;
    bool success = false;
    std::size_t last_dot = 0, dot_before_last = 0;  // + 1; 0 for none
    std::size_t at = 0;                             // + 1; 0 for none
  } scan_;
  // Runs of bytes of one class from a token start, with the last byte in them that matters
  // (+ 1; 0 for none). A start inside the last run ends at the same place, so a run is
  // scanned once however many tokens begin in it: the bytes before a host name's first dot,
  // of an e-mail address's local part, of a chemical formula.
  struct byte_run {
    std::size_t from = 1, end = 0, last_mark = 0;
  };
  template <class InRun, class Mark>
  const byte_run& reach(byte_run& run, std::size_t p, const InRun& in_run, const Mark& mark);
  byte_run host_run_, local_run_, formula_run_, mixed_run_;
  // Recognisers whose last match ran into the window's end, and where it was cut.
  struct cut_match {
    const void* parser = nullptr;
    std::size_t until = 0;
  };
  std::array<cut_match, 24> cut_matches_{};
  std::size_t cut_count_ = 0;
  // The first position from i on whose byte is not in the set.
  template <class InSet>
  std::size_t skip(const InSet& in_set, std::size_t i) const;
};

}  // namespace lxt::tokenizer_detail
