#pragma once
// The word-variant differences of one block: every place where the text uses one of two or
// three competing forms of the same thing. The consistency checker fills the list, the
// block pipeline writes it as consistency lines, and the consistency report reads the
// lines of a whole document back and writes the report's JSON.
#include <array>
#include <cstdint>
#include <locale>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/frame/stage.hpp"

// Variant kinds of a difference record.
namespace variant_kind {
inline constexpr int person_name = 1;    // the text is the name as written
inline constexpr int formal = 2;         // "vikanje"
inline constexpr int informal = 3;       // "tikanje"
inline constexpr int first_person = 4;   // "prva"
inline constexpr int second_person = 5;  // "druga"
inline constexpr int third_person = 6;   // "tretja"
inline constexpr int koli_together = 7;  // "skupaj"
inline constexpr int koli_apart = 8;     // "narazen"
inline constexpr int masculine_a = 9;  // "mo&scaron;ka": masculine noun in -a declined as masculine
inline constexpr int feminine_a = 10;  // "&zcaron;enska": ... declined as feminine
inline constexpr int rasel = 11;
inline constexpr int rastel = 12;
inline constexpr int count = 15;  // kinds 0 to 14 are accepted
}  // namespace variant_kind

class PrRazlikeBesedila : public RSgml {
 public:
  // One group of samples the report compares: a label, its words (entity text) and a
  // normalised key.
  struct SampleGroup {
    std::string_view label;
    std::vector<std::string_view> words;
    std::string_view key;
  };

  PrRazlikeBesedila();
  ~PrRazlikeBesedila() override;

  // Empties the list for a new block; the per-kind counts keep their values.
  void Reset();

  // Appends a record; equal texts share one pool entry. 0, or -1 when memory cannot be
  // grown or the kind lies outside 0..14 (nothing is added then).
  int Add(std::uint32_t paragraph, int kind, int word, int length, const char* text);

  int count() const { return count_; }
  int capacity() const { return static_cast<int>(words_.size()); }
  int pool_size() const { return static_cast<int>(pool_.size()); }
  int pool_used() const { return pool_used_; }
  std::uint32_t paragraph(int i) const { return paragraphs_[static_cast<std::size_t>(i)]; }
  int kind(int i) const { return kinds_[static_cast<std::size_t>(i)]; }
  int word(int i) const { return words_[static_cast<std::size_t>(i)]; }
  int length(int i) const { return lengths_[static_cast<std::size_t>(i)]; }
  int text_offset(int i) const { return texts_[static_cast<std::size_t>(i)]; }
  // The record's text, or null when it has none.
  const char* text(int i) const;
  // Records added under a kind since construction (0 for a kind outside 0..14).
  int kind_count(int kind) const;

  // Appends the consistency lines: per record the paragraph (unsigned), kind, word and
  // length, each followed by a tab, then the text and a line feed.
  void WriteConsistencyText(std::string& out) const;
  // Reads consistency lines back (LF or CR LF ends a line, empty lines are skipped, the
  // text is the rest of the line). 0, or -1 at a line with fewer than four tabs or a record
  // that cannot be added; the records before it stay.
  int AddConsistencyText(std::string_view text);

  // Appends one report group: {"type":..,"warning":..,"variant":[{"name":..,"samples":[..]},..]}
  // preceded by "," when `out` ends with "}". Nothing when no given variant has a record.
  // name3 is null when the group has two variants.
  void WriteVariantsJson(std::string& out, const char* group, const char* name1, int kind1,
                         const char* name2, int kind2, const char* name3 = nullptr,
                         int kind3 = 0) const;
  // Appends "samples":[{"paragraph":..,"word":..,"length":..,"change":..},..] for the
  // records of a kind; "change" only for records with a text.
  void WriteSamplesJson(std::string& out, int kind) const;

  // Whether two sample groups are spellings of one thing: with equal keys, exactly when the
  // labels differ; otherwise when the groups differ in exactly one word by a small change.
  static bool SameVariant(const SampleGroup& a, const SampleGroup& b,
                          const std::locale& loc = std::locale::classic());

 private:
  int store_text(std::string_view text);

  std::vector<char> pool_;  // zero-terminated texts; offset 0 is the empty text
  int pool_used_ = 1;
  std::unordered_map<std::string, int> pool_index_;  // text -> offset of its entry
  std::vector<std::uint32_t> paragraphs_;
  std::vector<int> kinds_;
  std::vector<int> words_;
  std::vector<int> lengths_;
  std::vector<int> texts_;
  int count_ = 0;
  std::array<int, variant_kind::count> kind_count_{};
};
