/*
 * Checks finished units by reading them back from the collection. readings_of_units lays a text
 * out as token arrays, looks up each word and asks the collection for the units at its start.
 * verify_units does this for each form recorded by attach_units and compares the MSDs found with
 * those wanted, collecting differences in a report instead of stopping at the first.
 */
#include <algorithm>
#include <set>

#include "tools/data_compiler/multiword.hpp"
#include "tools/data_compiler/text.hpp"

namespace data_compiler {

namespace {

// Also the capacity of the buffer for a whole text's unit readings, not just for one word's.
constexpr int kReadingsPerWord = 200;

std::string entry_text_of(PrZbirka0& c, std::int32_t code) {
  char text[512];
  c.EntryText(code, text, sizeof text, nullptr, 0);
  return text;
}

// The set is sorted, so messages list readings in a stable order.
std::string joined(const std::set<std::string>& msds) {
  std::string s;
  for (const auto& m : msds) s += (s.empty() ? "" : " ") + m;
  return s.empty() ? "none" : s;
}

}  // namespace

std::vector<PrReading> readings_of_units(PrZbirka0& c, const std::string& text) {
  // The words as tokens of a text, each with all its readings.
  std::vector<PrReading> readings, found(kReadingsPerWord);
  std::vector<std::int32_t> start, length, type, count, first;
  // Offsets count characters of the entity text, plus one per blank: "angle&scaron;ki" has 15, so
  // "jezik" starts at 16.
  std::size_t at = 0;
  for (const auto& w : split(text, ' ')) {
    const std::string word = to_entity(w);
    // A punctuation mark is looked up by its pseudo-word but keeps the length of the mark itself,
    // as that is what stands in the text.
    const std::string lemma = to_entity(unit_word_lemma(w));
    const int n = c.LookupWord(lemma.c_str(), found.data(), kReadingsPerWord, 1, 0);
    start.push_back(static_cast<std::int32_t>(at));
    length.push_back(static_cast<std::int32_t>(word.size()));
    type.push_back(0);
    first.push_back(static_cast<std::int32_t>(readings.size()));
    count.push_back(std::max(n, 0));
    for (int i = 0; i < n; ++i) readings.push_back(found[static_cast<std::size_t>(i)]);
    at += word.size() + 1;
  }
  const std::string entity = to_entity(text);
  PrTokenArrays tokens;
  tokens.count = static_cast<std::int32_t>(start.size());
  // The pointers are taken after the loop, since a later push_back could move the vectors'
  // storage.
  tokens.start = start.data();
  tokens.length = length.data();
  tokens.type = type.data();
  tokens.reading_count = count.data();
  tokens.first_reading = first.data();
  tokens.readings = readings.data();
  std::vector<PrReading> out(kReadingsPerWord);
  const int n = c.MultiWordUnits(tokens.count, readings.data(), first.data(), count.data(),
                                 out.data(), kReadingsPerWord, 0, tokens, entity.c_str());
  out.resize(static_cast<std::size_t>(std::max(n, 0)));
  return out;
}

check_report verify_units(PrZbirka0& c, const unit_result& units) {
  check_report r;
  std::vector<PrReading> found(kReadingsPerWord);
  for (const unit_form& f : units.forms) {
    const std::string where = "unit \"" + f.entry + "\", form \"" + f.form + "\"";
    // The unit's entry code, from the form as one word of the tree.
    const std::string whole = to_entity(f.form);
    std::int32_t code = 0;
    const int whole_count = c.LookupWord(whole.c_str(), found.data(), kReadingsPerWord, 1, 0);
    for (int i = 0; i < whole_count && code == 0; ++i) {
      // One form can belong to several entries, so the entry text decides; code 0 means none has
      // matched yet.
      if (entry_text_of(c, found[static_cast<std::size_t>(i)].entry) == f.entry)
        code = found[static_cast<std::size_t>(i)].entry;
    }
    if (code == 0) {
      r.errors.push_back(where + ": not a word of the collection");
      continue;
    }

    const auto out = readings_of_units(c, f.form);
    std::set<std::string> got;
    bool repeated = false;
    for (const PrReading& u : out) {
      const std::string msd = c.MsdString(u.msd);
      // Passes over other entries' units and units of another length that start at the same word.
      if (u.entry == code && u.span == static_cast<std::int32_t>(f.words) && msd[18] == '-') {
        // insert stands left of the || so that it still runs once a repeat has been seen.
        repeated = !got.insert(msd).second || repeated;
      }
    }
    if (repeated) r.warnings.push_back(where + ": a reading comes more than once");
    const std::set<std::string> wanted(f.msds.begin(), f.msds.end());
    if (got != wanted)
      (f.strict ? r.errors : r.warnings)
          .push_back(where + ": readings " + joined(got) + ", wanted " + joined(wanted));
    // Forms with differences count too; only those without an entry code are skipped.
    ++r.forms;
  }
  return r;
}

}  // namespace data_compiler
