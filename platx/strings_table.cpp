/*
 * Turns strings files into a key-to-text map and fills arguments into the texts. The constructor
 * picks a language, reads the first file it can open and hands the text to the parser, which
 * drives a small scanner and keeps the well-formed entries. Formatting is separate from the table:
 * callers pass it a text, such as one they looked up, with their arguments.
 */
#include "platx/strings_table.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platx/paths.hpp"

namespace platx {
namespace {

// The first variable with a usable value decides, so LC_ALL wins over LANG. "sl_SI.UTF-8" gives
// "sl", and the plain C locale in any of its spellings gives "en".
std::string process_language() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    // An empty variable counts as unset, and the next one is asked.
    if (!v || !*v) continue;
    std::string_view s(v);
    if (s == "C" || s == "POSIX" || s.substr(0, 2) == "C.") return "en";
    if (s.size() >= 2) return std::string(s.substr(0, 2));
  }
  return "en";
}

// False means only that the file could not be opened; an empty file is a success with empty text.
bool read_file(const paths::fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

// Walks the text with one forward position. It holds a view, so the text must outlive it.
class scanner {
 public:
  explicit scanner(std::string_view text) : text_(text) {}

  bool at_end() {
    skip_blanks();
    return pos_ >= text_.size();
  }
  // Skips white space and comments.
  void skip_blanks() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++pos_;
      } else if (text_.compare(pos_, 2, "//") == 0) {
        // A comment that is never closed runs to the end of the text, so the position always moves
        // on.
        std::size_t e = text_.find('\n', pos_);
        pos_ = e == std::string_view::npos ? text_.size() : e + 1;
      } else if (text_.compare(pos_, 2, "/*") == 0) {
        std::size_t e = text_.find("*/", pos_ + 2);
        pos_ = e == std::string_view::npos ? text_.size() : e + 2;
      } else {
        break;
      }
    }
  }
  // Skips blanks first, so spacing and comments may stand between any two tokens. The position
  // stays on a character that does not match.
  bool take(char c) {
    skip_blanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Reads a quoted string and resolves its escapes: n, t and r become control characters, and any
  // other escaped character stands for itself, which covers \" and \\. False when there is no
  // opening quote or the text ends before the closing one.
  bool quoted(std::string& out) {
    out.clear();
    if (!take('"')) return false;
    while (pos_ < text_.size()) {
      char c = text_[pos_++];
      if (c == '"') return true;
      // A backslash that is the very last character has nothing to escape and is copied as it is.
      if (c != '\\' || pos_ >= text_.size()) {
        out += c;
        continue;
      }
      char e = text_[pos_++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        default:
          out += e;
          break;
      }
    }
    return false;
  }
  // Moves past the next ";" (or to the end) after a bad entry.
  void recover() {
    std::size_t e = text_.find(';', pos_);
    pos_ = e == std::string_view::npos ? text_.size() : e + 1;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

strings_table::strings_table(std::string_view program, std::string_view table) {
  const std::string file = std::string(table) + ".strings";
  const paths::fs::path base = paths::resources_dir(program);
  std::string text;
  // Falls back by whole file, not by key: once the language's own file opens, a key it lacks is
  // not looked up in the English one.
  for (const std::string& lang : {process_language(), std::string("en")}) {
    if (read_file(base / (lang + ".lproj") / file, text)) {
      *this = from_text(text);
      return;
    }
  }
}

strings_table strings_table::from_text(std::string_view text) {
  strings_table t;
  scanner s(text);
  std::string key, value;
  while (!s.at_end()) {
    // The chain stops at the first missing part. Recovery then always moves forward by at least
    // one character, so the loop ends on any input.
    if (s.quoted(key) && s.take('=') && s.quoted(value) && s.take(';')) {
      // When a key occurs twice, the later entry wins.
      t.entries_.insert_or_assign(key, value);
    } else {
      s.recover();
    }
  }
  return t;
}

std::string strings_table::lookup(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? std::string(key) : it->second;
}

std::string format_localized(std::string_view text, const std::vector<std::string>& arguments) {
  std::string out;
  std::size_t next = 0;
  // An index past the end adds nothing, which is how a missing argument becomes empty text.
  auto argument = [&](std::size_t index) {
    if (index < arguments.size()) out += arguments[index];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A percent sign at the very end has nothing after it and is copied like ordinary text.
    if (text[i] != '%' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    char c = text[i + 1];
    if (c == '%') {
      out += '%';
      ++i;
    } else if (c == 's' || c == '@') {
      argument(next++);
      ++i;
    } else if (c >= '1' && c <= '9') {
      std::size_t j = i + 1;
      std::size_t n = 0;
      // The bound stops the number from overflowing on a long run of digits: for "%12345$s" it
      // ends at 1234, finds no "$" next and treats the sign as plain text.
      while (j < text.size() && text[j] >= '0' && text[j] <= '9' && n < 1000)
        n = n * 10 + (text[j++] - '0');
      if (j + 1 < text.size() && text[j] == '$' && (text[j + 1] == 's' || text[j + 1] == '@')) {
        // The first digit is 1 to 9, so n is at least 1 and the subtraction cannot wrap.
        // Positional arguments do not advance the sequential counter.
        argument(n - 1);
        i = j + 1;
      } else {
        // Only the sign is written here; the digits follow as ordinary text in later rounds, so
        // "%5d" comes out unchanged.
        out += '%';
      }
    } else {
      out += '%';
    }
  }
  return out;
}

}  // namespace platx
