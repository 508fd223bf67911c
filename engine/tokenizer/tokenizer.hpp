#pragma once
// The tokenizer stage: cuts one block of entity text into paragraphs, sentences and typed
// tokens (engine/tokenizer/token_kinds.hpp) and writes them into the block's text data.
// Special tokens (URLs, addresses, numbers, dates, identifiers ...) are found by a fixed
// graph of the utility library's parsers, the recognisers, tried where a token may begin;
// the rest is cut by the Slovene word and sentence rules.
//
// One object per worker slot: the parsers keep their last match, so one thread at a time.
#include <array>
#include <cstdint>
#include <locale>
#include <memory>

#include "engine/frame/stage.hpp"
#include "vantil/json/scientific_numeral.hpp"
#include "vantil/parser/basic.hpp"
#include "vantil/parser/host.hpp"
#include "vantil/parser/identifiers.hpp"
#include "vantil/parser/numbers.hpp"
#include "vantil/parser/sgml_parsers.hpp"
#include "vantil/parser/special_tokens.hpp"
#include "vantil/parser/url.hpp"

class PrZbirka0;
class PrPodatkiBesedila;
namespace lxt {
struct block_span;
}

class PrRezalnik : public RSgml {
 public:
  // Tokenizes `text` (0-terminated entity text) into `data`, which is reset first.
  // `length`: bytes to read, -1 up to the terminating 0. `sentence_limit`: stop once the data
  // holds this many sentences, -1 for none. `mode` is stored in the data. `spans`: the marked
  // spans, ended by a record of length 0, or null. 0, stage_result::tokenizer_cancelled, or
  // the data's negative reset result.
  virtual PrStageResult Tokenize(PrPodatkiBesedila* data, const char* text, std::int32_t length,
                                 std::int32_t sentence_limit, std::int32_t mode,
                                 const lxt::block_span* spans) = 0;
  // Tokenize over `count` inputs, one element of each array per input; a null array gives -1
  // for the limits and 0 or null otherwise.
  virtual PrStageResult TokenizeBatch(std::int32_t count, PrPodatkiBesedila* const* data,
                                      const char* const* texts, const std::int32_t* lengths,
                                      const std::int32_t* sentence_limits,
                                      const std::int32_t* modes,
                                      const lxt::block_span* const* spans) = 0;
  // 0 once the object is usable.
  virtual int GetStatus() = 0;
};

class PrRezalnik1 : public PrRezalnik {
 public:
  // The collection of the same worker slot (borrowed; may be null): its settings' locale
  // compares abbreviations and domain endings without case, and its progress object is
  // asked whether to stop. Without one the classic locale is used.
  // `language_locale`: the language's locale, which tells the punctuation and blanks at a
  // token's end.
  PrRezalnik1(PrZbirka0* collection, const std::locale& language_locale);
  PrRezalnik1(const PrRezalnik1&) = delete;
  PrRezalnik1& operator=(const PrRezalnik1&) = delete;
  ~PrRezalnik1() override;

  PrStageResult Tokenize(PrPodatkiBesedila* data, const char* text, std::int32_t length,
                         std::int32_t sentence_limit, std::int32_t mode,
                         const lxt::block_span* spans) override;
  PrStageResult TokenizeBatch(std::int32_t count, PrPodatkiBesedila* const* data,
                              const char* const* texts, const std::int32_t* lengths,
                              const std::int32_t* sentence_limits, const std::int32_t* modes,
                              const lxt::block_span* const* spans) override;
  int GetStatus() override { return status; }

  template <class T>
  using ptr = std::shared_ptr<T>;
  using cp = vantil::parser::sgml_cp;
  using cp_set = vantil::parser::sgml_cp_set;
  using int10 = vantil::parser::basic_integer10<char>;
  using iterations = vantil::parser::basic_iterations<char>;
  using literal_branch = vantil::parser::basic_string_branch<char, vantil::parser::sgml_string>;

  PrZbirka0* collection;
  std::int32_t status = stage_setting_up;
  // Set when the language's locale does not know typographic punctuation („ – €; the
  // classic locale where no Slovene one is installed): the boundary test then uses the
  // engine's own classes (vantil/sl_ctype.hpp).
  bool own_classes = false;
  // Null-terminated lists: words after which a full stop belongs to the word, and those of
  // them that may end a sentence. A leading "=" asks for the exact word, "!" counts only
  // when more text follows the full stop, "#" only when a blank and a digit follow it.
  const char* const* abbreviations = nullptr;
  const char* const* final_abbreviations = nullptr;

  // The recognisers and their parts; composites share the parts listed before them.
  ptr<vantil::parser::sgml_space_cp> space;
  ptr<vantil::parser::sgml_punct_cp> punct;
  ptr<vantil::parser::sgml_space_or_punct_cp> space_or_punct;
  ptr<cp_set> plus_sign, minus_sign, plus_minus_sign, exponent_plus, exponent_minus;
  ptr<cp_set> thousands_separator, decimal_separator;
  std::array<ptr<cp>, 10> ascii_digit;
  std::array<ptr<cp_set>, 6> hex_letter;
  std::array<ptr<cp_set>, 10> digit;
  ptr<int10> ascii_integer, integer;
  ptr<vantil::parser::basic_integer10ts<char>> grouped_integer;
  std::array<ptr<cp_set>, 9> roman_digit;
  ptr<vantil::parser::basic_roman_numeral<char>> roman_numeral;
  ptr<int10> date_day, date_month, date_year;
  ptr<cp_set> date_separator;
  ptr<vantil::parser::basic_date<char>> date;
  ptr<cp> dot;
  ptr<vantil::parser::basic_ipv4_address<char>> ipv4_address;
  ptr<cp> colon, percent;
  ptr<vantil::parser::sgml_string> percent_encoded;
  ptr<vantil::parser::sgml_ipv6_scope_id_char> scope_id_char;
  ptr<iterations> scope_id;
  ptr<vantil::parser::basic_ipv6_address<char>> ipv6_address, url_ipv6_address;
  ptr<cp> left_bracket, right_bracket;
  ptr<vantil::parser::sgml_dns_domain_char> domain_char;
  ptr<vantil::parser::basic_dns_name<char>> dns_name;
  ptr<literal_branch> http_scheme;
  ptr<vantil::parser::sgml_string> ftp_scheme, mailto_scheme, file_scheme;
  ptr<cp> scheme_colon, slash;
  ptr<vantil::parser::sgml_url_username_char> username_char;
  ptr<iterations> username;
  ptr<vantil::parser::sgml_url_password_char> password_char;
  ptr<iterations> password;
  ptr<vantil::parser::sgml_url_path_char> path_char;
  ptr<cp> question_mark, hash_sign;
  ptr<vantil::parser::basic_url_path<char>> url_path;
  ptr<vantil::parser::basic_url<char>> url;
  ptr<cp> at_sign;
  ptr<vantil::parser::basic_email_address<char>> email_address;
  ptr<cp_set> emoticon_emoji, emoticon_apex, emoticon_eyes, emoticon_nose, emoticon_mouth;
  ptr<vantil::parser::basic_emoticon<char>> emoticon;
  ptr<int10> numerator;
  ptr<cp_set> fraction_line;
  ptr<int10> denominator;
  ptr<vantil::parser::basic_fraction<char>> fraction;
  ptr<vantil::parser::basic_mixed_numeral<char>> mixed_numeral;
  ptr<int10> decimals;
  ptr<cp_set> exponent_mark;
  ptr<int10> exponent;
  ptr<vantil::parser::basic_scientific_numeral<char>> number;
  ptr<int10> hour, minute, second, second_fraction;
  ptr<cp_set> time_separator;
  ptr<vantil::parser::basic_time<char>> time;
  ptr<cp_set> phone_digit;
  ptr<cp> phone_plus;
  ptr<cp_set> phone_left_paren, phone_right_paren, phone_separator;
  ptr<vantil::parser::basic_phone_number<char>> phone_number;
  ptr<vantil::parser::basic_iban<char>> iban;
  ptr<vantil::parser::basic_creditor_reference<char>> creditor_reference;
  ptr<vantil::parser::basic_si_reference<char>> si_reference;
  ptr<vantil::parser::basic_vat_id<char>> vat_id;
  ptr<vantil::parser::basic_bic<char>> bic;
  ptr<vantil::parser::basic_si_license_plate<char>> licence_plate;
  ptr<literal_branch> element_symbol;
  ptr<cp_set> formula_digit, formula_sign;
  ptr<vantil::parser::basic_chemical_formula<char>> chemical_formula;
  ptr<int10> act_year, act_number;
  ptr<cp_set> act_slash;
  ptr<literal_branch> act_suffix;
};

// The Slovene tokenizer, the one the front builds.
class PrRezalnikSL : public PrRezalnik1 {
 public:
  explicit PrRezalnikSL(PrZbirka0* collection, const std::locale& language_locale = locale())
      : PrRezalnik1(collection, language_locale) {}

  // "sl_SI.UTF-8" where it is installed, else the classic locale.
  static const std::locale& locale();
};
