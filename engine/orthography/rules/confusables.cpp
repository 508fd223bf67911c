/*
 * Finds correctly spelled words that were probably typed for another word and suggests the meant
 * word in the same inflected form. Each token's first reading gives an entry code, which is
 * matched against a table of records, either alone or as the start of a sequence of entries. The
 * first record that fits settles the token, even when it ends in no finding. The reading's MSD is
 * then used to ask the collection for the matching form of the meant word; where no such form
 * exists, nothing is recorded.
 */
#include "engine/orthography/rules/confusables.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame/index.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/checker/checker.hpp"
#include "vantil/strings.hpp"

namespace {

using D = PrPodatkiBesedila;

// Entry code of the token's first reading in `data`; 0 without readings.
std::int32_t entry_of(const D& data, int t) {
  // The bounds let one_word ask for the neighbours t - 1 and t + 1 at the edges of the text; a
  // missing neighbour gives 0.
  if (t < 0 || t >= data.token_count || data.token(D::token_reading_count)[at(t)] <= 0) return 0;
  const int first = data.token(D::token_first_reading)[at(t)];
  return first >= 0 && first < data.reading_count ? data.readings()[at(first)].entry : 0;
}

bool listed(const std::vector<std::int32_t>& codes, std::int32_t code) {
  // Code 0 stands for "no entry" and never matches, so a missing neighbour can't count as context.
  return code != 0 && std::ranges::find(codes, code) != codes.end();
}

struct Matcher {
  const PassScope& pass;
  const D& data;

  PrZbirka0& collection() const { return *pass.checker.collection; }
  // The token must have a reading. The callers make sure of it: token stops at entry 0, and
  // replace tests the count first.
  std::string first_msd(int t) const {
    return pass.checker.MsdOf(data.readings()[at(data.token(D::token_first_reading)[at(t)])]);
  }
  // A shortened MSD leaves the letters after its end free.
  const char* form(std::int32_t code, std::string msd) const {
    msd.resize(19, '-');
    return collection().LemmaForm(code, msd.c_str(), nullptr, 0);
  }
  // The meant word for the MSD, with a qualitative adjective standing in for a relational one.
  const char* form_or_qualitative(std::int32_t code, std::string& msd) const {
    const char* f = form(code, msd);
    if (f == nullptr && msd[0] == 'P' && msd[1] == 'v') {
      // The change is made in the caller's msd and remains there if this lookup fails too.
      msd[1] = 'k';
      f = form(code, msd);
    }
    return f;
  }
  void record(int t, const char* suggestion) const {
    pass.checker.Record(pass.block, {ErrorKind::potencialni_zatipek, 2, t, 1,
                                     ErrorChangeType::replace, suggestion});
  }

  void one_word(const ConfusableRecord& r, int t) const {
    // A listed neighbour on either side shows that the word is right where it stands, so it is
    // left alone.
    if (listed(r.contextBefore, entry_of(data, t - 1)) ||
        listed(r.contextAfter, entry_of(data, t + 1)))
      return;
    std::string msd = first_msd(t);
    if (msd.size() < 19) msd.resize(19, '-');
    // The comparison covers the first 12 characters of the spec, in which the entity counts as
    // eight: 3 + 8 + 1.
    if (msd[0] == 'P' && msd[2] == 'o' &&
        vantil::strnicmp_ascii(r.wrongSpec, "bol&scaron;j", 12) == 0)
      msd[2] = 'p';
    const char* f = form_or_qualitative(r.rightCode, msd);
    if (f == nullptr && msd[0] == 'P') {
      // The meant word is a pronoun: the adjective's gender, number and case as a pronoun's;
      // pronouns have no definiteness.
      std::string pronoun = msd;
      pronoun.replace(0, 2, "Zp");
      pronoun[2] = '-';
      pronoun[6] = '-';
      // Letter 8 is taken from msd, not from the copy, and moves to place 12; letters 3 to 5 stay
      // where they are. Cut to 13 letters, the MSD leaves the rest free.
      pronoun[12] = msd[8];
      pronoun.replace(8, 4, "-sp-");
      pronoun.resize(13);
      f = form(r.rightCode, pronoun);
      if (f == nullptr) {
        // Starts again from the reading itself, since msd may have had letters changed above.
        std::string other = first_msd(t);
        other.resize(19, '-');
        other.replace(0, 2, "Zv");
        other[2] = '-';
        other[6] = '-';
        other[10] = 'p';
        other.resize(11);
        f = form(r.rightCode, other);
      }
    }
    if (f != nullptr) record(t, f);
  }

  void replace(const ConfusableRecord& r, int t) const {
    // The target lies at an offset from the matched sequence and may fall past the end of the text
    // or on a token without readings.
    if (t >= data.token_count || data.token(D::token_reading_count)[at(t)] <= 0) return;
    std::string msd = first_msd(t);
    if (msd.size() < 19) msd.resize(19, '-');
    if (const char* f = form_or_qualitative(r.rightCode, msd); f != nullptr) record(t, f);
  }

  bool sequence_agrees(const ConfusableRecord& r, int t) const {
    const D* tagged = pass.block.tagged;
    // For a sequence, contextBefore lists the entries from token t onwards, not those before it:
    // item j is compared with token t + j. Either the analysed or the tagged first reading may
    // match.
    for (std::size_t j = 0; j < r.contextBefore.size(); ++j) {
      const int u = t + static_cast<int>(j);
      if (u >= data.token_count || data.token(D::token_reading_count)[at(u)] <= 0) return false;
      const std::int32_t want = r.contextBefore[j];
      if (entry_of(data, u) != want && (tagged == nullptr || entry_of(*tagged, u) != want))
        return false;
    }
    return true;
  }

  // Tries the records in table order until one decides for token t.
  void token(const std::vector<ConfusableRecord>& table, int t) const {
    const std::int32_t e = entry_of(data, t);
    if (e == 0) return;
    const PrPravopisnik1& c = pass.checker;
    for (const ConfusableRecord& r : table) {
      if (r.wrongSpec != nullptr) {
        // A match on the single word ends the search even if its context then rules out a finding;
        // later records aren't tried.
        if (e == r.wrongEntry) return one_word(r, t);
        if (r.targetOffset < 0) continue;
      } else if (r.targetOffset < 0) {
        // A record with neither a wrong word nor a target ends the table.
        return;
      }
      // Such a record fits only when its sequence starts on the segment's first token and has as
      // many items as the segment has tokens.
      if (r.wholeSegment != 0 &&
          (t != c.firstToken || static_cast<int>(r.contextBefore.size()) != c.tokenCount)) {
        continue;
      }
      if (!sequence_agrees(r, t)) continue;
      if (r.wrongSpec != nullptr) return one_word(r, t);
      // The replaced word is the one at the offset, with its own MSD: a sequence matched at token
      // 5 with offset 2 changes token 7.
      return replace(r, t + r.targetOffset);
    }
  }
};

}  // namespace

void ConfusableWords::CheckSegment(PassScope& pass) const {
  const PrPravopisnik1& c = pass.checker;
  if (c.confusables == nullptr || c.collection == nullptr || pass.block.analysed == nullptr ||
      c.tokenCount < 1)
    return;
  const Matcher m{pass, *pass.block.analysed};
  // Sequences start inside the segment, but sequence_agrees is bounded by the text, so one may run
  // on into the next segment.
  for (int t = c.firstToken; t < c.firstToken + c.tokenCount; ++t) m.token(*c.confusables, t);
}
