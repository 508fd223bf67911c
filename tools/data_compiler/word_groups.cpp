/*
 * Checks the text of a word-group file line by line, compiles it through the engine's own
 * dictionary reader, and appends the bytes to a collection image. The check keeps one open group
 * at a time: a "#" line opens it, item lines fill it, and the next "#", a "///" heading or the end
 * of the text closes and judges it. Problems are collected, not thrown, while compiling and
 * appending throw on failure. Compiling does not run the check itself, so callers check first,
 * then compile, then append the section.
 */
#include "tools/data_compiler/word_groups.hpp"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/collection_format.hpp"
#include "engine/lexicon/collection/msd.hpp"
#include "engine/lexicon/dictionaries/user_dictionary.hpp"
#include "vantil/stream/memory_file.hpp"

namespace data_compiler {

namespace {

namespace fs = std::filesystem;

// Counted without the "#": 3 label + 12 agreement + 8 descriptor letters = 23.
constexpr std::size_t kNameLength = 23;
constexpr std::size_t kLabelLength = 3;
constexpr std::size_t kItemBytes = PrWordGroup::kTextSize - 1;  // 19 bytes a slot holds

// The labels the matcher gives a category; any other label makes a record nobody reads.
constexpr std::array<std::string_view, 50> kLabels = {
    "PRV", "PRS", "JED", "DPR", "PRE", "CLN", "CLE", "VEZ", "LOC", "PRP", "PRD", "POU", "VPR",
    "GOS", "GNE", "MED", "GVE", "GND", "GPO", "GDE", "GNL", "IGP", "DXP", "OPR", "DXM", "DXD",
    "DXL", "PCP", "CLK", "IGR", "IGS", "GPR", "GSE", "SCP", "PPO", "PPD", "DXT", "DXE", "GDB",
    "DXN", "DXC", "PVP", "GNP", "GPT", "GNT", "DPS", "IGM", "NOS", "GDX", "PDX"};

// Agreement letters stored as bit sets, and the letters each may hold.
struct coded_letter {
  std::size_t position;  // in the name
  const char* name;
  std::string_view alphabet;
};
// The positions come to 3, 5 and 11 in the name. In "JED012t-1--------------" they hold "0", "2"
// and "-".
constexpr std::array<coded_letter, 3> kCodedLetters = {{
    {kLabelLength + 0, "gender", "-mzsABCD"},
    {kLabelLength + 2, "case", "-irdtmobzRABCDIJK"},
    {kLabelLength + 8, "determiner", "-dnAvb"},
}};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Letters an MSD pattern may hold: MSD letters, "?" and binding digits.
bool pattern_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '?' || c == '-';
}

// Holds the state of one pass over one text. run() moves the result out at the end, so a checker
// serves a single run.
class checker {
 public:
  checker(const entry_resolver& resolves, const pattern_fit& fits)
      : resolves_(resolves), fits_(fits) {}

  // The order of the tests matters. Comments leave the loop before bytes_ok, so they may hold any
  // byte, and a line that fails bytes_ok is not read further, so a bad "#" line opens no group. A
  // last line without LF is reported and still checked like the others.
  group_check run(std::string_view text) {
    std::size_t number = 0;
    bool ended = false;
    while (!text.empty()) {
      ++number;
      const auto lf = text.find('\n');
      std::string_view line = text.substr(0, lf);
      if (lf == std::string_view::npos) {
        problem(number, "the last line has no LF");
        text = {};
      } else {
        text.remove_prefix(lf + 1);
      }
      // Files with CRLF ends pass: without this the CR would be refused as a control character.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      // After the "$" line only empty lines are accepted; even a comment there is a problem.
      if (ended) {
        if (!line.empty()) problem(number, "text after the \"$\" line");
        continue;
      }
      if (line.empty()) continue;
      if (line.starts_with("///")) {
        // The open group is closed before the new family is added, so it counts under the heading
        // it stood below. Items after a heading need a new "#" line, while a plain "//" comment
        // leaves the group open.
        close_group();
        result_.families.emplace_back(std::string(trimmed(line.substr(3))), 0);
        continue;
      }
      if (line[0] == '/') continue;  // the reader skips comments whole
      if (!bytes_ok(number, line)) continue;
      if (line[0] == '$') {
        ended = true;
        continue;
      }
      if (line[0] == '#') {
        open_group(number, line.substr(1));
      } else {
        item(number, line);
      }
    }
    // The last group has no following "#" line to close it, and the group count below needs it.
    close_group();
    if (result_.groups == 0) problem(number, "no groups");
    if (result_.groups > PrUporabniskiSlovar::kGroupCapacity) {
      problem(number, std::to_string(result_.groups) + " groups, more than the " +
                          std::to_string(PrUporabniskiSlovar::kGroupCapacity) +
                          " the reader keeps");
    }
    // A member is not moved on return by itself; without std::move the whole result would be
    // copied.
    return std::move(result_);
  }

 private:
  // The group being read. Its line is kept because some problems show only at closing and are
  // reported at the "#" line.
  struct open {
    std::size_t line = 0;
    std::string name;
    int items = 0;
    // One flag per digit 0 to 9, set when an item pattern holds that digit.
    std::array<bool, 10> bound{};
  };

  // Strips blanks only, not tabs. The result is a view into the argument, so the caller copies it
  // to keep it.
  static std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }

  void problem(std::size_t line, std::string reason) {
    result_.problems.push_back({line, std::move(reason)});
  }

  // The file is in the engine's entity form: letters beyond ASCII are written as entities.
  bool bytes_ok(std::size_t number, std::string_view line) {
    for (const char c : line) {
      const auto b = static_cast<unsigned char>(c);
      if (b >= 0x80) {
        problem(number, "a byte beyond ASCII: write the letter as an entity (\"&ccaron;\")");
        return false;
      }
      if (b < 32) {
        problem(number, "a control character");
        return false;
      }
    }
    return true;
  }

  // Closes the previous group first, because close_group() reads the group_ that is overwritten
  // here. The group counts as open even when its name is wrong, so its items are not reported as
  // standing outside a group.
  void open_group(std::size_t number, std::string_view name) {
    close_group();
    group_ = open{};
    group_.line = number;
    group_.name = std::string(name);
    have_group_ = true;
    if (name.size() != kNameLength) {
      problem(number, "a group name of " + std::to_string(name.size()) + " characters; it has " +
                          std::to_string(kNameLength) +
                          ": label, 12 agreement and 8 descriptor letters");
      // The coded letters are read by position, up to index 11, which a short name may not have.
      return;
    }
    const std::string_view label = name.substr(0, kLabelLength);
    if (std::find(kLabels.begin(), kLabels.end(), label) == kLabels.end()) {
      problem(number, "unknown label \"" + std::string(label) + "\"");
    }
    for (const auto& letter : kCodedLetters) {
      const char c = name[letter.position];
      // A digit is accepted in place of a coded letter: it is a binding digit, and close_group()
      // checks that an item binds it.
      if (!is_digit(c) && letter.alphabet.find(c) == std::string_view::npos) {
        problem(number, std::string("the ") + letter.name + " letter \"" + c + "\" is none of \"" +
                            std::string(letter.alphabet) + "\"");
      }
    }
  }

  // Does nothing when no group is open, so a "///" line followed by a "#" line closes the group
  // once. Groups with a bad name or an unknown label are counted too. The problems found here come
  // after those of the group's items, so the list is not sorted by line.
  void close_group() {
    if (!have_group_) return;
    have_group_ = false;
    ++result_.groups;
    if (!result_.families.empty()) ++result_.families.back().second;
    if (group_.name.size() >= kLabelLength) ++result_.labels[group_.name.substr(0, kLabelLength)];
    if (group_.items == 0) {
      problem(group_.line, "a group without items");
      // Without items every digit of the name would be unbound; one problem says enough.
      return;
    }
    for (const char c : group_.name) {
      if (is_digit(c) && !group_.bound[static_cast<std::size_t>(c - '0')]) {
        problem(group_.line, std::string("the binding digit ") + c + " is bound by no item");
      }
    }
  }

  // Sorts an item by its first character: "!" is an exact word, "*" an entry pattern with an
  // optional MSD pattern after ":", anything else an MSD pattern. Only MSD patterns bind digits.
  void item(std::size_t number, std::string_view line) {
    if (!have_group_) {
      problem(number, "an item outside a group");
      return;
    }
    // Items are counted before they are checked, so a faulty one still takes a slot and its group
    // is not also reported as empty.
    if (++group_.items > static_cast<int>(PrWordGroup::kItems)) {
      problem(number, "a sixth item; a group has at most 5");
      return;
    }
    if (line[0] == '!') {
      if (line.size() == 1) {
        // The "!" takes a byte of the slot, which leaves 18 for the text. An entity counts with
        // all its bytes: "&bdquo;" is 7.
        problem(number, "an exact word without text");
      } else if (line.size() > kItemBytes) {
        problem(number, "an exact word of " + std::to_string(line.size() - 1) + " bytes; at most " +
                            std::to_string(kItemBytes - 1));
      }
      return;
    }
    std::string_view pattern = line;
    if (line[0] == '*') {
      const std::string_view rest = line.substr(1);
      const auto colon = rest.find(':');
      const std::string entry(rest.substr(0, colon));
      pattern = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
      if (entry.find('+') == std::string::npos) {
        problem(number, "the entry pattern \"" + entry + "\" names no part of speech (lemma+P*)");
      } else if (!resolves_(entry)) {
        problem(number, "the entry pattern \"" + entry + "\" names no entry of the lexicon");
      }
    }
    if (pattern.size() > kItemBytes) {
      problem(number, "a pattern of " + std::to_string(pattern.size()) + " bytes; a slot holds " +
                          std::to_string(kItemBytes));
      return;
    }
    for (const char c : pattern) {
      if (!pattern_character(c)) {
        problem(number,
                std::string("\"") + c + "\" in a pattern: MSD letters, \"?\" and digits only");
        return;
      }
      if (is_digit(c)) group_.bound[static_cast<std::size_t>(c - '0')] = true;
    }
    // fits_ is empty when the caller passed none, and calling an empty std::function throws.
    if (fits_ && !pattern.empty() && !fits_(std::string(pattern))) {
      result_.unmatched.push_back(
          {number, "the pattern \"" + std::string(pattern) + "\" fits no MSD of the lexicon"});
    }
  }

  // Both are references to the caller's functions and must outlive the checker;
  // check_word_groups() uses it within one expression.
  const entry_resolver& resolves_;
  const pattern_fit& fits_;
  group_check result_;
  open group_;
  bool have_group_ = false;
};

}  // namespace

group_check check_word_groups(std::string_view text, const entry_resolver& resolves,
                              const pattern_fit& fits) {
  return checker(resolves, fits).run(text);
}

// The resolver keeps a reference, so the collection must outlive it. A pattern resolves only if
// FindEntry returns 0 and the entry number is above 0.
entry_resolver resolver_of(PrZbirka0& collection) {
  return [&collection](const std::string& pattern) {
    std::int32_t entry = 0, msd = -1;
    return collection.FindEntry(pattern.c_str(), &entry, &msd) == 0 && entry > 0;
  };
}

pattern_fit pattern_fit_of(PrZbirka0& collection) {
  return [&collection](const std::string& pattern) {
    // A binding digit stands for any letter here.
    std::string any = pattern;
    for (char& c : any)
      if (is_digit(c)) c = '?';
    // An MSD code is the offset of its entry in the table, so the walk goes by entry size and ends
    // at the first empty string or the last whole entry.
    for (std::size_t off = 0; off + lxt::msd_entry_size <= lxt::msd_table_capacity;
         off += lxt::msd_entry_size) {
      const char* msd = collection.MsdString(static_cast<lxt::msd_code>(off));
      if (msd[0] == '\0') break;
      // Fresh for each MSD, so that nothing a failed attempt has set reaches the next one.
      lxt::msd_variables v;
      if (lxt::unify_msd(msd, any.c_str(), v)) return true;
    }
    return false;
  };
}

compiled_groups compile_word_groups(std::string_view text, PrZbirka0& collection) {
  // The engine's reader takes the read-only set from a collection folder.
  std::string folder = (fs::temp_directory_path() / "veskal-groups-XXXXXX").string();
  // mkdtemp replaces the X letters in the string itself, so folder holds the real path afterwards.
  if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
  struct remover {
    fs::path path;
    ~remover() {
      std::error_code e;
      // The error_code form reports failure without throwing, which a destructor must not do.
      fs::remove_all(path, e);
    }
  } scratch{folder};
  {
    // The inner block closes the stream, which flushes it, before the dictionary loads from the
    // folder.
    std::ofstream file(fs::path(folder) / "PRSLXXAN.TXT", std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!file) throw std::runtime_error("cannot write the group file to " + folder);
  }
  // Must come before the c_str() calls below, since appending can move the string's buffer. The
  // scratch remover has its own copy of the path.
  folder += "/";
  lxt::engine_settings settings;
  settings.collection_folder = folder.c_str();
  settings.shared_dictionary_folder = folder.c_str();
  PrUporabniskiSlovar dictionary;
  dictionary.Load(&settings, &collection, PrUporabniskiSlovar::kReadOnly);
  if (dictionary.state() != 0)
    throw std::runtime_error("the dictionary reader failed on the group file");
  compiled_groups out;
  out.groups = dictionary.Sizes().groups;
  vantil::stream::memory_file m;
  if (!dictionary.Save(m)) throw std::runtime_error("the read-only dictionary was not written");
  const auto* p = reinterpret_cast<const std::uint8_t*>(m.data());
  // The bytes are copied because the memory file ends with this function.
  out.section.assign(p, p + m.size());
  return out;
}

// The checks come before the first change, so a refused image stays as it was. A table entry holds
// a 32-bit offset, low byte first, and zero means that the section is absent.
void append_section_1(std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& section) {
  namespace fmt = lxt::collection;
  const std::size_t at = fmt::kSectionTableOffset + 4 * fmt::kSectionUserDictionary;
  if (image.size() < at + 4) throw std::runtime_error("not a collection image");
  std::uint32_t present = 0;
  for (int i = 0; i < 4; ++i)
    present |= static_cast<std::uint32_t>(image[at + static_cast<std::size_t>(i)]) << (8 * i);
  if (present != 0) throw std::runtime_error("the collection has a section 1 already");
  if (image.size() + section.size() > UINT32_MAX)
    throw std::runtime_error("the collection grows beyond 4 GB");
  // Taken before the insert, since the old size is where the section starts: a 228-byte image gets
  // offset 228, stored as the bytes 228, 0, 0, 0.
  const auto offset = static_cast<std::uint32_t>(image.size());
  image.insert(image.end(), section.begin(), section.end());
  for (int i = 0; i < 4; ++i)
    image[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(offset >> (8 * i));
}

}  // namespace data_compiler
