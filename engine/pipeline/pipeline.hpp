#pragma once
// The block pipeline: checks a document on several threads. The caller splits the document
// into texts to check; one worker per worker slot of a front object takes a text at a time,
// cuts it into blocks and runs the stages on each block, appending every block to the
// text's result.
#include <cstddef>
#include <cstdint>
#include <locale>
#include <span>
#include <utility>
#include <vector>

#include "engine/frame/block_data.hpp"
#include "engine/frame/check_result.hpp"
#include "engine/pipeline/chunking.hpp"
#include "vantil/progress.hpp"

namespace lxt {

class tokenizer;
class gram_checker;

// One text to check: [start, end) of `text` (a 0 unit also ends it) with its marked spans.
struct check_job {
  const char16_t* text = nullptr;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  const marked_span* marked_spans = nullptr;
  std::uint64_t marked_span_count = 0;
  // Only text that the HTML reader marked may carry token markers; in a caller's plain text
  // a well-formed marker is ordinary text.
  bool markers = false;
  std::uint32_t paragraph = 0;  // handed to the consistency checker
  int tokenization_mode = 0;    // handed to the tokenizer
  std::int64_t budget = -1;     // sentence limit of the stages; -1 for none
  check_result result;
};

// The texts a document is checked as: the [start, end) stretches that find_chunk_end in `mode`
// gives one after the other from the source's start up to its end (or its first 0 unit). A
// long document is cut on up to `helpers` threads of the check pool, each from a line start of
// its own; the cuts are joined where they meet, so the stretches are the same.
std::vector<std::pair<std::uint64_t, std::uint64_t>> cut_document(const chunk_text& source,
                                                                  int mode, const std::locale& loc,
                                                                  std::size_t helpers);

// Checks the texts with min(slot count, number of texts) grammar workers; when there are more
// texts than workers, the longest go first. Returns when every text is done. Throws
// vantil::user_cancelled "operation cancelled" when `progress` asks to cancel, or the first
// failure of a worker (std::bad_alloc when a stage ran out of memory); the results of the
// blocks checked before stay.
void check_texts(gram_checker& front, std::span<check_job* const> texts,
                 vantil::progress<unsigned long>* progress);
// The same with workers that only tokenize (for the spelling pass).
void tokenize_texts(tokenizer& front, std::span<check_job* const> texts,
                    vantil::progress<unsigned long>* progress);

// The stages on block [b, e) of the text, on worker slot `slot`; the result is left in the
// slot's block record, positions mapped back to the text. Throws on failure.
void check_block(gram_checker& front, const check_job& job, std::uint64_t b, std::uint64_t e,
                 std::int64_t budget, std::size_t slot);
// The first `budget` sentences of the job's text, block by block on slot 0 (built first when
// missing), each block appended to `into`.
void check_first_sentences(gram_checker& front, const check_job& job, std::int64_t budget,
                           check_result& into);
// Only the tokenizer on the block, into the block record's analysed data.
void tokenize_block(tokenizer& front, const check_job& job, std::uint64_t b, std::uint64_t e,
                    std::int64_t budget, std::size_t slot);

}  // namespace lxt
