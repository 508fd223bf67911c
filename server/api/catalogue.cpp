/*
 * Turns kind and category numbers into the API's identifiers, parses such identifiers back into
 * numbers, and looks up localised texts. Identifiers are formatted under a fixed C locale. Each
 * lookup function builds a static table on its first call and hands it to find_localised with the
 * language and the number.
 */
#include "server/api/catalogue.hpp"

#include <array>

#include "vantil/strings.hpp"

namespace VexStr {

namespace {

std::array<vantil::parser::part<char>, 10> ascii_digits() {
  std::array<vantil::parser::part<char>, 10> digits;
  for (int i = 0; i < 10; ++i)
    digits[i] = std::make_shared<vantil::parser::basic_cu<char>>(static_cast<char>('0' + i));
  return digits;
}

// Created on the first call and kept from then on, so the identifiers do not depend on the locale
// the process runs under.
const vantil::locale_holder& c_locale() {
  static const vantil::locale_holder locale(::newlocale(LC_ALL_MASK, "C", nullptr));
  return locale;
}

}  // namespace

std::string rule_id(std::uint32_t kind) {
  return vantil::sprintf("VESKAL_%u", c_locale().get(), kind);
}

std::string category_id(std::uint32_t category) {
  return vantil::sprintf("VESKAL_CAT_%u", c_locale().get(), category);
}

template <class T, T Invalid, T First, T End>
id_parser_t<T, Invalid, First, End>::id_parser_t(const char* prefix_text)
    : prefix(prefix_text), number(ascii_digits()) {}

template <class T, T Invalid, T First, T End>
bool id_parser_t<T, Invalid, First, End>::match(const char* text, std::size_t start,
                                                std::size_t end,
                                                vantil::parser::match_flags flags) {
  // The number must begin exactly where the prefix ended.
  if (!prefix.match(text, start, end, flags) ||
      !number.match(text, prefix.interval.end, end, flags))
    return fail();
  // The digits again, saturating: the integer parser wraps, and a wrapped long number must not
  // pass for a small one.
  std::uint64_t n = 0;
  // Stops as soon as n passes End, so n cannot overflow however many digits follow. With End 181,
  // "99999999999" goes 9, 99, 999 and stops there, to be refused by the range test.
  for (std::size_t i = number.interval.start;
       i < number.interval.end && n <= static_cast<std::uint64_t>(End); ++i)
    n = n * 10 + static_cast<std::uint64_t>(text[i] - '0');
  // The range is half-open: for rules 180 passes and 181 fails, for categories 1 to 6 pass.
  if (n < static_cast<std::uint64_t>(First) || n >= static_cast<std::uint64_t>(End)) return fail();
  value = static_cast<T>(n);
  return accept(start, number.interval.end);
}

// The member definitions are visible only in this source file, so a parser with other template
// arguments needs its own instantiation here.
template class id_parser_t<PR_T_VRSTA_NAPAKE, PR_T_VRSTA_NAPAKE(0), PR_T_VRSTA_NAPAKE(0),
                           PR_T_VRSTA_NAPAKE(181)>;
template class id_parser_t<PR_T_TIP_NAPAKE, PR_T_TIP_NAPAKE(0), PR_T_TIP_NAPAKE(1),
                           PR_T_TIP_NAPAKE(7)>;

const std::pair<std::wstring, std::wstring>& find_rule_text(language_id language,
                                                            std::int32_t kind) {
  using texts = std::pair<std::wstring, std::wstring>;
  // Static, so the table is built once and the returned reference outlives the call.
  static const localised_table<texts> table = [] {
    localised_table<texts> t;
    auto& kinds = t[error_kind_text_language];
    for (const ErrorKindText& k : ErrorKindTexts) {
      // The reserved kind has no texts.
      if (!k.short_name || !*k.short_name) continue;
      // A null description becomes an empty text, because a std::wstring must not be built from a
      // null pointer.
      kinds.emplace(k.kind, texts(k.short_name, k.description ? k.description : L""));
    }
    return t;
  }();
  return find_localised(table, language, kind);
}

const std::wstring& find_category_name(language_id language, std::int32_t category) {
  static const localised_table<std::wstring> table = [] {
    localised_table<std::wstring> t;
    // A name's position in its list is its category number, so the order of the names matters.
    for (const ErrorCategoryNames& names : ErrorCategoryNameTables)
      for (std::size_t c = 0; c < names.names.size(); ++c)
        t[names.language][static_cast<std::int32_t>(c)] = names.names[c];
    return t;
  }();
  return find_localised(table, language, category);
}

const std::wstring& find_language_name(language_id language, std::int32_t index) {
  static const localised_table<std::wstring> table = {
      {1033,
       {{0, L"Albanian"}, {1, L"English"}, {2, L"French"}, {3, L"German"}, {4, L"Slovenian"}}},
      {1060,
       {{0, L"albanščina"},
        {1, L"angleščina"},
        {2, L"francoščina"},
        {3, L"nemščina"},
        {4, L"slovenščina"}}},
      {1052,
       {{0, L"shqip"},
        {1, L"anglisht"},
        {2, L"frëngjisht"},
        {3, L"gjermanisht"},
        {4, L"sllovenisht"}}},
  };
  return find_localised(table, language, index);
}

}  // namespace VexStr
