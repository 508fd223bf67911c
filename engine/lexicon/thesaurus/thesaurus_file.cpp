/*
 * Reads a thesaurus file whose text is stored as one-byte codes, and turns a key into an entry
 * offset and an entry offset into text. thes_open loads the header and tables into one shared
 * state, and the other calls depend on it until thes_close clears it. A lookup runs from mapped
 * characters through a sort key, a trie and a short scan of neighbouring entries. Decoding is
 * recursive, because a code may stand for a stored element or a label made of further codes. The
 * file position and the style state are shared too, so callers that step through an entry code by
 * code must hold lock_thesaurus() across the whole sequence.
 */
#include "engine/lexicon/thesaurus/thesaurus_file.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <tuple>

namespace lxt {

namespace {

// load_tables checks the counts it reads against these limits before it uses them, and a file that
// exceeds one is refused with thes_bad_tables.
constexpr int max_fields = 40;
constexpr int max_short_refs = 40;
constexpr int max_sort_tables = 6;
constexpr std::size_t max_sort_bytes = 1600;
constexpr int max_descriptors = 20;
constexpr int max_depth = 8;  // references and labels inside references and labels

// Decode table of codes 1..157 in windows-1250.
const std::array<std::string_view, 158>& decode_table() {
  // Built once, on the first call. Codes that get no text here, such as 35 to 49, keep an empty
  // view, which callers must expect.
  static const auto table = [] {
    std::array<std::string_view, 158> t{};
    static const char lower[] =
        "abc\xE8"
        "defghijklmnopqrs\x9Atuvwxyz\x9E\xE6\xF0\xE4\xF6\xFC";
    static const char upper[] =
        "ABC\xC8"
        "DEFGHIJKLMNOPQRS\x8ATUVWXYZ\x8E\xC6\xD0\xC4\xD6\xDC";
    static const char digits[] = "0123456789!\"#$%&'()*+,-./:;<=>?@[";
    static const char after[] = "]^_`{|}~";
    // A capital has the code of its small letter plus 50: "a" is 1 and "A" is 51, "z" is 28 and
    // "Z" is 78.
    for (int i = 0; i < 34; ++i) t[1 + i] = {lower + i, 1}, t[51 + i] = {upper + i, 1};
    t[50] = "\xDF";
    for (int i = 0; i < 33; ++i) t[101 + i] = {digits + i, 1};
    // This is two backslash characters, so the single-character loop in map_table passes over it
    // and the backslash has to be mapped there by hand.
    t[134] = "\\\\";
    for (int i = 0; i < 8; ++i) t[135 + i] = {after + i, 1};
    static const char* marks[] = {"! ", ") ", ", ", ". ", ": ", "; ", "> ", "? ", "] ", "} "};
    for (int i = 0; i < 10; ++i) t[143 + i] = marks[i];
    t[153] = "\xA9";
    t[154] = "\b";
    t[155] = " ";
    t[156] = "\t";
    t[157] = "\n";
    return t;
  }();
  return table;
}

// The reverse of the decode table: windows-1250 byte to code, with 0 for a byte that has no code.
// The loop stops at 142 because the codes from 143 on are marks with a space, or layout
// characters.
const std::array<unsigned char, 256>& map_table() {
  static const auto table = [] {
    std::array<unsigned char, 256> m{};
    const auto& d = decode_table();
    for (int code = 1; code <= 142; ++code)
      if (d[code].size() == 1)
        m[static_cast<unsigned char>(d[code][0])] = static_cast<unsigned char>(code);
    // Replaces the 142 that the loop has just stored for this byte, so it must come after the
    // loop.
    m['~'] = 37;
    m['\\'] = 134;
    m[' '] = thes_code::space;
    m['\n'] = thes_code::line_feed;
    return m;
  }();
  return table;
}

// One field of an entry, from a 32-byte record. loaded_a and loaded_b are indexes into
// state.descriptors, and -1 means that the flags asked for no such descriptor.
struct field_record {
  std::uint16_t label = 0;
  std::uint8_t start_style = 0, end_style = 0;
  std::uint16_t flags = 0;
  std::uint32_t descriptor_a = 0, descriptor_b = 0;
  int parameters = 0;
  int loaded_a = -1, loaded_b = -1;
};

// Maps codes to sort bytes. Codes 1 to 100 are looked up in a layer, codes 101 to 170 in tail, and
// each pair holds layer, code and the two bytes that replace a sort byte of 255.
struct sort_table {
  int kind = 0;
  int layers = 0;
  std::vector<std::uint8_t> layer_bytes;  // layers x 100
  std::array<std::uint8_t, 70> tail{};
  std::vector<std::array<std::uint8_t, 4>> pairs;
};

// A one-byte code that stands for a complete table reference: the index is kept here, so nothing
// follows the code in the entry.
struct short_reference {
  int table_code = 0;
  int size = 0;
  std::uint32_t index = 0;
};

struct file_closer {
  void operator()(FILE* f) const { std::fclose(f); }
};

struct engine_state {
  std::unique_ptr<FILE, file_closer> file;
  // Handed to setvbuf, so it has to exist for as long as the stream is open; that is why it lives
  // beside the file and not in thes_open.
  char buffer[64];
  std::array<std::uint8_t, 256> header{};
  std::uint16_t flags = 0;
  int special_count = 0, special_style = 0;
  std::uint32_t label_base = 0, entry_base = 0, shared_area = 0;
  std::vector<field_record> fields;
  std::array<std::array<std::uint8_t, 8>, 30> shared_descriptors{};
  std::array<std::uint32_t, 30> shared_offsets{};
  std::vector<short_reference> short_refs;
  std::vector<sort_table> sort_tables;
  std::vector<std::array<std::uint8_t, 24>> descriptors;
  // Decoder state.
  std::uint16_t current_style = 0, previous_style = 0;
  // Set by each field code and kept until the next one, across calls of thes_decode_code, so that
  // everything inside a hidden field is dropped.
  bool suppress = false;
  int space_state = 0;
  int depth = 0;
};

engine_state state;
// Recursive because the public functions lock it and call one another, as thes_find does with
// thes_sort_key, and because a caller may already hold it through lock_thesaurus().
std::recursive_mutex state_mutex;
std::atomic<bool> tables_ready{false};

// Little-endian. The top byte is widened to unsigned first, since shifting it as an int could
// reach the sign bit.
std::uint32_t u32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

int getb() { return state.file ? std::fgetc(state.file.get()) : -1; }
long tell() { return state.file ? std::ftell(state.file.get()) : -1; }
bool seek(long at) {
  return state.file && at >= 0 && std::fseek(state.file.get(), at, SEEK_SET) == 0;
}
// Leaves the position just behind the bytes read; load_tables relies on this when it reads a count
// here and the records after it with plain fread.
bool read_at(long at, void* out, std::size_t n) {
  return seek(at) && std::fread(out, 1, n, state.file.get()) == n;
}

// Where codes come from: the file (to its end, or to the end of an element).
struct source {
  long end = -1;  // -1: the end of the file
  int next() {
    // end is exclusive, and reaching it consumes nothing, so the position stays on the first byte
    // behind the element.
    if (end >= 0 && tell() >= end) return -1;
    return getb();
  }
  int peek() {
    long at = tell();
    int c = next();
    if (c >= 0) seek(at);
    return c;
  }
};

// Keeps the file position of the entry while a reference or a label is read elsewhere,
// and bounds how deep they nest.
struct excursion {
  long at;
  // The ninth level throws. The destructor does not run for an object whose constructor threw, so
  // the counter has to be taken back here.
  excursion() : at(tell()) {
    if (++state.depth > max_depth) {
      --state.depth;
      throw std::runtime_error("thesaurus entry nested too deeply");
    }
  }
  ~excursion() {
    --state.depth;
    seek(at);
  }
};

// Output of the decoder: never past its end, nothing while the field is hidden.
struct sink {
  unsigned char* text;
  std::size_t pos;
  std::size_t end;
  // Bytes that do not fit are dropped silently; callers learn how much was written from pos alone.
  void put(int b) {
    if (!state.suppress && pos < end) text[pos++] = static_cast<unsigned char>(b);
  }
  void mark(int style) {
    put(255);
    put(style);
  }
};

void set_space() {
  if (state.space_state != 2) state.space_state = 1;
}

// The top two bits of the first byte tell how many bytes follow (0 to 3), and its low six bits
// begin the value, high byte first. The bytes 0x41 0x02 have one follower and give 1 * 256 + 2 =
// 258. At the end of the data the value read so far is returned.
std::uint32_t read_number(source& in) {
  int b = in.next();
  if (b < 0) return 0;
  std::uint32_t v = b & 0x3F;
  for (int i = 0, n = b >> 6; i < n; ++i) {
    int c = in.next();
    if (c < 0) break;
    v = v << 8 | static_cast<std::uint32_t>(c);
  }
  return v;
}

void skip_raw(source& in) {
  int b = in.next();
  if (b >= 0 && (b >> 4) == 1)
    for (int i = 0; i < 4; ++i) in.next();
}

// The numbers at the start of an entry that the header flags ask for; the second is the
// distance to the next entry.
std::uint32_t entry_numbers(source& in) {
  // Stays 0 when the header flags ask for no distance; thes_find then has to walk to the next
  // entry code by code.
  std::uint32_t distance = 0;
  if (state.flags & 2) {
    read_number(in);
    distance = read_number(in);
  }
  if ((state.flags & 4) && (state.flags & 16)) {
    read_number(in);
    read_number(in);
  }
  return distance;
}

int field_count() { return static_cast<int>(state.fields.size()); }
// The range depends on the number of fields loaded, so the same code can be a field in one file
// and something else in another.
bool is_field(int code) {
  return code >= thes_code::first_field && code < thes_code::first_field + field_count();
}
// Short references fill the codes up to 220 from the top down: with 5 of them the first code is
// 216, and code 220 is short_refs[0].
int short_ref_first() { return 221 - static_cast<int>(state.short_refs.size()); }
bool is_short_ref(int code) {
  return !state.short_refs.empty() && code >= short_ref_first() && code <= 220;
}
bool is_table_ref(int code) {
  return code >= thes_code::first_table && code <= thes_code::variable_table;
}

// The span of an element: the file offset of its codes and their end.
bool element_span(int table_code, int size, std::uint32_t index, long& from, long& to) {
  int k = table_code - thes_code::first_table;
  long base = static_cast<long>(state.shared_area) + state.shared_offsets[k];
  // Elements of variable size begin with a length byte, and the index is a byte offset to it.
  // Reading that byte moves the file position, so callers wrap this call in an excursion.
  if (table_code == thes_code::variable_table) {
    if (!seek(base + static_cast<long>(index))) return false;
    int length = getb();
    if (length < 0) return false;
    from = tell();
    to = from + length;
  } else {
    // Fixed elements lie side by side: size 4 and index 3 give the bytes from base + 12 up to, but
    // not including, base + 16.
    from = base + static_cast<long>(index) * size;
    to = from + size;
  }
  return true;
}

// The table's descriptor gives the index width in bytes, high byte first: with width 2, the bytes
// 0x01 0x04 give 260. A width of 0 reads nothing and gives index 0.
std::uint32_t read_index(source& in, int table_code) {
  int width = state.shared_descriptors[table_code - thes_code::first_table][5];
  std::uint32_t v = 0;
  for (int i = 0; i < width; ++i) {
    int c = in.next();
    if (c < 0) break;
    v = v << 8 | static_cast<std::uint32_t>(c);
  }
  return v;
}

bool space_follows(int x) {
  // The codes of ! ' ) , . : ; ? ] and }, which attach to the word before them and so get no space
  // in front.
  static constexpr int marks[] = {111, 117, 119, 122, 124, 126, 127, 131, 135, 141};
  if (x < 0) return false;
  if (x < 111) return true;
  if (x >= thes_code::first_field + field_count() && x != 253) return true;
  if (x >= 153 && x <= 170) return x != 155;
  if (x >= 111 && x <= 142)
    return std::find(std::begin(marks), std::end(marks), x) == std::end(marks);
  return false;
}

// Declared early because decode reaches itself again through decode_reference and decode_span.
void decode(sink& out, int code, source& in);

// The mark (255, code) and the raw data that follows: one byte, four more when its high
// nibble is 1.
void copy_raw(sink& out, int code, source& in) {
  out.mark(code);
  int b = in.next();
  if (b < 0) return;
  out.put(b);
  if ((b >> 4) == 1)
    for (int i = 0; i < 4; ++i)
      if (int r = in.next(); r >= 0) out.put(r);
}

void decode_span(sink& out, long from, long to) {
  // Must be made before the seek, as it records the position in the entry to which decoding
  // returns.
  excursion keep;
  if (!seek(from)) return;
  source element{to};
  for (int c; (c = element.next()) >= 0;) decode(out, c, element);
}

void decode_reference(sink& out, int table_code, int size, std::uint32_t index, source& in) {
  long from, to;
  {
    // This excursion ends before decode_span opens its own, so one reference costs one level of
    // depth, not two.
    excursion keep;
    if (!element_span(table_code, size, index, from, to)) return;
  }
  decode_span(out, from, to);
  // Looks at the code behind the reference without consuming it. A reference followed by "a" (code
  // 1) gets a space, one followed by "," (code 122) does not.
  if ((state.flags & 1) && !state.suppress && space_follows(in.peek())) {
    out.put(' ');
    set_space();
  }
}

void decode(sink& out, int code, source& in) {
  const auto& table = decode_table();
  if (code >= 1 && code <= 100) {
    auto c = table[code];
    if (c.empty()) return;
    int t = state.special_count;
    // The last t codes of each block of 50 are shown in the special style: with t = 3 these are 48
    // to 50 and 98 to 100. The letter is put between two style marks, the second of which brings
    // back the style in force before it.
    if (state.special_style != 0 && (code > 100 - t || (code >= 50 - t + 1 && code <= 50))) {
      state.previous_style = state.current_style;
      state.current_style = static_cast<std::uint16_t>(state.special_style);
      out.mark(state.special_style);
      out.put(static_cast<unsigned char>(c[0]));
      state.current_style = state.previous_style;
      out.mark(state.previous_style);
    } else {
      out.put(static_cast<unsigned char>(c[0]));
    }
  } else if ((code >= 101 && code <= 142) || (code >= 153 && code <= 157)) {
    for (char c : table[code]) out.put(static_cast<unsigned char>(c));
    if (code == 154 || code == 155 || code == 156 || code == 157) set_space();
  } else if (code >= 143 && code <= 152) {
    for (char c : table[code]) out.put(static_cast<unsigned char>(c));
    set_space();
  } else if (code == thes_code::line_break) {
    // The two numbers belong to the line break and must be consumed even in a hidden field, or
    // their bytes would be decoded as text codes.
    if (state.flags & 4) {
      read_number(in);
      read_number(in);
    }
    out.put('\n');
    set_space();
  } else if (code == thes_code::raw_data) {
    copy_raw(out, thes_code::raw_data, in);
  } else if (code == thes_code::previous_style) {
    state.current_style = state.previous_style;
    out.mark(state.current_style);
  } else if (code >= thes_code::first_style && code <= thes_code::last_style) {
    state.previous_style = state.current_style;
    state.current_style = static_cast<std::uint16_t>(code);
    out.mark(code);
  } else if (is_field(code)) {
    int k = code - thes_code::first_field;
    const auto& f = state.fields[k];
    // Field 0 opens an entry and carries the entry numbers, which have to be read before the
    // visibility test so that a hidden first field does not leave them in the stream.
    if (k == 0) {
      entry_numbers(in);
      state.space_state = 2;
    }
    // Bit 0x0002 makes a field visible. This must be set before the mark below, because sink::put
    // drops everything while suppress is on.
    state.suppress = !(f.flags & 0x0002);
    if (state.suppress) return;
    state.previous_style = state.current_style;
    state.current_style = f.start_style;
    out.mark(f.start_style);
    if (f.flags & 0x0400) {
      out.put('\n');
      set_space();
    }
    {
      excursion keep;
      if (seek(static_cast<long>(state.label_base) + f.label)) {
        source label;
        // A label is a run of codes ended by a zero byte. It is decoded like entry text, so it may
        // hold references, and the excursion then returns to the entry.
        for (int c; (c = label.next()) > 0;) decode(out, c, label);
      }
    }
    state.previous_style = state.current_style;
    state.current_style = f.end_style;
    out.mark(f.end_style);
    if (f.flags & 0x0200) copy_raw(out, code, in);
  } else if (is_short_ref(code)) {
    // Short references are numbered downwards, so code 220 is element 0 and code 219 is element 1.
    // One whose table code is no table reference yields nothing.
    const auto& r = state.short_refs[220 - code];
    if (is_table_ref(r.table_code)) decode_reference(out, r.table_code, r.size, r.index, in);
  } else if (is_table_ref(code)) {
    int k = code - thes_code::first_table;
    std::uint32_t index = read_index(in, code);
    decode_reference(out, code, state.shared_descriptors[k][4], index, in);
  } else if (code == thes_code::entry_end) {
    state.space_state = 2;
  } else if (code == thes_code::escape) {
    // Each further 255 moves the style up by 10: a style code s after two of them gives s + 20.
    // Any other code that ends the run is consumed without output.
    int count = 1, x;
    while ((x = in.next()) == 255) ++count;
    if (x >= thes_code::first_style && x <= thes_code::last_style) {
      state.previous_style = state.current_style;
      state.current_style = static_cast<std::uint16_t>(x + 10 * count);
      out.mark(static_cast<unsigned char>(state.current_style));
    }
  }
}

// Skips the bytes that follow a code in an entry (numbers, parameters, raw data, indexes).
void skip_code_data(int code, source& in) {
  // The order matters: entry numbers, then parameters, then raw data, as they follow the field
  // code in the file.
  if (is_field(code)) {
    const auto& f = state.fields[code - thes_code::first_field];
    if (code == thes_code::first_field) entry_numbers(in);
    for (int i = 0; i < f.parameters; ++i) in.next();
    if (f.flags & 0x0200) skip_raw(in);
  } else if (code == thes_code::raw_data) {
    skip_raw(in);
  } else if (is_table_ref(code)) {
    read_index(in, code);
  } else if (code == thes_code::line_break && (state.flags & 4)) {
    read_number(in);
    read_number(in);
  }
}

// Expansion of codes read from a source into the comparison form of headwords.
void expand(source& in, std::string& out, std::size_t limit, bool element, bool headword) {
  const auto& table = decode_table();
  // The limit is tested before each code, so the result can end somewhat longer than limit; it
  // bounds the work and is no exact cut.
  for (int c; out.size() <= limit && (c = in.next()) >= 0;) {
    // A headword ends where the next field or the end of the entry begins. The nested call for
    // elements passes false for headword, so this test does not apply there.
    if (headword && (is_field(c) || c == thes_code::entry_end)) return;
    if (element && !(c < 143 || c == 155 || c == 255 || is_short_ref(c) || is_table_ref(c)))
      continue;
    if (c < 143 || c == 155) {
      out += static_cast<char>(c);
    } else if (c >= 143 && c <= 152) {
      // A mark with its space becomes two codes, so that it compares equal to the same text typed
      // as two characters: code 145 (", ") gives 122 and the space code.
      out += static_cast<char>(map_table()[static_cast<unsigned char>(table[c][0])]);
      out += static_cast<char>(thes_code::space);
    } else if (c == thes_code::line_break) {
      skip_code_data(c, in);
      out += static_cast<char>(thes_code::line_feed);
    } else if ((c >= 160 && c <= 170) || c == 253 || c == 254) {
    } else if (is_field(c) || c == thes_code::raw_data) {
      skip_code_data(c, in);
    } else if (is_short_ref(c) || is_table_ref(c)) {
      int table_code, size;
      std::uint32_t index;
      if (is_short_ref(c)) {
        const auto& r = state.short_refs[220 - c];
        table_code = r.table_code, size = r.size, index = r.index;
        if (!is_table_ref(table_code)) continue;
      } else {
        table_code = c, size = state.shared_descriptors[c - thes_code::first_table][4];
        index = read_index(in, c);
      }
      long from, to;
      {
        excursion keep;
        // The position for reading on is restored in either case, so a reference that cannot be
        // located is simply left out of the headword.
        if (!element_span(table_code, size, index, from, to)) continue;
      }
      {
        excursion keep;
        if (!seek(from)) continue;
        source inner{to};
        expand(inner, out, limit, true, false);
      }
      // The same rule as in decode_reference, so that the comparison form has its spaces where the
      // decoded text has them.
      if ((state.flags & 1) && space_follows(in.peek())) out += static_cast<char>(thes_code::space);
    } else if (c == 255) {
      int count = 1, x;
      while ((x = in.next()) == 255) ++count;
      // Style changes do not count in a comparison. Other escaped codes are kept below with their
      // full run of 255s, from which thes_sort_key picks the layer.
      if (x < 0 || (x >= thes_code::first_style && x <= thes_code::last_style)) continue;
      out.append(static_cast<std::size_t>(count), static_cast<char>(255));
      out += static_cast<char>(x);
    } else {
      out += static_cast<char>(c);
    }
  }
}

void clear_state() {
  state.file.reset();
  state.fields.clear();
  state.short_refs.clear();
  state.sort_tables.clear();
  state.descriptors.clear();
  state.shared_descriptors = {};
  state.shared_offsets = {};
  state.header = {};
  state.flags = 0;
  state.current_style = state.previous_style = 0;
  state.suppress = false;
  state.space_state = 0;
  state.depth = 0;
}

// Drops whatever was loaded before the failure, so that thes_is_open() is false after a failed
// open and no half-filled table remains.
int fail_open(int code) {
  clear_state();
  return code;
}

// Fills the state from the header already read. Each table is found through an offset in the
// header, and its records are read straight after its count byte, so no seek may come between
// them.
int load_tables() {
  const auto* h = state.header.data();
  state.flags = u16(h + 148);
  state.special_count = h[151];
  state.special_style = h[251];
  state.label_base = u32(h + 180);
  state.entry_base = u32(h + 196);
  state.shared_area = u32(h + 208);

  std::uint8_t n;
  if (!read_at(u32(h + 176), &n, 1)) return thes_read_failed;
  if (n > max_fields) return thes_bad_tables;
  for (int i = 0; i < n; ++i) {
    std::uint8_t r[32];
    if (std::fread(r, 1, 32, state.file.get()) != 32) return thes_read_failed;
    field_record f;
    f.label = u16(r + 2);
    f.start_style = r[4];
    f.flags = u16(r + 6);
    f.descriptor_a = u32(r + 8);
    f.descriptor_b = u32(r + 12);
    f.end_style = r[20];
    // The low four bits are the number of parameter bytes that skip_code_data steps over after the
    // field code.
    f.parameters = r[23] & 15;
    state.fields.push_back(f);
  }
  if (!read_at(u32(h + 200), state.shared_descriptors.data(), sizeof state.shared_descriptors))
    return thes_read_failed;
  std::uint8_t m;
  if (!read_at(u32(h + 204), &m, 1)) return thes_read_failed;
  if (m > max_short_refs) return thes_bad_tables;
  for (int i = 0; i < m; ++i) {
    std::uint8_t r[8];
    if (std::fread(r, 1, 8, state.file.get()) != 8) return thes_read_failed;
    state.short_refs.push_back({r[0], r[1], u32(r + 4)});
  }
  std::uint8_t offsets[120];
  if (!read_at(state.shared_area, offsets, sizeof offsets)) return thes_read_failed;
  // The area begins with 30 offsets of 4 bytes (120 bytes), which element_span later adds to the
  // start of this same area.
  for (int i = 0; i < 30; ++i) state.shared_offsets[i] = u32(offsets + 4 * i);

  std::uint8_t tables;
  if (!read_at(u32(h + 212), &tables, 1)) return thes_read_failed;
  if (tables > max_sort_tables) return thes_bad_tables;
  // Summed over all tables, not per table.
  std::size_t bytes = 0;
  for (int i = 0; i < tables; ++i) {
    sort_table t;
    int kind = getb();
    if (kind < 0) return thes_read_failed;
    t.kind = kind;
    if (kind == 1) {
      int layers = getb(), pairs = getb();
      if (layers < 0 || pairs < 0) return thes_read_failed;
      t.layers = layers;
      // A table of 2 layers and 10 pairs adds 200 + 70 + 40 = 310 bytes. The sum is tested before
      // the vectors are sized, so a bad count cannot cause a large allocation.
      bytes += static_cast<std::size_t>(layers) * 100 + 70 + static_cast<std::size_t>(pairs) * 4;
      if (bytes > max_sort_bytes) return thes_bad_tables;
      t.layer_bytes.resize(static_cast<std::size_t>(layers) * 100);
      if (std::fread(t.layer_bytes.data(), 1, t.layer_bytes.size(), state.file.get()) !=
              t.layer_bytes.size() ||
          std::fread(t.tail.data(), 1, 70, state.file.get()) != 70)
        return thes_read_failed;
      t.pairs.resize(static_cast<std::size_t>(pairs));
      for (auto& p : t.pairs)
        if (std::fread(p.data(), 1, 4, state.file.get()) != 4) return thes_read_failed;
    }
    // A table of another kind is stored as well, with its kind byte alone, so that table numbers
    // keep matching the order in the file.
    state.sort_tables.push_back(std::move(t));
  }
  for (auto& f : state.fields) {
    for (auto [flag, at, loaded] : {std::tuple{0x10, f.descriptor_a, &f.loaded_a},
                                    std::tuple{0x20, f.descriptor_b, &f.loaded_b}}) {
      if (!(f.flags & flag)) continue;
      // The limit covers the descriptors of all fields together. The index is stored before the
      // push, when the current size is the place the new one will take.
      if (static_cast<int>(state.descriptors.size()) >= max_descriptors) return thes_bad_tables;
      std::array<std::uint8_t, 24> d;
      if (!read_at(at, d.data(), d.size())) return thes_read_failed;
      *loaded = static_cast<int>(state.descriptors.size());
      state.descriptors.push_back(d);
    }
  }
  return thes_ok;
}

}  // namespace

std::string_view thes_decode_text(int code) {
  return code >= 1 && code <= 157 ? decode_table()[code] : std::string_view{};
}
int thes_map_byte(unsigned char c) { return map_table()[c]; }
std::string_view thes_expand_mark(int code) {
  return code == 134 ? decode_table()[134] : std::string_view{};
}

// The caller owns the lock, which is released when the returned object is destroyed; discarding
// the result unlocks at once.
std::unique_lock<std::recursive_mutex> lock_thesaurus() {
  return std::unique_lock<std::recursive_mutex>(state_mutex);
}

void install_thesaurus_tables() {
  // Both tables are built on first use; calling them here does that work before the flag reports
  // them ready.
  decode_table();
  map_table();
  tables_ready = true;
}
void clear_thesaurus_tables() { tables_ready = false; }
bool thesaurus_tables_ready() { return tables_ready; }

int thes_open(const std::string& path) {
  auto lock = lock_thesaurus();
  clear_state();
  FILE* f = std::fopen(path.c_str(), "rb");
  // The state was cleared just above, so a plain return is enough here; the later failures go
  // through fail_open.
  if (!f) return thes_cannot_open;
  state.file.reset(f);
  // setvbuf has to come before any other operation on the stream, hence ahead of the header read.
  if (std::setvbuf(f, state.buffer, _IOFBF, sizeof state.buffer) != 0)
    return fail_open(thes_read_failed);
  if (!read_at(0, state.header.data(), state.header.size())) return fail_open(thes_read_failed);
  const auto* h = state.header.data();
  if (u32(h + 252) != thesaurus_magic) return fail_open(thes_bad_magic);
  int version = u16(h + 158);
  if (version < 1 || version > 3 || u16(h + 156) >= 60000) return fail_open(thes_bad_version);
  int result = load_tables();
  return result == thes_ok ? thes_ok : fail_open(result);
}

void thes_close() {
  auto lock = lock_thesaurus();
  clear_state();
}

bool thes_is_open() {
  auto lock = lock_thesaurus();
  return state.file != nullptr;
}

int thes_table_field() {
  auto lock = lock_thesaurus();
  return u16(state.header.data() + 156);
}

std::uint32_t thes_entry_base() {
  auto lock = lock_thesaurus();
  return state.entry_base;
}

// Bytes without a code are left out, so the key can be shorter than the text but not longer; it
// needs room for the text's length plus the ending zero. "ab" gives 1, 2, 0. No lock is taken, as
// the table does not change once built.
void thes_map_chars(const char* text, unsigned char* key) {
  const auto& m = map_table();
  for (; *text; ++text)
    if (auto c = m[static_cast<unsigned char>(*text)]) *key++ = c;
  *key = 0;
}

std::uint32_t thes_read_number() {
  auto lock = lock_thesaurus();
  source in;
  return read_number(in);
}

void thes_skip_raw() {
  auto lock = lock_thesaurus();
  source in;
  skip_raw(in);
}

// Returns false and leaves out untouched when the table number is out of range or no pair matches
// both layer and code.
bool thes_sort_pair(int table, int layer, int code, unsigned char out[2]) {
  auto lock = lock_thesaurus();
  if (table < 0 || table >= static_cast<int>(state.sort_tables.size())) return false;
  for (const auto& p : state.sort_tables[table].pairs)
    if (p[0] == layer && p[1] == code) {
      out[0] = p[2];
      out[1] = p[3];
      return true;
    }
  return false;
}

std::string thes_sort_key(std::string_view codes, int table) {
  auto lock = lock_thesaurus();
  std::string out;
  if (table < 0 || table >= static_cast<int>(state.sort_tables.size())) return out;
  const auto& t = state.sort_tables[table];
  if (t.kind != 1) return out;
  auto emit = [&](int layer, int code, int sort) {
    // A sort byte of 0 makes a code invisible to the comparison, so texts that differ in such
    // codes alone get the same key.
    if (sort == 0) return;
    // 255 announces a code that sorts as two bytes, held in the pairs list; without a matching
    // pair nothing is added.
    if (sort == 255) {
      unsigned char pair[2];
      if (thes_sort_pair(table, layer, code, pair)) out.append(reinterpret_cast<char*>(pair), 2);
      return;
    }
    out += static_cast<char>(sort);
  };
  for (std::size_t i = 0; i < codes.size(); ++i) {
    int c = static_cast<unsigned char>(codes[i]);
    if (c >= 1 && c <= 100) {
      if (t.layers > 0) emit(1, c, t.layer_bytes[c - 1]);
    } else if (c >= 101 && c <= 170) {
      emit(1, c, t.tail[c - 101]);
    } else if (c == 255) {
      int k = 1;
      while (i + 1 < codes.size() && static_cast<unsigned char>(codes[i + 1]) == 255) ++k, ++i;
      // Steps from the last 255 to the code it applies to; a run at the very end has none and
      // closes the key.
      if (++i >= codes.size()) break;
      int letter = static_cast<unsigned char>(codes[i]);
      // The number of 255s picks the layer: two of them before code 5 read layer_bytes[204],
      // provided the table has more than two layers.
      if (letter >= 1 && letter <= 100 && k < t.layers)
        emit(k, letter, t.layer_bytes[k * 100 + letter - 1]);
    } else {
      // Any other code, zero included, ends the key; what follows it plays no part in the order.
      break;
    }
  }
  return out;
}

// Appends to out without clearing it. The limit is tested before each code, and a mark adds two,
// so out can reach limit + 2 bytes.
void thes_expand_codes(const unsigned char* codes, std::size_t count, std::string& out,
                       std::size_t limit) {
  auto lock = lock_thesaurus();
  // Reads the codes from memory; references still read their elements from the file.
  const auto& table = decode_table();
  for (std::size_t i = 0; i < count && out.size() <= limit; ++i) {
    int c = codes[i];
    if (c < 143 || c == 155) {
      out += static_cast<char>(c);
    } else if (c <= 152) {
      out += static_cast<char>(map_table()[static_cast<unsigned char>(table[c][0])]);
      out += static_cast<char>(thes_code::space);
    } else if (c == thes_code::line_break) {
      out += static_cast<char>(thes_code::line_feed);
    } else if ((c >= 160 && c <= 170) || c == 253 || c == 254) {
    } else {
      out += static_cast<char>(c);
    }
  }
}

// Returns an entry offset relative to entry_base, or -1 when nothing matches or a read fails. The
// key is walked through a trie one sort byte at a time until a leaf names an entry, from which
// neighbouring entries are compared in full.
long thes_find(const unsigned char* key) {
  auto lock = lock_thesaurus();
  if (!state.file || state.fields.empty() || state.fields[0].loaded_a < 0) return -1;
  const auto& d = state.descriptors[state.fields[0].loaded_a];
  int table = d[1];
  int scan = u16(d.data() + 2);
  int bitmap = d[4];
  auto form = thes_sort_key(reinterpret_cast<const char*>(key), table);
  // The key must end with a zero. If none of its codes has a sort byte the form is empty, and
  // there is nothing to search for.
  if (form.empty()) return -1;
  // The trie starts right behind the 24-byte descriptor, and child offsets are counted from this
  // root, not from the current node.
  long root = static_cast<long>(state.fields[0].descriptor_a) + 24;
  long node = root;
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(bitmap));
  for (std::size_t i = 0;; ++i) {
    bool at_end = i >= form.size();
    // Bit 0 of a node stands for the end of the key, so a finished key takes that branch.
    int c = at_end ? 0 : static_cast<unsigned char>(form[i]);
    if (c >= 128) c = 0;
    if (!read_at(node, bits.data(), bits.size())) return -1;
    if (c / 8 >= bitmap || !(bits[c / 8] >> (c % 8) & 1)) return -1;
    // A node holds one 4-byte slot per set bit, so the slot number is the count of set bits below
    // c. With bits 0, 3 and 5 set, c = 5 has two below it and its slot lies 8 bytes behind the
    // bitmap.
    int below = 0;
    for (int b = 0; b < c; ++b) below += bits[b / 8] >> (b % 8) & 1;
    std::uint8_t v[4];
    if (!read_at(node + bitmap + 4L * below, v, 4)) return -1;
    auto value = static_cast<std::int32_t>(u32(v));
    // A positive value leads to another node; zero or a negative one is a leaf whose negation is
    // the entry offset.
    if (value > 0) {
      if (at_end) return -1;  // a well-formed trie ends a key in a leaf
      node = root + value;
      continue;
    }
    // The whole key was matched on the way down, so the entry is returned without reading its
    // headword.
    if (at_end) return -value;
    // Scan the bucket of entries that share the prefix.
    long entry = -static_cast<long>(value);
    // At most scan + 1 entries are compared, the one named by the leaf included.
    for (int n = 0; n <= scan; ++n) {
      if (!seek(static_cast<long>(state.entry_base) + entry)) return -1;
      source in;
      if (in.next() < 0) return -1;
      std::uint32_t distance = entry_numbers(in);
      std::string headword;
      try {
        expand(in, headword, 100, false, true);
      } catch (const std::runtime_error&) {
        return -1;  // a reference cycle in a damaged file: no headword to compare
      }
      auto entry_form = thes_sort_key(headword, table);
      int order = entry_form.compare(form);
      if (order == 0) return entry;
      // Entries lie in rising sort order, so once one is larger than the key no later one can
      // match.
      if (order > 0) return -1;  // entry larger, or the key ended first
      if (state.flags & 2) {
        // A zero distance would compare the same entry again until the scan count ran out.
        if (distance == 0) return -1;
        entry += distance;
      } else {
        // Step code by code to the next entry.
        if (!seek(static_cast<long>(state.entry_base) + entry)) return -1;
        source walk;
        // Passes the entry's own first field code and numbers; otherwise the loop below would stop
        // at once on the entry it is leaving.
        walk.next();
        entry_numbers(walk);
        int c2;
        while ((c2 = walk.next()) >= 0 && c2 != thes_code::first_field &&
               c2 != thes_code::entry_end)
          skip_code_data(c2, walk);
        if (c2 != thes_code::first_field) return -1;
        // The field code has already been read, so the next entry starts one byte before the
        // current position.
        entry = tell() - 1 - static_cast<long>(state.entry_base);
      }
    }
    return -1;
  }
}

// Writes the third field (first_field + 2) of an entry as zero-ended text. The caller must provide
// 512 bytes; text is empty when the file is not open or the entry has no such field.
void thes_read_entry(long offset, char* text) {
  auto lock = lock_thesaurus();
  text[0] = 0;
  if (!state.file || !seek(static_cast<long>(state.entry_base) + offset)) return;
  source in;
  if (in.next() < 0) return;
  entry_numbers(in);
  for (;;) {
    int c = in.next();
    if (c < 0 || c == thes_code::first_field || c == thes_code::entry_end) return;
    if (c == thes_code::first_field + 2) break;
    // The data behind a code has to be skipped with it, since its bytes could otherwise be taken
    // for field codes.
    skip_code_data(c, in);
  }
  // An earlier decode may have ended in a hidden field, which would leave this text empty.
  state.suppress = false;
  constexpr std::size_t size = 512, margin = 40;
  // The end is size - 1, which keeps one byte for the closing zero.
  sink out{reinterpret_cast<unsigned char*>(text), 0, size - 1};
  try {
    // Stops once fewer than 40 bytes are left, so a code is not begun when there is little room
    // for what it expands to.
    for (int c; size - out.pos >= margin && (c = in.next()) >= 0;) {
      if (is_field(c) || c == thes_code::entry_end) break;
      if (c >= thes_code::previous_style && c <= thes_code::last_style) continue;
      decode(out, c, in);
    }
  } catch (const std::runtime_error&) {
    out.pos = 0;  // a reference cycle in a damaged file: no text rather than a cut one
  }
  text[out.pos] = 0;
}

// Sets the position from which thes_next_code and thes_decode_code then read; any call that seeks
// in between loses it.
bool thes_seek_entry(long offset) {
  auto lock = lock_thesaurus();
  return offset >= 0 && seek(static_cast<long>(state.entry_base) + offset);
}

int thes_next_code() {
  auto lock = lock_thesaurus();
  return getb();
}

// Decodes one code already taken from the file and reads the data behind it from the current
// position. Returns the new write position, to be passed in with the next code; styles and the
// hidden state carry over between calls. References nested too deeply raise std::runtime_error.
std::size_t thes_decode_code(unsigned char* text, std::size_t position, int code,
                             std::size_t room) {
  auto lock = lock_thesaurus();
  sink out{text, position, position + room};
  source in;
  state.depth = 0;
  decode(out, code, in);
  return out.pos;
}

std::string thes_decode_entry(long offset, std::size_t limit) {
  auto lock = lock_thesaurus();
  // The 40 extra bytes let the code that crosses the limit finish, so the result can be longer
  // than limit by up to 40 bytes; anything beyond that is cut by the sink.
  std::string text(limit + 40, '\0');
  auto* t = reinterpret_cast<unsigned char*>(text.data());
  std::size_t pos = 0;
  if (!thes_seek_entry(offset)) return {};
  for (bool first = true; pos < limit; first = false) {
    int c = thes_next_code();
    // The end of the file is treated as the end of the entry, so a last entry without an end code
    // still comes back complete.
    if (c < 0) c = thes_code::entry_end;
    // The code at the offset is the entry's own first field, so this test starts with the second
    // code; there a first field means that the next entry has begun.
    if (!first && (c == thes_code::first_field || c == thes_code::entry_end)) break;
    pos = thes_decode_code(t, pos, c, text.size() - pos);
    if (c == thes_code::entry_end) break;
  }
  text.resize(pos);
  return text;
}

}  // namespace lxt
