// Fuzz target of the parse rules: the input, after a '*', stands as the analysis string of
// every segment of a small checked block (its words, readings and lexicon are those of the
// core data), so that the parse-rules pass and every family behind it read it. Beyond the
// sanitizers it asks that every finding lies on tokens of the block and that checking the
// same input again gives the same findings.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/frame/index.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/orthography/checker/checker.hpp"
#include "engine/pipeline/front.hpp"
#include "engine/pipeline/fuzz_support.hpp"
#include "tools/check/check_tool.hpp"

namespace {

using engine_fuzz::require;

// Enough for analyses of a few kilobytes, as segments have.
constexpr std::size_t analysis_limit = 6000;

// Words for the rules to read: negation, a relative clause, a date, numbers, conjunctions.
constexpr char16_t block_text[] =
    u"Knjiga, ki sem ga prebral, je dobra. Ne sem bil doma in, ko je prišel, sem odšel. "
    u"Rojen je bil 18. februarja 1981, dolg je 2,5 metrov in kupil sem dve vrata.";

class FuzzChecker final : public PrPravopisnikSL {
 public:
  FuzzChecker(PrZbirka0* c, std::string analysis)
      : PrPravopisnikSL(c), analysis_(std::move(analysis)) {}

  PrStageResult Check(const char* text, PrPodatkiBesedila* analysed, PrNapakeBesedila* errors,
                      PrPodatkiBesedila* tagged, const char* ai_text, PrRezalnik* tokenizer,
                      PrOznacevalnik* tagger) override {
    using D = PrPodatkiBesedila;
    const int offset = analysed->AddString(analysis_.c_str());
    for (int g = 0; g < analysed->sentence_count; ++g) {
      analysed->sentence(D::sentence_analysis)[at(g)] = offset;
      // Link codes 0 to 9 in turn, for the segment-join rules.
      analysed->sentence_flags()[at(g)] = static_cast<std::uint8_t>(g % 10);
    }
    return PrPravopisnikSL::Check(text, analysed, errors, tagged, ai_text, tokenizer, tagger);
  }

 private:
  std::string analysis_;
};

lxt::check_result check(lxt::gram_checker& checker, const std::string& analysis) {
  engine_fuzz::start_all_kinds(checker);
  auto own = std::make_unique<FuzzChecker>(checker.collection(0), analysis);
  own->status = stage_ready;
  own->SetUpSlovenian(checker.settings);
  checker.checkers[0] = std::move(own);
  return check_tool::check_document(checker, block_text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return engine_fuzz::initialize_on_core_data(); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  lxt::gram_checker* checker = engine_fuzz::core_data_checker();
  if (checker == nullptr) return 0;
  std::string analysis = "*";
  analysis.append(reinterpret_cast<const char*>(bytes), std::min(size, analysis_limit));
  // The pool keeps zero-terminated strings: a 0 ends the analysis there.
  analysis.resize(std::min(analysis.size(), analysis.find('\0')));

  const lxt::check_result first = check(*checker, analysis);
  for (const auto& e : first.errors) {
    require(e.first_token < e.end_token && e.end_token <= first.tokens.size(),
            "a finding lies on tokens of the block");
  }
  require(check(*checker, analysis) == first, "a second check gives the same result");
  return 0;
}
