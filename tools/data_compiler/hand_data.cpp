/*
 * Turns tab-separated tables and a few generation rules into lexicon readings, that is, a form
 * plus a 19-character MSD attached to a lemma. The table loader runs its steps in a fixed order,
 * because later tables build on what the lexicon already holds: models and phrases look up
 * existing lemmas, and entry texts are changed last. Malformed rows throw, while well-formed rows
 * that name something the lexicon lacks are collected as problems and skipped. Numbers are
 * generated separately, and that step compares Roman numerals with the forms present when it runs,
 * so it belongs after the word data.
 */
#include "tools/data_compiler/hand_data.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <unordered_map>

#include "engine/tokenizer/abbreviation_list.hpp"
#include "tools/data_compiler/lemma_rules.hpp"
#include "tools/data_compiler/paradigm.hpp"
#include "tools/data_compiler/text.hpp"
#include "vantil/sgml.hpp"

namespace data_compiler {

namespace fs = std::filesystem;

// Copies the cells into memory, so callers can walk the rows more than once or change the lexicon
// while walking them.
std::vector<std::vector<std::string>> read_rows(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::vector<std::vector<std::string>> rows;
  for_each_row(in, [&](const std::vector<std::string>& cells, int) { rows.push_back(cells); });
  return rows;
}

// Cuts at the first marker found from the left: "12'12" gives "12", and "1.'1" gives "1.". A text
// without a marker comes back whole.
std::string lemma_of_entry(const std::string& entry) {
  std::size_t end = entry.size();
  // The bound is written as i + 1 < size so that an empty entry does not wrap around below zero.
  for (std::size_t i = 0; i + 1 < entry.size(); ++i) {
    const bool digit = entry[i + 1] >= '0' && entry[i + 1] <= '9';
    // An apostrophe or slash counts only before a digit and not as the first character, so words
    // that merely contain one keep it and the lemma cannot become empty this way.
    if ((entry[i] == ' ' && entry[i + 1] == '(') ||
        ((entry[i] == '\'' || entry[i] == '/') && digit && i > 0)) {
      end = i;
      break;
    }
  }
  return entry.substr(0, end);
}

namespace {

// The error shows the row's text, joined with tabs again, because read_rows keeps no row position
// to report.
void require(bool ok, const fs::path& file, const std::vector<std::string>& row, const char* why) {
  if (ok) return;
  std::string text;
  for (const auto& f : row) text += (text.empty() ? "" : "\t") + f;
  throw std::runtime_error(file.filename().string() + ": " + why + ": " + text);
}

// The upper bound matches the length used by padded, which would silently cut off anything longer.
bool valid_msd(const std::string& m) { return !m.empty() && m.size() <= 19; }

// Looks for an existing lemma with the same text, part of speech and entry before creating one, so
// it can be called once per reading and repeated rows still collect on one lemma.
std::size_t hand_lemma(lexicon& lex, const std::string& entry, char pos) {
  const std::string lemma = lemma_of_entry(entry);
  const std::size_t found = lex.find(lemma, pos, entry);
  return found != lexicon::npos ? found : lex.lemma_of(lemma, pos, entry, "hand");
}

// Fixed-length MSDs let other code read and write letters by index, up to index 18, without
// checking the length.
std::string padded(std::string m) {
  m.resize(19, '-');
  return m;
}

// Readings of every known word form, for finding the words of phrases.
class form_index {
 public:
  explicit form_index(const lexicon& lex) : lex_(lex) {
    for (std::size_t i = 0; i < lex.size(); ++i) {
      const auto& l = lex.lemmas()[i];
      for (std::size_t k = 0; k < l.forms.size(); ++k) by_form_[l.forms[k].form].emplace_back(i, k);
    }
  }
  const std::vector<std::pair<std::size_t, std::size_t>>& of(const std::string& form) const {
    // A shared empty vector lets an unknown form return a reference like a known one.
    static const std::vector<std::pair<std::size_t, std::size_t>> none;
    const auto it = by_form_.find(form);
    return it == by_form_.end() ? none : it->second;
  }

 private:
  const lexicon& lex_;
  std::unordered_map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> by_form_;
};

// Gender, number and case letters of an agreeing word (adjective, pronoun or numeral).
struct agreement {
  std::size_t gender, number, kase, animacy;
};

// Returns false for a part of speech that cannot agree with a noun, which rules the word out as a
// modifier. For 'K' the positions match the strings built in figure_readings: in "Kvzei" index 2
// is gender, 3 number and 4 case.
bool agreement_of(char pos, agreement& a) {
  switch (pos) {
    case 'P':
      a = {3, 4, 5, 8};
      return true;
    case 'Z':
      a = {3, 4, 5, 12};
      return true;
    case 'K':
      a = {2, 3, 4, 9};
      return true;
    default:
      return false;
  }
}

// A noun phrase ("angleški jezik", "druga svetovna vojna", "dan upora proti okupatorju"):
// the first noun is the head; the words before it agree with it, the words after it stay.
bool add_noun_phrase(lexicon& lex, const form_index& index, const std::string& phrase,
                     const std::string& prefix, const std::string& entry, std::size_t& added) {
  const auto words = split(phrase, ' ');
  // Tries heads from left to right. A noun whose preceding words do not all agree with it is
  // passed over, so a later word can still become the head.
  for (std::size_t h = 0; h < words.size(); ++h) {
    // The head: a nominative noun reading whose MSD begins like the phrase's.
    for (const auto& [li, fi] : index.of(words[h])) {
      if (lex.lemmas()[li].pos != 'S') continue;
      // A copy, because the loop below adds lemmas and forms to the lexicon while it walks these.
      const std::vector<form_msd> head_forms = lex.lemmas()[li].forms;
      const std::string hm = head_forms[fi].msd;
      // Only up to three letters of the phrase's MSD are compared, so a row may give a shorter one
      // and leave the gender open.
      if (hm[4] != 'i' || hm.compare(0, std::min(prefix.size(), std::size_t{3}), prefix, 0,
                                     std::min(prefix.size(), std::size_t{3})) != 0)
        continue;
      // The modifiers: lemmas with a nominative form of the head's gender and number, and
      // the definiteness they are written with.
      std::vector<std::size_t> modifiers;
      std::vector<char> definite;
      bool all = true;
      // With the head in first place this loop does not run and the phrase has no modifiers.
      // Otherwise one word without an agreeing reading rejects this head.
      for (std::size_t w = 0; w < h && all; ++w) {
        std::size_t found = lexicon::npos;
        for (const auto& [mi, mf] : index.of(words[w])) {
          agreement a{};
          const auto& m = lex.lemmas()[mi];
          if (!agreement_of(m.pos, a)) continue;
          const auto& mm = m.forms[mf].msd;
          if (mm[a.gender] == hm[2] && mm[a.number] == hm[3] && mm[a.kase] == 'i') {
            found = mi;
            // Kept in step with the modifiers list: entry k of both belongs to word k, and '-'
            // means there is no definiteness to match.
            definite.push_back(m.pos == 'P' ? mm[6] : '-');
            break;
          }
        }
        all = found != lexicon::npos;
        modifiers.push_back(found);
      }
      if (!all) continue;
      std::string tail;
      for (std::size_t w = h + 1; w < words.size(); ++w) tail += " " + words[w];
      // A phrase written in the plural gets plural forms only; one written in another number gets
      // all the forms of its head.
      const bool plural_head = hm[3] == 'm';
      // The lemma is created only once the head and its modifiers are settled, so a phrase that
      // fails leaves no empty lemma behind.
      const std::size_t target = hand_lemma(lex, entry, 'S');
      for (const auto& hf : head_forms) {
        if (plural_head && hf.msd[3] != 'm') continue;
        std::string text;
        bool complete = true;
        for (std::size_t k = 0; k < modifiers.size(); ++k) {
          agreement a{};
          // Fetched anew for each head form, since adding the previous form may have moved the
          // lexicon's storage.
          const auto& m = lex.lemmas()[modifiers[k]];
          agreement_of(m.pos, a);
          // Of the fitting forms, the one that keeps most of the written word's stem
          // ("knjižnega" rather than "knjiženega" for "knjižni").
          const std::string* form = nullptr;
          std::size_t kept = 0;
          for (const auto& mf : m.forms) {
            const auto& x = mf.msd;
            if (x[a.gender] != hf.msd[2] || x[a.number] != hf.msd[3] || x[a.kase] != hf.msd[4])
              continue;
            // Adjective forms must have 'o' at index 2. Definiteness is compared only when both
            // the form and the written word state it, so cases that do not mark it still fit.
            if (m.pos == 'P' &&
                (x[2] != 'o' || (x[6] != '-' && definite[k] != '-' && x[6] != definite[k])))
              continue;
            // Animacy separates forms only where both sides carry it; a '-' on either side fits.
            if (x[a.animacy] != '-' && hf.msd[7] != '-' && x[a.animacy] != hf.msd[7]) continue;
            const std::string& written = words[k];
            std::size_t common = 0;
            while (common < written.size() && common < mf.form.size() &&
                   written[common] == mf.form[common])
              ++common;
            // Counts shared leading bytes. For "knjižni", "knjižnega" shares 7 (ž takes two) and
            // "knjiženega" 6, so the first wins. On a tie the earlier form stays, and the first
            // fitting form is taken even if nothing is shared.
            if (!form || common > kept) {
              form = &mf.form;
              kept = common;
            }
          }
          // A gap in one modifier's paradigm drops this one case and number, not the whole phrase.
          if (!form) {
            complete = false;
            break;
          }
          text += *form + " ";
        }
        if (!complete) continue;
        std::string msd = hf.msd;
        // The first two letters come from the phrase's row and the rest from the head's form, so
        // case, number and animacy follow the inflection.
        for (std::size_t k = 0; k < prefix.size() && k < 2; ++k) msd[k] = prefix[k];
        added += lex.add(target, text + hf.form + tail, msd);
      }
      // True means that a head with agreeing modifiers was found; the number of readings is
      // reported through added.
      return true;
    }
  }
  return false;
}

}  // namespace

// Gives 36 readings: three numbers by six cases, each twice. "Sqm" starts with "Sqmei---e" padded
// to 19 letters, then the same string with 'M' at index 18. The number letter stands at index 3
// and again at index 8.
std::vector<std::string> unit_readings(const std::string& noun) {
  std::vector<std::string> out;
  for (char number : std::string("edm")) {
    for (char kase : std::string("irdtmo")) {
      std::string m = padded(noun + number + kase + "---" + number);
      out.push_back(m);
      m[18] = 'M';
      out.push_back(m);
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> abbreviations(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto* list : {lxt::tokenizer_abbreviations, lxt::tokenizer_final_abbreviations}) {
    for (; *list != nullptr; ++list) {
      std::string_view entry(*list);
      // Leading marker characters belong to the tokenizer's list format, not to the abbreviation,
      // and several may stand in a row.
      while (!entry.empty() && (entry[0] == '!' || entry[0] == '#' || entry[0] == '='))
        entry.remove_prefix(1);
      const auto units = vantil::sgml_to_utf16(entry.data(), entry.size());
      const std::string form = to_utf8(std::u32string(units.begin(), units.end())) + ".";
      // The two tokenizer lists may share an abbreviation, or differ only in markers, and the rows
      // below expect one entry per form to change or remove.
      const bool listed =
          std::any_of(out.begin(), out.end(), [&](const auto& a) { return a.first == form; });
      if (!listed) out.emplace_back(form, "Ok");
    }
  }
  const auto file = folder / "abbreviations.tsv";
  for (const auto& row : read_rows(file)) {
    require(row.size() == 2 && valid_msd(row[1]) && ends_with(row[0], "."), file, row,
            "a row needs the abbreviation with its full stop and its MSD or \"-\"");
    const auto it =
        std::find_if(out.begin(), out.end(), [&](const auto& a) { return a.first == row[0]; });
    // Rows take effect in file order, so a later row also sees what an earlier one added, changed
    // or removed.
    if (row[1] == "-") {
      require(it != out.end(), file, row, "\"-\" leaves out one of the tokenizer's abbreviations");
      out.erase(it);
    } else if (it != out.end()) {
      it->second = row[1];
    } else {
      out.emplace_back(row[0], row[1]);
    }
  }
  return out;
}

// Gives six readings that differ only in case. "Saz" falls back to 'e' and begins with
// "Sazei---e"; "Sazm" begins with "Sazmi---m".
std::vector<std::string> acronym_readings(const std::string& noun) {
  const char number = noun.size() > 3 ? noun[3] : 'e';
  std::vector<std::string> out;
  for (char kase : std::string("irdtmo"))
    out.push_back(padded(noun.substr(0, 3) + number + kase + "---" + number));
  return out;
}

hand_result add_hand_data(const fs::path& folder, lexicon& lex) {
  hand_result r;
  {
    const auto file = folder / "closed_words.tsv";
    for (const auto& row : read_rows(file)) {
      require(row.size() >= 3, file, row, "a row needs form, entry and MSDs");
      for (std::size_t k = 2; k < row.size(); ++k) {
        require(valid_msd(row[k]), file, row, "an MSD has 1 to 19 letters");
        // The part of speech comes from each MSD's own first letter, so one row can feed several
        // lemmas that share an entry.
        r.readings += lex.add(hand_lemma(lex, row[1], row[k][0]), row[0], padded(row[k]));
      }
    }
  }
  for (const auto& [form, msd] : abbreviations(folder)) {
    r.readings += lex.add(hand_lemma(lex, form, msd[0]), form, padded(msd));
  }
  {
    const auto file = folder / "word_list_names.tsv";
    for (const auto& row : read_rows(file)) {
      // A lone word is valid in this table but has no noun letters to build readings from.
      if (row.size() == 1) continue;
      require(row.size() == 2 && (row[1].size() == 3 || row[1].size() == 4) && row[1][0] == 'S',
              file, row, "a row needs the word and optionally three or four noun letters");
      for (const auto& m : acronym_readings(row[1]))
        r.readings += lex.add(hand_lemma(lex, row[0], 'S'), row[0], m);
    }
  }
  {
    const auto file = folder / "units.tsv";
    for (const auto& row : read_rows(file)) {
      require(row.size() == 3 && row[2].size() == 3 && row[2][0] == 'S', file, row,
              "a row needs form, entry and three noun letters");
      for (const auto& m : unit_readings(row[2]))
        r.readings += lex.add(hand_lemma(lex, row[1], 'S'), row[0], m);
    }
  }
  {
    const auto file = folder / "hand_lemmas.tsv";
    for (const auto& row : read_rows(file)) {
      require((row.size() == 3 || row.size() == 4) && row[1].size() == 1, file, row,
              "a row needs lemma, part of speech, model and optionally letters");
      // The model may be a lemma added by an earlier row of this same table, so row order can
      // matter.
      const std::size_t model = lex.find_lemma(row[2], row[1][0]);
      if (model == lexicon::npos) {
        r.problems.push_back("hand_lemmas.tsv: no model " + row[2] + " for " + row[0]);
        continue;
      }
      auto forms = inflect_like(row[0], lex.lemmas()[model]);
      if (row.size() == 4) {
        // The letters are applied to the new word's own forms, so the model keeps its MSDs.
        for (auto& f : forms) apply_letters(f.msd, row[3]);
      }
      const std::size_t l = hand_lemma(lex, row[0], row[1][0]);
      for (const auto& f : forms) r.readings += lex.add(l, f.form, f.msd);
    }
  }
  {
    const auto file = folder / "phrases.tsv";
    // Built after the tables above so that phrases can use their words. Phrases added below do not
    // enter it.
    const form_index index(lex);
    for (const auto& row : read_rows(file)) {
      require(row.size() >= 2 && valid_msd(row[1]), file, row,
              "a row needs the phrase and its MSD");
      const std::string entry = row.size() > 2 ? row[2] : row[0];
      if (row[1][0] == 'S') {
        std::size_t added = 0;
        if (!add_noun_phrase(lex, index, row[0], row[1], entry, added)) {
          r.problems.push_back("phrases.tsv: no inflection for " + row[0]);
        }
        r.readings += added;
      } else {
        // Phrases that are not nouns are not inflected: they get one reading, exactly as written.
        r.readings += lex.add(hand_lemma(lex, entry, row[1][0]), row[0], padded(row[1]));
      }
    }
  }
  {
    const auto file = folder / "entries.tsv";
    for (const auto& row : read_rows(file)) {
      require((row.size() == 3 || row.size() == 4) && row[1].size() == 1 && row[2].size() > 1, file,
              row, "a row needs lemma, part of speech, =text or +text and optionally letters");
      const std::size_t l = lex.find_lemma(row[0], row[1][0]);
      if (l == lexicon::npos) {
        r.problems.push_back("entries.tsv: no lemma " + row[0] + " " + row[1]);
        continue;
      }
      const std::string text = row[2].substr(1);
      if (row[2][0] == '=') {
        lex.at(l).entry = text;
      } else {
        const std::size_t second = lex.lemma_of(lex.lemmas()[l].lemma, row[1][0], text, "hand");
        // Walks a copy of the forms, because adding to the second lemma changes the lexicon during
        // the loop.
        for (auto f : std::vector<form_msd>(lex.lemmas()[l].forms)) {
          if (row.size() == 4) apply_letters(f.msd, row[3]);
          r.readings += lex.add(second, f.form, f.msd);
        }
      }
    }
  }
  return r;
}

namespace {

// Takes the largest part that still fits, again and again. The subtractive pairs must stand in
// descending order among the rest: 94 takes XC, then IV, and not LXXXX first. Zero would give an
// empty string.
std::string roman(int v) {
  static const std::pair<int, const char*> kParts[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string s;
  for (const auto& [value, text] : kParts) {
    while (v >= value) {
      s += text;
      v -= value;
    }
  }
  return s;
}

// The readings the tagger gives a number written in figures, with `notation` at letter 6:
// cardinals by the last digit, then the ordinals.
std::vector<std::string> figure_readings(int value, char notation) {
  std::vector<std::string> out;
  const std::string genders = "zms", cases = "irdtmo";
  const int last = value % 10;
  const bool teen = value % 100 >= 10 && value % 100 < 20;
  // The last digit decides unless the number ends in 10 to 19: 21 gives 'e', 102 'd' and 103 'm',
  // while 5, 11 and 200 give 0, meaning no number letter of their own.
  const char number = teen                       ? 0
                      : last == 1                ? 'e'
                      : last == 2                ? 'd'
                      : (last == 3 || last == 4) ? 'm'
                                                 : 0;
  for (char g : genders) {
    for (char c : cases) {
      std::string m = "Kg";
      m += g;
      if (number) {
        m += number;
        m += c;
        m += notation;
      } else if (c == 'i' || c == 't') {
        m += 'e';
        m += c;
        m += notation;
        m += "----mr";
      } else {
        m += 'm';
        m += c;
        m += notation;
      }
      out.push_back(padded(m));
    }
  }
  for (char g : genders) {
    for (char n : std::string("edm")) {
      for (char c : cases) {
        std::string m = "Kv";
        m += g;
        m += n;
        m += c;
        m += notation;
        if (g == 'm' && n == 'e' && c == 'i') m += 'd';
        // The masculine singular accusative yields two readings, with 'n' and 'd' at index 9, the
        // animacy position agreement_of uses for 'K'. That makes 55 ordinal readings beside 18
        // cardinal ones.
        if (g == 'm' && n == 'e' && c == 't') {
          out.push_back(padded(m + "---n"));
          m += "---d";
        }
        out.push_back(padded(m));
      }
    }
  }
  return out;
}

}  // namespace

std::size_t add_number_words(lexicon& lex, const numeral_values&) {
  std::size_t added = 0;
  for (int v = 0; v <= 9999; ++v) {
    const std::string w = std::to_string(v);
    added += lex.add(lex.lemma_of(w, 'K', w + "'" + w, "rule"), w, padded("K----a"));
  }
  for (int v = 1; v <= 100; ++v) {
    const std::string w = std::to_string(v) + ".";
    added +=
        lex.add(lex.lemma_of(w, 'K', w + "'" + std::to_string(v), "rule"), w, padded("Kv---a"));
  }
  // Forms already in the lexicon, as the letter tree folds case.
  std::unordered_map<std::string, bool> words;
  // Must be filled before the Roman numerals are added, so that they are compared with words and
  // not with each other.
  for (const auto& l : lex.lemmas()) {
    for (const auto& f : l.forms) words[lowercase(f.form)] = true;
  }
  std::vector<int> values;
  for (int v = 1; v <= 100; ++v) values.push_back(v);
  for (int v = 200; v <= 1000; v += 100) values.push_back(v);
  for (int v = 2000; v <= 3000; v += 1000) values.push_back(v);
  for (int v : values) {
    const std::string w = roman(v);
    // Any existing form with the same letters wins regardless of case, and the numeral is then
    // left out entirely.
    if (words.count(lowercase(w))) continue;
    const std::size_t l = lex.lemma_of(w, 'K', w + "'" + std::to_string(v), "rule");
    for (const auto& m : figure_readings(v, 'r')) added += lex.add(l, w, m);
  }
  return added;
}

}  // namespace data_compiler
