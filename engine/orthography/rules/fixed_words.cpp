/*
 * Turns one pending word into findings. ReportWord first tries the table of kinds whose level,
 * change type and suggestion are constant, then a switch whose helpers build the replacement from
 * the word's own text or from a fused form looked up in the collection; a kind that neither knows
 * is recorded at level 5 without a change. The helpers share one Word, which ties the pending
 * entry to the block's token arrays and records through the checker. Two numberings meet here: the
 * pending index counts from the segment's first token, the token arrays count over the whole
 * block.
 */
#include "engine/orthography/rules/fixed_words.hpp"

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "engine/frame/index.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/orthography/checker/checker.hpp"

namespace {

using D = PrPodatkiBesedila;

// Kinds whose finding is the kind itself with a fixed level and change type.
struct FixedFinding {
  ErrorKind kind;
  int level;
  ErrorChangeType change_type;
  const char* suggestion;
};
// Searched before the switch in ReportWord, so a kind listed here never reaches a helper there. A
// null suggestion records the finding without replacement text.
constexpr std::array<FixedFinding, 11> fixed_findings = {{
    {ErrorKind::nadomestljiva_morda_sumljiva_beseda, 1, ErrorChangeType::none, nullptr},
    {ErrorKind::najbrz_manjka_velika_zacetnica, 7, ErrorChangeType::capitalise, nullptr},
    {ErrorKind::najbrz_odvecna_velika_zacetnica, 7, ErrorChangeType::lower_initial, nullptr},
    {ErrorKind::najbrz_bi_morale_biti_same_velike_crke, 5, ErrorChangeType::upper, nullptr},
    {ErrorKind::neujemanje_glagola_biti_z_deleznikom, 3, ErrorChangeType::none, nullptr},
    {ErrorKind::nadomestljiva_morda_nepriporocljiva_beseda, 4, ErrorChangeType::none, nullptr},
    {ErrorKind::nadomestljiva_morda_zatipkana_beseda, 8, ErrorChangeType::none, nullptr},
    {ErrorKind::morda_napacen_nebi, 1, ErrorChangeType::replace, "ne bi"},
    {ErrorKind::najbrz_manjka_velika_zacetnica_na_zacetku_povedi, 7, ErrorChangeType::capitalise,
     nullptr},
    {ErrorKind::najbrz_manjka_velika_zacetnica_na_zaceku_odstavka, 5, ErrorChangeType::capitalise,
     nullptr},
    {ErrorKind::napacen_iban, 3, ErrorChangeType::none, nullptr},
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
  // References into the objects of the running ReportWord call, so a Word must not outlive it.
  const PassScope& pass;
  const PendingWord& pending;
  const D& data;
  // Block-wide number: with a first token of 40 and a pending index of 3 it is 43.
  int token;

  PrPravopisnik1& checker() const { return pass.checker; }
  int start(int t) const { return data.token(D::token_start)[at(t)]; }
  int length(int t) const { return data.token(D::token_length)[at(t)]; }
  std::string_view text(int t) const { return {pass.block.text + start(t), at(length(t))}; }
  // Whether the token after t starts after t's end.
  bool gap_after(int t) const {
    // A word at 10 of length 4 ends at 14: a next token at 14, such as a full stop, leaves no gap,
    // one at 15 does. The last token of the block has none.
    return t + 1 < data.token_count && start(t + 1) > start(t) + length(t);
  }
  const PrReading& reading() const {
    // The pending reading counts from the token's own first reading, while the readings of the
    // block's tokens share one array.
    return data.readings()[at(data.token(D::token_first_reading)[at(token)] + pending.reading)];
  }
  void record(ErrorKind kind, int level, int first, int count, ErrorChangeType change,
              const std::string* suggestion) const {
    // A suggestion that does not fit drops the finding altogether instead of being cut: the
    // longest one kept has 7119 bytes, which leaves room for the terminating zero.
    if (suggestion != nullptr &&
        suggestion->size() >= static_cast<std::size_t>(FixedWordFindings::suggestion_capacity)) {
      return;
    }
    checker().Record(pass.block, {kind, level, first, count, change,
                                  suggestion ? suggestion->c_str() : nullptr});
  }
};

// The blanks after the word decide where the finding goes. In "Šel je tudi domov." the mark is on
// "tudi", one blank follows and the finding falls on "domov"; with "danes" added it falls on
// "danes". The list of merged words is consulted when neither case holds, as in "Šel je nato.",
// which gives "na to".
void merged_word(const Word& w) {
  const int wi = w.pending.index;
  const int tokens = w.checker().tokenCount;
  // The segment's end is tested with the segment index; gap_after takes block token numbers and
  // tests the block's end.
  if (wi + 2 < tokens && w.gap_after(w.token) && w.gap_after(w.token + 1)) {
    w.record(ErrorKind::najbrz_manjka_presledek_med_besedama, 5, w.token + 2, 1,
             ErrorChangeType::space_after, nullptr);
    return;
  }
  if (wi + 1 < tokens && w.gap_after(w.token)) {
    w.record(ErrorKind::najbrz_manjka_presledek_med_besedama, 5, w.token + 1, 1,
             ErrorChangeType::space_after, nullptr);
    return;
  }
  for (const auto& [merged, apart] : merged_words) {
    if (w.checker().WordIs(wi, merged, w.pass.block.text, w.data)) {
      const std::string suggestion = apart;
      w.record(ErrorKind::najbrz_manjka_presledek_med_besedama, 5, w.token, 1,
               ErrorChangeType::replace, &suggestion);
      return;
    }
  }
  // A space after the word can be proposed when another token of the segment follows; the last
  // token gets no change type.
  w.record(ErrorKind::najbrz_manjka_presledek_med_besedama, 5, w.token, 1,
           wi + 1 < tokens ? ErrorChangeType::space_after : ErrorChangeType::none, nullptr);
}

// The first match wins, so the order matters: a word in -ja is settled before the fixed spellings
// and the lexicon are looked at. When nothing matches, the finding is still recorded, without a
// replacement.
void fused_form(const Word& w) {
  std::string word(w.text(w.token));
  const std::size_t n = word.size();
  // "moja" becomes "moje" and "MOJA" becomes "MOJE". Three bytes are required, so "ja" alone is
  // not changed.
  if (n >= 3 && (word.ends_with("ja") || word.ends_with("JA"))) {
    word[n - 1] = word[n - 1] == 'a' ? 'e' : 'E';
    w.record(ErrorKind::napacna_naveznica, 8, w.token, 1, ErrorChangeType::replace, &word);
    return;
  }
  const std::locale& loc = w.checker().Settings().locale;
  if (StrICmpLocale(word.c_str(), "zanga", loc) == 0 ||
      StrICmpLocale(word.c_str(), "zanjga", loc) == 0) {
    const std::string suggestion = "zanj";
    w.record(ErrorKind::napacna_naveznica, 8, w.token, 1, ErrorChangeType::replace, &suggestion);
    return;
  }
  // Compared byte for byte, so a capitalised form goes on to the lexicon. The finding changes its
  // kind here, to the missing space.
  if (word == "neglede") {
    const std::string suggestion = "ne glede";
    w.record(ErrorKind::najbrz_manjka_presledek_med_besedama, 8, w.token, 1,
             ErrorChangeType::replace, &suggestion);
    return;
  }
  PrZbirka0* c = w.checker().collection;
  const char* fused =
      c != nullptr ? c->FusedFormAt(w.data.token_arrays(), w.pass.block.text, w.token, 0, nullptr)
                   : nullptr;
  if (fused == nullptr) {
    w.record(ErrorKind::napacna_naveznica, 8, w.token, 1, ErrorChangeType::none, nullptr);
    return;
  }
  const std::string suggestion = fused;
  w.record(ErrorKind::napacna_naveznica, 8, w.token, 1, ErrorChangeType::replace, &suggestion);
}

// The type of the pending reading picks the direction, not the pending kind, which is the same for
// both: "5." read as a cardinal gives "5", and "5" read otherwise gives "5.".
void numeral(const Word& w) {
  std::string digits;
  // Full stops are dropped wherever they stand, so the ordinal branch can add exactly one back.
  for (const char ch : w.text(w.token)) {
    if (ch != '.') digits += ch;
  }
  if (MsdView(w.checker().MsdOf(w.reading())).type() == 'g') {  // a cardinal
    w.record(ErrorKind::vrstilni_namesto_glavnega_stevnika, 3, w.token, 1, ErrorChangeType::replace,
             &digits);
  } else {
    digits += '.';
    w.record(ErrorKind::glavni_namesto_vrstilnega_stevnika, 3, w.token, 1, ErrorChangeType::replace,
             &digits);
  }
}

void bound_pronoun(const Word& w) {
  if (w.token + 1 >= w.data.token_count) return;
  const std::string first(w.text(w.token));
  std::string second(w.text(w.token + 1));
  // These two are looked up under another form: "pred se" is asked for as "pred" and "sebe".
  if (second == "njih")
    second = "nje";
  else if (second == "se")
    second = "sebe";
  PrZbirka0* c = w.checker().collection;
  const char* fused = c != nullptr ? c->FindFusedForm(first.c_str(), second.c_str()) : nullptr;
  // Without a fused form there is nothing to propose and no finding: a mark on "je" in "Hiša je
  // lepa." ends here.
  if (fused == nullptr) return;
  const std::string suggestion = fused;
  w.record(ErrorKind::morda_manjka_navezna_oblika_zaimka, 2, w.token, 2, ErrorChangeType::replace,
           &suggestion);
}

// A no-break space after every full stop that a letter or digit follows.
void spaced_abbreviation(const Word& w, ErrorKind kind) {
  const std::string word(w.text(w.token));
  std::string spaced;
  for (std::size_t i = 0; i < word.size(); ++i) {
    spaced += word[i];
    // "12.5.2024" gets a no-break space after "12." and after "5."; a stop that ends the word gets
    // none.
    if (word[i] == '.' && i + 1 < word.size() && CharClass(word.c_str() + i + 1) == 2)
      spaced += "&nbsp;";
  }
  w.record(kind, 2, w.token, 1, ErrorChangeType::replace, &spaced);
}

// Blanks become no-break spaces over the tokens the pending reading covers.
void spaced_date(const Word& w) {
  // A span below 1 counts as one token, and the text taken stops at the block's last token.
  const int span = std::max(w.reading().span, 1);
  const int last = std::min(w.token + span, w.data.token_count) - 1;
  // Runs from the first token's start to the last one's end, so the blanks between tokens are in
  // it: "12. 5. 2024" has two to replace.
  const std::string_view covered(w.pass.block.text + w.start(w.token),
                                 at(w.start(last) + w.length(last) - w.start(w.token)));
  std::string spaced;
  for (const char ch : covered) {
    if (ch == ' ')
      spaced += "&nbsp;";
    else
      spaced += ch;
  }
  w.record(ErrorKind::manjka_nedeljivi_presledek_v_datumu, 3, w.token, span,
           ErrorChangeType::replace, &spaced);
  // A second finding over the same tokens, for the month written as a number; it proposes no text.
  w.record(ErrorKind::nomotehnika_mesec_v_datumu_s_stevilko, 2, w.token, span,
           ErrorChangeType::none, nullptr);
}

}  // namespace

int FixedWordFindings::ReportWord(const PassScope& pass, const PendingWord& pending) const {
  const D& data = *pass.block.analysed;
  const Word w{pass, pending, data, pass.checker.firstToken + pending.index};
  const ErrorKind k = pending.error_kind();
  for (const FixedFinding& f : fixed_findings) {
    if (f.kind != k) continue;
    // The finding carries a pointer into this string, so the string has to live through the call.
    const std::string suggestion = f.suggestion != nullptr ? f.suggestion : "";
    w.record(f.kind, f.level, w.token, 1, f.change_type,
             f.suggestion != nullptr ? &suggestion : nullptr);
    return 0;
  }
  switch (k) {
    // These kinds are taken and dropped. Without their own cases they would fall to the default
    // branch, which records a finding.
    case ErrorKind::zanikanje_s_tozilnikom:
    case ErrorKind::trpnik_s_predmetom_namesto_osebka:
    case ErrorKind::trpnik_s_predmetom_namesto_osebka_pri_osebi:
      return 0;
    case ErrorKind::najbrz_manjka_presledek_med_besedama:
      merged_word(w);
      return 0;
    case ErrorKind::napacna_naveznica:
      fused_form(w);
      return 0;
    case ErrorKind::manjka_opuscaj: {
      const std::string suggestion = std::string(w.text(w.token)) + "'";
      w.record(ErrorKind::manjka_opuscaj, 5, w.token, 1, ErrorChangeType::replace, &suggestion);
      return 0;
    }
    case ErrorKind::glavni_namesto_vrstilnega_stevnika:
      numeral(w);
      return 0;
    case ErrorKind::morda_manjka_navezna_oblika_zaimka:
      bound_pronoun(w);
      return 0;
    case ErrorKind::manjkajo_presledki_v_datumu:
    case ErrorKind::manjkajo_presledki_v_krajsavi:
      spaced_abbreviation(w, k);
      return 0;
    case ErrorKind::manjka_nedeljivi_presledek_v_datumu:
      spaced_date(w);
      return 0;
    default:
      w.record(k, 5, w.token, 1, ErrorChangeType::none, nullptr);
      return 0;
  }
}
