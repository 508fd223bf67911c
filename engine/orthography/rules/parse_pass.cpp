// The parse-rules pass: its frame, the shared mechanics and the walk over the analysis string.
#include "engine/orthography/rules/parse_pass.hpp"

#include <algorithm>
#include <cstring>

#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/error_list.hpp"
#include "engine/frame/index.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/rules/clause_nodes.hpp"
#include "engine/orthography/rules/future_tense.hpp"
#include "engine/orthography/rules/inserted_clauses.hpp"
#include "engine/orthography/rules/phrase_agreement.hpp"
#include "vantil/strings.hpp"

namespace {

using D = PrPodatkiBesedila;

}  // namespace

// A null analysis becomes an empty one, so the searches need no null test.
ParseText::ParseText(const char* text) : s_(text != nullptr ? text : "") {}

bool ParseText::has_at(std::size_t pos, std::string_view what) const {
  // The first test must come first: past the end the unsigned subtraction would wrap round and
  // compare would throw.
  return pos <= s_.size() && s_.size() - pos >= what.size() && s_.compare(pos, what.size(), what) == 0;
}

std::size_t ParseText::analysis_end(std::size_t from) const {
  const std::size_t amp = find("&", from);
  return amp == npos ? s_.size() : amp;
}

std::size_t ParseNode::group_length() const {
  if (pos_ >= text_->size()) return 1;
  const int n = TagGroupLength(c_str(), 0);
  const std::size_t left = text_->size() - pos_;
  // At least 1, so a loop that steps by group lengths moves forward even when no length was found;
  // at most the rest of the text, so position plus length stays within it.
  return std::clamp<std::size_t>(n > 0 ? static_cast<std::size_t>(n) : 1, 1, left);
}

std::uint32_t ParseNode::number_at(std::size_t k, int base) const {
  const std::size_t pos = pos_ + k;
  if (pos >= text_->size()) return 0;
  // A number of the notation has no sign and no blank before it.
  const char first = text_->at(pos);
  if (first == '-' || first == '+' || first == ' ') return 0;
  std::uint8_t flags = 0;
  const std::uint32_t v =
      vantil::strtoui(text_->c_str(pos), text_->size() - pos, nullptr, base, &flags);
  // Overflow gives 0, as do a sign, a blank or a position past the end, so callers such as
  // LexiconMsd take 0 to mean that there is no number.
  return (flags & vantil::scan_overflow) != 0 ? 0 : v;
}

ParsePass::ParsePass(PassScope& s, const char* text)
    : scope(s),
      checker(s.checker),
      block(s.block),
      view(s.checker, s.block),
      analysis(text),
      list_(PrPravopisnik1::reference_capacity) {}

References ParsePass::RefsOf(const ParseNode& node) const {
  References r;
  if (!node.closed()) return r;
  // list_ is one scratch buffer that each call overwrites; the tokens are copied out below, so
  // results of earlier calls stay valid. The count is cut to the buffer's size before copying.
  const int n = ParseTagNumbers(node.c_str(), list_.data(), static_cast<int>(list_.size()), 0,
                                nullptr);
  if (n < 0) {
    r.slashes_only = true;
    return r;
  }
  r.tokens.assign(list_.begin(), list_.begin() + std::min<int>(n, static_cast<int>(list_.size())));
  return r;
}

std::string ParsePass::Msd(int token, int reading) const {
  if (reading < 0 || reading >= view.reading_count(token)) return {};
  std::string m = view.msd(view.first_reading(token) + reading);
  // The fixed length of 19 lets callers read and set positions up to msd[18] directly. That does
  // not hold for the empty string returned for a missing reading, so they test the first letter
  // before indexing.
  m.resize(19, '-');
  return m;
}

std::string ParsePass::LexiconMsd(std::size_t from, std::size_t to) const {
  const std::size_t lt = analysis.find("<", from);
  PrZbirka0* c = checker.collection;
  // The '<' has to lie before `to`; otherwise the code would belong to a later part of the string.
  if (lt == ParseText::npos || lt >= to || c == nullptr) return {};
  const std::uint32_t code = ParseNode(analysis, lt).hex_at(1);
  const char* text = code != 0 ? c->MsdString(code) : nullptr;
  if (text == nullptr || *text == '\0') return {};
  std::string m = text;
  m.resize(std::max<std::size_t>(m.size(), 19), '-');
  return m;
}

std::int32_t ParsePass::Entry(int token) const {
  return view.has_readings(token) ? view.reading(view.first_reading(token)).entry : 0;
}

bool ParsePass::PresentOfBiti(int token) const {
  // The comparison is by spelling alone and looks at no reading, so "si" and "je" match here also
  // where they are pronouns.
  for (const char* form : {"sem", "si", "je", "sva", "sta", "smo", "ste", "so"})
    if (WordIs(token, form)) return true;
  return false;
}

std::optional<std::uint32_t> ParsePass::FrameFlags(int token) const {
  PrFrame frame;
  // No frame is told apart from a frame whose flags are all zero: the first gives nullopt, the
  // second 0.
  if (checker.collection == nullptr || checker.collection->FormFrames(Entry(token), &frame) < 0)
    return std::nullopt;
  return frame.flags;
}

bool ParsePass::OnlyVerbForm(int token, char form) const {
  const int n = view.reading_count(token);
  for (int i = 0; i < n; ++i) {
    const std::string msd = Msd(token, i);
    if (msd.size() < 3 || msd[0] != 'G' || msd[2] != form) return false;
  }
  // A token without readings also ends up here and yields true, so a caller that needs a real verb
  // must check for readings itself.
  return true;
}

std::int32_t ParsePass::RelatedLemma(int token, int reading) const {
  if (reading < 0 || reading >= view.reading_count(token)) return 0;
  // Without tagged data the analysed data serves as both arguments.
  const D& other = block.tagged != nullptr ? *block.tagged : view.data();
  return checker.FindRelatedLemma(view.data(), other, token, reading);
}

std::int32_t ParsePass::EntryLemma(int token) const {
  const std::int32_t entry = Entry(token);
  return entry != 0 && checker.collection != nullptr ? checker.collection->LemmaCode(entry) : 0;
}

std::string ParsePass::Form(std::int32_t lemma, const std::string& msd) const {
  // Lemma 0 is what RelatedLemma and EntryLemma return on failure, so their results can be passed
  // straight in and each failure arrives as an empty form.
  if (lemma == 0 || checker.collection == nullptr || msd.empty()) return {};
  const char* form = checker.collection->LemmaForm(lemma, msd.c_str(), nullptr, 0);
  return form != nullptr ? std::string(form) : std::string();
}

bool ParsePass::WordIs(int token, const char* literal) const {
  // Tokens are counted over the whole text here but from firstToken in the checker: with
  // firstToken 40, token 42 is passed as 2. The existence test lets rules ask about neighbours
  // such as last + 1 without checking them first.
  return view.exists(token) &&
         checker.WordIs(token - checker.firstToken, literal, block.text, view.data());
}

bool ParsePass::PunctuationMark(int token, bool with_bracket) const {
  for (const char* mark : {"!,", "!;", "!-", "!&ndash;", "!&mdash;"}) {
    if (WordIs(token, mark)) return true;
  }
  return with_bracket && WordIs(token, "!(");
}

bool ParsePass::HasError(int token, ErrorKind kind) const {
  const PrNapakeBesedila& errors = *block.errors;
  for (int i = 0; i < errors.error_count(); ++i) {
    // Only an error that starts at the token counts; one that starts earlier and runs over it is
    // not found.
    if (errors.at(i).first_token == token && errors.at(i).kind == KindNumber(kind)) return true;
  }
  return false;
}

void ParsePass::Record(ErrorKind kind, int level, int first, int count, ErrorChangeType change,
                       std::string_view suggestion) const {
  if (!view.exists(first) || count < 1) return;
  // The copy provides the terminating null that a string_view lacks, and its pointer is valid only
  // until this call returns.
  std::string s(suggestion);
  // A rule whose Form lookup failed still reports its error, just without a suggestion.
  if (change == ErrorChangeType::replace && s.empty()) change = ErrorChangeType::none;
  checker.Record(block, {kind, level, first, count, change, s.empty() ? nullptr : s.c_str()});
}

const char* ParsePass::SegmentAnalysis(int g) const {
  const D& a = view.data();
  if (g < 0 || g >= a.sentence_count) return nullptr;
  const int offset = a.sentence(D::sentence_analysis)[at(g)];
  if (offset == 0) return nullptr;
  const char* s = a.String(offset);
  // Only a string that opens with '*' counts as an analysis; CheckCommas applies the same test
  // before it builds a pass.
  return s[0] == '*' ? s : nullptr;
}

NodeOutcome DispatchNode(std::span<const NodeRow> nodes, ParsePass& pass, const ParseNode& node) {
  // Rows are tried in table order and the first one to answer handled ends the search, so moving a
  // row can change which rule gets a node. A row without a condition applies to every node with
  // its label.
  for (const NodeRow& row : nodes) {
    if (row.family == nullptr || !node.label_is(row.label)) continue;
    if (row.condition != nullptr && !row.condition(pass, node)) continue;
    if (row.family->CheckNode(pass, node) == NodeOutcome::handled) return NodeOutcome::handled;
  }
  return NodeOutcome::passed;
}

void ParseRulesPass::CheckSegment(PassScope& scope) const {
  if (scope.parsed && scope.passes_run) CheckCommas(scope);
}

// Runs all the parse rules on one segment, not only those about commas. Returns 0 after a walk and
// -2 when the segment is out of range or has no analysis.
int ParseRulesPass::CheckCommas(PassScope& scope, const ParseRuleTable& table) {
  const D& a = *scope.block.analysed;
  if (scope.segment < 0 || scope.segment >= a.sentence_count) return -2;
  const int offset = a.sentence(D::sentence_analysis)[at(scope.segment)];
  const char* string = offset != 0 ? a.String(offset) : "";
  if (string[0] != '*') return -2;

  ParsePass pass(scope, string);
  // These four run once, ahead of the walk and on the same pass object, so what they leave in it
  // carries over, except for the cursor, which the loop resets.
  CheckCoordinatedInsertedClause(pass);
  CheckSubordinatedInsertedClause(pass);
  CheckFutureTense(pass);
  CheckUnattachedRelativeClause(pass);

  // The walk over the main analysis.
  const ParseText& s = pass.analysis;
  // Starts behind the '*' and moves one character at a time, so nested nodes are visited too, a
  // parent before its children. The cursor is held in the pass, where a check can move it.
  for (pass.cursor = 1; pass.cursor < s.size() && s.at(pass.cursor) != '&'; ++pass.cursor) {
    const std::size_t p = pass.cursor;
    if (s.has_at(p, "}{")) {
      // In "}{a}{" the offsets 3 and 4 hold '}' and '{', so the list is checked, and the 'a' at
      // offset 2 is the letter that CheckNumeralCompound reads.
      if (table.numeral_compound != nullptr && s.at(p + 3) != ':' && s.at(p + 4) == '{')
        table.numeral_compound(pass, p);
      continue;
    }
    if (s.at(p) != '(') continue;
    const ParseNode node(s, p);
    // A PLO node inside another does not restart a running countdown. With a group length of 40
    // this node sees 40 and the next '(' visited sees 39, since characters between nodes do not
    // lower it.
    if (node.label_is("PLO") && pass.countdown == 0) {
      pass.countdown = static_cast<int>(node.group_length());
    }
    pass.countdownNext = pass.countdown > 0 ? pass.countdown - 1 : 0;
    if (node.label_is("ORI")) {
      pass.SkipGroup(node);
    } else if (CheckPhraseAgreement(pass, node) != 0) {
      if (node.label_is("PFR") && (node[5] == '!' || node[5] == ';')) pass.SkipGroup(node);
    } else {
      DispatchNode(table.nodes, pass, node);
    }
    // Taken over only after the checks, so they see the current value and can still change the
    // next one.
    pass.countdown = pass.countdownNext;
  }
  if (table.end_of_segment != nullptr) table.end_of_segment(pass);
  return 0;
}
