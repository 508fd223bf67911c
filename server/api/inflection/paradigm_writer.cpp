/*
 * Writes the answer about a list of lemmas, as XML or JSON, from what the lexicon collection
 * stores. For each lemma read_paradigm fetches the name and forms, drops the wrong forms and puts
 * the rest into a sorted form_set; the layout of its part of speech then tells either writer which
 * MSD letters to show. Meanings and descriptions follow, read through buffers that one document
 * shares. A lemma whose paradigm throws is left out and the others still appear. Text stays UTF-16
 * until write_document encodes the finished document.
 */
#include "server/api/inflection/paradigm_writer.hpp"

#include <array>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/lexicon/collection/msd.hpp"
#include "engine/lexicon/collection/msd_view.hpp"
#include "vantil/sgml.hpp"

namespace VexStr::Flexer {

namespace {

// Sizes of the buffers handed to the collection, passed along with each of them as its limit. The
// vectors are sized from the same constants, so a change applies to both.
constexpr int name_bytes = 512;
constexpr int form_bytes = 65536;
constexpr int form_capacity = 4096;
constexpr int description_capacity = 4096;
constexpr int description_bytes = 65536;

// Widens byte by byte, so it is only for ASCII: names, markup and digits. Lexicon text goes
// through from_entities first.
void append(std::u16string& out, std::string_view ascii) { out.append(ascii.begin(), ascii.end()); }
void append_number(std::u16string& out, long long n) { append(out, std::to_string(n)); }
void append_letter(std::u16string& out, char c) {
  // The step through unsigned char keeps a byte of 0x80 or more from being sign-extended: 0xE8
  // becomes 0x00E8 and not 0xFFE8.
  out += static_cast<char16_t>(static_cast<unsigned char>(c));
}

// One element or attribute of a level: its letters are at one or two MSD positions.
struct letters_at {
  // Null marks an unused slot, and the loops stop at it or skip it.
  const char* name = nullptr;
  int first = -1;
  // Stays -1 unless the value joins two letters, as for conjunctions, where "Vp-k" gives "pk".
  int second = -1;
};

// One nesting step of the XML paradigm. A new element starts when any of its attributes changes.
struct level {
  const char* element;
  std::array<letters_at, 2> attributes;
};

// Drives both writers: the levels, the indentation and form_attributes serve XML, type and
// json_features serve JSON. A change for one format therefore has to be repeated in the fields of
// the other.
struct part_layout {
  char letter;
  const char* element;
  const char* type;  // JSON "type"
  // Ordered from the outermost inwards; a null element ends the list early. The order should agree
  // with the feature order of form_less, since only neighbouring forms share an element.
  std::array<level, 6> levels;
  // Tabs before a form line, set by hand and not worked out from the levels, so adding a level
  // means looking at this number too.
  int form_indent;
  std::array<letters_at, 2> form_attributes;
  std::array<letters_at, 8> json_features;
};

// Per part of speech: the XML levels, the form line's indentation and extra attributes, and
// the JSON features.
const std::array<part_layout, 12> layouts{{
    {'S',
     "samostalnik",
     "noun",
     {{{"vrsta", {{{"id", 1}}}},
       {"spol", {{{"id", 2}}}},
       {"stevilo", {{{"id", 3}}}},
       {"sklon", {{{"id", 4}}}}}},
     5,
     {{{"dolocnost", 6}, {"zivost", 7}}},
     {{{"type", 1},
       {"gender", 2},
       {"number", 3},
       {"casus", 4},
       {"determinism", 5},
       {"animateness", 7}}}},
    {'G',
     "glagol",
     "verb",
     {{{"vrsta", {{{"id", 1}, {"vid", 14}}}},
       {"gl_oblika", {{{"id", 2}}}},
       {"cas", {{{"id", 3}}}},
       {"oseba", {{{"id", 4}}}},
       {"spol", {{{"id", 6}}}},
       {"stevilo", {{{"id", 5}}}}}},
     7,
     {{{"spol", 6}, {"nikalnost", 8}}},
     {{{"type", 1},
       {"aspect", 14},
       {"mood", 2},
       {"tense", 3},
       {"person", 4},
       {"gender", 6},
       {"number", 5},
       {"negated", 8}}}},
    {'P',
     "pridevnik",
     "verb",
     {{{"vrsta", {{{"id", 1}}}},
       {"stopnja", {{{"id", 2}}}},
       {"spol", {{{"id", 3}}}},
       {"stevilo", {{{"id", 4}}}},
       {"sklon", {{{"id", 5}}}}}},
     6,
     {{{"dolocnost", 6}, {"zivost", 8}}},
     {{{"type", 1},
       {"grade", 2},
       {"gender", 3},
       {"number", 4},
       {"casus", 5},
       {"determinism", 6},
       {"animateness", 8}}}},
    {'R',
     "prislov",
     "adverb",
     {{{"vrsta", {{{"id", 1}}}},
       {"stopnja", {{{"id", 2}}}},
       {"spol", {{{"id", 4}}}},
       {"stevilo", {{{"id", 3}}}}}},
     6,
     {},
     {{{"type", 1}, {"grade", 2}, {"gender", 4}, {"number", 3}}}},
    {'Z',
     "zaimek",
     "pronoun",
     {{{"vrsta", {{{"id", 1}}}},
       {"oseba", {{{"id", 2}}}},
       {"spol", {{{"id", 3}}}},
       {"stevilo", {{{"id", 4}}}},
       {"sklon", {{{"id", 5}}}}}},
     6,
     {{{"spol", 3}, {"zivost", 12}}},
     {{{"type", 1},
       {"person", 2},
       {"gender", 3},
       {"number", 4},
       {"casus", 5},
       {"animateness", 12}}}},
    {'K',
     "stevnik",
     "numeral",
     {{{"vrsta", {{{"id", 1}}}},
       {"zapis", {{{"id", 5}}}},
       {"spol", {{{"id", 2}}}},
       {"stevilo", {{{"id", 3}}}},
       {"sklon", {{{"id", 4}}}}}},
     6,
     {{{"dolocnost", 6}, {"zivost", 9}}},
     {{{"type", 1},
       {"notation", 5},
       {"gender", 2},
       {"number", 3},
       {"casus", 4},
       {"determinism", 6},
       {"animateness", 9}}}},
    {'D',
     "predlog",
     "preposition",
     {{{"zahteva", {{{"sklon", 3}, {"stevilo", 4}}}}}},
     2,
     {},
     {{{"requiresCasus", 3}, {"requiresNumber", 4}}}},
    {'V', "veznik", "conjunction", {{{"vrsta", {{{"id", 1, 3}}}}}}, 2, {}, {{{"type", 1, 3}}}},
    {'L', "clenek", "particle", {}, 1, {}, {}},
    {'M', "medmet", "interjection", {}, 1, {}, {}},
    {'O', "okrajsava", "abbreviation", {{{"vrsta", {{{"id", 1}}}}}}, 2, {}, {{{"type", 1}}}},
    {'E',
     "clen",
     "article",
     {{{"vrsta", {{{"id", 1}}}},
       {"spol", {{{"id", 2}}}},
       {"stevilo", {{{"id", 3}}}},
       {"sklon", {{{"id", 4}}}}}},
     5,
     {{{"dolocnost", 5}}},
     {{{"type", 1}, {"gender", 2}, {"number", 3}, {"casus", 4}, {"determinism", 5}}}},
}};

// Null for a letter without a layout, such as "I" or the "-" of an entry whose part of speech is
// not known. XML then leaves the paradigm out and JSON writes null.
const part_layout* layout_of(char part) {
  for (const part_layout& l : layouts)
    if (l.letter == part) return &l;
  return nullptr;
}

std::u16string from_entities(const char* text) {
  return vantil::sgml_to_utf16(text, std::strlen(text));
}

// The letters of a form as the paradigm lists them.
void adjust_letters(std::array<char, msd_letters + 1>& m) {
  // For "Ggv", set(8, 'n') gives "Ggv-----n". Without the dashes the text would still end at the
  // first NUL and msd_text would lose the new letter.
  const auto set = [&](std::size_t p, char c) {
    // Positions past the end are unset: fill them so the letter stands where it belongs.
    for (std::size_t i = 0; i < p; ++i)
      if (!m[i]) m[i] = '-';
    m[p] = c;
  };
  // Looks at all earlier positions too, because the letters end at the first NUL. It returns "-"
  // there and never NUL.
  const auto at = [&](std::size_t p) {
    for (std::size_t i = 0; i <= p; ++i)
      if (!m[i]) return '-';
    return m[p];
  };
  switch (m[0]) {
    case 'S':
      if (at(8) != '-') set(8, '-');
      // Noun types a, e, n and s are merged into n, and k and r into k, so their forms share one
      // type element: "Sametn" becomes "Snmetn".
      if (std::strchr("aens", at(1)) && at(1) != '-')
        set(1, 'n');
      else if (at(1) == 'k' || at(1) == 'r')
        set(1, 'k');
      break;
    case 'G':
      // A verb form that says nothing at position 8 is listed with "n" there.
      if (at(8) == '-') set(8, 'n');
      break;
    case 'Z':
      if (at(10) != '-') set(10, '-');
      break;
    case 'K':
      // A letter at position 10 replaces the number at position 3. Sorting and grouping see the
      // replaced number, as the letters are adjusted before the form enters the set.
      if (at(10) != '-') set(3, at(10));
      break;
    default:
      break;
  }
}

// Only the value is escaped; names are expected to be plain ASCII literals that need none.
void append_attribute(std::u16string& out, std::string_view name, std::u16string_view value) {
  out += u' ';
  append(out, name);
  append(out, "=\"");
  append_xml_escaped(out, value);
  out += u'"';
}

// Needs a slot that is in use, since first is -1 otherwise; callers test the name beforehand. A
// position past the end gives "-", so the result is never empty.
std::u16string letters_of(const form_record& f, const letters_at& a) {
  std::u16string v;
  append_letter(v, f.at(static_cast<std::size_t>(a.first)));
  if (a.second >= 0) append_letter(v, f.at(static_cast<std::size_t>(a.second)));
  return v;
}

// With two attributes both must agree: verbs with the same type but another letter at position 14
// get separate "vrsta" elements.
bool same_letters(const form_record& a, const form_record& b, const level& l) {
  for (const letters_at& x : l.attributes) {
    if (!x.name) break;
    if (letters_of(a, x) != letters_of(b, x)) return false;
  }
  return true;
}

std::u16string msd_of(const form_record& f) {
  std::u16string v;
  for (char c : f.msd_text()) append_letter(v, c);
  return v;
}

// Relies on the order of the form set: each form is compared with the one before it, and only the
// levels that differ are closed and opened again. After "Sozei", the form "Sozer" shares type,
// gender and number, so just "sklon" is renewed; "Sozdi" then renews "stevilo" and "sklon".
void write_xml_paradigm(std::u16string& out, const paradigm& p, const part_layout& l) {
  append(out, "<");
  append(out, l.element);
  append_attribute(out, "lema", p.lemma);
  out += u" kodaleme=\"";
  append_number(out, p.code);
  out += u'"';
  append_attribute(out, "imeleme", p.name);
  out += u" sumljivost=\"";
  append_number(out, p.suspicion);
  out += u"\">\n";

  // The size check matters for verbs, which use all six levels and have no null element to stop
  // at.
  std::size_t depth = 0;
  while (depth < l.levels.size() && l.levels[depth].element) ++depth;
  // Counts the elements open at the moment, so levels[open - 1] is the innermost.
  std::size_t open = 0;
  const form_record* previous = nullptr;
  // Closes from the inside out. With four open the closing tag gets four tabs, the same as the
  // opening tag of levels[3].
  const auto close_to = [&](std::size_t keep) {
    for (; open > keep; --open) {
      out.append(open, u'\t');
      append(out, "</");
      append(out, l.levels[open - 1].element);
      append(out, ">\n");
    }
  };
  for (const form_record& f : p.forms) {
    // Counting stops at the first difference, so an inner level with equal letters is still
    // reopened under its new parent. The first form has nothing to compare with and opens every
    // level.
    std::size_t same = 0;
    if (previous)
      while (same < depth && same_letters(*previous, f, l.levels[same])) ++same;
    close_to(std::min(open, same));
    for (; open < depth; ++open) {
      const level& v = l.levels[open];
      out.append(open + 1, u'\t');
      append(out, "<");
      append(out, v.element);
      for (const letters_at& a : v.attributes)
        if (a.name) append_attribute(out, a.name, letters_of(f, a));
      append(out, ">\n");
    }
    out.append(static_cast<std::size_t>(l.form_indent), u'\t');
    append(out, "<oblika");
    append_attribute(out, "msd", msd_of(f));
    for (const letters_at& a : l.form_attributes)
      if (a.name) append_attribute(out, a.name, letters_of(f, a));
    out += u'>';
    append_xml_escaped(out, f.text);
    append(out, "</oblika>\n");
    // The pointer stays valid through the loop because the set is not changed while it is written.
    previous = &f;
  }
  // Closes what the last form left open; a paradigm without forms has nothing open and gets an
  // empty element.
  close_to(0);
  append(out, "</");
  append(out, l.element);
  append(out, ">\n");
}

// Writes the forms as a flat list in set order, each repeating its own features instead of sharing
// nested levels.
void write_json_paradigm(std::u16string& out, const paradigm& p, const part_layout* l) {
  if (!l) {
    // A part of speech the answer has no layout for: no paradigm.
    append(out, "null");
    return;
  }
  append(out, "{\"type\":");
  append_json_string(out, std::u16string(l->type, l->type + std::strlen(l->type)));
  append(out, ",\"lemma\":");
  append_json_string(out, p.lemma);
  append(out, ",\"code\":");
  append_number(out, p.code);
  append(out, ",\"name\":");
  append_json_string(out, p.name);
  append(out, ",\"confidence\":");
  append_number(out, p.suspicion);
  append(out, ",\"forms\":[");
  bool first = true;
  for (const form_record& f : p.forms) {
    if (!first) out += u',';
    first = false;
    append(out, "{\"form\":");
    append_json_string(out, f.text);
    append(out, ",\"msd\":");
    append_json_string(out, msd_of(f));
    // Features without a letter are still written, with the value "-", so every form of a part of
    // speech has the same keys.
    for (const letters_at& a : l->json_features) {
      if (!a.name) break;
      append(out, ",\"");
      append(out, a.name);
      append(out, "\":");
      append_json_string(out, letters_of(f, a));
    }
    out += u'}';
  }
  append(out, "]}");
}

// The type number goes out unchanged as "koda" or "code"; it also decides which descriptions
// paired joins.
struct description {
  int type;
  std::u16string text;
};

// The buffers of the lexicon's description lists, shared by every list of one document.
class description_reader {
 public:
  description_reader()
      : types_(description_capacity), offsets_(description_capacity), text_(description_bytes) {}

  // Null when the list cannot be read.
  template <class Read>
  std::optional<std::vector<description>> read(Read&& call) {
    // The call gets both arrays, their common capacity, the text buffer and its size, and returns
    // a count or a negative number on failure.
    const int n =
        call(types_.data(), offsets_.data(), description_capacity, text_.data(), description_bytes);
    if (n < 0) return std::nullopt;
    std::vector<description> list;
    // Bounded by the capacity as well as by n, so a count larger than the arrays does not lead
    // past their end.
    for (int i = 0; i < n && i < description_capacity; ++i) {
      // A negative offset turns into a huge value here and is caught by the size check below,
      // which ends the list.
      const auto at = static_cast<std::size_t>(offsets_[static_cast<std::size_t>(i)]);
      if (at >= text_.size()) break;
      // The text is converted into a string of its own at once, because the next read overwrites
      // the buffers.
      list.push_back({types_[static_cast<std::size_t>(i)], from_entities(text_.data() + at)});
    }
    return list;
  }

 private:
  // Entry i of types_ and of offsets_ describe the same item; the offset is where its
  // NUL-terminated text starts in text_.
  std::vector<std::int32_t> types_;
  std::vector<std::int32_t> offsets_;
  std::vector<char> text_;
};

// Types 3, 5 and 7 take the text of the first later description of the next type.
std::vector<description> paired(std::vector<description> list) {
  std::vector<description> out;
  // Marks partners that were already joined, so each is used once and not listed again. Types 3,
  // 1, 4 with texts a, b, c give type 3 with "a c" and type 1 with "b". A 4 that stands before its
  // 3 stays on its own.
  std::vector<bool> taken(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (taken[i]) continue;
    // Moving is fine here: the inner loop reads only later entries, which have not been moved yet.
    description d = std::move(list[i]);
    if (d.type == 3 || d.type == 5 || d.type == 7) {
      for (std::size_t j = i + 1; j < list.size(); ++j) {
        if (!taken[j] && list[j].type == d.type + 1) {
          d.text += u' ';
          d.text += list[j].text;
          taken[j] = true;
          break;
        }
      }
    }
    out.push_back(std::move(d));
  }
  return out;
}

// Holds its own copies of all texts, so it does not depend on the reader's buffers.
struct meaning {
  std::uint32_t code;
  std::u16string name;
  std::vector<description> descriptions;  // empty also when they could not be read
};

// Null when a meaning's name cannot be read: then no meaning of the lemma is written.
std::optional<std::vector<meaning>> read_meanings(PrZbirka0& collection,
                                                  const lemma_meanings& lemma,
                                                  description_reader& reader) {
  std::vector<meaning> out;
  for (const std::uint32_t m : lemma.meanings) {
    const char* name = collection.MeaningName(m);
    if (!name) return std::nullopt;
    if (*name == '\0') continue;  // the lemma's own lexeme, no meaning of the thesaurus
    // The lambda adds the meaning's code to the arguments that read supplies. If the descriptions
    // cannot be read the meaning is kept with none, whereas an unreadable name gives up the whole
    // list.
    auto list = reader.read([&](std::int32_t* t, std::int32_t* o, int c, char* b, int s) {
      return collection.MeaningDescriptions(m, t, o, c, b, s);
    });
    out.push_back(
        {m, from_entities(name), list ? paired(std::move(*list)) : std::vector<description>{}});
  }
  return out;
}

// Unlike those of a meaning, these descriptions are not joined by paired. A failed read gives an
// empty list and looks the same as a lemma without descriptions.
std::vector<description> read_lemma_descriptions(PrZbirka0& collection, std::int32_t code,
                                                 description_reader& reader) {
  auto list = reader.read([&](std::int32_t* t, std::int32_t* o, int c, char* b, int s) {
    return collection.LemmaDescriptions(code, t, o, c, b, s);
  });
  return list ? std::move(*list) : std::vector<description>{};
}

void write_xml_description(std::u16string& out, const description& d) {
  append(out, "\t<opis koda=\"");
  append_number(out, d.type);
  append(out, "\">");
  append_xml_escaped(out, d.text);
  append(out, "</opis>\n");
}

// An empty list still gives "[]", so the key written before it always has a value.
void write_json_descriptions(std::u16string& out, const std::vector<description>& list) {
  out += u'[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out += u',';
    append(out, "{\"code\":");
    append_number(out, list[i].type);
    append(out, ",\"description\":");
    append_json_string(out, list[i].text);
    out += u'}';
  }
  out += u']';
}

std::u16string xml_document(PrZbirka0& collection, const std::vector<lemma_meanings>& lemmas) {
  description_reader reader;
  std::u16string out = u"<rezultati>\n";
  for (const lemma_meanings& lemma : lemmas) {
    // The paradigm is written to a string of its own first, so an exception leaves no half-written
    // element in the document.
    std::u16string written;
    try {
      const paradigm p = read_paradigm(collection, lemma.code);
      if (const part_layout* l = layout_of(p.part_of_speech)) write_xml_paradigm(written, p, *l);
    } catch (const std::exception&) {
      // Skips the whole lemma, its meanings and descriptions included. Only the paradigm is
      // covered: an exception from the parts below ends the document.
      continue;
    }
    append(out, "<zadetek>\n");
    out += written;
    // If a name could not be read there are no "pomen" elements, but the lemma's own descriptions
    // still follow.
    if (const auto meanings = read_meanings(collection, lemma, reader)) {
      for (const meaning& m : *meanings) {
        append(out, "<pomen koda=\"");
        append_number(out, m.code);
        out += u'"';
        append_attribute(out, "ime", m.name);
        append(out, ">\n");
        for (const description& d : m.descriptions) write_xml_description(out, d);
        append(out, "</pomen>\n");
      }
    }
    append(out, "<opisleme>\n");
    for (const description& d : read_lemma_descriptions(collection, lemma.code, reader))
      write_xml_description(out, d);
    append(out, "</opisleme>\n</zadetek>\n");
  }
  append(out, "</rezultati>\n");
  return out;
}

std::u16string json_document(PrZbirka0& collection, const std::vector<lemma_meanings>& lemmas) {
  description_reader reader;
  std::u16string out = u"[";
  bool first = true;
  for (const lemma_meanings& lemma : lemmas) {
    std::u16string written;
    try {
      const paradigm p = read_paradigm(collection, lemma.code);
      write_json_paradigm(written, p, layout_of(p.part_of_speech));
    } catch (const std::exception&) {
      continue;
    }
    if (!first) out += u',';
    // Cleared only after the paradigm was read, so lemmas skipped at the start leave no leading
    // comma.
    first = false;
    append(out, "{\"forms\":");
    out += written;
    // The "meanings" key is missing when a name could not be read, and an empty array when no
    // meaning remains.
    if (const auto meanings = read_meanings(collection, lemma, reader)) {
      append(out, ",\"meanings\":[");
      for (std::size_t i = 0; i < meanings->size(); ++i) {
        const meaning& m = (*meanings)[i];
        if (i) out += u',';
        append(out, "{\"code\":");
        append_number(out, m.code);
        append(out, ",\"name\":");
        append_json_string(out, m.name);
        append(out, ",\"descriptions\":");
        write_json_descriptions(out, m.descriptions);
        out += u'}';
      }
      out += u']';
    }
    append(out, ",\"lemmas\":");
    write_json_descriptions(out, read_lemma_descriptions(collection, lemma.code, reader));
    out += u'}';
  }
  out += u']';
  return out;
}

}  // namespace

// Throws when the name, the lemma code or the forms cannot be had; the document writers catch this
// for each lemma. The entry code and the lemma code differ in use: the first gives the name and
// suspicion, the second the forms.
paradigm read_paradigm(PrZbirka0& collection, std::int32_t code) {
  paradigm p;
  p.code = code;
  p.suspicion = collection.EntrySubclass(code);
  std::array<char, name_bytes> stored{};
  if (collection.EntryText(code, stored.data(), name_bytes, nullptr, 0) < 0)
    throw std::runtime_error("failed to get lemma input name by lemma code");
  // Ends the name inside the buffer even if the stored text fills all 512 bytes, as from_entities
  // looks for a NUL.
  stored.back() = 0;
  p.name = from_entities(stored.data());

  // name = lemma ["/" derived-from | "'" derived-from] ["+" MSD pattern ["*" ...]]
  const std::size_t plus = p.name.find(u'+');
  // Starts as 19 dashes that the letters after "+" overwrite. The name "hiter/hitro+Ppn*x" gives
  // "Ppn" followed by 16 dashes, and the lemma "hiter".
  std::string pattern(msd_letters, '-');
  if (plus != std::u16string::npos) {
    for (std::size_t i = plus + 1, k = 0; i < p.name.size() && p.name[i] != u'*' && k < msd_letters;
         ++i, ++k)
      pattern[k] = static_cast<char>(p.name[i]);
  }
  const std::size_t msd_part = plus == std::u16string::npos ? p.name.size() : plus;
  std::size_t lemma_end = p.name.find(u'/');
  // npos is larger than any position, so one comparison covers both a missing separator and one
  // inside the MSD part. The apostrophe counts only without a usable slash: "a'b/c" gives the
  // lemma "a'b".
  if (lemma_end >= msd_part) lemma_end = p.name.find(u'\'');
  if (lemma_end >= msd_part) lemma_end = msd_part;
  p.lemma = p.name.substr(0, lemma_end);

  const std::int32_t lemma = collection.LemmaCode(code);
  if (lemma == 0) throw std::invalid_argument("lemma not found");
  std::vector<char> text(form_bytes);
  std::vector<lxt::msd_code> msds(form_capacity);
  const char* pattern_letters = lxt::msd_string(&collection, collection.MsdCode(pattern.c_str()));
  if (collection.LemmaForms(lemma, pattern_letters, text.data(), form_bytes, msds.data(),
                            form_capacity) < 0)
    throw std::runtime_error("lemma forms not found");

  // A form whose class letter marks it as wrong ("mize" as a dual, "otrokov" as a
  // genitive plural beside "otrok") is no form of the paradigm, unless the whole lemma is
  // marked (a discouraged word keeps its forms).
  std::vector<std::pair<form_record, bool>> read;
  // Whether wrong forms are dropped depends on the whole list, so the forms are collected first
  // and chosen in a second pass.
  bool any_right = false;
  // Forms lie one after another, each with its NUL, and an empty one ends the list. With "miza"
  // and "mize" the position goes from 0 to 5 to 10, where a NUL stops the loop. Entry i of msds
  // belongs to the i-th form.
  for (std::size_t at = 0, i = 0; at < text.size() && text[at] && i < msds.size(); ++i) {
    const char* stored_form = text.data() + at;
    at += std::strlen(stored_form) + 1;
    form_record f;
    f.marked = stored_form[0] == '=';
    f.text = from_entities(stored_form + (f.marked ? 1 : 0));
    const char* letters = lxt::msd_string(&collection, msds[i]);
    // Taken from the stored letters, before adjust_letters rewrites the copy in the record.
    const bool wrong = MarksAWrongWord(MsdView(letters).class_letter());
    any_right = any_right || !wrong;
    f.set_msd(letters);
    adjust_letters(f.msd);
    read.emplace_back(std::move(f), wrong);
  }
  bool first = true;
  // The pattern's letter is the fallback, "-" when the name has no "+". The first form kept
  // replaces it unless it is marked; first means in the order read, not in the sorted order.
  p.part_of_speech = pattern[0];
  for (auto& [f, wrong] : read) {
    if (wrong && any_right) continue;
    if (first && !f.marked) p.part_of_speech = f.at(0);
    first = false;
    // A form with the same letters and text as an earlier one is dropped. The marked flag is not
    // compared, so the one read first decides it.
    p.forms.insert(std::move(f));
  }
  // An entry named "*" takes its name and lemma from the first form in sorted order, so this must
  // come after the inserts. Without forms the "*" remains.
  if (p.name == u"*" && !p.forms.empty()) p.lemma = p.name = p.forms.begin()->text;
  return p;
}

// Serves both element text and attribute values, hence the quotes. Tab, line feed and carriage
// return become references because a parser would turn them into plain spaces inside an attribute.
void append_xml_escaped(std::u16string& out, std::u16string_view text) {
  for (const char16_t c : text) {
    switch (c) {
      case u'"':
        append(out, "&quot;");
        break;
      case u'&':
        append(out, "&amp;");
        break;
      case u'\'':
        append(out, "&#x27;");
        break;
      case u'<':
        append(out, "&lt;");
        break;
      case u'>':
        append(out, "&gt;");
        break;
      case u'\u00a0':
        append(out, "&#xA0;");
        break;
      case u'\t':
        append(out, "&#x9;");
        break;
      case u'\n':
        append(out, "&#xA;");
        break;
      case u'\r':
        append(out, "&#xD;");
        break;
      default:
        // XML 1.0 allows these characters not even as references, so each becomes U+FFFD.
        // Surrogates pass through unit by unit, which keeps pairs together.
        out += c < 0x20 || c == 0xfffe || c == 0xffff ? u'\ufffd' : c;
        break;
    }
  }
}

// Adds the surrounding quotes itself, so callers must not. Characters from 0x20 up other than the
// quote, the backslash and the slash are written as they are and left to the final encoding.
void append_json_string(std::u16string& out, std::u16string_view text) {
  out += u'"';
  for (const char16_t c : text) {
    switch (c) {
      case u'"':
        append(out, "\\\"");
        break;
      case u'\\':
        append(out, "\\\\");
        break;
      case u'/':
        append(out, "\\/");
        break;
      case u'\b':
        append(out, "\\b");
        break;
      case u'\t':
        append(out, "\\t");
        break;
      case u'\n':
        append(out, "\\n");
        break;
      case u'\f':
        append(out, "\\f");
        break;
      case u'\r':
        append(out, "\\r");
        break;
      default:
        if (c < 0x20) {
          static constexpr char hex[] = "0123456789abcdef";
          // Two digits are enough after "00" since c is below 0x20: 0x1b gives the digits 1 and b.
          append(out, "\\u00");
          out += static_cast<char16_t>(hex[c >> 4]);
          out += static_cast<char16_t>(hex[c & 15]);
        } else {
          out += c;
        }
        break;
    }
  }
  out += u'"';
}

// The whole document is built before anything is encoded, so escaping works on UTF-16 units and
// does not depend on the charset asked for.
std::string write_document(PrZbirka0& collection, paradigm_format format,
                           const std::vector<lemma_meanings>& lemmas, vantil::charset_id charset) {
  const std::u16string text = format == paradigm_format::xml ? xml_document(collection, lemmas)
                                                             : json_document(collection, lemmas);
  vantil::charset_encoder<char16_t, char> encoder(charset);
  return encoder.convert(text.data(), text.size());
}

}  // namespace VexStr::Flexer
