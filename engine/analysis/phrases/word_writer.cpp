// The word writer: the word part of a node ("{entry;codes}[tokens]<msd>") for the words of a
// phrase record, with the lexical weights and the word rules added to the score; the
// expansion of chart references in a node string; and the reading selection of a chart item.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/analysis/strings/analysis_string.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using D = PrPodatkiBesedila;
using analysis::PhraseRecord;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Appends to a caller's buffer; nothing at or beyond capacity - 1, numbers need capacity - 10.
class appender {
 public:
  appender(char* out, int position, int capacity) : out_(out), p_(position), capacity_(capacity) {}
  bool text(std::string_view s) {
    if (out_ == nullptr || p_ + static_cast<int>(s.size()) >= capacity_ - 1) return fail();
    std::memcpy(out_ + p_, s.data(), s.size());
    p_ += static_cast<int>(s.size());
    out_[p_] = '\0';
    return true;
  }
  bool number(unsigned long long value, bool hex) {
    if (p_ >= capacity_ - 10) return fail();
    char digits[24];
    std::snprintf(digits, sizeof digits, hex ? "%llx" : "%llu", value);
    return text(digits);
  }
  int position() const { return p_; }
  bool failed() const { return failed_; }
  const char* written() const { return out_; }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }
  char* out_;
  int p_;
  int capacity_;
  bool failed_ = false;
};

bool letter_in(char c, std::string_view set) {
  return c != '\0' && set.find(c) != std::string_view::npos;
}

// Origin letters of readings that come from guesses or doubtful sources.
bool doubtful_origin(char l) { return (l >= 'g' && l <= 'n') || letter_in(l, "CEGNTZw"); }

}  // namespace

int PrAnaliza1::WriteWords(int record, char* out, std::int64_t* score, int* position, int capacity,
                           int mode, int word, int end_record, int list_kind, int extra_record,
                           std::uint8_t* facts) {
  if (record < 0 || record >= static_cast<int>(phrase_records.size()) || position == nullptr ||
      input == nullptr || collection == nullptr) {
    return -1;
  }
  const PhraseRecord& r = phrase_records[at(record)];
  const auto readings = input->readings();
  const int words = std::clamp<int>(r.wordCount, 0, analysis::max_phrase_words);
  const auto span_of = [&](int k) {
    const int i = r.readings[at(k)];
    return i >= 0 && at(i) < readings.size() ? std::max(readings[at(i)].span, 1) : 1;
  };

  int first = r.start, count = r.tokenCount;
  if (word < 0) {
    word = mode == 2 ? std::max(words - 1, 0) : 0;
    if (end_record >= 0 && end_record < static_cast<int>(phrase_records.size())) {
      first = phrase_records[at(end_record)].start;
      count = r.tokenCount + (r.start - first);
    }
  } else {
    word = std::min(word, std::max(words - 1, 0));
    for (int k = 0; k < word; ++k) first += span_of(k);
    count = span_of(word);
  }
  const int ri = words > 0 ? r.readings[at(word)] : -1;
  const PrReading* reading = ri >= 0 && at(ri) < readings.size() ? &readings[at(ri)] : nullptr;
  const lxt::msd_code msd = reading != nullptr ? reading->msd & lxt::msd_offset_mask : 0;
  const std::string m = reading != nullptr ? collection->MsdString(msd) : "";
  const auto M = [&m](std::size_t n) { return n >= 1 && n <= m.size() ? m[n - 1] : '\0'; };
  const char L = M(19);
  const int T = r.start;
  const auto is = [this](int t, const char* w) { return TokenIs(t, w); };
  const auto lexeme_flags = [this](std::uint32_t code) {
    std::uint32_t flags = 0;
    collection->LexemeInfo(code, nullptr, nullptr, nullptr, &flags, nullptr, nullptr);
    return flags;
  };
  appender o(out, *position, capacity);

  if (mode == 0 && score != nullptr && reading != nullptr) {
    if (reading->entry != 0) *score += LookupLexicalWeight(reading->entry, msd);
    *score += r.sameLemmaCount;
    if (reading->codes[0] != 0) {
      const std::uint32_t f = lexeme_flags(reading->codes[0]);
      if ((f & 4) != 0) *score -= 10000000;
      if ((f & 8) != 0) *score -= 1000000;
    }
  }
  const bool full = (mode == 1 || mode == 2) && reading != nullptr;
  if (full) {
    o.text("{");
    o.number(static_cast<std::uint32_t>(reading->entry), true);
    if (score != nullptr) {
      if (reading->entry != 0) *score += LookupLexicalWeight(reading->entry, msd);
      if (static_cast<std::uint32_t>(reading->entry) >= 0xF0000000u)
        *score += 10000000LL * reading->span;
      *score += r.sameLemmaCount;
    }
    o.text(";");
    if (score != nullptr) {
      if (count > 1 && word == 0 && reading->codes[0] == 0) *score -= count == 2 ? 100000 : 500000;
      if (reading->span == 1) {
        const int t = sentence_start + first;
        const char c = t < input->token_count ? text[input->token(D::token_start)[at(t)]] : '\0';
        if (c >= 'a' && c <= 'z' && (collection->EntryClass(reading->entry) & 6) != 0)
          *score -= 100;
      }
    }
    bool first_code = true;
    for (std::size_t i = 0; i < reading->code_count(); ++i) {
      const std::uint32_t code = reading->code(i);
      if (list_kind != 0) {
        char letter = 0;
        collection->LexemeInfo(code, nullptr, nullptr, &letter, nullptr, nullptr, nullptr);
        if (!(list_kind == 1 ? letter == 'X' || letter == 'x'
                             : letter == (list_kind == 2 ? 'y' : 'q')))
          continue;
      }
      if (!first_code) o.text(",");
      o.number(code, true);
      if (score != nullptr || facts != nullptr) {
        std::uint32_t f = 0, kind = 0;
        collection->LexemeInfo(code, &kind, nullptr, nullptr, &f, nullptr, nullptr);
        if (first_code && score != nullptr) {
          if ((f & 4) != 0) *score -= M(1) == 'V' && r.hasFrame != 0 ? 800000000 : 10000000;
          if ((f & 8) != 0) *score -= 900000;
        }
        if (facts != nullptr && (first_code || score != nullptr)) {
          if (first_code) {
            if ((f & 0x10000) != 0) facts[0] |= 2;
            if ((f & 0x20000) != 0) facts[0] |= 4;
            if ((f & 0x80000) != 0) facts[1] |= 16;
            for (int list : {73, 74, 76, 77, 86, 50, 93, 75}) {
              if (kind == static_cast<std::uint32_t>(collection->FixedCode(list))) {
                facts[0] |= 16;
                break;
              }
            }
          }
          if ((f & 0x800000) != 0) facts[1] |= 2;
          if ((f & 0x8000) != 0 && (f & 0x10) != 0) facts[1] |= 4;
        }
      }
      first_code = false;
    }
    o.text("}");

    if (reading->span >= 2 && L == 'M') {
      const char d7 = r.features[at(analysis::agreement_letters + 6)];
      const char d3 = r.features[14], d4 = r.features[15], d5 = r.features[16];
      int expected = 0, u = 0;
      if (r.category == 3 && d7 == 'd') {
        expected = 3, u = 1;
      } else if (r.category == 1 && d7 == 'y') {
        expected = 4, u = 1;
      } else if (r.category == 1 && d3 == 'v' && d4 == 'n' && d5 == 'n' && r.wordCount >= 2) {
        expected = 3, u = 1;
      } else if (r.category == 1 && (d7 == 'X' || d7 == 'Y') && word == 2) {
        expected = 4, u = 2;
      } else {
        u = word > 0 && mode == 2 ? 1 : 0;
        expected = u + 2;
      }
      o.text("{");
      const bool whole = reading->span == expected;
      const std::span<PrReading> unit = ReadingsAt(r.start + u);
      const PrReading* numeral = nullptr;
      for (const PrReading& k : unit) {
        if (collection->MsdString(k.msd & lxt::msd_offset_mask)[0] == 'K') {
          numeral = &k;
          break;
        }
      }
      const int tu = sentence_start + r.start + u;
      if (numeral != nullptr && numeral->entry != 0) {
        o.text("b");
        o.text(whole ? ";" : ":");
        if (whole && score != nullptr)
          *score -= is(r.start + reading->span, "!&percnt;") ? 10000000 : 1000000;
        const char* lemma = collection->LemmaOf(numeral->entry, nullptr, 0, 0);
        const char* apostrophe = lemma != nullptr ? std::strchr(lemma, '\'') : nullptr;
        o.text("{");
        o.text(apostrophe != nullptr ? apostrophe + 1 : "");
      } else {
        o.text("a");
        o.text(whole ? ";" : ":");
        if (whole && score != nullptr) *score -= 10000000;
        o.text("{");
        if (tu < input->token_count) {
          o.text(std::string_view(text + input->token(D::token_start)[at(tu)],
                                  static_cast<std::size_t>(input->token(D::token_length)[at(tu)])));
        }
      }
      o.text("}}");
    }
  }

  o.text("[");
  for (int t = 0; t < count; ++t) {
    if (t > 0) o.text(",");
    o.number(static_cast<unsigned long long>(sentence_start + first + t), false);
  }
  if (extra_record >= 0 && extra_record < static_cast<int>(phrase_records.size())) {
    const PhraseRecord& x = phrase_records[at(extra_record)];
    for (int t = 0; t < x.tokenCount; ++t) {
      o.text(",");
      o.number(static_cast<unsigned long long>(sentence_start + x.start + t), false);
    }
  }
  o.text("]");

  if (full) {
    if (score != nullptr) {
      std::int64_t& s = *score;
      if (M(1) == 'S' && L == 'Y' && reading->span >= 2) {
        const char* lemma = collection->LemmaOf(reading->entry, nullptr, 0, 0);
        for (int t = 0; lemma != nullptr && t < count; ++t) {
          const int tt = sentence_start + first + t;
          const char c =
              tt < input->token_count ? text[input->token(D::token_start)[at(tt)]] : '\0';
          if (std::tolower(static_cast<unsigned char>(*lemma)) !=
              std::tolower(static_cast<unsigned char>(c))) {
            s -= 1000;
            break;
          }
          lemma = std::strchr(lemma, ' ');
          if (lemma != nullptr) ++lemma;
        }
      }
      if (M(1) == 'S' && letter_in(M(2), "im") && M(9) == 'm') s -= 1000000;
      if (M(1) == 'S' && letter_in(M(2), "im") && M(9) == 'd') s -= 400000000;
      if (m.starts_with("Dperd")) s -= 1000;
      if (M(1) == 'O' && letter_in(M(2), "zb")) s -= 1000000;
      if (M(1) == 'O' && M(2) == 'h') s += 900000;
      if (L == 'i') s -= 20000000 + (is(T, "brat") ? 350000000 : 0);
      if (L == 'k') s -= 100000000;
      if (L == 'D') s -= 100000;
      if (L == 'c') s -= 100;
      if (L == 'd') s -= 100000000;
      if (doubtful_origin(L)) {
        s -= L == 'm' ? 9850000 : L == 'E' ? 100000 : 10000000;
        const bool two = r.tokenCount == 2;
        switch (L) {
          case 'g':
            if (M(1) == 'G' && M(3) == 'p')
              s -= M(5) == 't' && M(6) == 'd' ? 60000000 : 500000;
            else if (M(1) == 'G' && M(3) == 'd')
              s -= 600000;
            else if (M(1) == 'P')
              s -= M(2) == 'g' ? 50000000 : 500000;
            else if (M(1) == 'S')
              s -= std::strstr(out, "(-STVg") != nullptr ? 500000
                   : M(3) == 's'                         ? 100000000
                                                         : 900000000;
            else
              s -= 500000;
            if (is(T, "vedli")) s -= 300000000;
            break;
          case 'h':
            s -= 1000;
            break;
          case 'w':
            s -= 110000000;
            break;
          case 'C':
            s -= 100000000;
            if (is(T, "Slovencev")) s -= 1000000000;
            break;
          case 'N':
            s -= 100000000;
            if (is(T, "naslov")) s -= 300000000;
            break;
          case 'm':
            if (is(T, "mam") || is(T, "mamo")) s -= 90000000;
            if (M(1) == 'R' && is(T, "kk")) s -= 500000000;
            break;
          case 'n':
            if (is(T, "&ccaron;e")) s -= 250000000;
            if (M(1) == 'G' && two && is(T, "ni")) s -= 1000000000;
            if (is(T, "migi")) s += 80000000;
            if (is(T, "polen")) s += 800000;
            if (is(T, "primerja") || is(T, "sme")) s -= 80000000;
            if (m.size() >= 6 && M(1) == 'G' && m.compare(2, 4, "pste") == 0) s -= 10000000;
            if (M(1) == 'R' && M(2) == 'k' && is(T, "zlo")) s -= 2000000000;
            if (is(T, "ga")) s -= 2000000000;
            if (is(T, "velik")) s -= 80000000;
            if (is(T, "izvedi")) s -= 150000000;
            if (is(T, "vedli")) s -= 300000000;
            break;
          default:
            break;
        }
      }
      if (L == 'O') {
        if (is(T, "dejal") || is(T, "povedal") || is(T, "rekel") || is(T, "ponovil") ||
            is(T, "zapisal") || is(T, "prejel")) {
          s -= 2000000000;
        } else if (std::strstr(out, "OSB:(-SFR:(-DSF:(-JED:(-NOZ") != nullptr) {
          s -= 200000000;
        } else {
          s -= 20000000;
        }
      }
      if (L == 'Y')
        s -= r.tokenCount == 2 && is(T, "na") && is(T + 1, "primere") ? 2000000000 : 100000;
      if (L == 'y') s -= 1000000000;
      if (L == 'x') s -= 1000;
      if (L == 'v' && m.starts_with("Vdedn")) s -= 50000000;
      if (L == 'I') s -= 100000;
      if (L == 'Q' && is(T, "nato")) s -= 10000000000LL;
      if (L == 'V') s -= 10000;
      if (L == 'L') {
        const bool glued_ne =
            T > 0 && is(T - 1, "!,") && sentence_start + T < input->token_count &&
            std::strncmp(text + input->token(D::token_start)[at(sentence_start + T)], "ne", 2) == 0;
        s -= glued_ne ? 90000000 : 1000000;
      }
      if (m.starts_with("Some") && letter_in(M(5), "ti") && T > 0 && T + 2 < sentence_length &&
          is(T, "kot") && is(T - 1, "!,") &&
          (is(T + 1, "je") || is(T + 1, "so") || is(T + 1, "sta"))) {
        s -= 230000000;
      }
      if (m.starts_with("Rw") && (is(T, "stoje") || is(T, "bogate"))) s -= 100000000;
      if (m.starts_with("Rw") && is(T, "temne")) s -= 1000000000;
      if (M(1) == 'G' && L == 'b' && is(T, "jeze")) s -= 1000000000;
      if (word > 0 && r.readings[0] >= 0) {
        const char l0 =
            collection->MsdString(readings[at(r.readings[0])].msd & lxt::msd_offset_mask)[18];
        if (doubtful_origin(l0)) s -= 10000000;
        if (l0 == 'N') s += 100000000;
      }
    }
    o.text("<");
    o.number(msd, true);
    o.text(">");
  }
  *position = o.position();

  if (score != nullptr) {
    for (int j = 0; j < words; ++j) {
      const int i = r.readings[at(j)];
      if (i < 0 || at(i) >= readings.size() || (j == word && mode != 0)) continue;
      const std::string mj = collection->MsdString(readings[at(i)].msd & lxt::msd_offset_mask);
      const char lj = mj.size() >= 19 ? mj[18] : '\0';
      std::int64_t& s = *score;
      if (mj.size() >= 7 && mj.starts_with("Zs") && mj[4] == 'd' && mj[6] == 'd') s += 1000;
      if (lj == 'D') s -= 100000;
      if (lj == 'G') s -= 100000000;
      if (lj == 'd') s -= 100000000;
      if (lj >= 'g' && lj <= 'm') s -= 10000000;
      if (lj == 'n' && mj.starts_with("G") && r.tokenCount == 2 && is(T, "ni")) s -= 1000000000;
      if (lj == 'n' && mj.starts_with("Z") && r.tokenCount == 1 && is(T, "je")) s -= 2000000000;
      if (lj == 'f') s -= 2000000000;
    }
  }
  return o.failed() ? -1 : 0;
}

int PrAnalizaOcenjevalnik::ExpandChartReferences(std::string& destination, const char* source) {
  constexpr std::size_t limit = 5000;
  destination = source != nullptr ? source : "";
  PrAnaliza1* a = analysis();
  // Only "(" + marker + "#" + digit opens a reference: a numeric entity ("&#x2C00;") in copied
  // token text is text. Each expansion replaces one reference, so the loop ends as long as
  // the nodes it copies in hold no reference to themselves; the length limit ends it anyway.
  std::size_t from = 0;
  for (std::size_t expansions = 0;; ++expansions) {
    // A node that names itself would be expanded for ever.
    if (expansions >= limit) return -1;
    std::size_t h = destination.find('#', from);
    while (h != std::string::npos &&
           !(h >= 2 && destination[h - 2] == '(' && h + 1 < destination.size() &&
             std::isdigit(static_cast<unsigned char>(destination[h + 1])))) {
      h = destination.find('#', h + 1);
    }
    if (h == std::string::npos) return 0;
    const std::size_t open = h - 2;
    const char marker = destination[h - 1];
    int named = -1, first_named = -1;
    std::size_t q = h;
    while (q < destination.size() && destination[q] == '#') {
      ++q;
      long long n = 0;
      while (q < destination.size() && std::isdigit(static_cast<unsigned char>(destination[q]))) {
        n = std::min<long long>(n * 10 + (destination[q] - '0'), 1000000000);
        ++q;
      }
      if (first_named < 0) first_named = static_cast<int>(n);
      if (named <= 0 && n != 0) named = static_cast<int>(n);
    }
    if (named < 0) named = 0;
    const std::size_t close = q < destination.size() && destination[q] == ')' ? q + 1 : q;
    const std::string node = a != nullptr ? a->ChartNode(named) : "";
    const bool valid = a != nullptr && named > 0 && named < a->chart_item_count;
    const int open_nodes =
        valid ? std::max<int>(a->chart_items[static_cast<std::size_t>(named)].openNodes, 0) : 0;
    if (destination.size() + node.size() + static_cast<std::size_t>(open_nodes) >= limit) return -1;
    std::string replacement;
    if (marker == 'n') {
      std::string body = node;
      std::string front;
      if (body.starts_with("(-SFR:(-CLE:")) {
        const std::size_t cle = analysis_string::node(body.c_str() + 6).length();
        front = body.substr(6, cle);
        body = body.substr(std::min(body.size(), 6 + cle));
        body = body.size() > 6 ? body.substr(6) : "";
      } else {
        body = body.size() > 12 ? body.substr(12) : "";
      }
      int closers = open_nodes - 2;
      if (open_nodes < 2) {
        closers = 0;
        const std::size_t cut =
            std::min<std::size_t>(body.size(), static_cast<std::size_t>(2 - open_nodes));
        body.erase(body.size() - cut);
      }
      replacement = front + body + std::string(static_cast<std::size_t>(closers), ')');
    } else {
      replacement = node;
      if (replacement.size() > 1) replacement[1] = marker;
      replacement += std::string(static_cast<std::size_t>(open_nodes), ')');
    }
    destination.replace(open, close - open, replacement);
    from = open;
    if (valid) {
      const std::int64_t base = first_named > 0 && first_named < a->chart_item_count
                                    ? a->chart_items[static_cast<std::size_t>(first_named)].score
                                    : a->chart_items[0].score;
      accumulator += a->chart_items[static_cast<std::size_t>(named)].score - base;
    }
    if (destination.size() >= limit) return -1;
  }
}

void PrAnaliza1::KeepUsedReadings(int item) {
  const lxt::engine_settings* settings = collection != nullptr ? collection->settings() : nullptr;
  if ((settings != nullptr && (settings->option_bits & 2) != 0) || item <= 0 ||
      item >= chart_item_count)
    return;
  const analysis::ChartItem& it = chart_items[at(item)];
  const auto readings = input->readings();
  int position = it.start;
  for (int e = 0; e < it.elements && position < it.last; ++e) {
    const std::size_t cell = at(it.cellOffset + position - it.start);
    const int record = cell < phrase_cells.size() ? phrase_cells[cell] : -1;
    if (record < 0 || record >= phrase_record_count) {
      ++position;
      continue;
    }
    const PhraseRecord& r = phrase_records[at(record)];
    for (int k = 0; k < r.wordCount && k < analysis::max_phrase_words; ++k) {
      const int i = r.readings[at(k)];
      if (i >= 0 && at(i) < readings.size()) readings[at(i)].msd |= analysis::msd_chosen;
    }
    position += std::max<int>(r.tokenCount, 1);
  }
  for (int t = it.start; t < it.end; ++t) {
    for (PrReading& r : ReadingsAt(t)) {
      if ((r.msd & analysis::msd_chosen) != 0) {
        r.msd &= ~analysis::msd_chosen;
      } else {
        r.msd |= lxt::msd_switched_off;
      }
    }
  }
}
