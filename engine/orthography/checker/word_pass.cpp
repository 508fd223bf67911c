// The word pass: every word of a segment gets at most one pending kind, chosen from the class
// letters of its readings and the marks earlier passes left in `readingStates`, and goes to
// the rule family that owns that kind; the segment families run after the word loop.
#include <algorithm>
#include <array>
#include <initializer_list>

#include "engine/frame/error_list.hpp"
#include "engine/frame/index.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/msd_view.hpp"
#include "engine/orthography/checker/checker.hpp"
#include "engine/orthography/checker/word_pass.hpp"

namespace {

using D = PrPodatkiBesedila;

using Kind = ErrorKind;

// Whether a pending state is one of the kinds.
bool one_of(int state, std::initializer_list<ErrorKind> kinds) {
  return std::ranges::any_of(kinds, [state](ErrorKind k) { return state == KindNumber(k); });
}
bool one_of(ErrorKind kind, std::initializer_list<ErrorKind> kinds) {
  return one_of(KindNumber(kind), kinds);
}

// Kinds that a reading's state does not override.
bool firm_kind(int k) {
  // Firm kinds resist the overriding states only. Several of them, such as zatipkana_beseda, still
  // give way to a dropping state in SelectPendingKind, because its conflict test lists them by
  // name.
  return one_of(
      k, {Kind::nadomestljiva_morda_sumljiva_beseda, Kind::zatipkana_beseda,
          Kind::nadomestljiva_morda_nepriporocljiva_beseda,
          Kind::nadomestljiva_morda_zatipkana_beseda, Kind::nadomestljiva_najbrz_odsvetovana_beseda,
          Kind::nadomestljiva_najbrz_odsvetovana_lec_beseda,
          Kind::nadomestljiva_najbrz_odsvetovana_po_novem_beseda,
          Kind::nomotehnika_odstavek_s_stevilko, Kind::nadomestljiva_nepodomacena_beseda,
          Kind::zenska_koncnica_svojilnega_pridevnika_pri_moskem_spolu,
          Kind::morda_zatipkana_beseda, Kind::morda_napacen_nebi,
          Kind::manjka_premena_v_svojilnem_pridevniku, Kind::najbrz_odvecen_vezaj,
          Kind::odvecen_presledek, Kind::mogoce_zatipkana_oseba, Kind::napacen_iban});
}
// States that take over from a lexicon mark, and states that take over from any kind that
// is not firm.
constexpr std::initializer_list<ErrorKind> dropping_states = {
    Kind::zanikanje_s_tozilnikom, Kind::trpnik_s_predmetom_namesto_osebka,
    Kind::trpnik_s_predmetom_namesto_osebka_pri_osebi};
// These four are firm kinds themselves, so once one of them is pending no later state displaces
// it. Adding a state here without adding it to firm_kind would let a later reading replace it.
constexpr std::initializer_list<ErrorKind> overriding_states = {
    Kind::nadomestljiva_morda_sumljiva_beseda, Kind::nadomestljiva_morda_nepriporocljiva_beseda,
    Kind::nadomestljiva_morda_zatipkana_beseda, Kind::nomotehnika_odstavek_s_stevilko};
bool dropping_state(int s) { return one_of(s, dropping_states); }
bool overriding_state(int s) { return one_of(s, overriding_states); }

}  // namespace

// The letter is case-sensitive and settles the kind alone, except for 'Y' and 'p', which also look
// at the MSD; `msd` must be a readable MSD string for those two.
ErrorKind ClassLetterKind(char letter, const char* msd, int span) {
  switch (letter) {
    case 'm':
      return Kind::zatipkana_beseda;
    case 'y':
      return Kind::morda_zatipkana_beseda;
    case 'Y':
      // Both conditions are needed: a noun of type 'i' that covers one token still gets
      // morda_zatipkana_beseda, and so does a longer reading of another class.
      return span >= 2 && MsdView(msd).is(PartOfSpeech::noun, 'i') ? Kind::mogoce_zatipkana_oseba
                                                                   : Kind::morda_zatipkana_beseda;
    case 'p':
      return MsdView(msd).is(PartOfSpeech::abbreviation, 'a')
                 ? Kind::napacen_iban
                 : Kind::nadomestljiva_najbrz_odsvetovana_beseda;
    case 'q':
      return Kind::nadomestljiva_najbrz_odsvetovana_lec_beseda;
    case 'r':
      return Kind::nadomestljiva_najbrz_odsvetovana_po_novem_beseda;
    case 't':
      return Kind::nadomestljiva_nepodomacena_beseda;
    case 'u':
      return Kind::zenska_koncnica_svojilnega_pridevnika_pri_moskem_spolu;
    case 'Q':
      return Kind::najbrz_manjka_presledek_med_besedama;
    case 'A':
      return Kind::manjka_opuscaj;
    case 'E':
      return Kind::napacna_naveznica;
    case 'C':
      return Kind::manjka_premena_v_svojilnem_pridevniku;
    case 'V':
      return Kind::najbrz_odvecen_vezaj;
    case 'L':
      return Kind::odvecen_presledek;
    case 'n':
    case 'N':
    case 'O':
    case 'o':
      return Kind::odsvetovana_oblika_besede;
    case 'T':
      return Kind::potencialni_zatipek;
    case 'G':
      return Kind::glavni_namesto_vrstilnega_stevnika;
    case 'g':
      return Kind::mnozina_namesto_dvojine;
    case 'h':
      return Kind::dajalnik_namesto_mestnika;
    case 'w':
      return Kind::mestnik_namesto_dajalnika;
    case 'i':
      return Kind::namenilnik_namesto_nedolocnika;
    case 'j':
      return Kind::nedolocnik_namesto_namenilnika;
    case 'l':
      return Kind::manjka_preglas_iz_o_v_e;
    case 's':
      return Kind::odvecen_preglas_iz_o_v_e;
    // The comma letters 'k' and 'v' end here as well. SelectPendingKind asks the comma family
    // about them instead of using this result.
    default:
      return no_kind;
  }
}

// Maps a kind to exactly one slot. A new kind that is not entered in a list goes to fixed_words
// without any warning, so the family of that slot must know it or the kind must be added above.
WordRules WordRulesFor(ErrorKind kind) {
  if (one_of(kind, {Kind::napacen_predlog_pri_lastnem_imenu, Kind::morda_napacen_predlog}))
    return WordRules::place_prepositions;
  // These are the dropping states. They need an entry of their own, since otherwise they would
  // reach fixed_words at the end.
  if (one_of(kind, {Kind::zanikanje_s_tozilnikom, Kind::trpnik_s_predmetom_namesto_osebka,
                    Kind::trpnik_s_predmetom_namesto_osebka_pri_osebi}))
    return WordRules::nothing;
  if (one_of(kind, {Kind::mogoce_manjka_vejica, Kind::v_stavku_mogoce_manjka_vejica,
                    Kind::najbrz_manjka_vejica_pri_datumu, Kind::najbrz_manjka_vejica_pri_prosim}))
    return WordRules::commas;
  if (one_of(kind, {Kind::neujemanje_s_predlogom, Kind::neujemanje_s_samostalnikom,
                    Kind::neujemanje_s_pridevnikom}))
    return WordRules::agreement;
  if (one_of(kind, {Kind::odsvetovana_oblika_besede,
                    Kind::mnozina_namesto_dvojine,
                    Kind::dajalnik_namesto_mestnika,
                    Kind::namenilnik_namesto_nedolocnika,
                    Kind::nedolocnik_namesto_namenilnika,
                    Kind::zatipkana_beseda,
                    Kind::nadomestljiva_najbrz_odsvetovana_beseda,
                    Kind::nadomestljiva_najbrz_odsvetovana_lec_beseda,
                    Kind::nadomestljiva_najbrz_odsvetovana_po_novem_beseda,
                    Kind::manjka_preglas_iz_o_v_e,
                    Kind::odvecen_preglas_iz_o_v_e,
                    Kind::nadomestljiva_nepodomacena_beseda,
                    Kind::zenska_koncnica_svojilnega_pridevnika_pri_moskem_spolu,
                    Kind::morda_zatipkana_beseda,
                    Kind::mestnik_namesto_dajalnika,
                    Kind::manjka_premena_v_svojilnem_pridevniku,
                    Kind::najbrz_odvecen_vezaj,
                    Kind::odvecen_presledek,
                    Kind::mogoce_zatipkana_oseba,
                    Kind::potencialni_zatipek})) {
    return WordRules::lexicon_replacements;
  }
  if (one_of(kind,
             {Kind::nadomestljiva_morda_odsvetovana_uporaba_besede,
              Kind::nadomestljiva_morda_pogovorna_beseda,
              Kind::nadomestljiva_morda_starinska_beseda, Kind::nadomestljiva_morda_tujkasta_beseda,
              Kind::nadomestljiva_morda_ne_najboljsa_beseda}))
    return WordRules::meaning_replacements;
  // Some class-letter kinds arrive here too: letter 'Q' gives
  // najbrz_manjka_presledek_med_besedama, which none of the lists names, and 'p' on an
  // abbreviation gives napacen_iban.
  return WordRules::fixed_words;
}

// Walks the word's readings in order and keeps one candidate. As a rule the first mark wins and
// later ones can only replace it through `conflict`. One reading with neither state nor class
// letter ends the walk with kind 0, even if a kind was already pending: a word that can be read
// without a mark gets no finding.
PendingWord SelectPendingKind(const PassScope& pass, int wi, const RuleFamily* commas) {
  const PrPravopisnik1& c = pass.checker;
  const D& a = *pass.block.analysed;
  const int t = c.firstToken + wi;
  const int n = a.token(D::token_reading_count)[at(t)];
  const int first = a.token(D::token_first_reading)[at(t)];
  PendingWord w{wi, 0, 0};
  // K and R refer into `w`, so every assignment below, also inside the lambda, changes the value
  // that is returned.
  int& K = w.kind;
  int& R = w.reading;
  // A further mark while a kind is pending: only these states take over.
  const auto conflict = [&](int i, int s) {
    // There are two ways to take over: a dropping state replaces the kinds listed here, and an
    // overriding state replaces any kind that is not firm. Every other state leaves the earlier
    // kind and reading as they are.
    if ((one_of(K, {Kind::zatipkana_beseda, Kind::nadomestljiva_najbrz_odsvetovana_beseda,
                    Kind::nadomestljiva_najbrz_odsvetovana_lec_beseda,
                    Kind::nadomestljiva_najbrz_odsvetovana_po_novem_beseda,
                    Kind::nadomestljiva_nepodomacena_beseda,
                    Kind::zenska_koncnica_svojilnega_pridevnika_pri_moskem_spolu,
                    Kind::morda_zatipkana_beseda, Kind::najbrz_manjka_presledek_med_besedama,
                    Kind::napacna_naveznica, Kind::mogoce_zatipkana_oseba, Kind::manjka_opuscaj,
                    Kind::napacen_iban}) &&
         dropping_state(s)) ||
        (!firm_kind(K) && overriding_state(s))) {
      K = s;
      R = i;
    }
  };
  for (int i = 0; i < n; ++i) {
    const int index = first + i;
    // A reading number outside the block ends the walk but keeps what was found so far.
    if (index < 0 || index >= a.reading_count) break;
    const PrReading& reading = a.readings()[at(index)];
    // The states may cover fewer readings than the block has; a reading beyond them counts as
    // having no state.
    const int s = index < static_cast<int>(c.readingStates.size()) ? c.readingStates[at(index)] : 0;
    const char* msd = c.MsdOf(reading);
    const char letter = MsdView(msd).class_letter();
    const ClassLetter cls = ClassLetterOf(letter);
    const int kind = KindNumber(ClassLetterKind(letter, msd, reading.span));

    // The three mark classes are tested in a fixed order. Lexicon and form marks come before the
    // plain state test, so on such a reading the state has a say only where these branches allow
    // it.
    if (cls == ClassLetter::lexicon_mark) {
      if (K != 0) {
        conflict(i, s);
      } else {
        R = i;
        // With nothing pending, the order is dropping state, firm letter kind, overriding state,
        // other letter kind. A reading whose letter gives zatipkana_beseda and whose state is
        // nomotehnika_odstavek_s_stevilko keeps zatipkana_beseda, as that is firm; with a letter
        // kind that is not firm the state would win.
        if (dropping_state(s))
          K = s;
        else if (firm_kind(kind))
          K = kind;
        else
          K = overriding_state(s) ? s : kind;
      }
      continue;
    }
    // Unlike a lexicon mark, a form mark that comes first always takes the letter's kind; the
    // reading's own state is not consulted.
    if (cls == ClassLetter::form_mark) {
      if (K != 0) {
        conflict(i, s);
      } else {
        K = kind;
        R = i;
      }
      continue;
    }
    if (s != 0) {
      if (K != 0) {
        conflict(i, s);
      } else if (s != -1 && !(s == KindNumber(Kind::dvodelni_veznik_ni_v_paru) && i > 0)) {
        K = s;
        R = i;
      }
      // Skipping the rest matters even when the state was not taken: a reading with state -1 does
      // not reach the test for unmarked readings and so does not clear the word.
      continue;
    }
    // The comma family is asked when nothing is pending, or when mogoce_manjka_vejica is pending
    // and the letter is 'k'. With any other pending kind a comma letter changes nothing.
    if (cls == ClassLetter::comma &&
        (K == 0 || (K == KindNumber(Kind::mogoce_manjka_vejica) && letter == 'k'))) {
      // Without a family in the comma slot the answer is 0, and the word ends without a finding.
      const int chosen = commas != nullptr ? commas->CommaLetterKind(pass, wi, i, letter, K) : 0;
      if (chosen == 0) return {wi, 0, 0};  // an unmarked reading: the word has no finding
      // A later 'k' reading may change the kind, but the reading that first made the word pending
      // is kept.
      if (K == 0) R = i;
      K = chosen;
      continue;
    }
    // This exit must come after the state test, since a reading without a class letter can still
    // carry a state.
    if (cls == ClassLetter::none) return {wi, 0, 0};
    // Plain marks are the weakest: they fill an empty place and never take over a pending kind.
    if (K == 0 && cls == ClassLetter::plain_mark) {
      K = kind;
      R = i;
    }
  }
  return w;
}

namespace {

// A word-like token without analysed readings whose tagged readings are all guesses.
bool UnknownWord(const PrPravopisnik1& c, const CheckBlock& block, int token) {
  // Without a tagged block, or for a token beyond its end, nothing can be said about the word and
  // it is not reported.
  if (block.tagged == nullptr || token >= block.tagged->token_count) return false;
  const D& tg = *block.tagged;
  const int n = tg.token(D::token_reading_count)[at(token)];
  const int first = tg.token(D::token_first_reading)[at(token)];
  for (int i = 0; i < n; ++i) {
    if (first + i < 0 || first + i >= tg.reading_count) break;
    const char letter = MsdView(c.MsdOf(tg.readings()[at(first + i)])).class_letter();
    // One reading with any other class letter is enough to make the word known. A token with no
    // tagged readings at all passes the loop and counts as unknown.
    if (letter != 'x' && letter != 'P' && letter != 'z') return false;
  }
  return true;
}

}  // namespace

// place_wants_za is a negative reading state and not an error kind, so it is sorted out before the
// state is converted to a kind.
WordRules SlotOf(const PendingWord& word) {
  return word.kind == place_wants_za ? WordRules::place_prepositions
                                     : WordRulesFor(word.error_kind());
}

// The order of the list decides when two families report the same slot; the later one gets no
// words from it.
const RuleFamily* FamilyFor(RuleFamilyList list, WordRules slot) {
  for (const RuleFamily* family : list) {
    if (family->Reports(slot)) return family;
  }
  return nullptr;
}

void WordPass::CheckSegment(PassScope& pass) const {
  // The count has to be taken before CheckWords, which adds errors of its own. `block.errors` must
  // be set here, although CheckWords itself does not test it.
  pass.errors_before_words = pass.block.errors->error_count();
  CheckWords(pass);
}

void WordPass::CheckWords(const PassScope& pass) {
  PrPravopisnik1& c = pass.checker;
  const CheckBlock& block = pass.block;
  if (block.analysed == nullptr || c.tokenCount < 1) return;
  // The owner of each slot is looked up once per segment and not for every word. The array is
  // indexed by the value of WordRules, so word_rules_count must grow with the enumeration.
  std::array<const RuleFamily*, word_rules_count> slots{};
  for (int r = 0; r < word_rules_count; ++r)
    slots[at(r)] = FamilyFor(c.families, static_cast<WordRules>(r));
  const D& a = *block.analysed;
  for (int wi = 0; wi < c.tokenCount;) {
    const int t = c.firstToken + wi;
    const int n = a.token(D::token_reading_count)[at(t)];
    const int first = a.token(D::token_first_reading)[at(t)];
    // The usual step is the span of the first reading, so the tokens inside it are not visited on
    // their own: a span of 3 at word 4 continues at word 7. The minimum of 1 keeps the loop
    // moving.
    int step = n > 0 && first >= 0 && first < a.reading_count
                   ? std::max(a.readings()[at(first)].span, 1)
                   : 1;

    // A token without analysed readings has nothing to choose from. It is reported as unknown, on
    // this one token, only if its type is 0 and UnknownWord agrees.
    if (n <= 0) {
      if (a.token(D::token_type)[at(t)] == 0 && UnknownWord(c, block, t)) {
        c.Record(block, {ErrorKind::neznana_beseda, 2, t, 1, ErrorChangeType::none, nullptr});
      }
      wi += step;
      continue;
    }
    const PendingWord w =
        SelectPendingKind(pass, wi, slots[static_cast<std::size_t>(WordRules::commas)]);
    if (w.kind == 0) {
      wi += step;
      continue;
    }
    // An empty slot is allowed: the word then goes unreported and the pass moves on by the usual
    // step.
    if (const RuleFamily* family = slots[static_cast<std::size_t>(SlotOf(w))]) {
      // Only a positive answer replaces the step, so a family can skip words it has already dealt
      // with and can never stop the loop.
      if (const int moved = family->ReportWord(pass, w); moved > 0) step = moved;
    }
    wi += step;
  }
}
