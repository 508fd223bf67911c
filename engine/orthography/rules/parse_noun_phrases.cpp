#include "engine/orthography/rules/parse_noun_phrases.hpp"

#include <array>
#include <string>

#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/index.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/rules/segment_words.hpp"

namespace {

using D = PrPodatkiBesedila;

// What stands before an adjective in a noun phrase and asks for its definite form.
enum class Determiner { none, pronoun, possessive, ordinal };

ErrorKind DefiniteKind(Determiner d) {
  switch (d) {
    case Determiner::possessive:
      return ErrorKind::najbrz_manjka_dolocna_oblika_pridevnika_za_svojilnim_pridevnikom;
    case Determiner::ordinal:
      return ErrorKind::najbrz_manjka_dolocna_oblika_pridevnika_za_vrstilnim_stevnikom;
    default:
      return ErrorKind::najbrz_manjka_dolocna_oblika_pridevnika_za_zaimkom;
  }
}

// An indefinite adjective at the node at `pos` whose definite form differs: recorded as `kind`.
void DefiniteAdjective(const ParsePass& pass, std::size_t pos, ErrorKind kind) {
  const References refs = pass.RefsOf(ParseNode(pass.analysis, pos));
  if (refs.empty()) return;
  const int t = refs.first();
  std::string msd = pass.Msd(t);
  if (!msd.starts_with('P') || msd[6] != 'n') return;
  const std::int32_t lemma = pass.EntryLemma(t);
  const std::string indefinite = pass.Form(lemma, msd);
  msd[1] = '-';
  msd[6] = 'd';
  const std::string definite = pass.Form(lemma, msd);
  if (definite.empty() || definite == indefinite || pass.WordIs(t, definite.c_str())) return;
  pass.Record(kind, 5, t, refs.n(), ErrorChangeType::replace, definite);
}

// "PFR": adjectives after a determiner, possessive or ordinal (kinds 92, 94, 99).
void NounPhrase(const ParsePass& pass, const ParseNode& node) {
  const ParseText& s = pass.analysis;
  const std::size_t end = node.pos() + node.group_length();
  Determiner state = Determiner::none;
  for (std::size_t p = node.pos() + 1; p < end; ++p) {
    if (s.at(p) != '(') continue;
    if (s.has_at(p, "(-VEZ") || s.has_at(p, "(-KVE")) {
      state = Determiner::none;
    } else if (s.has_at(p, "(-DPF:(-PZA")) {
      if (s.at(p + 11) == 'k') {
        state = Determiner::pronoun;
      } else if (one_of(s.at(p + 11), "sp")) {
        // A possessive pronoun the analysis kept as a determiner ("moj", "svoj").
        state = Determiner::possessive;
      } else if (s.at(p + 11) == 'c') {
        // "vsak" before an indefinite adjective is no determiner of it, also as the first word.
        const References refs = pass.RefsOf(ParseNode(s, p));
        const std::string_view word = refs.empty() ? "" : pass.Text(refs.first());
        if (!refs.empty() && !word.starts_with("vsak") && !word.starts_with("Vsak")) {
          state = Determiner::pronoun;
        }
      }
    } else if (s.has_at(p, "(-DPF:(-SVP")) {
      state = Determiner::possessive;
    } else if (s.has_at(p, "(-DPF:(-STVv")) {
      state = Determiner::ordinal;
    } else if (s.has_at(p, "(-DPF:(-PRV")) {
      const std::string msd = pass.LexiconMsd(p + 6);
      if (msd.starts_with('P') && msd[1] == 's') {
        state = Determiner::possessive;
      } else if (state != Determiner::none) {
        // The analysis writes a plain adjective modifier as "PRV"; the check asks its MSD
        // whether the form is the indefinite one.
        DefiniteAdjective(pass, p, DefiniteKind(state));
      }
    } else if (s.has_at(p, "(-DPF:(-DOLn") && state != Determiner::none) {
      DefiniteAdjective(pass, p, DefiniteKind(state));
    }
  }
}

// "DSF": adjectives in names (kind 93) and a surname before the first name (16).
void NamePhrase(const ParsePass& pass, const ParseNode& node) {
  const ParseText& s = pass.analysis;
  const std::size_t end = node.pos() + node.group_length();
  // The direct children: from the node's ':' on, each group joined by ','.
  bool name = false;
  std::size_t child = s.find(":(", node.pos());
  if (child != ParseText::npos && child < end && s.at(child + 1) == '(') {
    for (std::size_t p = child + 1; p < end && s.at(p) == '(';) {
      const ParseNode c(s, p);
      if (s.has_at(p, "(-IMP") ||
          (s.has_at(p, "(-JED:(-SAM") && pass.LexiconMsd(p, s.find(")", p)).starts_with("Si"))) {
        name = true;
      }
      p += c.group_length();
      if (s.at(p) != ',') break;
      ++p;
    }
  }
  if (name) {
    for (std::size_t p = node.pos(); (p = s.find("(-DPF:(-DOLn", p + 1)) < end;) {
      DefiniteAdjective(pass, p, ErrorKind::najbrz_manjka_dolocna_oblika_pridevnika_pri_imenu);
    }
  }
  // Mode 1: the references up to a nested phrase.
  std::vector<int> refs(PrPravopisnik1::reference_capacity);
  const int n = std::min(
      ParseTagNumbers(node.c_str(), refs.data(), static_cast<int>(refs.size()), 1, nullptr),
      static_cast<int>(refs.size()));
  for (int p = 1; p < n; ++p) {
    const int surname = refs[at(p - 1)], first = refs[at(p)];
    if (first == surname + 1 && pass.Msd(surname).starts_with("Sm") &&
        pass.Msd(first).starts_with("Si")) {
      pass.Record(ErrorKind::priimek_pred_imenom, 3, surname, n - p + 1, ErrorChangeType::none);
    }
  }
}

// "POD" with ';': an adjective predicate of a compound subject in the masculine (kind 120).
void CompoundSubjectPredicate(const ParsePass& pass, const ParseNode& node) {
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  const BlockView& v = pass.view;
  const char* text = pass.block.text;
  std::string suggestion;
  for (std::size_t i = 0; i < refs.tokens.size(); ++i) {
    const int t = refs.tokens[i];
    if (!v.exists(t)) return;
    if (i > 0) {
      const int prev = refs.tokens[i - 1];
      const int gap = v.start(prev) + v.length(prev);
      if (v.start(t) > gap) suggestion.append(text + gap, text + v.start(t));
    }
    std::string msd = pass.Msd(t);
    if (msd.starts_with('P') && one_of(msd[3], "zs") && one_of(msd[4], "md") && msd[5] == 'i') {
      msd[3] = 'm';
      const std::string form = pass.Form(pass.RelatedLemma(t), msd);
      if (form.empty()) {
        suggestion.clear();
        break;
      }
      suggestion += form;
    } else {
      suggestion += pass.Text(t);
    }
  }
  const int begin = v.start(refs.first());
  const int end = v.start(refs.last()) + v.length(refs.last());
  const std::string_view span(text + begin, static_cast<std::size_t>(std::max(end - begin, 0)));
  pass.Record(ErrorKind::najbrz_napacen_spol_sestavljenega_osebka, 4, refs.first(), refs.n(),
              suggestion != span ? ErrorChangeType::replace : ErrorChangeType::none,
              suggestion != span ? suggestion : std::string());
}

// "GGL" with ';': a participle of a compound subject in the other gender (kind 120).
void CompoundSubjectParticiple(const ParsePass& pass, const ParseNode& node) {
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  const int t = refs.first();
  std::string msd = pass.Msd(t);
  if (!msd.starts_with('G')) return;
  if (msd[6] == 'm') {
    msd[6] = 'z';
  } else if (msd[6] == 's' || msd[6] == 'z') {
    msd[6] = 'm';
  } else {
    return;
  }
  msd[1] = '-';
  const std::string form = pass.Form(pass.RelatedLemma(t), msd);
  if (form.empty() || pass.WordIs(t, form.c_str())) return;
  pass.Record(ErrorKind::najbrz_napacen_spol_sestavljenega_osebka, 4, t, refs.n(),
              ErrorChangeType::replace, form);
}

// "SAM" with '%' or ';': a first name in another case than the surname (kind 17).
void FirstNameAgreement(const ParsePass& pass, const ParseNode& node) {
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  std::string form;
  if (refs.n() == 1) {
    const int t = refs.first();
    const int surname = node[6] == '%' ? t + 2 : t + 1;
    std::string msd = pass.Msd(surname);
    if (msd.starts_with("Sm")) {
      const std::string name = pass.Msd(t);
      // A surname left in the nominative after a declined first name is the word to
      // change: it takes the first name's case ("z Janezom Novak" -> "Novakom").
      if (node[6] == ';' && msd[4] == 'i' && name.starts_with("Si") && name[4] != 'i') {
        msd[4] = name[4];
        msd[18] = '-';
        pass.Record(ErrorKind::neujemanje_imena_in_priimka, 3, surname, 1,
                    ErrorChangeType::replace, pass.Form(pass.RelatedLemma(surname), msd));
        return;
      }
      if (node[6] == ';') msd[1] = 'i';
      msd[18] = '-';
      form = pass.Form(pass.RelatedLemma(t), msd);
    }
  }
  pass.Record(ErrorKind::neujemanje_imena_in_priimka, 3, refs.first(), refs.n(),
              ErrorChangeType::replace, form);
}

// "PRV" with '%' at node[6]: the first part of a hyphenated adjective ends in -o (kind 138).
void HyphenatedAdjective(const ParsePass& pass, const ParseNode& node) {
  const References refs = pass.RefsOf(node);
  if (refs.empty() || pass.Entry(refs.first()) == 0) return;
  std::string msd = pass.Msd(refs.first());
  msd.replace(3, 4, "sei-");
  msd[7] = '8';
  std::string form = pass.Form(pass.EntryLemma(refs.first()), msd);
  // A neuter first part is the -o form already ("črno-belo mesto").
  if (form.empty() || pass.WordIs(refs.first(), form.c_str())) return;
  // The suggestion replaces the whole span: the words after the first stay as written.
  const BlockView& v = pass.view;
  const int rest = v.start(refs.first()) + v.length(refs.first());
  const int end = v.start(refs.last()) + v.length(refs.last());
  if (end > rest) form.append(pass.block.text + rest, pass.block.text + end);
  pass.Record(ErrorKind::najbrz_napacna_pridevniska_konstrukcija, 6, refs.first(), refs.n(),
              ErrorChangeType::replace, form);
}

// "PRV" with ';' at node[6]: a company name before the noun it names (kind 76).
void CompanyName(const ParsePass& pass, const ParseNode& node) {
  constexpr ErrorKind kind = ErrorKind::ime_podjetja_kot_levi_neujemalni_prilastek;
  const ParseText& s = pass.analysis;
  const BlockView& v = pass.view;
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  const int name = refs.first(), last = refs.last();
  if (pass.WordIs(last + 1, "d.") || last >= pass.checker.firstToken + pass.checker.tokenCount - 1) {
    return;
  }
  const std::string noun = pass.Msd(name + 1);
  if (!noun.starts_with('S')) {
    pass.Record(kind, 5, name, refs.n(), ErrorChangeType::none);
    return;
  }
  // The adjective derived from the name, through the lexeme the analysis put after its ';'.
  std::string adjective;
  PrZbirka0* c = pass.checker.collection;
  if (const std::size_t code = s.find(";", node.pos() + 7); code != ParseText::npos && c != nullptr) {
    std::array<std::uint32_t, 30> codes{};
    const std::uint32_t lexeme = ParseNode(s, code).hex_at(1);
    if (lexeme != 0 && c->LexemeCodes(lexeme, codes.data(), static_cast<int>(codes.size())) >= 1) {
      std::string msd(19, '-');
      msd[0] = 'P';
      msd[3] = noun[2];
      msd[4] = noun[3];
      msd[5] = noun[4];
      adjective = pass.Form(c->LemmaCode(static_cast<std::int32_t>(codes[0])), msd);
    }
  }
  if (!adjective.empty()) {
    pass.Record(kind, 5, name, refs.n(), ErrorChangeType::replace, adjective);
    return;
  }
  const std::string own = pass.Msd(name);
  if (CountIfAllCapitals(pass.block.text + v.start(name), v.length(name)) == 0 &&
      (own.size() < 2 || own[1] != 'l')) {
    pass.Record(kind, 5, name, refs.n(), ErrorChangeType::none);
    return;
  }
  // The name goes after the noun phrase it stands before.
  const char* dsf = FindTagBackwards(node.c_str(), s.c_str(1), "DSF");
  const int jed = dsf != nullptr ? FindTagInGroup(dsf, "JED", "SFR", nullptr, nullptr) : 0;
  const References noun_refs =
      jed > 2 ? pass.RefsOf(ParseNode(s, static_cast<std::size_t>(dsf - s.c_str()) + jed - 2))
              : References{};
  if (noun_refs.empty() || name >= noun_refs.first()) {
    pass.Record(kind, 5, name, refs.n(), ErrorChangeType::none);
    return;
  }
  const int end = noun_refs.first() + noun_refs.n();
  std::string moved;
  for (int t = last + 1; t < end; ++t) {
    if (!moved.empty()) moved += ' ';
    moved += pass.Text(t);
  }
  for (int t : refs.tokens) {
    const std::string_view word = pass.Text(t);
    if (!word.starts_with('-') && !moved.ends_with('-')) moved += ' ';
    moved += word;
  }
  pass.Record(kind, 5, name, end - name, ErrorChangeType::replace, moved);
}

// The clitic that stands for a relative pronoun after "ki", by case, number and gender.
const char* RelativeClitic(char grammatical_case, char number, char gender) {
  const bool feminine = gender == 'z';
  switch (grammatical_case) {
    case '3':
      return number == 'd' ? "jima" : number == 'm' ? "jim" : number == 'e' ? (feminine ? "ji" : "mu") : "";
    case '2':
      return number == 'd' ? "ju" : number == 'm' ? "jih" : number == 'e' ? (feminine ? "je" : "ga") : "";
    case '4':
      return number == 'd' ? "ju" : number == 'm' ? "jih" : number == 'e' ? (feminine ? "jo" : "ga") : "";
    default:
      return "";
  }
}

// "OSB", "PR2", "PR3", "PR4": "kateri" that opens a relative clause where "ki" will do (105).
bool RelativePronoun(const ParsePass& pass, const ParseNode& node) {
  const ParseText& s = pass.analysis;
  if (!node.has(5, ":(-SFR:(-DSF:(-JED:(-PRZ") || s.at(9) != 'S' || s.at(11) != 'A' ||
      s.at(12) != 'r' || s.at(13) != node[1]) {
    return false;
  }
  const References refs = pass.RefsOf(node);
  if (refs.n() != 1) return true;
  const PrPravopisnik1& c = pass.checker;
  // "ki" stands in only for a pronoun that declines like "kateri" (an indeclinable "kolikor"
  // carries no number or gender), and only after an antecedent: a pronoun that opens its
  // sentence, or a clause the analysis attached to no noun, asks ("Kateri je tvoj?").
  const auto declined = [](char x) { return x != 0 && x != '-'; };
  if (!declined(node[29]) || !declined(node[30]) || s.at(27) == 's' ||
      (pass.segment() == c.sentenceFirstSegment && refs.first() == c.firstToken)) {
    return true;
  }
  if (c.firstToken > 0) {
    for (const char* w : {"vpra&scaron;anje", "vpra&scaron;anja", "vpra&scaron;anju",
                          "vpra&scaron;anj", "vpra&scaron;anjih", "vpra&scaron;anjem"}) {
      if (pass.WordIs(c.firstToken - 1, w)) return true;
    }
  }
  const int t = refs.first();
  if (node.label_is("OSB")) {
    pass.Record(ErrorKind::najbrz_kateri_namesto_ki, 4, t, 1, ErrorChangeType::replace, "ki");
    return true;
  }
  std::string suggestion = "ki ";
  const bool auxiliary = node.find("(-GPO") != ParseText::npos;
  const bool reflexive = node.find("(-GSE") != ParseText::npos;
  int k = 1;
  if (pass.WordIs(t + 1, "sem") && auxiliary) {
    suggestion += "sem ";
    k = 2;
  }
  const struct {
    const char* word;
    bool present;
  } following[] = {{"so", auxiliary},  {"smo", auxiliary}, {"sva", auxiliary},
                   {"sta", auxiliary}, {"ste", auxiliary}, {"si", auxiliary},
                   {"si", reflexive},  {"se", reflexive}};
  for (const auto& f : following) {
    if (f.present && pass.WordIs(t + k, f.word)) {
      suggestion += f.word;
      suggestion += ' ';
      ++k;
    }
  }
  suggestion += RelativeClitic(node[4], node[29], node[30]);
  pass.Record(ErrorKind::najbrz_kateri_namesto_ki, 4, t, k, ErrorChangeType::replace, suggestion);
  return true;
}

NodeOutcome Handled(bool handled) { return handled ? NodeOutcome::handled : NodeOutcome::passed; }


// "PRM", an adverb of degree: "bolj" before an adjective that is itself a comparative or
// superlative says the degree twice (kind 102); the adverb goes.
NodeOutcome DegreeAdverb(const ParsePass& pass, const ParseNode& node) {
  const References adverb = pass.RefsOf(node);
  if (adverb.n() != 1 || !(pass.WordIs(adverb.first(), "bolj") ||
                           pass.WordIs(adverb.first(), "najbolj"))) {
    return NodeOutcome::passed;
  }
  const ParseText& s = pass.analysis;
  std::size_t next = node.pos() + node.group_length();
  if (s.at(next) != ',') return NodeOutcome::passed;
  ++next;
  if (s.has_at(next, "(-PFR:")) next += 6;
  if (!s.has_at(next, "(-DPF:(-PRV")) return NodeOutcome::passed;
  const References adjective = pass.RefsOf(ParseNode(s, next));
  if (adjective.empty() || adjective.first() != adverb.first() + 1) return NodeOutcome::passed;
  const std::string msd = pass.Msd(adjective.first());
  if (!msd.starts_with('P') || !one_of(msd[2], "ps")) return NodeOutcome::passed;
  pass.Record(ErrorKind::dvojni_primernik, 8, adverb.first(), 1, ErrorChangeType::remove);
  return NodeOutcome::handled;
}

}  // namespace

NodeOutcome NounPhrases::CheckNode(ParsePass& pass, const ParseNode& node) const {
  if (node.label_is("PRM")) return DegreeAdverb(pass, node);
  if (node.label_is("PFR")) {
    NounPhrase(pass, node);
  } else if (node.label_is("DSF")) {
    NamePhrase(pass, node);
  } else if (node.label_is("POD")) {
    if (node[5] != ';') return NodeOutcome::passed;
    CompoundSubjectPredicate(pass, node);
  } else if (node.label_is("GGL")) {
    if (node[5] != ';') return NodeOutcome::passed;
    CompoundSubjectParticiple(pass, node);
  } else if (node.label_is("SAM")) {
    FirstNameAgreement(pass, node);
  } else if (node.label_is("PRV")) {
    if (node[6] == '%') {
      HyphenatedAdjective(pass, node);
    } else if (node[6] == ';') {
      CompanyName(pass, node);
    } else if (node[5] == 'q') {
      const References refs = pass.RefsOf(node);
      if (refs.empty()) return NodeOutcome::passed;
      pass.Record(ErrorKind::dvojni_primernik, 8, refs.first(), 1, ErrorChangeType::remove);
    } else {
      return NodeOutcome::passed;
    }
  } else if (node.label_is("PRP")) {
    if (node[5] != ';') return NodeOutcome::passed;
    const References refs = pass.RefsOf(node);
    if (refs.empty() || refs.first() <= 0) return NodeOutcome::handled;
    pass.Record(ErrorKind::morda_odvecna_vejica_pri_kot, 4, refs.first() - 1, 1,
                ErrorChangeType::remove);
  } else {
    return Handled(RelativePronoun(pass, node));  // "OSB", "PR2", "PR3", "PR4"
  }
  return NodeOutcome::handled;
}
