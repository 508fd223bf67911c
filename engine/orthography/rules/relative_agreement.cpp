/*
 * Corrects words of a relative clause that disagree with the noun phrase it hangs on.
 * CheckRelativeClausesOf finds the links inside a phrase and passes on the text after each '@';
 * CheckRelativeAgreement resolves that reference to another segment's analysis and picks the word
 * to test. The head's gender and number are then written into a copy of that word's MSD, and the
 * form built from the copy is compared with the text. A different form becomes a replacement
 * finding, while a lookup that fails on the way to the word ends the check without one.
 */
#include "engine/orthography/rules/relative_agreement.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/index.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using D = PrPodatkiBesedila;

bool digit(char c) { return c >= '0' && c <= '9'; }

// A segment reference "n" or "n.m", ended by the string's end, ')' or ',' (n also by '.').
bool parse_reference(std::string_view text, int* segment, int* alternative) {
  std::size_t i = 0;
  const auto number = [&](int* out) {
    if (i >= text.size() || !digit(text[i])) return false;
    long v = 0;
    for (; i < text.size() && digit(text[i]); ++i) v = std::min<long>(v * 10 + (text[i] - '0'), 1 << 30);
    *out = static_cast<int>(v);
    return true;
  };
  *alternative = 0;
  // "12.3)" gives segment 12 and alternative 3; "12," gives segment 12 and alternative 0, the
  // first analysis.
  if (!number(segment)) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!number(alternative)) return false;
  }
  return i == text.size() || text[i] == ')' || text[i] == ',' || text[i] == '\0';
}

// The auxiliaries of a participle clause take the head's number and gender.
void auxiliaries_agree(ParsePass& pass, const char* segment_analysis, char number, char gender) {
  const ParseText s(segment_analysis);
  if (s.at(11) == 'C') return;
  const std::size_t end = s.analysis_end(1);
  for (std::size_t p = s.find("(*PVD:(", 1); p != ParseText::npos && p < end;
       p = s.find("(*PVD:(", p + 1)) {
    const ParseNode node(s, p);
    if (!node.has(8, "GPO")) continue;
    const References r = pass.RefsOf(node);
    if (r.empty()) continue;
    const int a = r.last();
    std::string msd = pass.Msd(a);
    // The letters at 2, 5 and 6 are read as those of a 'G' MSD, so a word without an entry or of
    // another class is left alone.
    if (pass.Entry(a) == 0 || msd.empty() || msd[0] != 'G') continue;
    // With 'p' at letter 2 just the number is compared and replaced; with 'd' the gender at letter
    // 6 counts too. A word that already agrees is skipped before a form is built.
    if (msd[2] == 'p') {
      if (msd[5] == number) continue;
      msd[5] = number;
    } else if (msd[2] == 'd') {
      if (msd[5] == number && msd[6] == gender) continue;
      msd[5] = number;
      msd[6] = gender;
    } else {
      continue;
    }
    const std::string form = pass.Form(pass.EntryLemma(a), msd);
    if (!form.empty() && form != pass.Text(a))
      pass.Record(ErrorKind::najbrz_neujemanje_prilastkovega_odvisnika, 5, a, 1,
                  ErrorChangeType::replace, form);
  }
}

}  // namespace

void CheckRelativeAgreement(ParsePass& pass, const ParseNode& phrase, std::string_view reference) {
  int n = 0, m = 0;
  if (!parse_reference(reference, &n, &m)) return;
  const char* segment_analysis = pass.SegmentAnalysis(n);
  if (segment_analysis == nullptr) return;
  // The m-th alternative after the first. The assembly writes the alternatives after a '&'
  // without the '*' of the first; read with one, the offsets of the root are the same.
  const char* alternative = segment_analysis;
  // With m = 2 the pointer ends just after the second '&'; a reference to an alternative that is
  // not there ends the check.
  for (int k = 0; k < m; ++k) {
    alternative = std::strchr(alternative, '&');
    if (alternative == nullptr) return;
    ++alternative;
  }
  const std::string rooted = alternative[0] == '*' ? alternative : "*" + std::string(alternative);
  const ParseText r(rooted.c_str());
  if (r.at(11) == 'C') return;

  std::size_t p = ParseText::npos;
  // The letter at 13 decides which node holds the word to test: '-' asks for a "(-PRZ" node,
  // another letter for the first node opening with that same letter, "DST" nodes passed over.
  if (r.at(13) == '-') {
    p = r.find("(-PRZ", 1);
  } else {
    for (std::size_t q = 1; q < r.size(); ++q) {
      if (r.at(q) == '(' && r.at(q + 1) == r.at(13) && !r.has_at(q + 2, "DST")) {
        p = q;
        break;
      }
    }
  }
  if (p == ParseText::npos) return;
  const References refs = pass.RefsOf(ParseNode(r, p));
  if (refs.empty()) return;
  const int w = refs.last();

  // Zero-filled, so that a gender or number the conversion leaves unwritten fails the test below
  // instead of being read as a letter.
  std::array<char, kPositionalCodeSize> head{};
  PhraseTagToPositional(phrase.c_str(), head.data(), pass.checker.collection, nullptr, 1, 0, 0);
  const char number = head[1], gender = head[2];
  // A head without number or gender gives nothing to agree with.
  if (number == 0 || number == '-' || gender == 0 || gender == '-') return;
  std::string msd = pass.Msd(w);
  if (pass.Entry(w) == 0 || msd.empty()) return;
  constexpr ErrorKind kind = ErrorKind::najbrz_neujemanje_prilastkovega_odvisnika;
  const char type = msd[0];
  const bool participle = type == 'G' && msd[2] == 'd';
  // Each word class keeps gender and number at its own letters, and class 'Z' takes the number
  // twice, at 4 and 17. Only the letters that must agree are overwritten, so the rest of the MSD
  // still describes the written word.
  if (type == 'Z') {
    msd[3] = gender;
    msd[4] = number;
    msd[17] = number;
  } else if (type == 'G' && msd[2] == 'p') {
    msd[5] = number;
  } else if (participle) {
    msd[5] = number;
    msd[6] = gender;
  } else if (type == 'P' && msd[1] == 'g') {
    // Here the disagreement is reported without a replacement, and no form is built.
    pass.Record(kind, 3, w, 1, ErrorChangeType::none);
    return;
  } else {
    return;
  }
  const std::string form = pass.Form(pass.RelatedLemma(w), msd);
  // A word already in the wanted form ends the whole check, auxiliaries included. When no form can
  // be built there is no finding for the word itself, but a participle still goes on to its
  // auxiliaries.
  if (!form.empty()) {
    if (form == pass.Text(w)) return;
    pass.Record(kind, 5, w, 1, ErrorChangeType::replace, form);
  }
  if (participle) auxiliaries_agree(pass, segment_analysis, number, gender);
}

void CheckRelativeClausesOf(ParsePass& pass, const ParseNode& phrase) {
  const int f = FindTagInGroup(phrase.c_str(), "(-PFR:(-DPF:(-PLO;(-ODV", "DSF", nullptr, nullptr);
  if (f <= 0) return;
  const ParseText& s = pass.analysis;
  const std::size_t at_f = phrase.pos() + static_cast<std::size_t>(f);
  if (s.at(at_f + 26) == '@') {
    CheckRelativeAgreement(pass, phrase, std::string_view(s.c_str(at_f + 27)));
  }
  // The second link is measured from the end of the first link's node. With at_f = 52 that node
  // opens at 77 and its '@' is at 78; if the node is 10 long, the comma must be at 87 and the
  // second '@' at 96, with its reference from 97. Both links can be checked in one call.
  const ParseNode next(s, at_f + 25);
  const std::size_t comma = next.pos() + next.group_length();
  if (s.at(comma) == ',' && s.at(comma + 9) == '@')
    CheckRelativeAgreement(pass, phrase, std::string_view(s.c_str(comma + 10)));
}
