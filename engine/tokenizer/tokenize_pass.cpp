/*
 * Cuts one block of text into tokens and sentences in a single left-to-right pass. Tokenize resets
 * the output, bounds the text and runs a tokenize_pass; at a position the pass tries a marked
 * span, then, with no word open, the recognisers, then the character rules. A recogniser leaves
 * its result in the tokenizer's own parser members, so values such as a year or a validity mark
 * must be read before that parser matches again. Records are filled in the first free slot and
 * then committed. The first commit that fails is kept in failure_ and ends the pass.
 */
#include "engine/tokenizer/tokenize_pass.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/frame/block_data.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/tokenizer/token_kinds.hpp"
#include "vantil/sl_ctype.hpp"

namespace lxt::tokenizer_detail {
namespace {

namespace vp = vantil::parser;

constexpr vp::match_flags kFlags = vp::match_multiline;
constexpr vp::match_flags kFlagsNoCase = vp::match_multiline | vp::match_case_insensitive;

// Host names without a scheme count as URLs only with one of these endings or the prefix.
constexpr std::string_view kEndings3[] = {".si", ".uk", ".it", ".eu", ".hr", ".de", ".co",
                                          ".jp", ".hu", ".at", ".al", ".je", ".se", ".sk",
                                          ".fr", ".ba", ".mk", ".ch", ".tv", ".ca"};
// The endings are split into tables by length because take_special_token checks the host's length
// once per table and then compares backwards from the host's end. A longer entry in the wrong
// table could make that comparison read before the host.
constexpr std::string_view kEndings4[] = {".biz", ".com", ".edu", ".gov", ".net"};
constexpr std::string_view kEndings5[] = {".info", ".indd"};
constexpr std::string_view kWww = "www";

// Names with an at sign that are no e-mail addresses.
constexpr std::string_view kNotEmail[] = {"Bank@Net", "eBank@Net", "mBank@Net"};

// These tests are fixed to ASCII whatever the locale; lower() is the one that follows the
// settings.
bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool high(char c) { return static_cast<unsigned char>(c) >= 0x80; }
// A loop: the sets are a few bytes long.
bool one_of(char c, std::string_view set) {
  // byte() gives 0 past the end of the text, so a test there fails whatever the set.
  if (c == '\0') return false;
  for (const char m : set)
    if (m == c) return true;
  return false;
}

// A class of bytes as a table: the bytes of `members`, with ASCII letters and digits and
// with the bytes from 0x80 on where asked.
class byte_set {
 public:
  // The constructor is constexpr, so the tables below are built at compile time and a test costs
  // one array read.
  constexpr byte_set(std::string_view members, bool alnum, bool upper_half) {
    for (const char c : members) in_[static_cast<unsigned char>(c)] = true;
    for (int c = 0; c < 256; ++c) {
      const bool letter_or_digit =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      if ((alnum && letter_or_digit) || (upper_half && c >= 0x80)) in_[c] = true;
    }
  }
  // The cast matters where plain char is signed: a byte from 0x80 on would otherwise be a negative
  // index.
  bool operator()(char c) const { return in_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> in_{};
};

// The bytes of a host name before its first dot, references included.
constexpr byte_set kHostBytes("-&#;", true, true);
// The bytes of an e-mail address's local part, references included.
constexpr byte_set kLocalPartBytes("!$%&'*+,-.;=_~#", true, true);
// The bytes of a chemical formula's symbols and counts, references included.
constexpr byte_set kFormulaBytes("&#;", true, false);
// Signs, digits and blanks before the fraction line of a mixed numeral.
constexpr byte_set kMixedNumeralBytes("+- &#;", true, false);
constexpr byte_set kRomanLetters("IVXLCDMivxlcdm", false, false);
constexpr byte_set kHexDigits("0123456789abcdefABCDEF", false, false);
constexpr byte_set kDigits("0123456789", false, false);
constexpr byte_set kCapitals("ABCDEFGHIJKLMNOPQRSTUVWXYZ", false, false);
constexpr byte_set kUrlLeads("[wW", false, false);
constexpr byte_set kIpv6Leads("0123456789abcdefABCDEF:", false, false);
// A telephone number is taken only when it begins with "+" or "0".
constexpr byte_set kPhoneLeads("+0", false, false);
constexpr byte_set kWhiteSpace(" \t\n\r\v\f", false, false);
}  // namespace

// Keeps the text pointer without copying, so the text must outlive the pass. Without a collection
// the Slovene adjustments are on, as they are for language 0.
tokenize_pass::tokenize_pass(PrRezalnik1& tokenizer, PrPodatkiBesedila& data, const char* text,
                             std::size_t end, std::int32_t sentence_limit,
                             const lxt::block_span* spans)
    : t_(tokenizer),
      data_(data),
      text_(text),
      end_(end),
      sentence_limit_(sentence_limit),
      spans_(spans),
      slovene_(tokenizer.collection == nullptr || tokenizer.collection->language() == 0) {
  // Without a collection or its settings the classic locale applies, in which only ASCII letters
  // change case.
  const std::locale& locale = tokenizer.collection && tokenizer.collection->settings()
                                  ? tokenizer.collection->settings()->locale
                                  : std::locale::classic();
  // The table starts as the identity and the locale's tolower then rewrites it in place, so that
  // lower_['A'] holds 'a'.
  for (int c = 0; c < 256; ++c) lower_[c] = static_cast<char>(c);
  std::use_facet<std::ctype<char>>(locale).tolower(lower_.data(), lower_.data() + lower_.size());
}

// Repeats until the text, the sentence limit or a failure ends it, then closes what is still open.
// A limit of -1 means none; a limit of 0 stops before the first token.
PrStageResult tokenize_pass::run() {
  while (pos_ < end_ && failure_ == stage_result::success) {
    if (sentence_limit_ != -1 && data_.sentence_count >= sentence_limit_) break;
    if (take_marked_span()) continue;
    // Recognisers run only at a token start. Inside an open word they are not tried, so digits in
    // the middle of a word are not taken for a number of their own.
    if (!word_open_ && take_special_token()) continue;
    if (const PrStageResult r = apply_character_rules(); r != stage_result::success) return r;
  }
  if (failure_ != stage_result::success) return failure_;
  // The last word has to be closed before the last sentence: close_sentence counts only committed
  // tokens and drops an open word. The position is capped because a step may have moved it past
  // the text.
  close_word(std::min(pos_, end_));
  if (sentence_open_ && sentence_tokens() > 0)
    close_sentence(quotation_ == 0 ? 0 : quotation_flags(paragraph_flag::in_quotation));
  return failure_;
}

// Serves both to record a result and to ask for the state. A later failure does not replace the
// first, and passing success leaves the state as it is.
bool tokenize_pass::failed(PrStageResult r) {
  if (r != stage_result::success && failure_ == stage_result::success) failure_ = r;
  return failure_ != stage_result::success;
}

// Takes the span that starts exactly at the position, if there is one. The list ends at an entry
// of length 0 and need not be sorted, since it is searched from its start each time. A span whose
// start the pass has already gone by, say inside an e-mail address, is not taken. The entry's
// index goes into the token's kind, so it links the token back to its span.
bool tokenize_pass::take_marked_span() {
  if (spans_ == nullptr || spans_[0].length == 0) return false;
  for (std::int32_t i = 0; spans_[i].length != 0; ++i) {
    const lxt::block_span& span = spans_[i];
    // A negative length would move the pass backwards.
    if (span.length < 0 || span.start < 0 || static_cast<std::size_t>(span.start) != pos_) continue;
    // The word in progress ends where the span begins, and is emitted first so that tokens stay in
    // text order.
    close_word(pos_);
    // The token never reaches past the text.
    const std::size_t length = std::min<std::size_t>(span.length, end_ - pos_);
    emit(pos_, length, token_type::word, token_kind::marked_span(i));
    pos_ += length;
    return true;
  }
  return false;
}

// Tries the recognisers in a fixed order and takes the first accepted match, so moving one changes
// how ambiguous text is cut. True means that one token was emitted and the position moved past it.
// False leaves the position alone for the character rules. Three cases return false early on
// purpose, to keep the later recognisers off the text: a Roman numeral, a date with blanks and a
// fraction with a leading zero.
bool tokenize_pass::take_special_token() {
  const std::size_t p = pos_;
  const char c = byte(p);
  if (c == '\x12' || is_space(p)) return false;
  const recogniser_leads& first = leads();
  // A reference counts here as the character it stands for, so "&#49;2" leads with "1". A lead of
  // 0, for a character that is not a single code point, is in none of the sets.
  const char32_t lead = lead_at(p);
  auto lead_in = [lead](const lead_set& set) { return set.contains(lead); };
  auto lead_is = [lead](const byte_set& set) {
    return lead < 0x80 && set(static_cast<char>(lead));
  };
  const bool ascii_digit_lead = lead_is(kDigits);
  const bool digit_lead = lead_in(first.digits);
  std::size_t e = 0;
  auto accept = [&](std::size_t token_end, std::int32_t kind) {
    emit(p, token_end - p, token_type::word, kind);
    pos_ = token_end;
    return true;
  };

  // Quick tests on the bytes ahead rule out most recognisers before they are called; none
  // applies where a reference may spell what they look for.
  const bool reference_near = has_reference_near(p, false);
  // Equals p when no digit stands there; the tests below then look at the first byte itself.
  const std::size_t digits_end = skip(kDigits, p);
  // What follows the digits of a number (after a sign).
  const char after_digits = byte(skip(kDigits, one_of(c, "+-") ? p + 1 : p));
  // The bytes before a host name's first dot (an IPv4 address's too).
  const byte_run& host = reach(host_run_, p, kHostBytes, [](std::size_t) { return false; });
  const bool dotted = byte(host.end) == '.';

  // A Roman numeral standing alone is cut as a word. One spelt in plain letters can end at a
  // boundary only where its run of numeral letters does not go on in a letter or digit.
  const std::size_t roman_end = skip(kRomanLetters, p);
  // "XIV." qualifies, since its run of numeral letters stops at the full stop. "Ivan" does not:
  // the run "Iv" goes on in "a", so the parser is not called.
  const bool roman_candidate = reference_near || (roman_end > p && !ascii_letter(byte(roman_end)) &&
                                                  !ascii_digit(byte(roman_end)));
  // Returning here, rather than going on, keeps the numeral from the recognisers for capitals
  // further down, such as those for licence plates and formulas.
  if (roman_candidate && lead_in(first.roman) && recognise(*t_.roman_numeral, kFlags, e) &&
      boundary(e))
    return false;

  // A date has a separator after its first number, blanks allowed before it.
  const char after_day = byte(skip(kWhiteSpace, digits_end));
  // A match followed by a full stop and a digit is refused, because it is then only the front of a
  // longer dotted number: "1.2.2020" inside "1.2.2020.5" is no date.
  if ((reference_near || one_of(after_day, ".-/&")) && ascii_digit_lead &&
      recognise(*t_.date, kFlags, e) && boundary(e) && !(byte(e) == '.' && is_digit_at(e + 1))) {
    // A date written with blanks, such as "1. 2. 2020", is not made one token; its parts go to the
    // character rules.
    for (std::size_t i = p; i < e; ++i)
      if (byte(i) == ' ' || starts_with_at(i, "&nbsp;")) return false;
    return accept(e, token_kind::date);
  }

  // Without a scheme or an IP address the host needs a listed ending (so a dot) or "www".
  const bool url_candidate = dotted || lead_is(kUrlLeads) || starts_with_at(p, "http") ||
                             starts_with_at(p, "ftp") || starts_with_at(p, "mailto") ||
                             starts_with_at(p, "file") || has_reference_near(p, true);
  if (url_candidate && recognise(*t_.url, kFlags, e, long_window) && boundary(e)) {
    // A scheme or an IP address settles it. Otherwise the host name decides: for "example.si" n is
    // 10 and the three bytes from offset 7 are ".si", so it is taken, while "report.txt" has no
    // listed ending and is not.
    bool accepted = t_.http_scheme->matched() || t_.ftp_scheme->matched() ||
                    t_.mailto_scheme->matched() || t_.file_scheme->matched() ||
                    t_.ipv4_address->matched() || t_.url_ipv6_address->matched();
    if (!accepted && t_.dns_name->matched()) {
      const char* host = text_ + t_.dns_name->interval.start;
      const std::size_t n = t_.dns_name->interval.length();
      auto ends_with = [&](std::string_view ending) {
        return same_ignoring_case(host + n - ending.size(), ending);
      };
      accepted = (n >= 3 && (std::any_of(std::begin(kEndings3), std::end(kEndings3), ends_with) ||
                             same_ignoring_case(host, kWww))) ||
                 (n >= 4 && std::any_of(std::begin(kEndings4), std::end(kEndings4), ends_with)) ||
                 (n >= 5 && std::any_of(std::begin(kEndings5), std::end(kEndings5), ends_with));
    }
    if (accepted) {
      while (e > p + 1 && one_of(byte(e - 1), "!),.:?")) --e;
      return accept(e, token_kind::url);
    }
  }

  if ((reference_near || one_of(byte(digits_end), "/&")) && digit_lead &&
      recognise(*t_.act_year, kFlags, e)) {
    // The parts must follow each other without a gap: year, slash, number, slash, suffix. Each
    // matches_at call starts at the e that the one before it left. For "2004/18/" the year 2004
    // lies in the first range; a two-digit 95 lies in the second, and 1989 in neither.
    const std::uint64_t year = t_.act_year->value;
    if (((year >= 1990 && year <= 2099) || (year >= 60 && year <= 98)) &&
        matches_at(*t_.act_slash, e, e) && matches_at(*t_.act_number, e, e) &&
        matches_at(*t_.act_slash, e, e) && matches_at(*t_.act_suffix, e, e) && boundary(e))
      return accept(e, token_kind::legal_act);
  }

  if ((dotted || reference_near) && ascii_digit_lead && recognise(*t_.ipv4_address, kFlags, e) &&
      boundary(e))
    return accept(e, token_kind::ip_address);
  // An IPv6 address has a colon after at most four hexadecimal digits.
  if ((reference_near || byte(std::min(skip(kHexDigits, p), p + 4)) == ':') &&
      lead_is(kIpv6Leads) && recognise(*t_.ipv6_address, kFlags, e) && boundary(e))
    return accept(e, token_kind::ip_address);

  // An e-mail address needs an at sign where its local part ends, or a reference that may
  // stand for one inside the run.
  if (kLocalPartBytes(c)) {
    const byte_run& local = reach(local_run_, p, kLocalPartBytes, [this](std::size_t i) {
      return byte(i) == '&' && (byte(i + 1) == '#' || starts_with_at(i, "&commat;"));
    });
    // last_mark is a position plus one, so it exceeds p only when the mark is at p or later. The
    // run may have been scanned from an earlier start: a mark at 12 gives 13, which no longer
    // counts for a token that starts at 13.
    if ((byte(local.end) == '@' || local.last_mark > p) &&
        recognise(*t_.email_address, kFlags, e, long_window) && boundary(e)) {
      // A token that begins with one of these names, in exactly this spelling, is still cut as a
      // whole but gets the ordinary kind.
      const bool bank = std::any_of(std::begin(kNotEmail), std::end(kNotEmail),
                                    [&](std::string_view name) { return starts_with_at(p, name); });
      return accept(e, bank ? token_kind::ordinary : token_kind::email);
    }
  }

  if (lead_in(first.emoticon) && recognise(*t_.emoticon, kFlags, e) && !starts_with_at(p, "8)") &&
      boundary(e))
    return accept(e, token_kind::emoticon);

  // Only a number that begins with "+" or "0" is taken.
  if (lead_is(kPhoneLeads) && recognise(*t_.phone_number, kFlags, e) && boundary(e)) {
    // The length is that of the parser's own string, not of the bytes in the text, and includes
    // the plus: "+38612345678" has 12 characters and passes.
    const std::string& number = t_.phone_number->number;
    if (number.size() >= 6 && number.size() <= 15 && (number[0] == '+' || number[0] == '0'))
      return accept(e, token_kind::phone);
  }

  // The identifiers read plain bytes.
  const bool letter = ascii_letter(c) || high(c);
  const bool capital = c >= 'A' && c <= 'Z';
  // The two digits tested are the check digits, which follow the two-letter country code. A number
  // that matches but is not valid stays one token, under a kind of its own; the creditor and SI
  // references below work the same way.
  if (letter && is_digit_at(p + 2) && is_digit_at(p + 3) && recognise(*t_.iban, kFlagsNoCase, e) &&
      boundary(e))
    return accept(e, t_.iban->valid ? token_kind::iban : token_kind::iban_invalid);
  if ((one_of(c, "Rr") || high(c)) && recognise(*t_.creditor_reference, kFlagsNoCase, e) &&
      boundary(e))
    return accept(
        e, t_.creditor_reference->valid ? token_kind::reference : token_kind::reference_invalid);
  if (letter && recognise(*t_.vat_id, kFlagsNoCase, e) && boundary(e))
    return accept(e, token_kind::vat_id);
  // Case counts from here on for codes and plates. With case ignored, an ordinary capitalised word
  // of eight letters could have the shape of a BIC.
  if (capital && recognise(*t_.bic, kFlags, e) && boundary(e)) return accept(e, token_kind::bic);
  if (capital && recognise(*t_.licence_plate, kFlags, e) && boundary(e))
    return accept(e, token_kind::licence_plate);
  if ((one_of(c, "Ss") || high(c)) && recognise(*t_.si_reference, kFlagsNoCase, e) && boundary(e))
    return accept(e,
                  t_.si_reference->valid ? token_kind::reference : token_kind::reference_invalid);

  // A fraction line follows the signs, digits and blanks of a mixed numeral.
  const bool sign_or_digit = digit_lead || lead_in(first.signs);
  const byte_run& mixed =
      reach(mixed_run_, p, kMixedNumeralBytes, [this](std::size_t i) { return byte(i) == '&'; });
  // A further slash after the match rules the fraction out, as in "1/2/3". The fraction part must
  // have matched too, since a mixed numeral may be only a whole number.
  if ((byte(mixed.end) == '/' || mixed.last_mark > p) && sign_or_digit &&
      recognise(*t_.mixed_numeral, kFlags, e) && boundary(e) && byte(e) != '/' &&
      t_.fraction->matched()) {
    // "01/02" has a leading zero in both parts and is left to the character rules; "0/5" has none,
    // because no digit follows its zero.
    auto leading_zero = [&](const vp::basic_parser<char>& part) {
      return byte(part.interval.start) == '0' && is_digit_at(part.interval.start + 1);
    };
    if (!t_.numerator->matched() || !t_.denominator->matched() || leading_zero(*t_.numerator) ||
        leading_zero(*t_.denominator))
      return false;
    return accept(e, token_kind::fraction);
  }

  // Only a number with separators, decimals or an exponent is taken.
  if ((reference_near || one_of(after_digits, ".,eE &")) &&
      (sign_or_digit || lead_in(first.decimal)) && recognise(*t_.number, kFlags, e)) {
    // This end test is stricter than boundary(): after the number there may be one punctuation
    // character at most before a blank or the end. "3,14." passes with the full stop left out of
    // the token, but "3,14)." does not, as the bracket is followed by another mark.
    bool ends_well = e >= end_ || is_space(e);
    if (std::size_t after = 0; !ends_well && punct_at(e, after))
      ends_well = after >= end_ || is_space(after);
    // A bare "1500" is plain and goes to the character rules as a word, where "1.500" or "2,5"
    // would be a number. These parts still hold the result of the match just made.
    const bool plain =
        !t_.grouped_integer->separated && !t_.decimals->matched() && !t_.exponent->matched();
    // A text that begins with a zero and a blank is refused, so that "0 500" is not joined into
    // one number.
    if (ends_well && !starts_with_at(p, "0 ") && !plain) return accept(e, token_kind::number);
  }

  if ((reference_near || one_of(byte(digits_end), ":&")) && digit_lead &&
      recognise(*t_.time, kFlags, e) && t_.minute->interval.length() == 2) {
    // The decimals are tried on a copy, because the separator may match and the digits after it
    // fail. In "12:30." the copy moves past the full stop, no digit follows, and e still marks the
    // end of "12:30" for the test below.
    std::size_t after = e;
    if (matches_at(*t_.decimal_separator, after, after) &&
        matches_at(*t_.ascii_integer, after, after) && boundary(after))
      return accept(after, token_kind::time);
    if (boundary(e)) return accept(e, token_kind::time);
  }

  // A formula needs a count or a charge: a digit, a reference that may be one, or a sign
  // after its letters.
  if (lead_is(kCapitals)) {
    // "NaCl" followed by a blank has neither a mark nor a sign at the end of its run, so the
    // parser is not called. A lead spelt as a numeric reference is itself a mark.
    const byte_run& formula = reach(formula_run_, p, kFormulaBytes, [this](std::size_t i) {
      return ascii_digit(byte(i)) ||
             (byte(i) == '&' && (byte(i + 1) == '#' || starts_with_at(i, "&minus;") ||
                                 starts_with_at(i, "&plus;") || starts_with_at(i, "&hyphen;")));
    });
    // The three bytes are counted in the text: "H2O" is long enough, "H2" is not and stays a word.
    if ((formula.last_mark > p || one_of(byte(formula.end), "+-")) &&
        recognise(*t_.chemical_formula, kFlags, e) && e - p >= 3 &&
        (t_.chemical_formula->has_count || t_.chemical_formula->has_charge) && boundary(e))
      return accept(e, token_kind::chemical_formula);
  }
  return false;
}

// Gives back i itself when the byte there is not in the set or i is at or past the end, so callers
// may pass p + 1 without a check.
template <class InSet>
std::size_t tokenize_pass::skip(const InSet& in_set, std::size_t i) const {
  while (i < end_ && in_set(text_[i])) ++i;
  return i;
}

// Reads b.size() bytes at a without a bound; the caller must know that many are there.
bool tokenize_pass::same_ignoring_case(const char* a, std::string_view b) const {
  for (std::size_t i = 0; i < b.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Covers the eight bytes from p to p + 7. A true result only switches the quick tests off, which
// costs parser calls; the recogniser still decides.
bool tokenize_pass::has_reference_near(std::size_t p, bool numeric) const {
  for (std::size_t i = p; i < p + 8 && i < end_; ++i)
    if (text_[i] == '&' && (!numeric || byte(i + 1) == '#')) return true;
  return false;
}

// A byte that does not begin a reference is returned as it is, undecoded.
char32_t tokenize_pass::lead_at(std::size_t p) const {
  if (p >= end_) return 0;
  if (text_[p] != '&') return static_cast<unsigned char>(text_[p]);
  std::array<std::uint32_t, 2> scratch{};
  std::size_t next = 0;
  const std::uint32_t* cps = vantil::sgml_char_code_points(text_, p, end_, next, scratch);
  return cps[0] != 0 && cps[1] == 0 ? cps[0] : 0;
}

// Any start inside a scanned run shares its end: after a scan from 10 that stopped at 40, a call
// with 25 reuses it and a call with 40 scans anew. This holds only while each run object is used
// with one set and one mark test. The initial values, from 1 and end 0, contain no position, so
// the first call scans.
template <class InRun, class Mark>
const tokenize_pass::byte_run& tokenize_pass::reach(byte_run& run, std::size_t p,
                                                    const InRun& in_run, const Mark& mark) {
  if (p < run.from || p >= run.end) {
    run.from = p;
    run.last_mark = 0;
    std::size_t i = p;
    for (; i < end_ && in_run(text_[i]); ++i)
      if (mark(i)) run.last_mark = i + 1;
    run.end = i;
  }
  return run;
}

// Matches at pos_, so the caller's start must be the position; e changes only on success. Example
// for a cut: from position 1000 in a long text the short window ends at 1256. A match ending at
// 1239 is taken, one ending at 1240 is within the slack and refused.
bool tokenize_pass::recognise(vantil::parser::basic_parser<char>& parser, std::uint32_t flags,
                              std::size_t& e, std::size_t window) {
  // A match that reaches the window's end (or nearly: a parser may look a few bytes ahead)
  // may be cut, so it is no token; inside it, neither is any later match of this recogniser.
  for (std::size_t i = 0; i < cut_count_; ++i)
    if (cut_matches_[i].parser == &parser && pos_ < cut_matches_[i].until) return false;
  const std::size_t window_end = std::min(end_, pos_ + window);
  // An empty match is refused, since a token of length 0 would leave the pass where it is.
  if (!parser.match(text_, pos_, window_end, flags) || parser.interval.end <= pos_) return false;
  e = parser.interval.end;
  if (window_end < end_ && e + cut_slack >= window_end) {
    std::size_t i = 0;
    while (i < cut_count_ && cut_matches_[i].parser != &parser) ++i;
    // A recogniser reuses its slot or takes the next free one. With the table full the cut is not
    // remembered, which costs repeated matching but does not change this refusal.
    if (i < cut_matches_.size()) {
      cut_matches_[i] = {&parser, e};
      cut_count_ = std::max(cut_count_, i + 1);
    }
    return false;
  }
  return true;
}

// Matches a further part of a token. The window is counted from the token's start, not from at, so
// the parts share one limit. As at is passed by value, a caller may give the same variable for
// both arguments; it stays unchanged on failure.
bool tokenize_pass::matches_at(vantil::parser::basic_parser<char>& parser, std::size_t at,
                               std::size_t& e) {
  const std::size_t window_end = std::min(end_, pos_ + short_window);
  if (at >= window_end || !parser.match(text_, at, window_end, kFlags) || parser.interval.end <= at)
    return false;
  e = parser.interval.end;
  return true;
}

bool tokenize_pass::starts_with_at(std::size_t i, std::string_view s) const {
  // The first test protects the subtraction, which is unsigned and would wrap for an i past the
  // end.
  if (i > end_ || end_ - i < s.size()) return false;
  for (std::size_t k = 0; k < s.size(); ++k)
    if (text_[i + k] != s[k]) return false;
  return true;
}

peeked tokenize_pass::peek(std::size_t i) const {
  peeked out;
  std::size_t n = 0;
  while (n < peeked::capacity && i + n < end_) {
    out.bytes[n] = text_[i + n];
    ++n;
  }
  // At most 128 bytes are copied, and the array has one more for this 0.
  out.bytes[n] = '\0';
  return out;
}

// The end of the text is not a blank here, though boundary() accepts it; callers that allow both
// test the end themselves.
bool tokenize_pass::is_space(std::size_t p) {
  return p < end_ && t_.space->match(text_, p, end_, kFlags);
}

bool tokenize_pass::boundary(std::size_t p) {
  if (p >= end_ || t_.space_or_punct->match(text_, p, end_, kFlags)) return true;
  std::size_t after = 0;
  return t_.own_classes && own_class_at(p, false, after);
}

// The engine's own classes give punctuation by difference: what is blank or punctuation but not
// blank alone. The value of after means something only when the result is true.
bool tokenize_pass::punct_at(std::size_t p, std::size_t& after) {
  if (p >= end_) return false;
  if (t_.punct->match(text_, p, end_, kFlags)) {
    after = t_.punct->interval.end;
    return true;
  }
  return t_.own_classes && own_class_at(p, false, after) && !own_class_at(p, true, after);
}

bool tokenize_pass::own_class_at(std::size_t p, bool blank_only, std::size_t& after) const {
  std::array<std::uint32_t, 2> scratch{};
  const std::uint32_t* c = vantil::sgml_char_code_points(text_, p, end_, after, scratch);
  if (c[0] == 0) return false;
  // A character may decode to several code points, and each of them has to be in the class.
  for (; *c != 0; ++c)
    if (!vantil::sl_isspace(*c) && (blank_only || !vantil::sl_ispunct(*c))) return false;
  return true;
}

bool tokenize_pass::closing_quote_at(std::size_t p, std::size_t& length) const {
  if (p >= end_) return false;
  const peeked at = peek(p);
  if (!IsClosingQuote(at)) return false;
  length = static_cast<std::size_t>(CharLength(at));
  return true;
}

void tokenize_pass::emit(std::size_t start, std::size_t length, std::int32_t type,
                         std::int32_t kind) {
  // The first token of a sentence opens it. Its index must be taken before AddToken moves the
  // count on.
  if (!sentence_open_) {
    sentence_first_ = data_.token_count;
    sentence_open_ = true;
  }
  // The slot at token_count is not yet part of the data; the fields are filled first and AddToken
  // then commits them.
  const int i = data_.token_count;
  data_.token(PrPodatkiBesedila::token_start)[i] = static_cast<std::int32_t>(start);
  data_.token(PrPodatkiBesedila::token_length)[i] = static_cast<std::int32_t>(length);
  data_.token(PrPodatkiBesedila::token_type)[i] = type;
  data_.token(PrPodatkiBesedila::token_kind)[i] = kind;
  data_.token(PrPodatkiBesedila::token_reading_count)[i] = 0;
  data_.token(PrPodatkiBesedila::token_first_reading)[i] = 0;
  data_.token(PrPodatkiBesedila::token_chosen_reading)[i] = 0;
  data_.token(PrPodatkiBesedila::token_chosen_code)[i] = 0;
  failed(data_.AddToken());
}

// Does nothing without an open word, so callers need not check. The position p is the word's
// exclusive end and must not lie before its start.
void tokenize_pass::close_word(std::size_t p) {
  if (!word_open_) return;
  // The start is already in the slot; emit writes it again with the rest.
  emit(word_start_, p - word_start_, token_type::word, token_kind::ordinary);
  word_open_ = false;
  protected_end_ = 0;
  word_closed_now_ = true;
}

// Commits the sentence and a paragraph that holds just this sentence. The index s is saved first
// because the paragraph refers to it after the count has moved on.
void tokenize_pass::close_sentence(std::uint8_t flags) {
  const int s = data_.sentence_count;
  data_.sentence(PrPodatkiBesedila::sentence_first_token)[s] = sentence_first_;
  data_.sentence(PrPodatkiBesedila::sentence_token_count)[s] = sentence_tokens();
  data_.sentence(PrPodatkiBesedila::sentence_analysis)[s] = 0;
  data_.sentence(PrPodatkiBesedila::sentence_flag)[s] = 0;
  data_.sentence_flags()[s] = 0;
  failed(data_.AddSentence());

  const int r = data_.paragraph_count;
  data_.paragraph(PrPodatkiBesedila::paragraph_first_sentence)[r] = s;
  data_.paragraph(PrPodatkiBesedila::paragraph_sentence_count)[r] = 1;
  data_.paragraph(PrPodatkiBesedila::paragraph_analysis)[r] = 0;
  data_.paragraph(PrPodatkiBesedila::paragraph_truncated)[r] = 0;
  data_.paragraph_flags()[r] = flags;
  failed(data_.AddParagraph());

  // quotation_ is left alone, as a quotation may run on into the next sentence.
  sentence_open_ = false;
  sentence_content_ = false;
  word_open_ = false;
  protected_end_ = 0;
}

std::uint8_t tokenize_pass::quotation_flags(std::uint8_t base) const {
  return static_cast<std::uint8_t>(base | (quotation_ == 1 ? paragraph_flag::quotation_opens : 0));
}

// With the sentence's first token at 5 and 9 tokens committed, the count is 4; a word still open
// is not in it.
std::int32_t tokenize_pass::sentence_tokens() const { return data_.token_count - sentence_first_; }

bool tokenize_pass::cancelled() const {
  vantil::progress<unsigned long>* progress = t_.collection ? t_.collection->progress() : nullptr;
  return progress != nullptr && progress->cancel();
}

}  // namespace lxt::tokenizer_detail

// The checks for a null target and for cancellation come before Reset, so in those cases the data
// keeps its earlier content. The recognisers keep their match state in this object, so two calls
// on one tokenizer must not overlap.
PrStageResult PrRezalnik1::Tokenize(PrPodatkiBesedila* data, const char* text, std::int32_t length,
                                    std::int32_t sentence_limit, std::int32_t mode,
                                    const lxt::block_span* spans) {
  if (data == nullptr) return -1;
  vantil::progress<unsigned long>* progress = collection ? collection->progress() : nullptr;
  if (progress != nullptr && progress->cancel()) return stage_result::tokenizer_cancelled;
  if (const PrStageResult r = data->Reset(100, 100, 2000); r < 0) return r;
  data->mode = mode;
  if (text == nullptr) text = "";
  // Nothing at or past the limit is read; a limit below -1 reads nothing.
  const std::size_t end = length == -1 ? std::strlen(text)
                          : length < 0 ? 0
                                       : strnlen(text, static_cast<std::size_t>(length));
  lxt::tokenizer_detail::tokenize_pass pass(*this, *data, text, end, sentence_limit, spans);
  return pass.run();
}
