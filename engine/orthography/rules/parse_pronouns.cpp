#include "engine/orthography/rules/parse_pronouns.hpp"

#include <cctype>
#include <string>

#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/rules/phrase_inflection.hpp"
#include "engine/orthography/rules/segment_words.hpp"

namespace {

constexpr std::string_view owner_pronoun = "SFR:(-DSF:(-JED:(-OSZ";

// The lemma of the plain possessive of an owner by person, number and gender letters.
const char* PlainPossessive(char person, char number, char gender) {
  switch (person) {
    case 'd':
      return number == 'e' ? "tvoj+Z*" : number == 'd' ? "vajin+Z*" : "va&scaron;+Z*";
    case 'v':
      return "va&scaron; (v)+Z*";
    case 'p':
      return number == 'e' ? "moj+Z*" : number == 'd' ? "najin+Z*" : "na&scaron;+Z*";
    default:
      if (number == 'd') return "njun+Z*";
      if (number != 'e') return "njihov+Z*";
      if (gender == '-' || gender == 'm') return "njegov (m)+Z*";
      return gender == 'z' ? "njen+Z*" : "njegov (s)+Z*";
  }
}

// The form with MSD `msd` of the lemma of an entry pattern such as "svoj+Z*". The pronouns'
// forms leave unset the letters they do not inflect for ("se" has no gender, "vaš" no owner
// letters), so a letter the form leaves '-' matches whatever the edited MSD has there.
std::string FormOf(const ParsePass& pass, const char* pattern, const std::string& msd) {
  PrZbirka0* c = pass.checker.collection;
  std::int32_t entry = 0, msd_code = 0;
  if (c == nullptr || c->FindEntry(pattern, &entry, &msd_code) < 0) return {};
  const std::int32_t lemma = c->LemmaCode(entry);
  if (lemma == 0) return {};
  const char* form = c->LemmaForm(lemma, msd.c_str(), nullptr, 1);
  if (form == nullptr && msd[18] == '-') {
    // The lexicon keeps the pronouns' forms under their number as the class letter.
    std::string numbered = msd;
    numbered[18] = msd[4];
    form = c->LemmaForm(lemma, numbered.c_str(), nullptr, 1);
  }
  return form != nullptr ? form : "";
}

// A personal or possessive pronoun's MSD made into the reflexive one's.
void MakeReflexive(std::string& msd) {
  msd[1] = 'p';
  msd[2] = '-';
  msd[6] = '-';
  msd[7] = '-';
  msd[18] = '-';
}

// The fused form of the preposition read at token t with `pronoun` ("zase" of "za" and "se");
// empty when there is none.
std::string FusedReflexive(const ParsePass& pass, int t, const std::string& pronoun) {
  const BlockView& v = pass.view;
  PrZbirka0* c = pass.checker.collection;
  for (int i = 0; i < v.reading_count(t); ++i) {
    const PrReading& r = v.reading(v.first_reading(t) + i);
    if (r.span > 1) continue;
    const std::string preposition = pass.Form(c->LemmaCode(r.entry), "D------------------");
    if (preposition.empty()) return {};
    const char* fused = c->FindFusedForm(preposition.c_str(), pronoun.c_str());
    return fused != nullptr ? fused : "";
  }
  return {};
}

// A possessive or personal pronoun where the reflexive one is due (kinds 50, 51): sure when
// the owner can only be the subject, a hint otherwise.
void RecordMissingReflexive(const ParsePass& pass, bool sure, int t, int n,
                            const std::string& suggestion) {
  pass.Record(sure ? ErrorKind::najbrz_manjka_povratni_svojilni_zaimek
                   : ErrorKind::morda_manjka_povratni_svojilni_zaimek,
              sure ? 7 : 2, t, n, ErrorChangeType::replace, suggestion);
}

// "SVP": a possessive where the reflexive one is due (kinds 50, 51), or the reflexive one
// where a plain possessive is due (137).
void CheckPossessive(ParsePass& pass, const ParseNode& node) {
  const char number = node[31], gender = node[32], person = node[33];
  const References refs = pass.RefsOf(node);
  if (node[34] != ';') {
    if (node[30] != 'p' || refs.empty()) return;
    std::string msd = pass.Msd(refs.first());
    if (!msd.starts_with("Zp") || msd[10] != 'p' || msd[5] != 'i') return;
    msd[1] = 's';
    msd[2] = person == 'v' ? 'd' : person;  // the lexicon has polite "vaš" in the second person
    msd[6] = number;
    msd[7] = '-';
    pass.Record(ErrorKind::najbrz_odvecna_povratnost, 5, refs.first(), refs.n(),
                ErrorChangeType::replace, FormOf(pass, PlainPossessive(person, number, gender), msd));
    return;
  }
  if (refs.empty()) return;
  // The phrase's inner nodes up to the owner pronoun are this rule's.
  pass.cursor = node.pos() + 25;
  const bool owner_elsewhere = pass.analysis.find(owner_pronoun) != node.pos() + 9;
  const bool sure = one_of(person, "dpv") && (pass.analysis.at(16) != 'g' || owner_elsewhere) &&
                    !(person == 'p' && number == 'm');
  const int t = refs.last();
  std::string msd = pass.Msd(t);
  std::string suggestion;
  if (msd.starts_with("Zs") && msd[10] == 'p') {
    if (msd[5] == 'i') return;  // a possessive in the nominative belongs to the subject
    MakeReflexive(msd);
    suggestion = FormOf(pass, "svoj+Z*", msd);
  }
  RecordMissingReflexive(pass, sure, t, 1, suggestion);
}

// The person and number letters of the segment's root subject ("(1OSB"): an unexpressed one
// ("NOZ") or a personal pronoun ("OSZ"); "" for any other subject or none.
std::string RootSubjectPerson(const ParseText& s) {
  const std::size_t end = s.analysis_end(1);
  for (const std::string_view head :
       {"(1OSB:(-SFR:(-DSF:(-JED:(-NOZ", "(1OSB:(-SFR:(-DSF:(-JED:(-OSZ"}) {
    const std::size_t p = s.find(head, 1);
    if (p == ParseText::npos || p >= end) continue;
    const std::size_t letters = p + head.size();
    const auto lower = [](char c) { return c == 'P' ? 'p' : c == 'D' ? 'd' : c; };
    return {lower(s.at(letters + 3)), s.at(letters + 1)};
  }
  return {};
}

// Whether the node at `pos` lies inside a subject group ("OSB").
bool InSubject(const ParseText& s, std::size_t pos) {
  for (std::size_t p = s.find("OSB:", 1); p != ParseText::npos && p < pos;
       p = s.find("OSB:", p + 1)) {
    if (p < 2 || s.at(p - 2) != '(') continue;
    if (pos < p - 2 + ParseNode(s, p - 2).group_length()) return true;
  }
  return false;
}

// "PZA" with 's': a possessive pronoun the analysis keeps as a determiner of its noun. When its
// owner is the first or second person of the clause's own subject, the reflexive "svoj" is due
// (kinds 50, 51). A third-person owner may be someone else than the subject, and "vaš" is also
// the polite possessive that manuals address their reader with: both are left alone.
void CheckDeterminerPossessive(const ParsePass& pass, const ParseNode& node) {
  if (node[5] != 's' || InSubject(pass.analysis, node.pos())) return;
  const References refs = pass.RefsOf(node);
  if (refs.n() != 1) return;
  const int t = refs.first();
  std::string msd = pass.Msd(t);
  if (!msd.starts_with("Zs") || !one_of(msd[2], "pd") || msd[5] == 'i') return;
  if (msd[2] == 'd' && msd[6] == 'm') return;
  const std::string subject = RootSubjectPerson(pass.analysis);
  if (subject.size() != 2 || subject[0] != msd[2] || subject[1] != msd[6]) return;
  // "naš" of a first person plural may take in others than the subject.
  const bool sure = !(msd[2] == 'p' && msd[6] == 'm');
  MakeReflexive(msd);
  RecordMissingReflexive(pass, sure, t, 1, FormOf(pass, "svoj+Z*", msd));
}

// "OSZ" with ';' at node[9]: a personal pronoun where the reflexive one is due (kinds 50, 51).
void CheckPersonal(const ParsePass& pass, const ParseNode& node) {
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  const bool sure = one_of(node[8], "dpv") &&
                    (pass.analysis.at(16) != 'g' || pass.analysis.find(owner_pronoun) != ParseText::npos);
  const int t = refs.first();
  std::string msd = pass.Msd(t);
  std::string suggestion;
  if (msd.starts_with("Zo") && msd[10] == 's') {
    if (msd[5] == 'i' || (!sure && msd[8] == 'd')) return;
    MakeReflexive(msd);
    const std::string reflexive = FormOf(pass, "se+Z*", msd);
    if (!reflexive.empty()) {
      const BlockView& v = pass.view;
      if (v.exists(t - 1) && v.start(t - 1) == v.start(t)) {
        suggestion = FusedReflexive(pass, t - 1, reflexive);
      } else if (pass.WordIs(t, "mano") || pass.WordIs(t, "tabo")) {
        suggestion = "sabo";
      } else {
        suggestion = reflexive;
      }
    }
  }
  RecordMissingReflexive(pass, sure, t, refs.n(), suggestion);
}

// "OSB" of a polite address in the plural (kind 49).
NodeOutcome CheckPoliteAddress(const ParsePass& pass, const ParseNode& node) {
  if (node[5] != ':' || !(node.has(6, "(-SFR:(-DSF:(-JED:(-OSZnmsd") ||
                          node.has(6, "(-SFR:(-DSF:(-JED:(-NOZnmsd"))) {
    return NodeOutcome::passed;
  }
  References refs = pass.RefsOf(node);
  if (refs.empty()) return NodeOutcome::handled;
  // The verb is what is wrong when the segment has one: its group in the third person plural
  // ("ste bili" for "ste bila").
  std::string plural;
  if (const std::size_t verb = pass.analysis.find("(0PVD", 1); verb != ParseText::npos) {
    const ParseNode group(pass.analysis, verb);
    refs = pass.RefsOf(group);
    PhraseInflection(pass.checker, pass.block).InflectVerbPhrase(plural, group.c_str(), 't', 'm', 'm');
  }
  if (!refs.empty()) {
    if (plural.empty()) {
      pass.Record(ErrorKind::morda_nepravilno_vikanje, 3, refs.first(), refs.n(),
                  ErrorChangeType::none);
    } else {
      pass.Record(ErrorKind::morda_nepravilno_vikanje, 4, refs.first(), refs.n(),
                  ErrorChangeType::replace, plural);
    }
  }
  return NodeOutcome::handled;
}

}  // namespace

bool PossessiveLayout(const ParseNode& node) {
  return node.label_is("SVP") && node.has(9, "SFR") && node.has(15, "DSF") &&
         node.has(21, "JED") && node[25] == '(' && node.has(27, "OSZ");
}

NodeOutcome PossessivePronouns::CheckNode(ParsePass& pass, const ParseNode& node) const {
  if (node.label_is("OSB")) return CheckPoliteAddress(pass, node);
  if (node.label_is("PZA")) {
    CheckDeterminerPossessive(pass, node);
    return NodeOutcome::passed;
  }
  if (node.label_is("OSZ")) {
    if (node[9] != ';') return NodeOutcome::passed;
    CheckPersonal(pass, node);
  } else {
    if (!PossessiveLayout(node)) return NodeOutcome::passed;
    CheckPossessive(pass, node);
  }
  return NodeOutcome::handled;
}

namespace {

// Whether the clause's verb takes "si" of its own ("ogledati si", "zapomniti si"): then "si"
// names no owner.
bool VerbNeedsSi(const ParsePass& pass) {
  constexpr std::uint32_t frame_si = 16;
  const std::size_t p = pass.analysis.find("(0PVD", 1);
  if (p == ParseText::npos || p >= pass.analysis.analysis_end(1)) return false;
  const References r = pass.RefsOf(ParseNode(pass.analysis, p));
  if (r.empty()) return false;
  const std::optional<std::uint32_t> flags = pass.FrameFlags(r.first());
  return flags && (*flags & frame_si) != 0;
}

// The parser writes a possessive before its noun as a determiner, "(-PZApo" for "svoj" and
// "(-PZAso" for "moj", "tvoj" ...: the owner is the reflexive dative's when the possessive is
// "svoj", the personal dative's when its person and owner number are the dative's.
void CheckSuperfluousDeterminerPossessive(const ParsePass& pass, std::size_t dative,
                                          bool reflexive_dative) {
  const ParseText& s = pass.analysis;
  const std::size_t end = s.analysis_end(1);
  if (dative >= end) return;
  // Only a possessive that opens the object: "se vam zahvaljujemo za vaše pismo" names the
  // dative for another reason.
  constexpr std::string_view object = "(2PR4:(-SFR:(-DSF:(-PFR:(-DPF:";
  const std::size_t opening =
      s.find(std::string(object) + (reflexive_dative ? "(-PZApo:" : "(-PZAso:"), 1);
  if (opening == ParseText::npos || opening >= end || opening < dative) return;
  const std::size_t possessive = opening + object.size();
  const References refs = pass.RefsOf(ParseNode(s, possessive));
  if (refs.n() != 1) return;
  const std::string msd = pass.Msd(refs.first());
  if (msd.size() < 7 || msd[0] != 'Z' || msd[5] == 'i') return;
  if (!reflexive_dative) {
    // The dative's letters: kind, number, gender, person.
    const char number = s.at(dative + 28);
    const char person = static_cast<char>(std::tolower(static_cast<unsigned char>(s.at(dative + 30))));
    if (msd[1] != 's' || msd[2] != person || msd[6] != number) return;
  } else if (msd[1] != 'p' || VerbNeedsSi(pass)) {
    return;
  }
  pass.Record(ErrorKind::morda_odvecen_svojilni_zaimek, 1, refs.first(), refs.n(),
              ErrorChangeType::remove);
}

}  // namespace

void CheckSuperfluousPossessive(ParsePass& pass) {
  const ParseText& s = pass.analysis;
  std::size_t dative = s.find("PR3:(-SFR:(-DSF:(-JED:(-OSZ", 1);
  const bool reflexive_dative = dative == ParseText::npos;
  if (reflexive_dative) dative = s.find("(-GSEi:", 1);
  if (dative == ParseText::npos) return;
  const std::size_t possessive = s.find("(-SVPo:(-SFR:(-DSF:(-JED:(-OSZ", 1);
  if (possessive == ParseText::npos) {
    CheckSuperfluousDeterminerPossessive(pass, dative, reflexive_dative);
    return;
  }
  bool same_owner = reflexive_dative && s.at(possessive + 30) == 'p';
  if (!reflexive_dative) {
    same_owner = true;
    for (std::size_t k = 0; k < 4; ++k) {
      same_owner = same_owner && s.at(dative + 27 + k) != '\0' &&
                   s.at(dative + 27 + k) == s.at(possessive + 30 + k);
    }
  }
  if (!same_owner) return;
  const References refs = pass.RefsOf(ParseNode(s, possessive));
  if (refs.empty()) return;
  pass.Record(ErrorKind::morda_odvecen_svojilni_zaimek, 1, refs.first(), refs.n(),
              ErrorChangeType::remove);
}
