// Phrase records that are not verb groups of the predicate: PRV and PRS phrases with a verbal
// head, clitic pronouns (OPR), clitic and particle phrases (CLK), fixed expressions (PDX), the
// predicative (PVP), the preposition opener (PPD) and interjections (MED).
#include <string>

#include "engine/analysis/clauses/phrase_rule_steps.hpp"
#include "engine/frame/text_data.hpp"

namespace analysis {

namespace {

// Tries to attach one nominal, clitic, particle or interjection record to a clause candidate, with
// the dispatcher at the end choosing the rule by category. A rule checks the expectation flags and
// the marks left by earlier phrases, claims its own slot or count, and usually writes a bracketed
// node. What it leaves in expectKind and expectFlags steers which phrase may come next, and
// LocGeneral and Vez read the same flags. A 0 may come after counts, marks or text were changed,
// and nothing is restored here.
constexpr int cat_prv = 1, cat_prs = 2, cat_med = 16, cat_opr = 24, cat_clk = 29, cat_ppd = 36,
              cat_pvp = 42, cat_pdx = 50;

bool CaseFitsObject(const phrase_rule& r) {
  // An unknown case (0) fits, and so does a mask with bit 1. Bit 2 alone fits only outside the
  // dual and outside a comparative or 'r' link: a mask of 3 passes through bit 1, a mask of 4
  // fails.
  const std::uint8_t cases = r.Cases();
  return cases == 0 || (cases & 1) != 0 ||
         ((cases & 2) != 0 && r.Number() != 'd' && r.c.coordinationMode != 3 &&
          r.c.conjunctionType != 'r');
}

int Prv(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  if ((c.expectFlags & 4) != 0 || Linking(r.T) || r.T == 17 || r.Letter(6) == 'r' ||
      r.Letter(3) != 'p')
    return 0;
  std::uint8_t wanted = 0;
  // Without a governor the clause must have no predicate mark. With one, the governor's wanted
  // letter must match the group letter: 'r' with 'r', or 'n' with 'N'.
  if (c.governorIndex == 0) {
    if (c.predicateMark != 0 || c.igKind != 0 || (c.markBits & 1) != 0) return 0;
  } else {
    if (c.governorIndex2 != 0) return 0;
    wanted = c.groupLetterWanted;
    if (wanted == 'r' ? c.groupLetter != 'r' : !(wanted == 'n' && c.groupLetter == 'N')) return 0;
    // The group letter is 'r' while BindFrame runs and gets the wanted letter afterwards, so 'N'
    // goes through 'r' to 'n'.
    c.groupLetter = 'r';
  }
  if (r.Letter(1) != 'o' || r.BindFrame(0, 0) != 0) return 0;
  if (wanted != 0) c.groupLetter = wanted;
  // Bit 1 is tested again because the governor path above did not look at it. It is set just
  // below, so a clause takes one such phrase.
  if ((c.markBits & 1) != 0 || r.Letter(2) == 'p' || !CaseFitsObject(r) ||
      (c.expectFlags & 16) != 0)
    return 0;
  ++c.verbCount;
  c.markBits |= 1 | 128;
  if (!r.Unify(c.agreement2)) return 0;
  // The subject agreement is unified only when the case is known and excludes bit 2: Cases() 1
  // must agree with both sets, while 2 or 0 must agree with agreement2 alone.
  if (!(r.Cases() == 0 || (r.Cases() & 2) != 0) && !r.Unify(c.agreement)) return 0;
  if (c.predicateKind == 0) c.score -= 40'000;
  if (!r.Separator() ||
      !r.Put(wanted == 0 ? "(0POD:(-PFR:(-DPF:(-PRVo:" : "(0NPD:(-PFR:(-DPF:(-PRVo:") ||
      !r.Content(2) || !r.Put("))))"))
    return 0;
  r.Clear();
  return 1;
}

int Prs(phrase_rule& r) {
  // Accepted only before any governor or predicate mark. Unlike Prv it counts as a nominal and
  // leaves bit 1 of the marks clear.
  ClauseCandidate& c = r.c;
  if ((c.expectFlags & (4 | 128)) != 0 || Linking(r.T) || r.T == 17 || r.Letter(1) != 'o' ||
      r.Letter(3) != 'q' || c.governorIndex != 0 || c.predicateMark != 0 || c.igKind != 0 ||
      (c.markBits & 1) != 0)
    return 0;
  if (r.BindFrame(0, 0) != 0 || (c.expectFlags & 16) != 0) return 0;
  ++c.verbCount;
  ++c.nominalCount;
  c.markBits |= 128;
  if (!r.Unify(c.agreement)) return 0;
  if (!r.Separator() || !r.Put("(0PDOo:(-PRF:(-PRSo:") || !r.Content(2) || !r.Put(")))")) return 0;
  r.Clear();
  return 1;
}

// The role byte of a clitic pronoun: gender, number and person bits (unspecified letters open
// every bit); -1 for a person letter the rule does not know.
int RoleByte(const phrase_rule& r) {
  // Bits 0 to 2 hold the gender, 3 to 5 the number and 6 to 7 the person as a value. Gender 2,
  // number 'e' and person 't' give 2 + 8 + 192 = 202. A fully open pronoun gives 63, which is not
  // 0 and so still fills its slot in Opr. The result is an int because 255 is a valid role and
  // must differ from -1.
  const std::uint8_t g = r.Genders();
  const char n = r.Number();
  const bool any_number = n == 0 || n == '-';
  int role = 0;
  if (g == 0 || (g & 1) != 0) role |= 1;
  if (g == 0 || (g & 2) != 0) role |= 2;
  if (g == 0 || (g & 4) != 0) role |= 4;
  if (any_number || n == 'e') role |= 8;
  if (any_number || n == 'd') role |= 16;
  if (any_number || n == 'm') role |= 32;
  switch (r.Person()) {
    case '-':
      break;
    case 'p':
      role |= 64;
      break;
    case 'd':
      role |= 128;
      break;
    case 't':
      role |= 192;
      break;
    default:
      return -1;
  }
  return role;
}

int Opr(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  const int t = r.T;
  const std::uint8_t cases = r.Cases();
  if (c.expectFlags != 0 || Linking(t) || t == 17 || cases == 0 ||
      ((cases & 1) != 0 && !r.seams.nominative_follows) ||
      ((cases & 8) != 0 && !r.seams.accusative_follows) ||
      (c.clauseState != 0 && c.clauseState < 200 && !Waiting(t)))
    return 0;
  r.ContextPenalty();
  const int vc = c.verbCount;
  if (vc < 3) {
    c.score -= 10'000'000;
    if (vc == 0 && c.conjunctionType == 0 && c.coordinationMode != 2) c.leadVerbMark = 3;
  } else {
    // From the third verb count on, the clause needs a nominal or a gpoKind, and beyond three it
    // needs gpoKind, bit 0x10000 and a count of 4. Five or more is always crowded, and then only a
    // waiting T lets the pronoun in.
    const bool crowded =
        (c.nominalCount == 0 && c.gpoKind == 0) ||
        (vc != 3 && (c.gpoKind == 0 || vc > 4 || (c.presenceBits & 0x10000u) == 0));
    if (crowded && !Waiting(t)) return 0;
    if (c.nominalCount != 0 && c.predicateMark != 0 &&
        (c.coordinationMode == 1 || c.coordinationMode == 4) && c.conjunctionType == 0 && t != 31)
      return 0;
    c.score -= 10'000'000;
  }
  const int role = RoleByte(r);
  if (role < 0) return 0;
  const auto mark = static_cast<std::uint8_t>(role);
  char letter = 0;
  // Cases 1 and 4 share auxMark, so a clause takes one of them. Case 8 has two slots, the second
  // for a waiting T or an open group. A mask with several cases, such as 12, is refused.
  switch (cases) {
    case 1:
      if ((c.coordinationMode != 0 && (c.auxBits & 1) == 0) || c.auxMark != 0) return 0;
      c.auxMark = mark;
      letter = 'i';
      break;
    case 4:
      if (c.auxMark != 0) return 0;
      if (Waiting(t) && (c.auxBits & 2) != 0) c.auxBits &= static_cast<std::uint8_t>(~2u);
      c.auxMark = mark;
      letter = 'd';
      break;
    case 8:
      if (Waiting(t) || c.groupLetter != 0) {
        if (c.auxMark3 != 0) return 0;
        c.auxMark3 = mark;
      } else {
        if (c.auxMark2 != 0) return 0;
        c.auxMark2 = mark;
      }
      letter = 't';
      break;
    default:
      return 0;
  }
  c.verbCount = static_cast<std::uint8_t>(vc + 1);
  if (!r.Separator() || !r.Put("(*OPR") || !r.Put(letter) || !r.Put(':') || !r.Content(0) ||
      !r.Put(')'))
    return 0;
  if (Waiting(t))
    c.expectFlags = 0;
  else
    r.Clear();
  return 1;
}

int Clk(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  const int t = r.T;
  const char l1 = r.Letter(1), l2 = r.Letter(2), l3 = r.Letter(3);
  if (!r.OpenExpectation() || t == 4 || t == 6 || t == 7 || t == 17) return 0;
  const bool short_form = (l2 == '-' && r.MsdAt(0, 6) == 'k') || r.Letter(8) == 'k' ||
                          (l2 == 'a' && r.MsdAt(1, 6) == 'k');
  if (short_form && t == 5) return 0;
  // A 'b' phrase only moves the score and writes no node. Standing alone at the start of a clause
  // it costs 100'000'000, otherwise it earns 10'000'000.
  if (l1 == 'b') {
    const bool bare = c.verbCount == 0 && (c.presenceBits & (1u << 11)) == 0 &&
                      (c.expectFlags & 64) == 0 && c.conjunctionType == 0;
    c.score += bare ? -100'000'000 : 10'000'000;
    return 1;
  }
  if (r.p.tokenCount == 2 && r.an.TokenIs(r.p.start, "sploh") && r.TokenAfterIs("ne")) return 0;
  if (!r.Separator() || !r.Put("(-CLE:") || !r.Content(1, l2 == 'a' ? 1 : -1) || !r.Put(')'))
    return 0;
  if (!short_form) {
    if ((l1 == 'c' && c.gveMark == 1 && c.verbCount == 1) ||
        (l1 == 'a' && c.verbCount == 1 && c.gveMark != 0))
      c.score -= 10'000;
    else
      c.expectFlags |= 1 | 64;
  } else {
    c.score += l2 == 'a' ? 1'000'000 : 10'000;
  }
  // With T at 5 the expected kind is kept. Letter 1 'e' gets through only as a short form, since
  // both branches refuse it otherwise.
  if (t == 5) {
    if (l1 == 'e' || l1 == 'r') return 0;
  } else {
    c.expectKind = 0;
    if (short_form) {
      c.expectKind = 11;
    } else if (l1 == 'r') {
      c.expectKind = 18;
    } else if (l1 == 'e') {
      return 0;
    } else if (l1 == 'c') {
      c.expectKind = c.gveMark == 1 && c.verbCount == 1 ? 0 : 14;
      if (l2 == 'a' && l3 == 'a') c.score += 800'000'000;
    }
  }
  // This comes last because it overrides the kind chosen above.
  if (r.p.tokenCount == 2 && r.an.TokenIs(r.p.start, "in")) {
    if (c.verbCount != 0) return 0;
    c.expectKind = 19;
  }
  return 1;
}

int Pdx(phrase_rule& r) {
  using D = PrPodatkiBesedila;
  ClauseCandidate& c = r.c;
  if (c.expectFlags != 0 || Linking(r.T) || r.T == 17) return 0;
  ++c.nominalCount;
  ++c.verbCount;
  const char l1 = r.Letter(1), l2 = r.Letter(2), l4 = r.Letter(4), l5 = r.Letter(5);
  // Letter 3 is an offset from the phrase start, so 'a' is its first token and 'c' its third. The
  // position is then checked against both the sentence and the data.
  const int q = r.p.start + (r.Letter(3) - 'a');
  const int t = r.an.sentence_start + q;
  if (r.an.input == nullptr || r.an.text == nullptr || q < 0 || q >= r.an.sentence_length ||
      t >= r.an.input->token_count)
    return 0;
  const auto i = static_cast<std::size_t>(t);
  std::string_view word(
      r.an.text + r.an.input->token(D::token_start)[i],
      static_cast<std::size_t>(std::max(r.an.input->token(D::token_length)[i], 0)));
  // Letter 4 'a' drops the last character of the word. With letter 2 'b' and letters 4 and 5 "ae",
  // the word "abc" is written as "{ab,ae}".
  if (l4 == 'a' && !word.empty()) word.remove_suffix(1);
  if (!r.Separator() || !r.Put("(-PDO") || !r.Put(l1) || !r.Put(":(-XLE") || !r.Put(l2) ||
      !r.Put(":{") || !r.Put(word))
    return 0;
  if (l2 == 'b' && (!r.Put(',') || !r.Put(l4) || !r.Put(l5))) return 0;
  if (!r.Put('}') || !r.Content(0) || !r.Put("))")) return 0;
  r.Clear();
  return 1;
}

int Pvp(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  const int t = r.T;
  // No verb count is added here. The count only chooses the next kind: 7 after an earlier phrase
  // that raised it, 4 otherwise.
  if (c.expectFlags != 0 || t == 4 || t == 5 || t == 7) return 0;
  if (t != 17 && t != 6 && c.verbCount != 0) c.score -= 100'000;
  if (!r.Separator() || !r.Put("(-PVP:") || !r.Content(1) || !r.Put(')')) return 0;
  c.presenceBits |= 1u << 14;
  c.expectKind = c.verbCount != 0 ? 7 : 4;
  return 1;
}

int Ppd(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  if (c.expectFlags != 0 || Linking(r.T) || r.T == 17 || (c.extraBits & (1u << 14)) != 0 ||
      (c.presenceBits & (1u << 22)) != 0)
    return 0;
  ++c.verbCount;
  // The ")," closes the inner group only. "(-PPD:" stays open, so the text is unbalanced until a
  // later step closes it.
  if (!r.Separator() || !r.Put("(-PPD:(-PRE:") || !r.Content(1) || !r.Put("),")) return 0;
  c.expectKind = 23;
  c.score -= 2'000'000;
  return 1;
}

int Med(phrase_rule& r) {
  ClauseCandidate& c = r.c;
  if (c.expectFlags != 0 || Linking(r.T) || r.T == 17) return 0;
  // After other phrases only "ne" is accepted, as the object of a governor, and bit 8 keeps it
  // from filling that place twice.
  if (c.verbCount != 0) {
    if ((c.presenceBits & 8) != 0 || !(c.igKind != 0 || c.predicateKind != 0 || c.gveMark != 1) ||
        !r.an.TokenIs(r.p.start, "ne") || c.governorIndex == 0)
      return 0;
    ++c.verbCount;
    r.Clear();
    if (!r.Separator() || !r.Put("(-GOV:(-MED:") || !r.Content(1) || !r.Put("))")) return 0;
    c.presenceBits |= 8;
    return 1;
  }
  if (c.roleMark != 0 || c.coordinationMode != 0) return 0;
  ++c.verbCount;
  c.expectKind = 0;
  // The value 128 lets a general LOC phrase follow, while Prs and the rules here that need flags 0
  // refuse until it is cleared.
  c.expectFlags = 128;
  return r.Separator() && r.Put("(-MED:") && r.Content(1) && r.Put(')') ? 1 : 0;
}

}  // namespace

int AttachNominalPhrase(PrAnaliza1& an, int record, ClauseCandidate& candidate,
                        const phrase_seams& seams) {
  if (!RecordUsable(an, record, candidate)) return 0;
  phrase_rule r(an, record, candidate, seams);
  switch (r.p.category) {
    case cat_prv:
      return Prv(r);
    case cat_prs:
      return Prs(r);
    case cat_opr:
      return Opr(r);
    case cat_clk:
      return Clk(r);
    case cat_pdx:
      return Pdx(r);
    case cat_pvp:
      return Pvp(r);
    case cat_ppd:
      return Ppd(r);
    case cat_med:
      return Med(r);
    default:
      return 0;
  }
}

}  // namespace analysis
