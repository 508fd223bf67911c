// The character rules: for text no recogniser took, where words begin and end, which marks
// are tokens of their own and where sentences end, with the Slovene abbreviations, ordinals,
// case endings after a hyphen and quotation marks.
#include <algorithm>
#include <string_view>

#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/tokenizer/token_kinds.hpp"
#include "engine/tokenizer/tokenize_pass.hpp"

namespace lxt::tokenizer_detail {
namespace {

using sv = std::string_view;

constexpr vantil::parser::match_flags kFlags = vantil::parser::match_multiline;

// Units of measure and currencies, split off a number they follow directly ("5km").
constexpr sv kUnits[] = {
    "m",      "cm",      "mm",       "km",       "&euro;",   "&curren;", "&dollar;", "&pound;",
    "&yen;",  "&cent;",  "&percnt;", "&permil;", "ms",       "s",        "&deg;C",   "&deg;F",
    "&deg;K", "&deg;",   "&micro;s", "&ohm;",    "&micro;m", "dag",      "ccm",      "Hz",
    "kHz",    "MHz",     "GHz",      "g",        "kg",       "W",        "lb",       "lbs",
    "hPa",    "nm",      "mg",       "k&ohm;",   "M&ohm;",   "V",        "A",        "pc",
    "oz",     "ml",      "min",      "mph",      "t",        "ft",       "in",       "m2",
    "km2",    "cm2",     "m3",       "km3",      "cm3",      "Ah",       "mAh",      "EUR",
    "USD",    "DEM",     "SIT",      "kV",       "l",        "kB",       "MB",       "GB",
    "TB",     "stopinj", "gr"};
static_assert(std::size(kUnits) == 67);

// Words after which a full stop stands apart and does not end the sentence ("ga.", "C.").
constexpr sv kAmbiguous[] = {"ga",    "go", "ge", "g",    "slov", "C",  "ok",
                             "pomor", "it", "X",  "prid", "a",    "nem"};

// Case endings that join a hyphenated word ("EU-ja"), and those after a number ("5-tih").
constexpr sv kEndings[] = {"a",     "e",     "u",      "ih",     "om",     "ov",     "ova",
                           "ove",   "ovem",  "ovemu",  "ovega",  "ovi",    "ovih",   "ovim",
                           "ovima", "ovimi", "ja",     "je",     "ji",     "ju",     "jem",
                           "jev",   "jeva",  "jeve",   "jevem",  "jevemu", "jevega", "jevi",
                           "jevih", "jevim", "jevima", "jevimi", "jih"};
constexpr sv kDigitEndings[] = {"tih", "tim", "tima", "timi"};

// Acronyms whose hyphen stays apart unless an ending follows.
constexpr sv kAcronyms[] = {"USB", "GUT", "HIP", "MB", "PH", "EU", "LJ"};

// What after a full stop keeps it inside the word ("google.com", "PROGRAM.EXE").
constexpr sv kExtensions[] = {"SI",  "com", "net", "org", "si",  "BAT",
                              "COM", "CPP", "DOC", "EXE", "NET", "ORG"};

// Marks after which a closing quotation mark or parenthesis still belongs to the sentence.
constexpr sv kFinalMarks[] = {"...", "!", "?", "....", "&hellip;"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }
bool ascii_alnum(char c) { return is_digit(c) || is_capital(c) || (c >= 'a' && c <= 'z'); }
// A capital: "A" to "Z", or a reference whose name begins with one.
bool capital_char(const char* c) { return is_capital(c[0]) || (c[0] == '&' && is_capital(c[1])); }
template <std::size_t N>
bool one_of(sv s, const sv (&list)[N]) {
  return std::find(std::begin(list), std::end(list), s) != std::end(list);
}

}  // namespace

PrStageResult tokenize_pass::apply_character_rules() {
  form_unit();
  word_closed_now_ = false;
  if (emoticon_after_word()) return stage_result::success;
  adjust_class();
  open_sentence_for_unit();
  if (split_unit_of_measure()) return stage_result::success;
  if (protected_end_ != 0 && pos_ < protected_end_) {
    append_unit(false);
    return stage_result::success;
  }
  if (extend_between_digits() || full_stop_in_word()) return stage_result::success;
  if (class_ == 4) return single_full_stop();
  if (class_ == 5)
    sentence_final_mark();
  else
    dispatch_class();
  return stage_result::success;
}

void tokenize_pass::form_unit() {
  const std::size_t p = pos_;
  const char c = byte(p);
  std::size_t n = 1;
  std::size_t reference = 0;  // bytes of a reference unit before anything joined to it
  if (c == '\x12') {
    while (p + n < end_ && byte(p + n) != '\x13') ++n;
    if (p + n < end_) ++n;
  } else if (c == '!' || c == '?') {
    if (byte(p + 1) == c && byte(p + 2) == c)
      n = 3;
    else if (byte(p + 1) == c && byte(p - 1) != c)
      n = 2;
  } else if (c == '.') {
    std::size_t run = 1;
    while (run <= max_full_stop_run && byte(p + run) == '.') ++run;
    if (run == 2)
      n = byte(p - 1) == '.' ? 1 : 2;
    else if (run >= 3)
      n = std::min(run, max_full_stop_run);
  } else if (c == '&') {
    while (n <= max_reference_scan) {
      const char b = byte(p + n);
      if (b == '\0') break;
      ++n;
      if (b == ';' || b == ' ') break;
    }
    reference = n;
    if (n == 8 && starts_with_at(p, "&hellip;") && byte(p + 8) == '.') n = 9;
  }
  // Combining marks ("&#x301;") stay with the character before them.
  while (byte(p + n) == '&' && byte(p + n + 1) == '#') {
    char mark[9] = {};
    for (std::size_t i = 0; i < 8; ++i) mark[i] = byte(p + n + i);
    const int length = CombiningRefLength(mark);
    if (length == 0) break;
    n += static_cast<std::size_t>(length);
  }
  unit_length_ = n;

  // The copy is bounded; a reference in it always ends with ";".
  std::size_t k = 0;
  const std::size_t copy = std::min(n, peeked::capacity);
  for (std::size_t i = 0; i < copy; ++i) {
    unit_[k++] = text_[p + i];
    if (i + 1 == reference && text_[p + i] != ';') {
      if (text_[p + i] == ' ')
        unit_[k - 1] = ';';
      else
        unit_[k++] = ';';
    }
  }
  unit_[k] = '\0';
  unit_view_ = sv(unit_, k);
  // A plain letter or digit is class 2 without looking further; a reference's class is
  // remembered, as a text uses few of them.
  if (k == 1 && ascii_alnum(unit_[0]))
    class_ = 2;
  else if (unit_[0] == '&' && k >= 2 && k < sizeof(class_memo::text))
    class_ = memo_class(unit_view_);
  else
    class_ = CharClass(unit_);
}

int tokenize_pass::memo_class(std::string_view unit) {
  const std::size_t slot = (unit.size() * 31 + static_cast<unsigned char>(unit[1]) * 7 +
                            static_cast<unsigned char>(unit[unit.size() - 2])) %
                           class_memos_.size();
  class_memo& memo = class_memos_[slot];
  if (memo.length != unit.size() || sv(memo.text, memo.length) != unit) {
    std::copy(unit.begin(), unit.end(), memo.text);
    memo.text[unit.size()] = '\0';
    memo.length = static_cast<std::uint8_t>(unit.size());
    memo.unit_class = static_cast<std::int8_t>(CharClass(memo.text));
  }
  return memo.unit_class;
}

bool tokenize_pass::emoticon_after_word() {
  if (!word_open_ || (class_ != 3 && class_ != 4 && class_ != 5)) return false;
  const char32_t lead = lead_at(pos_);
  std::size_t e = 0;
  if (byte(pos_) == '>' || !leads().emoticon.contains(lead) ||
      !recognise(*t_.emoticon, kFlags, e) || !boundary(e))
    return false;
  close_word(pos_);
  emit(pos_, e - pos_, token_type::word, token_kind::emoticon);
  pos_ = e;
  return true;
}

void tokenize_pass::adjust_class() {
  if (!word_open_ || !slovene_) return;
  const sv u = unit_view_;
  const std::size_t after = pos_ + unit_length_;
  const sv word(text_ + word_start_, pos_ - word_start_);
  if (u == "'" || u == "\x92" || u == "&rsquo;") {
    // An apostrophe continues the word unless the word ends there.
    const char b = byte(after);
    if (!(b == '\0' || is_digit(b) || sv(",. !')?").find(b) != sv::npos || b == '\x92' ||
          starts_with_at(after, "&hell")))
      class_ = 2;
  } else if (u == "-") {
    const std::size_t n = word.size();
    if (n == 1 && all_letters_)
      class_ = 2;
    else if ((n == 2 || n == 3) && all_capitals_ && !one_of(word, kAcronyms))
      class_ = 2;
    const bool digit_list = all_digits_ && byte(pos_ + 1) == 't';
    std::size_t ending = 0;
    auto longest = [&](const auto& list) {
      for (const sv e : list)
        if (e.size() > ending && starts_with_at(pos_ + 1, e)) ending = e.size();
    };
    if (digit_list)
      longest(kDigitEndings);
    else
      longest(kEndings);
    if (ending > 0) {
      const char b = byte(pos_ + 1 + ending);
      if (b == '\0' || sv(" !\"),.;?").find(b) != sv::npos) class_ = 2;
    }
  } else if (u == ".") {
    if ((word == "Z" && starts_with_at(after, "Dej")) ||
        (word == "Resni" && starts_with_at(after, "c")) ||
        (word == "Si" && starts_with_at(after, "m")))
      class_ = 22;
  } else if (class_ == 3 && u == ":" && byte(after) == ' ') {
    // A colon that introduces a quotation or a clause ends the sentence.
    if (IsOpeningQuote(peek(after + 1)) || starts_with_at(after + 1, "&ccaron;e ") ||
        starts_with_at(after + 1, "ali ") || starts_with_at(after + 1, "ko "))
      class_ = 5;
  }
}

void tokenize_pass::open_sentence_for_unit() {
  if (!sentence_open_) {
    sentence_first_ = data_.token_count;
    sentence_open_ = true;
    sentence_content_ = false;
  }
  if (sentence_content_) return;
  if (IsOpeningQuote(unit_)) {
    if (quotation_ == 0) quotation_ = 1;
  } else if (quotation_ == 1) {
    quotation_ = 2;
  }
  if (class_ != 1) sentence_content_ = true;
}

bool tokenize_pass::split_unit_of_measure() {
  if (!word_open_ || class_ != 2) return false;
  const sv u = unit_view_;
  if (!all_digits_ &&
      !(is_digit_at(pos_ - 1) && (u.starts_with("&percnt;") || u.starts_with("&deg;"))))
    return false;
  if (is_digit(u[0])) return false;  // no unit begins with a digit
  auto terminated = [&](std::size_t i) {
    const char b = byte(i);
    return b == '\0' || sv("\t\v\f !\"),./:;?").find(b) != sv::npos || starts_with_at(i, "&quot;");
  };
  for (const sv unit : kUnits) {
    if (starts_with_at(pos_, unit) && terminated(pos_ + unit.size())) {
      close_word(pos_);
      start_word(pos_);
      pos_ += unit_length_;
      return true;
    }
  }
  return false;
}

bool tokenize_pass::extend_between_digits() {
  if (!word_open_ || pos_ == 0) return false;
  const sv u = unit_view_;
  const bool digit_before = is_digit_at(pos_ - 1);
  if ((u == "," || u == ".") && digit_before) {
    if (is_digit_at(pos_ + 1)) {
      append_unit(false);
      return true;
    }
    // "12.5." at the end of the text: the last full stop stands apart.
    if (byte(pos_ + 1) == '\0' && all_digits_ && pos_ >= 3 &&
        (byte(pos_ - 2) == '.' || byte(pos_ - 3) == '.')) {
      if (u == ",") {
        append_unit(false);
      } else {
        close_word(pos_);
        emit(pos_, 1, token_type::separable_full_stop, token_kind::ordinary);
        pos_ += 1;
      }
      return true;
    }
  }
  if (u == ":" && digit_before && is_digit_at(pos_ + 1)) {
    append_unit(false);
    return true;
  }
  if (u == "/" && digit_before && byte(pos_ + 1) >= '1' && byte(pos_ + 1) <= '9' &&
      !(pos_ >= 2 && byte(pos_ - 2) == ',')) {
    append_unit(false);
    return true;
  }
  return false;
}

const char* tokenize_pass::find_abbreviation(const char* const* list, bool dotted_only,
                                             char& marker) const {
  const sv word(text_ + word_start_, pos_ - word_start_);
  const char first = lower(word[0]);
  for (; *list != nullptr; ++list) {
    // Most entries differ from the word in their first letter.
    const char* head = *list;
    if (*head == '!' || *head == '#') ++head;
    if (*head == '=') ++head;
    if (lower(*head) != first) continue;
    sv entry(*list);
    if (dotted_only && entry.find('.') == sv::npos) continue;
    marker = entry[0] == '!' || entry[0] == '#' ? entry[0] : '\0';
    if (marker != '\0') entry.remove_prefix(1);
    bool hit = false;
    if (entry[0] == '=')
      hit = word == entry.substr(1);
    else if (dotted_only)
      // Inner full stops: the entry is matched against the text from the word's start.
      hit = word.size() <= entry.size() && same_ignoring_case(peek(word_start_), entry);
    else
      hit = word.size() == entry.size() && same_ignoring_case(word.data(), entry);
    if (hit) return *list;
  }
  return nullptr;
}

bool tokenize_pass::abbreviation_blocked(char marker) const {
  const char next = byte(pos_ + 1);
  if ((marker == '!' || marker == '#') && next == '\0') return true;
  return marker == '#' && !(next == ' ' && is_digit_at(pos_ + 2));
}

bool tokenize_pass::full_stop_in_word() {
  if (!word_open_ || unit_view_ != "." || pos_ == 0) return false;
  const std::size_t after = pos_ + 1;
  for (const sv extension : kExtensions) {
    if (starts_with_at(after, extension)) {
      append_unit(false);
      return true;
    }
  }
  const char next = byte(after);
  if (class_ == 22 || next == '-') return false;
  const std::size_t length = pos_ - word_start_;
  const bool ends_in_digit = is_digit_at(pos_ - 1);
  bool abbreviation_context = false;
  if (next == ' ')
    abbreviation_context = (IsLowerLetter(peek(after + 1)) && (length <= 3 || ends_in_digit)) ||
                           (ends_in_digit && is_digit_at(after + 1));
  else if (next == ',' || IsLowerLetter(peek(after)))
    abbreviation_context = true;
  else if (all_digits_ && length <= 2)
    abbreviation_context = is_capital(next == '&' ? byte(after + 1) : next);
  if (!abbreviation_context) return false;

  char marker = '\0';
  if (find_abbreviation(t_.abbreviations, true, marker) != nullptr &&
      !abbreviation_blocked(marker)) {
    append_unit(true);
    return true;
  }
  // A short word that is no abbreviation ("vem. sem") keeps its readings: its full stop
  // stands apart as a separable one, which the tagger may still join to the word.
  if (!all_digits_ && !ends_in_digit && next == ' ' &&
      find_abbreviation(t_.abbreviations, false, marker) == nullptr &&
      find_abbreviation(t_.final_abbreviations, false, marker) == nullptr) {
    close_word(pos_);
    emit(pos_, 1, token_type::separable_full_stop, token_kind::ordinary);
    pos_ += 1;
    return true;
  }
  // The full stop closes the word ("12." before a small letter); after a number a small
  // letter before a space or ")" goes with it ("1.a)").
  std::size_t n = 1;
  if (all_digits_) {
    const peeked letter = peek(after);
    if (IsLowerLetter(letter)) {
      const std::size_t l = static_cast<std::size_t>(CharLength(letter));
      if (is_space(after + l) || byte(after + l) == ')') n += l;
    }
  }
  close_word(pos_ + n);
  pos_ += n;
  return true;
}

void tokenize_pass::dispatch_class() {
  const sv u = unit_view_;
  if (class_ == 2 || class_ == 22) {
    if (word_open_) {
      append_unit(true);
    } else {
      start_word(pos_);
      pos_ += unit_length_;
    }
    return;
  }
  close_word(pos_);
  if (class_ == 3) {
    if (u == "-" && is_digit_at(pos_ + 1)) {
      const bool after_full_stop =
          byte(pos_ - 1) == '.' || (byte(pos_ - 2) == '.' && byte(pos_ - 1) == ' ');
      if (!after_full_stop && !word_closed_now_ && !is_digit_at(pos_ - 1)) {
        // A minus sign starts the number.
        start_word(pos_);
        pos_ += unit_length_;
        return;
      }
      emit(pos_, 1, token_type::punctuation, token_kind::ordinary);
    } else if (u == "-" && byte(pos_ + 1) == '-') {
      unit_length_ = 2;
      emit(pos_, 2, token_type::punctuation, token_kind::ordinary);
    } else {
      emit(pos_, unit_length_, token_type::punctuation, token_kind::ordinary);
    }
  }
  // A comma before a closing quotation mark ends the quoted sentence.
  std::size_t quote = 0;
  if (quotation_ != 0 && u == "," && closing_quote_at(pos_ + 1, quote)) {
    emit(pos_ + 1, quote, token_type::punctuation, token_kind::ordinary);
    close_sentence(
        quotation_flags(paragraph_flag::in_quotation | paragraph_flag::quotation_closes));
    quotation_ = 0;
    pos_ += 1 + quote;
    return;
  }
  pos_ += unit_length_;
}

void tokenize_pass::start_word(std::size_t p) {
  word_open_ = true;
  word_start_ = p;
  data_.token(PrPodatkiBesedila::token_start)[data_.token_count] = static_cast<std::int32_t>(p);
  const char c = byte(p);
  // A word begun by a minus sign counts as a number.
  all_digits_ = is_digit(c) || c == '-';
  all_capitals_ = capital_char(unit_);
  all_letters_ = all_capitals_ || IsLowerLetter(unit_);
  protected_end_ = ascii_alnum(c) && !is_digit(c) ? protected_run_end(p) : 0;
}

void tokenize_pass::append_unit(bool update_shape) {
  if (update_shape) {
    const bool capital = capital_char(unit_);
    all_digits_ = all_digits_ && is_digit(unit_[0]);
    all_capitals_ = all_capitals_ && capital;
    all_letters_ = all_letters_ && (capital || IsLowerLetter(unit_));
  }
  pos_ += unit_length_;
}

std::size_t tokenize_pass::protected_run_end(std::size_t p) {
  std::size_t from = p;
  bool scheme = false;
  for (const sv s : {sv("https://"), sv("http://"), sv("ftp://")}) {
    if (byte(p) == s[0] && starts_with_at(p, s)) {
      from = p + s.size();
      scheme = true;
      break;
    }
  }
  // A word that starts inside the last scanned run ends where that run ended, unless it
  // starts past the run's at sign (then a later at sign would be its first).
  const bool reuse = !scheme && scan_.valid && p >= scan_.from && p < scan_.stop &&
                     (scan_.at == 0 || p < scan_.at);
  if (!reuse) {
    std::size_t i = from;
    std::size_t last_dot = 0, dot_before_last = 0, at = 0;
    for (;;) {
      const char b = byte(i);
      if (ascii_alnum(b) || b == '-' || b == '_') {
        ++i;
      } else if (b == '.' && ascii_alnum(byte(i + 1))) {
        dot_before_last = last_dot;
        last_dot = i + 1;
        i += 2;
      } else if (b == '@' && at == 0 &&
                 (ascii_alnum(byte(i + 1)) ||
                  (i >= 2 && byte(i - 2) == 'i' && byte(i - 1) == 'c'))) {
        at = i + 1;
        ++i;
      } else {
        break;
      }
    }
    const char b = byte(i);
    scan_ = {
        true, from, i, b == '\0' || sv("\n !,.;?").find(b) != sv::npos, last_dot, dot_before_last,
        at};
  }
  // Dots and the at sign count only from the word's start on.
  const int dots = (scan_.last_dot > p) + (scan_.dot_before_last > p);
  const bool at_passed = scan_.at > p;
  if (scan_.success && scan_.stop > p + 4 && ((dots >= 1 && scheme) || dots >= 2 || at_passed))
    return scan_.stop;
  // This name keeps its at sign whatever follows it; the scan stops at an at sign that no
  // letter or digit follows, so it cannot have passed it.
  if (scan_.stop <= p + 10 && starts_with_at(p, "zUreravid@")) return p + 10;
  return 0;
}

PrStageResult tokenize_pass::single_full_stop() {
  if (cancelled()) return stage_result::tokenizer_cancelled;
  bool ambiguous = false, attached = false, final_abbreviation = false;
  if (word_open_) {
    const sv word(text_ + word_start_, pos_ - word_start_);
    for (const sv a : kAmbiguous)
      if (a.starts_with(word)) ambiguous = true;
    const bool strongly_ambiguous = word == "C" || word == "X";
    // Ordinal number.
    if (all_digits_ && word.size() <= 3 && word[0] != '-' && byte(word_start_ - 1) != '-' &&
        byte(word_start_ - 1) != '/') {
      if (starts_with_at(pos_ + 1, "&nbsp;"))
        attached = true;
      else
        ambiguous = true;
    }
    // "na i." is the conjunction, not a numeral or an abbreviation.
    bool after_na = false;
    if (word == "i" && data_.token_count > 0) {
      const std::size_t previous = static_cast<std::size_t>(
          data_.token(PrPodatkiBesedila::token_start)[data_.token_count - 1]);
      after_na = starts_with_at(previous, "na ");
    }
    if (!after_na) {
      if (t_.roman_numeral->match(text_, word_start_, end_, kFlags) &&
          t_.roman_numeral->interval.end == pos_)
        ambiguous = true;
      char marker = '\0';
      if (find_abbreviation(t_.abbreviations, false, marker) != nullptr &&
          !abbreviation_blocked(marker))
        attached = true;
    }
    char marker = '\0';
    if (find_abbreviation(t_.final_abbreviations, false, marker) != nullptr &&
        !(marker == '!' && byte(pos_ + 1) == '\0')) {
      attached = true;
      final_abbreviation = true;
    }
    if (word.size() == 1 && is_capital(word[0]) && !strongly_ambiguous) attached = true;
  }
  close_word(attached ? pos_ + 1 : pos_);
  if (!attached)
    emit(pos_, 1, ambiguous ? token_type::separable_full_stop : token_type::punctuation,
         token_kind::ordinary);

  std::size_t after = pos_ + 1;
  std::size_t quote = 0;
  const bool quote_follows = quotation_ != 0 && closing_quote_at(after, quote);
  if (quote_follows) {
    emit(after, quote, token_type::punctuation, token_kind::ordinary);
    after += quote;
  }
  if (!ambiguous && (!attached || final_abbreviation)) {
    if (quote_follows) {
      close_sentence(
          quotation_flags(paragraph_flag::in_quotation | paragraph_flag::quotation_closes));
      quotation_ = 0;
    } else if (quotation_ != 0) {
      close_sentence(quotation_flags(paragraph_flag::in_quotation));
      quotation_ = 2;
    } else {
      if (byte(after) == ')') {
        emit(after, 1, token_type::punctuation, token_kind::ordinary);
        after += 1;
      } else if (byte(after) == ' ' && byte(after + 1) == ')') {
        emit(after + 1, 1, token_type::punctuation, token_kind::ordinary);
        after += 2;
      }
      close_sentence(0);
    }
  } else if (quote_follows) {
    close_sentence(
        quotation_flags(paragraph_flag::in_quotation | paragraph_flag::quotation_closes));
    quotation_ = 0;
  }
  pos_ = after;
  return stage_result::success;
}

void tokenize_pass::sentence_final_mark() {
  close_word(pos_);
  const sv u = unit_view_;
  if (u != "\t") emit(pos_, unit_length_, token_type::punctuation, token_kind::ordinary);
  std::size_t after = pos_ + unit_length_;
  const bool final_mark = one_of(u, kFinalMarks);
  std::size_t quote = 0;
  if (quotation_ != 0 && final_mark && closing_quote_at(after, quote)) {
    emit(after, quote, token_type::punctuation, token_kind::ordinary);
    after += quote;
    close_sentence(
        quotation_flags(paragraph_flag::in_quotation | paragraph_flag::quotation_closes));
    quotation_ = 0;
  } else {
    const bool parenthesis = final_mark && byte(after) == ')';
    if (parenthesis) {
      emit(after, 1, token_type::punctuation, token_kind::ordinary);
      after += 1;
    }
    if (parenthesis || (sentence_open_ && sentence_tokens() > 0)) {
      close_sentence(quotation_ == 0 ? 0 : quotation_flags(paragraph_flag::in_quotation));
      if (quotation_ != 0) quotation_ = 2;
    }
  }
  pos_ = after;
}

}  // namespace lxt::tokenizer_detail
