#include "engine/orthography/rules/parse_verb_phrases.hpp"

#include <array>
#include <cstdlib>
#include <string>

#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/index.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/rules/parse_segment.hpp"
#include "engine/orthography/rules/phrase_inflection.hpp"
#include "engine/orthography/rules/segment_words.hpp"

namespace {

using D = PrPodatkiBesedila;

using parse_segment::InSegment;
using parse_segment::SentenceMarked;
using parse_segment::WordToken;

// Whether a phrase closes before the clause goes on: a comma after it is no business of the
// phrase rules.
bool ClosedAhead(const ParseNode& node) {
  for (const char* closing : {"(-LOCrv", "(-VEZni-!", "(-VEZna-!"}) {
    if (node.find(closing) != ParseText::npos) return true;
  }
  return false;
}

void MissingComma(const ParsePass& pass, ErrorKind kind, int level, int t) {
  pass.Record(kind, level, t, 1, ErrorChangeType::comma_before);
}

// A passive clause whose object stands as after an active verb, "Na tržnici se prodaja
// zelenjavo" (kinds 62, 91; 91 when the object is a person). `rebuilt` is the node's phrase as
// the passive wants it; the words as written give no finding. The object's readings get the
// pending kind, so that the word pass records nothing else for them (`reflexive`: not those
// of class letter 'k').
void ReportPassive(const ParsePass& pass, const ParseNode& node, const std::string& rebuilt,
                   bool reflexive) {
  std::string written;
  PhraseInflection(pass.checker, pass.block).CopyPhraseText(written, node.c_str());
  if (StrICmpLocale(rebuilt.c_str(), written.c_str(), pass.checker.Settings().locale) == 0) return;
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  const ErrorKind kind = pass.clauseMode == 2
                             ? ErrorKind::trpnik_s_predmetom_namesto_osebka_pri_osebi
                             : ErrorKind::trpnik_s_predmetom_namesto_osebka;
  const BlockView& v = pass.view;
  for (int t = refs.first(); t < refs.first() + refs.n() && v.exists(t); ++t) {
    for (int i = 0; i < v.reading_count(t); ++i) {
      const int index = v.first_reading(t) + i;
      if (!v.state_known(index) || v.state(index) != 0) continue;
      if (reflexive && pass.Msd(t, i)[18] == 'k') continue;
      v.set_state(index, kind);
    }
  }
  // After a reflexive passive whose predicate reads 'o' at letter 6 the object goes.
  if (reflexive && !rebuilt.empty() && pass.clauseCode[5] == 'o') {
    pass.Record(kind, 7, refs.first(), refs.n(), ErrorChangeType::remove);
    return;
  }
  pass.Record(kind, 7, refs.first(), refs.n(), ErrorChangeType::replace, rebuilt);
}

// "PVD" in a clause: the verb group takes the person, number and gender of the clause's object.
void PassiveVerb(ParsePass& pass, const ParseNode& node) {
  pass.countdownNext = 0;
  std::string rebuilt;
  if (PhraseInflection(pass.checker, pass.block)
          .InflectVerbPhrase(rebuilt, node.c_str(), pass.clausePerson, pass.clauseNumber,
                             pass.clauseGender) < 1)
    return;
  ReportPassive(pass, node, rebuilt, false);
}

// "PR2" or "PR4" in a clause: the object of a reflexive passive goes into the nominative.
void ReflexivePassive(ParsePass& pass, const ParseNode& node) {
  pass.countdownNext = 0;
  std::string rebuilt;
  const char from = node.label_is("PR2") ? 'r' : 't';
  if (PhraseInflection(pass.checker, pass.block).InflectPhraseCase(rebuilt, node.c_str(), from, 'i') < 1)
    return;
  ReportPassive(pass, node, rebuilt, true);
}

// "PVP" and "ZVA": the comma around a vocative (kind 80).
void Vocative(const ParsePass& pass, const ParseNode& node) {
  const ParseText& s = pass.analysis;
  if (!s.has_at(1, "(-POV:(-STA") || s.find("(-LOCzv") != ParseText::npos ||
      s.find("(-LOCsv") != ParseText::npos) {
    return;
  }
  // A noun after "in" or "ali" joins the phrase before it ("polje Vrstice ali Stolpca").
  if (node.label_is("ZVA") &&
      (s.find("(-VEZpv-") != ParseText::npos || s.find("(-VEZpl-") != ParseText::npos))
    return;
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  const int f = refs.first();
  if (f > pass.checker.firstToken &&
      (pass.WordIs(f - 1, "!,") || pass.WordIs(f - 1, "!:") || pass.WordIs(f - 1, "!("))) {
    return;
  }
  constexpr ErrorKind kind = ErrorKind::najbrz_manjka_vejica_pri_soredju;
  if (node.pos() > 0 && s.at(node.pos() - 1) == ':') {
    pass.Record(kind, 7, refs.last(), 1, ErrorChangeType::comma_after);
    return;
  }
  for (int t : {f - 1, f - 2}) {
    if (InSegment(pass, t) && (pass.WordIs(t, "glej") || pass.WordIs(t, "gl."))) return;
  }
  pass.Record(kind, 7, f, 1, ErrorChangeType::comma_before);
}

// "GND" with ';' at node[6]: a perfective verb after a phase verb (kind 98).
void PhaseVerb(const ParsePass& pass, const ParseNode& node) {
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  const int t = refs.first();
  // A word the lexicon does not know has a guessed aspect: nothing to report on.
  const std::int32_t entry = pass.Entry(t);
  if (entry == 0) return;
  std::string suggestion;
  std::string msd = pass.Msd(t);
  if (msd.starts_with('G')) {
    if (msd[14] != 'd') return;
    msd[14] = 'n';
    PrZbirka0* c = pass.checker.collection;
    PrFrame frame;
    if (c != nullptr && c->FormFrames(entry, &frame) >= 0) {
      const std::int32_t lemma = c->LemmaCode(static_cast<std::int32_t>(frame.lemmaCode));
      std::array<std::uint32_t, PrFrame::kSlots> related{}, types{};
      const int n = lemma != 0 ? std::min(c->LemmaPairs(lemma, related.data(), types.data()),
                                          static_cast<int>(related.size()))
                               : 0;
      for (int i = 0; i < n && suggestion.empty(); ++i) {
        if (types[at(i)] == 1) suggestion = pass.Form(static_cast<std::int32_t>(related[at(i)]), msd);
      }
    }
  }
  pass.Record(ErrorKind::dovrsna_oblika_glagola_pri_faznem_glagolu, 5, t, refs.n(),
              ErrorChangeType::replace, suggestion);
}

// "IGP" with 'a' at node[8]: commas around an infinitive phrase (kinds 5, 6, 117).
void InfinitivePhrase(const ParsePass& pass, const ParseNode& node) {
  const ParseText& s = pass.analysis;
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  if (!node.has(10, "(-LOCz")) {
    const int f = refs.first();
    if (f == pass.checker.firstToken || (!pass.WordIs(f - 1, "!,") && !pass.WordIs(f - 1, "!;"))) {
      MissingComma(pass, ErrorKind::mogoce_manjka_vejica, 5, f);
    }
  }
  std::size_t p = node.pos() + node.group_length();
  while (s.at(p) == ')') ++p;
  if (s.at(p) == ',' && s.at(p + 1) == '(' && s.has_at(p + 3, "PVD")) {
    const References verb = pass.RefsOf(ParseNode(s, p + 1));
    if (!verb.empty() && verb.first() > 0 && !pass.view.symbol(verb.first() - 1)) {
      MissingComma(pass, ErrorKind::v_stavku_mogoce_manjka_vejica, 2, verb.first());
      return;
    }
  }
  if (ClosedAhead(node)) return;
  if (WordToken(pass, refs.last() + 1)) {
    MissingComma(pass, ErrorKind::najbrz_manjka_vejica_za_prilastkom, 2, refs.last() + 1);
  }
}

// The MSD of the reading the parse took for a node's first word, else the word's first reading.
std::string ParsedMsd(const ParsePass& pass, const ParseNode& node, int token) {
  std::string msd = pass.LexiconMsd(node.pos(), node.pos() + node.group_length());
  return msd.empty() ? pass.Msd(token) : msd;
}

// Whether the clause of an "IGR" node stands on an infinitive or a supine ("ni mogoče
// uporabljati", "Brati je lepo."): such a clause is no participle phrase and takes no commas.
bool InfinitiveClause(const ParsePass& pass, const ParseNode& node) {
  const ParseText& s = pass.analysis;
  const ParseNode clause(s, node.pos() + 6);
  if (node[5] != ':' || !clause.label_is("STA") || clause[21] != ':') return false;
  for (std::size_t p = clause.pos() + 22; s.at(p) == '(';) {
    const ParseNode part(s, p);
    if (part.label_is("PVD")) {
      const References refs = pass.RefsOf(part);
      if (refs.empty()) return false;
      const std::string msd = ParsedMsd(pass, part, refs.first());
      return msd.size() > 2 && msd[0] == 'G' && (msd[2] == 'n' || msd[2] == 'm');
    }
    p += part.group_length();
    if (s.at(p) != ',') break;
    ++p;
  }
  return false;
}

// "IGR" with 'r' at node[12]: commas around a participle phrase (kinds 146, 6).
void ParticiplePhrase(const ParsePass& pass, const ParseNode& node) {
  if (!SentenceMarked(pass) || InfinitiveClause(pass, node)) return;
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  constexpr ErrorKind participle = ErrorKind::najbrz_manjka_vejica_pri_negolem_delezju;
  const int f = refs.first();
  if (!node.has(28, "(-LOCz") && f > pass.checker.firstToken && !pass.view.symbol(f - 1) &&
      !pass.WordIs(f - 1, "!,") && !pass.WordIs(f - 1, "!;")) {
    MissingComma(pass, participle, 5, f);
  }
  if (ClosedAhead(node) || FindTagInGroup(node.c_str(), "(-ODVp", nullptr, nullptr, nullptr) > 0 ||
      FindTagInGroup(node.c_str(), "(-PDOi:(-ODV", nullptr, nullptr, nullptr) > 0) {
    return;
  }
  const int next = refs.last() + 1;
  if (!WordToken(pass, next)) return;
  const bool joined = pass.WordIs(next, "in") || pass.WordIs(next, "je");
  MissingComma(pass, joined ? participle : ErrorKind::v_stavku_mogoce_manjka_vejica, 2, next);
}

// "PLO" before an attributive clause ("STA" with 'r'): its closing comma (kind 117).
void ListedAttributiveClause(const ParsePass& pass, const ParseNode& node) {
  if (!node.has(8, "STA") || node[11] != 'r' || ClosedAhead(node)) return;
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  const int last = refs.last();
  if (WordToken(pass, last) && WordToken(pass, last + 1) && InSegment(pass, last + 1)) {
    MissingComma(pass, ErrorKind::najbrz_manjka_vejica_za_prilastkom, 2, last + 1);
  }
}

// "VEZod" with 'n' under a root with 'b': a comma before a comparison (kind 82).
void ComparisonComma(const ParsePass& pass, const ParseNode& node) {
  const References refs = pass.RefsOf(node);
  if (refs.empty() || refs.first() <= 0) return;
  const int f = refs.first();
  if (!pass.WordIs(f - 1, "!,")) return;
  const BlockView& v = pass.view;
  if (v.exists(f + 2)) {
    for (const char* w : {"naprimer", "re&ccaron;eno", "trdi", "pravi", "npr."}) {
      if (pass.WordIs(f + 1, w)) return;
    }
  }
  if (v.exists(f + 3) && ((pass.WordIs(f + 1, "na") && pass.WordIs(f + 2, "primer")) ||
                          (pass.WordIs(f + 1, "&zcaron;e") && pass.WordIs(f + 2, "re&ccaron;eno")))) {
    return;
  }
  const std::string msd = pass.Msd(f);
  if (msd.size() > 18 && msd[5] == 'o' && msd[18] == '-') {
    pass.Record(ErrorKind::morda_odvecna_vejica_pri_kot, 4, f - 1, 1, ErrorChangeType::remove);
  }
}

// "KVE" and "VEZ": a superfluous (kind 83) or missing (107) comma in an enumeration.
void EnumerationComma(const ParsePass& pass, const ParseNode& node) {
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  if (node[8] == ';') {
    for (int s : refs.tokens) {
      if (!pass.view.symbol(s)) continue;
      const bool goes_on = InSegment(pass, s + 2) &&
                           ((pass.WordIs(s + 1, "pa") && pass.WordIs(s + 2, "tudi")) ||
                            (pass.WordIs(s + 1, "in") && pass.WordIs(s + 2, "povrh")));
      if (!goes_on) {
        pass.Record(ErrorKind::morda_odvecna_vejica_pri_nastevanju, 6, s, 1,
                    ErrorChangeType::remove);
      }
      return;
    }
  } else if (node[8] == '!' && SentenceMarked(pass)) {
    const int f = refs.first();
    if (!WordToken(pass, f) || (pass.view.symbol(f - 1) && pass.WordIs(f - 1, "!,"))) return;
    pass.Record(ErrorKind::morda_manjka_vejica_za_prilastkovim_odvisnikom_v_nastevanju, 4, f,
                refs.n(), ErrorChangeType::comma_before);
  }
}

// The part of another segment's analysis that "@n.m" at `pos` names; null when unusable.
const char* LinkedAnalysis(const ParsePass& pass, std::size_t pos) {
  const ParseText& s = pass.analysis;
  if (s.at(pos) != '@') return nullptr;
  char* end = nullptr;
  const long n = std::strtol(s.c_str(pos + 1), &end, 10);
  if (end == s.c_str(pos + 1) || *end != '.') return nullptr;
  const char* m_text = end + 1;
  const long m = std::strtol(m_text, &end, 10);
  if (end == m_text || n < 0 || m < 0 || n >= pass.view.data().sentence_count) return nullptr;
  const char* part = pass.SegmentAnalysis(static_cast<int>(n));
  for (long k = 0; part != nullptr && k < m; ++k) {
    part = std::strchr(part, '&');
    if (part != nullptr) ++part;
  }
  if (part != nullptr && *part == '*') ++part;
  return part;
}

// A run of words that opens a clause before its conjunction ("prej ko", "in takoj ko"): the
// words from token `s` up to the conjunction at f.
bool ShortOpening(const ParsePass& pass, int s, int f) {
  const auto adverbial = [&](int t) {
    const std::string m = pass.Msd(t);
    return pass.WordIs(t, "prej") || ((m.starts_with('P') || m.starts_with('R')) && m[2] == 'p');
  };
  const auto conjunction = [&](int t, const char* types) {
    const std::string m = pass.Msd(t);
    return m.starts_with('V') && one_of(m[1], types);
  };
  for (int t = s; t < f; ++t) {
    if (!pass.view.has_readings(t)) return false;
  }
  switch (f - s) {
    case 1:
      return adverbial(s);
    case 2:
      return conjunction(s, "p") && adverbial(s + 1);
    case 3:
      return adverbial(s) && conjunction(s + 1, "n") && adverbial(s + 2);
    case 4:
      return conjunction(s, "np") && adverbial(s + 1) && conjunction(s + 2, "n") &&
             adverbial(s + 3);
    default:
      return false;
  }
}

// "ODV" linked to a dependent clause of another segment (kinds 123, 124, 5).
void LinkedClause(const ParsePass& pass, const ParseNode& node) {
  if (!one_of(node[5], "dprv")) return;
  const bool coordinated = node.has(6, "+(@");
  if (!coordinated && !node.has(6, "-(@")) return;
  const char* linked = LinkedAnalysis(pass, node.pos() + 8);
  if (linked == nullptr) return;
  const ParseText part(linked);
  if (coordinated) {
    const std::size_t comma = part.find("(-LOCzv");
    if (comma == ParseText::npos) return;
    // A clause on an imperative is a main clause: "poskrbite, da je ..., in pritisnite".
    if (const std::size_t verb = part.find("(0PVD:(-GGL"); verb != ParseText::npos) {
      const References predicate = pass.RefsOf(ParseNode(part, verb));
      if (!predicate.empty() && pass.OnlyVerbForm(predicate.first(), 'v')) return;
    }
    const References refs = pass.RefsOf(ParseNode(part, comma));
    if (!refs.empty()) {
      pass.Record(ErrorKind::najbrz_odvecna_vejica_pri_nastevanju_odvisnikov, 3, refs.first(), 1,
                  ErrorChangeType::remove);
    }
    return;
  }
  if (part.at(10) == 'C' || part.at(28) != '(') return;
  const ParseNode conjunction(part, 28);
  const bool plain = conjunction.has(2, "VEZpv");
  if (!plain && !conjunction.has(2, "VEZod")) return;
  const References refs = pass.RefsOf(conjunction);
  if (refs.empty()) return;
  const int f = refs.first();
  if (plain) {
    MissingComma(pass, ErrorKind::najbrz_manjka_vejica_pri_nastevanju_odvisnikov, 4, f);
    return;
  }
  // The clause's opening words, counted from the linked segment's first token.
  const References all = pass.RefsOf(ParseNode(part, 0));
  if (!all.empty() && ShortOpening(pass, all.first(), f)) return;
  MissingComma(pass, ErrorKind::mogoce_manjka_vejica, 4, f);
}

}  // namespace

NodeOutcome VerbPhrases::CheckNode(ParsePass& pass, const ParseNode& node) const {
  const ParseText& s = pass.analysis;
  // The dispatch table hands this family "PVD", "PR2" and "PR4" only inside a clause's
  // passive.
  if (node.label_is("PVD")) {
    PassiveVerb(pass, node);
  } else if (node.label_is("PR2") || node.label_is("PR4")) {
    ReflexivePassive(pass, node);
  } else if (node.label_is("PVP") || node.label_is("ZVA")) {
    Vocative(pass, node);
  } else if (node.label_is("GND")) {
    if (node[6] != ';') return NodeOutcome::passed;
    PhaseVerb(pass, node);
  } else if (node.label_is("IGP")) {
    if (node[8] != 'a') return NodeOutcome::passed;
    InfinitivePhrase(pass, node);
  } else if (node.label_is("IGR")) {
    if (node[12] != 'r') return NodeOutcome::passed;
    ParticiplePhrase(pass, node);
  } else if (node.label_is("PLO")) {
    ListedAttributiveClause(pass, node);
  } else if (node.label_is("VEZ") && node.has(5, "od") && node[7] == 'n' && s.at(15) == 'b') {
    ComparisonComma(pass, node);
  } else if (node.label_is("KVE") || node.label_is("VEZ")) {
    EnumerationComma(pass, node);
  } else if (node.label_is("ODV")) {
    LinkedClause(pass, node);
  } else {
    return NodeOutcome::passed;
  }
  return NodeOutcome::handled;
}
