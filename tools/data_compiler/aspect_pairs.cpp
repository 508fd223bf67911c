/*
 * Carries families of verbs from a text list into the collection and reads them back from the
 * built image. A family holds lexicon lemma indices, so the same lexicon has to be passed to each
 * step. settle_aspect_letters edits the MSDs in that lexicon and so has to run before
 * build_collection copies them. attach_aspect_pairs then counts on entry i and lemma record i of
 * the collection belonging to lexicon lemma i, and appends its own records behind them.
 * verify_aspect_pairs walks the same families through the collection's readers.
 */
#include "tools/data_compiler/aspect_pairs.hpp"

#include <array>
#include <set>
#include <sstream>

#include "engine/lexicon/collection/collection.hpp"
#include "tools/data_compiler/text.hpp"

namespace data_compiler {

namespace cw = collection_writer;

aspect_data read_aspect_pairs(std::string_view text, const lexicon& lex) {
  aspect_data out;
  // Spans the whole text, so a verb repeated on its own line is refused just like one repeated on
  // another line.
  std::set<std::size_t> seen;
  std::size_t number = 0;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string at = "aspect_pairs.txt:" + std::to_string(number) + ": ";
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty() || w.front().starts_with('#')) continue;
    std::vector<aspect_member> family;
    // Verbs count as perfective until a ":" standing alone as a word switches the rest of the line
    // to imperfective.
    std::uint32_t type = kPerfective;
    std::size_t colons = 0, per_type[3] = {0, 0, 0};
    bool refused = false;
    for (const auto& x : w) {
      if (x == ":") {
        ++colons;
        type = kImperfective;
        continue;
      }
      // Counted before the lookup, so the shape of the line is judged on what was written:
      // "prebrati : brati neznati" counts 1 and 2 although only two verbs may be found.
      ++per_type[type];
      const std::size_t l = lex.find_lemma(x, 'G');
      if (l == lexicon::npos) {
        out.unresolved.push_back(at + "no verb " + x);
        continue;
      }
      if (!seen.insert(l).second) {
        out.problems.push_back(at + x + " is in a family already");
        // The line is given up only after its last word, so its other verbs are still looked up
        // and entered in seen.
        refused = true;
        continue;
      }
      family.push_back({l, type});
    }
    if (colons != 1 || per_type[kPerfective] == 0 || per_type[kImperfective] == 0) {
      out.problems.push_back(at + "a line is PERFECTIVE... : IMPERFECTIVE...");
      continue;
    }
    if (refused) continue;
    // Pair records are read back into arrays of kSlots codes, so a family may not be longer.
    if (family.size() > PrFrame::kSlots) {
      out.problems.push_back(at + "more than 10 verbs in a family");
      continue;
    }
    // Unknown verbs can leave one member or none; with no partner to lead to, the family is
    // dropped and only the unresolved names are reported.
    if (family.size() > 1) out.families.push_back(std::move(family));
  }
  return out;
}

std::vector<std::string> settle_aspect_letters(const aspect_data& data, lexicon& lex) {
  constexpr std::size_t kAspect = 14;  // letter 15
  std::vector<std::string> changed;
  for (const auto& family : data.families) {
    for (const auto& m : family) {
      const char own = m.type == kPerfective ? 'd' : 'n';
      const char other = m.type == kPerfective ? 'n' : 'd';
      auto& l = lex.at(m.lemma);
      bool has_own = false, has_other = false;
      for (const auto& f : l.forms) {
        if (f.msd.size() <= kAspect || f.msd[0] != 'G') continue;
        has_own |= f.msd[kAspect] == own;
        has_other |= f.msd[kAspect] == other;
      }
      // One reading with the member's own letter is enough to leave the lemma alone, and so is
      // having neither letter.
      if (has_own || !has_other) continue;
      for (auto& f : l.forms) {
        if (f.msd.size() > kAspect && f.msd[0] == 'G' && f.msd[kAspect] == other)
          f.msd[kAspect] = own;
      }
      lex.reindex(m.lemma);
      changed.push_back(l.lemma);
    }
  }
  return changed;
}

namespace {

// The member's own frame: one that names its own entry.
bool own_frame(const cw::entry& e, std::size_t lemma) {
  // The comparison works because entries are numbered like the lexicon's lemmas.
  return e.frame_part && e.frame_part->second.of == cw::code::kind::entry &&
         e.frame_part->second.value == lemma;
}

}  // namespace

aspect_counts attach_aspect_pairs(const aspect_data& data, const lexicon& lex, cw::collection& c) {
  aspect_counts n;
  for (const auto& family : data.families) {
    for (const auto& m : family) {
      // Once a member is attached its frame names the new entry, so a second run over the same
      // collection would count it as frameless.
      if (m.lemma >= c.entries.size() || !own_frame(c.entries[m.lemma], m.lemma)) {
        n.without_frame.push_back(to_entity(lex.lemmas()[m.lemma].lemma));
        continue;
      }
      // The verb itself first: readers that follow a frame to its lemma take the first pair.
      cw::lemma record;
      record.kind = 2;
      record.text = to_entity(lex.lemmas()[m.lemma].lemma);
      record.pairs.push_back({cw::code::lemma(m.lemma), cw::code::number(m.type)});
      for (const auto& other : family) {
        if (other.lemma != m.lemma)
          record.pairs.push_back({cw::code::lemma(other.lemma), cw::code::number(other.type)});
      }
      const std::size_t lemma = c.lemmas.size();
      c.lemmas.push_back(std::move(record));
      cw::entry e;
      e.text = c.entries[m.lemma].text + "/par";
      e.lemma = cw::code::lemma(lemma);
      // The new index is taken before the push, and the frame is then reached by index again,
      // since growing the vector can move the entries.
      const std::size_t entry = c.entries.size();
      c.entries.push_back(std::move(e));
      c.entries[m.lemma].frame_part->second = cw::code::entry(entry);
      ++n.records;
    }
  }
  return n;
}

check_report verify_aspect_pairs(PrZbirka0& collection, const aspect_data& data,
                                 const lexicon& lex) {
  check_report r;
  for (const auto& family : data.families) {
    for (const auto& m : family) {
      const std::string name = to_entity(lex.lemmas()[m.lemma].lemma);
      std::int32_t entry = 0, msd = 0;
      PrFrame frame;
      // The "+G*" pattern matches on the start of the MSD, so for homographs the entry found need
      // not be the member's own.
      if (collection.FindEntry((name + "+G*").c_str(), &entry, &msd) != 0 || entry <= 0 ||
          collection.FormFrames(entry, &frame) < 0) {
        continue;  // no frame: left out when attached
      }
      const std::int32_t own = collection.LemmaCode(entry);
      const std::int32_t record = collection.LemmaCode(static_cast<std::int32_t>(frame.lemmaCode));
      std::array<std::uint32_t, PrFrame::kSlots> codes{}, types{};
      const int k = collection.LemmaPairs(record, codes.data(), types.data());
      if (k == 0) continue;  // a homograph's or a marked word's frame
      // The order of the partners is not compared; the count, the first code and its type are.
      if (k != static_cast<int>(family.size()) || codes[0] != static_cast<std::uint32_t>(own) ||
          types[0] != m.type) {
        r.errors.push_back("aspect pairs of " + name + ": read back otherwise");
      }
    }
  }
  return r;
}

}  // namespace data_compiler
