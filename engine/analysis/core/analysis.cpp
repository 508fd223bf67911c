/*
 * Sets up the work areas and lemma codes of the sentence analysis, answers feature-code questions
 * about nodes, and runs the analysis over batches. The base constructor sizes the pools and reads
 * the collection; the Slovenian one then looks up its lemma entries in that same collection. Node
 * questions go through GetNodeFeatures, which replaces a chart reference by the text ChartNode
 * finds in the node pool. Two caching lookups sit in front of it and treat nodes containing '#'
 * separately, because their answers change with the chart.
 */
#include "engine/analysis/core/analysis.hpp"

#include <cstring>
#include <new>

#include "engine/analysis/scorer/scorer.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

constexpr const char* builtin_msd_strings[] = {"K----a", "Kv---a", "Kgmmir", "Kvzeir", "Kvzetr"};
constexpr const char* builtin_lemma_patterns[] = {"jaz+Zo*", "ti+Zo*",       "on+Zo*",
                                                  "biti+G*", "tisti (s)+Z*", "kateri (ns)+Z*"};
// The order is part of the interface: DisableReadingsOfLemma picks an entry by its index here, so
// 4 means "let".
constexpr const char* shared_lemma_patterns[] = {"oda+S*", "pravi+P*",  "dati+G*",   "kota+S*",
                                                 "let+S*", "letati+G*", "leteti+G*", "imeti+G*"};

// The entry of a lemma pattern; 0 (the collection's "not found") for an unknown lemma.
std::int32_t find_entry(PrZbirka0* collection, const char* pattern) {
  std::int32_t entry = 0, msd = 0;
  if (collection == nullptr || collection->FindEntry(pattern, &entry, &msd) != 0) return 0;
  return entry;
}

// Index 0 is a filler, since LanguageSwitch answers 0 for it without reading the table.
constexpr std::array<int, 20> language_switches{0, 1, 0, 0, 10, 4, 0, 0, 1, 0,
                                                0, 0, 1, 1, 1,  1, 1, 0, 0, 1};

}  // namespace

PrAnaliza1::PrAnaliza1(PrZbirka0* c) : collection(c) {
  language = collection != nullptr ? collection->language() : 0;
  for (LemmaMemory& m : memories) m.Init(collection, this);
  if (collection != nullptr) word_group_count = collection->WordGroups(&word_groups);
  if (collection != nullptr) {
    for (std::size_t i = 0; i < builtin_msds.size(); ++i)
      builtin_msds[i] = collection->MsdCode(builtin_msd_strings[i]);
  }
  // The first failed allocation skips the remaining areas, which stay empty. The constructor still
  // returns normally, so a caller has to read GetStatus before using the object.
  try {
    segments.resize(analysis::segment_capacity);
    candidate_cells.resize(analysis::candidate_cell_capacity);
    candidate_pool.resize(analysis::candidate_pool_size);
    phrase_records.resize(analysis::phrase_record_capacity);
    chart_items.resize(analysis::chart_item_capacity);
    candidates.resize(analysis::candidate_capacity);
    score_blocks.resize(analysis::score_block_size);
    node_pool.resize(analysis::node_pool_size);
    phrase_cells.resize(analysis::phrase_cell_capacity);
    scratch.resize(analysis::scratch_size);
    clause_results.resize(analysis::clause_result_capacity);
    // Only capacity is set aside here; the vector stays at size 0 until something fills it.
    ranking.reserve(analysis::ranking_reserve);
  } catch (const std::bad_alloc&) {
    status = -1;
  }
  lexical_weights.Read(collection);
  ResetPropertyCache();
}

// Defined here rather than in the header because destroying the scorer's unique_ptr needs the
// complete type, which the header only declares.
PrAnaliza1::~PrAnaliza1() = default;

int PrAnaliza1::ResetDocument() {
  for (LemmaMemory& m : memories) m.Forget();
  return 0;
}

int PrAnaliza1::GetNodeFeatures(const char* node, char* code, PrZbirka0* c, int written_number,
                                int type, int lexeme_switch) {
  // A chart reference "(" + marker + "#n" stands for the node of chart item n.
  if (node != nullptr && node[0] == '(' && node[1] != '\0' && node[2] == '#') {
    // "(x#12)" gives n = 12. The loop takes another digit only while n is below 100000000, so n
    // ends at 999999999 at most and cannot overflow an int. Without digits n stays 0 and the node
    // is refused.
    int n = 0;
    for (const char* p = node + 3; *p >= '0' && *p <= '9' && n < 100000000; ++p)
      n = n * 10 + (*p - '0');
    const char* referenced = ChartNode(n);
    if (n == 0 || *referenced == '\0') return -1;
    node = referenced;
  }
  return TagToPositional(node, code, c, this, written_number, type, lexeme_switch);
}

bool PrAnaliza1::ChartNodeCode(std::string_view node, std::array<char, 16>& code) {
  // A node's code depends on its text and on the chart items it refers to ("#" n).
  const bool refers = node.find('#') != std::string_view::npos;
  // Answers for referring nodes are dropped lazily, on the first such question after the chart
  // version has moved. Answers for plain nodes are left alone.
  if (refers && node_codes_version != chart_version) {
    reference_node_codes.clear();
    node_codes_version = chart_version;
  }
  node_code_map& codes = refers ? reference_node_codes : node_codes;
  // The lookup hashes the view directly; a string is built only on a miss, where GetNodeFeatures
  // needs a terminated text.
  auto found = codes.find(node);
  if (found == codes.end()) {
    node_code entry;
    const std::string text(node);
    // Failures are stored too, so a node without a code is not worked out again while its entry
    // lasts.
    entry.found = GetNodeFeatures(text.c_str(), entry.code.data(), collection, 0, 0, 0) >= 0;
    found = codes.emplace(text, entry).first;
  }
  code = found->second.code;
  return found->second.found;
}

std::array<char, 20> PrAnaliza1::EvaluationNodeCode(const char* node) {
  std::array<char, 20> code;
  code.fill('-');
  const std::string_view text(node != nullptr ? node : "");
  // A chart reference reads the chart, which the search keeps changing.
  const bool refers = text.find('#') != std::string_view::npos;
  if (!refers) {
    const auto found = evaluation_node_codes.find(text);
    if (found != evaluation_node_codes.end()) return found->second;
  }
  // The result is ignored on purpose of the fill above: a chart reference that cannot be resolved
  // returns before writing, and the caller gets 20 dashes.
  GetNodeFeatures(node, code.data(), collection, 0, 0, -1);
  if (!refers) evaluation_node_codes.emplace(text, code);
  return code;
}

const char* PrAnaliza1::ChartNode(int n) const {
  // Item 0 and offset 0 both mean "no node", so callers get an empty string instead of null. A
  // pointer into the pool holds only until the pool is reallocated.
  if (n <= 0 || n >= chart_item_count || static_cast<std::size_t>(n) >= chart_items.size())
    return "";
  const int offset = chart_items[static_cast<std::size_t>(n)].nodeOffset;
  if (offset <= 0 || static_cast<std::size_t>(offset) >= node_pool.size()) return "";
  return node_pool.data() + offset;
}

PrStageResult PrAnaliza1::AnalyseBatch(std::int32_t count, const char* const* texts,
                                       PrPodatkiBesedila* const* inputs,
                                       PrPodatkiBesedila* const* outputs,
                                       const std::int32_t* limits, const std::int32_t* levels,
                                       const std::int32_t* modes) {
  vantil::progress<unsigned long>* progress =
      collection != nullptr ? collection->progress() : nullptr;
  const PrStageResult r =
      run_stage_batch(progress, count, stage_result::analysis_cancelled, [&](std::size_t i) {
        // The progress object read before the batch is set again ahead of each input and once
        // after the last, so a change made during one input does not carry over.
        if (collection != nullptr) collection->SetProgress(progress);
        return Analyse(batch_arg<const char*>(texts, i, nullptr),
                       batch_arg<PrPodatkiBesedila*>(inputs, i, nullptr),
                       batch_arg<PrPodatkiBesedila*>(outputs, i, nullptr),
                       batch_arg<std::int32_t>(limits, i, -1),
                       batch_arg<std::int32_t>(levels, i, 0), batch_arg<std::int32_t>(modes, i, 0));
      });
  if (collection != nullptr) collection->SetProgress(progress);
  return r;
}

void PrAnaliza1::SetSentence(const char* block_text, PrPodatkiBesedila* block_input, int start,
                             int length) {
  // Only the pointers are kept, so the text and the input must outlive their use by the reading
  // operations. The range is stored unchecked.
  text = block_text;
  input = block_input;
  sentence_start = start;
  sentence_length = length;
}

// The base constructor has already stored the collection when these lookups run. A lemma it lacks,
// or a null collection, leaves code 0.
PrAnalizaSL::PrAnalizaSL(PrZbirka0* c) : PrAnaliza1(c) {
  for (std::size_t i = 0; i < builtin_lemmas.size(); ++i)
    builtin_lemmas[i] = find_entry(collection, builtin_lemma_patterns[i]);
  // Entry codes belong to one collection: the object's own rules use its own.
  for (std::size_t i = 0; i < shared_lemma_codes.size(); ++i) {
    shared_lemma_codes[i] = find_entry(collection, shared_lemma_patterns[i]);
  }
}

int PrAnalizaSL::LanguageSwitch(int k) {
  // Valid switches are 1 to 19: 4 answers 10 and 5 answers 4, while 0, 20 and negative numbers
  // answer 0.
  return k >= 1 && k < static_cast<int>(language_switches.size())
             ? language_switches[static_cast<std::size_t>(k)]
             : 0;
}
