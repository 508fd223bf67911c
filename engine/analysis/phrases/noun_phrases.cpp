// Noun-phrase heads (JED): the head of a noun phrase joins the constituent, opening the
// nominal frame "(-SFR:(-DSF:" or coordinating with the noun phrase already there, writes its
// head node by kind (noun, pronoun, numeral, relative, participle, nominalised adjective),
// unifies the agreement features and sets the category for what may follow.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/analysis/phrases/node_building.hpp"
#include "engine/analysis/phrases/record_tests.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace analysis {
namespace {

// Flag conditions under which a pronoun-like head or a special unit cannot join.
bool blocked(const Constituent& c) {
  return ((c.flagWord >> 2) & 3) == 1 || (c.flag2 & 4) != 0 || (c.flag3 & 4) != 0;
}

// Whether some reading of the token at `position` that is switched on has an MSD string that
// passes `test`.
template <class Test>
bool any_reading_at(node_context& x, int position, Test test) {
  for (const PrReading& r : x.a.ReadingsAt(position)) {
    if (r.switched_off()) continue;
    if (test(std::string(x.a.collection->MsdString(r.msd & lxt::msd_offset_mask)))) return true;
  }
  return false;
}

// Whether some reading of the token at `position` is a noun agreeing with the phrase.
bool agreeing_noun_at(node_context& x, int position) {
  return any_reading_at(x, position, [&](const std::string& m) {
    if (m.size() < 5 || m[0] != 'S') return false;
    const char noun[3] = {static_cast<char>(GenderBits(m[2])), m[3],
                          static_cast<char>(CaseBits(m[4]))};
    return AgreementLettersMatch(noun, x.p.features.data());
  });
}

// Whether some reading of the token at `position` is a noun of the phrase's number and case
// in another gender: a numeral or demonstrative right before it is its disagreeing modifier,
// not a head of its own.
bool disagreeing_noun_at(node_context& x, int position) {
  return any_reading_at(x, position, [&](const std::string& m) {
    return m.size() >= 5 && m[0] == 'S' && m[3] == x.f(2) &&
           (CaseBits(m[4]) & bits(x.f(3))) != 0 && x.f(1) != 0 &&
           (GenderBits(m[2]) & bits(x.f(1))) == 0;
  });
}

// Whether the constituent is a lone manner adverb whose word is also an adjective in the
// phrase's case: "z dobro prijateljem" is an adjective that does not agree, and a manner
// adverb modifies no noun.
bool adjective_read_as_adverb(node_context& x) {
  const std::string_view node = x.node();
  if (!node.starts_with("(-PRF:(-PRS") || node.find("(-SFR") != std::string_view::npos ||
      x.c.features[12] != 'n')
    return false;
  return any_reading_at(x, x.p.start - 1, [&](const std::string& m) {
    return m.size() >= 6 && m[0] == 'P' && (CaseBits(m[5]) & bits(x.f(3))) != 0;
  });
}

// Whether the first word also reads as a woman's given name in the phrase's case: a woman's
// surname stays in the nominative, so the name is written right.
bool feminine_name_in_case(node_context& x) {
  return any_reading_at(x, x.p.start, [&](const std::string& m) {
    return m.size() >= 5 && m[0] == 'S' && m[1] == 'i' && m[2] == 'z' &&
           (CaseBits(m[4]) & bits(x.f(3))) != 0;
  });
}

// The number text of a numeral head: the lemma's value, or the token's digits.
bool numeral_text(node_context& x, bool coded, std::string& number) {
  if (coded) {
    if (x.msd_letter(x.last_reading, 19) == 'b') return false;
    const std::string l = x.lemma(x.last_reading);
    const std::size_t q = l.find('\'');
    number = q == std::string::npos ? "0" : l.substr(q + 1, 20);
    return !(q != std::string::npos && number == "0");
  }
  number = std::string(x.token(x.p.start).substr(0, 40));
  if (number.size() >= 2 && number.back() == '.') number.pop_back();
  return true;
}

// The head node of step 7 with its words; false rejects.
bool write_head(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1), d4 = x.d(4), d6 = x.d(6), f6 = x.written(6);
  const char gender = GenderLetter(x.f(1));
  const int first = x.p.readings[0];
  switch (d1) {
    case 'b':
      if (agreeing_noun_at(x, x.after())) return false;
      c.score -= 100000;
      return x.append("(-JED:(-PRVo:") && x.words(1);
    case 'e':
    case 'k':
    case 'z':
      if (d1 == 'k' && disagreeing_noun_at(x, x.after())) return false;
      return x.append(std::string("(-JED:(-SAZ") + d1 + f6 + gender + ":") && x.words(1);
    case 'g':
    case 'G': {
      if (d1 == 'g' && disagreeing_noun_at(x, x.after())) return false;
      const PrReading* r = x.reading(x.last_reading);
      const bool coded = r != nullptr && r->entry != 0;
      std::string number;
      if (!numeral_text(x, coded, number)) return false;
      return x.append(std::string("(-JED:(-STSg") + (coded ? 'b' : 'a') + gender + x.written(4) +
                      ":{" + number + "}") &&
             x.words(0, x.p.wordCount == 2 ? 1 : -1);
    }
    case 'l':
      return x.append(std::string("(-JED:(-PRZ") + f6 + gender + ":") && x.words(1);
    case 'm':
    case 'n': {
      // A head whose lexeme names a related entry is written as one "+" head; otherwise the
      // word stands as a noun with its name part after it.
      bool related = false;
      for (std::uint32_t code : x.codes(first)) related = related || x.lexeme_type(code) == 2;
      if (related) {
        c.score -= 450000;
        return x.append(std::string("(-JED:(-SAM") + f6 + "+") && x.words(2);
      }
      return x.append(std::string("(-JED:(-SAM") + f6 + ":") && x.words(1) &&
             x.append(std::string(")),(-IMPd:(-SAM") + f6 + ":") && x.words(2);
    }
    case 'o': {
      char kind = '-';
      if (x.d(2) == 'v')
        kind = 's';
      else if (x.a.LanguageSwitch(16) != 0)
        kind = x.msd_letter(first, 2) == 'o' ? 'n' : 'p';
      if (x.msd_letter(first, 9) == 'd') {
        if ((c.kind & 0x48) != 0) return false;
      } else {
        c.flagWord |= 0x1000;
        if (((c.flag2 | c.flag3) & 4) != 0) return false;
      }
      if (!in(x.f(4), "-t") && x.f(4) != '\0' && bits(x.f(1)) == 4) c.score -= 1000000000;
      return x.append(std::string("(-JED:(-OSZ") + kind + f6 + gender + x.written(4) + ":") &&
             x.words(0);
    }
    case 'q':
      c.score -= bits(x.f(3)) == 1 ? 15000000 : 1000000;
      if (x.d(8) == 'a') c.score -= 1000000;
      c.marker1 = '*';
      return x.append(std::string("(-JED:(-VPRp") + f6 + ":") && x.words(1);
    case 'r':
      if (x.d(8) == 'a') c.score -= 1000000;
      c.marker1 = '*';
      return x.append(std::string("(-JED:(-VPRs") + f6 + ":") && x.words(1);
    case 't': {
      const char second = x.msd_letter(x.last_reading, 2);
      if (in(second, "odgw") || x.msd_letter(x.last_reading, 5) == 'd' ||
          x.msd_letter(x.last_reading, 19) == 'N' || agreeing_noun_at(x, x.after()) ||
          x.token_is(x.after(), ".") ||
          !(x.token_is(x.after(), "na") || x.token_is(x.after(), "v") ||
            x.token_is(x.after(), "iz")) ||
          x.has_reading(x.p.start, 'S'))
        return false;
      return x.append("(-JED:(-PRVo:") && x.words(2);
    }
    case 'u': {
      const std::string_view t = x.token(x.p.start);
      const unsigned char c0 = t.empty() ? 0 : static_cast<unsigned char>(t[0]);
      if (!(std::isalpha(c0) || c0 == '&')) return false;
      c.score -= 10000000;
      return x.append("(-JED:(-PRVo:") && x.words(1);
    }
    case 'M': {
      for (const PrReading& r : x.a.ReadingsAt(x.p.start - 1)) {
        if (!r.switched_off() &&
            x.a.collection->MsdString(r.msd & lxt::msd_offset_mask)[0] == 'S' &&
            x.a.collection->MsdString(r.msd & lxt::msd_offset_mask)[1] == 'i')
          return false;
      }
      bool kind2 = false;
      for (std::uint32_t code : x.codes(first)) kind2 = kind2 || x.lexeme_type(code) == 2;
      if (!kind2) return false;
      c.score -= 1900000000;
      return x.append(std::string("(-JED:(-SAM") + f6 + "!") && x.words(2);
    }
    default:
      break;
  }
  if (!x.append(std::string("(-JED:(-SAM") + f6 + (d6 == 'm' && d4 == 'i' ? ";" : ":")))
    return false;
  if (x.p.wordCount >= 2 && d4 == 'm') return x.words(2, d6 == 'i' ? 0 : -1);
  if (d6 == '-') return x.words_with_flags(2);
  return x.words(1, 0);
}

// Step 5: opens the nominal frame, or joins the frame already there; false rejects.
bool open_frame(node_context& x) {
  Constituent& c = x.c;
  if ((c.kind & 1) == 0) {
    c.insertion = c.nodeLength;
    if (!x.append("(-SFR:(-DSF:")) return false;
    c.openNodes += 2;
    return true;
  }
  if ((c.flagWord & 4) != 0) {
    if ((c.flagWord & 8) == 0) return false;
    if (((c.flag2 | c.flag3) & 4) != 0) {
      if (!x.append("),")) return false;
      --c.openNodes;
      return true;
    }
    if ((c.kind & 0x10) != 0 || (c.nodeLength > 0 && c.node[c.nodeLength - 1] == ')'))
      return x.append(",");
    return true;
  }
  if ((c.kind & 8) != 0 && (c.features[2] == 0 || (bits(c.features[2]) & 1) != 0)) c.score += 1000;
  if (((c.flag2 | c.flag3) & 4) == 0) {
    if ((c.kind & 0x50) == 0) {
      c.insertion = c.nodeLength + 1;
      if (!x.append(",(-SFR:(-DSF:")) return false;
    } else {
      if ((c.kind & 0x10) != 0 && x.d(1) == 'o') return false;
      if (!x.insert("(-SFR:(-DSF:") || !x.append(",")) return false;
    }
    c.openNodes += 2;
    return true;
  }
  if (c.features[13] == 's' || ((c.kind & 0x40) != 0 && c.insertion != 0) || c.features[15] == 't')
    return false;
  if ((c.flag2 & 4) != 0) {
    c.score += 800000;
    const std::string_view before = x.token(x.p.start - 1);
    const bool ob = before.size() >= 2 &&
                    std::tolower(static_cast<unsigned char>(before[0])) == 'o' &&
                    std::tolower(static_cast<unsigned char>(before[1])) == 'b';
    if (x.holds("(-PZAco") && c.features[1] == 'd' && !x.holds("(-PRV") && ob) c.score += 100000000;
  }
  if (!x.insert("(-SFR:(-DSF:") || !x.append("),")) return false;
  c.openNodes += 1;
  if ((c.flag2 & 0x44) == 0x44 && x.f(2) == 'e' && (x.f(3) == 0 || (bits(x.f(3)) & 1) != 0)) {
    int count = 0;
    for (const char* s = c.node.data() + 1; count < 3 && (s = std::strstr(s, "(-DPF")) != nullptr;
         ++s)
      ++count;
    c.variantFlags |= count == 2 ? 1u << 3 : 1u << 4;
  }
  return true;
}

// Step 10: the members of a coordination meet in number, gender and person.
bool coordinate(node_context& x) {
  Constituent& c = x.c;
  if ((c.flagWord & 8) == 0) {
    c.savedFeatures.fill(0);
    return true;
  }
  c.flagWord &= static_cast<std::uint16_t>(~8);
  const bool listed = x.holds("(-STVg") || x.holds("(-PRK");
  const bool both_singular = c.features[1] == 'e' && c.savedFeatures[1] == 'e';
  c.features[1] = both_singular && !listed ? 'd' : 'm';
  if (c.features[0] != 0 && c.savedFeatures[0] != 0 &&
      (bits(c.features[0]) & bits(c.savedFeatures[0])) == 0) {
    if (c.savedFeatures[11] == 'a' && in(x.d(1), "gG")) return false;
    c.features[0] = 1;
  }
  if (c.savedFeatures[3] == 'p')
    c.features[3] = 'p';
  else if (c.savedFeatures[3] == 'd')
    c.features[3] = 'd';
  c.features[5] = c.features[5] == 'e' && c.savedFeatures[5] == 'e' && !listed ? 'd' : 'm';
  std::copy_n(c.features.begin(), 12, c.savedFeatures.begin());
  return true;
}

// Lexeme properties of the head word as marker bits.
void mark_properties(node_context& x) {
  Constituent& c = x.c;
  const PrReading* r = x.reading(x.p.readings[0]);
  if (r == nullptr || r->codes[0] == 0) return;
  const lexeme_properties& lp = x.a.LexiconProperties(r->codes[0]);
  if (lp.byte2 == 'c' || lp.byte2 == 'C') c.flagWord |= lp.byte2 == 'C' ? 0x180 : 0x80;
  const std::uint32_t v = lp.value2;
  if ((v & (1u << 6)) != 0) c.variantFlags |= 1u << 5;
  if ((v & (1u << 13)) != 0) c.variantFlags |= 1u << 6;
  if ((v & (1u << 20)) != 0) c.variantFlags |= 1u << 7;
  if ((v & (1u << 26)) != 0) c.variantFlags |= 1u << 12;
  if ((v & (1u << 27)) != 0 && c.features[1] == 'e' && c.flag2 == 0) c.variantFlags |= 1u << 13;
  if ((v & (1u << 30)) != 0) c.variantFlags |= 1u << 14;
}

}  // namespace

int BuildNounHead(node_context& x) {
  Constituent& c = x.c;
  const char d1 = x.d(1), d2 = x.d(2), d4 = x.d(4), d5 = x.d(5), d6 = x.d(6);

  if ((c.kind & 4) != 0 || (c.flagWord & 1) != 0 || c.pendingList != 0) return 0;
  if (c.category == 41 && d1 != 's') return 0;
  if (c.category == 3 && !in(d1, "Ggs")) return 0;
  if (in(d1, "qrl")) c.resultCategory = 1;
  if (d4 == 'w') return 0;
  if (d4 == 'x' && blocked(c)) return 0;
  if (in(d1, "elmoz") && blocked(c)) return 0;
  if (d1 == 'e') {
    c.resultCategory = 1;
    c.frameWord = static_cast<std::int16_t>(c.frameWord | 8);
  }
  if (d1 == 'k') {
    if (((c.flagWord >> 2) & 3) == 1 || (c.flag3 & 4) != 0) return 0;
    if ((c.flag2 & 4) != 0 && c.features[17] != 'c' && c.features[13] != 'k') return 0;
  }
  if ((c.flagWord & 8) != 0 && in(d1, "ekz")) return 0;
  if ((c.flag2 & 0x20) != 0 && d1 == 's' && in(d4, "im")) return 0;
  if (!in(d2, "-vs")) return 0;
  if ((c.flag2 & 4) != 0 && d1 == 's' && in(d4, "im") && x.holds("(-SVP")) c.score -= 10000;
  c.features[16] = d4;
  if (adjective_read_as_adverb(x)) return 0;

  if (!open_frame(x)) return 0;
  if (d1 == 'v') c.score -= 675000 + (x.f(6) == 'd' ? 10000000 : 0);
  if (!write_head(x) || !x.append("))")) return 0;
  if (d6 != '-' && bits(x.f(1)) == 1 && x.f(2) == 'e' && bits(x.f(3)) == 1) return 0;

  const bool governing = d1 == 'G' && (x.f(3) == 0 || (bits(x.f(3)) & 1) != 0);
  char& number = c.features[6] != '\0' && c.features[6] != '-' ? c.features[6] : c.features[1];
  if (const PrReading* r = x.reading(x.p.readings[0]);
      r != nullptr &&
      DualNumeralBeforePluralOnly(number, c.node.data(),
                                  x.a.collection->MsdString(r->msd & lxt::msd_offset_mask))) {
    // The phrase goes on in the plural, below any phrase that agrees.
    number = 'm';
    c.features[1] = 'm';
    c.score -= 1000000;
  }
  if (!(governing ? UnifyWithNeuterSubject(c.features.data()) : x.unify())) return 0;
  if (!coordinate(x)) return 0;
  mark_properties(x);

  const int after = x.after();
  const bool ellipsis_follows = x.token_is(after, "...") || x.token_is(after, "&hellip;") ||
                                (x.token_is(after, ",") && (x.token_is(after + 1, "...") ||
                                                            x.token_is(after + 1, "&hellip;")));
  if (((c.flagWord >> 5) & 3) == 2 && !ellipsis_follows)
    c.category = 6;
  else
    c.flagWord |= 4 | 2;

  const int head = x.p.readings[0];
  const char second = x.msd_letter(head, 2);
  // A common noun left open ("v") still takes its genitive attribute like a closed one, so that
  // a relative clause can hang on the whole phrase ("obseg celic, ki ga ..."); a name does not
  // ("Janez Novaka" stays a name pair).
  const bool open_common = d1 == 'v' && second == 'o';
  if ((c.flagWord & 2) != 0 && (!in(d1, "lmorv") || open_common)) c.flagWord |= 0x10;
  if (d1 == 'o' || (d1 == 'k' && second != 'z')) c.flagWord |= 0x2000;
  if (d1 == 'z' && second == 'l') c.flagWord |= x.msd_letter(head, 4) == 's' ? 0x10 : 0x2000;
  c.kind |= 1;
  c.flag2 = 0;
  const bool typed_pronoun = d5 == 'z' && x.reading(head) != nullptr;
  if (typed_pronoun && second != 'c') {
    if (second == 'k') {
      const PrReading* r = x.reading(head);
      c.flag2 = r->entry != 0 && r->entry == x.a.builtin_lemmas[4] ? 0x80 : 0;
    } else {
      c.flag2 = 0x10;
    }
  }
  c.flag3 = 0;
  if (d1 == 's') {
    c.flagWord &= static_cast<std::uint16_t>(~1);
  } else {
    if (!((c.flagWord & 0x40) != 0 && in(d1, "gG"))) c.flagWord |= 1;
    if (!in(d1, "mv") && !(typed_pronoun && second != 'c')) {
      c.flag2 |= 1;
      c.flag3 |= 1;
    }
  }

  if (d6 != '-' && d6 != '\0') {
    if (d6 == 'm' && d4 == 'i') {
      if (bits(c.features[2]) == 1 || feminine_name_in_case(x)) return 0;
      c.score -= 100000;
    }
    if (x.holds("(-DOLn")) c.score -= 1;
    if (c.nodeLength != 0 && !x.append(",")) return 0;
    if (!x.append(std::string("(-IMP") + d6 + ":(-SAM" + x.written(6) + ":") || !x.words(1) ||
        !x.append("))))"))
      return 0;
    c.openNodes -= 2;
    c.flag2 = 1;
    c.flag3 = 1;
    c.flagWord |= 1 | 2 | 0x800;
  }

  if (c.category == 6) c.category = 0;
  if (d4 == 'x') {
    c.flag2 = 1;
    c.flag3 = 1;
    c.flagWord |= 1 | 2;
    c.category = 29;
    return 1;
  }
  if ((c.flagWord & 2) == 0) {
    if (c.category == 3) {
      const bool number_free = c.features[1] == 'e' || c.features[1] == '-' || c.features[1] == 0;
      if ((c.flagWord & 0x80) == 0 || !number_free ||
          !(c.features[2] == 0 || (bits(c.features[2]) & 8) != 0))
        return 0;
      c.flagWord |= 0x100;
      c.category = 0;
    }
    return 1;
  }
  if ((c.flagWord & 0x10) == 0)
    c.category = 11;
  else
    c.category = in(d1, "mno") ? 12 : in(d1, "gG") ? 11 : 10;
  return 1;
}

}  // namespace analysis
