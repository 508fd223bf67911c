#include "tools/data_compiler/marked_words.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "engine/lexicon/collection/collection.hpp"
#include "tools/data_compiler/lexemes.hpp"
#include "tools/data_compiler/paradigm.hpp"
#include "tools/data_compiler/text.hpp"

namespace data_compiler {

namespace cw = collection_writer;

namespace {

constexpr std::size_t kLetter = 18;  // the class letter's place in an MSD
constexpr int kHyphenMissing = 145;  // an acronym's ending written without its hyphen

// Kinds the word pass reads from a class letter, and kinds the marking pass reads from meaning
// flags (the usage-in-a-sentence kinds come from the same flags as their word kinds).
constexpr std::array<std::pair<int, char>, 20> kLetters{{{19, 'n'},  {22, 'g'},  {23, 'h'},
                                                         {24, 'i'},  {25, 'j'},  {26, 'm'},
                                                         {36, 'p'},  {37, 'q'},  {38, 'r'},
                                                         {52, 'l'},  {53, 's'},  {63, 't'},
                                                         {64, 'u'},  {75, 'y'},  {109, 'w'},
                                                         {135, 'C'}, {136, 'V'}, {145, 'V'},
                                                         {153, 'L'}, {162, 'Y'}}};
constexpr std::array<std::pair<int, std::uint32_t>, 11> kFlags{{{2, 0x1},
                                                                {27, 0x20},
                                                                {28, 0x2},
                                                                {29, 0x40},
                                                                {30, 0x8000},
                                                                {60, 0x400000},
                                                                {67, 0x1},
                                                                {69, 0x2},
                                                                {70, 0x40},
                                                                {71, 0x8000},
                                                                {72, 0x400000}}};

// Kinds the marking pass reads from the warning class of a word's entry.
constexpr std::array<std::pair<int, std::uint8_t>, 3> kWarnings{{{3, 1}, {31, 2}, {32, 3}}};

std::string padded(std::string m) {
  m.resize(19, '-');
  return m;
}

// Whether an MSD fits a pattern over the grammatical letters ("-" in the pattern is free).
bool fits(const std::string& msd, const std::string& pattern) {
  for (std::size_t i = 0; i < kLetter && i < pattern.size(); ++i) {
    if (pattern[i] != '-' && (i >= msd.size() || msd[i] != pattern[i])) return false;
  }
  return true;
}

// A replacement as "text" or "text/P": its lemma text and part of speech.
std::pair<std::string, char> replacement_lemma(const std::string& text, char pos) {
  const auto slash = text.rfind('/');
  if (slash != std::string::npos && slash + 2 == text.size()) return {text.substr(0, slash), text[slash + 1]};
  return {text, pos};
}

// The models of a row: for its lemma and for its first replacement.
std::pair<std::string, std::string> models_of(const marked_row& row) {
  const auto none = [](std::string m) { return m == "-" ? std::string() : m; };
  const auto comma = row.model.find(',');
  if (comma == std::string::npos) return {none(row.model), {}};
  return {none(row.model.substr(0, comma)), none(row.model.substr(comma + 1))};
}

std::string line_of(const marked_row& row) { return "marked_words.tsv:" + std::to_string(row.line); }

// A lemma made like a model when the lexicon lacks it; true when it exists afterwards.
bool ensure_lemma(lexicon& lex, const std::string& lemma, char pos, const std::string& model,
                  const std::string& indeclinable_msd, std::size_t& made) {
  if (lex.find_lemma(lemma, pos) != lexicon::npos) return true;
  std::vector<form_msd> forms;
  if (!model.empty()) {
    const std::size_t m = lex.find_lemma(model, pos);
    if (m == lexicon::npos) return false;
    forms = inflect_like(lemma, lex.lemmas()[m]);
  } else if (indeclinable_msd.size() > 1) {
    std::string msd = padded(indeclinable_msd);
    if (pos == 'S' && msd[4] == '-') {
      // A noun that does not decline: its one form stands in every case.
      for (const char c : {'i', 'r', 'd', 't', 'm', 'o'}) {
        msd[4] = c;
        forms.push_back({lemma, msd});
      }
    } else {
      forms.push_back({lemma, msd});
    }
  }
  if (forms.empty()) return false;
  // A preposition's entry names the case it governs, as the other prepositions' do.
  const std::string entry = pos == 'D' && indeclinable_msd.size() > 3
                                ? lemma + " (" + indeclinable_msd[3] + ")"
                                : lemma;
  const std::size_t l = lex.lemma_of(lemma, pos, entry, "marked");
  for (const auto& f : forms) lex.add(l, f.form, f.msd);
  ++made;
  return true;
}

// Whether an entry's lemma text (as LemmaOf gives it) names a lemma: the text, then its end,
// a note, a value or a derivation.
bool names_lemma(const char* entry_lemma, const std::string& lemma_entity) {
  if (entry_lemma == nullptr) return false;
  const std::string_view t(entry_lemma);
  if (!t.starts_with(lemma_entity)) return false;
  return t.size() == lemma_entity.size() ||
         std::string_view(" ;'").find(t[lemma_entity.size()]) != std::string_view::npos;
}

std::string hex(std::uint32_t v) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%X", v);
  return buffer;
}

}  // namespace

bool storage_of_kind(int kind, mark_storage& out) {
  for (const auto& [k, letter] : kLetters) {
    if (k == kind) {
      out = {letter, 0, 0};
      return true;
    }
  }
  for (const auto& [k, flags] : kFlags) {
    if (k == kind) {
      out = {0, flags, 0};
      return true;
    }
  }
  for (const auto& [k, warning] : kWarnings) {
    if (k == kind) {
      out = {0, 0, warning};
      return true;
    }
  }
  return false;
}

std::vector<marked_row> read_marked_words(std::string_view text) {
  std::vector<marked_row> rows;
  std::size_t line = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view s = text.substr(at, end - at);
    at = end + 1;
    ++line;
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    if (trimmed(s).empty() || s.front() == '#') continue;
    const auto refuse = [&](const char* why) {
      throw std::runtime_error("marked_words.tsv:" + std::to_string(line) + ": " + why + ": " +
                               std::string(s));
    };
    const auto f = split(s, '\t');
    if (f.size() < 5 || f.size() > 6) refuse("a row needs kind, form, lemma, MSD, replacement and optionally models");
    for (const auto& field : f) {
      if (field.empty()) refuse("an empty field");
    }
    marked_row row;
    row.line = line;
    const auto [p, ec] = std::from_chars(f[0].data(), f[0].data() + f[0].size(), row.kind);
    if (ec != std::errc() || p != f[0].data() + f[0].size() || !storage_of_kind(row.kind, row.mark))
      refuse("not a kind the table can mark");
    row.form = f[1];
    row.lemma = f[2];
    row.msd = f[3];
    if (row.msd.size() > 19 || !std::isupper(static_cast<unsigned char>(row.msd[0])))
      refuse("an MSD has 1 to 19 letters and begins with the part of speech");
    if (f[4] != "-") {
      for (const auto& r : split(f[4], ',')) {
        if (r.empty()) refuse("an empty replacement");
        row.replacements.push_back(r);
      }
    }
    if (f.size() == 6 && f[5] != "-") row.model = f[5];
    if (row.replacements.empty()) refuse("a row needs its replacement");
    if (!row.whole_lemma()) {
      if (row.mark.letter == 0) refuse("meaning flags and warning classes mark a whole lemma (form \"*\")");
      if (row.msd.size() < 2) refuse("a marked form needs the MSD of its reading");
      if (row.replacements.size() != 1) refuse("a marked form has one correct form");
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::size_t add_marked_lemmas(const std::vector<marked_row>& rows, lexicon& lex) {
  std::size_t made = 0;
  for (const auto& row : rows) {
    const auto [model, replacement_model] = models_of(row);
    ensure_lemma(lex, row.lemma, row.pos(), model, row.whole_lemma() ? row.msd : std::string(),
                 made);
    if (row.whole_lemma() && !replacement_model.empty()) {
      const auto [text, pos] = replacement_lemma(row.replacements.front(), row.pos());
      ensure_lemma(lex, text, pos, replacement_model, {}, made);
    }
  }
  return made;
}

marked_letters mark_readings(const std::vector<marked_row>& rows, lexicon& lex) {
  marked_letters r;
  for (const auto& row : rows) {
    if (row.mark.letter == 0) continue;
    const std::size_t l = lex.find_lemma(row.lemma, row.pos());
    if (l == lexicon::npos) {
      r.unresolved.push_back({row.line, "no lemma " + row.lemma + " (" + row.pos() + ")"});
      continue;
    }
    auto& forms = lex.at(l).forms;
    const std::string pattern = padded(row.msd);
    bool marked = false;
    for (auto& f : forms) {
      if (row.whole_lemma() || (f.form == row.form && fits(f.msd, pattern))) {
        f.msd[kLetter] = row.mark.letter;
        marked = true;
        ++r.readings;
      }
    }
    lex.reindex(l);
    if (!marked) {
      std::string msd = pattern;
      msd[kLetter] = row.mark.letter;
      if (lex.add(l, row.form, msd)) {
        ++r.readings;
        ++r.added;
      }
    }
  }
  return r;
}

std::string marked_meaning_name(const marked_row& row) {
  return to_entity(row.lemma) + " (" + row.pos() + "){" + hex(row.mark.flags) + "}";
}

namespace {

// A replacement lemma with a frame of its own is listed as a framed lemma record that uses the
// lemma's forms: the checker reads the frame the replacement brings into the clause from it.
// Items name their words by lemma (a framed lemma compares its items with the word's that way).
cw::code replacement_code(std::size_t k, const lexicon& lex, cw::collection& c,
                          marked_links& r) {
  const auto& e = c.entries.at(k);
  // Verbs only: a framed record gives its base lemma's forms for verb patterns alone.
  if (lex.lemmas()[k].pos != 'G') return cw::code::lemma(k);
  // A frame part naming another entry is a marked lemma's link, not a frame.
  const bool own = e.frame_part && e.frame_part->second.of == cw::code::kind::entry &&
                   e.frame_part->second.value == k;
  if (!own) return cw::code::lemma(k);
  if (const auto done = r.framed.find(k); done != r.framed.end()) return cw::code::lemma(done->second);
  cw::frame f;
  f.first = e.frame_part->first;
  f.second = cw::code::lemma(k);
  for (const auto& item : e.frame_part->items) {
    cw::frame_item i = item;
    if (i.b.of == cw::code::kind::entry) i.b = cw::code::lemma(i.b.value);
    f.items.push_back(std::move(i));
  }
  cw::lemma framed;
  framed.kind = 3;
  framed.text = to_entity(lex.lemmas()[k].lemma);
  framed.frame_part = std::move(f);
  const std::size_t at = c.lemmas.size();
  c.lemmas.push_back(std::move(framed));
  r.framed.emplace(k, at);
  return cw::code::lemma(at);
}

}  // namespace

marked_links attach_marked_words(const std::vector<marked_row>& rows, const lexicon& lex,
                                 cw::collection& c) {
  marked_links r;
  for (const auto& row : rows) {
    if (!row.whole_lemma()) continue;
    const std::size_t l = lex.find_lemma(row.lemma, row.pos());
    if (l == lexicon::npos) {
      // A lettered row without its lemma is reported when the letters are written.
      if (row.mark.letter == 0)
        r.unresolved.push_back({row.line, "no lemma " + row.lemma + " (" + row.pos() + ")"});
      continue;
    }
    std::vector<std::size_t> replacements;
    for (const auto& text : row.replacements) {
      const auto [lemma, pos] = replacement_lemma(text, row.pos());
      const std::size_t x = lex.find_lemma(lemma, pos);
      if (x == lexicon::npos) {
        r.unresolved.push_back({row.line, "no replacement " + lemma + " (" + pos + ")"});
        continue;
      }
      replacements.push_back(x);
    }
    if (replacements.empty()) continue;

    if (row.mark.warning != 0) {
      // The word stays the word: its replacement is what the writer may have meant.
      c.entries.at(l).class_bits |= static_cast<std::uint8_t>(row.mark.warning << 3);
      ++r.warnings;
      continue;
    }
    if (row.mark.letter != 0) {
      if (replacements.front() == l) continue;  // the lemma's own forms replace it
      auto& e = c.entries.at(l);
      if (e.frame_part || !e.units.empty()) {
        r.unresolved.push_back({row.line, row.lemma + " keeps its own frame or units"});
        continue;
      }
      cw::frame link;
      link.first = cw::code::number(0);
      link.second = cw::code::entry(replacements.front());
      e.frame_part = std::move(link);
      ++r.links;
      continue;
    }

    const std::size_t x = c.lexemes.size();
    cw::lexeme meaning;
    meaning.type = static_cast<std::uint8_t>(row.pos());
    meaning.name = marked_meaning_name(row);
    for (std::size_t k : replacements) meaning.lemmas.push_back(replacement_code(k, lex, c, r));
    c.lexemes.push_back(std::move(meaning));
    ++r.meanings;
    // The meaning goes first on every reading of the lemma's own entry.
    const auto add_meaning = [&](const cw::code& entry, std::vector<cw::code>& codes) {
      if (entry.of != cw::code::kind::entry || entry.value != l) return;
      codes.insert(codes.begin(), cw::code::lexeme(x));
      if (codes.size() > kMeaningsPerReading) codes.resize(kMeaningsPerReading);
    };
    for (auto& w : c.words) {
      for (auto& reading : w.readings) add_meaning(reading.entry, reading.codes);
    }
    // A unit's readings carry the codes of the unit record, not of its lemma's readings.
    for (auto& e : c.entries) {
      for (auto& u : e.units) add_meaning(u.unit_code, u.codes);
    }
  }
  return r;
}

check_report verify_marked_words(PrZbirka0& c, const std::vector<marked_row>& rows) {
  check_report r;
  std::vector<PrReading> found(400);
  for (const auto& row : rows) {
    const auto fail = [&](const std::string& why) { r.errors.push_back(line_of(row) + ": " + why); };
    const std::string lemma = to_entity(row.lemma);
    const std::string word = row.whole_lemma() ? lemma : to_entity(row.form);
    const int n = c.LookupWord(word.c_str(), found.data(), static_cast<int>(found.size()), 0, 0);
    const std::string pattern = padded(row.msd);
    const PrReading* reading = nullptr;  // of the lemma, with the mark when it is a letter
    for (int i = 0; i < n && reading == nullptr; ++i) {
      const PrReading& f = found[static_cast<std::size_t>(i)];
      const std::string msd = c.MsdString(f.msd);
      if (!names_lemma(c.LemmaOf(f.entry, nullptr, 0, 0), lemma) || msd[0] != row.pos()) continue;
      if (row.mark.letter != 0 &&
          (msd[kLetter] != row.mark.letter || (!row.whole_lemma() && !fits(msd, pattern))))
        continue;
      reading = &f;
    }
    if (reading == nullptr) {
      fail(word + " has no reading of " + lemma + (row.mark.letter != 0 ? std::string(" marked ") + row.mark.letter : ""));
      continue;
    }
    if (row.kind == kHyphenMissing) {
      // The checker writes the hyphen after the capitals itself.
      std::size_t capitals = 0;
      while (capitals < word.size() && std::isupper(static_cast<unsigned char>(word[capitals])))
        ++capitals;
      const std::string hyphenated = word.substr(0, capitals) + "-" + word.substr(capitals);
      if (capitals == 0 || capitals == word.size() || to_entity(row.replacements.front()) != hyphenated)
        fail(word + " is not written " + to_entity(row.replacements.front()) + " with the hyphen");
      continue;
    }
    if (!row.whole_lemma()) {
      std::string wanted = pattern;
      wanted[kLetter] = '-';
      const char* form = c.LemmaForm(c.LemmaCode(reading->entry), wanted.c_str(), nullptr, 0);
      const std::string correct = to_entity(row.replacements.front());
      if (form == nullptr || std::string_view(form).substr(form[0] == '=' ? 1 : 0) != correct)
        fail(lemma + " gives " + (form ? form : "no form") + " for " + row.msd + ", not " + correct);
      continue;
    }
    if (row.mark.warning != 0) {
      if (c.EntrySubclass(reading->entry) != row.mark.warning)
        fail(lemma + " has not the warning class " + std::to_string(row.mark.warning));
      continue;
    }
    const auto [first, pos] = replacement_lemma(row.replacements.front(), row.pos());
    if (row.mark.letter != 0) {
      if (first == row.lemma) continue;
      PrFrame frame;
      if (c.FormFrames(reading->entry, &frame) < 0 ||
          !names_lemma(c.LemmaOf(static_cast<std::int32_t>(frame.lemmaCode), nullptr, 0, 0),
                       to_entity(first)))
        fail(lemma + " does not lead to " + first);
      continue;
    }
    const std::string name = marked_meaning_name(row);
    const std::uint32_t code = c.FindMeaning(name.c_str());
    if (code == 0 || reading->codes[0] != code) {
      fail(lemma + " does not carry the meaning " + name + " first");
      continue;
    }
    std::array<std::uint32_t, 30> lemmas{};
    const int k = c.LexemeCodes(code, lemmas.data(), static_cast<int>(lemmas.size()));
    const char* text = k > 0 ? c.LemmaForm(static_cast<std::int32_t>(lemmas[0]), nullptr, nullptr, 0) : nullptr;
    if (text == nullptr || to_entity(first) != text) fail(name + " is not replaced by " + first);
    PrFrame frame;
    if (text != nullptr && c.LemmaFrames(static_cast<std::int32_t>(lemmas[0]), &frame) == 0) {
      const char* base = c.LemmaForm(static_cast<std::int32_t>(frame.lemmaCode), nullptr, nullptr, 0);
      if (base == nullptr || std::string_view(base) != text)
        fail(name + ": the frame of " + first + " uses the forms of another lemma");
    }
  }
  return r;
}

std::map<int, std::size_t> marked_kinds(const std::vector<marked_row>& rows) {
  std::map<int, std::size_t> n;
  for (const auto& row : rows) ++n[row.kind];
  return n;
}

}  // namespace data_compiler
