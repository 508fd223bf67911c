#pragma once
// The scorer of candidate analyses. The analysis object makes one for every block it
// analyses and deletes it afterwards; it scores phrase and clause strings with signed 64-bit
// integer scores, higher being better. It keeps one table of word entries, links, candidate
// lexicon codes and their scores per scored string; what a constituent learnt is handed back
// to the caller as a byte block.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class PrAnaliza1;
class PrZbirka0;
struct ClauseCandidate;
namespace analysis {
struct ClauseResult;
}

class PrAnalizaOcenjevalnik {
 public:
  static constexpr int entry_capacity = 80;
  static constexpr int link_capacity = 100;
  static constexpr int code_capacity = 2500;
  static constexpr int code_score_capacity = 40;
  static constexpr int group_capacity = 10;
  static constexpr int group_member_capacity = 120;
  static constexpr int pair_growth = 50;
  static constexpr int slot_codes = 150;
  static constexpr int argument_positions = 10;
  static constexpr int clause_buffer_size = 50000;
  // Budgets per segment.
  static constexpr int clause_score_limit = 100000;
  static constexpr std::int64_t clause_score_clamp = 1000000000;
  // A block names its values by one byte.
  static constexpr int block_value_limit = 255;

  struct word_entry {
    const char* position = nullptr;  // first code of the code list in the current string
    int firstCode = 0;
    int codeCount = 0;
    std::uint32_t chosen = 0;
    const char* owner = nullptr;
    const char* demand = nullptr;
    std::uint8_t property = 0;
    std::uint8_t changed = 0;
    std::uint8_t state = 0;
    int chartItem = 0;
    int alternativeSet = 0;
    std::uint8_t walker = 0;
  };
  struct link {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    std::uint8_t kind = 0;
    std::uint8_t weight = 0;
  };
  struct code_score {
    std::uint32_t code = 0;
    std::int64_t value = 0;
  };
  struct pair_record {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::int64_t value = 0;
    std::uint8_t kind = 0;
    std::int16_t tag = 0;
  };
  struct group {
    int firstMember = 0;
    int memberCount = 0;
    std::int64_t value = 0;
    int flag = 0;
    std::array<int, 31> memberValues{};
  };

  // A block read back: its code scores, pair records and groups with their values.
  struct block_view {
    struct score {
      std::uint32_t code;
      std::int64_t value;
    };
    struct pair {
      std::uint32_t first;
      std::uint32_t second;
      std::int64_t value;
      std::uint8_t kind;
    };
    struct group {
      std::int64_t value;
      int firstMember;
      std::vector<std::uint32_t> members;
    };
    std::vector<score> scores;
    std::vector<pair> pairs;
    std::vector<group> groups;
  };
  // Reads a block; false (and nothing read) when it is cut short or names a missing value.
  static bool ReadBlock(const std::vector<std::uint8_t>& bytes, block_view& out);

  explicit PrAnalizaOcenjevalnik(PrAnaliza1* analysis);
  PrAnalizaOcenjevalnik(const PrAnalizaOcenjevalnik&) = delete;
  PrAnalizaOcenjevalnik& operator=(const PrAnalizaOcenjevalnik&) = delete;
  virtual ~PrAnalizaOcenjevalnik();

  PrAnaliza1* analysis() const { return analysis_; }

  // Clears every table of the string scored last; blocks handed out are freed.
  void Reset();
  // The entry of the code list at `position` (the existing one when that position is
  // registered already): its index, or -1 when the entry or code table is full.
  int RegisterEntry(const char* position, int depth, const int* values1, const int* values2,
                    int flag, const char* data);
  // At most one positive and one negative value per code, the stronger kept.
  void AddCodeScore(std::uint32_t code, std::int64_t value);
  void AddPairScore(std::uint32_t first, std::uint32_t second, std::uint8_t kind,
                    std::int64_t value, std::int16_t tag);
  void FillValenceFlags(int slot, int mode);
  // The lexicon's relations of a code: kinds and their target codes, in the lexicon's order
  // (at most 300). Read once per code and kept: the lexicon does not change under the scorer.
  struct relation_list {
    std::vector<std::uint32_t> kinds, targets;
  };
  const relation_list& Relations(std::uint32_t code);

  // The score of a phrase node string (which code resolution may rewrite in place, within
  // the room the caller leaves after it). -1 when the budget is spent or the codes reject
  // the phrase. `block`/`block_length` receive the constituent's block (owned by the
  // scorer until the next call), `offset` the position of the slot-2 entry's codes.
  std::int64_t ScorePhrase(char* node, const std::uint8_t** block, std::uint32_t* block_length,
                           std::int16_t* offset, int finish);
  // The score of a clause or sentence string; see the clause paths. -1 on a spent budget or
  // a rejection; mode not 0 answers the clamped score.
  std::int64_t ScoreClause(const char* clause, std::int64_t* base_score, ClauseCandidate* candidate,
                           int store, int mode, int path, int punctuation);

  // The structural sum of a phrase string: lists of tokens, and node labels at the outer
  // levels.
  static std::int64_t StructuralSum(const char* s);
  // Serialises the code scores, pairs and flagged groups as owned block 0.
  void BuildBlock();

  // Copies `source` into `destination`, each chart reference "(" + marker + "#n..." replaced
  // by the node of the item it names; the running score takes the differences. -1 when the
  // result would reach 5000 characters.
  int ExpandChartReferences(std::string& destination, const char* source);

  // The passes. Each comes with its own rules; until then they change nothing.
  void CollectEntries(const char* s, int mode, int slot, char marker);
  void ScoreValence(const char* s);
  void ScoreCodes();
  // Records code `k` of entry `a` as its choice and spreads what it implies along the links.
  void FixEntryCode(int a, int k);
  // 0, or -1 when a chart reference would make the string reach 5000 bytes or names no item.
  int ResolveCodes(char* s, int finish);
  // Files the clause in the current clause result: 0 accepted, 1 refused, 2 it splits a
  // multi-word reading, 3 its score is too low.
  int AddClauseResult(const char* s, std::int64_t score, int store, ClauseCandidate* candidate,
                      int punctuation);
  // The value of a hexadecimal digit, -1 for another character. (A table: the entry
  // registration reads every code digit of every reading.)
  static int HexValue(char c) { return hex_values_[static_cast<unsigned char>(c)]; }
  // The type and punctuation score; rewrites the "w" letter of "-PDOw:" nodes to "p".
  std::int64_t ScorePunctuation(char* s, int segment, int flag);
  // What an impersonal "-PDOc" node at `t` (its marker) adds; `with_stv_ga` also counts
  // the "STVga" form.
  static std::int64_t ImpersonalBonus(const char* t, bool with_stv_ga);
  // Marks agreeing subject nodes, fills taking-over ones and lowers `score` for mismatches.
  int CheckSubject(char* s, ClauseCandidate* candidate, const char* type_text, std::int64_t* score,
                   int strict);
  // Whether the candidate's first frame names a subject that the second part of the clause
  // provides (read from the frame records clause combination points the candidate at).
  bool SubjectFromSecondPart(const ClauseCandidate* candidate) const;

  std::int64_t accumulator = 0;
  int entry_count = 0;
  std::vector<word_entry> entries;
  int link_count = 0;
  std::vector<link> links;
  int code_count = 0;
  std::vector<std::uint32_t> codes;
  std::vector<std::int64_t> code_scores;
  std::vector<std::int64_t> saved_code_scores;
  std::vector<code_score> code_score_table;
  int code_score_count = 0;
  std::vector<pair_record> pairs;
  int group_count = 0;
  std::vector<group> groups;
  std::vector<int> group_members;
  int group_member_fill = 0;
  std::vector<std::vector<std::uint8_t>> blocks;  // block 0: the string scored last
  std::array<int, 3> slot_entry{-1, -1, -1};
  std::array<std::array<std::uint8_t, argument_positions>, 2> argument_state{};
  std::array<std::array<const char*, argument_positions>, 2> argument_node{};
  std::vector<std::uint8_t> valence_flags;  // 2 slots x 150 codes x 10 positions
  // Byte 2 and values 2, 3 and 4 of each code's lexeme properties (the valence pass).
  std::vector<char> code_letters;
  std::vector<std::uint32_t> code_values2, code_values3, code_values4;
  std::string builtin_code_56;
  std::string builtin_code_55;

 private:
  static constexpr std::array<std::int8_t, 256> hex_values_ = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 10; ++i)
      values[static_cast<std::size_t>('0' + i)] = static_cast<std::int8_t>(i);
    for (int i = 0; i < 6; ++i) {
      values[static_cast<std::size_t>('a' + i)] = static_cast<std::int8_t>(10 + i);
      values[static_cast<std::size_t>('A' + i)] = static_cast<std::int8_t>(10 + i);
    }
    return values;
  }();
  class entry_walk;
  friend class entry_walk;
  // Copies the block of a referenced chart item among the owned blocks (once per string).
  void TakeItemBlock(int item);
  void ScoreArguments(const char* s, int slot);
  void ScoreLinks(const char* s);
  void ScoreGroups();
  // The property byte of code `k` of entry `e` (the entry's own for a word without list).
  std::uint8_t PropertyByte(int e, int k) const;
  void ReadBlocks();
  bool Open(int e) const { return entries[static_cast<std::size_t>(e)].state == 0; }
  bool HasCode(int e, std::uint32_t code) const;
  // The property letter of a code for demand tests ("i", "v", "g", "u" and, with
  // `dash_is_n`, "-" count as "n").
  char DemandLetter(std::uint32_t code, bool dash_is_n);
  // The chosen code first, the others by decreasing score: the list text up to its "}".
  std::string RewrittenList(const word_entry& e) const;
  std::int64_t ItemScore(int item) const;
  // Members of scorer group `g` against block group `b`: their places hold the block's values.
  bool GroupFits(const group& g, const block_view::group& b, bool fixed, bool zero_matches) const;
  int ResolveReferences(char* s, int finish);
  bool FitsBoundaries(const char* s, int S, int E, int end);
  bool SplitsMultiwordReading(const analysis::ClauseResult& r);
  bool FileClauseResult();

  PrAnaliza1* analysis_;
  const char* current_ = nullptr;
  bool clause_counted_ = false;
  std::vector<block_view> views_;
  std::vector<int>
      block_items_;  // the chart items whose blocks are taken  // the owned blocks, read back  // the last filed clause result advanced the count
  std::string clause_copy_;
  bool ready_ = false;
  std::unordered_map<std::uint32_t, relation_list> relations_;  // of the collection below
  const PrZbirka0* relations_source_ = nullptr;
};
