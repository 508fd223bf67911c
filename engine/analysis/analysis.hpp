#pragma once
// The sentence-analysis stage of a worker slot. For now it is the least the pipeline needs:
// it hands the tagged block on as its output unchanged and writes no analysis strings, so
// the later stages see every reading the tagger gave.
#include <cstdint>

#include "engine/frame/analysis_strings.hpp"
#include "engine/frame/stage.hpp"

class PrZbirka0;
class PrPodatkiBesedila;

class PrAnaliza : public RSgml {
 public:
  // Analyses the block's sentences: `output` gets the paragraphs, sentences, tokens and
  // readings of `input` and, per analysed sentence, the pool offset of its analysis string
  // (0 for none). `budget` limits the sentences (-1: none). 0 or more on success,
  // stage_result::analysis_cancelled, or a negative failure.
  virtual PrStageResult Analyse(const char* text, const PrPodatkiBesedila* input, PrPodatkiBesedila* output,
                                std::int32_t budget, std::int32_t mode1, std::int32_t mode2) = 0;
  // Analyse over `count` inputs, one element of each array per input; a null array gives -1
  // for the budget and 0 or null otherwise.
  virtual PrStageResult AnalyseBatch(std::int32_t count, const char* const* texts,
                                     const PrPodatkiBesedila* const* inputs, PrPodatkiBesedila* const* outputs,
                                     const std::int32_t* budgets, const std::int32_t* modes1,
                                     const std::int32_t* modes2) = 0;
  virtual int GetStatus() = 0;
  // Forgets what was remembered from earlier texts of a document. 0.
  virtual int ResetDocument() = 0;
};

class PrAnaliza1 : public PrAnaliza, public PrNodeFeatures {
 public:
  // Over the collection of the same worker slot (borrowed).
  explicit PrAnaliza1(PrZbirka0* collection);
  PrAnaliza1(const PrAnaliza1&) = delete;
  PrAnaliza1& operator=(const PrAnaliza1&) = delete;
  ~PrAnaliza1() override = default;

  PrStageResult Analyse(const char* text, const PrPodatkiBesedila* input, PrPodatkiBesedila* output,
                        std::int32_t budget, std::int32_t mode1, std::int32_t mode2) override;
  PrStageResult AnalyseBatch(std::int32_t count, const char* const* texts, const PrPodatkiBesedila* const* inputs,
                             PrPodatkiBesedila* const* outputs, const std::int32_t* budgets,
                             const std::int32_t* modes1, const std::int32_t* modes2) override;
  int GetStatus() override { return status; }
  int ResetDocument() override { return 0; }
  // A group "(#n" stands for the node of chart item n; without a chart there is none (-1).
  // Other groups go to TagToPositional.
  int GetNodeFeatures(const char* group, char* code, PrZbirka0* collection, int written_number, int type,
                      int lexeme_switch) override;

  PrZbirka0* collection;
  std::int32_t status = stage_ready;
};

// The Slovenian analysis, the one the front builds.
class PrAnalizaSL : public PrAnaliza1 {
 public:
  using PrAnaliza1::PrAnaliza1;
};
