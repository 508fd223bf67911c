// UTF-8 text helpers of the data compiler: code points, letter case and the engine's
// entity-encoded form.
#pragma once

#include <filesystem>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace data_compiler {

// Decodes UTF-8; a malformed byte becomes U+FFFD.
std::u32string to_u32(std::string_view utf8);
std::string to_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t c);

char32_t lower(char32_t c);
char32_t upper(char32_t c);
std::string lowercase(std::string_view utf8);
// First letter upper-cased, the rest as written.
std::string capitalised(std::string_view utf8);
bool is_upper(char32_t c);
bool is_lower(char32_t c);
// Whether the text has a capital letter; whether all its letters (at least two) are capitals.
bool has_capital(std::string_view utf8);
bool all_capitals(std::string_view utf8);

// The engine's entity-encoded form of a UTF-8 text.
std::string to_entity(std::string_view utf8);

// ISO 8859-2 text as UTF-8.
std::string latin2_to_utf8(std::string_view latin2);

// Splits at a separator, keeping empty fields.
std::vector<std::string> split(std::string_view text, char separator);
// Without blanks, tabs and line ends at both ends.
std::string_view trimmed(std::string_view text);
bool ends_with(std::string_view text, std::string_view end);

// The whole file; throws when it cannot be read.
std::string read_file(const std::filesystem::path& p);

// Calls `row` with the tab-separated cells and the line number of every line of a table that is
// neither empty nor a "#" comment; blanks at both ends of a line are dropped.
void for_each_row(std::istream& in,
                  const std::function<void(const std::vector<std::string>&, int)>& row);

}  // namespace data_compiler
