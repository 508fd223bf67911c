#pragma once
// The engine front: the objects through which the servers use the engine, and the one header
// they include for it (engine start-up, the front objects, the block pipeline, and the
// speller, thesaurus and language detector they lend). It names the stages only: the front
// objects own them, callers go through the operations here. Each layer adds one stage per
// worker slot to the layer below:
//
//   basic         the settings record that steers every stage of the object
//   database      a lexicon collection per slot, the language pair, two "sl_SI" locales
//   tokenizer     a tokenizer and a block record per slot
//   tagger        a tagger per slot
//   parser        a sentence analysis and a consistency checker per slot
//   gram_checker  an orthography checker, two converters and an AI connection per slot
//
// Slot 0 is built with the object; worker i builds slot i on first use and then touches
// only slot i, so the per-slot vectors (sized once, to slot_count) need no lock. An object
// holds an engine handle for its whole life, so the engine is never released under it.
//
// Building a slot costs more than a short check, so an object keeps its built slots from
// check to check; trim_slots bounds how many slots beyond 0 all objects keep together.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame/block_data.hpp"
#include "engine/frame/check_result.hpp"
#include "engine/frame/engine_handle.hpp"
#include "engine/frame/engine_settings.hpp"
#include "engine/lexicon/speller/spell_checker.hpp"
#include "engine/lexicon/thesaurus/thesaurus.hpp"
#include "engine/pipeline/ai/ai_client.hpp"
#include "engine/pipeline/detector/detector.hpp"
#include "engine/pipeline/engine.hpp"
#include "engine/pipeline/pipeline.hpp"
#include "vantil/charset.hpp"
#include "vantil/http/connection.hpp"

// The stages of a slot; their headers are the engine's own.
class PrZbirka2SLSL;
class PrRezalnikSL;
class PrOznacevalnikSL;
class PrAnalizaSL;
class PrUsklajevalnikSL;
class PrPravopisnikSL;

namespace lxt {

class basic {
 public:
  basic();
  virtual ~basic() = default;
  basic(const basic&) = delete;
  basic& operator=(const basic&) = delete;

  engine_settings settings;
};

class database : public basic {
 public:
  // Throws std::runtime_error "call lxt::init first" before start-up, "unsupported language
  // pair" for a language other than the built-in one and "failed to initialize database"
  // when the collection cannot be opened.
  explicit database(const language_entry& entry);
  ~database() override;

  // Deletes the stages of every slot but 0 (whose block buffers shrink back); the next worker
  // on a slot builds it again.
  virtual void release_slots();
  // After a check: deletes the stages of this object's slots beyond 0, the highest first, as
  // long as the process holds more than kept_slot_limit() built slots beyond 0.
  void trim_slots();
  // Builds the slot's collection when it has none.
  void create_slot(std::size_t slot);

  std::size_t slots() const { return collections.size(); }
  PrZbirka2SLSL* collection(std::size_t slot) const { return collections[slot].get(); }

  language_pair_id language_pair{};

 protected:
  // Throws "unsupported language pair" unless the object is for the built-in pair.
  void check_language_pair() const;
  // Deletes the slot's stages; each layer deletes its own, then those below.
  virtual void release_slot(std::size_t slot);

 private:
  engine_handle engine_;

 public:
  // Owned; the settings record has copies of the handles.
  vantil::locale_holder sl_locale1;
  vantil::locale_holder sl_locale2;
  std::vector<std::unique_ptr<PrZbirka2SLSL>> collections;
};

class tokenizer : public database {
 public:
  explicit tokenizer(const language_entry& entry);
  ~tokenizer() override;
  void release_slots() override;
  // trim_slots, then the block buffers of every slot kept shrink back (after a long text).
  void trim_and_shrink_slots();
  // The slot's tokenizer and block record; both are built again when either is missing.
  void create_slot(std::size_t slot);

  // How a text is cut into blocks: 0 at line feeds, 1 at empty lines, 2 at the limits only.
  int chunk_mode = 0;
  std::vector<std::unique_ptr<block_data>> blocks;
  std::vector<std::unique_ptr<PrRezalnikSL>> tokenizers;

 protected:
  void release_slot(std::size_t slot) override;
};

class tagger : public tokenizer {
 public:
  explicit tagger(const language_entry& entry);
  ~tagger() override;
  void init_language(std::size_t slot);

  std::vector<std::unique_ptr<PrOznacevalnikSL>> taggers;

 protected:
  void release_slot(std::size_t slot) override;
};

class parser : public tagger {
 public:
  explicit parser(const language_entry& entry);
  ~parser() override;
  void init_language(std::size_t slot);
  // Before each document: the analyses of every built slot forget what the last one taught
  // them, so a kept slot starts like a new one.
  void start_document();

  std::array<std::int32_t, 2> analysis_mode{};
  bool consistency_requested = false;
  std::vector<std::unique_ptr<PrAnalizaSL>> analyses;
  std::vector<std::unique_ptr<PrUsklajevalnikSL>> consistency_checkers;

 protected:
  void release_slot(std::size_t slot) override;
};

// What one caller's request asks of a pooled grammar checker.
struct request_settings {
  bool grammar = true;  // false: the text is only cut into tokens
  int chunk_mode = 0;   // see tokenizer::chunk_mode
  // The rest steers the grammar pass only.
  std::array<std::int32_t, error_kind_count> kind_switch{};
  int ai_provider = 0;  // 0: no AI step
  std::string ai_model;
  std::string ai_key;
  bool consistency = false;
};

class gram_checker : public parser {
 public:
  explicit gram_checker(const language_entry& entry);
  ~gram_checker() override;
  // The whole slot: the layers below, the orthography checker and the two converters.
  // Throws "failed to initialize grammar checker" when the checker is not ready.
  void create_slot(std::size_t slot);

  // Before a request's document: how its text is cut into blocks and, for the grammar pass,
  // the request's kind switches (with the kinds the checker does not report unsupported), no
  // similar-word readings, its AI step and consistency data, and analyses that start afresh.
  void start_request(const request_settings& request);

  // Sets the kinds the checker does not report to unsupported; call after writing the
  // request's switches.
  void apply_supported_kinds();

  // What the AI step of a slot needs.
  ai_settings ai() const { return {ai_provider, ai_model, ai_key}; }
  ai_slot ai_slot_of(std::size_t slot);

  int ai_provider = 0;  // 0: no AI step
  std::string ai_model;
  std::string ai_key;
  std::vector<std::unique_ptr<PrPravopisnikSL>> checkers;
  std::vector<std::unique_ptr<VexStr::http_connection>> connections;
  std::vector<std::unique_ptr<vantil::charset_encoder<char16_t, char>>> to_utf8;
  std::vector<std::unique_ptr<vantil::charset_encoder<char, char16_t>>> from_utf8;

 protected:
  void release_slot(std::size_t slot) override;
};

// Slots beyond 0 built in all objects of the process, and how many of them trim_slots leaves:
// enough for one check on every slot.
std::size_t built_extra_slots();
std::size_t kept_slot_limit();

}  // namespace lxt
