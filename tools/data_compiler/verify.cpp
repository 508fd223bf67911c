/*
 * Reads compiled data back through the engine and compares it with the description it was written
 * from, gathering differences in a check_report. The collection check runs in stages: entry codes
 * are recovered first, because the checks of forms and lemmas depend on them, and the auxiliary,
 * the built-in patterns and the preloaded words follow. The word list and the thesaurus get
 * shorter checks of the same kind. Errors and warnings are kept apart, and the loops over large
 * inputs stop early once more than 50 errors have gathered.
 */
#include "tools/data_compiler/verify.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <unordered_map>

#include "engine/frame/sgml_chars.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/thesaurus/thesaurus.hpp"
#include "engine/lexicon/thesaurus/thesaurus_file.hpp"
#include "engine/lexicon/speller/word_list.hpp"
#include "tools/data_compiler/hand_data.hpp"
#include "tools/data_compiler/text.hpp"
#include "tools/data_compiler/thesaurus_data.hpp"
#include "tools/thesaurus_writer/thesaurus_writer.hpp"
#include "tools/wordlist_writer/word_list_writer.hpp"
#include "vantil/stream/memory_file.hpp"

namespace data_compiler {

// The last bracketed heading decides where a row goes, so a row before the first heading throws,
// as does a "[readings]" row that does not have exactly two columns. In the two pattern lists only
// the first column is used.
builtin_patterns load_builtin_patterns(const std::filesystem::path& file) {
  builtin_patterns s;
  std::string part;
  for (const auto& row : read_rows(file)) {
    if (row[0] == "[required]" || row[0] == "[reported]" || row[0] == "[readings]") {
      part = row[0];
    } else if (part == "[required]") {
      s.required.push_back(row[0]);
    } else if (part == "[reported]") {
      s.reported.push_back(row[0]);
    } else if (part == "[readings]" && row.size() == 2) {
      s.readings.emplace_back(row[0], row[1]);
    } else {
      throw std::runtime_error(file.filename().string() + ": a row outside the lists: " + row[0]);
    }
  }
  return s;
}

// The collection is given pointers to the settings and the MSD table inside the same object.
// Allocating that object on the heap keeps those addresses valid when the returned pointer is
// moved. The MSD section is loaded before its table is attached, and a failure in either step
// gives null.
std::unique_ptr<opened> open_image(const std::vector<std::uint8_t>& image) {
  auto o = std::make_unique<opened>();
  o->settings.option_bits = lxt::front_option_bits;
  vantil::stream::memory_file file(const_cast<std::uint8_t*>(image.data()), image.size());
  if (lxt::collection::LoadMsdSection(file, o->msds) != 0) return nullptr;
  o->collection =
      std::make_unique<PrZbirka2SLSL>(&o->settings, image.data(), image.size(), nullptr, nullptr);
  o->collection->AttachMsdTable(&o->msds);
  if (o->collection->state() != 0) return nullptr;
  return o;
}

namespace {

std::string entry_text(PrZbirka0& c, std::int32_t code) {
  char text[512];
  c.EntryText(code, text, sizeof text, nullptr, 0);
  return text;
}

// The readings of a word; the span stays valid until the next lookup.
std::span<const PrReading> lookup(PrZbirka0& c, const std::string& word) {
  // One buffer serves all calls, so a caller that needs two words' readings together must copy the
  // first. A negative count is treated as no readings.
  static std::vector<PrReading> found(4000);
  const int n = c.LookupWord(word.c_str(), found.data(), static_cast<int>(found.size()), 1, 0);
  return {found.data(), static_cast<std::size_t>(std::max(n, 0))};
}

// Letters each part of speech may use at each position (section 4 of the layout); "*" any.
void check_msd(const std::string& msd, check_report& r) {
  // Wrong length ends the check here, since the tests below index letters up to 19.
  if (msd.size() != 19) {
    r.errors.push_back("MSD of " + std::to_string(msd.size()) + " letters: " + msd);
    return;
  }
  for (char ch : msd) {
    if ((ch >= '0' && ch <= '9') || ch == '?') {
      r.errors.push_back("MSD with a variable: " + msd);
      return;
    }
  }
  static const std::string kParts = "SGPRZDVLMKOEI";
  if (kParts.find(msd[0]) == std::string::npos)
    r.errors.push_back("MSD with an unknown part of speech: " + msd);
  // The layout's agreement letters (printed, not fatal: hand data may mark readings).
  const auto at = [&](int letter) { return msd[static_cast<std::size_t>(letter - 1)]; };
  // Nouns and "K" carry gender, number and case at letters 3, 4 and 5; the other parts of speech
  // are read one letter later, at 4, 5 and 6.
  const bool masculine_singular = at(msd[0] == 'S' || msd[0] == 'K' ? 3 : 4) == 'm' &&
                                  at(msd[0] == 'S' || msd[0] == 'K' ? 4 : 5) == 'e';
  const char kase = at(msd[0] == 'S' || msd[0] == 'K' ? 5 : 6);
  // Holds one message only: a later test that also fires replaces the earlier text, so an MSD
  // gives at most one of these warnings.
  std::string odd;
  if (at(19) != '-') odd = "a marker at letter 19";
  if (msd[0] == 'S' && at(8) != '-' && !(masculine_singular && kase == 't'))
    odd = "noun animacy outside the masculine singular accusative";
  if (msd[0] == 'S' && at(9) != at(4) && at(9) != 'e')
    odd = "noun agreement number unlike its number";
  if (msd[0] == 'P' && at(7) != '-' && !(masculine_singular && kase == 'i'))
    odd = "definiteness outside the masculine singular nominative";
  if (msd[0] == 'P' && at(9) != '-' && !(masculine_singular && kase == 't'))
    odd = "adjective animacy outside the masculine singular accusative";
  if (msd[0] == 'Z' && at(5) != '-' && at(18) != at(5)) odd = "pronoun number missing at letter 18";
  if (!odd.empty()) r.warnings.push_back("MSD with " + odd + ": " + msd);
}

}  // namespace

// The description's entries and lemmas must run in parallel, since index i is used for both. Later
// stages are skipped when a loop returns early on too many errors, so the counts in such a report
// are partial.
check_report verify_collection(const std::vector<std::uint8_t>& image,
                               const collection_writer::collection& d,
                               const builtin_patterns& patterns) {
  check_report r;
  auto o = open_image(image);
  if (!o) {
    r.errors.push_back("the collection does not open");
    return r;
  }
  PrZbirka2SLSL& c = *o->collection;

  // Entry codes of the entries: the writer lays them out in order, so each one's code is the
  // smallest above the previous one among the readings of its first form that carry its text.
  std::vector<std::int32_t> codes(d.entries.size(), 0);
  std::int32_t last = 0;
  for (std::size_t i = 0; i < d.entries.size(); ++i) {
    const auto& forms = d.lemmas[i].forms;
    if (forms.empty()) continue;
    std::int32_t best = 0;
    for (const auto& rd : lookup(c, forms[0].form)) {
      // Example: with the last code at 40 and readings of the same text at 25, 60 and 90, 25 is
      // passed over as already behind and 60 is chosen over 90. Zero stands for "none yet".
      if (rd.entry > last && (best == 0 || rd.entry < best) &&
          entry_text(c, rd.entry) == d.entries[i].text)
        best = rd.entry;
    }
    // The entry keeps code 0 and the last code stays as it was, so the search for the next entry
    // is not disturbed.
    if (best == 0) {
      r.errors.push_back("no entry \"" + d.entries[i].text + "\" for the form " + forms[0].form);
      continue;
    }
    codes[i] = last = best;
  }

  // Every form with its readings.
  std::set<std::string> msds;
  for (const auto& w : d.words) {
    ++r.forms;
    // Copied into a set because the span from lookup is overwritten by the next word. The
    // comparison goes one way: a wanted reading that is absent is an error, an additional one is
    // not.
    std::set<std::pair<std::int32_t, std::string>> have;
    for (const auto& rd : lookup(c, w.word)) have.emplace(rd.entry, c.MsdString(rd.msd));
    for (const auto& want : w.readings) {
      ++r.readings;
      msds.insert(want.msd);
      // A code of 0 means the entry had no forms or was already reported above, so its readings
      // are not reported again.
      const std::int32_t code = codes[want.entry.value];
      if (code != 0 && !have.count({code, want.msd})) {
        r.errors.push_back("the form " + w.word + " lacks the reading " + want.msd);
        if (r.errors.size() > 50) return r;
      }
    }
  }
  // The set holds each MSD once, so a faulty one is reported once however many forms use it.
  for (const auto& m : msds) {
    check_msd(m, r);
    ++r.msds_by_pos[m[0]];
  }
  r.msd_strings = msds.size();

  // Every lemma regenerates its forms and is found by its text.
  std::vector<char> buffer(1 << 20);
  std::vector<lxt::msd_code> form_msds(20000);
  const std::string any(19, '-');
  for (std::size_t i = 0; i < d.lemmas.size(); ++i) {
    const auto& l = d.lemmas[i];
    if (l.forms.empty() || codes[i] == 0) continue;
    ++r.lemmas;
    const std::int32_t lemma = c.LemmaCode(codes[i]);
    // Success is 0. The forms then lie in the buffer one after another, each with its closing
    // zero, and an empty string ends the list; form_msds runs beside them with one MSD per form.
    const int got = c.LemmaForms(lemma, any.c_str(), buffer.data(), static_cast<int>(buffer.size()),
                                 form_msds.data(), static_cast<int>(form_msds.size()));
    // Multisets make the number of repeats count: a form wanted twice with the same MSD must also
    // come back twice.
    std::multiset<std::pair<std::string, std::string>> have, want;
    if (got == 0) {
      std::size_t at = 0, k = 0;
      // With "miza" and "mize" in the buffer the position goes from 0 to 5 to 10, where the empty
      // string ends the walk.
      while (buffer[at] != 0) {
        const std::string form(buffer.data() + at);
        have.emplace(form, c.MsdString(form_msds[k++]));
        at += form.size() + 1;
      }
    }
    for (const auto& g : l.forms) {
      for (const auto& m : g.msds)
        want.emplace(std::string(lxt::collection::LemmaSpelling(g.form)), m);
    }
    if (have != want) r.errors.push_back("the lemma " + l.text + " does not regenerate its forms");
    // Lookup by text is tested only for letters that PartOfSpeechCode maps to a non-zero code.
    if (lxt::collection::PartOfSpeechCode(l.index_letter) &&
        c.FindLemma(l.text.c_str(), l.index_letter) == 0) {
      r.errors.push_back("the lemma " + l.text + " " + l.index_letter +
                         " is not found by its text");
    }
    if (r.errors.size() > 50) return r;
  }

  // The auxiliary's future.
  const std::int32_t biti = c.FindLemma("biti", 'G');
  // If biti is not found the form stays null, so both failures end in the same error.
  const char* bo = biti ? c.LemmaForm(biti, "Gpppte-------------", nullptr, 0) : nullptr;
  if (!bo || std::strcmp(bo, "bo") != 0)
    r.errors.push_back("biti+G does not give \"bo\" for Gpppte");

  // Built-in entry patterns.
  auto resolve = [&](const std::string& pattern, bool required) {
    // FindEntry returns 0 when the pattern resolves. The same miss is an error for a required
    // pattern and a warning for a reported one.
    std::int32_t entry = 0, msd = 0;
    ++r.patterns_total;
    if (c.FindEntry(pattern.c_str(), &entry, &msd) == 0) {
      ++r.patterns_resolved;
    } else {
      (required ? r.errors : r.warnings).push_back("unresolved entry pattern " + pattern);
    }
  };
  for (const auto& s : patterns.required) resolve(s, true);
  for (const auto& s : patterns.reported) resolve(s, false);
  // The MSD may be given short: "Gpppte" is padded with 13 dashes to the full 19 letters before
  // comparison. The min keeps the unsigned subtraction from wrapping when the text is longer than
  // 19.
  for (const auto& [word, msd] : patterns.readings) {
    bool found = false;
    for (const auto& rd : lookup(c, to_entity(word)))
      found |= c.MsdString(rd.msd) ==
               std::string(msd).append(19 - std::min<std::size_t>(19, msd.size()), '-');
    if (!found) r.warnings.push_back("the word " + word + " has no reading " + msd);
  }

  // The preloaded words fit their cache and all have readings.
  PrPreloadCache cache;
  // The counts are examined even when the preload reports a failure, so each word without readings
  // is still named.
  if (c.PreloadWords(&cache) != 0) r.errors.push_back("the preloaded words do not fit their cache");
  for (std::size_t i = 0; i < PrPreloadCache::kWords; ++i) {
    if (cache.counts[i] <= 0)
      r.errors.push_back(std::string("the preloaded word ") + lxt::collection::kPreloadedWords[i] +
                         " has no readings");
  }
  return r;
}

// A row of an unknown list is reported and skipped, while the remaining rows are still checked.
// Empty columns are passed over and not counted.
check_report verify_prepass_words(PrZbirka0& c, const std::filesystem::path& file) {
  check_report r;
  for (const auto& row : read_rows(file)) {
    const std::string& list = row[0];
    if (list.size() != 1 || list[0] < 'A' || list[0] > 'E' || row.size() < 2) {
      r.errors.push_back("pre-pass words: a row of no list: " + list);
      continue;
    }
    bool any = false;
    for (std::size_t i = 1; i < row.size(); ++i) {
      std::string word = row[i];
      if (word.empty()) continue;
      any = true;
      // A leading "!" is not part of the word and is removed before lookup; the warning below
      // still shows the column as written.
      if (word[0] == '!') word.erase(0, 1);
      ++r.patterns_total;
      bool found = !lookup(c, word).empty();
      if (!found) {
        // Lowercased in place only after the written spelling has failed, so a word found as it
        // stands is never changed.
        LowercaseEntityWord(word.data());
        found = !lookup(c, word).empty();
      }
      if (found) {
        ++r.patterns_resolved;
      } else {
        r.warnings.push_back("pre-pass word " + row[i] + " (list " + list + ") has no readings");
      }
    }
    if (!any) r.errors.push_back("pre-pass words: a row of list " + list + " without a word");
  }
  return r;
}

// Words are compared in their seven-bit form, the one the list is queried with; a word whose
// seven-bit form is empty is neither checked nor counted.
check_report verify_word_list(const std::filesystem::path& file,
                              const lxt::writer::word_list_source& source) {
  check_report r;
  lxt::word_list list;
  if (list.open_file(file) != 0 || list.read_header() != 0) {
    r.errors.push_back("the word list does not open");
    return r;
  }
  std::set<std::string> primary;
  for (const auto& w : source.primary) {
    const auto seven = lxt::writer::to_seven_bit(w);
    if (seven.empty()) continue;
    primary.insert(seven);
    ++r.forms;
    if (list.lookup(seven) != lxt::listed::primary)
      r.errors.push_back("the word list lacks the word " + w);
    if (r.errors.size() > 50) return r;
  }
  for (const auto& w : source.secondary) {
    const auto seven = lxt::writer::to_seven_bit(w);
    if (seven.empty()) continue;
    ++r.forms;
    // A secondary word may have the same seven-bit form as a primary one. The list is then
    // expected to answer primary, which is why the primary set is filled first.
    const lxt::listed expected =
        primary.count(seven) ? lxt::listed::primary : lxt::listed::secondary;
    if (list.lookup(seven) != expected)
      r.errors.push_back("the word list lacks the capitalised word " + w);
    if (r.errors.size() > 50) return r;
  }
  std::uint32_t offset = 0;
  if (!source.supplementary.empty()) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The first operand fills the offset that the next two use, so their order matters. An offset
    // of 0 counts as no supplementary list, and otherwise the bytes there must equal the source
    // text.
    if (!list.supplementary_offset(offset) || offset == 0 ||
        bytes.compare(offset, source.supplementary.size(), source.supplementary) != 0) {
      r.errors.push_back("the word list does not carry its supplementary list");
    }
  }
  return r;
}

namespace {

// Text goes from UTF-8 to windows-1250 and then through the engine's character mapping; the
// additional byte leaves room for the closing zero.
std::vector<unsigned char> key_of(const std::string& utf8) {
  const std::string cp = lxt::writer::utf8_to_cp1250(utf8);
  std::vector<unsigned char> key(cp.size() + 1);
  lxt::thes_map_chars(cp.c_str(), key.data());
  return key;
}

// The entry's text begins with its group number, and atoi stops at the first character that is not
// a digit. The thesaurus must be open.
int group_of(long offset) {
  char text[512];
  lxt::thes_read_entry(offset, text);
  return std::atoi(text);
}

}  // namespace

check_report verify_thesaurus(const std::filesystem::path& file,
                              const lxt::writer::thesaurus_source& source,
                              const std::vector<std::pair<std::string, std::string>>& inflected) {
  check_report r;
  // The lock is taken before the tables are installed and the file opened, and is held until the
  // function returns, so every lookup below runs under it.
  auto lock = lxt::lock_thesaurus();
  lxt::install_thesaurus_tables();
  if (lxt::thes_open(file.string()) != lxt::thes_ok || lxt::thes_table_field() != 33) {
    r.errors.push_back("the thesaurus does not open");
    return r;
  }
  std::unordered_map<std::string, int> groups;
  for (const auto& e : source.entries) {
    ++r.forms;
    const long at = lxt::thes_find(key_of(e.headword).data());
    if (at < 0) {
      r.errors.push_back("the thesaurus lacks the headword " + e.headword);
    } else if (group_of(at) != e.group) {
      r.errors.push_back("the thesaurus headword " + e.headword + " has the wrong ending group");
    }
    groups[e.headword] = e.group;
    // Leaves the loop instead of returning, so that the thesaurus is still closed at the end.
    if (r.errors.size() > 50) break;
  }
  // Inflected queries through the ending rules, as the synonym lookup applies them.
  const std::string rules = lxt::writer::utf8_to_cp1250(source.cross_references) + "$";
  for (const auto& [form, headword] : inflected) {
    const auto found = lxt::thesaurus_lookup(rules, lxt::writer::utf8_to_cp1250(form));
    const long at = lxt::thes_find(key_of(headword).data());
    ++r.readings;
    // Both lookups give entry offsets, so they can be compared directly. A query may find several
    // headwords; it passes when the wanted one is among them.
    if (at < 0 || std::find(found.begin(), found.end(), at) == found.end()) {
      r.errors.push_back("the inflected query " + form + " does not find " + headword);
    }
    if (r.errors.size() > 50) break;
  }
  lxt::thes_close();
  return r;
}

}  // namespace data_compiler
