/*
 * Expands a Hunspell affix file and word list into the full set of forms of each stem. The affix
 * file is read to its end first, giving classes of rules keyed by flag, since the flags on each
 * stem are looked up there. Each stem then goes through its suffix and prefix rules, and prefixes
 * are also put on suffixed forms where both classes allow it. Matching works on 32-bit characters,
 * so one condition atom covers one letter whatever the file's encoding; results are stored as
 * UTF-8.
 */
#include "tools/data_compiler/hunspell.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tools/data_compiler/text.hpp"

namespace data_compiler {
namespace {

// One character class of a rule's condition: a set of letters, negated or not, or any.
struct atom {
  std::u32string letters;
  bool negated = false;
  bool any = false;
  bool fits(char32_t c) const {
    if (any) return true;
    const bool in = letters.find(c) != std::u32string::npos;
    return negated ? !in : in;
  }
};

// The condition is tested on the word before strip is removed, so it may cover letters that the
// rule takes away.
struct affix_rule {
  std::u32string strip, add;
  std::vector<atom> condition;
};

struct affix_class {
  bool prefix = false;
  bool cross = false;
  std::vector<affix_rule> rules;
};

// Each atom stands for one letter position: "[^aeiou]y" gives two, a negated set and a plain
// letter. After a set, i rests on the closing bracket and the loop steps past it.
std::vector<atom> parse_condition(const std::u32string& c) {
  std::vector<atom> out;
  for (std::size_t i = 0; i < c.size(); ++i) {
    atom a;
    if (c[i] == '.') {
      a.any = true;
    } else if (c[i] == '[') {
      std::size_t j = i + 1;
      if (j < c.size() && c[j] == '^') {
        a.negated = true;
        ++j;
      }
      while (j < c.size() && c[j] != ']') a.letters += c[j++];
      i = j;
    } else {
      a.letters = c.substr(i, 1);
    }
    out.push_back(std::move(a));
  }
  return out;
}

// Prefix conditions line up with the start of the word and suffix conditions with its end: three
// atoms on a six-letter word begin at index 3. The length test comes first because the subtraction
// would otherwise wrap.
bool condition_fits(const std::vector<atom>& cond, const std::u32string& word, bool prefix) {
  if (cond.size() > word.size()) return false;
  const std::size_t start = prefix ? 0 : word.size() - cond.size();
  for (std::size_t i = 0; i < cond.size(); ++i) {
    if (!cond[i].fits(word[start + i])) return false;
  }
  return true;
}

// Stripping "ti" and adding "m" turns "delati" into "delam". Use out only when the result is true,
// since it may be set to an empty word before false is returned.
bool apply(const affix_class& k, const affix_rule& r, const std::u32string& word,
           std::u32string& out) {
  if (!condition_fits(r.condition, word, k.prefix)) return false;
  if (k.prefix) {
    if (word.compare(0, r.strip.size(), r.strip) != 0) return false;
    out = r.add + word.substr(r.strip.size());
  } else {
    // The length test keeps the start position from wrapping. The prefix branch needs none,
    // because compare stops at the word's end and a shorter word simply differs.
    if (word.size() < r.strip.size() ||
        word.compare(word.size() - r.strip.size(), r.strip.size(), r.strip) != 0)
      return false;
    out = word.substr(0, word.size() - r.strip.size()) + r.add;
  }
  return !out.empty();
}

}  // namespace

hunspell_dictionary read_hunspell(std::istream& aff, std::istream& dic) {
  std::map<char32_t, affix_class> classes;
  bool latin2 = false;
  // Reads latin2 at each call, so the SET line must come before any affix text outside ASCII. The
  // word list is decoded the same way.
  auto decode = [&](const std::string& s) { return to_u32(latin2 ? latin2_to_utf8(s) : s); };
  std::string line;
  while (std::getline(aff, line)) {
    std::istringstream words(line);
    std::string kind, flag, a, b, c;
    words >> kind;
    if (kind == "SET") {
      words >> a;
      latin2 = a == "ISO8859-2" || a == "ISO-8859-2";
      continue;
    }
    if (kind != "PFX" && kind != "SFX") continue;
    words >> flag >> a >> b;
    const auto f = decode(flag);
    // Flags are single characters here, which lets a stem's flag string be walked letter by letter
    // below.
    if (f.size() != 1) throw std::runtime_error("hunspell: unsupported flag " + flag);
    auto& k = classes[f[0]];
    words >> c;
    // A header such as "SFX A Y 12" has four fields and a rule has five, so an empty fifth field
    // tells them apart.
    if (c.empty()) {
      // Header: cross product, rule count.
      k.prefix = kind == "PFX";
      k.cross = a == "Y";
      continue;
    }
    affix_rule r;
    r.strip = a == "0" ? std::u32string() : decode(a);
    const auto slash = b.find('/');
    if (slash != std::string::npos)
      throw std::runtime_error("hunspell: continuation classes are not supported");
    r.add = b == "0" ? std::u32string() : decode(b);
    r.condition = parse_condition(decode(c));
    k.rules.push_back(std::move(r));
  }

  hunspell_dictionary d;
  std::getline(dic, line);  // the entry count
  std::vector<std::string> all;
  while (std::getline(dic, line)) {
    // The affix lines need no such step, because >> treats a carriage return as white space.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto slash = line.find('/');
    const auto stem = decode(line.substr(0, slash));
    const auto flags =
        slash == std::string::npos ? std::u32string() : decode(line.substr(slash + 1));
    // The stem itself counts as a form, so an entry without flags still yields one.
    std::vector<std::u32string> forms{stem}, suffixed, prefixed, crossing;
    std::u32string out;
    for (char32_t f : flags) {
      const auto it = classes.find(f);
      // Flags without affix rules add no forms and are passed over.
      if (it == classes.end()) continue;
      for (const auto& r : it->second.rules) {
        if (!apply(it->second, r, stem, out)) continue;
        (it->second.prefix ? prefixed : suffixed).push_back(out);
        // Kept apart from suffixed because only suffix classes marked for cross products may also
        // take a prefix.
        if (!it->second.prefix && it->second.cross) crossing.push_back(out);
      }
    }
    forms.insert(forms.end(), suffixed.begin(), suffixed.end());
    forms.insert(forms.end(), prefixed.begin(), prefixed.end());
    // Cross products: prefixes of cross-product classes on the suffixed forms.
    for (char32_t f : flags) {
      const auto it = classes.find(f);
      if (it == classes.end() || !it->second.prefix || !it->second.cross) continue;
      for (const auto& s : crossing) {
        for (const auto& r : it->second.rules) {
          // The prefix's condition is tested on the suffixed form, not on the stem.
          if (apply(it->second, r, s, out)) forms.push_back(out);
        }
      }
    }
    hunspell_entry e;
    e.stem = to_utf8(stem);
    for (const auto& form : forms) e.forms.push_back(to_utf8(form));
    // Different rules can give the same form, and unique removes only neighbours, so sorting has
    // to come first.
    std::sort(e.forms.begin(), e.forms.end());
    e.forms.erase(std::unique(e.forms.begin(), e.forms.end()), e.forms.end());
    all.insert(all.end(), e.forms.begin(), e.forms.end());
    d.entries.push_back(std::move(e));
  }
  // Entries can share forms, so the combined list needs its own pass. It ends up sorted by UTF-8
  // bytes.
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  d.forms = std::move(all);
  return d;
}

hunspell_dictionary read_hunspell(const std::filesystem::path& aff,
                                  const std::filesystem::path& dic) {
  std::ifstream a(aff, std::ios::binary), d(dic, std::ios::binary);
  if (!a || !d) throw std::runtime_error("cannot read " + aff.string() + " or " + dic.string());
  return read_hunspell(a, d);
}

}  // namespace data_compiler
