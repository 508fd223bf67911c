/*
 * Wires recognisers for numbers, dates, times, phone numbers, identifiers, chemical formulas and
 * emoticons out of digit, sign, separator and space parts. The token_graph constructor takes its
 * digit leaves from a temporary sgml_graph, then builds small parts first and hands them to the
 * larger parsers. Some parts, such as space and integer, serve several parsers, so a match by one
 * can replace the result another left there. run starts a member on a text, and the intervals are
 * then read from the parts.
 */
#pragma once
// The number, identifier and special-token recognisers over entity-text parts, configured as
// the tokenizer configures them; shared by the tests and the fuzz targets. The graph owns its
// parts (make_shared).

#include <array>
#include <cstdint>
#include <locale>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vantil/parser/identifiers.hpp"
#include "vantil/parser/numbers.hpp"
#include "vantil/parser/sgml_parsers.hpp"
#include "vantil/parser/special_tokens.hpp"
#include "vantil/parser/test_graphs.hpp"

namespace vantil::parser::testing {

// match takes absolute offsets, so the end is text.size() whatever start is, and the resulting
// intervals count from the beginning of text. They can go straight to cut with the same text.
inline bool run(basic_parser<char>& p, std::string_view text, match_flags flags = 0,
                std::size_t start = 0) {
  return p.match(text.data(), start, text.size(), flags);
}

struct token_graph {
  // Later statements copy pointers set by earlier ones, so integer, for example, must be assigned
  // before grouped_integer and mixed_numeral. The default here is the classic locale, whereas
  // sgml_graph on its own defaults to the global one.
  explicit token_graph(std::int32_t date_formats = dmy | ymd,
                       const std::locale& loc = std::locale::classic()) {
    auto set = [&loc](const char* members) { return std::make_shared<sgml_cp_set>(members, loc); };
    auto cp = [&loc](const char* c) { return std::make_shared<sgml_cp>(c, loc); };
    auto integer_over = [&loc](const std::array<part<char>, 10>& digits) {
      return std::make_shared<basic_integer10<char>>(digits, loc);
    };
    // The digit leaves as the host and URL graph builds them.
    const sgml_graph leaves(loc);
    // Copying the arrays copies shared pointers, so the digit parts outlive the local sgml_graph.
    ascii_digit = leaves.ascii_digits;
    digit = leaves.digits;
    space = std::make_shared<sgml_space_cp>(loc);
    plus_sign = set("+");
    minus_sign = set("-&minus;");
    plus_minus_sign = set("&plusmn;&mnplus;");
    // This set and the decimal one have no member in common, so a separator has one meaning: "."
    // and the space group digits, "," starts the decimals.
    thousands_separator = set(".&#x066c; ");
    decimal_separator = set(",&#x066b;");
    integer = integer_over(digit);
    grouped_integer = std::make_shared<basic_integer10ts<char>>(integer, thousands_separator, loc);

    std::array<part<char>, 9> roman_digits;
    for (int i = 0; i < 9; ++i) roman_digits[i] = set(sgml_roman_digit_forms[i]);
    roman_numeral = std::make_shared<basic_roman_numeral<char>>(roman_digits, loc);

    // Day, month and year each need an integer of their own, since a part holds just its latest
    // match; a single shared part would end up with only the last number. All three take ASCII
    // digits alone, unlike the time and fraction numbers below.
    date_day = integer_over(ascii_digit);
    date_month = integer_over(ascii_digit);
    date_year = integer_over(ascii_digit);
    date = std::make_shared<basic_date<char>>(date_formats, date_day, date_month, date_year,
                                              set(".-/"), space, loc);

    numerator = integer_over(digit);
    denominator = integer_over(digit);
    fraction = std::make_shared<basic_fraction<char>>(numerator, set("/&divide;&#x2215;"),
                                                      denominator, loc);
    // The fraction is the one built above, so numerator and denominator also hold the pieces of a
    // mixed numeral after its match.
    mixed_numeral = std::make_shared<basic_mixed_numeral<char>>(
        plus_sign, minus_sign, plus_minus_sign, integer, fraction, space, loc);

    hour = integer_over(digit);
    minute = integer_over(digit);
    second = integer_over(digit);
    second_fraction = integer_over(digit);
    time_separator = set(":");
    // Passing decimal_separator puts a comma, not a point, between the seconds and their fraction.
    time = std::make_shared<basic_time<char>>(hour, minute, second, second_fraction, time_separator,
                                              decimal_separator, loc);

    phone_left_paren = set("(");
    phone_right_paren = set(")");
    phone_number = std::make_shared<basic_phone_number<char>>(
        set("0123456789*#"), cp("+"), phone_left_paren, phone_right_paren,
        set("-&shy;&dash;&ndash;&mdash;/"), space, loc);
    iban = std::make_shared<basic_iban<char>>(space, loc);
    creditor_reference = std::make_shared<basic_creditor_reference<char>>(space, loc);
    si_reference = std::make_shared<basic_si_reference<char>>(space, loc);
    vat_id = std::make_shared<basic_vat_id<char>>(space, loc);
    bic = std::make_shared<basic_bic<char>>(loc);
    licence_plate = std::make_shared<basic_si_license_plate<char>>(space, loc);

    // The named string keeps the buffer behind c_str() alive until this constructor ends.
    const std::string symbols = element_symbol_list();
    element_symbol = std::make_shared<basic_string_branch<char, sgml_string>>(symbols.c_str(), loc);
    chemical_formula = std::make_shared<basic_chemical_formula<char>>(
        element_symbol, set("0123456789"), set("+-&minus;"), loc);

    // The doubled backslash is a single member in the compiled string, so both kinds of slash are
    // in the set.
    emoticon_mouth = set("[(\\|/)]pdPD");
    emoticon = std::make_shared<basic_emoticon<char>>(set("&#x2639;&#x263a;&#x263b;"), set("O0"),
                                                      set(":&semi;=>|8P"), set("-'oxOX"),
                                                      emoticon_mouth, loc);
  }

  std::array<part<char>, 10> ascii_digit, digit;
  part<char> space, plus_sign, minus_sign, plus_minus_sign;
  std::shared_ptr<sgml_cp_set> thousands_separator, decimal_separator, time_separator;
  std::shared_ptr<basic_integer10<char>> integer;
  std::shared_ptr<basic_integer10ts<char>> grouped_integer;
  std::shared_ptr<basic_roman_numeral<char>> roman_numeral;
  std::shared_ptr<basic_integer10<char>> date_day, date_month, date_year;
  std::shared_ptr<basic_date<char>> date;
  std::shared_ptr<basic_integer10<char>> numerator, denominator;
  std::shared_ptr<basic_fraction<char>> fraction;
  std::shared_ptr<basic_mixed_numeral<char>> mixed_numeral;
  std::shared_ptr<basic_integer10<char>> hour, minute, second, second_fraction;
  std::shared_ptr<basic_time<char>> time;
  std::shared_ptr<sgml_cp_set> phone_left_paren, phone_right_paren;
  std::shared_ptr<basic_phone_number<char>> phone_number;
  std::shared_ptr<basic_iban<char>> iban;
  std::shared_ptr<basic_creditor_reference<char>> creditor_reference;
  std::shared_ptr<basic_si_reference<char>> si_reference;
  std::shared_ptr<basic_vat_id<char>> vat_id;
  std::shared_ptr<basic_bic<char>> bic;
  std::shared_ptr<basic_si_license_plate<char>> licence_plate;
  std::shared_ptr<basic_string_branch<char, sgml_string>> element_symbol;
  std::shared_ptr<basic_chemical_formula<char>> chemical_formula;
  std::shared_ptr<sgml_cp_set> emoticon_mouth;
  std::shared_ptr<basic_emoticon<char>> emoticon;
};

}  // namespace vantil::parser::testing
