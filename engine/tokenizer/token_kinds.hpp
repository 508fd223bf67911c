#pragma once
// What the tokenizer writes besides positions: the kind and type of every token and the flag
// byte of every paragraph record. The tagger, the analysis and the checkers read them.
#include <cstdint>

namespace lxt {

// Kind of a token: what recognised it. Negative kinds are the caller's marked spans.
namespace token_kind {
inline constexpr std::int32_t ordinary = 0;  // word, plain number, punctuation, symbol
inline constexpr std::int32_t url = 1;       // also a host name with a known ending
inline constexpr std::int32_t ip_address = 2;
inline constexpr std::int32_t email = 3;
inline constexpr std::int32_t emoticon = 9;
inline constexpr std::int32_t fraction = 10;  // with an optional sign and whole part
inline constexpr std::int32_t number = 11;    // sign, thousands separators, decimals or exponent
inline constexpr std::int32_t time = 30;
inline constexpr std::int32_t phone = 41;
inline constexpr std::int32_t chemical_formula = 42;
inline constexpr std::int32_t legal_act = 43;  // "2016/679/EU"
inline constexpr std::int32_t date = 44;
inline constexpr std::int32_t iban = 45;
inline constexpr std::int32_t iban_invalid = 46;
inline constexpr std::int32_t reference = 47;  // creditor or Slovenian payment reference
inline constexpr std::int32_t reference_invalid = 48;
inline constexpr std::int32_t vat_id = 49;
inline constexpr std::int32_t bic = 50;
inline constexpr std::int32_t licence_plate = 51;

// The kind of a token made from marked span `index` (-1 for the first).
constexpr std::int32_t marked_span(std::int32_t index) { return ~index; }
}  // namespace token_kind

// Type of a token.
namespace token_type {
inline constexpr std::int32_t word = 0;  // also every recognised token and marked span
inline constexpr std::int32_t punctuation = 1;
// A full stop after a possible ordinal or short word; it did not end the sentence and the
// tagger may join it to the word before.
inline constexpr std::int32_t separable_full_stop = 2;
}  // namespace token_type

// Bits of a paragraph record's flag byte (one record per sentence).
namespace paragraph_flag {
inline constexpr std::uint8_t in_quotation = 1;
inline constexpr std::uint8_t quotation_opens = 2;   // with the sentence's first unit
inline constexpr std::uint8_t quotation_closes = 4;  // its closing mark is the last token
}  // namespace paragraph_flag

}  // namespace lxt
