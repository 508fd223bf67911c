#pragma once
// The thesaurus file "MSTH3SL.LEX": byte-coded windows-1250 entries found through a key trie.
// One open file and its tables are shared by the whole process; every operation takes the
// thesaurus lock, and a caller that strings operations together (find, then read codes and
// decode them) holds lock_thesaurus() across them so that no other thread moves the file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lxt {

inline constexpr std::uint32_t thesaurus_magic = 0x7ABCF183;
inline constexpr std::uint32_t thesaurus_preamble = 0x779FF321;

// Codes of an entry.
namespace thes_code {
inline constexpr int label_end = 0;
inline constexpr int line_break = 158;
inline constexpr int raw_data = 159;
inline constexpr int previous_style = 160;
inline constexpr int first_style = 161;
inline constexpr int last_style = 170;
inline constexpr int first_field = 181;
inline constexpr int first_table = 221;
inline constexpr int variable_table = 250;
inline constexpr int entry_end = 252;
inline constexpr int escape = 255;
inline constexpr int space = 155;
inline constexpr int line_feed = 157;
}  // namespace thes_code

// thes_open results.
inline constexpr int thes_ok = 0;
inline constexpr int thes_cannot_open = 1;
inline constexpr int thes_read_failed = 2;
inline constexpr int thes_bad_magic = 3;
inline constexpr int thes_bad_version = 4;
inline constexpr int thes_bad_tables = 5;

// The built-in decode table: the windows-1250 text of codes 1-157 (0 or "" for nothing).
std::string_view thes_decode_text(int code);
// The built-in map table: the code of a windows-1250 byte for search keys, 0 for none.
int thes_map_byte(unsigned char c);

// Serialises every use of the shared thesaurus state.
std::unique_lock<std::recursive_mutex> lock_thesaurus();

int thes_open(const std::string& path);
// Closes the shared file and clears the tables.
void thes_close();
bool thes_is_open();
// The value at header offset 156 (33 in the files this system reads).
int thes_table_field();
// File offset of the entry area; entry offsets are relative to it.
std::uint32_t thes_entry_base();

// Maps windows-1250 text to key codes, dropping unmapped bytes; key is zero-terminated and
// must hold strlen(text) + 1 bytes.
void thes_map_chars(const char* text, unsigned char* key);
// The entry's offset relative to the entry base, or -1 (also when a reference cycle of a
// damaged file hides a headword on the way).
long thes_find(const unsigned char* key);
// The decoded text of field 2 of the entry (at most 512 bytes with its zero), or "" (also when
// a reference cycle makes it undecodable).
void thes_read_entry(long offset, char* text);

// Moves the shared file to an entry (offset relative to the entry base); false when it
// cannot. thes_next_code reads the code there: -1 at the end of the file.
bool thes_seek_entry(long offset);
int thes_next_code();
// Appends the output of one code at text + position, writing nothing past room bytes from
// there, and returns the new position. Further bytes the code needs are read from the file.
// A reference or label nested too deeply (a cycle) raises std::runtime_error.
std::size_t thes_decode_code(unsigned char* text, std::size_t position, int code, std::size_t room);
// Decodes one whole entry as the synonyms lookup reads it: from its first code until a field-0
// code or 252 after some output, the end of the file, or limit bytes of text. Raises like
// thes_decode_code.
std::string thes_decode_entry(long offset, std::size_t limit = 2008);

// Supporting operations.
std::uint32_t thes_read_number();
void thes_skip_raw();
// Appends the expansion of the codes (the form in which headwords are compared), at most limit bytes.
void thes_expand_codes(const unsigned char* codes, std::size_t count, std::string& out,
                       std::size_t limit);
std::string thes_sort_key(std::string_view codes, int table);
bool thes_sort_pair(int table, int layer, int code, unsigned char out[2]);
std::string_view thes_expand_mark(int code);

// The built-in tables, installed by engine start-up (and by every thesaurus object).
void install_thesaurus_tables();
void clear_thesaurus_tables();
bool thesaurus_tables_ready();

}  // namespace lxt
