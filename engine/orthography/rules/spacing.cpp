/*
 * Walks the tokens of one segment and judges the bytes directly before and after them in the
 * block's text. CheckSegment builds one Tokens view and makes three passes over it: marks and
 * brackets, numbers with units, then doubled blanks. Findings go to the checker as they are met,
 * and some rules first look in the block's error list so that a place already reported is not
 * reported again. Entities such as "&hellip;" are compared as spelled-out text, and only a plain '
 * ' counts as a blank, so a non-breaking space never does.
 */
#include "engine/orthography/rules/spacing.hpp"

#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/frame/error_list.hpp"
#include "engine/frame/index.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/orthography/checker/checker.hpp"

namespace {

using D = PrPodatkiBesedila;

// Each entity is exactly 8 bytes long; letter_before compares 8 bytes without measuring, so an
// entry of another length would break it.
constexpr std::array<const char*, 8> caron_letters = {
    "&ccaron;", "&Ccaron;", "&scaron;", "&Scaron;", "&zcaron;", "&Zcaron;", "&cacute;", "&Cacute;"};

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// The segment's tokens as the rules read them.
struct Tokens {
  const PassScope& pass;
  const D& data;
  const char* text;

  int start(int t) const { return data.token(D::token_start)[at(t)]; }
  int length(int t) const { return data.token(D::token_length)[at(t)]; }
  int end(int t) const { return start(t) + length(t); }
  bool symbol(int t) const { return data.token(D::token_type)[at(t)] != 0; }
  std::string_view word(int t) const { return {text + start(t), at(length(t))}; }
  char after(int t) const { return text[end(t)]; }
  // At the start of the text there is no byte before, and '\0' makes the comparisons with ' ' or
  // '(' fail.
  char before(int t) const { return start(t) > 0 ? text[start(t) - 1] : '\0'; }
  bool word_after(int t) const { return CharClass(text + end(t)) == 2; }
  // A letter, an ASCII one or one of the caron entities, ends right before the token.
  bool letter_before(int t) const {
    const int s = start(t);
    if (s > 0 && ascii_letter(text[s - 1])) return true;
    if (s < 8) return false;
    // In "mi&scaron;(" the 8 bytes before the bracket are "&scaron;", which counts as a letter
    // although the last byte is ';'.
    for (const char* e : caron_letters) {
      if (std::memcmp(text + s - 8, e, 8) == 0) return true;
    }
    return false;
  }
  bool adjacent(int t, int u) const { return end(t) == start(u); }
  bool has_readings(int t) const { return data.token(D::token_reading_count)[at(t)] > 0; }
  // Call only after has_readings(t): the token's first reading is used as an index without a
  // check.
  const char* first_msd(int t) const {
    return pass.checker.MsdOf(data.readings()[at(data.token(D::token_first_reading)[at(t)])]);
  }
  // With the default first of -1 a finding of the kind anywhere in the block matches, not just one
  // in this segment.
  bool kind_recorded(ErrorKind kind, int first = -1) const {
    const PrNapakeBesedila& errors = *pass.block.errors;
    for (int i = 0; i < errors.error_count(); ++i) {
      if (errors.at(i).kind == KindNumber(kind) && (first < 0 || errors.at(i).first_token == first))
        return true;
    }
    return false;
  }
  void record(ErrorKind kind, int level, int t, ErrorChangeType change,
              const char* suggestion = nullptr) const {
    pass.checker.Record(pass.block, {kind, level, t, 1, change, suggestion});
  }
};

bool ellipsis(std::string_view w) { return w == "&hellip;" || w == "..."; }

// A bracket around a part of a word: "(po)nastavitev".
bool bracket_inside_word(const Tokens& k, int t, char mark) {
  // For "(po)nastavitev" the tokens "(", "po" and ")" touch, so the word after ")" is no error.
  // The bracketed part must be a single token.
  return mark == ')' && t >= 2 && k.word(t - 2) == "(" && k.adjacent(t - 2, t - 1) &&
         k.adjacent(t - 1, t);
}

void one_byte_mark(const Tokens& k, int t, char mark) {
  const int tokens = k.data.token_count;
  if (std::strchr("!),.:;?", mark) != nullptr) {
    // The two checks are independent: "je ,da" gets a finding for the blank before the comma and
    // another for the missing one after it.
    if (k.word_after(t) && !bracket_inside_word(k, t, mark))
      k.record(ErrorKind::manjka_presledek_za_locilom, 6, t, ErrorChangeType::space_after);
    if (k.start(t) > 0 && k.before(t) == ' ') {
      // A time written with a blank before the colon: "10 :30".
      const bool time = mark == ':' && t > 0 && t + 1 < tokens && !k.symbol(t - 1) &&
                        !k.symbol(t + 1) && digit(k.text[k.start(t - 1)]) &&
                        digit(k.text[k.start(t + 1)]);
      if (!time)
        k.record(ErrorKind::odvecen_presledek_pred_locilom, 6, t, ErrorChangeType::no_space_before);
    }
  }
  if (mark == '(') {
    if (k.after(t) == ' ')
      k.record(ErrorKind::odvecen_presledek_za_locilom, 6, t, ErrorChangeType::no_space_after);
    if (k.letter_before(t))
      k.record(ErrorKind::manjka_presledek_pred_locilom, 6, t, ErrorChangeType::space_before);
  }
  if (mark == '%' && k.start(t) > 0 && (ascii_letter(k.before(t)) || digit(k.before(t))))
    k.record(ErrorKind::manjka_presledek_pred_locilom, 6, t, ErrorChangeType::space_before);
  // A comma alone in brackets is the sign itself ("z vejico (,)").
  if (mark == ',' && t + 1 < tokens && !(k.before(t) == '(' && k.after(t) == ')')) {
    const char next = k.after(t);
    // In ",." the next token has length 1 and the comma is reported here. In ",..." it has length
    // 3, so the case falls through to the ellipsis branch below.
    if ((next == '.' && k.length(t + 1) != 3) || next == ':' || next == ')') {
      k.record(ErrorKind::morda_odvecna_vejica_pred_piko, 5, t, ErrorChangeType::remove);
    } else if (next == ',') {
      // The second comma is the one reported (t + 1), so the first of the pair stays.
      k.record(ErrorKind::dvojna_vejica, 5, t + 1, ErrorChangeType::remove);
    } else if (ellipsis(k.word(t + 1)) &&
               !k.kind_recorded(ErrorKind::najbrz_odvecna_vejica_pred_tripicjem)) {
      k.record(ErrorKind::najbrz_odvecna_vejica_pred_tripicjem, 5, t, ErrorChangeType::remove);
    }
  }
  // The length test limits this to a lone "!" after the full stop.
  if (mark == '.' && t + 1 < tokens && k.after(t) == '!' && k.length(t + 1) == 1)
    k.record(ErrorKind::morda_odvecna_pika, 5, t, ErrorChangeType::remove);
}

// A letter and its full stop as a token of its own ("t." of "t.j.").
bool letter_and_stop(const Tokens& k, int t) {
  const std::string_view w = k.word(t);
  return !k.symbol(t) && w.size() == 2 && ascii_letter(w[0]) && w[1] == '.';
}

// Abbreviations of several words written without their spaces ("t.j.", "d.o.o."): the
// tokenizer cuts them into letters with their full stops, one right after the other. The
// spaces after the inner full stops are missing (kind 55), not a space after a mark.
// True when token t belongs to such a run; its first token reports it.
bool abbreviation_run(const Tokens& k, int t) {
  if (!letter_and_stop(k, t)) return false;
  // A later member of a run answers true without recording. This must come before the counting, or
  // "d.o.o." would be reported again from its second token.
  if (t > 0 && letter_and_stop(k, t - 1) && k.adjacent(t - 1, t)) return true;
  int n = 1;
  // For "t.j." n reaches 2, and the one finding covers both tokens with the suggestion
  // "t.&nbsp;j.".
  while (t + n < k.data.token_count && k.adjacent(t + n - 1, t + n) && letter_and_stop(k, t + n))
    ++n;
  if (n < 2) return false;
  std::string spaced(k.word(t));
  for (int i = 1; i < n; ++i) spaced += "&nbsp;" + std::string(k.word(t + i));
  k.pass.checker.Record(k.pass.block, {ErrorKind::manjkajo_presledki_v_krajsavi, 2, t, n,
                                       ErrorChangeType::replace, spaced.c_str()});
  return true;
}

void marks_and_brackets(const Tokens& k, int t) {
  const std::string_view w = k.word(t);
  if (!k.symbol(t)) {
    // abbreviation_run records a finding as a side effect, so it stands last and runs only for a
    // token with a full stop that touches the next word.
    if (w.size() >= 2 && w.back() == '.' && k.word_after(t) && !abbreviation_run(k, t))
      k.record(ErrorKind::manjka_presledek_za_locilom, 6, t, ErrorChangeType::space_after);
    return;
  }
  if (w.size() == 1) {
    one_byte_mark(k, t, w[0]);
  } else if (ellipsis(w)) {
    if (k.word_after(t))
      k.record(ErrorKind::manjka_presledek_za_locilom, 6, t, ErrorChangeType::space_after);
    if (k.start(t) > 0 && k.letter_before(t))
      k.record(ErrorKind::manjka_presledek_pred_locilom, 6, t, ErrorChangeType::space_before);
  } else if (w == "..") {
    // After a blank the two dots are read as a short ellipsis, so "tam .." suggests "..." while
    // "tam.." suggests ".".
    k.record(ErrorKind::morda_odvecna_pika, 6, t, ErrorChangeType::replace,
             k.before(t) == ' ' ? "..." : ".");
  } else if (w == "&hellip;.") {
    k.record(ErrorKind::morda_odvecna_pika_pri_treh_pikah, 6, t, ErrorChangeType::replace,
             "&hellip;");
  } else if (w == "....") {
    k.record(ErrorKind::morda_odvecna_pika_pri_treh_pikah, 6, t, ErrorChangeType::replace, "...");
  }
}

// A numeral in digits and the unit after it.
void unit(const Tokens& k, int t) {
  // The caller starts at the second token of the segment, so the number never comes from the
  // segment before.
  const int number = t - 1;
  if (k.symbol(t) || k.symbol(number) || !k.has_readings(t) || !k.has_readings(number)) return;
  const char* n = k.first_msd(number);
  const char* u = k.first_msd(t);
  // The tagger's own reading of a digit string leaves the numeral type open ('-').
  if (n[0] != 'K' || (n[1] != 'g' && n[1] != 'o' && n[1] != '-') || n[5] != 'a') return;
  if (u[0] != 'S' || (u[1] != 'q' && u[1] != 'o')) return;
  const bool degree = k.word(t) == "&deg;";
  // "5kg" lacks its space, but a degree sign belongs right at the number. If the number already
  // has a finding for a missing space between words, no second one is made.
  if (k.adjacent(number, t)) {
    if (!degree && !k.kind_recorded(ErrorKind::najbrz_manjka_presledek_med_besedama, number))
      k.record(ErrorKind::manjka_presledek_pred_enoto, 6, t, ErrorChangeType::space_before);
    return;
  }
  // Both unit types count when the space is missing; only 'q' goes on to the checks of an existing
  // gap.
  if (u[1] != 'q') return;
  if (degree) {
    k.record(ErrorKind::odvecen_presledek_pred_enoto, 6, t, ErrorChangeType::no_space_before);
  } else if (k.before(t) == ' ') {
    k.record(ErrorKind::manjka_nedeljivi_presledek_pred_enoto, 4, t, ErrorChangeType::nbsp_before);
  }
}

// Two or three blanks after the token; longer runs are taken as layout.
void doubled_blank(const Tokens& k, int t) {
  const char* p = k.text + k.end(t);
  // Each byte is read only if the ones before it were blanks, so the test stops at a terminator.
  // Two or three blanks pass; with four, p[2] and p[3] are both blanks and nothing is recorded.
  if (p[0] == ' ' && p[1] == ' ' && !(p[2] == ' ' && p[3] == ' '))
    k.record(ErrorKind::morda_odvecen_dvojni_presledek, 6, t, ErrorChangeType::token_text);
}

}  // namespace

void SpacingAndUnits::CheckSegment(PassScope& pass) const {
  if (pass.block.analysed == nullptr || pass.block.text == nullptr ||
      pass.block.errors == nullptr || pass.checker.tokenCount < 1)
    return;
  const PrPravopisnik1& c = pass.checker;
  const Tokens k{pass, *pass.block.analysed, pass.block.text};
  const int first = c.firstToken;
  const int end = first + c.tokenCount;
  for (int t = first; t < end; ++t) marks_and_brackets(k, t);
  for (int t = first + 1; t < end; ++t) unit(k, t);
  // The last token of the block is left out, so blanks trailing at the end of its text are not
  // reported.
  for (int t = first; t < end && t + 1 < k.data.token_count; ++t) doubled_blank(k, t);
}
