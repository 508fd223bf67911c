#include "engine/orthography/rules/clause_nodes.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/index.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/rules/parse_pass.hpp"

namespace {

using D = PrPodatkiBesedila;

// Letter i (1 to 16) of a clause node.
char letter(const ParseNode& node, int i) { return node[static_cast<std::size_t>(4 + i)]; }

// The first `what` after the clause node and before the '&' that ends its analysis.
std::size_t find_in_analysis(const ParsePass& pass, const ParseNode& node, std::string_view what) {
  const std::size_t p = pass.analysis.find(what, node.pos() + 1);
  return p < pass.analysis.analysis_end(node.pos()) ? p : ParseText::npos;
}

// A clause node with its predicate's features: the clause state for the phrase rules after it.
void take_predicate_features(ParsePass& pass, const ParseNode& node) {
  const ParseText& s = pass.analysis;
  std::size_t p = node.pos() + 1;
  for (; p < s.size() && s.at(p) != '&'; ++p) {
    if (s.at(p) == '(' && s.has_at(p + 2, "PR") && (s.at(p + 4) == '4' || s.at(p + 4) == '2'))
      break;
  }
  if (p >= s.size() || s.at(p) == '&') {
    pass.clauseMode = 1;
    return;
  }
  std::array<char, kPositionalCodeSize> code{};
  VprTagToPositional(s.c_str(p + 6), code.data(), pass.checker.collection, nullptr, 1, 1, 0);
  const auto take = [](char& field, char value) {
    if (value != 0 && value != '-') field = value;
  };
  take(pass.clausePerson, code[0]);
  take(pass.clauseNumber, code[1]);
  take(pass.clauseGender, code[2]);
  if ((pass.clausePerson == 'p' || pass.clausePerson == 'd') && pass.clauseGender == 0)
    pass.clauseGender = 'm';
  pass.clauseMode = code[6] == 'd' ? 2 : 1;
  std::copy_n(code.begin(), pass.clauseCode.size(), pass.clauseCode.begin());
}

bool sentence_segment_holds(const ParsePass& pass, std::string_view what) {
  const int first = pass.checker.sentenceFirstSegment;
  for (int g = first; g < first + pass.checker.sentenceSegmentCount; ++g) {
    const D& a = pass.view.data();
    if (g < 0 || g >= a.sentence_count) continue;
    const int offset = a.sentence(D::sentence_analysis)[at(g)];
    if (offset != 0 && std::strstr(a.String(offset), std::string(what).c_str()) != nullptr)
      return true;
  }
  return false;
}

// A: an imperative in a dependent clause (kind 86). Whether the rule applied.
// Whether the clause's predicate is a verb the tagger read as an imperative right after
// "naj": the parser types a clause after "naj" by its conjunction, not by the verb's mood.
// After other conjunctions a verb of a command's name or an imperative the tagger chose over
// the indicative is too easily taken.
bool imperative_after_naj(const ParsePass& pass, const ParseNode& node) {
  const std::size_t end = pass.analysis.analysis_end(node.pos());
  const std::size_t p = node.find("(0PVD:(-GGL:");
  const std::size_t c = node.find("(-VEZod");
  if (p == ParseText::npos || p >= end || c == ParseText::npos || c >= end) return false;
  const References r = pass.RefsOf(ParseNode(pass.analysis, p));
  const References k = pass.RefsOf(ParseNode(pass.analysis, c));
  if (r.n() != 1 || k.n() != 1 || k.first() + 1 != r.first() || !pass.WordIs(k.first(), "naj"))
    return false;
  return pass.OnlyVerbForm(r.first(), 'v');
}

bool imperative_in_dependent_clause(ParsePass& pass, const ParseNode& node) {
  const char l1 = letter(node, 1);
  if (!((l1 == 'd' || l1 == 'j' || l1 == 'o' || l1 == 'p' || letter(node, 3) == 'o') &&
        (letter(node, 5) == 'v' || (l1 == 'd' && imperative_after_naj(pass, node)))))
    return false;
  if (node.has(5, "din") && pass.view.data().sentence_count == 1) return true;
  if (node.has(5, "dio") && sentence_segment_holds(pass, "GOV:(-ODVp")) return true;
  const std::size_t p = node.find("(0PVD");
  if (p == ParseText::npos) return true;
  const References r = pass.RefsOf(ParseNode(pass.analysis, p));
  if (r.empty()) return true;
  std::string msd = pass.Msd(r.first());
  std::string form;
  if (!msd.empty()) {
    msd[18] = '-';
    const std::int32_t lemma = pass.RelatedLemma(r.first());
    if (lemma != 0 && msd[0] == 'G' && msd[2] == 'v') {
      msd[2] = 'p';
      form = pass.Form(lemma, msd);
      if (!form.empty() && pass.WordIs(r.first(), form.c_str())) return true;
    }
  }
  // The form replaces the verb alone, not the whole predicate.
  pass.Record(ErrorKind::morda_odvecen_velelnik, 4, r.first(), form.empty() ? r.n() : 1,
              ErrorChangeType::replace, form);
  return true;
}

// B: a negative pronoun or adverb with a verb that is not negated (kind 73).
void missing_negation(ParsePass& pass, const ParseNode& node) {
  const ParseText& s = pass.analysis;
  const std::size_t amp = s.analysis_end(node.pos());
  std::size_t p = node.find("(*PVD:(-GPO");
  if (p == ParseText::npos || p >= amp) p = node.find("(0PVD:(-GGL");
  constexpr ErrorKind kind = ErrorKind::najbrz_manjka_zanikanje;
  if (p == ParseText::npos || p >= amp) {
    pass.Record(kind, 3, pass.checker.firstToken, pass.checker.tokenCount, ErrorChangeType::none);
    return;
  }
  const References r = pass.RefsOf(ParseNode(s, p));
  if (r.empty()) return;
  std::string msd = pass.Msd(r.first());
  const std::int32_t lemma = pass.RelatedLemma(r.first());
  if (msd.empty() || lemma == 0) {
    pass.Record(kind, 5, r.first(), r.n(), ErrorChangeType::none);
    return;
  }
  msd[18] = '-';
  if (msd[0] == 'G' && msd[8] == 'n') {
    msd[8] = 'd';
    // The negated form replaces the verb alone, not the whole predicate.
    if (const std::string form = pass.Form(lemma, msd); !form.empty()) {
      pass.Record(kind, 5, r.first(), 1, ErrorChangeType::replace, form);
      return;
    }
  }
  msd[8] = '-';
  if (const std::string form = pass.Form(lemma, msd); !form.empty()) {
    pass.Record(kind, 5, r.first(), 1, ErrorChangeType::replace, "ne " + form);
    return;
  }
  pass.Record(kind, 5, r.first(), r.n(), ErrorChangeType::none);
}

// C: a subject in an infinitive clause (kind 106).
void subject_of_infinitive(ParsePass& pass, const ParseNode& node) {
  if (!node.has(5, "ln")) return;
  const ParseText& s = pass.analysis;
  const std::size_t amp = s.analysis_end(node.pos());
  const std::size_t subject = find_in_analysis(pass, node, "OSB:");
  if (subject == ParseText::npos || subject < 2) return;
  if (FindTagInGroup(s.c_str(subject - 2), "NOZ", nullptr, nullptr, nullptr) != 0) return;
  std::size_t p = node.find("(0PVD");
  if (p == ParseText::npos || p >= amp) p = node.find("(*PVD");
  if (p == ParseText::npos || p >= amp) return;
  const References r = pass.RefsOf(ParseNode(s, p));
  if (!r.empty())
    pass.Record(ErrorKind::osebek_v_nedolocniskem_polstavku, 2, r.first(), r.n(),
                ErrorChangeType::none);
}

bool any_error_at(const ParsePass& pass, int token, std::initializer_list<ErrorKind> kinds) {
  for (const ErrorKind k : kinds) {
    if (pass.HasError(token, k)) return true;
  }
  return false;
}

// Kind 131 at a conjunction between main clauses, unless the comma after an attribute or a
// participle phrase was found missing there already.
void comma_before_conjunction(ParsePass& pass, int token) {
  if (any_error_at(pass, token,
                   {ErrorKind::najbrz_manjka_vejica_za_prilastkom,
                    ErrorKind::najbrz_manjka_vejica_pri_negolem_delezju}))
    return;
  pass.Record(ErrorKind::morda_manjka_vejica_med_glavnima_stavkoma_poskusno, 5, token, 1,
              ErrorChangeType::comma_before);
}

// D: the comma before a conjunction between main clauses (kind 131), or at the opening of a
// main clause after an interjection or a vocative (kind 5).
void comma_between_main_clauses(ParsePass& pass, const ParseNode& node) {
  const std::size_t p = find_in_analysis(pass, node, "(-VEZp");
  const ParseText previous(pass.SegmentAnalysis(pass.segment() - 1));
  if (p != ParseText::npos) {
    // The copulative and disjunctive conjunctions ("in", "ter", "ali", "oziroma") join main
    // clauses without a comma; the adversative ones ("a", "ampak", "vendar") take one.
    const char type = pass.analysis.at(p + 6);
    if (type == 'v' || type == 'l') return;
    if (pass.segment() != pass.checker.sentenceFirstSegment && previous.size() == 0) return;
    const References r = pass.RefsOf(ParseNode(pass.analysis, p));
    if (!r.empty()) comma_before_conjunction(pass, r.first());
    return;
  }
  if (pass.segment() <= 0 || !(previous.has_at(0, "*(-POV:(-STC:(-MED") ||
                               previous.has_at(0, "*(-POV:(-STC:(-ZVA")))
    return;
  const References r = pass.RefsOf(node);
  if (r.empty() || any_error_at(pass, r.first(),
                                {ErrorKind::najbrz_manjka_vejica_za_prilastkom,
                                 ErrorKind::mogoce_manjka_vejica,
                                 ErrorKind::morda_manjka_vejica_med_stavkoma,
                                 ErrorKind::najbrz_manjka_vejica_pri_negolem_delezju}))
    return;
  pass.Record(ErrorKind::mogoce_manjka_vejica, 5, r.first(), 1, ErrorChangeType::comma_before);
}

// E: a comma between main clauses that needs none (kind 132).
void superfluous_comma(ParsePass& pass, const ParseNode& node) {
  const std::size_t p = find_in_analysis(pass, node, "(-LOCz");
  if (p == ParseText::npos) return;
  const References r = pass.RefsOf(ParseNode(pass.analysis, p));
  if (!r.empty())
    pass.Record(ErrorKind::morda_odvecna_vejica_med_glavnima_stavkoma, 3, r.first(), 1,
                ErrorChangeType::remove);
}

// E as the parser lays it out: a main clause of its own segment opened by a comma and "in",
// "ter" or "ali" right after the sentence's opening main clause (kind 132). After a later
// segment the comma may close a clause inserted into the first one.
bool comma_before_joined_main_clause(ParsePass& pass, const ParseNode& node) {
  if (node.pos() != 7 || node[5] != 'g' || pass.segment() != pass.checker.sentenceFirstSegment + 1)
    return false;
  const ParseText& s = pass.analysis;
  const std::size_t comma = node.pos() + 22;
  if (!s.has_at(comma, "(-LOCzv:")) return false;
  const std::size_t conjunction = comma + ParseNode(s, comma).group_length() + 1;
  if (s.at(conjunction - 1) != ',' ||
      !(s.has_at(conjunction, "(-VEZpv-:") || s.has_at(conjunction, "(-VEZpl-:")))
    return false;
  const ParseText previous(pass.SegmentAnalysis(pass.segment() - 1));
  if (previous.at(11) != 'A' || previous.at(12) != 'g') return false;
  const References r = pass.RefsOf(ParseNode(s, comma));
  if (r.n() != 1 || !pass.WordIs(r.first(), "!,")) return false;
  pass.Record(ErrorKind::morda_odvecna_vejica_med_glavnima_stavkoma, 3, r.first(), 1,
              ErrorChangeType::remove);
  return true;
}

// D as the parser lays it out: a main clause of its own segment opened by an adversative
// conjunction ("a", "ampak", "toda", "vendar") with no comma before it, right after a fully
// parsed main clause of the same sentence (kind 131).
bool comma_before_adversative_main_clause(ParsePass& pass, const ParseNode& node) {
  if (node.pos() != 7 || node[5] != 'g' || pass.segment() <= pass.checker.sentenceFirstSegment)
    return false;
  const ParseText& s = pass.analysis;
  const std::size_t conjunction = node.pos() + 22;
  if (!s.has_at(conjunction, "(-VEZpp-:")) return false;
  const ParseText previous(pass.SegmentAnalysis(pass.segment() - 1));
  if (previous.at(11) != 'A' || previous.at(12) != 'g') return false;
  const References r = pass.RefsOf(ParseNode(s, conjunction));
  // A comma, dash or quote before the conjunction already parts the clauses.
  if (r.empty() || r.first() < 1 || pass.view.symbol(r.first() - 1)) return false;
  comma_before_conjunction(pass, r.first());
  return true;
}

// A passive with "se" that keeps an accusative object, as the parser lays it out: the clause
// holds "se", a verb in the third person singular with no subject of its own and an object
// ("Na tržnici se prodaja zelenjavo"). A verb that takes "se" of its own ("bati se",
// "učiti se") makes no passive.
bool reflexive_passive_with_object(const ParsePass& pass, const ParseNode& node) {
  constexpr std::uint32_t frame_se = 8;
  const ParseText& s = pass.analysis;
  if (node.pos() != 7 || node[5] != 'g') return false;
  const std::size_t end = s.analysis_end(node.pos());
  const auto inside = [&](std::string_view what) {
    const std::size_t p = s.find(what, node.pos() + 1);
    return p < end ? p : ParseText::npos;
  };
  if (inside("(*PVD:(-GSEe:") == ParseText::npos || inside("(2PR4:") == ParseText::npos)
    return false;
  // The subject only the verb gives, in the third person singular.
  const std::size_t subject = inside("(1OSB:");
  if (subject == ParseText::npos || !s.has_at(subject, "(1OSB:(-SFR:(-DSF:(-JED:(-NOZne-t:")) return false;
  if (s.find("(1OSB:", subject + 1) < end) return false;
  const std::size_t verb = inside("(0PVD:(-GGL:");
  if (verb == ParseText::npos) return false;
  const References r = pass.RefsOf(ParseNode(s, verb));
  if (r.n() != 1) return false;
  const std::optional<std::uint32_t> flags = pass.FrameFlags(r.first());
  return flags && (*flags & frame_se) == 0;
}

}  // namespace

NodeOutcome ClauseNodes::CheckNode(ParsePass& pass, const ParseNode& node) const {
  if (node[21] == ';') {
    take_predicate_features(pass, node);
    return NodeOutcome::handled;
  }
  if (node[21] != ':') return NodeOutcome::handled;
  if (reflexive_passive_with_object(pass, node)) {
    take_predicate_features(pass, node);
    // A plural object may be the subject the parse missed ("Števila se kaže"): only a
    // singular one goes into the nominative.
    if (pass.clauseNumber != 'e') pass.clauseMode = 0;
  }
  if (imperative_in_dependent_clause(pass, node)) return NodeOutcome::handled;
  const char l16 = letter(node, 16);
  if (l16 == 'n' && (!(letter(node, 4) == 'b' || letter(node, 4) == '-') ||
                     letter(node, 5) == 'v' || letter(node, 6) == 's')) {
    missing_negation(pass, node);
  } else if (l16 == 'm' && !pass.insertedClause) {
    comma_between_main_clauses(pass, node);
  } else if (l16 == 'o') {
    superfluous_comma(pass, node);
  } else if (!comma_before_joined_main_clause(pass, node) &&
             !comma_before_adversative_main_clause(pass, node)) {
    subject_of_infinitive(pass, node);
  }
  return NodeOutcome::handled;
}
