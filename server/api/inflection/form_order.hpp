#pragma once
// The fixed order in which the forms of a lemma are listed: by part of speech, then by the
// features of that part of speech (each position ranked by its own table), then by the MSD
// letters as bytes and last by the form text. Forms that share features thus stand together,
// which the XML paradigm relies on to group them.
#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace VexStr::Flexer {

inline constexpr std::size_t msd_letters = 19;

struct form_record {
  std::u16string text;
  std::array<char, msd_letters + 1> msd{};  // NUL after the last letter
  bool marked = false;                      // stored with a leading "="

  // The letter at a position; "-" past the end.
  char at(std::size_t position) const {
    return position < msd_letters && msd[position] ? msd[position] : '-';
  }
  std::string_view msd_text() const { return std::string_view(msd.data()); }
  void set_msd(std::string_view letters);
};

// A strict weak ordering; two records are equal only with the same MSD letters and text.
struct form_less {
  bool operator()(const form_record& a, const form_record& b) const;
};

using form_set = std::set<form_record, form_less>;

}  // namespace VexStr::Flexer
