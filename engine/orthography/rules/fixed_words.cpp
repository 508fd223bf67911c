#include "engine/orthography/rules/fixed_words.hpp"

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/checker/checker.hpp"

namespace {

using D = PrPodatkiBesedila;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Kinds whose finding is the kind itself with a fixed level and change type.
struct FixedFinding {
  int kind;
  int level;
  int change_type;
  const char* suggestion;
};
constexpr std::array<FixedFinding, 11> fixed_findings = {{
    {3, 1, 0, nullptr},
    {9, 7, 7, nullptr},
    {10, 7, 8, nullptr},
    {11, 5, 6, nullptr},
    {18, 3, 0, nullptr},
    {31, 4, 0, nullptr},
    {32, 8, 0, nullptr},
    {95, 1, 1, "ne bi"},
    {103, 7, 7, nullptr},
    {104, 5, 7, nullptr},
    {174, 3, 0, nullptr},
}};

// Words written together that are two words, with the two words.
constexpr std::array<std::pair<const char*, const char*>, 14> merged_words = {{
    {"tisi", "ti si"},
    {"daso", "da so"},
    {"daje", "da je"},
    {"daste", "da ste"},
    {"dasta", "da sta"},
    {"&ccaron;eso", "&ccaron;e so"},
    {"nato", "na to"},
    {"alpa", "ali pa"},
    {"davam", "da vam"},
    {"seje", "se je"},
    {"jebil", "je bil"},
    {"jebila", "je bila"},
    {"jebilo", "je bilo"},
    {"neglede", "ne glede"},
}};

// One pending word with what the rules read of it.
struct Word {
  const PassScope& pass;
  const PendingWord& pending;
  const D& data;
  int token;

  PrPravopisnik1& checker() const { return pass.checker; }
  int start(int t) const { return data.token(D::token_start)[at(t)]; }
  int length(int t) const { return data.token(D::token_length)[at(t)]; }
  std::string_view text(int t) const { return {pass.block.text + start(t), at(length(t))}; }
  // Whether the token after t starts after t's end.
  bool gap_after(int t) const {
    return t + 1 < data.token_count && start(t + 1) > start(t) + length(t);
  }
  const PrReading& reading() const {
    return data.readings()[at(data.token(D::token_first_reading)[at(token)] + pending.reading)];
  }
  void record(int kind, int level, int first, int count, int change,
              const std::string* suggestion) const {
    if (suggestion != nullptr &&
        suggestion->size() >= static_cast<std::size_t>(FixedWordFindings::suggestion_capacity)) {
      return;
    }
    checker().Record(pass.block, {kind, level, first, count, change,
                                  suggestion ? suggestion->c_str() : nullptr});
  }
};

void merged_word(const Word& w) {
  const int wi = w.pending.index;
  const int tokens = w.checker().tokenCount;
  if (wi + 2 < tokens && w.gap_after(w.token) && w.gap_after(w.token + 1)) {
    w.record(108, 5, w.token + 2, 1, 11, nullptr);
    return;
  }
  if (wi + 1 < tokens && w.gap_after(w.token)) {
    w.record(108, 5, w.token + 1, 1, 11, nullptr);
    return;
  }
  for (const auto& [merged, apart] : merged_words) {
    if (w.checker().WordIs(wi, merged, w.pass.block.text, w.data)) {
      const std::string suggestion = apart;
      w.record(108, 5, w.token, 1, 1, &suggestion);
      return;
    }
  }
  w.record(108, 5, w.token, 1, wi + 1 < tokens ? 11 : 0, nullptr);
}

void fused_form(const Word& w) {
  std::string word(w.text(w.token));
  const std::size_t n = word.size();
  if (n >= 3 && (word.ends_with("ja") || word.ends_with("JA"))) {
    word[n - 1] = word[n - 1] == 'a' ? 'e' : 'E';
    w.record(134, 8, w.token, 1, 1, &word);
    return;
  }
  const std::locale& loc = w.checker().Settings().locale;
  if (StrICmpLocale(word.c_str(), "zanga", loc) == 0 ||
      StrICmpLocale(word.c_str(), "zanjga", loc) == 0) {
    const std::string suggestion = "zanj";
    w.record(134, 8, w.token, 1, 1, &suggestion);
    return;
  }
  if (word == "neglede") {
    const std::string suggestion = "ne glede";
    w.record(108, 8, w.token, 1, 1, &suggestion);
    return;
  }
  PrZbirka0* c = w.checker().collection;
  const char* fused =
      c != nullptr ? c->FusedFormAt(w.data.token_arrays(), w.pass.block.text, w.token, 0, nullptr)
                   : nullptr;
  if (fused == nullptr) {
    w.record(134, 8, w.token, 1, 0, nullptr);
    return;
  }
  const std::string suggestion = fused;
  w.record(134, 8, w.token, 1, 1, &suggestion);
}

void numeral(const Word& w) {
  std::string digits;
  for (const char ch : w.text(w.token)) {
    if (ch != '.') digits += ch;
  }
  if (w.checker().MsdOf(w.reading())[1] == 'g') {
    w.record(172, 3, w.token, 1, 1, &digits);
  } else {
    digits += '.';
    w.record(171, 3, w.token, 1, 1, &digits);
  }
}

void bound_pronoun(const Word& w) {
  if (w.token + 1 >= w.data.token_count) return;
  const std::string first(w.text(w.token));
  std::string second(w.text(w.token + 1));
  if (second == "njih")
    second = "nje";
  else if (second == "se")
    second = "sebe";
  PrZbirka0* c = w.checker().collection;
  const char* fused = c != nullptr ? c->FindFusedForm(first.c_str(), second.c_str()) : nullptr;
  if (fused == nullptr) return;
  const std::string suggestion = fused;
  w.record(97, 2, w.token, 2, 1, &suggestion);
}

// A no-break space after every full stop that a letter or digit follows.
void spaced_abbreviation(const Word& w, int kind) {
  const std::string word(w.text(w.token));
  std::string spaced;
  for (std::size_t i = 0; i < word.size(); ++i) {
    spaced += word[i];
    if (word[i] == '.' && i + 1 < word.size() && CharClass(word.c_str() + i + 1) == 2)
      spaced += "&nbsp;";
  }
  w.record(kind, 2, w.token, 1, 1, &spaced);
}

// Blanks become no-break spaces over the tokens the pending reading covers.
void spaced_date(const Word& w) {
  const int span = std::max(w.reading().span, 1);
  const int last = std::min(w.token + span, w.data.token_count) - 1;
  const std::string_view covered(w.pass.block.text + w.start(w.token),
                                 at(w.start(last) + w.length(last) - w.start(w.token)));
  std::string spaced;
  for (const char ch : covered) {
    if (ch == ' ')
      spaced += "&nbsp;";
    else
      spaced += ch;
  }
  w.record(128, 3, w.token, span, 1, &spaced);
  w.record(57, 2, w.token, span, 0, nullptr);
}

}  // namespace

int FixedWordFindings::ReportWord(const PassScope& pass, const PendingWord& pending) const {
  const D& data = *pass.block.analysed;
  const Word w{pass, pending, data, pass.checker.firstToken + pending.index};
  const int k = pending.kind;
  for (const FixedFinding& f : fixed_findings) {
    if (f.kind != k) continue;
    const std::string suggestion = f.suggestion != nullptr ? f.suggestion : "";
    w.record(f.kind, f.level, w.token, 1, f.change_type,
             f.suggestion != nullptr ? &suggestion : nullptr);
    return 0;
  }
  switch (k) {
    case 4:
    case 62:
    case 91:
      return 0;
    case 108:
      merged_word(w);
      return 0;
    case 134:
      fused_form(w);
      return 0;
    case 163: {
      const std::string suggestion = std::string(w.text(w.token)) + "'";
      w.record(163, 5, w.token, 1, 1, &suggestion);
      return 0;
    }
    case 171:
      numeral(w);
      return 0;
    case 97:
      bound_pronoun(w);
      return 0;
    case 54:
    case 55:
      spaced_abbreviation(w, k);
      return 0;
    case 128:
      spaced_date(w);
      return 0;
    default:
      w.record(k, 5, w.token, 1, 0, nullptr);
      return 0;
  }
}
