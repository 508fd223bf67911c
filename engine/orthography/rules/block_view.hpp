#pragma once
// Bounds-checked reading of the analysed block for the marking passes: tokens by block-wide
// number, their text, readings, MSD strings and the checker's per-reading states.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/frame/index.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/collection/reading.hpp"
#include "engine/orthography/checker/checker.hpp"

class BlockView {
 public:
  using D = PrPodatkiBesedila;

  BlockView(PrPravopisnik1& checker, const CheckBlock& block)
      : c_(checker), b_(block), a_(*block.analysed) {}

  PrPravopisnik1& checker() const { return c_; }
  const D& data() const { return a_; }
  const char* block_text() const { return b_.text; }
  int tokens() const { return a_.token_count; }
  bool exists(int t) const { return t >= 0 && t < a_.token_count; }
  bool symbol(int t) const { return exists(t) && a_.token(D::token_type)[at(t)] != 0; }
  int start(int t) const { return a_.token(D::token_start)[at(t)]; }
  int length(int t) const { return a_.token(D::token_length)[at(t)]; }
  // The token's entity text (empty outside the block).
  std::string_view text(int t) const {
    return exists(t) ? std::string_view(b_.text + start(t), at(length(t))) : std::string_view();
  }
  const char* text_at(int t) const { return b_.text + start(t); }
  // The analysis string of segment g when the analysis parsed it fully (it begins with '*'),
  // else null.
  const char* full_parse(int g) const {
    if (g < 0 || g >= a_.sentence_count) return nullptr;
    const int offset = a_.sentence(D::sentence_analysis)[at(g)];
    const char* s = offset != 0 ? a_.String(offset) : nullptr;
    return s != nullptr && s[0] == '*' ? s : nullptr;
  }
  // Whether word t names something (a button, menu, command or heading) rather than says it:
  // a capitalised word right after another word, as technical prose writes such names
  // ("kliknite ikono Uveljavi"), and an imperative right after a capitalised word that is no
  // verb, the command's verb ("ukaz Samodejno oriši"), and a lower-case verb right after a
  // noun that names a command ("funkcijo beleži spremembe") in a clause that has its verb, and
  // two imperatives joined by "in" or "ali" after a preposition ("s povleci in spusti").
  // Its verb readings make no clause. A sentence's first word and a word after punctuation
  // (but a slash between words) are not taken for names.
  bool names_something(int t) const {
    if (!exists(t) || t == 0 || symbol(t)) return false;
    // Names side by side with a slash between them ("Dodaj element / Uredi element").
    if (symbol(t - 1) && !(text(t - 1) == "/" && t >= 2 && !symbol(t - 2))) return false;
    if (IsCapitalised(text_at(t), length(t)) > 0) return true;
    if (capitalised_name(t - 1) &&
        any_form(t, [](const char* m) { return m[0] == 'G' && m[2] == 'v'; }) &&
        !any_reading(t - 1, [](const char* m) { return m[0] == 'G'; }))
      return true;
    return after_command_noun(t) || action_name(t);
  }

  // Whether word t is a word of a name of several words inside a sentence: a lower-case word
  // between two capitalised ones ("Visual Basic for Applications") or a capitalised word
  // after another ("X Window Manager"): no Slovenian use to replace.
  bool inside_name(int t) const {
    if (!exists(t) || symbol(t)) return false;
    if (IsAllLower(text_at(t), length(t)) > 0)
      return capitalised_name(t - 1) && t + 1 < tokens() && capitalised_name(t + 1);
    return capitalised_name(t) && capitalised_name(t - 1);
  }

  // Whether some reading of token t passes `test`, among the analysis's readings or the
  // tagger's: a parse keeps only the form it chose ("posodobi" as "it updates").
  template <class Test>
  bool any_form(int t, Test test) const {
    if (any_reading(t, test)) return true;
    for (const PrReading& r : tagged_readings(t)) {
      if (test(c_.MsdOf(r))) return true;
    }
    return false;
  }

  // The tagger's readings of token t, all of them: without a full parse the analysis keeps
  // only the readings of its best partial chart. Empty when the block has no tagged copy
  // with the same tokens.
  std::span<const PrReading> tagged_readings(int t) const {
    const D* d = b_.tagged;
    if (d == nullptr || d->token_count != tokens() || !exists(t) ||
        d->token(D::token_start)[at(t)] != start(t)) {
      return {};
    }
    const int first = d->token(D::token_first_reading)[at(t)];
    const int n = d->token(D::token_reading_count)[at(t)];
    if (first < 0 || n <= 0 || first >= d->reading_count) return {};
    return d->readings().subspan(at(first), at(std::min(n, d->reading_count - first)));
  }

  // Whether some reading of token t has an MSD string that passes `test`.
  template <class Test>
  bool any_reading(int t, Test test) const {
    const int first = first_reading(t), n = reading_count(t);
    for (int i = first; i < first + n; ++i) {
      if (test(msd(i))) return true;
    }
    return false;
  }

  // Readings of token t: [first, first + count) of the block's reading array, clipped to it.
  int reading_count(int t) const {
    if (!exists(t)) return 0;
    const int first = a_.token(D::token_first_reading)[at(t)];
    const int n = a_.token(D::token_reading_count)[at(t)];
    if (first < 0 || n <= 0) return 0;
    return first + n <= a_.reading_count
               ? n
               : (first < a_.reading_count ? a_.reading_count - first : 0);
  }
  int first_reading(int t) const { return a_.token(D::token_first_reading)[at(t)]; }
  bool has_readings(int t) const { return reading_count(t) > 0; }
  const PrReading& reading(int index) const { return a_.readings()[at(index)]; }
  const char* msd(int index) const { return c_.MsdOf(reading(index)); }
  // The MSD of a token: that of its first reading; all '-' without readings.
  const char* token_msd(int t) const {
    return has_readings(t) ? msd(first_reading(t)) : "-------------------";
  }
  int span(int index) const { return reading(index).span < 1 ? 1 : reading(index).span; }

  // The checker's state of a reading (readingStates): 0 active, -1 set aside, -3 the
  // place-preposition mark, a positive value the pending error kind.
  std::int32_t& state(int index) const { return c_.readingStates[at(index)]; }
  void set_state(int index, ErrorKind kind) const { state(index) = KindNumber(kind); }
  bool has_state(int index, ErrorKind kind) const { return state(index) == KindNumber(kind); }
  bool state_known(int index) const { return index >= 0 && at(index) < c_.readingStates.size(); }

 private:
  // Whether t is one of two imperatives joined by "in" or "ali" right after a preposition: the
  // pair names an action ("s povleci in spusti"), which no verb could follow a preposition as.
  bool action_name(int t) const {
    const auto imperative = [](const char* m) { return m[0] == 'G' && m[2] == 'v'; };
    const auto preposition = [](const char* m) { return m[0] == 'D'; };
    const auto joins = [&](int k) { return text(k) == "in" || text(k) == "ali"; };
    const auto pair_at = [&](int first) {
      return first >= 1 && exists(first + 2) && !symbol(first + 2) && joins(first + 1) &&
             any_reading(first - 1, preposition) && any_reading(first, imperative) &&
             any_reading(first + 2, imperative);
    };
    return pair_at(t) || pair_at(t - 2);
  }

  // Whether t is a present-tense or imperative main verb right after a noun that names a
  // command or function, with a verb before that noun in the same clause: the command is
  // written in lower case ("ko je aktiven ukaz beleži spremembe"). Without that earlier verb
  // the noun is the clause's subject ("Ukaz izbriše vrstico.").
  bool after_command_noun(int t) const {
    if (t < 2 || !any_form(t, [](const char* m) {
          return m[0] == 'G' && m[1] != 'v' && (m[2] == 'p' || m[2] == 'v');
        }))
      return false;
    PrZbirka0* lex = c_.collection;
    if (lex == nullptr) return false;
    bool command = false;
    const int first = first_reading(t - 1), n = reading_count(t - 1);
    for (int i = first; i < first + n && !command; ++i) {
      if (msd(i)[0] != 'S') continue;
      const std::int32_t lemma = lex->LemmaCode(reading(i).entry);
      command = lemma != 0 && std::find(c_.lemmasCommandNoun.begin(), c_.lemmasCommandNoun.end(),
                                        lemma) != c_.lemmasCommandNoun.end();
    }
    if (!command) return false;
    for (int k = t - 2; k >= 0 && !symbol(k); --k) {
      // The tagger's readings too: the analysis may have kept "je" as a pronoun only.
      if (any_form(k, [](const char* m) { return m[0] == 'G'; })) return true;
      if (has_readings(k) && !any_reading(k, [](const char* m) { return m[0] != 'V'; }))
        return false;  // a conjunction opens the clause
    }
    return false;
  }

  bool capitalised_name(int t) const {
    return exists(t) && t > 0 && !symbol(t) && !symbol(t - 1) &&
           IsCapitalised(text_at(t), length(t)) > 0;
  }

  PrPravopisnik1& c_;
  const CheckBlock& b_;
  const D& a_;
};
