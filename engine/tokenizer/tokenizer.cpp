/*
 * Builds the graph of parsers that recognise special tokens and supplies what the tokenizer needs
 * around it: the language's locale, the loop over a batch and the table of characters a recogniser
 * may begin with. The constructor works from the bottom up, single characters first, then integers
 * and names, then whole tokens, because a composite takes pointers to parts that must already
 * exist. Composites share many of these parts, and a part keeps its last match, so a result has to
 * be read before another recogniser runs over the same parts. The batch loop calls Tokenize once
 * per input on this one graph.
 */
#include "engine/tokenizer/tokenizer.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/block_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/tokenizer/abbreviation_list.hpp"
#include "engine/tokenizer/tokenize_pass.hpp"

namespace {

namespace vp = vantil::parser;

// The constructor's parsers and leads() both read these strings, so a character added here reaches
// the recogniser and the lead table together. Characters outside ASCII are written as entities,
// the form they have in the text.
constexpr const char* kPlusSigns = "+";
constexpr const char* kMinusSigns = "-&minus;";
constexpr const char* kPlusMinusSigns = "&plusmn;&mnplus;";
constexpr const char* kDecimalSeparators = ",&#x066b;";
constexpr const char* kEmoticonEmoji = "&#x2639;&#x263a;&#x263b;";
constexpr const char* kEmoticonApex = "O0";
constexpr const char* kEmoticonEyes = ":&semi;=>|8P";

template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
  // std::locale() is the global locale at the moment of the call. Parts that must follow the
  // language's locale are therefore made without this helper.
  return std::make_shared<T>(std::forward<Args>(args)..., std::locale());
}

}  // namespace

PrRezalnik1::PrRezalnik1(PrZbirka0* collection_, const std::locale& language_locale)
    : collection(collection_) {
  status = stage_setting_up;
  space = make<vp::sgml_space_cp>();
  punct = std::make_shared<vp::sgml_punct_cp>(language_locale);
  space_or_punct = std::make_shared<vp::sgml_space_or_punct_cp>(language_locale);
  // One character stands for the whole class: a locale that does not count U+201E, the low opening
  // quote, as punctuation is taken not to know the other typographic signs either.
  own_classes =
      !std::use_facet<std::ctype<wchar_t>>(language_locale).is(std::ctype_base::punct, L'\u201e');
  plus_sign = make<cp_set>(kPlusSigns);
  minus_sign = make<cp_set>(kMinusSigns);
  plus_minus_sign = make<cp_set>(kPlusMinusSigns);
  // The exponent has sign sets of its own although the characters are the same: in "-2e-5" a
  // shared set would lose the first sign's place when it matched the second.
  exponent_plus = make<cp_set>("+");
  exponent_minus = make<cp_set>("-&minus;");
  // The blank is a separator too, so "1 234 567" is one number. In "1.234,5" the full stop groups
  // the thousands and the comma starts the decimals.
  thousands_separator = make<cp_set>(".&#x066c; ");
  decimal_separator = make<cp_set>(kDecimalSeparators);
  for (int i = 0; i < 10; ++i) {
    const char d[2] = {static_cast<char>('0' + i), '\0'};
    ascii_digit[i] = make<cp>(d);
  }
  const char* hex_forms[6] = {"aA", "bB", "cC", "dD", "eE", "fF"};
  for (int i = 0; i < 6; ++i) hex_letter[i] = make<cp_set>(hex_forms[i]);
  for (int i = 0; i < 10; ++i) digit[i] = make<cp_set>(vp::sgml_digit_forms[i]);
  std::array<vp::part<char>, 10> ascii_digits, digits;
  // The members keep their exact types while composites take arrays of general parts, so the
  // pointers are converted one by one.
  std::copy(ascii_digit.begin(), ascii_digit.end(), ascii_digits.begin());
  std::copy(digit.begin(), digit.end(), digits.begin());
  ascii_integer = make<int10>(ascii_digits);
  integer = make<int10>(digits);
  grouped_integer = make<vp::basic_integer10ts<char>>(integer, thousands_separator);
  std::array<vp::part<char>, 9> roman_digits;
  for (int i = 0; i < 9; ++i)
    roman_digits[i] = roman_digit[i] = make<cp_set>(vp::sgml_roman_digit_forms[i]);
  roman_numeral = make<vp::basic_roman_numeral<char>>(roman_digits);

  // Day, month and year read the same digits but need an integer parser each: with a single one,
  // reading the 5 of "15.5.2024" would overwrite the 15. Fractions, times and legal acts follow
  // the same rule.
  date_day = make<int10>(ascii_digits);
  date_month = make<int10>(ascii_digits);
  date_year = make<int10>(ascii_digits);
  date_separator = make<cp_set>(".-/");
  // Only day first and year first are allowed, so "3.5.2023" has day 3 and month 5.
  date = make<vp::basic_date<char>>(vp::dmy | vp::ymd, date_day, date_month, date_year,
                                    date_separator, space);

  dot = make<cp>(".");
  ipv4_address = make<vp::basic_ipv4_address<char>>(ascii_digits, dot);
  colon = make<cp>(":");
  percent = make<cp>("%");
  // Inside a URL the percent sign before a scope id must itself be encoded, "%25eth0" instead of
  // "%eth0". This is why there are two IPv6 parsers, which differ in this part alone.
  percent_encoded = make<vp::sgml_string>("%25", vp::no_hit);
  scope_id_char = make<vp::sgml_ipv6_scope_id_char>();
  scope_id = make<iterations>(scope_id_char, 0, vp::no_hit, true);
  std::array<vp::part<char>, 16> hex_digits;
  std::copy(ascii_digit.begin(), ascii_digit.end(), hex_digits.begin());
  // Letters go in from index 10, so that an entry's index is its digit's value: "aA" is 10, "fF"
  // is 15.
  std::copy(hex_letter.begin(), hex_letter.end(), hex_digits.begin() + 10);
  ipv6_address = make<vp::basic_ipv6_address<char>>(hex_digits, colon, percent, scope_id);
  url_ipv6_address =
      make<vp::basic_ipv6_address<char>>(hex_digits, colon, percent_encoded, scope_id);
  left_bracket = make<cp>("[");
  right_bracket = make<cp>("]");
  domain_char = make<vp::sgml_dns_domain_char>(true);
  dns_name = make<vp::basic_dns_name<char>>(0, domain_char, dot);

  // Zero bytes separate the alternatives. The longer one comes first: if "http" were taken from
  // "https", an "s" would stand where the colon is due.
  http_scheme = make<literal_branch>("https\0http\0");
  ftp_scheme = make<vp::sgml_string>("ftp", vp::no_hit);
  mailto_scheme = make<vp::sgml_string>("mailto", vp::no_hit);
  file_scheme = make<vp::sgml_string>("file", vp::no_hit);
  scheme_colon = make<cp>(":");
  slash = make<cp>("/");
  username_char = make<vp::sgml_url_username_char>();
  username = make<iterations>(username_char, 1, vp::no_hit, true);
  password_char = make<vp::sgml_url_password_char>();
  password = make<iterations>(password_char, 1, vp::no_hit, true);
  path_char = make<vp::sgml_url_path_char>();
  question_mark = make<cp>("?");
  hash_sign = make<cp>("#");
  url_path = make<vp::basic_url_path<char>>(path_char, question_mark, hash_sign);
  // The URL keeps the at sign's place; the part itself is the next member.
  at_sign = make<cp>("@");
  url =
      make<vp::basic_url<char>>(http_scheme, ftp_scheme, mailto_scheme, file_scheme, scheme_colon,
                                slash, username, password, at_sign, left_bracket, right_bracket,
                                ipv4_address, url_ipv6_address, dns_name, ascii_integer, url_path);
  // Uses the IPv6 form with the plain percent sign. The user name, host and at sign are the URL's
  // own parts, so matching an address overwrites what a URL match left in them.
  email_address = make<vp::basic_email_address<char>>(
      username, ipv4_address, ipv6_address, dns_name, at_sign, left_bracket, right_bracket);

  emoticon_emoji = make<cp_set>(kEmoticonEmoji);
  emoticon_apex = make<cp_set>(kEmoticonApex);
  emoticon_eyes = make<cp_set>(kEmoticonEyes);
  emoticon_nose = make<cp_set>("-'oxOX");
  emoticon_mouth = make<cp_set>("[(\\|/)]pdPD");
  // In ":-)" the eyes, nose and mouth match in turn. The nose may be absent and the mouth
  // repeated, as in ":)))", and an emoji such as U+263A is complete alone.
  emoticon = make<vp::basic_emoticon<char>>(emoticon_emoji, emoticon_apex, emoticon_eyes,
                                            emoticon_nose, emoticon_mouth);

  numerator = make<int10>(digits);
  fraction_line = make<cp_set>("/&divide;&#x2215;");
  denominator = make<int10>(digits);
  fraction = make<vp::basic_fraction<char>>(numerator, fraction_line, denominator);
  mixed_numeral = make<vp::basic_mixed_numeral<char>>(plus_sign, minus_sign, plus_minus_sign,
                                                      integer, fraction, space);
  decimals = make<int10>(digits);
  exponent_mark = make<cp_set>("eE");
  exponent = make<int10>(digits);
  number = make<vp::basic_scientific_numeral<char>>(
      plus_sign, minus_sign, plus_minus_sign, grouped_integer, decimal_separator, decimals,
      exponent_mark, exponent_plus, exponent_minus, exponent);

  hour = make<int10>(digits);
  minute = make<int10>(digits);
  second = make<int10>(digits);
  second_fraction = make<int10>(digits);
  time_separator = make<cp_set>(":");
  // Seconds are optional and a fraction may follow the minutes directly: "12:30", "12:30:45" and
  // "12:30,5" are each one time.
  time = make<vp::basic_time<char>>(hour, minute, second, second_fraction, time_separator,
                                    decimal_separator);

  phone_digit = make<cp_set>("0123456789*#");
  phone_plus = make<cp>("+");
  phone_left_paren = make<cp_set>("(");
  phone_right_paren = make<cp_set>(")");
  phone_separator = make<cp_set>("-&shy;&dash;&ndash;&mdash;/");
  phone_number = make<vp::basic_phone_number<char>>(phone_digit, phone_plus, phone_left_paren,
                                                    phone_right_paren, phone_separator, space);

  // Identifiers are often printed in groups, hence the space part; the BIC below is unbroken and
  // takes none. A failed check does not prevent a match: the IBAN ending in 438 in the tests gets
  // kind 45, the same one ending in 439 gets kind 46.
  iban = make<vp::basic_iban<char>>(space);
  creditor_reference = make<vp::basic_creditor_reference<char>>(space);
  si_reference = make<vp::basic_si_reference<char>>(space);
  vat_id = make<vp::basic_vat_id<char>>(space);
  bic = make<vp::basic_bic<char>>();
  licence_plate = make<vp::basic_si_license_plate<char>>(space);

  element_symbol = make<literal_branch>(vp::element_symbol_list().c_str());
  formula_digit = make<cp_set>("0123456789");
  formula_sign = make<cp_set>("+-&minus;");
  chemical_formula =
      make<vp::basic_chemical_formula<char>>(element_symbol, formula_digit, formula_sign);

  // No composite joins these four parts, so the code that runs them must keep the order itself, as
  // in "2016/679/EU".
  act_year = make<int10>(digits);
  act_number = make<int10>(digits);
  act_slash = make<cp_set>("/");
  act_suffix = make<literal_branch>("EU\0ES\0");

  abbreviations = lxt::tokenizer_abbreviations;
  final_abbreviations = lxt::tokenizer_final_abbreviations;
  // Set last, so that GetStatus() does not report a graph that is still incomplete as ready.
  status = stage_ready;
}

// The collection is borrowed and is not released here.
PrRezalnik1::~PrRezalnik1() = default;

const std::locale& PrRezalnikSL::locale() {
  // Looked up once, on the first call. Both names mean the same locale under different spellings,
  // and std::locale throws runtime_error for a name the system lacks, which moves the loop on to
  // the next.
  static const std::locale slovene = [] {
    for (const char* name : {"sl_SI.UTF-8", "sl_SI.utf8"}) {
      try {
        return std::locale(name);
      } catch (const std::runtime_error&) {}
    }
    return std::locale::classic();
  }();
  return slovene;
}

PrStageResult PrRezalnik1::TokenizeBatch(std::int32_t count, PrPodatkiBesedila* const* data,
                                         const char* const* texts, const std::int32_t* lengths,
                                         const std::int32_t* sentence_limits,
                                         const std::int32_t* modes,
                                         const lxt::block_span* const* spans) {
  // The switcher stands in the collection's progress slot while the batch runs.
  vantil::progress<unsigned long>* slot = collection ? collection->progress() : nullptr;
  // The lambda captures slot by reference, so the collection is handed what slot holds when each
  // input starts, not what it held before the batch.
  const PrStageResult result =
      run_stage_batch(slot, count, stage_result::tokenizer_cancelled, [&](std::size_t i) {
        if (collection) collection->SetProgress(slot);
        return Tokenize(
            batch_arg<PrPodatkiBesedila*>(data, i, nullptr),
            batch_arg<const char*>(texts, i, nullptr), batch_arg<std::int32_t>(lengths, i, -1),
            batch_arg<std::int32_t>(sentence_limits, i, -1), batch_arg<std::int32_t>(modes, i, 0),
            batch_arg<const lxt::block_span*>(spans, i, nullptr));
      });
  // Comes before the result is returned, whatever that result is, so that the collection does not
  // keep the batch's switcher.
  if (collection) collection->SetProgress(slot);
  return result;
}

const lxt::tokenizer_detail::recogniser_leads& lxt::tokenizer_detail::leads() {
  static const recogniser_leads sets = [] {
    recogniser_leads l;
    for (const char* forms : vp::sgml_roman_digit_forms)
      l.roman.add(vantil::sgml_to_wstring(forms));
    l.digits.add(L"0123456789");
    for (const char* forms : vp::sgml_digit_forms) l.digits.add(vantil::sgml_to_wstring(forms));
    // Entities are decoded before they are added: "-&minus;" gives two characters, the hyphen and
    // U+2212, not the letters of the entity's name.
    for (const char* signs : {kPlusSigns, kMinusSigns, kPlusMinusSigns})
      l.signs.add(vantil::sgml_to_wstring(signs));
    l.decimal.add(vantil::sgml_to_wstring(kDecimalSeparators));
    // Noses and mouths are left out because no emoticon begins with them. The sets do hold O, P, 0
    // and 8, so a lead is only a hint: "8)" starts with one and is still cut into a word and
    // punctuation.
    for (const char* parts : {kEmoticonEmoji, kEmoticonApex, kEmoticonEyes})
      l.emoticon.add(vantil::sgml_to_wstring(parts));
    return l;
  }();
  return sets;
}
