#include "engine/orthography/rules/future_tense.hpp"

#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/rules/parse_pass.hpp"

namespace {

// An -l participle: a verb with 'd' and 'r' at letters 2 and 3.
bool l_participle(const std::string& msd) {
  return msd.size() >= 4 && msd[0] == 'G' && msd[2] == 'd' && msd[3] == 'r';
}

// Whether the participle at t has an auxiliary of the present before it, after a comma
// ("bo na mestu, kjer je bila"): the perfect of a clause the parse took into the future one.
bool perfect_after_comma(const ParsePass& pass, int t) {
  const int before = t - 1;
  if (before <= pass.checker.firstToken || !pass.PresentOfBiti(before)) return false;
  for (int u = before - 1; u >= pass.checker.firstToken; --u) {
    if (pass.WordIs(u, "!,")) return true;
  }
  return false;
}

}  // namespace

int CheckFutureTense(ParsePass& pass) {
  const ParseText& s = pass.analysis;
  // a[k] is root[k + 1]: the root must be a clause node "STA".
  const ParseNode a(s, 1);
  if (a[10] != 'A') return 0;
  if (a[14] == 'p' && a[16] == 'r') {
    const std::size_t p = s.find("(0PVD:(-GGL", 1);
    if (p != ParseText::npos && p < s.analysis_end(1)) {
      const ParseNode empty_predicate(s, p);
      PrFrame frame;
      const auto code = static_cast<std::int32_t>(empty_predicate.hex_at(13));
      if (pass.checker.collection != nullptr && code != 0 &&
          pass.checker.collection->FormFrames(code, &frame) >= 0 &&
          static_cast<std::int32_t>(frame.lemmaCode) == pass.checker.entryBiti) {
        const References r = pass.RefsOf(empty_predicate);
        if (!r.empty() && l_participle(pass.Msd(r.first())) &&
            !perfect_after_comma(pass, r.first())) {
          pass.Record(ErrorKind::napacen_prihodnjik, 7, r.first(), 1, ErrorChangeType::remove);
        }
      }
    }
  }
  if (const std::size_t p = s.find("(*PVD:(*GPO!", 1); p != ParseText::npos) {
    const References r = pass.RefsOf(ParseNode(s, p));
    if (!r.empty()) pass.Record(ErrorKind::napacen_prihodnjik, 7, r.first(), 1, ErrorChangeType::remove);
  }
  return 0;
}
