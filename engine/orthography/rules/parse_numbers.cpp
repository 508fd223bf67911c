/*
 * Checks numerals, dates and clock times by reading letters and digits at fixed offsets in a node
 * of the analysis string and recording errors on the text tokens the node refers to. CheckNode
 * picks the check from the node's label and the letters from node[5] on, while
 * CheckNumeralCompound starts from a bare position and finds its node itself. Nothing is kept
 * between calls: the pass supplies text and references and takes results through Record.
 */
#include "engine/orthography/rules/parse_numbers.hpp"

#include <cctype>
#include <string>

namespace {

bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The hour as it should be written: without a leading zero before a digit, with a full stop.
void CorrectHour(const ParsePass& pass, int t) {
  const std::string_view text = pass.Text(t);
  if (text.empty()) return;
  // The zero goes only when a digit follows it, so "08" becomes "8." while "0" becomes "0."; a
  // token that already reads "8." equals the result and is not recorded.
  std::string hour(text.size() >= 2 && text[0] == '0' && digit(text[1]) ? text.substr(1) : text);
  if (!hour.ends_with('.')) hour += '.';
  if (!text.starts_with(hour)) {
    pass.Record(ErrorKind::najbrz_napacen_zapis_ure, 5, t, 1, ErrorChangeType::replace, hour);
  }
}

void DeleteClockPart(const ParsePass& pass, int t) {
  pass.Record(ErrorKind::najbrz_napacen_zapis_ure, 5, t, 1, ErrorChangeType::remove);
}

void CheckTime(const ParsePass& pass, const ParseNode& node) {
  const References refs = pass.RefsOf(node);
  const int n = refs.n();
  // There is no bounds check here, so each branch below tests n first; ref(4), for instance, is
  // reached only with five references.
  const auto ref = [&](int i) { return refs.tokens[static_cast<std::size_t>(i)]; };
  const bool second_hour = node[22] == ';' && node[25] == 'A' && n == 5;
  if (node[10] == 'A' && (n == 3 || n == 5)) {
    CorrectHour(pass, ref(1));
    if (second_hour) CorrectHour(pass, ref(3));
  } else if (node[10] != 'A' && second_hour) {
    CorrectHour(pass, ref(3));
  } else if (node[10] == 'E' && n == 3) {
    DeleteClockPart(pass, ref(2));
  } else if (node[22] == ';' && node[25] == 'E' && n == 5) {
    DeleteClockPart(pass, ref(4));
  } else if (node[8] == 'H' && n == 4) {
    DeleteClockPart(pass, ref(0));
  }
}

// The number written by the digits at node[k] and node[k + 1]; -1 without a digit.
int DayAt(const ParseNode& node, std::size_t k) {
  if (!digit(node[k])) return -1;
  return digit(node[k + 1]) ? (node[k] - '0') * 10 + (node[k + 1] - '0') : node[k] - '0';
}

void CheckDate(const ParsePass& pass, const ParseNode& node) {
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  const int day = node[10] == '-' ? -1 : DayAt(node, 11);
  const int month = node[14] == '-' ? -1 : node[15] - 'a' + 1;
  long year = -1;
  if (node[17] != '-') {
    year = 0;
    // The cap keeps the value inside a 32-bit long: the last step starts from at most 99,999,999
    // and so ends at 999,999,999 at most.
    for (std::size_t k = 19; digit(node[k]) && year < 100'000'000; ++k) {
      year = year * 10 + (node[k] - '0');
    }
  }
  if (ImpossibleDate(day, month, year)) {
    pass.Record(ErrorKind::nemogoc_datum, 6, refs.first(), refs.n(), ErrorChangeType::none);
  }
}

// Kind 170: a blank before three digits in a number becomes a no-break space.
void CheckNumber(const ParsePass& pass, const ParseNode& node) {
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  const std::string_view text = pass.Text(refs.first());
  std::string out;
  bool replaced = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Three digits must follow the blank, so "1 000 000" gets two no-break spaces and "5 kg" gets
    // none.
    if (text[i] == ' ' && i + 3 < text.size() && digit(text[i + 1]) && digit(text[i + 2]) &&
        digit(text[i + 3])) {
      out += "&nbsp;";
      replaced = true;
    } else {
      out += text[i];
    }
  }
  if (replaced) {
    pass.Record(ErrorKind::manjka_nedeljivi_presledek_v_stevilu, 5, refs.first(), 1,
                ErrorChangeType::replace, out);
  }
}

}  // namespace

bool ImpossibleDate(int day, int month, long year) {
  if (month == 0 || month >= 13 || day == 0 || day >= 32) return true;
  // The range tests above need one part only, so month 13 is impossible even without a day; the
  // tests below need both day and month.
  if (day < 0 || month < 0) return false;
  if (day >= 31 && (month == 4 || month == 6 || month == 9 || month == 11)) return true;
  if (month == 2 && day > 29) return true;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  // 29 February is impossible in 1900 but not in 2000; a missing year, being -1, stays under the
  // 1500 limit and passes.
  return month == 2 && day == 29 && year >= 1500 && !leap;
}

NodeOutcome NumberNodes::CheckNode(ParsePass& pass, const ParseNode& node) const {
  if (node.label_is("STV")) {
    // Returning passed leaves the numeral to later rows of the rule table, whereas a date or time
    // node counts as handled even when nothing was recorded.
    if (!node.has(5, "ga")) return NodeOutcome::passed;
    CheckNumber(pass, node);
  } else if (node[5] == 'a') {
    CheckDate(pass, node);
  } else if (node[5] == 'c') {
    CheckTime(pass, node);
  }
  return NodeOutcome::handled;
}

void CheckNumeralCompound(ParsePass& pass, std::size_t pos) {
  const ParseText& s = pass.analysis;
  if (pos < 1 || pos >= s.size()) return;
  const std::size_t open = s.view().rfind('(', pos);
  if (open == ParseText::npos || open < 1) return;
  const References refs = pass.RefsOf(ParseNode(s, open));
  if (refs.empty()) return;
  const bool hyphen = s.at(pos + 2) == 'a';
  std::string suggestion;
  for (std::size_t i = 0; i < refs.tokens.size(); ++i) {
    // Only tokens that directly follow each other get the hyphen: tokens 4 and 5 reading "5" and
    // "letni" give "5-letni" with the letter 'a', and "5letni" without it.
    if (i > 0 && hyphen && refs.tokens[i] == refs.tokens[i - 1] + 1) suggestion += '-';
    suggestion += pass.Text(refs.tokens[i]);
  }
  pass.Record(ErrorKind::najbrz_napacna_tvorjenka_s_stevnikom, 7, refs.first(), refs.n(),
              ErrorChangeType::replace, suggestion);
}
