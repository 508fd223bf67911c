// Dates, times of day and numbers with units (the DX family, PCP, SCP). A date is built over
// several phrases: the first unit opens the date frame "(-PDOc:" and turns the constituent
// into a date constituent; day, month and further parts go to its agreement letters and its
// short text; the closing unit writes the "(-XLEa:{", "(-XLEb:{" or "(-XLEc:{" node with the
// words. The state byte steers which unit may come next.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "engine/analysis/phrases/node_building.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace analysis {
namespace {

constexpr char date_kind = ' ';

bool digit(char c) { return c >= '0' && c <= '9'; }
bool set(char c) { return c != '\0' && c != '-'; }

// A constituent that may start a date: empty, or one word with no flags.
bool may_open(const Constituent& c) {
  return c.kind == 0 || (c.kind == 'A' && c.flag2 == 0 && c.flag3 == 0 && c.flagWord == 0);
}
bool open_date(const Constituent& c) { return c.kind == date_kind && c.features[12] == 'b'; }

// Writes the date frame "(-PDOc:", at the end or in front of the one word before it.
bool write_date_frame(node_context& x) {
  Constituent& c = x.c;
  if ((c.kind & 0x40) != 0) {
    if (c.category == 3 || c.category == 21) return false;
    if (!x.insert("(-PDOc:") || !x.append(",")) return false;
  } else if (!x.append("(-PDOc:")) {
    return false;
  }
  c.openNodes += 1;
  return true;
}

// Turns the constituent into a date constituent with this phrase as its first.
bool start_date(node_context& x, std::uint8_t case_set = 2) {
  Constituent& c = x.c;
  if (!write_date_frame(x)) return false;
  c.phraseReference = x.phrase;
  const char pattern[] = {'b', 'a', '-', '-', '-'};
  std::copy(pattern, pattern + 5, c.features.begin() + 12);
  c.features[18] = c.features[19] = '-';
  c.features[1] = 'e';
  c.features[2] = static_cast<char>(case_set);
  c.flag2 = c.flag3 = 1;
  c.flagWord = 1;
  c.kind = date_kind;
  c.text.fill('\0');
  c.textLength = 0;
  return true;
}

// The constituent's short text, which collects the date's digits.
std::string date_text(const Constituent& c) {
  return std::string(c.text.data(),
                     std::min<std::uint32_t>(c.textLength, constituent_text_size - 1));
}
bool add_date_text(node_context& x, std::string_view s) {
  Constituent& c = x.c;
  if (c.textLength + s.size() > constituent_text_size - 1) {
    x.a.overflow = 1;
    return false;
  }
  std::memcpy(c.text.data() + c.textLength, s.data(), s.size());
  c.textLength += static_cast<std::uint32_t>(s.size());
  c.text[c.textLength] = '\0';
  return true;
}

// A number from text after a lemma's apostrophe, or the whole lemma; -1 when not a number.
long number_of(std::string_view s, std::size_t most = 9) {
  if (s.empty() || s.size() > most) return -1;
  long v = 0;
  for (char ch : s) {
    if (!digit(ch)) return -1;
    v = v * 10 + (ch - '0');
  }
  return v;
}
std::string after_apostrophe(const std::string& lemma) {
  const std::size_t q = lemma.find('\'');
  return q == std::string::npos ? lemma : lemma.substr(q + 1);
}

// Closes a date or time node with its words from the date's first phrase and "))".
bool close_date(node_context& x, bool from_reference) {
  Constituent& c = x.c;
  if (!x.append("}") || !x.words(0, -1, 0, from_reference ? c.phraseReference : -1) ||
      !x.append("))"))
    return false;
  c.openNodes = static_cast<std::int16_t>(std::max(c.openNodes - 1, 0));
  return true;
}

// The month and year parts of the written date.
std::string month_part(const Constituent& c) {
  if (c.features[15] == '-') return "--";
  return std::string{c.features[17],
                     static_cast<char>(std::tolower(static_cast<unsigned char>(c.features[15])))};
}

// The hour and minute fields of one time component; false rejects.
bool time_component(node_context& x, char A, char B, char C, char D, std::string& out) {
  const int word = C >= 'a' && C <= 'e' ? C - 'a' : 0;
  const int reading = x.p.readings[static_cast<std::size_t>(std::min(word, max_phrase_words - 1))];
  if (x.msd_letter(reading, 19) == 'G') return false;
  int position = x.p.start;
  for (int k = 0; k < word && k < x.p.wordCount; ++k) {
    const PrReading* r = x.word_reading(k);
    position += r != nullptr ? std::max(r->span, 1) : 1;
  }
  const std::string_view t = x.token(position);
  std::size_t n = 0;
  while (n < t.size() && n < 4 && digit(t[n])) ++n;
  const long leading = n > 0 ? number_of(t.substr(0, n)) : -1;
  long hour = -1, minutes = -1;
  char kind = '-', minute_letter = '-';
  const auto minutes_after = [&] {
    minute_letter = 'e';
    minutes = 0;
    if (n + 1 < t.size()) {
      std::size_t m = n + 1;
      while (m < t.size() && m < n + 3 && digit(t[m])) ++m;
      if (m > n + 1) minutes = number_of(t.substr(n + 1, m - n - 1));
    }
  };
  long score = 0;
  switch (B) {
    case 'a':
    case 'g':
      kind = B == 'a' ? 'e' : 'E';
      hour = leading;
      minutes_after();
      if (B == 'g') score = -5000000;
      break;
    case 'b':
      kind = 'd';
      hour = std::max(leading, 0L);
      break;
    case 'c':
      kind = !t.empty() && t[0] == '0' ? 'A' : 'a';
      hour = leading;
      score = 500000000;
      break;
    case 'd': {
      kind = 'b';
      hour = std::max(x.lemma_number(reading), 0L);
      static constexpr const char* quarters = "abcdef";
      const char* q = std::strchr(quarters, D);
      if (D != '\0' && q != nullptr) {
        const int i = static_cast<int>(q - quarters);
        if (i < 3) --hour;
        minute_letter = 'd';
        minutes = i % 3 == 0 ? 30 : i % 3 == 1 ? 15 : 45;
      }
      break;
    }
    case 'e':
      kind = 'c';
      hour = std::max(x.lemma_number(reading), 0L);
      break;
    case 'f':
      kind = 'A';
      hour = leading;
      score = -10000000;
      break;
    default:
      break;
  }
  if (kind != '-' && (hour < 0 || hour >= 25)) return false;
  if (minute_letter != '-' && (minutes < 0 || minutes >= 60)) return false;
  x.c.score += score;
  char fields[40];
  if (kind == '-') {
    std::snprintf(fields, sizeof fields, "%c,---,", A);
  } else {
    std::snprintf(fields, sizeof fields, "%c,%c-%02ld,", A, kind, hour);
  }
  out += fields;
  if (minute_letter == '-') {
    out += "---";
  } else {
    std::snprintf(fields, sizeof fields, "%c%02ld", minute_letter, minutes);
    out += fields;
  }
  out += ",---";
  return true;
}

}  // namespace

int BuildDatePart(node_context& x) {
  Constituent& c = x.c;
  const bool mark = c.category == 50;
  if (c.kind == date_kind) {
    if (!mark) return 0;
  } else if (!may_open(c) && c.kind != 0) {
    return 0;
  }
  if (c.pendingList != 0) return 0;
  if ((c.flagWord != 0 || c.flag2 != 0 || c.flag3 != 0) && !mark) return 0;
  if (!x.unify()) return 0;
  if (mark) {
    if (x.d(1) != c.features[19]) return 0;
    c.category = 51;
    return 1;
  }
  if (x.d(2) == 'x' || !write_date_frame(x)) return 0;
  c.phraseReference = x.phrase;
  const char letters[] = {'b', x.d(1), '-', '-', '-'};
  std::copy(letters, letters + 5, c.features.begin() + 12);
  c.features[18] = '-';
  c.features[19] = x.d(2);
  c.flag2 = c.flag3 = 1;
  c.flagWord = 1;
  c.kind = date_kind;
  return 1;
}

int BuildMonth(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1);
  if (c.pendingList != 0) return 0;
  if (set(c.features[19]) && !set(c.features[14])) return 0;
  long month = 0;
  if (d1 == 'b') {
    std::string_view t = x.token(x.p.start);
    if (t.size() >= 2 && t.back() == '.') t.remove_suffix(1);
    month = t.size() <= 2 ? number_of(t) : -1;
  } else if (d1 == 'r') {
    month = number_of(after_apostrophe(x.lemma(x.p.readings[0])));
  }
  if ((d1 == 'b' || d1 == 'r') && (month < 1 || month > 12)) return 0;
  const bool opening = d1 != 'b' && d1 != 'r' && may_open(c);
  if (!opening && !(open_date(c) && c.features[15] == '-')) return 0;
  if (opening && !start_date(x)) return 0;
  if (c.features[16] != '-') return 0;
  if (!x.unify()) return 0;
  switch (d1) {
    case 'a':
      c.features[15] = x.d(2);
      c.features[17] = 'b';
      return 1;
    case 'b':
    case 'r':
      c.features[15] = static_cast<char>('A' + month - 1);
      c.features[17] = d1 == 'b' ? 'a' : 'c';
      return 1;
    default:
      return 0;
  }
}

int BuildDay(node_context& x) {
  Constituent& c = x.c;
  const bool second = c.category == 51;
  if (may_open(c)) {
    if (!start_date(x, bits(x.f(3)) == 1 ? 1 : 2)) return 0;
  } else if (!open_date(c)) {
    return 0;
  }
  if (second ? set(c.features[18]) : set(c.features[14])) return 0;
  if (set(c.features[16]) || set(c.features[15])) return 0;
  if (!x.unify() || x.msd_letter(x.p.readings[0], 19) == 'G') return 0;
  if (second && !add_date_text(x, "-")) return 0;
  std::string day;
  if (x.d(1) == 'z') {
    day = after_apostrophe(x.lemma(x.p.readings[0]));
    if (day.size() >= 3) return 0;
  } else {
    const std::string_view t = x.token(x.p.start);
    std::size_t n = 0;
    while (n < t.size() && digit(t[n])) ++n;
    if (n == 0 || n > 2 || n + 1 != t.size() || t[n] != '.') return 0;
    day = std::string(t.substr(0, n));
  }
  const long value = number_of(day, 2);
  if (value < 1 || value > 32) return 0;
  if (day.size() == 1) day = "0" + day;
  if (!add_date_text(x, day)) return 0;
  c.features[second ? 18 : 14] = 'a';
  c.category = !set(c.features[18]) && set(c.features[19]) ? 50 : 0;
  return 1;
}

int BuildYear(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1), d3 = x.d(3), d4 = x.d(4), d5 = x.d(5), d6 = x.d(6);
  if ((c.category == 1 && c.kind == 0) || c.pendingList != 0) return 0;
  if (set(c.features[19]) && !set(c.features[14])) return 0;
  const int word = d4 >= 'a' && d4 <= 'e' ? d4 - 'a' : 0;
  if (word >= x.p.wordCount) return 0;
  const int reading = x.p.readings[static_cast<std::size_t>(word)];
  if (x.msd_letter(reading, 19) == 'G') return 0;
  int position = x.p.start;
  for (int k = 0; k < word; ++k) {
    const PrReading* r = x.word_reading(k);
    position += r != nullptr ? std::max(r->span, 1) : 1;
  }
  const std::string_view token = x.token(position);
  std::string year;
  if (d5 == 'b') {
    const std::string l = x.lemma(reading);
    const std::size_t q = l.find('\'');
    year = q == std::string::npos ? "0" : l.substr(q + 1, 99);
  } else if (d5 == 'c') {
    if (token.size() >= 100) return 0;
    std::string_view t = token;
    if (d6 == 'a' && !t.empty() && t.back() == 'a') t.remove_suffix(1);
    if (t.size() != 2) return 0;
    year = std::string(1, '\'').append(t);
  } else {
    if (token.size() >= 100) return 0;
    std::string_view t = token;
    if (d6 == 'a' && !t.empty()) t.remove_suffix(1);
    if (t.size() > 5) return 0;
    if (t.size() != 4) c.score -= 10000000;
    year = std::string(t);
  }
  if (year.find_first_of(",.") != std::string::npos) return 0;

  if (may_open(c)) {
    if (d3 != 'a' && d3 != 'c') return 0;
    if (d3 == 'c' && x.d(2) == 'c' && d4 == 'a' && year.size() != 4) return 0;
    for (std::size_t i = 0; i < year.size(); ++i) {
      const bool ok =
          digit(year[i]) || (i == 0 && year[i] == '\'') || (i + 1 == year.size() && year[i] == '.');
      if (!ok) return 0;
    }
    if (!start_date(x)) return 0;
    if (d4 == 'b' && year.size() == 4) c.score += 1000000;
  } else if (c.kind == date_kind) {
    if (d3 == 'a' || c.features[12] != 'b' || set(c.features[16])) return 0;
  } else {
    return 0;
  }
  if (!x.unify()) return 0;
  c.features[16] = 'a';

  const std::string text = date_text(c);
  std::string node = "(-XLEa:{";
  node += c.features[13] == 'q' ? 'a' : c.features[13];
  node += ",";
  if (!set(c.features[14])) {
    node += "---";
  } else {
    node += c.features[14];
    node += text.substr(0, text.find('-'));
    c.score += 10000000;
  }
  node.append(",").append(month_part(c)).append(",").append(1, d1).append("-").append(year);
  const bool modern = year.size() == 4 && (year[0] == '1' || year[0] == '2');
  if (!modern) c.score -= 10000000;
  if (year.size() < 3) {
    if (!set(c.features[15])) return 0;
    c.score -= 10010000;
  }
  if (set(c.features[18]) && set(c.features[19])) {
    node += std::string(";") + c.features[19] + "," + c.features[18] +
            (text.size() > 3 ? text.substr(3) : "") + "," + month_part(c) + "," + d1 + "-" + year;
    if (modern) c.score += 1000000000;
  }
  if (!x.append(node) || !close_date(x, true)) return 0;
  c.state = 1;
  return 1;
}

int BuildDateToken(node_context& x) {
  Constituent& c = x.c;
  if (c.features[13] == 'q' || c.pendingList != 0) return 0;
  char first;
  if (may_open(c)) {
    if (!start_date(x)) return 0;
    first = 'a';
  } else if (open_date(c) && c.features[14] == '-') {
    first = c.features[13];
  } else {
    return 0;
  }
  if (set(c.features[15]) || set(c.features[16])) return 0;
  // A date the tokenizer cut into day, month and year under one reading is read as the one
  // token it stands for, its parts a space apart.
  std::string joined(x.token(x.p.start));
  const PrReading* first_reading = x.word_reading(0);
  const int span = first_reading != nullptr ? first_reading->span : 1;
  for (int k = 1; k < std::min(span, 3); ++k) joined.append(" ").append(x.token(x.p.start + k));
  const std::string_view t = joined;
  const auto separator = [](char ch) { return ch == '-' || ch == '.' || ch == '/'; };
  const auto month_letter = [](long m) { return static_cast<char>('a' + m - 1); };
  std::string node = std::string("(-XLEa:{") + first + ",";
  if (t.size() >= 10 && digit(t[0]) && digit(t[1]) && digit(t[2]) && digit(t[3]) &&
      separator(t[4])) {
    const long month = number_of(t.substr(5, 2));
    if (month < 1 || month > 12 || !digit(t[8]) || !digit(t[9])) return 0;
    node += "a" + std::string(t.substr(8, 2)) + ",a" + month_letter(month) + ",a-" +
            std::string(t.substr(0, 4));
  } else {
    std::size_t i = 0;
    std::string day;
    if (t.size() >= 2 && digit(t[0]) && separator(t[1])) {
      day = std::string("0") + t[0];
      i = 1;
    } else if (t.size() >= 3 && digit(t[0]) && digit(t[1]) && separator(t[2])) {
      day = std::string(t.substr(0, 2));
      i = 2;
    } else {
      return 0;
    }
    ++i;
    if (i < t.size() && CharClass(std::string(t.substr(i, 1)).c_str()) == 1) ++i;
    std::size_t m = i;
    while (m < t.size() && m < i + 2 && digit(t[m])) ++m;
    const long month = m > i ? number_of(t.substr(i, m - i)) : -1;
    if (month < 1 || month > 12) return 0;
    node += "a" + day + ",a" + month_letter(month) + ",";
    i = m;
    if (i < t.size() && separator(t[i])) ++i;
    if (i < t.size() && CharClass(std::string(t.substr(i, 1)).c_str()) == 1) ++i;
    std::size_t y = i;
    while (y < t.size() && y < i + 8 && digit(t[y])) ++y;
    node += std::string(y > i ? "a" : "-") + "-" + std::string(t.substr(i, y - i));
  }
  if (!x.append(node) || !close_date(x, true)) return 0;
  c.state = 1;
  return 1;
}

int BuildDateEnd(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1);
  if (!may_open(c) || c.pendingList != 0) return 0;
  if ((d1 == 'a' || d1 == 'c') && c.state == 0) {
    if (!write_date_frame(x)) return 0;
    std::string node = std::string("(-XLEb:{a") + x.d(2) + (d1 == 'c' ? x.d(3) : '-');
    if (!x.append(node) || !close_date(x, false)) return 0;
    c.phraseReference = x.phrase;
    c.state = 2;
    return 1;
  }
  if (d1 != 'b' || c.state != 2 || (c.kind & 0x40) != 0) return 0;
  if (c.nodeLength == 0) {
    if (!x.append(std::string(",(-PDOc:(-XLEb:{a-") + x.d(2) + "}") || !x.words(0) ||
        !x.append("))"))
      return 0;
  } else {
    const std::string_view n = x.node();
    const std::size_t at = n.rfind("(-XLEb:{");
    const std::size_t words = n.rfind('[');
    if (at == std::string_view::npos || at + 10 >= n.size() || words == std::string_view::npos ||
        words < at)
      return 0;
    c.node[at + 10] = x.d(2);
    x.cut(static_cast<std::uint32_t>(words));
    const int chosen = x.p.start > 0 ? x.a.segment_desc.choice[static_cast<std::size_t>(std::min(
                                           x.p.start - 1, segment_descriptor::positions - 1))]
                                     : -1;
    if (!x.words(0, -1, 0, chosen) || !x.append("))")) return 0;
  }
  c.score += 900000000;
  c.state = 1;
  return 1;
}

int BuildTimeClose(node_context& x) {
  Constituent& c = x.c;
  const int state = c.state;
  if (state != 3 && state != 5 && state != 7) return 0;
  const std::string_view n = x.node();
  const std::size_t at = n.find("(-XLEc:{");
  const std::size_t place = at + (state == 7 ? 26 : 11);
  const std::size_t words = n.rfind('[');
  if (at == std::string_view::npos || place >= n.size() || words == std::string_view::npos ||
      words <= place)
    return 0;
  c.node[place] = x.d(1);
  x.cut(static_cast<std::uint32_t>(words));
  if (!x.words(0, -1, 0, c.phraseReference) || !x.append("))")) return 0;
  c.state = state == 5 ? 6 : 4;
  return 1;
}

int BuildTime(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1), d5 = x.d(5);
  if (!may_open(c) || c.pendingList != 0 || !(c.state == 0 || c.state == 5 || c.state == 6))
    return 0;
  const bool further = d1 == 'i' || d1 == 'k';
  if (further) {
    if ((c.state != 5 && c.state != 6) || d5 != '-') return 0;
    const std::size_t brace = x.node().rfind('}');
    if (brace == std::string_view::npos) return 0;
    x.cut(static_cast<std::uint32_t>(brace));
    c.openNodes += 1;
    if (!x.append(";")) return 0;
  } else {
    if (c.state != 0 || !write_date_frame(x) || !x.append("(-XLEc:{")) return 0;
  }
  std::string node;
  if (d1 != '-') {
    if (!time_component(x, d1, x.d(2), x.d(3), x.d(4), node)) return 0;
    if (d5 != '-' && d5 != '\0') {
      node += ";";
      if (!time_component(x, d5, x.d(6), x.d(7), x.d(8), node)) return 0;
    }
  }
  if (!x.append(node)) return 0;
  if (!further) c.phraseReference = x.phrase;
  if (!close_date(x, further)) return 0;
  if (d1 == 'h' || d1 == 'j')
    c.state = d5 == '-' ? 5 : 7;
  else
    c.state = further ? 7 : 3;
  return 1;
}

int BuildNumberUnit(node_context& x) {
  Constituent& c = x.c;
  const char d2 = x.d(2);
  if (!may_open(c) || c.pendingList != 0 || c.flag2 != 0 || c.flag3 != 0) return 0;
  if (!x.unify()) return 0;
  if (x.d(8) == 'a') c.score -= 100000;
  if ((c.kind & 0x40) != 0) {
    if (!x.insert("(-PDOc:(-SFR:(-DSF:") || !x.append(",(-PFR:(-DPF:")) return 0;
  } else if (!x.append("(-PDOc:(-SFR:(-DSF:(-PFR:(-DPF:")) {
    return 0;
  }
  c.openNodes += 5;
  if (d2 == 'g' || d2 == 'v') {
    const int first = x.p.readings[0];
    const PrReading* r = x.reading(first);
    const bool coded = r != nullptr && r->entry != 0;
    if (d2 == 'v' && !coded) c.score -= 2000000;
    std::string number;
    if (coded) {
      const long v = x.lemma_number(first);
      number = v >= 0 ? std::to_string(v) : "0";
    } else {
      const std::string_view t = x.token(x.p.start);
      if (t.starts_with("&frac") && t.size() >= 7)
        number = std::string{t[5], '/', t[6]};
      else
        number = std::string(t.substr(0, 40));
    }
    if (!x.append(std::string("(-STV") + d2 + (coded ? 'b' : 'a') + ":{" + number + "}") ||
        !x.words(0))
      return 0;
  } else if (!x.append(std::string("(-PRV") + x.d(1) + ":") || !x.words(x.d(3) == 'a' ? 1 : 2)) {
    return 0;
  }
  if (!x.append(")))")) return 0;
  c.openNodes -= 2;
  c.features[12] = 'a';
  c.kind = date_kind;
  c.flag2 = c.flag3 = 1;
  c.flagWord = 1;
  return 1;
}

int BuildUnitNoun(node_context& x) {
  Constituent& c = x.c;
  if (c.kind != date_kind || c.features[12] != 'a' || c.pendingList != 0) return 0;
  if (!x.unify()) return 0;
  c.kind = 0;
  if (!x.append(std::string(",(-JED:(-SAM") + x.written(6) + ":") || !x.words(1) ||
      !x.append(")))))"))
    return 0;
  c.openNodes = static_cast<std::int16_t>(std::max(c.openNodes - 3, 0));
  c.score += 800000;
  c.state = 1;
  return 1;
}

}  // namespace analysis
