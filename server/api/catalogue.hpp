#pragma once
// Names of the engine's error kinds and categories on the API: the rule identifiers
// "VESKAL_<kind>" and category identifiers "VESKAL_CAT_<category>", their parsers, and their
// texts in the language of a request, with the localised language names.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/frame/error_catalogue.hpp"
#include "server/api/language.hpp"
#include "vantil/parser/basic.hpp"

namespace VexStr {

inline constexpr const char* rule_prefix = "VESKAL_";
inline constexpr const char* category_prefix = "VESKAL_CAT_";
inline constexpr const char* spelling_rule_id = "MORFOLOGIK_RULE";
inline constexpr const char* spelling_category_id = "TYPOS";

std::string rule_id(std::uint32_t kind);
std::string category_id(std::uint32_t category);

// A prefix followed by a decimal number in [First, End); text after the number is not read.
// Letters of the prefix compare case-sensitively unless flag bit 0 is set.
template <class T, T Invalid, T First, T End>
class id_parser_t : public vantil::parser::basic_parser<char> {
 public:
  explicit id_parser_t(const char* prefix_text);

  void invalidate() override {
    value = Invalid;
    basic_parser<char>::invalidate();
  }
  bool match(const char* text, std::size_t start, std::size_t end,
             vantil::parser::match_flags flags) override;

  vantil::parser::basic_string<char> prefix;
  vantil::parser::basic_integer10<char> number;
  T value = Invalid;
};

using rule_id_parser = id_parser_t<PR_T_VRSTA_NAPAKE, PR_T_VRSTA_NAPAKE(0), PR_T_VRSTA_NAPAKE(0),
                                   PR_T_VRSTA_NAPAKE(181)>;
using category_id_parser =
    id_parser_t<PR_T_TIP_NAPAKE, PR_T_TIP_NAPAKE(0), PR_T_TIP_NAPAKE(1), PR_T_TIP_NAPAKE(7)>;

extern template class id_parser_t<PR_T_VRSTA_NAPAKE, PR_T_VRSTA_NAPAKE(0), PR_T_VRSTA_NAPAKE(0),
                                  PR_T_VRSTA_NAPAKE(181)>;
extern template class id_parser_t<PR_T_TIP_NAPAKE, PR_T_TIP_NAPAKE(0), PR_T_TIP_NAPAKE(1),
                                  PR_T_TIP_NAPAKE(7)>;

// Short name and description of a kind (only Slovenian texts exist, so every language gets
// them); kind 176 has none: std::out_of_range.
const std::pair<std::wstring, std::wstring>& find_rule_text(language_id language,
                                                            std::int32_t kind);
const std::wstring& find_category_name(language_id language, std::int32_t category);

// Language names by the engine's language-name index (0 Albanian, 1 English, 2 French,
// 3 German, 4 Slovenian), in English, Slovenian and Albanian.
const std::wstring& find_language_name(language_id language, std::int32_t index);

}  // namespace VexStr
