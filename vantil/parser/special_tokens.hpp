#pragma once
// Slovenian licence plates, telephone numbers, chemical formulas and emoticons. Apart from the
// plate, which reads its letters and digits itself, the characters they accept come from the
// parts the builder passes (digit sets, bracket sets, element symbols, eyes and mouths).
// Char only (defined in special_tokens.cpp).

#include <array>
#include <cstddef>
#include <locale>
#include <memory>
#include <string>
#include <string_view>

#include "vantil/parser/basic.hpp"
#include "vantil/parser/parser.hpp"

namespace vantil::parser {

// Region code (CE, GO, KK, KP, KR, LJ, MB, MS, NM, PO, SG), then five digits or capitals with
// at least one of each; one "-" may follow the second or third of them.
template <class CharT>
class basic_si_license_plate : public basic_parser<CharT> {
 public:
  // separator (may be empty) may stand between the region and the registration, around an
  // optional "-".
  explicit basic_si_license_plate(part<CharT> separator_ = nullptr,
                                  const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  static bool known_region(std::string_view code);

  std::array<char, 3> region{};
  // The five characters without the hyphen.
  std::array<char, 6> registration{};
  part<CharT> separator;
};

// Digits with an optional leading plus, one bracketed group, separators after digits and
// blanks after digits or the closing bracket. number is the plus, digits and brackets of the
// match, without separators and blanks.
template <class CharT>
class basic_phone_number : public basic_parser<CharT> {
 public:
  // All parts but digit may be empty; brackets count only when both are given, and a closing
  // bracket must be the same member (hit) as the opening one.
  basic_phone_number(part<CharT> digit_, part<CharT> plus_,
                     std::shared_ptr<basic_set<CharT>> left_bracket_,
                     std::shared_ptr<basic_set<CharT>> right_bracket_, part<CharT> separator_,
                     part<CharT> space_, const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  std::string number;
  part<CharT> digit;
  part<CharT> plus;
  std::shared_ptr<basic_set<CharT>> left_bracket, right_bracket;
  part<CharT> separator;
  part<CharT> space;
};

// Element symbols, each followed by any number of counts, and an optional trailing charge.
// Element symbols are always compared with their case.
template <class CharT>
class basic_chemical_formula : public basic_parser<CharT> {
 public:
  basic_chemical_formula(part<CharT> element_, part<CharT> count_, part<CharT> charge_,
                         const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  bool has_count = false;
  bool has_charge = false;
  part<CharT> element;
  part<CharT> count;
  part<CharT> charge;
};

// The chemical element symbols (to element 118 with the provisional names of 112 to 118, then
// deuterium, iodine's older symbol and tritium) as a literal list for a string branch
// ("Uub\0...He\0...H\0\0"), longer symbols first: the branch takes the first literal that
// matches, and in table order "N" would hide "Na" and "C" would hide "Cl".
std::string element_symbol_list();

// A one-character emoticon, or [apex] eyes [nose] mouth with the mouth repeated (":-)))").
template <class CharT>
class basic_emoticon : public basic_parser<CharT> {
 public:
  // emoji, apex and nose may be empty.
  basic_emoticon(part<CharT> emoji_, part<CharT> apex_, part<CharT> eyes_, part<CharT> nose_,
                 std::shared_ptr<basic_set<CharT>> mouth_, const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  part<CharT> emoji;
  part<CharT> apex;
  part<CharT> eyes;
  part<CharT> nose;
  std::shared_ptr<basic_set<CharT>> mouth;

 private:
  // The mouth at pos and its repetitions with the same member; false when there is none.
  bool match_mouth(const CharT* text, std::size_t pos, std::size_t end, match_flags flags);
};

extern template class basic_si_license_plate<char>;
extern template class basic_phone_number<char>;
extern template class basic_chemical_formula<char>;
extern template class basic_emoticon<char>;

}  // namespace vantil::parser
