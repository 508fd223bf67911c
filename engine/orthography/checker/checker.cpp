/*
 * Turns dictionary patterns written as text into the numeric codes that the checker's rules
 * compare with, and runs the checker over batches. The process-wide tables start with their
 * patterns only; ResolveSharedTables looks up the codes once per collection load, with
 * CheckerMutex held by the caller. SetUpSlovenian fills the codes kept in each checker object. A
 * pattern that the collection does not know yields 0 in both cases. The remaining code narrows the
 * switched-on error kinds to the supported ones and passes batch inputs to Check one by one.
 */
#include "engine/orthography/checker/checker.hpp"

#include <algorithm>
#include <utility>

#include "engine/frame/error_catalogue.hpp"
#include "engine/frame/error_list.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/checker/checker_tables.hpp"

namespace {

// Holds patterns only; the code fields stay 0 until ResolveSharedTables fills them. New records
// must go before the empty last one, because resolution stops there.
std::vector<ConfusableRecord> confusable_layout() {
  auto one = [](const char* wrong, const char* right, std::vector<const char*> before = {},
                std::vector<const char*> after = {}) {
    ConfusableRecord r;
    r.wrongSpec = wrong;
    r.rightSpec = right;
    r.beforeSpecs = std::move(before);
    r.afterSpecs = std::move(after);
    return r;
  };
  // A sequence has no wrongSpec and keeps all its words in beforeSpecs. With targetOffset 1 the
  // second word gives way: in "lepo pospravljen" followed by a comma, "pospravljen" is replaced by
  // "pozdravljen". The offset also keeps the record from being taken for the end mark.
  auto sequence = [](const char* right, std::vector<const char*> words) {
    ConfusableRecord r;
    r.targetOffset = 1;
    r.wholeSegment = 1;
    r.rightSpec = right;
    r.beforeSpecs = std::move(words);
    return r;
  };
  return {
      one("sovji+P*", "svoj+Z*", {}, {"gnezdo+Sos*", "hukanje/2hukati+Sos*"}),
      one("krajnski+P*", "kranjski+P*"),
      one("u&ccaron;nik+S*", "u&ccaron;inek+S*", {"vsak+Z*"}),
      one("ka&scaron;en+P*", "kak&scaron;en (v)+Z*", {}, {"lonec+Som*", "&zcaron;ito+Sos*"}),
      one("ostraniti+G*", "odstraniti+G*"),
      one("ostranitev/3ostraniti+S*", "odstranitev/3odstraniti+S*"),
      one("ostranjen/5ostraniti+P*", "odstranjen/5odstraniti+P*"),
      one("ostranjevanje+S*", "odstranjevanje/2odstranjevati+S*"),
      one("speten+P*", "spleten+P*", {}, {"stoja+Soz*"}),
      one("Slovenc+Smm*", "Slovenec+Smm*"),
      one("dolenski+P*", "dolenjski+P*"),
      one("bol&scaron;ji+P*", "dober+P*", {},
          {"sejem+Som*", "trg+Som*", "cirkus+Som*", "dermatitis+Som*", "ugriz+Som*", "slina+Soz*",
           "zalega+Soz*", "tr&zcaron;nica+Soz*", "jaj&ccaron;ece+Sos*", "samica+Soz*",
           "iztrebek+Som*", "iztrebki+Som*", "pik+Som*", "skok+Som*"}),
      sequence("pozdravljen/5pozdraviti+P*",
               {"lepo/6lep+R*", "pospravljen/5pospraviti+P*", "$vejica+I*"}),
      sequence("pozdravljen/5pozdraviti+P*",
               {"lepo/6lep+R*", "pospravljen/5pospraviti+P*", "$klicaj+I*"}),
      ConfusableRecord{},
  };
}

// Gives 0 for a null pattern or a failed lookup, so callers can pass optional patterns such as the
// missing wrongSpec of a sequence. The MSD code that the lookup also delivers is dropped.
std::int32_t entry_of(PrZbirka0& c, const char* entry_pattern) {
  std::int32_t entry = 0;
  std::int32_t msd = 0;
  if (entry_pattern == nullptr || c.FindEntry(entry_pattern, &entry, &msd) < 0) return 0;
  return entry;
}

// An unknown pattern leaves a 0 in its place instead of being skipped, so code i still belongs to
// pattern i.
std::vector<std::int32_t> entries_of(PrZbirka0& c, const std::vector<const char*>& entry_patterns) {
  std::vector<std::int32_t> codes;
  codes.reserve(entry_patterns.size());
  for (const char* s : entry_patterns) codes.push_back(entry_of(c, s));
  return codes;
}

}  // namespace

// The static is initialised once, even when several threads arrive together. That covers the
// patterns only; writing the codes later needs the mutex.
PrCheckerTables& CheckerTables() {
  static PrCheckerTables tables = [] {
    PrCheckerTables t;
    for (std::size_t i = 0; i < t.koliCompoundEntries.size(); ++i) {
      t.koliCompoundEntries[i] = {orthography_tables::koli_compounds[i].first,
                                  orthography_tables::koli_compounds[i].second};
    }
    t.confusables = confusable_layout();
    return t;
  }();
  return tables;
}

std::mutex& CheckerMutex() {
  static std::mutex mutex;
  return mutex;
}

// Only stores the borrowed collection. The lemma and entry codes are 0 and confusables is null
// until the set-up calls have run.
PrPravopisnik1::PrPravopisnik1(PrZbirka0* c) : collection(c) {}

// The first checker of load 3 fills the tables and stamps them with 3; later checkers of that load
// find the stamp and return early. Generation 0 never matches, so it resolves again on each call.
void PrPravopisnik1::ResolveSharedTables(unsigned generation) {
  PrCheckerTables& t = CheckerTables();
  // Set ahead of the early return, so that a checker without a collection, or one that finds the
  // tables resolved, still gets its pointer. The vector is updated in place and not resized, which
  // keeps pointers held by other checkers valid.
  confusables = &t.confusables;
  if (collection == nullptr || (generation != 0 && t.resolved_for == generation)) return;
  PrZbirka0& c = *collection;

  // The counters restart at 0, so resolving for another collection overwrites the old codes rather
  // than adding to them.
  t.smallInitialCount = 0;
  for (const char* s : orthography_tables::small_initial) {
    if (t.smallInitialCount >= PrCheckerTables::small_initial_capacity) break;
    t.smallInitialLemmas[static_cast<std::size_t>(t.smallInitialCount)] = entry_of(c, s);
    // Runs parallel to smallInitialLemmas: 1 where the pattern contains "+P", the mark of an
    // adjective, else 0.
    t.smallInitialIsAdjective[static_cast<std::size_t>(t.smallInitialCount)] =
        std::string_view(s).find("+P") != std::string_view::npos ? 1 : 0;
    ++t.smallInitialCount;
  }
  t.organisationCount = 0;
  for (const char* s : orthography_tables::organisations) {
    if (t.organisationCount >= PrCheckerTables::organisation_capacity) break;
    t.organisationLemmas[static_cast<std::size_t>(t.organisationCount++)] = entry_of(c, s);
  }
  // The two codes are of different kinds: the joined form keeps its entry code, while the split
  // form's entry is converted to a lemma code.
  for (KoliCompound& k : t.koliCompoundEntries) {
    k.entry = entry_of(c, k.joined);
    k.lemma = c.LemmaCode(entry_of(c, k.split));
  }
  for (ConfusableRecord& r : t.confusables) {
    // Both conditions are needed: a sequence has no wrongSpec either, but its targetOffset of 1
    // lets it through.
    if (r.wrongSpec == nullptr && r.targetOffset < 0) break;
    r.wrongEntry = entry_of(c, r.wrongSpec);
    r.rightCode = c.LemmaCode(entry_of(c, r.rightSpec));
    r.contextBefore = entries_of(c, r.beforeSpecs);
    r.contextAfter = entries_of(c, r.afterSpecs);
  }
  // Stamped last, so if an allocation above throws, the tables do not pass for resolved and the
  // next call starts over.
  t.resolved_for = generation;
}

// Only kinds that are on are touched, so one switched off stays off. With a list of 5, -2, 9, 0,
// kind 7 becomes unsupported and 9 stays on. Kinds start at 1, so neither the separator -2 nor the
// closing 0 can match one.
void PrPravopisnik1::ApplySupportedKinds(lxt::engine_settings& settings) {
  const std::int32_t* supported = SupportedKinds();
  for (std::size_t kind = 1; kind < settings.kind_switch.size(); ++kind) {
    if (settings.kind_switch[kind] != lxt::kind_on) continue;
    bool listed = false;
    for (const std::int32_t* k = supported; *k != 0 && !listed; ++k)
      listed = *k == static_cast<std::int32_t>(kind);
    if (!listed) settings.kind_switch[kind] = lxt::kind_unsupported;
  }
}

PrStageResult PrPravopisnik1::CheckBatch(std::int32_t count, const char* const* texts,
                                         PrPodatkiBesedila* const* analysed,
                                         PrNapakeBesedila* const* errors,
                                         PrPodatkiBesedila* const* tagged) {
  vantil::progress<unsigned long>* progress =
      collection != nullptr ? collection->progress() : nullptr;
  const PrStageResult r =
      run_stage_batch(progress, count, stage_result::checker_cancelled, [&](std::size_t i) {
        // Check takes its progress from the collection, so the pointer read at the start is put in
        // place again before each input, and once more after the batch.
        if (collection != nullptr) collection->SetProgress(progress);
        // The three null arguments mean that batch inputs are checked without an AI text. An input
        // with a null analysed or errors element makes Check return -1.
        return Check(batch_arg<const char*>(texts, i, nullptr),
                     batch_arg<PrPodatkiBesedila*>(analysed, i, nullptr),
                     batch_arg<PrNapakeBesedila*>(errors, i, nullptr),
                     batch_arg<PrPodatkiBesedila*>(tagged, i, nullptr), nullptr, nullptr, nullptr);
      });
  if (collection != nullptr) collection->SetProgress(progress);
  return r;
}

// The array has to end in 0, since ApplySupportedKinds walks it without a length.
const std::int32_t* PrPravopisnikSL::SupportedKinds() { return SupportedErrorKinds.data(); }

void PrPravopisnikSL::SetUpSlovenian(lxt::engine_settings& settings) {
  // Slots are set up by workers while others check blocks and read the settings: write only
  // what changes (after the object's own slot 0 nothing does).
  constexpr std::array<std::int32_t, 3> on = {1, 1, 1};
  if (settings.checker_switch != on) settings.checker_switch = on;
  if (collection == nullptr) return;
  PrZbirka0& c = *collection;
  // lemmaBiti is a lemma code, whereas entryBiti below is an entry code of the same verb; the two
  // cannot stand in for each other.
  lemmaBiti = c.FindLemma("biti", 'G');
  for (std::size_t i = 0; i < commandNouns.size(); ++i)
    lemmasCommandNoun[i] = c.FindLemma(commandNouns[i], 'S');
  // Pairs each pattern with the member that receives its code, so a further word needs a field in
  // the class and a row here. The bracketed letter tells entries of one preposition apart: "v (m)"
  // and "v (t)" are looked up separately.
  const std::pair<const char*, std::int32_t PrPravopisnik1::*> fixed[] = {
      {"ta (s)+Zk*", &PrPravopisnik1::entryTa},
      {"biti+G*", &PrPravopisnik1::entryBiti},
      {"v (m)+D*", &PrPravopisnik1::entryVm},
      {"v (t)+D*", &PrPravopisnik1::entryVt},
      {"iz (r)+D*", &PrPravopisnik1::entryIzR},
      {"na (m)+D*", &PrPravopisnik1::entryNaM},
      {"na (t)+D*", &PrPravopisnik1::entryNaT},
      {"z (r)+D*", &PrPravopisnik1::entryZR},
      {"nebo+Sos*", &PrPravopisnik1::entryNebo},
      {"pod (t)+D*", &PrPravopisnik1::entryPodT},
      {"za (t)+D*", &PrPravopisnik1::entryZaT},
      {"pred (t)+D*", &PrPravopisnik1::entryPredT},
      {"ob (t)+D*", &PrPravopisnik1::entryObT},
      {"&ccaron;ez (t)+D*", &PrPravopisnik1::entryCezT},
      {"med (t)+D*", &PrPravopisnik1::entryMedT},
      {"med d (t)+D*", &PrPravopisnik1::entryMedDT},
      {"med m (t)+D*", &PrPravopisnik1::entryMedMT},
      {"nad (t)+D*", &PrPravopisnik1::entryNadT},
      {"po (t)+D*", &PrPravopisnik1::entryPoT},
      {"skozi (t)+D*", &PrPravopisnik1::entrySkoziT},
      {"kot+V*", &PrPravopisnik1::entryKot},
      {"kakor+V*", &PrPravopisnik1::entryKakor},
      {"oziroma+V*", &PrPravopisnik1::entryOziroma},
      {"oz.+V*", &PrPravopisnik1::entryOz},
      {"odstavek+S*", &PrPravopisnik1::entryOdstavek},
  };
  for (const auto& [entry_pattern, field] : fixed) this->*field = entry_of(c, entry_pattern);
}
