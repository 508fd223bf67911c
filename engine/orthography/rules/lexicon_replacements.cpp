#include "engine/orthography/rules/lexicon_replacements.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/orthography/rules/commas.hpp"
#include "engine/orthography/rules/phrase_inflection.hpp"
#include "engine/orthography/rules/segment_marks.hpp"
#include "engine/orthography/rules/segment_words.hpp"
#include "vantil/strings.hpp"

bool LexiconReplacements::CommaFreeConjunction(const char* msd, const char* meaning_name) {
  // The meaning's flag group says the unit is written without a comma (its lowest bit).
  const MsdView m = msd;
  return m.is(PartOfSpeech::conjunction) && m.comma_before() == 'n' &&
         MeaningWarningKind(meaning_name) ==
             KindNumber(ErrorKind::nadomestljiva_morda_odsvetovana_uporaba_besede);
}

namespace {

using Kind = ErrorKind;

// A work copy of an MSD string, class letter cleared.
std::string work_msd(const char* msd) {
  std::string m = WorkMsdOf(msd);
  m[18] = '-';
  return m;
}

bool msd_starts(const SegmentWords& w, int t, const char* prefix) {
  return w.has_readings(t) && std::string_view(w.token_msd(t)).starts_with(prefix);
}

// A person name the lexicon takes for a misspelling, where the words around show it is a name
// of its own: a hyphenated double name, or a name next to another name.
bool name_in_context(const SegmentWords& w, int t, int span) {
  return w.text(t + span) == "-" || msd_starts(w, t + span, "Ie") ||
         msd_starts(w, t + span, "Sm") || msd_starts(w, t - 1, "Ie") || msd_starts(w, t - 1, "Si");
}

// The entry the replacement is generated from: the base entry the reading's frame record
// names; for a marked variant ('w', 'y') the word's reading of the plain type, and otherwise a
// reading of the word whose lemma the base lists as related. Without a frame record the
// reading's own entry (the form is then regenerated in the marked MSD).
std::int32_t base_entry(const SegmentWords& w, int t, const PrReading& r, std::string& m) {
  PrZbirka0& lex = *w.checker().collection;
  PrFrame frame;
  if (lex.FormFrames(r.entry, &frame) != 0) return r.entry;
  std::int32_t base = static_cast<std::int32_t>(frame.lemmaCode);
  const char plain = one_of(m[0], "PS") && one_of(m[1], "wy") ? (m[0] == 'S' ? 'o' : 'd')
                     : m[0] == 'R' && m[1] == 'w'             ? 'n'
                                                              : 0;
  if (plain != 0) {
    m[1] = plain;
    for (const PrReading& other : w.tagged_readings(t)) {
      if (work_msd(w.checker().MsdOf(other)) == m) {
        base = other.entry;
        break;
      }
    }
    m[18] = '-';
    return base;
  }
  const std::int32_t lemma = lex.LemmaCode(base);
  std::array<std::uint32_t, 10> first{}, second{};
  const int pairs = lemma != 0 ? lex.LemmaPairs(lemma, first.data(), second.data()) : 0;
  for (const PrReading& other : w.tagged_readings(t)) {
    const auto code = static_cast<std::uint32_t>(lex.LemmaCode(other.entry));
    if (code != 0 && std::find(first.begin(), first.begin() + std::clamp(pairs, 0, 10), code) !=
                         first.begin() + std::clamp(pairs, 0, 10))
      return other.entry;
  }
  // An aspect pair record lists the word itself first: its own entry.
  return pairs > 0 ? r.entry : base;
}

std::string form_of(PrZbirka0& lex, std::int32_t lemma, const std::string& m) {
  return FormOf(lex, lemma, m.c_str());
}

// Whether `suggestion` is `text` without its hyphens (letter case aside).
bool hyphen_dropped(std::string_view text, const std::string& suggestion) {
  std::string joined;
  for (const char ch : text) {
    if (ch != '-') joined += ch;
  }
  return joined.size() == suggestion.size() &&
         vantil::strnicmp_ascii(joined.c_str(), suggestion.c_str(), joined.size()) == 0;
}

// A quantity whose numeral the lexicon marks: in a full parse the whole quantity phrase goes
// from the plural into the dual (kind 22). False when the parse has no such phrase.
bool report_dual_phrase(const PassScope& pass, const SegmentWords& w, int t) {
  const char* parse = w.full_parse(pass.segment);
  if (parse == nullptr) return false;
  std::array<char, 24> ref{};
  std::snprintf(ref.data(), ref.size(), "[%d]", t);
  const char* hit = std::strstr(parse, ref.data());
  if (hit == nullptr) return false;
  const char* node = FindTagBackwards(hit, parse, "SFR");
  if (node == nullptr) return false;
  std::array<int, 1> first{};
  if (ParseTagNumbers(node, first.data(), 1, 0, nullptr) < 1) return false;
  std::string out;
  const int n = PhraseInflection(pass.checker, pass.block).InflectPhraseNumber(out, node, 'm', 'd');
  if (n <= 0) return false;
  pass.checker.Record(pass.block, {Kind::mnozina_namesto_dvojine, 9, first[0], n,
                                   ErrorChangeType::replace, out.c_str()});
  return true;
}

// Whether the word at t has an adjective or noun reading in one of the cases.
bool nominal_in_case(const SegmentWords& w, int t, std::initializer_list<Case> cases) {
  return w.any_form(t, [cases](MsdView m) {
    return (m.is(PartOfSpeech::adjective) || m.is(PartOfSpeech::noun)) &&
           std::find(cases.begin(), cases.end(), m.grammatical_case()) != cases.end();
  });
}

// Whether the two words at t read as a unit written apart are right apart too: a preposition
// with a case it governs after it ("brez barvnega prekrivanja", "pod grajskim hribom"), and
// "ne" that negates in contrast or in time ("in ne regularnih izrazov", "še ne shranjene").
bool apart_by_meaning(const SegmentWords& w, int t) {
  const int k = t - w.checker().firstToken;
  if (w.is(k, "brez")) return nominal_in_case(w, t + 1, {Case::genitive});
  if (w.is(k, "pod") || w.is(k, "pred"))
    return nominal_in_case(w, t + 1, {Case::accusative, Case::instrumental});
  return w.is(k, "ne") && t > 0 && !w.symbol(t - 1) &&
         (w.is(k - 1, "in") || w.is(k - 1, "ali") || w.is(k - 1, "pa") || w.is(k - 1, "&scaron;e"));
}

// A locative pronoun form stands for the dative only after "k"/"h" or "proti" ("k njem"):
// elsewhere the same form is an accusative or genitive ("ste nas opozorili") or a noun ("vas").
bool after_dative_preposition(const SegmentWords& w, int t) {
  const int k = t - w.checker().firstToken;
  return w.is(k - 1, "k") || w.is(k - 1, "h") || w.is(k - 1, "proti");
}

}  // namespace

int LexiconReplacements::ReportWord(const PassScope& pass, const PendingWord& word) const {
  std::optional<ReportedWord> pending = ReadReportedWord(pass, word);
  if (!pending || pending->w.inside_name(pending->token)) return 0;
  PrPravopisnik1& c = pass.checker;
  const SegmentWords& w = pending->w;
  PrZbirka0& lex = pending->lexicon;
  const int t = pending->token, span = pending->span;
  const PrReading& r = pending->reading;
  const Kind kind = pending->kind;
  std::string& m = pending->msd;
  m[18] = '-';
  const int moved = span >= 2 ? span : 0;

  if (kind == Kind::mogoce_zatipkana_oseba && name_in_context(w, t, span)) return moved;
  if (kind == Kind::odvecen_presledek && span == 2 && apart_by_meaning(w, t)) return moved;
  if (kind == Kind::mestnik_namesto_dajalnika && !after_dative_preposition(w, t)) return moved;
  if (kind == Kind::najbrz_odvecen_vezaj && span == 1) {
    // Capitals with a small-letter ending take a hyphen before the ending ("NLB-ju"): one
    // missing is reported, one standing there is right.
    std::string text(w.text(t));
    const std::size_t hyphen = text.find('-');
    if (hyphen == std::string::npos) {
      const int at = CapitalPrefixLength(text.c_str());
      if (at > 0) {
        text.insert(static_cast<std::size_t>(at), "-");
        c.Record(pass.block, {Kind::najbrz_manjka_vezaj_pri_sklanjanju, 5, t, 1,
                              ErrorChangeType::replace, text.c_str()});
        return 0;
      }
    } else if (text.find('-', hyphen + 1) == std::string::npos &&
               CapitalPrefixLength((text.substr(0, hyphen) + text.substr(hyphen + 1)).c_str()) ==
                   static_cast<int>(hyphen)) {
      return 0;
    }
  }
  if (kind == Kind::zatipkana_beseda && r.span >= 2) {
    const std::uint32_t meaning = r.codes[0] & 0xFFFFFFu;
    if (meaning != 0 && CommaFreeConjunction(w.msd(t, word.reading), lex.MeaningName(meaning)))
      CommaFindings::ReportConjunctionCommas(pass, word.index, span);
  }

  const std::int32_t lemma = lex.LemmaCode(base_entry(w, t, r, m));
  std::string suggestion = form_of(lex, lemma, m);
  bool numeral = false;
  if (m[0] == 'G' && m[8] == 'd') {
    // A negated verb form: the recommended verb may have no negated form of its own.
    if (suggestion.empty()) {
      m[8] = 'n';
      suggestion = form_of(lex, lemma, m);
      if (!suggestion.empty()) suggestion = "ne " + suggestion;
    } else if (m[2] == 'v') {
      suggestion = "ne " + suggestion;
    }
  } else if (suggestion.empty() && one_of(m[0], "PR")) {
    m[1] = '-';
    suggestion = form_of(lex, lemma, m);
  } else if (suggestion.empty() && m[0] == 'K') {
    m[3] = '-';
    suggestion = form_of(lex, lemma, m);
    numeral = true;
  }
  if (suggestion.empty() && one_of(m[0], "DVL")) {
    // A word that does not inflect, replaced by a word of another part of speech ("izven" by
    // the adverb "zunaj"): that word as it stands.
    suggestion = form_of(lex, lemma, std::string(19, '-'));
  }
  if (suggestion.size() >= PhraseInflection::room) suggestion.clear();

  const bool likely = kind != Kind::morda_zatipkana_beseda;
  if (suggestion.empty()) {
    c.Record(pass.block, {kind, likely ? 6 : 3, t, 1, ErrorChangeType::none, nullptr});
    return moved;
  }
  if (c.WordIs(word.index, suggestion, pass.block.text, w.data(), span)) return moved;
  if (kind == Kind::najbrz_odvecen_vezaj) {
    // The text of the whole reading: a compound joined over its hyphen ("bio" "-" "hrano")
    // spans three tokens.
    const int last = w.exists(t + span - 1) ? t + span - 1 : t;
    const int length = std::max(w.length(t), w.start(last) + w.length(last) - w.start(t));
    const std::string text(w.text_at(t), static_cast<std::size_t>(length));
    // The reading names only the part after the hyphen ("e-pošto" read as "pošta"): it says
    // nothing about the hyphen.
    if (!hyphen_dropped(text, suggestion)) return moved;
  }
  if (numeral && report_dual_phrase(pass, w, t)) return moved;
  c.Record(pass.block,
           {kind, likely ? 9 : 6, t, span, ErrorChangeType::replace, suggestion.c_str()});
  return moved;
}
