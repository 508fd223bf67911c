/*
 * Runs the segment-level rules by matching fixed node prefixes and letter positions in the
 * segment's analysis string, then mapping matched nodes to tokens through RefsOf. Each check
 * leaves at its first failed condition, so one finding nothing does not stop the next. The full
 * stop and exclamation rules cannot both report on a segment: the first needs the analysis free of
 * "(-LOCk", the second needs "(-LOCkp" in it.
 */
#include "engine/orthography/rules/parse_segment_end.hpp"

#include "engine/frame/index.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/orthography/rules/parse_pronouns.hpp"
#include "engine/orthography/rules/segment_words.hpp"

namespace {

using D = PrPodatkiBesedila;

// A root clause in the imperative: the clause type says so, or its predicate, the first verb
// node of the clause, can only be read as an imperative of the second person singular ("Pridi",
// not "Shrani", which is also the present tense). The polite plural ("Izberite") is how
// instructions address their reader, and they end with a full stop.
bool ImperativeRoot(const ParsePass& pass, const ParseText& s) {
  if (s.at(16) == 'v') return true;
  const std::size_t verb = s.find("(0PVD:(-GGL:");
  // A match past the end of the first analysis belongs to another one and must not decide this
  // clause.
  if (verb == ParseText::npos || verb >= s.analysis_end(0)) return false;
  // Offset 6 skips "(0PVD:", so the node is the inner "(-GGL:" group.
  const References refs = pass.RefsOf(ParseNode(s, verb + 6));
  if (refs.n() != 1) return false;
  const BlockView& v = pass.view;
  const int t = refs.first();
  bool imperative = false;
  for (int i = 0; i < v.reading_count(t); ++i) {
    const std::string msd = pass.Msd(t, i);
    if (!msd.starts_with('G')) continue;
    // One verb reading of another form makes the word ambiguous and rejects it; readings of other
    // word classes are ignored.
    if (msd[2] != 'v' || msd[5] != 'e') return false;
    imperative = true;
  }
  return imperative;
}

// An analysis that opens with an imperative clause.
bool Imperative(const ParsePass& pass, const char* analysis) {
  if (analysis == nullptr) return false;
  const ParseText s(analysis);
  return s.has_at(0, "*(-POV:(-STAg") && ImperativeRoot(pass, s);
}

}  // namespace

void CheckSegmentEnd(ParsePass& pass) {
  CheckSuperfluousPossessive(pass);
  CheckPlaceAndDate(pass);
  CheckFinalPunctuation(pass);
  CheckImperativeExclamation(pass);
}

void CheckPlaceAndDate(const ParsePass& pass) {
  const D& a = pass.view.data();
  const ParseText& s = pass.analysis;
  // In the block data a paragraph is a sentence and a sentence is a segment, so the block must be
  // one undivided segment.
  if (a.paragraph_count != 1 || a.sentence_count != 1) return;
  if (!s.has_at(0, "*(-POV:(-STC:(-OSB:(-SFR:(-DSF:(-JED:(-SAMe")) return;
  // Position 13 is where "(-OSB:" starts, after "*(-POV:(-STC:".
  const ParseNode subject(s, 13);
  const References names = pass.RefsOf(subject);
  if (names.empty()) return;
  const std::string msd = pass.Msd(names.first());
  if (!msd.starts_with('S') || !one_of(msd[1], "aens")) return;
  const std::size_t after = subject.pos() + subject.group_length();
  if (!s.has_at(after, ",(-PDOc:(-XLEa:") || s.has_at(after, ",(-PDOc:(-XLEa:{a,---,--,")) return;
  const ParseNode date(s, after + 1);
  const References refs = pass.RefsOf(date);
  // The closing bracket right after the date shows that nothing follows it in the clause.
  if (refs.empty() || s.at(date.pos() + date.group_length()) != ')') return;
  pass.Record(ErrorKind::mogoce_manjka_vejica, 3, refs.first(), 1, ErrorChangeType::comma_before);
}

void CheckFinalPunctuation(const ParsePass& pass) {
  const PrPravopisnik1& c = pass.checker;
  // Only the sentence's last segment passes: with first segment 2 and count 3, that is segment 4.
  // A sentence starting at segment 0 is never reported.
  if (c.sentenceFirstSegment <= 0 ||
      c.sentenceFirstSegment + c.sentenceSegmentCount != pass.segment() + 1) {
    return;
  }
  const ParseText& s = pass.analysis;
  if (!s.has_at(0, "*(-POV:(-STA") || s.find("(-LOCk") != ParseText::npos) return;
  const References refs = pass.RefsOf(ParseNode(s, 1));
  if (refs.empty()) return;
  const int t = refs.last();
  if (pass.view.symbol(t) || pass.Text(t).ends_with('.')) return;
  const char* mark = s.at(12) == 'v' ? "?" : ImperativeRoot(pass, s) ? "!" : ".";
  pass.Record(ErrorKind::morda_manjka_koncno_locilo, 2, t, 1, ErrorChangeType::attach, mark);
}

void CheckImperativeExclamation(const ParsePass& pass) {
  const ParseText& s = pass.analysis;
  if (!Imperative(pass, s.c_str())) return;
  const std::size_t stop = s.find("(-LOCkp");
  if (stop == ParseText::npos) return;
  if (s.find("(-VEZpl") != ParseText::npos || s.find("(-PDOg:(-ODVd") != ParseText::npos) return;
  const References refs = pass.RefsOf(ParseNode(s, stop));
  if (refs.empty()) return;
  const PrPravopisnik1& c = pass.checker;
  for (int g = c.sentenceFirstSegment; g < c.sentenceFirstSegment + c.sentenceSegmentCount; ++g) {
    // One segment without an imperative opening, or with a null analysis, keeps the full stop.
    if (!Imperative(pass, pass.SegmentAnalysis(g))) return;
  }
  pass.Record(ErrorKind::morda_manjka_klicaj, 2, refs.first(), 1, ErrorChangeType::replace, "!");
}
