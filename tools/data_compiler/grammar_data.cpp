/*
 * Turns two line-based texts, one of frames and one of lexemes, into plain records and writes
 * those into a compiled collection. read_grammar_data resolves the lemma names to lexicon indices
 * and collects bad lines as reports instead of stopping at the first. attach_grammar_data then
 * adds classes, marks, relations, place descriptions and frames to the collection, relying on
 * entry i being lemma i. verify_grammar_data reads the frames, class names and fixed slots back
 * through the engine's reader. All three steps must be given the same lexicon, since the records
 * hold indices into it and not names.
 */
#include "tools/data_compiler/grammar_data.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_map>

#include "engine/lexicon/collection/collection.hpp"
#include "tools/data_compiler/lexemes.hpp"
#include "tools/data_compiler/text.hpp"

namespace data_compiler {

namespace cw = collection_writer;

namespace {

constexpr std::size_t kMaxItems = 10;
// An index no class can have. A relation with this target class points to a lemma instead, and
// attach_grammar_data chooses between the two by testing for it.
constexpr std::size_t kNoClass = static_cast<std::size_t>(-1);
// The class that fills the fixed slots no class names.
constexpr std::string_view kPlaceholder = "nerabljeno";

// One row of the table that read_item searches by name. For INF the kind is only a starting value:
// read_argument replaces it with the kind of the infinitive's letter.
struct kind_name {
  std::string_view name;
  std::uint8_t kind;
  bool clause;  // must follow the accusative and take a role
};

// Item kinds by the names the frame file uses.
constexpr std::array kKinds{
    kind_name{"SUBJ", 1, false},  kind_name{"NOM", 2, false},   kind_name{"GEN", 3, false},
    kind_name{"DAT", 4, false},   kind_name{"ACC", 5, false},   kind_name{"ADV", 11, false},
    kind_name{"PP", 13, false},   kind_name{"INF", 14, true},   kind_name{"PRED", 21, false},
    kind_name{"SAY", 28, true},   kind_name{"CL", 30, true},    kind_name{"CLW", 31, true},
    kind_name{"QUOTE", 34, true}, kind_name{"PAIR", 37, false}, kind_name{"CLQ", 39, true},
    kind_name{"CLDA", 42, true},
};

// The relation from a name's lexeme to its place description, and the descriptions' names.
constexpr std::uint32_t kPlaceRelation = 42;
// The text becomes the name of a lexeme that attach_grammar_data creates the first time a name
// with this preposition turns up.
constexpr std::string_view place_description(place_preposition p) {
  return p == place_preposition::na ? "na (kam)%a{0:0:0}" : "v (mestu)%j{0:0:0}";
}

// Group letters of infinitive chains and their kinds.
constexpr std::array<std::pair<char, std::uint8_t>, 6> kInfinitives{
    {{'n', 14}, {'a', 15}, {'i', 16}, {'p', 17}, {'t', 20}, {'z', 36}}};

// Runs of blanks count as one separator, so no word in the result is empty. A name that holds a
// blank cannot be written as it is in a line, see blanks_of.
std::vector<std::string> split_blanks(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Undoes the "_" written for a blank inside an item. It is applied to prepositions and fixed words
// only; the lemma that opens a line and the conjunction of a PAIR are looked up as written.
std::string blanks_of(std::string text) {
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

// Lemmas by their entity text and part of speech, and by entry text.
class lemma_index {
 public:
  // emplace keeps the first lemma of a key, so of two homographs with the same part of speech the
  // one earlier in the lexicon is found. Lemmas without forms are left out and count as unknown.
  explicit lemma_index(const lexicon& lex) {
    for (std::size_t l = 0; l < lex.size(); ++l) {
      const auto& e = lex.lemmas()[l];
      if (e.forms.empty()) continue;
      by_lemma_.emplace(key(to_entity(e.lemma), e.pos), l);
      by_entry_.emplace(key(to_entity(e.entry), e.pos), l);
    }
  }
  std::size_t lemma(const std::string& text, char pos) const { return find(by_lemma_, text, pos); }
  // Entry text can say more than the lemma. A preposition is found for one case this way: "na (t)"
  // and "na (m)" are different entries.
  std::size_t entry(const std::string& text, char pos) const { return find(by_entry_, text, pos); }

 private:
  static std::string key(const std::string& text, char pos) { return text + '\t' + pos; }
  static std::size_t find(const std::unordered_map<std::string, std::size_t>& m,
                          const std::string& text, char pos) {
    const auto it = m.find(key(text, pos));
    return it == m.end() ? lexicon::npos : it->second;
  }
  std::unordered_map<std::string, std::size_t> by_lemma_, by_entry_;
};

// The lines of a text: numbered, CR dropped, comments and blank lines skipped.
template <typename F>
void for_lines(std::string_view text, F&& f) {
  // Skipped lines are counted too, so the number in a report is the line's place in the text.
  std::size_t number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline leaves an empty rest, which ends the loop after that line is
    // handled.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The blank test must come first, because front() on an empty line is undefined. A "#" opens a
    // comment only in the first column.
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;
    f(number, line);
  }
}

// The index is keyed by entity text, so a raw UTF-8 letter could not match a lemma. The cast
// matters where char is signed: bytes above 127 would be negative there and pass the test.
bool entity_form(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 128; });
}

// Reads a mark such as "bits=0x1F", which gives 31. The prefix alone, seven characters long, is
// not a number and gives nullopt.
std::optional<std::uint32_t> hex_bits(const std::string& word) {
  if (word.rfind("bits=0x", 0) != 0 || word.size() == 7) return std::nullopt;
  try {
    std::size_t used = 0;
    const auto v = std::stoul(word.substr(7), &used, 16);
    // stoul stops at the first character that is no hex digit, so "bits=0x1G" is caught by the
    // count of characters used. The upper limit matters where unsigned long has 64 bits.
    if (used != word.size() - 7 || v > 0xFFFFFFFFul) return std::nullopt;
    return static_cast<std::uint32_t>(v);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Reads frame lines one at a time. A frame is stored only when its whole line is accepted;
// otherwise the line leaves a problem or an unresolved entry. The set of framed lemmas lives
// across lines, so one reader must serve the whole text.
class frame_reader {
 public:
  frame_reader(const lemma_index& index, grammar_data& out) : index_(index), out_(out) {}

  // A line reads LEMMA POS [FLAG...] : ITEM..., for example "delati G : 1:SUBJ 4:ACC". The
  // separating colon must stand alone between blanks, which is how it differs from the colon
  // inside "1:SUBJ".
  void line(std::size_t number, std::string_view text) {
    number_ = number;
    if (!entity_form(text)) return refuse("a byte above 127: write entities");
    const auto words = split_blanks(text);
    const auto colon = std::find(words.begin(), words.end(), ":");
    if (colon == words.end()) return refuse("no \":\" between the verb and its items");
    if (colon - words.begin() < 2)
      return refuse("a frame line starts with the lemma and its part of speech");
    // The colon is at index 2 or later here, so words[1] exists and is the part of speech.
    const std::string& pos = words[1];
    if (pos != "G" && pos != "P" && pos != "R" && pos != "V")
      return refuse("unknown part of speech " + pos);
    frame_data f;
    f.lemma = index_.lemma(words[0], pos[0]);
    // The core profile lacks some lemmas of the full one: reported, not refused.
    if (f.lemma == lexicon::npos) return skip("no lemma " + words[0] + " " + pos);
    for (auto it = words.begin() + 2; it != colon; ++it) {
      if (*it == "se")
        f.flags |= kFrameSe;
      else if (*it == "si")
        f.flags |= kFrameSi;
      else if (*it == "noneg")
        f.flags |= kFrameNoNegation;
      else
        return refuse("unknown flag " + *it);
    }
    // A verb may have an empty frame, which says that it takes no items. For the other parts of
    // speech an empty frame must at least carry a flag.
    if (colon + 1 == words.end() && f.flags == 0 && pos != "G")
      return refuse("a frame without items");
    if (static_cast<std::size_t>(words.end() - colon - 1) > kMaxItems)
      return refuse("more than 10 items");
    // An item counts as repeated by its kind and word, not by its role: "1:ACC 2:ACC" is refused,
    // while the same preposition with two cases passes because each case is its own entry.
    std::set<std::pair<std::uint8_t, std::size_t>> seen;
    bool accusative_seen = false, clause_seen = false;
    for (auto it = colon + 1; it != words.end(); ++it) {
      frame_item_data item;
      bool clause = false;
      if (!read_item(*it, pos[0], item, clause)) return;
      if (!seen.insert({item.kind, item.word}).second) return refuse("the item " + *it + " twice");
      // Just the order is checked. A clause item in a frame without an accusative passes; an
      // accusative that comes after a clause item does not.
      if (item.kind == 5 && clause_seen) return refuse("a clause item before the accusative");
      accusative_seen |= item.kind == 5;
      clause_seen |= clause;
      f.items.push_back(item);
    }
    (void)accusative_seen;
    // The lemma is claimed last, so a line refused earlier does not block a later, correct line
    // for the same lemma.
    if (!framed_.insert(f.lemma).second) return refuse("a second frame for " + words[0]);
    out_.frames.push_back(std::move(f));
  }

 private:
  // Returns void so that callers can report and leave in one statement, "return refuse(...)".
  void refuse(std::string reason) {
    out_.problems.push_back({"frames.txt", number_, std::move(reason)});
  }
  // For a verb the lexicon lacks. These go to a list of their own, apart from the problems; a
  // missing fixed word or preposition inside an item is a problem instead.
  void skip(std::string reason) {
    out_.unresolved.push_back({"frames.txt", number_, std::move(reason)});
  }

  // A:KIND[=ARG][?][/MARK...]
  bool read_item(const std::string& word, char pos, frame_item_data& item, bool& clause) {
    // Marks follow "/"; the case of a prepositional item does too ("4:PP=na/t?/me").
    std::vector<std::string> parts;
    std::istringstream in(word);
    for (std::string p; std::getline(in, p, '/');) parts.push_back(p);
    if (parts.empty()) parts.emplace_back();
    std::string text = parts[0];
    std::size_t first_mark = 1;
    // A prepositional item has its own "/" before the case, so the second part is joined back on.
    // "4:PP=na/t?/me" splits into "4:PP=na", "t?" and "me"; the text becomes "4:PP=na/t?" and the
    // only mark is "me".
    if (text.find(":PP=") == 1 && parts.size() > 1) text += "/" + parts[first_mark++];
    const std::vector<std::string> marks(
        parts.begin() + static_cast<std::ptrdiff_t>(std::min(first_mark, parts.size())),
        parts.end());
    // At least three characters are required, so something is left for the kind once the role and
    // its colon are cut off.
    if (text.size() < 3 || text[1] != ':' || text[0] < '0' || text[0] > '9') {
      refuse("an item is written A:KIND: " + word);
      return false;
    }
    item.role = static_cast<std::uint8_t>(text[0] - '0');
    text.erase(0, 2);
    // The "?" must go before the argument is cut out. In "PP=na/t?" it would otherwise be taken as
    // the case letter.
    if (!text.empty() && text.back() == '?') {
      item.flags |= kItemOptional;
      text.pop_back();
    }
    std::string arg;
    if (const auto eq = text.find('='); eq != std::string::npos) {
      arg = text.substr(eq + 1);
      text.erase(eq);
    }
    const auto k = std::find_if(kKinds.begin(), kKinds.end(),
                                [&](const kind_name& n) { return n.name == text; });
    if (k == kKinds.end()) {
      refuse("unknown kind " + text);
      return false;
    }
    // Set before read_argument runs, since that may replace the kind for an infinitive, and the
    // marks below are tested against the final kind.
    item.kind = k->kind;
    clause = k->clause;
    if (clause && item.role == 0) {
      refuse(std::string(k->name) + " needs a role other than 0");
      return false;
    }
    if (!read_argument(*k, arg, pos, item)) return false;
    // "phase" is accepted only with kind 14, that is INF or INF=n. With another infinitive letter
    // it falls through to the unknown marks.
    for (const auto& m : marks) {
      if (m == "me")
        item.flags |= kItemSpeaker;
      else if (m == "you")
        item.flags |= kItemAddressee;
      else if (m == "phase" && item.kind == 14)
        item.flags |= kSlotPhaseInfinitive;
      else if (const auto bits = hex_bits(m))
        item.flags |= *bits;
      else {
        refuse("unknown mark " + m);
        return false;
      }
    }
    // Only a warning: the item is kept. The word of a prepositional item is its preposition, so
    // such an item is reported too unless it is marked with "?".
    if (item.word != lexicon::npos && !(item.flags & kItemOptional)) {
      out_.warnings.push_back(
          {"frames.txt", number_, word + ": the word must follow the verb directly"});
    }
    return true;
  }

  // What the argument means depends on the kind: a preposition and case, an infinitive letter, a
  // conjunction, or a fixed word. It fills item.word or, for infinitives, item.kind, and returns
  // false once it has reported a problem.
  bool read_argument(const kind_name& k, const std::string& arg, char pos, frame_item_data& item) {
    if (k.kind == 13) {
      const auto slash = arg.find('/');
      // Exactly one character must follow the first slash: in "na/t" the slash is at 2 and the
      // size is 4.
      if (slash == std::string::npos || slash + 2 != arg.size()) {
        refuse("a prepositional item is written PP=PREP/CASE");
        return false;
      }
      const char c = arg.back();
      if (std::string_view("irdtmo").find(c) == std::string_view::npos) {
        refuse(std::string("bad case letter ") + c);
        return false;
      }
      if (item.role == 0) {
        refuse("PP needs a role other than 0");
        return false;
      }
      const auto prep = blanks_of(arg.substr(0, slash));
      // "na/t" is looked up as the entry "na (t)" of part of speech D, so a preposition is
      // accepted only with a case the lexicon has for it.
      item.word = index_.entry(prep + " (" + c + ")", 'D');
      if (item.word == lexicon::npos) {
        refuse("no preposition " + prep + " (" + c + ")");
        return false;
      }
      return true;
    }
    if (k.kind == 14) {
      // A bare INF counts as letter n, which keeps kind 14.
      const char letter = arg.empty() ? 'n' : arg[0];
      const auto i = std::find_if(kInfinitives.begin(), kInfinitives.end(),
                                  [&](const auto& p) { return p.first == letter; });
      if (arg.size() > 1 || i == kInfinitives.end()) {
        refuse("unknown infinitive letter " + arg);
        return false;
      }
      item.kind = i->second;
      return true;
    }
    if (k.kind == 37) {
      if (pos != 'V') {
        refuse("PAIR belongs to conjunctions");
        return false;
      }
      item.word = index_.lemma(arg, 'V');
      if (item.word == lexicon::npos) {
        refuse("no conjunction " + arg);
        return false;
      }
      return true;
    }
    if (arg.empty()) return true;
    // A fixed word: ENTRY+POS.
    const auto plus = arg.rfind('+');
    // The last "+" separates the part of speech, so the entry itself may hold one. In
    // "na_primer+R" it is at 9 and the size is 11; the lookup is then for "na primer" with R.
    if (plus == std::string::npos || plus + 2 != arg.size()) {
      refuse("a fixed word is written ENTRY+POS: " + arg);
      return false;
    }
    item.word = index_.lemma(blanks_of(arg.substr(0, plus)), arg.back());
    if (item.word == lexicon::npos) {
      refuse("no word " + arg);
      return false;
    }
    return true;
  }

  const lemma_index& index_;
  grammar_data& out_;
  std::size_t number_ = 0;
  std::set<std::size_t> framed_;
};

// Reads the class, lexeme, need, pair and takes lines. Lines build on earlier ones: a class must
// be declared before a lexeme or need line uses it. The sets at the end keep slots, lexemes,
// relations and places unique over the whole text.
class lexeme_reader {
 public:
  lexeme_reader(const lemma_index& index, const lexicon& lex, grammar_data& out)
      : index_(index), lex_(lex), out_(out) {}

  void line(std::size_t number, std::string_view text) {
    number_ = number;
    if (!entity_form(text)) return refuse("a byte above 127: write entities");
    const auto w = split_blanks(text);
    if (w[0] == "class") return read_class(w);
    if (w[0] == "lexeme") return read_lexeme(w);
    if (w[0] == "need") return read_need(w);
    if (w[0] == "pair") return read_pair(w);
    if (w[0] == "takes") return read_takes(w);
    refuse("unknown line kind " + w[0]);
  }

 private:
  void refuse(std::string reason) {
    out_.problems.push_back({"lexemes.txt", number_, std::move(reason)});
  }

  // Searches the classes read so far, so a class declared further down is not found.
  std::size_t class_of(const std::string& name) const {
    for (std::size_t i = 0; i < out_.classes.size(); ++i)
      if (out_.classes[i].name == name) return i;
    return kNoClass;
  }

  // Takes the lemma at index at and its part of speech right after it. Both failures return npos,
  // but a malformed line is a problem while an unknown lemma is only unresolved.
  std::size_t lemma_of(const std::vector<std::string>& w, std::size_t at) {
    if (w.size() <= at + 1 || w[at + 1].size() != 1) {
      refuse("a lemma is followed by its part of speech");
      return lexicon::npos;
    }
    const auto l = index_.lemma(w[at], w[at + 1][0]);
    if (l == lexicon::npos)
      out_.unresolved.push_back({"lexemes.txt", number_, "no lemma " + w[at] + " " + w[at + 1]});
    return l;
  }

  void read_class(const std::vector<std::string>& w) {
    if (w.size() < 2 || w.size() > 3) return refuse("class NAME [fixed=I,...]");
    const auto& name = w[1];
    // The placeholder's name is reserved, because attach_grammar_data adds a lexeme of that name
    // itself.
    if (name == kPlaceholder || class_of(name) != kNoClass)
      return refuse("the class " + name + " twice");
    // A comma in a name would break the list of "classes=", which is split at commas.
    if (!std::all_of(name.begin(), name.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        })) {
      return refuse("a class name has letters, digits and \"_\" only");
    }
    class_data c{name, {}};
    if (w.size() == 3) {
      if (w[2].rfind("fixed=", 0) != 0) return refuse("unknown field " + w[2]);
      if (!read_slots(w[2].substr(6), c.fixed)) return;
    }
    out_.classes.push_back(std::move(c));
  }

  // The fixed slots of "fixed=I,...", each taken once over the whole file.
  bool read_slots(const std::string& value, std::vector<std::size_t>& slots) {
    std::istringstream in(value);
    for (std::string n; std::getline(in, n, ',');) {
      // The limit of two digits also keeps stoul from overflowing.
      if (n.empty() || n.size() > 2 || !std::all_of(n.begin(), n.end(), ::isdigit)) {
        refuse("a fixed slot is a number 0-98: " + n);
        return false;
      }
      const std::size_t slot = std::stoul(n);
      // Two digits still reach 99, so the range needs a check of its own.
      if (slot >= kFixedSlots) {
        refuse("a fixed slot is a number 0-98: " + n);
        return false;
      }
      // The set is shared by class and lexeme lines. A slot holds one code, so a second owner
      // would overwrite the first when the data is attached.
      if (!fixed_.insert(slot).second) {
        refuse("the fixed slot " + n + " twice");
        return false;
      }
      slots.push_back(slot);
    }
    return true;
  }

  void read_lexeme(const std::vector<std::string>& w) {
    mark_data m;
    m.lemma = lemma_of(w, 1);
    if (m.lemma == lexicon::npos) return;
    for (std::size_t i = 3; i < w.size(); ++i) {
      // Without "=" the whole word becomes the field and the value stays empty. Every branch below
      // asks for a value, so such a word ends as an unknown field.
      const auto eq = w[i].find('=');
      const std::string field = w[i].substr(0, eq),
                        value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
      if (field == "letter" && value.size() == 1) {
        m.letter = value[0];
      } else if (field == "marks" && !value.empty()) {
        // The marks are bits that add up: "person,weak" gives 0x10 | 0x4 = 0x14.
        std::istringstream in(value);
        for (std::string n; std::getline(in, n, ',');) {
          if (n == "person")
            m.marks |= 0x10;
          else if (n == "thing")
            m.marks |= 0x20;
          else if (n == "weak")
            m.marks |= 0x4;
          else if (n == "rare")
            m.marks |= 0x8;
          else
            return refuse("unknown mark " + n);
        }
      } else if (field == "fixed" && !value.empty()) {
        if (!read_slots(value, m.fixed)) return;
      } else if (field == "classes" && !value.empty()) {
        std::istringstream in(value);
        for (std::string n; std::getline(in, n, ',');) {
          const auto c = class_of(n);
          if (c == kNoClass) return refuse("no class " + n);
          m.classes.push_back(c);
        }
      } else {
        return refuse("unknown field " + w[i]);
      }
    }
    if (!marked_.insert(m.lemma).second) return refuse("the lexeme " + w[1] + " twice");
    out_.marks.push_back(std::move(m));
  }

  // need LEMMA POS A person|thing|none [weak]
  void read_need(const std::vector<std::string>& w) {
    if (w.size() < 5 || w.size() > 6) return refuse("need LEMMA POS A person|thing|none [weak]");
    relation_data r;
    r.lemma = lemma_of(w, 1);
    if (r.lemma == lexicon::npos) return;
    if (w[3].size() != 1 || w[3][0] < '1' || w[3][0] > '9') return refuse("a role is 1-9");
    const bool weak = w.size() == 6;
    if (weak && w[5] != "weak") return refuse("unknown field " + w[5]);
    std::size_t slot = 0;
    if (w[4] == "person")
      slot = kFixedPerson;
    else if (w[4] == "thing")
      slot = kFixedThing;
    else if (w[4] == "none")
      slot = kFixedNoArgument;
    else
      return refuse("a need is person, thing or none");
    if (weak && slot == kFixedNoArgument) return refuse("none has no weak form");
    // The target is the class that owns the fixed slot of this need. A slot owned by a lexeme line
    // does not count, and since slots are unique at most one class matches.
    for (std::size_t i = 0; i < out_.classes.size(); ++i) {
      const auto& f = out_.classes[i].fixed;
      if (std::find(f.begin(), f.end(), slot) != f.end()) r.target_class = i;
    }
    if (r.target_class == kNoClass)
      return refuse("no class holds fixed slot " + std::to_string(slot));
    // Each role has a block of eight types from 96 on, with offset 1 for a plain need and 3 for a
    // weak one. Role 2 gives 96 + 8 + 1 = 105, or 107 when weak.
    r.type = 96 + 8 * static_cast<std::uint32_t>(w[3][0] - '1') + (weak ? 3 : 1);
    add(r, w[1]);
  }

  // pair HEAD POS LINK DEP POS GRADE
  void read_pair(const std::vector<std::string>& w) {
    if (w.size() != 7) return refuse("pair HEAD POS LINK DEP POS GRADE");
    relation_data r;
    // The relation is stored on the dependent and points to the head. Both lemmas are looked up
    // before the test, so one line can report both as missing.
    r.target_lemma = lemma_of(w, 1);
    r.lemma = lemma_of(w, 4);
    if (r.lemma == lexicon::npos || r.target_lemma == lexicon::npos) return;
    std::uint32_t link = 0;
    if (w[3] == "adj")
      link = 32;
    else if (w[3].size() == 1 && w[3][0] >= '1' && w[3][0] <= '9')
      link = 96 + 8 * (w[3][0] - '1');
    else
      return refuse("a link is adj or a role 1-9");
    // The grades use the even offsets of a block and the needs the odd ones, so their types never
    // meet. Role 2 with "-" gives 96 + 8 + 4 = 108; "adj" with "+" gives 34.
    static const std::map<std::string, std::uint32_t> grades{
        {"++", 0}, {"+", 2}, {"-", 4}, {"--", 6}};
    const auto g = grades.find(w[6]);
    if (g == grades.end()) return refuse("a grade is ++, +, - or --");
    r.type = link + g->second;
    add(r, w[4]);
  }

  // takes NOUN S na|v
  void read_takes(const std::vector<std::string>& w) {
    if (w.size() != 4 || w[2] != "S") return refuse("takes NOUN S na|v");
    place_data p;
    if (w[3] == "na")
      p.takes = place_preposition::na;
    else if (w[3] == "v")
      p.takes = place_preposition::v;
    else
      return refuse("a noun takes na or v");
    p.lemma = lemma_of(w, 1);
    if (p.lemma == lexicon::npos) return;
    // A common noun's forms are all of noun type "o"; a name has another type.
    const auto& forms = lex_.lemmas()[p.lemma].forms;
    p.proper = std::any_of(forms.begin(), forms.end(),
                           [](const form_msd& f) { return f.msd.size() > 1 && f.msd[1] != 'o'; });
    // attach_grammar_data has only the flag for "na" to give a common noun, so "v" could not be
    // expressed there.
    if (!p.proper && p.takes == place_preposition::v)
      return refuse("only a name is marked as taking v: " + w[1]);
    if (!placed_.insert(p.lemma).second) return refuse("the preposition of " + w[1] + " twice");
    out_.places.push_back(p);
  }

  // The same type may occur several times on a lemma as long as the targets differ. Duplicates are
  // refused before the count, so they do not use up the limit of 255.
  void add(const relation_data& r, const std::string& name) {
    if (!relations_.insert({r.lemma, r.type, r.target_lemma, r.target_class}).second)
      return refuse("the same relation of " + name + " twice");
    if (++per_lemma_[r.lemma] > 255) return refuse("more than 255 relations on " + name);
    out_.relations.push_back(r);
  }

  const lemma_index& index_;
  const lexicon& lex_;
  grammar_data& out_;
  std::size_t number_ = 0;
  std::set<std::size_t> fixed_, marked_, placed_;
  std::set<std::tuple<std::size_t, std::uint32_t, std::size_t, std::size_t>> relations_;
  std::map<std::size_t, std::size_t> per_lemma_;
};

// The first lexeme code of each lemma's readings (entry i is lemma i), when it has one.
std::vector<std::optional<std::size_t>> first_codes(const cw::collection& c) {
  std::vector<std::optional<std::size_t>> out(c.entries.size());
  for (const auto& w : c.words) {
    for (const auto& r : w.readings) {
      // The test for empty codes must stand before front() is read.
      if (r.entry.of != cw::code::kind::entry || r.codes.empty() ||
          r.codes.front().of != cw::code::kind::lexeme || r.entry.value >= out.size())
        continue;
      auto& slot = out[r.entry.value];
      // The first reading in word order decides; later codes of the same lemma are ignored.
      if (!slot) slot = r.codes.front().value;
    }
  }
  return out;
}

}  // namespace

// Both readers append to the same result and share the index, but neither needs what the other
// read. The caller learns of bad lines only from the problems, unresolved and warnings lists.
grammar_data read_grammar_data(std::string_view frames_text, std::string_view lexemes_text,
                               const lexicon& lex) {
  grammar_data out;
  const lemma_index index(lex);
  lexeme_reader lexemes(index, lex, out);
  for_lines(lexemes_text, [&](std::size_t n, std::string_view l) { lexemes.line(n, l); });
  frame_reader frames(index, out);
  for_lines(frames_text, [&](std::size_t n, std::string_view l) { frames.line(n, l); });
  return out;
}

grammar_counts attach_grammar_data(const grammar_data& data, const lexicon& lex,
                                   cw::collection& c) {
  grammar_counts n;
  const auto codes = first_codes(c);
  // Gives the lexeme that carries a lemma's data, or null when none of its readings starts with a
  // lexeme code. Callers then pass over the record without counting it.
  auto anchor = [&](std::size_t lemma) -> cw::lexeme* {
    return lemma < codes.size() && codes[lemma] ? &c.lexemes[*codes[lemma]] : nullptr;
  };
  // Classes, then the placeholder that fills the other fixed slots.
  std::vector<std::size_t> class_lexemes;
  // The size before the insertion is the index the new lexeme gets, which lets it name itself in
  // its third field.
  auto add_class = [&](const std::string& name) {
    const std::size_t self = c.lexemes.size();
    cw::lexeme x;
    x.letter = '-';
    x.name = name;
    x.third = cw::code::lexeme(self);
    c.lexemes.push_back(std::move(x));
    return self;
  };
  for (const auto& k : data.classes) class_lexemes.push_back(add_class(k.name));
  const std::size_t placeholder = add_class(std::string(kPlaceholder));
  // Every slot starts with the placeholder and the owned ones are overwritten after it, so none
  // stays empty, as verify_grammar_data requires.
  c.fixed_codes = std::vector<cw::code>(kFixedSlots, cw::code::lexeme(placeholder));
  for (std::size_t i = 0; i < data.classes.size(); ++i) {
    for (const auto slot : data.classes[i].fixed)
      (*c.fixed_codes)[slot] = cw::code::lexeme(class_lexemes[i]);
  }
  n.classes = data.classes.size();

  for (const auto& m : data.marks) {
    auto* x = anchor(m.lemma);
    if (!x) continue;
    if (m.letter) x->letter = m.letter;
    // The bits are or-ed in, so those already set on the lexeme stay.
    if (m.marks) x->second = cw::code::number((x->second.value | m.marks));
    for (const auto k : m.classes) x->extra.push_back(cw::code::lexeme(class_lexemes[k]));
    for (const auto slot : m.fixed) (*c.fixed_codes)[slot] = cw::code::lexeme(*codes[m.lemma]);
    ++n.marked;
  }
  for (const auto& r : data.relations) {
    auto* x = anchor(r.lemma);
    if (!x) continue;
    cw::code target;
    // A class target always has a lexeme by now. A lemma target may have none, and the relation is
    // then dropped without being counted.
    if (r.target_class != kNoClass) {
      target = cw::code::lexeme(class_lexemes[r.target_class]);
    } else if (r.target_lemma < codes.size() && codes[r.target_lemma]) {
      target = cw::code::lexeme(*codes[r.target_lemma]);
    } else {
      continue;
    }
    x->relations.push_back({cw::code::number(r.type), target});
    ++n.relations;
  }
  // Names carry a place description, a relation to the lexeme named by it; common nouns a flag.
  std::map<place_preposition, std::size_t> descriptions;
  for (const auto& p : data.places) {
    auto* x = anchor(p.lemma);
    if (!x) continue;
    if (!p.proper) {
      x->second = cw::code::number(x->second.value | kLexemeTakesNa);
    } else {
      auto [at, made] = descriptions.try_emplace(p.takes, c.lexemes.size());
      if (made) add_class(std::string(place_description(p.takes)));
      x->relations.push_back({cw::code::number(kPlaceRelation), cw::code::lexeme(at->second)});
    }
    ++n.places;
  }
  for (const auto& f : data.frames) {
    // at() throws std::out_of_range should the collection have fewer entries than the lexicon has
    // lemmas.
    auto& e = c.entries.at(f.lemma);
    if (!e.units.empty()) {  // a record holds frames or units, not both
      n.with_units.push_back(to_entity(lex.lemmas()[f.lemma].lemma));
      continue;
    }
    cw::frame part;
    part.first = cw::code::number(f.flags);
    part.second = cw::code::entry(f.lemma);
    for (const auto& i : f.items) {
      cw::frame_item item;
      item.first = i.role;
      item.second = i.kind;
      item.a = cw::code::number(i.flags);
      // An item without a word gets the number 0, not a reference to entry 0, which would be a
      // real lemma.
      item.b = i.word == lexicon::npos ? cw::code::number(0) : cw::code::entry(i.word);
      item.c = cw::code::number(0);
      part.items.push_back(std::move(item));
    }
    // Counted before the part is moved into the entry, as its items may be gone afterwards.
    n.items += part.items.size();
    e.frame_part = std::move(part);
    ++n.frames;
  }
  return n;
}

// Differences are collected, not thrown. Errors mean data that was not found or came back changed;
// warnings are for frames that cannot be compared.
check_report verify_grammar_data(PrZbirka0& collection, const grammar_data& data,
                                 const lexicon& lex) {
  check_report r;
  for (const auto& f : data.frames) {
    const auto& l = lex.lemmas()[f.lemma];
    const std::string name = to_entity(l.lemma);
    std::int32_t entry = 0, msd = 0;
    // The entry is looked up by name and part of speech, as in "delati+G*", not by index. A
    // homograph can therefore answer in place of the lemma that owns the frame, which is why a
    // missing frame below is only a warning.
    if (collection.FindEntry((name + "+" + l.pos + "*").c_str(), &entry, &msd) != 0 || entry <= 0) {
      r.errors.push_back("frame of " + name + ": no entry");
      continue;
    }
    PrFrame frame;
    if (collection.FormFrames(entry, &frame) < 0) {
      r.warnings.push_back("frame of " + name + ": its entry is a homograph's");
      continue;
    }
    // A verb of an aspect pair names its pair record, whose first pair is the verb itself.
    std::array<std::uint32_t, PrFrame::kSlots> pairs{};
    const bool paired =
        collection.LemmaPairs(collection.LemmaCode(static_cast<std::int32_t>(frame.lemmaCode)),
                              pairs.data(), nullptr) > 0 &&
        pairs[0] == static_cast<std::uint32_t>(collection.LemmaCode(entry));
    if ((frame.lemmaCode != static_cast<std::uint32_t>(entry) && !paired) ||
        frame.flags != f.flags ||
        frame.slotCount != static_cast<std::int32_t>(f.items.size())) {
      r.errors.push_back("frame of " + name + ": read back otherwise");
      continue;
    }
    for (std::size_t k = 0; k < f.items.size(); ++k) {
      // For the word, only its presence is compared: the collection returns its own code for it,
      // while the data holds a lexicon index.
      if (frame.slotNumber[k] != f.items[k].role || frame.slotCategory[k] != f.items[k].kind ||
          frame.slotFlags[k] != f.items[k].flags ||
          (frame.slotLexeme[k] != 0) != (f.items[k].word != lexicon::npos)) {
        r.errors.push_back("frame of " + name + ": item " + std::to_string(k) +
                           " read back otherwise");
      }
    }
  }
  for (const auto& k : data.classes) {
    if (collection.FindMeaning(k.name.c_str()) == 0)
      r.errors.push_back("class " + k.name + " not found");
  }
  for (std::size_t i = 0; i < kFixedSlots; ++i) {
    if (collection.FixedCode(static_cast<int>(i)) == 0)
      r.errors.push_back("fixed slot " + std::to_string(i) + " empty");
  }
  return r;
}

}  // namespace data_compiler
