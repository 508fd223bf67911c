#include "engine/pipeline/pipeline.hpp"

#include <algorithm>
#include <climits>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/worker_pool.hpp"
#include "engine/pipeline/slot_stages.hpp"

namespace lxt {

namespace {

using D = PrPodatkiBesedila;
using progress_t = vantil::progress<unsigned long>;

// Puts a progress in place of the collection's for a scope.
class collection_progress {
 public:
  collection_progress(PrZbirka0& c, progress_t* p) : c_(c), previous_(c.progress()) {
    c.SetProgress(p);
  }
  ~collection_progress() { c_.SetProgress(previous_); }
  collection_progress(const collection_progress&) = delete;
  collection_progress& operator=(const collection_progress&) = delete;

 private:
  PrZbirka0& c_;
  progress_t* previous_;
};

// Stands between a worker's stages and its share of the run's progress. The stages report and
// ask for every token; passing on every call would have all workers queue on the run's
// progress lock. Positions go on at every 16th report and when a block is done, questions
// whether to cancel at every 16th; a cancel, once seen, is kept.
class worker_relay final : public progress_t {
 public:
  static constexpr unsigned every = 16;

  explicit worker_relay(progress_t* host) : host_(host) {}
  void set_text(std::string_view text) override {
    if (host_) host_->set_text(text);
  }
  void set_range(unsigned long start, unsigned long end) override {
    if (host_) host_->set_range(start, end);
  }
  void set(unsigned long value) override {
    last_ = value;
    pending_ = true;
    if (++reports_ % every == 0) flush();
  }
  void show(bool flag) override {
    if (host_) host_->show(flag);
  }
  bool cancel() override {
    if (!cancelled_ && host_ != nullptr && ++questions_ % every == 0) cancelled_ = host_->cancel();
    return cancelled_;
  }
  void flush() {
    if (pending_ && host_) host_->set(last_);
    pending_ = false;
  }

 private:
  progress_t* host_;
  unsigned long last_ = 0;
  bool pending_ = false;
  bool cancelled_ = false;
  unsigned reports_ = 0;
  unsigned questions_ = 0;
};

// A stage that ran out of memory says so to the caller; any other failure is the stage's.
[[noreturn]] void fail(PrStageResult result, const char* failure) {
  if (result == stage_result::out_of_memory) throw std::bad_alloc();
  throw std::runtime_error(failure);
}

void expect(PrStageResult result, PrStageResult cancelled, const char* failure) {
  switch (classify_stage_result(result, cancelled)) {
    case stage_outcome::cancelled:
      throw vantil::user_cancelled();
    case stage_outcome::failed:
      fail(result, failure);
    case stage_outcome::success:
      break;
  }
}

std::int32_t to_int32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

std::int32_t text_length(const std::string& text) {
  return static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
}

// Where the last token of the last sentence of the last paragraph ends.
std::size_t analysed_end(const D& a) {
  auto last = [](auto first, auto count, int i, int limit) {
    const int k = first[i] + count[i] - 1;
    return k >= 0 && k < limit ? k : limit - 1;
  };
  int t = a.token_count - 1;
  if (a.paragraph_count > 0 && a.sentence_count > 0) {
    const int s =
        last(a.paragraph(D::paragraph_first_sentence), a.paragraph(D::paragraph_sentence_count),
             a.paragraph_count - 1, a.sentence_count);
    t = last(a.sentence(D::sentence_first_token), a.sentence(D::sentence_token_count), s,
             a.token_count);
  }
  if (t < 0) return 0;
  return static_cast<std::size_t>(
      std::max(0, a.token(D::token_start)[t] + a.token(D::token_length)[t]));
}

std::uint64_t effective_end(const check_job& text) {
  std::uint64_t e = text.start;
  while (e < text.end && text.text[e] != 0) ++e;
  return e;
}

std::uint64_t text_length(const check_job& text) {
  return text.end < text.start ? 0 : text.end - text.start;
}

// Cuts one text into blocks and runs `block` on each, appending them to the text's result.
template <class Front, class Block>
void run_text(Front& front, std::size_t slot, check_job& text, progress_t* progress,
              Block&& block) {
  const std::uint64_t end = effective_end(text);
  if (progress) progress->set_range(0, end - text.start);
  worker_relay relay(progress);
  vantil::global_progress<unsigned long> share(&relay);
  PrZbirka0& collection = *front.collection(slot);
  collection_progress scope(collection, &share);
  const chunk_text source{text.text,   text.start, end, text.marked_spans, text.marked_span_count,
                          text.markers};
  for (std::uint64_t b = text.start; b < end && text.text[b] != 0;) {
    std::uint64_t e = find_chunk_end(source, b, front.chunk_mode, front.settings.locale);
    if (e <= b || e > end) e = end;
    share.set_share(b - text.start, e - text.start);
    block(front, text, b, e, text.budget, slot);
    relay.flush();
    text.result.append_block(b, *front.blocks[slot], &collection);
    b = e;
  }
}

// One worker of a run: takes texts in order until none is left, building its slot when the
// first one comes (a worker that finds every text taken builds nothing). The caller's worker
// also asks the request's progress before each text.
template <class Front, class Build, class Block>
void work(Front& front, std::size_t slot, parallel_run& run, const std::vector<check_job*>& order,
          vantil::aggregate_progress<unsigned long>& aggregate, Build& build, Block& block,
          progress_t* poll) {
  for (bool built = false;; built = true) {
    if (run.stop) return;
    if (poll != nullptr && poll->cancel()) throw vantil::user_cancelled();
    const std::size_t i = run.next++;
    if (i >= order.size()) return;
    if (!built) build(front, slot);
    run_text(front, slot, *order[i], &aggregate.child(i), block);
  }
}

// One worker per worker slot: the caller works on slot 0 itself, pool threads on the others.
template <class Front, class Build, class Block>
void run_workers(Front& front, std::span<check_job* const> texts, progress_t* progress, Build build,
                 Block block) {
  std::vector<check_job*> order(texts.begin(), texts.end());
  const std::size_t workers = std::min(front.slots(), order.size());
  if (workers == 0) return;
  if (order.size() > workers) {
    std::stable_sort(order.begin(), order.end(), [](const check_job* a, const check_job* b) {
      return text_length(*a) > text_length(*b);
    });
  }
  vantil::aggregate_progress<unsigned long> aggregate(order.size(), progress);
  for (std::size_t i = 0; i < order.size(); ++i)
    aggregate.child(i).set_range(0, text_length(*order[i]));

  std::function<bool()> cancel;
  if (progress != nullptr) cancel = [progress] { return progress->cancel(); };
  const bool cancelled = run_with_helpers(
      workers - 1,
      [&](std::size_t slot, parallel_run& run) {
        work(front, slot, run, order, aggregate, build, block, slot == 0 ? progress : nullptr);
      },
      cancel);
  if (cancelled) throw vantil::user_cancelled();
}

// Below this many units a document is cut on the caller's thread alone.
constexpr std::uint64_t parallel_cut_units = 1 << 16;

}  // namespace

std::vector<std::pair<std::uint64_t, std::uint64_t>> cut_document(const chunk_text& source,
                                                                  int mode, const std::locale& loc,
                                                                  std::size_t helpers) {
  std::uint64_t n = source.start;
  while (n < source.end && source.text[n] != 0) ++n;
  auto next_of = [&](std::uint64_t pos) {
    const std::uint64_t e = find_chunk_end(source, pos, mode, loc);
    return e <= pos || e > n ? n : e;
  };

  // Piece k cuts from its own start onwards until it passes the next piece's start; piece 0
  // starts where the document does. chains[k] holds the cut positions found.
  const std::uint64_t length = n - source.start;
  const std::size_t pieces = length < parallel_cut_units ? 1 : helpers + 1;
  std::vector<std::uint64_t> starts(pieces + 1, n);
  starts[0] = source.start;
  for (std::size_t k = 1; k < pieces; ++k) {
    std::uint64_t s = std::max(starts[k - 1], source.start + length / pieces * k);
    while (s < n && source.text[s] != u'\n') ++s;
    starts[k] = std::min(n, s + 1);
  }
  std::vector<std::vector<std::uint64_t>> chains(pieces);
  run_in_parallel(pieces, pieces - 1, [&](std::size_t k) {
    std::vector<std::uint64_t>& chain = chains[k];
    for (std::uint64_t pos = starts[k];; pos = next_of(pos)) {
      chain.push_back(pos);
      if (pos >= starts[k + 1] || pos >= n) break;
    }
  });

  // From the start, each cut goes on along the chain of the piece it falls in when that chain
  // holds it; else it is worked out here until it meets one.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
  std::size_t k = 0;
  for (std::uint64_t pos = source.start; pos < n;) {
    while (k + 1 < pieces && pos >= starts[k + 1]) ++k;
    const std::vector<std::uint64_t>& chain = chains[k];
    const auto at = std::lower_bound(chain.begin(), chain.end(), pos);
    const std::uint64_t next =
        at != chain.end() && *at == pos && at + 1 != chain.end() ? at[1] : next_of(pos);
    out.emplace_back(pos, next);
    pos = next;
  }
  return out;
}

void check_block(gram_checker& f, const check_job& job, std::uint64_t b, std::uint64_t e,
                 std::int64_t budget, std::size_t slot) {
  block_data& d = *f.blocks[slot];
  PrZbirka0& c = *f.collection(slot);
  d.reset();
  to_entity_text(d, job.text, b, e, job.marked_spans, job.marked_span_count, job.markers);

  progress_t* place = c.progress();
  vantil::progress_switcher<unsigned long> stages(place, 1000);
  collection_progress scope(c, &stages);
  const char* text = d.text.c_str();
  const int language = c.language();

  stages.set_share(0, 100);
  expect(f.tokenizers[slot]->Tokenize(&d.tagged, text, text_length(d.text), -1,
                                      job.tokenization_mode, d.spans.data()),
         stage_result::tokenizer_cancelled, "failed to tokenize");
  stages.set_share(100, 300);
  expect(f.taggers[slot]->Tag(&d.tagged, text, d.spans.data(), 0, 0),
         stage_result::tagger_cancelled, "failed to tag");
  stages.set_share(300, 700);
  expect(f.analyses[slot]->Analyse(text, &d.tagged, &d.analysed, to_int32(budget),
                                   f.analysis_mode[0], f.analysis_mode[1]),
         stage_result::analysis_cancelled, "failed to parse");

  if (f.consistency_requested) {
    d.differences.Reset();
    const PrStageResult checked = f.consistency_checkers[slot]->Check(
        job.paragraph, text, &d.analysed, &d.differences, &d.tagged);
    if (checked < 0) fail(checked, "failed to check consistency");
    d.consistency_text.clear();
    d.differences.WriteConsistencyText(d.consistency_text);
  }

  // A failed AI request leaves the block to be checked without the AI text.
  std::optional<std::string> ai_text;
  if (d.analysed.token_count > 0 && f.ai_provider != 0) {
    ai_slot lent = f.ai_slot_of(slot);
    ai_text = ai_corrected_text(f.ai(), text, analysed_end(d.analysed), language, lent);
  }

  stages.set_share(700, 1000);
  d.errors.language = language;
  expect(f.checkers[slot]->Check(text, &d.analysed, &d.errors, &d.tagged,
                                 ai_text ? ai_text->c_str() : nullptr,
                                 ai_text ? f.tokenizers[slot].get() : nullptr,
                                 ai_text ? f.taggers[slot].get() : nullptr),
         stage_result::checker_cancelled, "failed to check grammar");
  d.remap_positions();
}

void check_first_sentences(gram_checker& front, const check_job& job, std::int64_t budget,
                           check_result& into) {
  front.create_slot(0);
  const chunk_text source{job.text,   job.start, job.end, job.marked_spans, job.marked_span_count,
                          job.markers};
  for (std::uint64_t b = job.start; b < job.end && budget != 0;) {
    std::uint64_t e = find_chunk_end(source, b, front.chunk_mode, front.settings.locale);
    if (e <= b || e > job.end) e = job.end;
    check_block(front, job, b, e, budget, 0);
    const std::size_t before = into.paragraphs.size();
    into.append_block(b, *front.blocks[0], front.collection(0));
    budget = std::max<std::int64_t>(
        0, budget - static_cast<std::int64_t>(into.paragraphs.size() - before));
    b = e;
  }
}

void tokenize_block(tokenizer& f, const check_job& job, std::uint64_t b, std::uint64_t e,
                    std::int64_t budget, std::size_t slot) {
  block_data& d = *f.blocks[slot];
  d.reset();
  to_entity_text(d, job.text, b, e, job.marked_spans, job.marked_span_count, job.markers);
  expect(f.tokenizers[slot]->Tokenize(&d.analysed, d.text.c_str(), text_length(d.text),
                                      to_int32(budget), job.tokenization_mode, d.spans.data()),
         stage_result::tokenizer_cancelled, "failed to tokenize");
  d.remap_positions();
}

void check_texts(gram_checker& front, std::span<check_job* const> texts, progress_t* progress) {
  run_workers(
      front, texts, progress, [](gram_checker& f, std::size_t slot) { f.create_slot(slot); },
      [](gram_checker& f, const check_job& job, std::uint64_t b, std::uint64_t e,
         std::int64_t budget, std::size_t slot) { check_block(f, job, b, e, budget, slot); });
}

void tokenize_texts(tokenizer& front, std::span<check_job* const> texts, progress_t* progress) {
  run_workers(
      front, texts, progress, [](tokenizer& f, std::size_t slot) { f.create_slot(slot); },
      [](tokenizer& f, const check_job& job, std::uint64_t b, std::uint64_t e, std::int64_t budget,
         std::size_t slot) { tokenize_block(f, job, b, e, budget, slot); });
}

}  // namespace lxt
