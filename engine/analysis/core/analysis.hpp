#pragma once
// The sentence-analysis stage of a worker slot. The check pipeline hands it one tagged block
// at a time; it works through the block sentence by sentence, switches readings off that
// fixed rules exclude, cuts sentences into segments and writes, per segment, its analysis
// string and the readings that survive into the output text data.
//
// The object owns every work area the analysis needs, sized once, so that analysing a block
// allocates almost nothing. Its operations are spread over the stage folders: the driver,
// the reading operations and the memories here, the rules in engine/analysis/rules, the
// segment analysis in engine/analysis/assembly, the scorer in engine/analysis/scorer.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/analysis/core/clause_result.hpp"
#include "engine/analysis/core/lemma_memory.hpp"
#include "engine/analysis/core/property_cache.hpp"
#include "engine/analysis/core/work_areas.hpp"
#include "engine/analysis/phrases/chart.hpp"
#include "engine/analysis/phrases/group_index.hpp"
#include "engine/analysis/phrases/phrase_records.hpp"
#include "engine/analysis/rules/lexical_weights.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/stage.hpp"
#include "vantil/zero_pages.hpp"

class PrZbirka0;
class PrPodatkiBesedila;
struct PrReading;
struct PrWordGroup;
class PrAnalizaOcenjevalnik;

class PrAnaliza : public RSgml, public PrNodeFeatures {
 public:
  // The stage operation on one block: `input` is the tagged block (its readings are
  // switched off and on again in place), `output` gets the sentences, segments, surviving
  // readings and analysis strings. `sentence_limit` -1 for none; `level` and `mode` are 0
  // from the engine frame. 0, -1 (out of memory in the output) or 0xe00001 (cancelled).
  virtual PrStageResult Analyse(const char* text, PrPodatkiBesedila* input,
                                PrPodatkiBesedila* output, std::int32_t sentence_limit,
                                std::int32_t level, std::int32_t mode) = 0;
  // Analyse over `count` inputs, one element of each array per input; a null array gives -1
  // for the limit and 0 or null otherwise.
  virtual PrStageResult AnalyseBatch(std::int32_t count, const char* const* texts,
                                     PrPodatkiBesedila* const* inputs,
                                     PrPodatkiBesedila* const* outputs, const std::int32_t* limits,
                                     const std::int32_t* levels, const std::int32_t* modes) = 0;
  virtual int GetStatus() = 0;
  // Forgets what was remembered from earlier texts of a document. 0.
  virtual int ResetDocument() = 0;
};

namespace clauses {
class borrowed_item_zero;
}

class PrAnaliza1 : public PrAnaliza {
 public:
  // Over the collection of the same worker slot (borrowed). A work area that cannot be
  // allocated leaves the status at -1.
  explicit PrAnaliza1(PrZbirka0* collection);
  PrAnaliza1(const PrAnaliza1&) = delete;
  PrAnaliza1& operator=(const PrAnaliza1&) = delete;
  ~PrAnaliza1() override;

  PrStageResult Analyse(const char* text, PrPodatkiBesedila* input, PrPodatkiBesedila* output,
                        std::int32_t sentence_limit, std::int32_t level,
                        std::int32_t mode) override;
  PrStageResult AnalyseBatch(std::int32_t count, const char* const* texts,
                             PrPodatkiBesedila* const* inputs, PrPodatkiBesedila* const* outputs,
                             const std::int32_t* limits, const std::int32_t* levels,
                             const std::int32_t* modes) override;
  int GetStatus() override { return status; }
  int ResetDocument() override;
  // A chart reference "(" + marker + "#n" stands for the node of chart item n (-1 while there
  // is no chart, or for item 0 or a reference without digits); other nodes go to
  // TagToPositional.
  int GetNodeFeatures(const char* node, char* code, PrZbirka0* collection, int written_number,
                      int type, int lexeme_switch) override;

  // Hooks of the Slovenian analysis; these defaults change nothing and answer 0.
  virtual int ApplySentenceRules() { return 0; }
  virtual int ApplyDateRules(int /*position*/) { return 0; }
  virtual int ApplyNumeralRules(int /*position*/) { return 0; }
  virtual int AddVerbFormDescriptors(int /*segment*/) { return 0; }
  virtual int ApplyHomographRules() { return 0; }
  virtual int LanguageSwitch(int /*k*/) { return 0; }

  // Reading operations on the current sentence (positions count from its first token).
  //
  // Whether the token equals `word` (entity-encoded): "!" asks for exact case, "#" for a
  // leading digit, anything else is compared without regard to case; with `literal` the
  // word is taken whole and exactly.
  // The rules ask with literals: the inline forms let their lengths be known when compiling.
  bool TokenIs(int position, std::string_view word, bool literal = false) const;
  [[gnu::always_inline]] bool TokenIs(int position, const char* word, bool literal = false) const {
    return word != nullptr && TokenIs(position, std::string_view(word), literal);
  }
  // The same for a token of the block by its index (rules that look past the sentence end).
  bool BlockTokenIs(int block_token, std::string_view word, bool literal = false) const;
  [[gnu::always_inline]] bool BlockTokenIs(int block_token, const char* word,
                                           bool literal = false) const {
    return word != nullptr && BlockTokenIs(block_token, std::string_view(word), literal);
  }
  // Switches reading b (relative to the token's first) off, unless it is the token's last
  // active reading.
  void DisableReading(int position, int b);
  void DisableBlockReading(int block_token, int b);
  // Switches off every active reading of the token with this MSD; may leave none.
  void DisableReadingsByMsd(int position, const char* msd);
  // The readings of the token at a sentence position in the input; empty outside the sentence.
  std::span<PrReading> ReadingsAt(int position) const;
  // The readings of a token of the block by its index; empty outside the block.
  std::span<PrReading> BlockReadings(int block_token) const;
  // Unifies feature code A (changed in place) with B over `length` positions; false when
  // they disagree.
  static bool UnifyFeatures(char* a, const char* b, int length);
  // The lexeme properties of a lexicon code, cached per segment.
  const lexeme_properties& LexiconProperties(std::uint32_t code) {
    return properties.Lookup(code, collection);
  }
  void ResetPropertyCache() { properties.Reset(); }
  // The weight of the first row of the lexical weight list that applies to a reading of the
  // entry with this MSD code; 0 when none does.
  std::int64_t LexicalWeight(std::int32_t entry, lxt::msd_code msd) const;

  // Sets the block and the sentence the reading operations work on (the sentence loop does
  // this itself; rules and tests call it directly).
  void SetSentence(const char* block_text, PrPodatkiBesedila* block_input, int start, int length);

  // Steps of the sentence loop that later stages fill: the first pre-pass, the clause
  // boundaries (they fill the segment table), the segment analysis of the whole sentence and
  // the segment rules of segment s.
  void MarkSpecialTokens();
  void FindClauseBoundaries();
  void AnalyseSegment();
  void ApplySegmentRules(int segment);

  // Steps of the segment analysis: whether the sentence is Slovene, and the partial
  // analyses from the chart for the segments left without an analysis.
  analysis::language_evidence TestForeignSentence();
  void WritePartialAnalyses();

  // Phrase records of the current sentence (engine/analysis/phrases). BuildPhraseRecords
  // matches every word group at every position from `start` to before `end`, fills the
  // descriptor's first-record table and orders each position's records; MatchWordGroup is
  // its recursive step over the readings of one group word.
  void BuildPhraseRecords(int start, int end);
  void MatchWordGroup(int position, int group, int word, const analysis::group_bindings& bindings,
                      int start, int same_lemma_count);

  // The phrase search from start position `a` at position `p`: extends `c` by the records
  // and chart items of p (its score is changed and restored on the way). `b` asks for a
  // preposition first; `n` >= 0 tries again only the chart items from n on.
  void SearchPhrases(int a, int p, analysis::Constituent& c, int b, int n);
  // Stores a finished constituent as a chart item (with its variants). 0; 1 at a same-span
  // limit; -1 when an area cannot grow. `candidates` lists the candidates whose cells make
  // the item's choices (empty: the choice table's).
  int CompletePhrase(int start, int end, const analysis::Constituent& c, int record,
                     std::span<const int> candidates, int b, int mark);
  // Extends `c` by phrase record `phrase`: 1 when it fits, 0 when not.
  int BuildPhraseNode(int phrase, analysis::Constituent& c);
  // Attaches chart item `item` (0: the alternatives group in item 0) to `c` at the position
  // `q` after it.
  void AttachChartItem(int q, analysis::Constituent& c, int item, int record, int a, int b, int k);
  // The word part of a node for word `word` of record `record` (-1 all words); see the
  // writer. 0, or -1 when `capacity` is too small.
  int WriteWords(int record, char* out, std::int64_t* score, int* position, int capacity, int mode,
                 int word, int end_record, int list_kind, int extra_record, std::uint8_t* facts);
  // Switches off the readings of chart item `item`'s tokens that its records do not use.
  void KeepUsedReadings(int item);
  // Clause combination from `start` (combines chart items and phrase records into clauses).
  void CombineClauses(int start, int position, ClauseCandidate* candidate);
  // Runs combination from `start` with a cleared candidate in `state` and entry mode `entry`
  // whose text and frame areas are the segment descriptor's.
  void CombineClausesFrom(int start, int state, int entry);
  // Collects what combination reads of the stretch from `start` (clause_start_facts) and the
  // GDE and verb marks of the segments.
  void PrepareClauseStart(int start);
  // Extends a candidate by phrase record `record`: 1 accepted, 0 rejected.
  int AttachPhrase(int record, ClauseCandidate* candidate);
  // The items of one start position by the phrase record in their first cell: combination
  // asks for one record's items many times over, and most items there start with another.
  struct record_items {
    std::uint64_t version = 0;  // chart_version when built; 0 for never
    int first = 0;              // first_item and chart_item_count when built
    int count = 0;
    std::vector<std::pair<int, int>> by_record;  // (record, item), ascending
    std::vector<int> any_record;                 // IGR items without a record, ascending
    // (leader item, group text) as lent; a deque, so that a text stays put while it is lent
    std::deque<std::pair<int, std::string>> groups;
  };
  // The chart phase of combination at `position`: attaches the usable chart items that begin
  // with phrase record `record` (a group of interchangeable items through chart item 0).
  void AttachChartItems(int start, int position, ClauseCandidate& c, int record,
                        clauses::borrowed_item_zero& item_zero);
  bool ItemTaken(int item, const ClauseCandidate& c, int record) const;
  // The phrase record in an item's first cell, -1 for none.
  int FirstCellRecord(const analysis::ChartItem& it) const;
  // The index of the items starting at `position` as the chart now stands.
  const record_items& ItemsByRecord(int position);
  // Step 3 of combination: types the open construction as an embedded clause ending at
  // `position` and files it as a chart constituent; false ends the call.
  bool CloseConstruction(int start, int position, const ClauseCandidate& c);
  // Types a copy of `child` as an embedded clause that ends at `position`.
  int TypeEmbeddedClause(int position, ClauseCandidate& child);
  // Combination's continuation of the context clause `k` (pending bit 0): the carried subject
  // and predicate, then the search from `position`.
  void ContinueContextClause(int start, int position, ClauseCandidate& c, const ClauseContext& k);
  // Appends the first node of a context clause's text with its word references as "[/]".
  bool AppendContextNode(ClauseCandidate& c, const char* text);
  void TakeContextPredicate(ClauseCandidate& c, const ClauseContext& k);
  // Binds the valency frame of phrase record `record` (verbal reading `reading`) to the
  // candidate: 0 bound, 1 a conflict, -1 the governor slot is taken or the frame unusable.
  int BindFrame(int reading, ClauseCandidate* candidate, int record, int participle);
  // Prepares the clause result slot at the current count for a clause from the part's start
  // to `end`; `embedded` marks a construction being closed.
  void PrepareClauseResult(const ClauseCandidate& candidate, int end, bool embedded);
  // The node string of chart item n ("" when it has none or does not exist).
  const char* ChartNode(int n) const;
  // GetNodeFeatures of `node` with written number, type and lexeme switch 0 into `code`;
  // false when it has none. The clause search asks for the same nodes many times over, so
  // the answers are kept until the segment's chart is cleared, or, for a node that refers to
  // chart items, until the chart changes.
  bool ChartNodeCode(std::string_view node, std::array<char, 16>& code);
  // The code GetNodeFeatures writes with lexeme switch -1 over 20 letters set to '-'. The
  // clause evaluation reads the same nodes over and over: the codes of nodes that refer to no
  // chart item are kept until the segment's chart is cleared.
  std::array<char, 20> EvaluationNodeCode(const char* node);

  // Candidates of the segment analysis (engine/analysis/assembly).
  //
  // Moves the clause results into the candidate area, best score first, with this origin
  // value; the caller sets the clause-result count back to 0.
  void CollectClauseCandidates(int origin);
  // Clause combination once more over the segment that starts at the descriptor's start,
  // its clause results collected as candidates with `origin`. `pass` (1 or 2) is the entry
  // mode; `segment` negative for none; `kind` 0 plain, 1 continuing the clause `record`
  // describes, 2 taking only its link; `selector` above 1 marks a segment that opens the
  // sentence after one with flag bit 4; `flag` asks for a "g" conjunction kind.
  void AnalyseSubClauses(int pass, int segment, int kind, int selector, bool flag,
                         const ClauseContext* record, int origin);
  // Groups the new clause candidates first..end-1 by how they end and link, reruns the pass
  // on the segment after each group with the group's conjunction record, and goes on with
  // the candidates the reruns add. `flag` 1 after a first pass, 0 after a second.
  void GroupSubClauses(int first, int end, int flag);
  int grouping_counter = 0;  // groups made in the sentence; a group's marker is its count
  // Sorts the candidates (CompareCandidates), chooses the best chain of them over the
  // sentence, lists up to nine alternatives of a one-candidate chain and writes the chain
  // string "(i,j)" as the output sentence's analysis string. Without a chain `chain.best`
  // stays no_chain and the elements are the longest candidates segment by segment.
  void RankCandidates(analysis::candidate_chain& chain);
  // Turns the new candidates first..end-1 that can stand side by side into coordination
  // constituents stored as chart items. 0.
  int CoordinateCandidates(int first, int end);
  // 1 when candidate `candidate` can be an element of coordination kind `kind` (0..9), else
  // 0; `letter` is the kind letter the elements share (0 none), `continuation` 1 for a later
  // element.
  int TestCoordinationKind(int candidate, int kind, char& letter, int continuation);
  // The subject's gender, number and person letters of a candidate's clause (0 when not
  // found).
  analysis::subject_letters ReadSubjectLetters(int candidate) const;
  // Extends coordination `c` of kind `kind` whose elements are list[0..n-1] by candidates
  // that start where the last one ends, and completes every coordination found.
  void CompleteCoordination(int count, int kind, char letter, analysis::Constituent& c,
                            std::array<int, 5>& list, int n, int joint_mode, int joint_value);
  // Turns the ranked chain into the analysis strings of the segments: numbers the chain's
  // candidates and those they refer to, writes per group of segments its alternatives as
  // "*(-POV:" ... "&(-POV:" ..., chooses readings and lexicon codes and lets the recent-lemma
  // memories learn and fill. The whole string stays within `capacity` bytes. 0 done; -1 on
  // cancel, a refused string, or a lexicon-code group naming a token outside the sentence.
  int AssembleSentence(analysis::assembly_pass pass, const analysis::candidate_chain& chain,
                       std::size_t capacity = analysis::assembly_buffer_size);
  // Gives candidate `r` (sorted index) the group number `counter` (which grows) and the
  // assembly letters, and numbers the candidates its "@" lists refer to; a reference back
  // to a candidate being numbered is not followed.
  void NumberCandidate(int r, int& counter, char letter1, char letter2);
  // Appends a cell to the candidate cell pool, growing it by 100,000 up to 2,000,000 cells;
  // false when it has no room.
  bool AddCandidateCell(std::int16_t cell);
  // The analysis string of a candidate in the candidate string pool.
  const char* CandidateString(const analysis::Candidate& c) const {
    return candidate_pool.data() + c.stringOffset;
  }
  char* CandidateString(analysis::Candidate& c) { return candidate_pool.data() + c.stringOffset; }

  // Clause typing (engine/analysis/clauses). TypeClause decides the kind of a clause that
  // combination finished and answers the evaluation's result (> 0 filed as a clause result,
  // 0 rejected; it may set `clause_search.typeRejected`); the generic form tries the
  // sentence-level rules, then the fallback templates.
  virtual int TypeClause(ClauseCandidate* candidate);
  int TypeSentenceClause(ClauseCandidate* candidate);
  int TypeClauseFallback(ClauseCandidate* candidate);
  // Completes the 22-letter type node, rewrites the clause string into the current clause
  // result and has it scored: 0 rejected, 1 scored without a verb frame, 2 with one.
  int EvaluateClause(ClauseCandidate* candidate, char* type_node, int force);
  // 1 when the string (chart references followed) holds a listed lexicon code or an "i"
  // particle, 2 for the one code listed apart, 0 otherwise; memoised per chart item.
  int HasListedEntry(const char* s);
  // Whether argument node p fits item k of the frame: 1 fits, 0 contradicts, 2 says nothing.
  int MatchFrameElement(const char* p, const PrFrame& frame, int k);
  // Marks, for every word the string refers to, the multi-word readings of its phrase record.
  void MarkReferencedReadings(const char* s);
  // Feature letters of a node, a chart reference resolved to its item's node first.
  void ChartNodeFeatures(const char* node, char* features, PrZbirka0* collection, int mode);
  // Set when a predicate finds no frame item of its kind; combination clears and reads it.
  int frame_miss = 0;
  // Record tests of the phrase builders: the last position from `first` to the segment's end
  // where a record of category c1 (or c2, c3 when non-zero) starts whose frame has a slot of
  // `slot_category` (0 when none); whether a node string holds "(-IMPx", also behind its
  // chart references (1, 0, or -1 for a malformed reference); and whether a one-word bracket
  // phrase stands around a lower-case aside (1) or not (0).
  int LastFramePosition(int first, int slot_category, int c1, int c2, int c3) const;
  int ContainsImpx(const char* text) const;
  int CheckBracketAside(int phrase);

  // The members the stage folders share.
  PrZbirka0* collection;
  std::int32_t status = stage_ready;
  int language = 0;
  const char* text = nullptr;
  PrPodatkiBesedila* input = nullptr;
  PrPodatkiBesedila* output = nullptr;
  int input_sentence = 0;
  int output_sentence = 0;
  int sentence_start = 0;
  int sentence_length = 0;
  std::uint8_t sentence_flags = 0;

  vantil::zero_page_vector<analysis::segment_record> segments;
  int segment_count = 0;
  vantil::zero_page_vector<analysis::PhraseRecord> phrase_records;
  int phrase_record_count = 0;
  int chart_item_count = 1;
  vantil::zero_page_vector<char> node_pool;
  int node_pool_used = analysis::node_pool_first_free;
  vantil::zero_page_vector<std::int16_t> phrase_cells;
  int phrase_cells_used = 1;
  vantil::zero_page_vector<char> scratch;
  vantil::zero_page_vector<std::int16_t> candidate_cells;
  int candidate_cells_used = 0;
  vantil::zero_page_vector<char> candidate_pool;
  int candidate_pool_used = 0;
  std::vector<int> ranking;  // per position below 2000, the first sorted candidate there

  const PrWordGroup* word_groups = nullptr;
  int word_group_count = 0;
  // The groups filed by what their first word asks, and the ones that may start at the
  // position being matched.
  analysis::word_group_index group_index;
  std::vector<int> group_candidates;
  analysis::segment_descriptor segment_desc;

  // The chart of the sentence under segment analysis and the counters of its search.
  vantil::zero_page_vector<analysis::ChartItem> chart_items;
  std::array<std::int32_t, analysis::segment_descriptor::positions> first_item{};
  // Bumped by every change to the chart's items or their cells: what was read off the chart
  // before is stale.
  std::uint64_t chart_version = 1;
  std::vector<record_items> items_by_record;  // per position, made on first use
  struct node_code {
    bool found = false;
    std::array<char, 16> code{};
  };
  struct text_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using node_code_map = std::unordered_map<std::string, node_code, text_hash, std::equal_to<>>;
  // ChartNodeCode's answers by node text: of nodes without chart references for the chart of
  // the segment under analysis, of the others for the chart of version node_codes_version.
  node_code_map node_codes;
  node_code_map reference_node_codes;
  std::unordered_map<std::string, std::array<char, 20>, text_hash, std::equal_to<>>
      evaluation_node_codes;
  std::uint64_t node_codes_version = 0;
  vantil::zero_page_vector<std::uint8_t> score_blocks;
  int score_blocks_used = 0;
  int chart_item_high_water = 0;
  int overflow = 0;         // a node string or pool passed its limit
  int phrase_overflow = 0;  // the phrase work was cut short
  int search_steps = 0;
  int search_steps_max = 0;
  int phrase_counter = 0;
  int phrase_score_count = 0;
  int clause_score_count = 0;
  int clause_result_count = 0;
  vantil::zero_page_vector<analysis::ClauseResult> clause_results;  // 1501 records
  int stored_result_count = 0;
  int stored_clause_count = 0;
  int combine_steps = 0;
  int combine_calls = 0;
  int clause_start = 0;
  int subclause_segment = 200;
  vantil::zero_page_vector<analysis::Candidate> candidates;
  int candidate_count = 0;
  // Totals since construction, for measurements.
  long long phrase_records_made = 0;
  long long chart_items_made = 0;
  std::array<int, 6> high_water{};  // indexed by the analysis::high_water_* constants
  int cancelled = 0;                // set by the segment analysis when asked to cancel
  // Whether the analysis is to stop: the cancel flag, or the progress object asks (which sets
  // the flag).
  bool CancelTest();
  analysis::clause_search_state clause_search;
  analysis::clause_start_context clause_start_facts;
  std::vector<char> evaluation_buffer;  // the subject check's copy of a clause, kept for reuse

  std::array<lxt::msd_code, 5> builtin_msds{};   // "K----a", "Kv---a", "Kgmmir", "Kvzeir", "Kvzetr"
  std::array<std::int32_t, 6> builtin_lemmas{};  // jaz, ti, on, biti, tisti (s), kateri (ns)
  std::array<char, 2> default_genders{'s', 'm'};
  int disabled_readings = 0;
  analysis::lexical_weight_list lexical_weights;  // resolved at construction
  std::array<LemmaMemory, 2> memories;            // outside and inside quoted stretches
  std::unique_ptr<PrAnalizaOcenjevalnik> scorer;
  int mode = 0;
  property_cache properties;

 private:
  int AnalyseSentences(const char* text, PrPodatkiBesedila* input, PrPodatkiBesedila* output,
                       int sentence_limit, int level);
  bool CancelRequested() const;
  void CopySegmentReadings(int segment);
  void CompleteElidedSubjects();
  void CloseOutputSentence(int o);
  void CompletePhraseRecord(int position, const PrWordGroup& group, int words,
                            const analysis::group_bindings& bindings, int start,
                            int same_lemma_count);
  bool MergePrepositionRecord(const analysis::PhraseRecord& record);
  bool ExtendByChartItems(int a, int p, analysis::Constituent& c, int record, int b, int n);
  void ExtendByRecord(int a, int p, const analysis::Constituent& c, int record, int b,
                      analysis::Constituent& w);
  static bool ChartItemUsable(const analysis::ChartItem& item, const analysis::Constituent& c,
                              const analysis::PhraseRecord& record);
  bool ChartItemsEquivalent(const analysis::ChartItem& m, const analysis::ChartItem& k,
                            const analysis::Constituent& c, bool earlier) const;
  // Whether C's wrapped forms leave C itself to be stored.
  bool ApplyWrappers(int start, int end, const analysis::Constituent& c, int record,
                     std::span<const int> candidates, int b, int mark);
  int StoreChartItem(int start, int end, const analysis::Constituent& c, int record,
                     std::span<const int> candidates, int mark);
  int ElementCount(int start, int end, int cell_offset) const;
  void MergeComparisonSegments();
  void RemoveLongPhraseInsides();
  void AddFallbackCandidate(int p);
  void NumberCandidateWalk(int r, int& counter, char letter1, char letter2,
                           analysis::numbering_walk& walk);
  // The "/(-STC:" part of chart item b; false when an expansion or the word writer fails.
  bool PartialAnalysisPart(int b, std::string& part);
  int ContainsImpxAt(const char* text, int depth) const;
  bool GrowNodePool(std::size_t needed);
};

// The order of the candidate sort: the larger start first, then the earlier created.
bool CompareCandidates(const analysis::Candidate& a, const analysis::Candidate& b);
// Whether two 12-letter agreement codes may belong to coordinated clauses: 0 when gender sets
// share no bit or set number or person letters differ, else 1.
int CompareCoordinationTexts(const char* a, const char* b);

// The Slovenian analysis, the one the front builds.
class PrAnalizaSL : public PrAnaliza1 {
 public:
  // Also resolves the lemma codes the rules compare with (once per process for the shared
  // ones).
  explicit PrAnalizaSL(PrZbirka0* collection);

  int ApplySentenceRules() override;
  int ApplyDateRules(int position) override;
  int ApplyNumeralRules(int position) override;
  int AddVerbFormDescriptors(int segment) override;
  int ApplyHomographRules() override;
  int LanguageSwitch(int k) override;
  int TypeClause(ClauseCandidate* candidate) override;

  // Switches off every active reading of the token whose entry is shared lemma k (0..7:
  // oda, pravi, dati, kota, let, letati, leteti, imeti); may leave none. A lemma the
  // collection does not know matches nothing.
  void DisableReadingsOfLemma(int position, int k);

  // The entries of the shared lemmas in this object's collection (0 for one it lacks).
  std::array<std::int32_t, 8> shared_lemma_codes{};
};
