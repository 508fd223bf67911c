#include "engine/orthography/rules/phrase_agreement.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/rules/parse_pass.hpp"
#include "engine/orthography/rules/phrase_inflection.hpp"

namespace {

constexpr std::size_t suggestion_room = 1024;

bool digit(char c) { return c >= '0' && c <= '9'; }

// "ne sem" for "nisem": the negation particle directly before a form of "biti" (kind 150).
int negated_auxiliary(ParsePass& pass, const ParseNode& node) {
  const std::size_t p = pass.analysis.find("(-GNE");
  if (p == ParseText::npos) return 0;
  const References particle = pass.RefsOf(ParseNode(pass.analysis, p));
  const References verb = pass.RefsOf(node);
  if (particle.n() != 1 || verb.n() != 1) return 0;
  const int g = particle.first(), v = verb.first();
  std::string msd = pass.Msd(v);
  if (msd.empty() || msd[0] != 'G' || msd[8] != 'n') return 0;
  msd[8] = 'd';
  const std::string form = pass.Form(pass.EntryLemma(v), msd);
  if (form.empty() || g != v - 1) return 0;
  pass.Record(ErrorKind::najbrz_napacno_zanikanje, 6, g, 2, ErrorChangeType::replace, form);
  return 0;
}

// Whether the segment's negation stands in a relative clause after the object's last token
// ("prinesite fotografijo, ki ne sme biti ..."): the parse joined the two clauses, and the
// object belongs to the verb before it, which is not negated.
bool negation_after_relative(ParsePass& pass, int last) {
  const std::size_t p = pass.analysis.find("(-GNE");
  if (p == ParseText::npos) return false;
  const References particle = pass.RefsOf(ParseNode(pass.analysis, p));
  if (particle.n() != 1 || particle.first() <= last) return false;
  // A comma after the relative clause closes it ("Fotografijo, ki jo imam, ne bom prinesel").
  bool inside = false;
  for (int t = last; t + 1 < particle.first(); ++t) {
    if (!pass.WordIs(t, "!,")) continue;
    inside = pass.WordIs(t + 1, "ki") || pass.Msd(t + 1).starts_with("Zz");
  }
  return inside;
}

// Whether the object from `first` to `last` is a member of a list after a preposition that
// governs the accusative ("ne pozabite na prvo pomoč, zemljevid in telefon"): the word before
// the comma reads as an accusative, the list goes on after the object, and no verb stands
// between the preposition and the comma.
bool list_under_preposition(ParsePass& pass, int first, int last) {
  const BlockView& v = pass.view;
  if (first < 2 || !pass.WordIs(first - 1, "!,")) return false;
  if (!pass.WordIs(last + 1, "in") && !pass.WordIs(last + 1, "ali") && !pass.WordIs(last + 1, "!,"))
    return false;
  const auto accusative = [](const char* m) {
    return (m[0] == 'S' && m[4] == 't') || (m[0] == 'P' && m[5] == 't');
  };
  if (!v.any_reading(first - 2, accusative)) return false;
  for (int t = first - 2; t >= 0; --t) {
    if (pass.WordIs(t, "!,")) continue;
    if (v.symbol(t)) return false;
    if (v.any_reading(t, [](const char* m) { return m[0] == 'D' && m[3] == 't'; })) return true;
    if (v.any_reading(t, [](const char* m) { return m[0] == 'G'; }) || pass.WordIs(t, "ne"))
      return false;
  }
  return false;
}

// "Ne vidim hišo": an accusative object of a negated verb (kind 4), with the object in the
// genitive as its replacement. The words get the pending kind 4 so that the word pass records
// nothing else for them.
int accusative_after_negation(ParsePass& pass, const ParseNode& node) {
  std::string genitive;
  const int w =
      PhraseInflection(pass.checker, pass.block).InflectPhraseCase(genitive, node.c_str(), 't', 'r');
  if (w < 1) return 0;
  const References r = pass.RefsOf(node);
  if (r.empty()) return 1;
  const int first = r.first(), k = std::min(w, r.n());
  const BlockView& v = pass.view;
  if (!v.exists(first) || !v.exists(first + k - 1)) return 0;
  if (negation_after_relative(pass, first + k - 1)) return 0;
  if (list_under_preposition(pass, first, first + k - 1)) return 0;
  const int begin = v.start(first), end = v.start(first + k - 1) + v.length(first + k - 1);
  if (end >= begin && std::string_view(pass.block.text + begin, static_cast<std::size_t>(end - begin)) == genitive)
    return 0;
  for (int t = first; t < first + k; ++t) {
    for (int i = 0; i < v.reading_count(t); ++i) {
      const int index = v.first_reading(t) + i;
      if (v.state_known(index) && v.state(index) == 0)
        v.set_state(index, ErrorKind::zanikanje_s_tozilnikom);
    }
  }
  pass.Record(ErrorKind::zanikanje_s_tozilnikom, 7, first, k, ErrorChangeType::replace, genitive);
  return 0;
}

// Blanks inside a written date become no-break spaces (kind 128).
int date_spaces(ParsePass& pass, const ParseNode& node) {
  const References r = pass.RefsOf(node);
  if (r.n() < 2 || !pass.view.has_readings(r.first())) return 0;
  const BlockView& v = pass.view;
  int l = 0;
  if (pass.Msd(r.tokens[0]).starts_with("D")) l = v.span(v.first_reading(r.tokens[0]));
  if (l < r.n() && pass.Msd(r.tokens[static_cast<std::size_t>(l)]).starts_with("S"))
    l += v.span(v.first_reading(r.tokens[static_cast<std::size_t>(l)]));
  if (l >= r.n()) return 0;
  const int first = r.tokens[static_cast<std::size_t>(l)];
  if (node[10] != 'a' || (node[14] != 'a' && node[14] != 'c') || pass.Msd(first).starts_with("O"))
    return 0;
  if (!v.exists(first) || !v.exists(r.last())) return 0;
  const int begin = v.start(first), end = v.start(r.last()) + v.length(r.last());
  if (end <= begin) return 0;
  std::string s;
  int blanks = 0;
  for (const char c : std::string_view(pass.block.text + begin, static_cast<std::size_t>(end - begin))) {
    if (c == ' ') {
      s += "&nbsp;";
      ++blanks;
    } else {
      s += c;
    }
    if (s.size() >= suggestion_room) return 0;
  }
  if (blanks > 0)
    pass.Record(ErrorKind::manjka_nedeljivi_presledek_v_datumu, 5, first, r.n() - l,
                ErrorChangeType::replace, s);
  return 0;
}

// "eno od ..." with a noun phrase of another gender (kind 179).
int eden_od(ParsePass& pass, const ParseNode& node) {
  const ParseText& s = pass.analysis;
  const std::size_t q = node.pos() + 12 + ParseNode(s, node.pos() + 12).group_length();
  if (s.at(q) != ',' || !s.has_at(q + 3, "PZV") || s.at(q + 7) != '(' || !s.has_at(q + 9, "PRE"))
    return 0;
  const ParseNode preposition(s, q + 7);
  const auto entry = static_cast<std::int32_t>(preposition.hex_at(7));
  const char* lemma = pass.checker.collection != nullptr && entry != 0
                          ? pass.checker.collection->LemmaOf(entry, nullptr, 0, 0)
                          : nullptr;
  if (lemma == nullptr || (std::strcmp(lemma, "od m (r)") != 0 && std::strcmp(lemma, "od (r)") != 0 &&
                           std::strcmp(lemma, "izmed (r)") != 0))
    return 0;
  const std::size_t after = preposition.pos() + preposition.group_length();
  if (s.at(after) != ',' || s.at(after + 1) != '(' || !s.has_at(after + 3, "SFR")) return 0;
  std::array<char, kPositionalCodeSize> code{};
  TagToPositional(s.c_str(after + 1), code.data(), pass.checker.collection, nullptr, 1, 0, 0);
  const char gender = code[2];
  if (gender == 0 || gender == '-' || gender == node[25]) return 0;
  const References r = pass.RefsOf(node);
  if (r.empty()) return 0;
  const std::string msd = pass.Msd(r.first());
  if (msd.empty() || msd[3] != 'e') return 0;
  struct Row {
    char case_letter;
    const char *feminine, *neuter, *masculine;
  };
  static constexpr Row rows[] = {{'d', "eni", "enemu", "enemu"}, {'m', "eni", "enem", "enem"},
                                 {'o', "eno", "enim", "enim"},   {'r', "ene", "enega", "enega"},
                                 {'t', "eno", "eno", "enega"},   {0, "ena", "eno", "eden"}};
  const Row* row = &rows[std::size(rows) - 1];
  for (const Row& x : rows) {
    if (x.case_letter == msd[4]) row = &x;
  }
  const char* form = gender == 'z' ? row->feminine : gender == 's' ? row->neuter : row->masculine;
  pass.Record(ErrorKind::neujemanje_s_prilastkom, 7, r.first(), 1, ErrorChangeType::replace, form);
  return 0;
}

// "tri vrata" for "troja vrata": a cardinal with a noun that has only plural forms (kind 180).
int collective_numeral(ParsePass& pass, const ParseNode& node) {
  const ParseText& s = pass.analysis;
  const int o = FindTagInGroup(node.c_str() + 12, "STVgb", "SFR", nullptr, nullptr);
  if (o < 2) return 0;
  const std::size_t stv = node.pos() + 12 + static_cast<std::size_t>(o);
  const References r = pass.RefsOf(ParseNode(s, stv - 2));
  if (r.empty()) return 0;
  const int t = r.last();
  std::string msd = pass.Msd(t);
  // A cardinal that governs the genitive plural ("pet hlač") is right with such a noun.
  if (!msd.starts_with("Kg") || (msd[10] == 'm' && msd[11] == 'r')) return 0;
  const std::uint32_t value = ParseNode(s, stv).number_at(7, 10);
  const int j = FindTagInGroup(node.c_str() + 6, "JED:(-SAM", "SFR", nullptr, nullptr);
  if (j <= 0 || value < 2 || value > 10) return 0;
  const ParseNode noun(s, node.pos() + 6 + static_cast<std::size_t>(j));
  PrZbirka0* c = pass.checker.collection;
  if (c == nullptr) return 0;
  const auto code = static_cast<std::int32_t>(noun.hex_at(12));
  if (code == 0 || pass.Form(c->LemmaCode(code), "So-mi---e----------").empty()) return 0;
  static constexpr const char* collective[] = {
      "enoj'1+K*",  "dvoj'2+K*",   "troj'3+K*",   "&ccaron;etver'4+K*", "peter'5+K*",
      "&scaron;ester'6+K*", "sedmer'7+K*", "osmer'8+K*", "deveter'9+K*",       "deseter'10+K*"};
  std::int32_t entry = 0, entry_msd = 0;
  if (c->FindEntry(collective[value - 1], &entry, &entry_msd) < 0 || entry == 0) return 0;
  msd[1] = 'l';
  // The noun is plural, and so is the collective numeral: "dvoja vrata", not the dual.
  if (msd[3] == 'd') msd[3] = 'm';
  const std::string form = pass.Form(c->LemmaCode(entry), msd);
  if (!form.empty())
    pass.Record(ErrorKind::glavni_stevnik_pri_mnozinskem_samostalniku, 3, t, 1,
                ErrorChangeType::replace, form);
  return 0;
}

// The case of a noun after a decimal number (kind 142): "2,5 metrov" for "2,5 metra". The
// phrase after the number goes into the genitive singular.
int after_decimal_number(ParsePass& pass, const ParseNode& node) {
  const References r = pass.RefsOf(node);
  if (r.empty()) return 1;
  constexpr ErrorKind kind = ErrorKind::najbrz_napacna_vezava_na_decimalno_stevilo;
  const char c = node[9];
  if (!digit(c) && c != '+' && c != '-') {
    // "1,5 milijonov": the large-number word the node's letter names.
    const char* word = c == 'b' ? "milijona" : c == 'c' ? "milijarde" : c == 'd' ? "bilijona" : nullptr;
    if (word != nullptr) pass.Record(kind, 7, r.last(), 1, ErrorChangeType::replace, word);
    return 0;
  }
  const ParseText& s = pass.analysis;
  const char* dsf_at = FindTagBackwards(node.c_str(), s.c_str(1), "DSF");
  // A number in digits that stands alone ("Vrne 0,75.") has no phrase after it to mend: only
  // the noun phrase the number belongs to is looked at, never an earlier one of the clause.
  const bool lone = dsf_at == nullptr ||
                    dsf_at + TagGroupLength(dsf_at, 0) <= node.c_str();
  if (lone && node[7] != ';') return 0;
  if (dsf_at == nullptr) {
    pass.Record(kind, 7, r.first(), r.n(), ErrorChangeType::none);
    return 0;
  }
  const ParseNode dsf(s, static_cast<std::size_t>(dsf_at - s.c_str()));
  const PhraseInflection inflection(pass.checker, pass.block);
  std::string phrase_text;
  int w = 0, g = 0;
  const References phrase = pass.RefsOf(dsf);
  const int j = FindTagInGroup(dsf.c_str(), "JED", "SFR", nullptr, nullptr);
  const ParseNode head(s, dsf.pos() + static_cast<std::size_t>(j));
  if (j > 0 && (head.has(0, "JED:(-SAMe") || (head.has(0, "JED:(-SAZ") && head[10] == 'e'))) {
    // A singular head noun: wrong unless it stands in the genitive.
    const std::string msd = pass.LexiconMsd(head.pos(), head.pos() + head.group_length());
    if (msd.starts_with('S') && msd[4] != 'r' && msd[4] != '-') {
      CaseFlags flags;
      flags.boundPronoun = r.last() != 0;
      w = inflection.InflectPhraseCase(phrase_text, dsf.c_str(), msd[4], 'r', flags);
    }
  } else {
    // The words after the number put into the singular.
    w = inflection.InflectPhraseNumber(phrase_text, dsf.c_str(), 'm', 'e', r.last());
    if (w < 1) return 0;
    g = w;
    for (int i = 0; i < phrase.n(); ++i) {
      if (phrase.tokens[static_cast<std::size_t>(i)] > r.last()) {
        g = i;
        break;
      }
    }
  }
  if (w < 1 || phrase.empty()) return 0;
  if (!phrase_text.empty() && w - g > 0 && g < phrase.n()) {
    pass.Record(kind, 7, phrase.tokens[static_cast<std::size_t>(g)], w - g,
                ErrorChangeType::replace, phrase_text);
  } else {
    pass.Record(kind, 7, phrase.first(), w, ErrorChangeType::none);
  }
  return 0;
}

// The numeral node of a number written in digits with a decimal comma, as the parser writes
// it: "(-STVga:{2,5}[n])" (uncoded, so the number text is the token's own).
bool written_decimal(const ParseNode& node) {
  if (node[5] != 'g' || node[6] != 'a' || node[7] != ':' || node[8] != '{') return false;
  for (std::size_t k = 9; node[k] != '\0' && node[k] != '}'; ++k) {
    if (node[k] == ',') return true;
  }
  return false;
}

// A clause without its auxiliary verb (kind 84).
int missing_auxiliary(ParsePass& pass, const ParseNode& node) {
  const ParseText& s = pass.analysis;
  constexpr ErrorKind kind = ErrorKind::morda_manjka_pomozni_glagol;
  const bool no_slash = FindTagInGroup(node.c_str(), "[/]", "ORI", nullptr, nullptr) == 0;
  if (std::strchr("djopr", node[5]) != nullptr && node[5] != 0 && node[8] == 'b') {
    if (const std::size_t p = node.find("VEZo"); p != ParseText::npos) {
      const auto entry = static_cast<std::int32_t>(ParseNode(s, p).hex_at(8));
      if (entry != 0 && (entry == pass.checker.entryKot || entry == pass.checker.entryKakor))
        return 1;
      const std::size_t bracket = s.find("[", p);
      if (bracket != ParseText::npos && s.at(bracket + 1) == '/') return 1;
    }
    if (!no_slash) return 1;
    const std::size_t p = node.find("(0PVD");
    if (p == ParseText::npos || p >= s.analysis_end(node.pos())) return 0;
    const References r = pass.RefsOf(ParseNode(s, p));
    if (!r.empty()) pass.Record(kind, 4, r.first(), r.n(), ErrorChangeType::none);
    return 0;
  }
  if (node[5] == 'g' && node.has(8, "bps")) {
    const std::size_t p = node.find("(*PVD:(*GPO");
    if (p != ParseText::npos) {
      if (!no_slash) return 1;
      const References r = pass.RefsOf(ParseNode(s, p));
      if (!r.empty()) pass.Record(kind, 4, r.first(), r.n(), ErrorChangeType::none);
      return 0;
    }
  }
  // The parser types a main clause whose -l participle has no auxiliary "bp" and leaves the
  // participle alone in an empty predicate ("Včeraj šel v kino"). Only in a sentence of one
  // segment: a later clause shares the auxiliary of the first ("je prišel in sedel").
  if (node[5] == 'g' && node.has(8, "bp") && no_slash && pass.checker.sentenceSegmentCount == 1) {
    const std::size_t end = s.analysis_end(node.pos());
    const std::size_t p = node.find("(0PVD:(-GGL");
    if (p == ParseText::npos || p >= end) return 0;
    const std::size_t gpo = node.find("GPO");
    if (gpo != ParseText::npos && gpo < end) return 0;
    const References r = pass.RefsOf(ParseNode(s, p));
    if (r.empty()) return 0;
    // A word of the clause that can be the auxiliary ("Zadnjič sem ga videl", "sem" taken for
    // the adverb) means the parse only missed it.
    for (const int t : pass.RefsOf(node).tokens)
      if (pass.PresentOfBiti(t)) return 0;
    // A noun in -lo ("steklo", "kazalo") is no participle.
    if (!pass.OnlyVerbForm(r.first(), 'd')) return 0;
    pass.Record(kind, 4, r.first(), r.n(), ErrorChangeType::none);
  }
  return 0;
}

}  // namespace

int CheckPhraseAgreement(ParsePass& pass, const ParseNode& node) {
  if (node[0] != '(') return 0;
  if (node.label_is("GPO") && node[5] == '!') return negated_auxiliary(pass, node);
  if (node.label_is("PR4") && node[5] == ';' && pass.clauseMode == 0)
    return accusative_after_negation(pass, node);
  if (node.label_is("XLE") && node[5] == 'a') return date_spaces(pass, node);
  if (node.label_is("SFR") && node[6] == '(' && node.has(8, "DSF") && node[12] == '(') {
    if (node.has(14, "JED") && node[18] == '(' && node.has(20, "STS") && node[23] == 'g' &&
        node[24] == 'b' && node[26] == 't' && node.has(28, "{1}"))
      return eden_od(pass, node);
    if (node.has(14, "PFR")) return collective_numeral(pass, node);
    return 0;
  }
  if (node.label_is("STV") && (node[7] == ';' || written_decimal(node)))
    return after_decimal_number(pass, node);
  if (node.label_is("STA")) return missing_auxiliary(pass, node);
  return 0;
}
