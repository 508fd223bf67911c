#include "engine/orthography/rules/inserted_clauses.hpp"

#include <string_view>

#include "engine/frame/index.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/orthography/rules/parse_pass.hpp"
#include "engine/orthography/rules/parse_segment.hpp"

namespace {

using D = PrPodatkiBesedila;

// The conjunction node: the first `label` of the string, when it lies in the main analysis.
std::size_t conjunction_in_main(const ParsePass& pass, std::string_view label) {
  const std::size_t p = pass.analysis.find(label);
  return p != ParseText::npos && p < pass.analysis.analysis_end() ? p : ParseText::npos;
}

int sentence_first_token(const ParsePass& pass) {
  const D& a = pass.view.data();
  const int g = pass.checker.sentenceFirstSegment;
  return g >= 0 && g < a.sentence_count ? a.sentence(D::sentence_first_token)[at(g)] : 0;
}

// A first segment of the sentence, or one after a fully parsed main clause other than an
// infinitive one.
bool after_main_clause(const ParsePass& pass) {
  if (pass.segment() == pass.checker.sentenceFirstSegment) return true;
  const ParseText previous(pass.SegmentAnalysis(pass.segment() - 1));
  return previous.at(11) == 'A' && !previous.has_at(12, "ln");
}

// What both conjunction rules need: the segment after a main clause, and a dependent clause
// right after the conjunction's group. The comma after the group sits at `*comma`.
bool inserted_clause_follows(const ParsePass& pass, const ParseNode& conjunction,
                             std::size_t* comma) {
  if (!after_main_clause(pass)) return false;
  const ParseText& s = pass.analysis;
  const std::size_t q = conjunction.pos() + conjunction.group_length();
  if (!s.has_at(q, ",(-PDO") && !s.has_at(q, ",(2PDO")) return false;
  // The clause node's first child: after its subtype letters, of which the parser writes one
  // ("(-PDOg:") or two ("(-PDO--:").
  std::size_t child = q + 6;
  while (child < q + 8 && s.at(child) != ':' && s.at(child) != '\0') ++child;
  if (s.at(child) != ':' || !s.has_at(child + 1, "(-ODV")) return false;
  *comma = q;
  return true;
}

// The parser's other layout of the same sentence: the segment is the inserted dependent clause
// itself, opened by the coordinating conjunction ("in, ko je prišel"), and the main clause it
// is inserted into goes on in a later segment of the sentence, opened by a comma. The
// conjunction stands first in the clause (after a comma) and the subordinating conjunction
// right after it (after a comma).
bool opens_inserted_dependent_clause(const ParsePass& pass, const ParseNode& conjunction) {
  const ParseText& s = pass.analysis;
  const ParseNode root = pass.root();
  if (root[11] != 'A' || root[12] != 'd') return false;
  const auto skip_comma = [&](std::size_t p) {
    return s.has_at(p, "(-LOCzv") ? p + ParseNode(s, p).group_length() + 1 : p;
  };
  if (skip_comma(29) != conjunction.pos()) return false;
  const std::size_t after = conjunction.pos() + conjunction.group_length();
  if (s.at(after) != ',' || !s.has_at(skip_comma(after + 1), "(-VEZod")) return false;
  // The main clause after the inserted one.
  const References clause = pass.RefsOf(ParseNode(s, 1));
  if (clause.empty()) return false;
  const D& a = pass.view.data();
  const int end = pass.checker.sentenceFirstSegment + pass.checker.sentenceSegmentCount;
  for (int g = pass.segment() + 1; g < end && g < a.sentence_count; ++g) {
    if (a.sentence(D::sentence_first_token)[at(g)] <= clause.last()) continue;
    const ParseText next(pass.SegmentAnalysis(g));
    return next.at(11) == 'A' && next.at(12) == 'g' && next.has_at(29, "(-LOCzv");
  }
  return false;
}

struct Marks {
  bool before = false;  // P: a punctuation mark before the conjunction
  bool after = false;   // A: a punctuation mark after it
  bool inside = false;  // N: the conjunction does not open the block's sentence
};

Marks marks_around(const ParsePass& pass, const References& r, bool symbol_opening) {
  const int sentence_first = sentence_first_token(pass);
  Marks m;
  if (r.first() > sentence_first) {
    m.before = pass.PunctuationMark(r.first() - 1) ||
               (symbol_opening && pass.view.symbol(sentence_first) && r.first() == sentence_first + 1);
  }
  m.after = pass.view.exists(r.last() + 1) && pass.PunctuationMark(r.last() + 1, false);
  m.inside = pass.segment() > 0 && r.first() > sentence_first;
  return m;
}

// With a comma after the conjunction: misplaced (kind 111, when `misplaced` and there is no
// mark before it) or superfluous (`superfluous`); with neither comma: missing before the
// conjunction (kind 112, when `missing`).
void report(ParsePass& pass, const References& r, const Marks& m, bool misplaced, bool missing,
            ErrorKind superfluous) {
  if (m.after) {
    if (!m.before && misplaced) {
      pass.Record(
          ErrorKind::najbrz_napacna_postavitev_vejice_pri_vmesnem_odvisniku_za_prirednim_veznikom,
          6, r.first(), r.n() + 1, ErrorChangeType::comma_text);
    } else {
      pass.Record(superfluous, 7, r.last() + 1, 1, ErrorChangeType::remove);
    }
  } else if (!m.before && missing) {
    pass.Record(ErrorKind::najbrz_manjka_vejica_pri_vmesnem_odvisniku_za_prirednim_veznikom, 3,
                r.first(), r.n(), ErrorChangeType::comma_before);
    pass.insertedClause = true;
  }
}

}  // namespace

void CheckCoordinatedInsertedClause(ParsePass& pass) {
  std::size_t p = ParseText::npos;
  bool pv = false;
  for (const char* label : {"(-VEZpv-:", "(-VEZpp-:", "(-VEZpr-:"}) {
    p = conjunction_in_main(pass, label);
    if (p != ParseText::npos) {
      pv = label[6] == 'v';
      break;
    }
  }
  if (p == ParseText::npos) return;
  const ParseNode root = pass.root();
  const ParseNode conjunction(pass.analysis, p);
  std::size_t comma = 0;
  if (root[11] == 'A' && root[12] == 'g') {
    if (!inserted_clause_follows(pass, conjunction, &comma)) return;
  } else if (!after_main_clause(pass) || !opens_inserted_dependent_clause(pass, conjunction)) {
    return;
  }
  const References r = pass.RefsOf(conjunction);
  // A later segment of the clause carries the same analysis: the conjunction's own segment
  // reports it.
  if (r.empty() || !parse_segment::InSegment(pass, r.first())) return;
  const Marks m = marks_around(pass, r, true);
  report(pass, r, m, m.inside, pv && m.inside,
         ErrorKind::najbrz_odvecna_vejica_pri_vmesnem_odvisniku_za_prirednim_veznikom);
}

void CheckSubordinatedInsertedClause(ParsePass& pass) {
  const std::size_t p = conjunction_in_main(pass, "(-VEZod");
  if (p == ParseText::npos) return;
  const ParseNode root = pass.root();
  if (root[11] != 'A' || root[12] != 'd') return;
  const ParseNode conjunction(pass.analysis, p);
  std::size_t comma = 0;
  if (!inserted_clause_follows(pass, conjunction, &comma)) return;
  References r = pass.RefsOf(conjunction);
  bool borrowed = false;
  if (r.slashes_only) {
    // An elided conjunction: the span is that of the coordinating conjunction before it.
    const char clause = pass.analysis.at(comma + 6);
    if (clause == 'v' || clause == 'c') {
      if (root[13] != 'i') return;
    } else if (clause != 'g') {
      return;
    }
    const std::size_t v = conjunction_in_main(pass, "(-VEZpv");
    if (v == ParseText::npos) return;
    r = pass.RefsOf(ParseNode(pass.analysis, v));
    borrowed = true;
  }
  if (r.empty() || !parse_segment::InSegment(pass, r.first())) return;
  const Marks m = marks_around(pass, r, false);
  report(pass, r, m, borrowed, borrowed && m.inside,
         ErrorKind::najbrz_odvecna_vejica_pri_vmesnem_odvisniku_za_podrednim_veznikom);
}

void CheckUnattachedRelativeClause(ParsePass& pass) {
  const ParseNode root = pass.root();
  if (root[11] != 'A' || root[27] != 's') return;
  const int first = pass.checker.firstToken;
  if (first <= 0 || pass.WordIs(first - 1, "!)")) return;
  // A clause opened by a bare "kateri" that follows no noun asks ("Povej, katerega si
  // videl."): an indirect question, not a relative clause left without its noun.
  const ParseText& s = pass.analysis;
  std::size_t opening = 29;
  if (s.has_at(opening, "(-LOCzv:")) {
    opening = s.find("),", opening);
    if (opening != ParseText::npos) opening += 2;
  }
  if (opening != ParseText::npos &&
      ParseNode(s, opening).has(5, ":(-SFR:(-DSF:(-JED:(-PRZ")) {
    return;
  }
  for (const char* quote : {"&raquo;", "&quot;", "\""}) {
    if (pass.WordIs(first + 1, quote)) return;
  }
  pass.Record(ErrorKind::najbrz_nepovezan_prilastkov_odvisnik, 2, first, pass.checker.tokenCount,
              ErrorChangeType::none);
}
