/*
 * Builds the front objects, a chain of classes from database to gram_checker in which each adds
 * its stage to the one below. Work is divided into slots: the entries with the same index in the
 * vectors belong together and use the same collection. A slot is built from the collection upwards
 * and released in the opposite order, because the stages are constructed with a pointer to that
 * collection. Constructors build slot 0; further slots are built on request and counted across the
 * process, so that trimming can keep their number down.
 */
#include "engine/pipeline/front.hpp"

#include <atomic>
#include <stdexcept>
#include <string>

#include "engine/lexicon/collection/collection_tables.hpp"
#include "engine/pipeline/slot_stages.hpp"
#include "engine/lexicon/collection/msd.hpp"
#include "vantil/http/curl.hpp"

namespace lxt {

namespace {

// Empties slot i of `v` when what follows throws.
template <class... Vectors>
class slot_guard {
 public:
  slot_guard(std::size_t slot, Vectors&... v) : slot_(slot), vectors_(v...) {}
  // Runs on every way out of the scope, so a path that reaches its end must call done first. An
  // entry left behind by a failed build would pass for a finished one at the next call, since the
  // create functions return early when they find an entry.
  ~slot_guard() {
    if (!armed_) return;
    std::apply([this](auto&... v) { (v[slot_].reset(), ...); }, vectors_);
  }
  void done() { armed_ = false; }

 private:
  std::size_t slot_;
  std::tuple<Vectors&...> vectors_;
  bool armed_ = true;
};

void require(bool ok, const char* message) {
  if (!ok) throw std::runtime_error(message);
}

// Slots beyond 0 whose collection exists, in every object.
std::atomic<std::size_t> extra_slots{0};

}  // namespace

std::size_t built_extra_slots() { return extra_slots.load(); }
// With 8 slots the limit is 7 extra ones for the whole process, not per object. Counts of 1 and 0
// both give 0, so the subtraction cannot wrap.
std::size_t kept_slot_limit() { return slot_count > 1 ? slot_count - 1 : 0; }

basic::basic() {
  settings.collection_folder = lxt::collection_folder.c_str();
  settings.shared_dictionary_folder = lxt::shared_dictionary_folder.c_str();
  settings.user_dictionary_folder = lxt::user_dictionary_folder.c_str();
  settings.additional_dictionary = lxt::additional_dictionary ? 1 : 0;
  settings.front_option = 1;
}

// database

database::database(const language_entry& entry) : engine_(engine_handle::acquire()) {
  // The handle is taken in the initializer list, before this check, so a release has to wait for
  // this object and cannot slip in between the check and the work below.
  require(init_count != 0, "call lxt::init first");
  language_pair = entry.id;
  settings.option_bits = front_option_bits;
  collections.resize(slot_count);
  check_language_pair();
  settings.locale = speller_locale();
  sl_locale1 = make_slovenian_locale();
  sl_locale2 = make_slovenian_locale();
  settings.sl_locale = {sl_locale1.get(), sl_locale2.get()};
  // Comes after the settings are filled in, because the collection is given a pointer to them.
  create_slot(0);
  // These codes must exist in the shared table; the codes themselves are not kept.
  for (const char* msd : {"Is", "Ip", "Io"})
    collections[0]->MsdCode((std::string(msd) + std::string(17, '-')).c_str());
}

// Takes this object's extra slots off the process-wide count; the pointers free the collections
// themselves afterwards. Slot 0 was not counted and is skipped.
database::~database() {
  for (std::size_t slot = 1; slot < collections.size(); ++slot)
    if (collections[slot]) --extra_slots;
}

void database::check_language_pair() const {
  require(language_pair == slovene_language_pair, "unsupported language pair");
}

void database::create_slot(std::size_t slot) {
  if (collections[slot]) return;
  check_language_pair();
  slot_guard guard(slot, collections);
  shared_collection& shared = engine_collection();
  collections[slot] = std::make_unique<PrZbirka2SLSL>(
      &settings, shared.image.empty() ? nullptr : shared.image.data(), shared.image.size(),
      shared.ending_table, collection::DefaultFusedFormTable());
  PrZbirka2SLSL& c = *collections[slot];
  c.AttachDictionaries(&shared.read_only_dictionary, &shared.editable_dictionary);
  c.AttachMsdTable(&shared_msd_table());
  c.AttachPreloadCache(&shared.preload);
  c.SetLoadState(shared.loader_state);
  c.ResolveEndingMsds();
  require(c.state() == 0, "failed to initialize database");
  guard.done();
  // Counted only after the build has succeeded, so a slot that failed leaves the count unchanged.
  if (slot > 0) ++extra_slots;
}

// Meant for slots from 1 up, as slot 0 is not in the count that goes down here. An empty slot
// returns early, so releasing twice counts once.
void database::release_slot(std::size_t slot) {
  if (!collections[slot]) return;
  collections[slot].reset();
  --extra_slots;
}

void database::release_slots() {
  for (std::size_t slot = 1; slot < slots(); ++slot) release_slot(slot);
}

// Goes from the highest slot down to 1; the comparison comes before the decrement, so 4 slots give
// 3, 2, 1. The count is read again at each step: with 5 extra slots in the process and a limit of
// 3, slots 3 and 2 go, if both are built, and slot 1 stays.
void database::trim_slots() {
  for (std::size_t slot = slots(); slot-- > 1 && extra_slots.load() > kept_slot_limit();)
    release_slot(slot);
}

// tokenizer

tokenizer::tokenizer(const language_entry& entry) : database(entry) {
  // The base constructor has already built the collection of slot 0, so create_slot below finds it
  // and adds the tokenizer and its block. The later constructors follow the same pattern.
  blocks.resize(slots());
  tokenizers.resize(slots());
  create_slot(0);
}

tokenizer::~tokenizer() = default;

void tokenizer::create_slot(std::size_t slot) {
  database::create_slot(slot);
  // Both must be there to skip the build; if one is missing, both are made anew.
  if (tokenizers[slot] && blocks[slot]) return;
  slot_guard guard(slot, tokenizers, blocks);
  check_language_pair();
  tokenizers[slot] = std::make_unique<PrRezalnikSL>(collections[slot].get());
  require(tokenizers[slot]->GetStatus() == 0, "failed to initialize tokenizer");
  blocks[slot] = std::make_unique<block_data>();
  guard.done();
}

// The collection goes last, as the tokenizer was built on a pointer to it.
void tokenizer::release_slot(std::size_t slot) {
  tokenizers[slot].reset();
  blocks[slot].reset();
  database::release_slot(slot);
}

void tokenizer::release_slots() {
  database::release_slots();
  // Slot 0 stays, its buffers cut back to what a short text needs.
  if (blocks[0]) blocks[0]->shrink();
}

// Unlike release_slots, this keeps extra slots as far as the process-wide limit allows, and cuts
// back the buffers of all that remain.
void tokenizer::trim_and_shrink_slots() {
  trim_slots();
  for (const std::unique_ptr<block_data>& block : blocks)
    if (block) block->shrink();
}

// tagger

tagger::tagger(const language_entry& entry) : tokenizer(entry) {
  taggers.resize(slots());
  init_language(0);
}

tagger::~tagger() = default;

void tagger::init_language(std::size_t slot) {
  tokenizer::create_slot(slot);
  if (taggers[slot]) return;
  check_language_pair();
  // Guards the tagger alone: if it fails, the collection and tokenizer of the slot stay and the
  // next call reuses them.
  slot_guard guard(slot, taggers);
  taggers[slot] = std::make_unique<PrOznacevalnikSL>(collections[slot].get());
  require(taggers[slot]->GetStatus() == 0, "failed to initialize tagger");
  guard.done();
}

void tagger::release_slot(std::size_t slot) {
  taggers[slot].reset();
  tokenizer::release_slot(slot);
}

// parser

parser::parser(const language_entry& entry) : tagger(entry) {
  analyses.resize(slots());
  consistency_checkers.resize(slots());
  init_language(0);
}

parser::~parser() = default;

void parser::init_language(std::size_t slot) {
  tagger::init_language(slot);
  if (analyses[slot] && consistency_checkers[slot]) return;
  check_language_pair();
  slot_guard guard(slot, analyses, consistency_checkers);
  analyses[slot] = std::make_unique<PrAnalizaSL>(collections[slot].get());
  require(analyses[slot]->GetStatus() == 0, "failed to initialize parser");
  check_language_pair();
  // Its koli pairs are resolved once per loaded collection.
  consistency_checkers[slot] =
      std::make_unique<PrUsklajevalnikSL>(collections[slot].get(), engine_collection().generation);
  require(consistency_checkers[slot]->GetStatus() == 0, "failed to initialize consistency checker");
  guard.done();
}

void parser::release_slot(std::size_t slot) {
  analyses[slot].reset();
  consistency_checkers[slot].reset();
  tagger::release_slot(slot);
}

// Clears what the analyses keep per document, in every slot built so far, as any of them may have
// worked on the previous text.
void parser::start_document() {
  for (const std::unique_ptr<PrAnalizaSL>& analysis : analyses)
    if (analysis) analysis->ResetDocument();
}

// gram_checker

gram_checker::gram_checker(const language_entry& entry) : parser(entry) {
  checkers.resize(slots());
  to_utf8.resize(slots());
  from_utf8.resize(slots());
  settings.checker_switch = {1, 1, 1};
  connections.reserve(slots());
  // Connections are made for all slots at once, and neither create_slot nor release_slot touches
  // them, so they outlast the release of a slot.
  for (std::size_t i = 0; i < slots(); ++i) {
    connections.push_back(
        std::make_unique<VexStr::http_connection>(&vantil::global_curl_runtime(), "LXT/1.0"));
  }
  create_slot(0);
}

gram_checker::~gram_checker() = default;

void gram_checker::create_slot(std::size_t slot) {
  parser::init_language(slot);
  if (checkers[slot]) return;
  check_language_pair();
  slot_guard guard(slot, checkers);
  auto checker = std::make_unique<PrPravopisnikSL>(collections[slot].get());
  {
    // The lock covers the tables shared between checkers; the set-up after this block runs outside
    // it.
    std::lock_guard lock(CheckerMutex());
    checker->status = stage_ready;
    // Once per loaded collection: checkers of other slots may be reading the tables.
    checker->ResolveSharedTables(engine_collection().generation);
    checker->ApplySupportedKinds(settings);
  }
  checker->SetUpSlovenian(settings);
  checkers[slot] = std::move(checker);
  // The status was set to ready before the set-up, so any other value here means that a step in
  // between has changed it.
  require(checkers[slot]->status == stage_ready, "failed to initialize grammar checker");
  // Made after the checker but under the same guard: if an encoder fails, the checker goes too,
  // and the next call makes all three again.
  to_utf8[slot] =
      std::make_unique<vantil::charset_encoder<char16_t, char>>(vantil::charset_id::utf8);
  from_utf8[slot] =
      std::make_unique<vantil::charset_encoder<char, char16_t>>(vantil::charset_id::utf8);
  guard.done();
}

void gram_checker::release_slot(std::size_t slot) {
  checkers[slot].reset();
  parser::release_slot(slot);
}

// Slot 0 is used because its checker exists from the constructor on.
void gram_checker::apply_supported_kinds() { checkers[0]->ApplySupportedKinds(settings); }

// Without grammar only the chunk mode changes, and the rest keeps the values of the last grammar
// request. The kind switches are copied before apply_supported_kinds, which works on the settings.
void gram_checker::start_request(const request_settings& request) {
  if (request.grammar) {
    settings.kind_switch = request.kind_switch;
    settings.clear_similar();
    start_document();
    ai_provider = request.ai_provider;
    ai_model = request.ai_model;
    ai_key = request.ai_key;
    consistency_requested = request.consistency;
    apply_supported_kinds();
  }
  chunk_mode = request.chunk_mode;
}

// The slot must have been created and not released since: its pointers are followed without a
// check.
ai_slot gram_checker::ai_slot_of(std::size_t slot) {
  return ai_slot{*to_utf8[slot], *from_utf8[slot], *connections[slot],
                 collections[slot]->progress()};
}

}  // namespace lxt
