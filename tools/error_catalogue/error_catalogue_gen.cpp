// Turns data/error_catalogue.tsv into the per-kind tables of the error catalogue and the
// header of the ErrorKind enumeration.
//   error_catalogue_gen <table.tsv> <output.cpp> <output.hpp>
// One line per kind, in kind order, eight tab-separated fields: kind, category, off by
// default (0/1), off at level "picky" (0/1), short name, explanation, wrong example,
// corrected example. Lines starting with '#' are comments. Texts are UTF-8; "\uXXXX"
// stands for that character and "\\" for a backslash. The description is the
// explanation, then, when the examples are given, CR LF CR LF, "• Namesto: " with the
// wrong example, CR LF and "• Poskusite: " with the corrected one. An enumerator's name is
// the short name in small ASCII letters (č, š, ž ... without their marks), every run of
// other characters one '_'; the reserved kind without a name is "reserved_<kind>".
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tools/table_source/tsv_table.hpp"

namespace {

constexpr int kind_count = 181;
constexpr int category_count = 7;

struct Row {
  int kind = 0;
  int category = 0;
  bool default_off = false;
  bool picky_off = false;
  std::u32string short_name;
  std::u32string description;
};

[[noreturn]] void fail(int line, const std::string& what) {
  throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// UTF-8 with the two escapes to code points; rejects malformed input and control bytes.
std::u32string decode(const std::string& text, int line) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\\') {
      if (i + 1 < text.size() && text[i + 1] == '\\') {
        out.push_back(U'\\');
        i += 2;
        continue;
      }
      if (i + 5 < text.size() && text[i + 1] == 'u') {
        char32_t cp = 0;
        for (std::size_t k = 2; k < 6; ++k) {
          const int v = hex_value(text[i + k]);
          if (v < 0) fail(line, "bad \\u escape");
          cp = cp * 16 + static_cast<char32_t>(v);
        }
        out.push_back(cp);
        i += 6;
        continue;
      }
      fail(line, "bad escape");
    }
    if (b < 0x20 || b == 0x7f) fail(line, "control character in a text");
    int extra = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xe0) == 0xc0) {
      cp = b & 0x1f;
      extra = 1;
    } else if ((b & 0xf0) == 0xe0) {
      cp = b & 0x0f;
      extra = 2;
    } else if ((b & 0xf8) == 0xf0) {
      cp = b & 0x07;
      extra = 3;
    } else {
      fail(line, "bad UTF-8");
    }
    if (i + static_cast<std::size_t>(extra) >= text.size()) fail(line, "truncated UTF-8");
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((c & 0xc0) != 0x80) fail(line, "bad UTF-8");
      cp = (cp << 6) | (c & 0x3f);
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

int parse_number(const std::string& field, int low, int high, int line, const char* what) {
  if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos) {
    fail(line, std::string("bad ") + what);
  }
  const int value = std::stoi(field);
  if (value < low || value > high) fail(line, std::string(what) + " out of range");
  return value;
}

std::u32string compose_description(const std::u32string& explanation, const std::u32string& wrong,
                                   const std::u32string& right, int line) {
  if (wrong.empty() != right.empty()) fail(line, "an example without its pair");
  if (explanation.empty() && !wrong.empty()) fail(line, "examples without explanation");
  std::u32string text = explanation;
  if (!wrong.empty()) {
    text += U"\r\n\r\n\u2022 Namesto: " + wrong + U"\r\n\u2022 Poskusite: " + right;
  }
  return text;
}

std::vector<Row> read_table(std::istream& in) {
  std::vector<Row> rows;
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (raw.empty() || raw[0] == '#') continue;
    const std::vector<std::string> f = table_source::split_tabs(raw);
    if (f.size() != 8) fail(line, "expected 8 fields, found " + std::to_string(f.size()));
    const int kind = parse_number(f[0], 0, kind_count - 1, line, "kind");
    if (kind != static_cast<int>(rows.size())) fail(line, "kinds must follow one another from 0");
    Row row;
    row.kind = kind;
    row.category = parse_number(f[1], 0, category_count - 1, line, "category");
    row.default_off = parse_number(f[2], 0, 1, line, "default switch") != 0;
    row.picky_off = parse_number(f[3], 0, 1, line, "picky switch") != 0;
    row.short_name = decode(f[4], line);
    row.description =
        compose_description(decode(f[5], line), decode(f[6], line), decode(f[7], line), line);
    if (row.short_name.empty() != row.description.empty()) {
      fail(line, "a kind has either both texts or none");
    }
    rows.push_back(std::move(row));
  }
  if (static_cast<int>(rows.size()) != kind_count) {
    throw std::runtime_error("expected " + std::to_string(kind_count) + " kinds, found " +
                             std::to_string(rows.size()));
  }
  return rows;
}

// A wide literal that does not depend on the compiler's source charset.
std::string wide_literal(const std::u32string& text) {
  std::string out = "L\"";
  char buf[16];
  for (const char32_t c : text) {
    if (c == U'"' || c == U'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == U'\r') {
      out += "\\r";
    } else if (c == U'\n') {
      out += "\\n";
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else if (c <= 0xffff) {
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    } else {
      std::snprintf(buf, sizeof buf, "\\U%08X", static_cast<unsigned>(c));
      out += buf;
    }
  }
  out += '"';
  return out;
}

// The Latin letter a marked letter of the short names is written with; 0 for none.
char base_letter(char32_t c) {
  static constexpr std::pair<char32_t, char> marked[] = {
      {U'\u010D', 'c'}, {U'\u010C', 'c'}, {U'\u0107', 'c'}, {U'\u0106', 'c'},  // č ć
      {U'\u0161', 's'}, {U'\u0160', 's'}, {U'\u017E', 'z'}, {U'\u017D', 'z'},  // š ž
      {U'\u0111', 'd'}, {U'\u0110', 'd'}, {U'\u00EB', 'e'}, {U'\u00CB', 'e'},  // đ ë
  };
  for (const auto& [mark, letter] : marked) {
    if (mark == c) return letter;
  }
  return 0;
}

std::string enumerator_name(const Row& row) {
  std::string name;
  bool gap = false;
  for (const char32_t c : row.short_name) {
    char letter = 0;
    if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) {
      letter = static_cast<char>(c);
    } else if (c >= U'A' && c <= U'Z') {
      letter = static_cast<char>(c - U'A' + U'a');
    } else if (c >= 0x80) {
      letter = base_letter(c);
      if (letter == 0 && c != 0xA0 && c != U'\u00BB' && c != U'\u00AB') {
        throw std::runtime_error("kind " + std::to_string(row.kind) +
                                 ": a letter of the short name has no enumerator spelling");
      }
    }
    if (letter == 0) {
      gap = !name.empty();
      continue;
    }
    if (gap) name += '_';
    gap = false;
    name += letter;
  }
  if (name.empty()) return "reserved_" + std::to_string(row.kind);
  if (name[0] >= '0' && name[0] <= '9') name.insert(0, "kind_");
  return name;
}

std::string generate_header(const std::vector<Row>& rows) {
  std::ostringstream out;
  out << "// Generated from data/error_catalogue.tsv by tools/error_catalogue; do not edit.\n"
         "#pragma once\n#include <cstdint>\n\n"
         "// The error kinds, named after their short names; the values are the kind numbers\n"
         "// of the error list and the API.\n"
         "enum class ErrorKind : std::int32_t {\n";
  std::set<std::string> seen;
  for (const Row& row : rows) {
    const std::string name = enumerator_name(row);
    if (!seen.insert(name).second) {
      throw std::runtime_error("kind " + std::to_string(row.kind) + ": enumerator " + name +
                               " names another kind as well");
    }
    out << "  " << name << " = " << row.kind << ",\n";
  }
  out << "};\n\n"
         "// The kind's number, for the boundaries that ask for it.\n"
         "constexpr std::int32_t KindNumber(ErrorKind kind) {\n"
         "  return static_cast<std::int32_t>(kind);\n}\n";
  return out.str();
}

// Writes `text` unless the file holds it already, so that its includers are not rebuilt.
void write_file(const char* path, const std::string& text) {
  {
    std::ifstream old(path, std::ios::binary);
    if (old) {
      std::ostringstream held;
      held << old.rdbuf();
      if (held.str() == text) return;
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error(std::string("cannot write ") + path);
}

template <class Value>
void write_int_table(std::ostream& out, const char* name, const std::vector<Row>& rows,
                     Value value) {
  out << "const std::array<std::int32_t, lxt::error_kind_count> " << name << " = {{";
  for (std::size_t k = 0; k < rows.size(); ++k) {
    out << (k % 20 == 0 ? "\n    " : " ") << value(rows[k]) << (k + 1 < rows.size() ? "," : "");
  }
  out << "\n}};\n\n";
}

std::string generate(const std::vector<Row>& rows) {
  std::ostringstream out;
  out << "// Generated from data/error_catalogue.tsv by tools/error_catalogue; do not edit.\n"
         "#include \"engine/frame/error_catalogue.hpp\"\n\n";
  write_int_table(out, "ErrorKindCategories", rows, [](const Row& r) { return r.category; });
  write_int_table(out, "DefaultDisabledKinds", rows,
                  [](const Row& r) { return r.default_off ? 1 : 0; });
  write_int_table(out, "PickyDisabledKinds", rows,
                  [](const Row& r) { return r.picky_off ? 1 : 0; });
  out << "const std::array<ErrorKindText, lxt::error_kind_count> ErrorKindTexts = {{\n";
  for (std::size_t k = 0; k < rows.size(); ++k) {
    out << "    {" << k << ", " << wide_literal(rows[k].short_name) << ",\n     "
        << wide_literal(rows[k].description) << "},\n";
  }
  out << "}};\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: error_catalogue_gen <table.tsv> <output.cpp> <output.hpp>\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
    const std::vector<Row> rows = read_table(in);
    write_file(argv[2], generate(rows));
    write_file(argv[3], generate_header(rows));
  } catch (const std::exception& e) {
    std::cerr << argv[1] << ": " << e.what() << '\n';
    return 1;
  }
  return 0;
}
