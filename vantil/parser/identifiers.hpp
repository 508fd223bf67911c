#pragma once
// Payment and tax identifiers: IBAN, BIC, creditor reference (RF), Slovenian payment reference
// (SI + model) and EU VAT numbers. They read plain ASCII letters and digits themselves; parts
// only supply optional separators. Identifiers with check digits match by shape alone and say
// in valid whether the check holds, so a mistyped one is still kept together as one token.
//
// Case rule: with match_case_insensitive a letter is first mapped through the locale's toupper;
// recorded letters are always capitals. Char only (defined in identifiers.cpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <locale>
#include <memory>
#include <string_view>

#include "vantil/parser/parser.hpp"

namespace vantil::parser {

struct iban_country {
  char code[3];
  char check_digits[3];  // fixed check digits of every IBAN of the country, or empty
  std::uint8_t length;   // the whole IBAN in characters
};

struct vat_country {
  char code[3];
  // Pattern characters: # digit, A capital letter, F digit or capital but I and O, X digit or
  // capital, Y capital or * or +; anything else stands for itself. Unused slots are null.
  std::array<const char*, 9> patterns;
};

template <class CharT>
class basic_iban : public basic_parser<CharT> {
 public:
  // separator (may be empty) may stand any number of times before each BBAN character.
  explicit basic_iban(part<CharT> separator_ = nullptr, const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  // The country's entry (bisection over the sorted table), or null.
  static const iban_country* find_country(std::string_view code);

  std::array<char, 3> country{};
  std::array<char, 3> check_digits{};
  std::array<char, 31> bban{};
  bool valid = false;
  part<CharT> separator;

 private:
  const std::ctype<CharT>* ctype_;
};

// Bank identifier code: bank (4 letters), country, location (2), optional branch (3). Capitals
// only; the flags are not used.
template <class CharT>
class basic_bic : public basic_parser<CharT> {
 public:
  explicit basic_bic(const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  static bool known_country(std::string_view code);

  std::array<char, 12> code{};
};

// "RF", two check digits and up to 21 characters in groups of four.
template <class CharT>
class basic_creditor_reference : public basic_parser<CharT> {
 public:
  // separator (may be empty) may stand once before each group.
  explicit basic_creditor_reference(part<CharT> separator_ = nullptr,
                                    const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  static constexpr std::size_t max_characters = 21;

  std::array<char, 3> check_digits{};
  // The characters right-aligned, padded on the left with "0".
  std::array<char, max_characters + 1> reference{};
  bool valid = false;
  part<CharT> separator;

 private:
  const std::ctype<CharT>* ctype_;
};

// One part of a Slovenian payment reference: a run of ASCII digits.
template <class CharT>
class basic_si_reference_part : public basic_parser<CharT> {
 public:
  explicit basic_si_reference_part(const std::locale& loc = std::locale())
      : basic_parser<CharT>(loc) {}
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags) override {
    std::size_t pos = start;
    while (pos < end && text[pos] >= CharT('0') && text[pos] <= CharT('9')) ++pos;
    if (pos == start) return this->fail();
    return this->accept(start, pos);
  }
};

// The "-" between the parts of a payment reference.
template <class CharT>
class basic_si_reference_delimiter : public basic_parser<CharT> {
 public:
  explicit basic_si_reference_delimiter(const std::locale& loc = std::locale())
      : basic_parser<CharT>(loc) {}
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags) override {
    if (start >= end || text[start] != CharT('-')) return this->fail();
    return this->accept(start, start + 1);
  }
};

// "SI", the model (two digits) and up to three parts P1-P2-P3. valid says whether the parts
// keep the model's rules (required parts, lengths, modulus 11 check digits).
template <class CharT>
class basic_si_reference : public basic_parser<CharT> {
 public:
  // separator (may be empty) may stand once between the model and P1.
  explicit basic_si_reference(part<CharT> separator_ = nullptr,
                              const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  // The modulus 11 check of the digits of the given parts run together: weights 2, 3, ... from
  // the second-to-last digit leftwards; the last digit is the check digit.
  static bool mod11_check(std::initializer_list<std::string_view> digits);

  std::array<char, 3> model{};
  basic_si_reference_part<CharT> part1, part2, part3;
  bool valid = false;
  part<CharT> separator;
  basic_si_reference_delimiter<CharT> delimiter;

 private:
  bool keeps_model_rules(const CharT* text) const;

  const std::ctype<CharT>* ctype_;
};

// Country code and number by the country's patterns; the pattern that reaches furthest wins.
// No check digits are computed.
template <class CharT>
class basic_vat_id : public basic_parser<CharT> {
 public:
  // separator (may be empty) may stand once after the country code and once before each
  // character of the number.
  explicit basic_vat_id(part<CharT> separator_ = nullptr, const std::locale& loc = std::locale());
  void invalidate() override;
  bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) override;

  static const vat_country* find_country(std::string_view code);

  std::array<char, 3> country{};
  std::array<char, 15> number{};
  part<CharT> separator;

 private:
  // Reads one pattern from pos; on success pos is after its last character and out holds the
  // characters (NUL-terminated).
  bool match_pattern(std::string_view pattern, const CharT* text, std::size_t& pos, std::size_t end,
                     match_flags flags, std::array<char, 15>& out);

  const std::ctype<CharT>* ctype_;
};

extern template class basic_iban<char>;
extern template class basic_bic<char>;
extern template class basic_creditor_reference<char>;
extern template class basic_si_reference<char>;
extern template class basic_vat_id<char>;

}  // namespace vantil::parser
