#include "tools/data_compiler/lexemes.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <unordered_map>

#include "tools/data_compiler/text.hpp"

namespace data_compiler {

namespace cw = collection_writer;

namespace {

// The part of speech of a meaning's label; 0 for labels no lemma class answers.
char part_of_speech(const std::string& label) {
  static const std::pair<const char*, char> kLabels[] = {
      {"(sam.)", 'S'},  {"(prid.)", 'P'}, {"(gl.)", 'G'},   {"(prisl.)", 'R'},
      {"(zaim.)", 'Z'}, {"(vez.)", 'V'},  {"(predl.)", 'D'}};
  for (const auto& [text, pos] : kLabels) {
    if (label == text) return pos;
  }
  return 0;
}

// A synonym without its register note ("afna (žargon)" is "afna").
std::string without_note(const std::string& term) { return term.substr(0, term.find(" (")); }

// Antonyms, hyponyms and hypernyms are listed with the synonyms but name other meanings.
bool other_meaning(const std::string& term) {
  for (const char* note : {"(protipomenka)", "(podpomenka)", "(nadpomenka)"}) {
    if (ends_with(term, note)) return true;
  }
  return false;
}

bool multi_word(const lemma_entry& lemma) { return lemma.lemma.find(' ') != std::string::npos; }

bool personal_name(const lemma_entry& lemma) {
  return !lemma.forms.empty() && lemma.forms[0].msd.starts_with("Si");
}

// A lexeme of the lemma alone: no name (so no entry in the meaning-name hash), its part of
// speech as type and its property letter.
void add_own_lexeme(const lemma_entry& lemma, std::size_t l, cw::collection& c,
                    std::vector<cw::code>& codes, lexeme_result& r) {
  if (lemma.forms.empty()) return;
  cw::lexeme rec;
  rec.type = static_cast<std::uint8_t>(lemma.pos);
  const char rec_letter = own_lexeme_letter(lemma);
  rec.letter = rec_letter;
  rec.lemmas.push_back(cw::code::lemma(l));
  codes.push_back(cw::code::lexeme(c.lexemes.size()));
  c.lexemes.push_back(std::move(rec));
  ++r.own_lexemes;
  // One sample of each part of speech and adverb class for the read-back check.
  // A unit's form is no word the read-back check could look up.
  const bool sampled =
      multi_word(lemma) || std::any_of(r.own_samples.begin(), r.own_samples.end(),
                                       [&](const lexeme_result::own_sample& s) {
                                         return s.pos == lemma.pos && s.letter == rec_letter;
                                       });
  if (!sampled) {
    // The collection names a derived lemma "abramsko;6abramski".
    std::string entry = to_entity(lemma.entry);
    std::replace(entry.begin(), entry.end(), '/', ';');
    r.own_samples.push_back(
        {lemma.forms.front().form, to_entity(lemma.lemma), entry, lemma.pos, rec_letter});
  }
}

}  // namespace

char own_lexeme_letter(const lemma_entry& lemma) {
  if (lemma.pos == 'R' && !lemma.forms.empty() && lemma.forms[0].msd.size() > 1)
    return lemma.forms[0].msd[1];
  return '-';
}

lexeme_result attach_lexemes(const std::filesystem::path& mythes, const lexicon& lex,
                             cw::collection& c) {
  std::ifstream in(mythes);
  if (!in) throw std::runtime_error("cannot read " + mythes.string());
  lexeme_result r;
  std::vector<std::vector<std::size_t>> headed(lex.size()), named(lex.size());  // lexemes per lemma
  std::unordered_map<std::string, int> numbers;  // meanings per headword so far
  std::string line;
  std::getline(in, line);  // the encoding
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto head = split(latin2_to_utf8(line), '|');
    if (head.size() != 2) continue;
    const int count = std::atoi(head[1].c_str());
    for (int k = 0; k < count && std::getline(in, line); ++k) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto fields = split(latin2_to_utf8(line), '|');
      ++r.meanings;
      const char pos = fields.empty() ? 0 : part_of_speech(fields[0]);
      if (pos == 0) continue;
      std::vector<std::size_t> lemmas;
      for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f > 0 && other_meaning(fields[f])) continue;
        const std::size_t l = lex.find_lemma(f == 0 ? head[0] : without_note(fields[f]), pos);
        if (l != lexicon::npos && std::find(lemmas.begin(), lemmas.end(), l) == lemmas.end())
          lemmas.push_back(l);
      }
      if (lemmas.size() < 2 || lemmas.size() > 255)
        continue;  // a meaning with no synonym in the lexicon
      const std::size_t x = c.lexemes.size();
      cw::lexeme rec;
      rec.type = static_cast<std::uint8_t>(pos);
      rec.name = to_entity(head[0]) + " (" + std::to_string(++numbers[head[0]]) + ")";
      lexeme_check check{rec.name, pos, {}};
      for (std::size_t l : lemmas) {
        rec.lemmas.push_back(cw::code::lemma(l));
        check.lemmas.push_back(to_entity(lex.lemmas()[l].lemma));
        (l == lemmas.front() && head[0] == lex.lemmas()[l].lemma ? headed : named)[l].push_back(x);
      }
      c.lexemes.push_back(std::move(rec));
      r.lexemes.push_back(std::move(check));
    }
  }

  // Each lemma's meanings: those it heads, then those it is a synonym in.
  std::vector<std::vector<cw::code>> codes(lex.size());
  for (std::size_t l = 0; l < lex.size(); ++l) {
    for (const auto* list : {&headed[l], &named[l]}) {
      for (std::size_t x : *list) {
        if (codes[l].size() < kMeaningsPerReading) codes[l].push_back(cw::code::lexeme(x));
      }
    }
    if (codes[l].empty()) {
      // A multi-word unit outside the thesaurus stays without a lexeme: the analysis keeps a
      // multi-token reading only when the lexicon gives the unit a meaning. A person's name of
      // several words is one meaning, and the analysis must keep it to read it as a name.
      if (!multi_word(lex.lemmas()[l]) || personal_name(lex.lemmas()[l]))
        add_own_lexeme(lex.lemmas()[l], l, c, codes[l], r);
      continue;
    }
    ++r.lemmas_with_codes;
    if (r.samples.size() < 200 && !lex.lemmas()[l].forms.empty()) {
      const std::size_t first = (headed[l].empty() ? named[l] : headed[l]).front();
      r.samples.emplace_back(lex.lemmas()[l].forms.front().form, r.lexemes[first].name);
    }
  }
  auto codes_of = [&](const cw::code& entry) -> const std::vector<cw::code>* {
    return entry.of == cw::code::kind::entry && entry.value < codes.size() ? &codes[entry.value]
                                                                           : nullptr;
  };
  for (auto& w : c.words) {
    for (auto& reading : w.readings) {
      if (const auto* list = codes_of(reading.entry)) reading.codes = *list;
    }
  }
  // A multi-word unit's readings name the meanings of its lemma as well.
  for (auto& e : c.entries) {
    for (auto& u : e.units) {
      if (const auto* list = codes_of(u.unit_code)) u.codes = *list;
    }
  }
  return r;
}

check_report verify_lexemes(PrZbirka0& c, const lexeme_result& lexemes) {
  check_report r;
  std::vector<std::uint32_t> lemmas(255);
  for (const auto& x : lexemes.lexemes) {
    const std::uint32_t code = c.FindMeaning(x.name.c_str());
    if (code == 0 || x.name != c.MeaningName(code)) {
      r.errors.push_back("meaning \"" + x.name + "\" not found by its name");
      continue;
    }
    std::uint8_t type = 0;
    if (c.LexemeInfo(code, nullptr, &type, nullptr, nullptr, nullptr, nullptr) != 0 ||
        type != x.type) {
      r.errors.push_back("meaning \"" + x.name + "\": wrong type");
    }
    const int n = c.LexemeCodes(code, lemmas.data(), static_cast<int>(lemmas.size()));
    std::vector<std::string> texts;
    for (int i = 0; i < n; ++i) {
      const char* text = c.LemmaForm(static_cast<std::int32_t>(lemmas[static_cast<std::size_t>(i)]),
                                     nullptr, nullptr, 0);
      texts.emplace_back(text ? text : "");
    }
    if (texts != x.lemmas) r.errors.push_back("meaning \"" + x.name + "\": other lemmas");
    ++r.lemmas;
  }
  // A word's readings of the lemma list its meanings' codes.
  std::vector<PrReading> found(400);
  for (const auto& [word, name] : lexemes.samples) {
    const std::uint32_t code = c.FindMeaning(name.c_str());
    const int n =
        c.LookupWord(to_entity(word).c_str(), found.data(), static_cast<int>(found.size()), 0, 0);
    bool listed = false;
    for (int i = 0; i < n && !listed; ++i) {
      // A meaning the marked-word table flags goes before the thesaurus meanings.
      const auto& codes = found[static_cast<std::size_t>(i)].codes;
      listed = codes[0] == code ||
               (codes[1] == code && std::strchr(c.MeaningName(codes[0]), '{') != nullptr);
    }
    if (!listed)
      r.errors.push_back("the word " + word + " has no reading with the meaning \"" + name + "\"");
  }
  // A lemma outside the thesaurus: its readings carry its own lexeme with its letter.
  for (const auto& s : lexemes.own_samples) {
    const int n =
        c.LookupWord(to_entity(s.word).c_str(), found.data(), static_cast<int>(found.size()), 0, 0);
    bool listed = false;
    for (int i = 0; i < n && !listed; ++i) {
      const PrReading& reading = found[static_cast<std::size_t>(i)];
      const char* lemma = c.LemmaOf(reading.entry, nullptr, 0, 0);
      if (lemma == nullptr || (s.lemma != lemma && s.entry != lemma) || reading.codes[0] == 0)
        continue;
      std::uint8_t type = 0;
      char letter = 0;
      listed =
          c.LexemeInfo(reading.codes[0], nullptr, &type, &letter, nullptr, nullptr, nullptr) == 0 &&
          type == static_cast<std::uint8_t>(s.pos) && letter == s.letter;
    }
    if (!listed) {
      r.errors.push_back("the word " + s.word + " has no reading with the own lexeme of " +
                         s.lemma + " (letter " + std::string(1, s.letter) + ")");
    }
  }
  return r;
}

}  // namespace data_compiler
