// The check endpoint: the order of its steps, the language choice, the hand-over to the
// upstream server, and the local check with the engine objects from the pools.
#include <array>
#include <list>
#include <optional>
#include <shared_mutex>
#include <type_traits>

#include "engine/pipeline/front.hpp"
#include "server/api/check_answer.hpp"
#include "server/api/check_passes.hpp"
#include "server/api/check_request.hpp"
#include "server/api/check_slots.hpp"
#include "server/api/controller.hpp"
#include "server/api/engine_access.hpp"
#include "server/api/request_progress.hpp"
#include "server/api/upstream.hpp"
#include "server/core/component_registry.hpp"
#include "server/core/engine_objects.hpp"
#include "server/core/garbage_collector.hpp"
#include "server/core/listeners.hpp"
#include "server/core/request_log.hpp"
#include "server/core/settings.hpp"
#include "vantil/strings.hpp"

namespace VexStr::RivivoroZodo {

namespace {

using progress_t = vantil::progress<unsigned long>;

// The walker's position maps are read as offset maps.
static_assert(std::is_same_v<vantil::html::position_map::value_type, lxt::offset_pair>);

// The languages of the detector's scores, by slot.
constexpr std::array<language_id, lxt::detector::language_count> detector_languages = {
    0x24, 0x07, 0x09, 0x10, 0x0c, 0x76, 0x1a, 0x0a, 0x16, 0x05, 0x1c};

// Confidence stays 0 when the caller named the language. Detection gives a value above 0, which
// the answer takes as the sign to report a detected language.
struct language_choice {
  language_id id = 0;
  float confidence = 0;
};

// A copy of a run's checked text for the detector: each token marker a blank.
std::u16string detection_text(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A whole marker, from its opening to its closing unit, becomes a single blank, so the words
    // on both sides stay apart and the identity between them isn't scored as text.
    if (text[i] == vantil::html::marker_open) {
      const std::size_t close = text.find(vantil::html::marker_close, i);
      out += u' ';
      // An opening without a closing unit drops the rest of the text. Otherwise i rests on the
      // closing unit and the loop's step moves past it.
      i = close == std::u16string_view::npos ? text.size() : close;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Text after a NUL does not count: "ab", NUL, "c" has length 2. Without a NUL it is the full size.
std::size_t length_to_nul(const std::u16string& text) {
  const std::size_t nul = text.find(u'\0');
  return nul == std::u16string::npos ? text.size() : nul;
}

// Adds up one score per language over the text or its runs, weighs the sums by the caller's
// preferences and takes the largest. Then it gives the winner a region and lets a preferred
// variant replace it.
language_choice detect_language(check_request& q) {
  detector_pool& pool = *get_component<detector_pool>();
  // The pool may have no detector to give, in which case one is made. If scoring throws, the
  // detector is destroyed with its pointer and does not go back to the pool.
  std::unique_ptr<lxt::detector> detector = pool.pop(pool_key);
  if (!detector)
    detector = or_fail("Failed to create language detector: ",
                       [] { return std::make_unique<lxt::detector>(); });

  std::array<std::uint64_t, lxt::detector::language_count> sums{};
  float divisor = 100.0f;
  auto add = [&](std::u16string_view text) {
    std::array<std::uint8_t, lxt::detector::language_count> scores{};
    detector->detect(scores.data(), text.data(), text.size());
    for (std::size_t i = 0; i < scores.size(); ++i) sums[i] += scores[i];
  };
  if (q.html_runs()) {
    std::size_t count = 0;
    // The text the engine checks: letters composed and editor markup dropped, as for plain text.
    for (const text_run& run : q.runs) {
      const std::u16string_view text = q.engine_text(run);
      if (run.flags & vantil::html::text_has_markers)
        add(detection_text(text));
      else
        add(text);
      ++count;
    }
    // The sums run over all runs, so dividing by their count gives an average: scores of 80 and 60
    // from two runs give 140 / 200 = 0.7. With no runs the divisor is 0, but then every sum is 0
    // too, no slot wins below and the division isn't reached.
    divisor = 100.0f * static_cast<float>(count);
  } else {
    add({q.checked_text.data(), length_to_nul(q.checked_text)});
  }
  pool.push(pool_key, std::move(detector));

  std::vector<language_id> preferred;
  for (language_id id : parse_language_list(q.decoded_list("preferredLanguages")))
    preferred.push_back(primary_language(id));
  const bool forced = form_boolean(q.form.find("forcePreferredLanguages"));

  language_choice choice;
  float best = 0;
  for (std::size_t slot = 0; slot < sums.size(); ++slot) {
    const float score = static_cast<float>(sums[slot]);
    float weight = score;
    bool is_preferred = false;
    for (language_id p : preferred) {
      if (p == primary_language(detector_languages[slot])) {
        is_preferred = true;
        break;
      }
      // Each preferred language passed over costs a quarter, so the order of the list counts. With
      // "de,sl" preferred, a score of 80 weighs 60 for Slovenian, which is second, and 45 for a
      // language not in the list.
      weight *= 0.75f;
    }
    // When forced, just the preferred languages can win, and with an empty list none can. The
    // strict comparison leaves a tie with the earlier slot.
    if ((is_preferred || !forced) && weight > best) {
      best = weight;
      choice.id = detector_languages[slot];
      // The confidence comes from the unweighted score, so preferences change the choice but not
      // the reported figure.
      choice.confidence = score / divisor;
    }
  }
  // No usable score, as for an empty text: Slovenian is chosen. The small confidence must not be
  // 0, or the answer would treat the language as one the caller named.
  if (best < 0.01f) {
    choice.id = 0x24;
    choice.confidence = 0.01f;
  }
  // Adds the default region to a bare primary language: 0x24 becomes 0x424, Slovenian to sl-SI.
  // This comes before the variants, so the variant "sl" can still set the bare language again.
  if (choice.id < 0x400) choice.id = static_cast<language_id>(choice.id + 0x400);

  // The first variant of the same primary language wins; variants of other languages are passed
  // over. The confidence stays that of the detection.
  for (language_id variant : parse_language_list(q.decoded_list("preferredVariants")))
    if (primary_language(variant) == primary_language(choice.id)) {
      choice.id = variant;
      break;
    }
  return choice;
}

language_choice choose_language(check_request& q) {
  const std::string& field = q.language_field();
  if (http::iequals(field, "auto")) return detect_language(q);
  return {language_of_tag(url_decode(field)), 0};
}

// For HTML this counts the text handed to the engine, run by run, so markup outside the runs does
// not use up the length limit.
std::size_t text_length(const check_request& q) {
  if (!q.html_runs()) return length_to_nul(q.checked_text);
  std::size_t total = 0;
  for (const text_run& r : q.runs) total += q.engine_text(r).size();
  return total;
}

// The check of a text in a language the engine serves.
http::spliced_body local_check(check_request& q, const lxt::language_entry& entry, std::ptrdiff_t index,
                        const language_choice& choice, progress_t& progress) {
  // The length is tested before a slot is taken, so a text that is too long is refused without
  // waiting in a lane.
  const std::size_t length = text_length(q);
  if (length > max_text_length)
    throw http::error(413, "Text exceeds the maximum length of " + std::to_string(max_text_length) +
                               " characters");

  const check_lane lane = lane_of(length);
  check_slot_guard slot(lane);
  // The wait for a slot can be long. Asking again here spares a cancelled request the work of
  // fetching engine objects.
  if (progress.cancel()) throw vantil::user_cancelled();

  // Each lane has its own pool key, so objects used for short texts are kept apart from those used
  // for long ones.
  const std::int32_t key = lane == check_lane::short_text ? short_text_pool_key : pool_key;
  auto& checker_pool = get_component<gram_checker_pools>()->at(index);
  // The checker goes back to its pool at the very end. If anything throws before that, it is
  // destroyed with its pointer, and a checker stopped halfway is not reused.
  std::unique_ptr<lxt::gram_checker> checker = checker_pool.pop(key);
  if (!checker)
    checker = or_fail("Failed to create grammar-checker: ",
                      [&] { return std::make_unique<lxt::gram_checker>(entry); });

  // Stays null without a spelling pass; it is used again just where a speller exists.
  vantil::pool<lxt::spell_checker>* speller_pool = nullptr;
  std::unique_ptr<lxt::spell_checker> speller;
  if (q.spelling_pass) {
    speller_pool = &get_component<spell_checker_pools>()->at(index);
    speller = speller_pool->pop(key);
    if (!speller)
      speller =
          or_fail("Failed to create spell-checker: ", [&] { return make_spell_checker(entry); });
  }

  const bool runs = q.html_runs();
  lxt::request_settings request;
  request.grammar = q.grammar_pass;
  request.chunk_mode = runs ? 2 : 1;
  // Rule switches, AI settings and consistency are filled in for the grammar pass alone. A run
  // that merely tokenizes keeps the defaults.
  if (q.grammar_pass) {
    request.kind_switch = build_kind_switches(q.form);
    const proofing_settings settings = engine_settings_in_use();
    request.ai_provider = static_cast<int>(settings.ai_provider);
    request.ai_model = settings.ai_model;
    request.ai_key = settings.ai_key;
    request.consistency = q.consistency_requested;
  }
  // Comes before the text is cut and the workers start, since both work with this checker.
  checker->start_request(request);

  // Jobs keep their addresses while the workers run.
  std::list<lxt::check_job> jobs;
  // The jobs for the workers. For plain text the master job is left out, because it just receives
  // the merged result.
  std::vector<lxt::check_job*> pass_jobs;
  const char* failure_prefix =
      q.grammar_pass ? "Failed to check grammar: " : "Failed to tokenize text: ";
  or_fail(failure_prefix, [&] {
    if (runs) {
      for (const text_run& run : q.runs) {
        lxt::check_job& job = jobs.emplace_back();
        // The job keeps a bare pointer into this text, so the request must stay alive and its text
        // unchanged until the answer is written.
        const std::u16string_view text = q.engine_text(run);
        job.text = text.data();
        job.end = text.size();
        job.paragraph = q.paragraph_id;
        job.markers = true;
        job.tokenization_mode = static_cast<int>(run_job_kind(run.flags));
        pass_jobs.push_back(&job);
      }
    } else {
      // The master is the first job in the list; the merge below relies on that when it writes to
      // jobs.front().
      lxt::check_job& master = jobs.emplace_back();
      master.text = q.checked_text.c_str();
      master.end = q.checked_text.size();
      master.paragraph = q.paragraph_id;
      // The text to cut ends at the first NUL, while the master's own end is the full size.
      const lxt::chunk_text source{master.text, 0, length_to_nul(q.checked_text), nullptr, 0};
      for (const auto& [start, end] : lxt::cut_document(
               source, checker->chunk_mode, checker->settings.locale, checker->slots() - 1)) {
        // A chunk is a range of the master's text and not a copy.
        lxt::check_job& job = jobs.emplace_back();
        job.text = master.text;
        job.start = start;
        job.end = end;
        job.paragraph = master.paragraph;
        job.tokenization_mode = master.tokenization_mode;
        job.budget = master.budget;
        pass_jobs.push_back(&job);
      }
    }
    if (q.grammar_pass)
      run_check_workers(*checker, pass_jobs.data(), pass_jobs.size(), &progress);
    else
      run_tokenize_workers(*checker, pass_jobs.data(), pass_jobs.size(), &progress);
    if (!runs) {
      std::vector<const lxt::check_result*> parts;
      for (const lxt::check_job* job : pass_jobs) parts.push_back(&job->result);
      jobs.front().result = lxt::check_result::merge_all(parts, checker->slots() - 1);
    }
    // or_fail hands on what its callable returns, and this call has no use for a value.
    return 0;
  });

  // The jobs that go on to the answer: one per run, or the master job.
  std::vector<checked_job> answered;
  // Moves in step with the jobs: there is one job per run, added in the same order.
  auto run_it = q.runs.begin();
  std::optional<spelling_pass> spelling;
  if (speller) spelling.emplace(*speller, &progress);
  for (lxt::check_job& job : jobs) {
    // Spelling has to come before the remapping below, while the token positions still index
    // job.text.
    if (spelling) spelling->check(job.result, job.text);
    checked_job out;
    out.result = &job.result;
    if (runs) {
      const text_run& run = *run_it++;
      // The maps are applied one after another, each reading the positions the one before it
      // produced: composed letters first, then editor markup, then the place in the caller's HTML.
      // Another order would look positions up in the wrong text.
      job.result.remap_offsets(run.compose_map.data(), run.compose_map.size());
      if (q.format == input_format::editor)
        job.result.remap_offsets(run.brace_map.data(), run.brace_map.size());
      job.result.remap_offsets(run.map->data(), run.map->size());
      out.sentence_text = q.caller_text;
    } else {
      out.sentence_text = q.checked_text;
    }
    for (const auto& t : job.result.tokens) {
      // Plain and annotated text keep the result's tokens in units of the checked text and map
      // just the copies in token_offsets. That is why sentence_text is the checked text here but
      // the caller's text for runs.
      if (!runs && !q.offset_map.empty())
        out.token_offsets.emplace_back(
            lxt::map_position(t.start, 1, q.offset_map.data(), q.offset_map.size()),
            lxt::map_position(t.end, 0, q.offset_map.data(), q.offset_map.size()));
      else
        out.token_offsets.emplace_back(t.start, t.end);
    }
    job.result.export_text();
    // The entry points at job.result, so the list of jobs must live until the answer has been
    // written.
    answered.push_back(std::move(out));
    if (!runs) break;  // the split jobs are merged into the master
  }

  answer_settings s;
  s.caller_text = q.caller_text;
  s.language = choice.id;
  s.confidence = choice.confidence;
  s.ui_language = get_request_language(q.request);
  s.consistency_requested = q.consistency_requested;
  s.rule_description_prefix = rule_description_prefix;
  http::spliced_body answer = write_check_answer(answered, s);

  if (speller) speller_pool->push(key, std::move(speller));
  // The next check reuses the slots this one built, as many as the process keeps; after a long
  // text their buffers shrink back.
  if (lane == check_lane::long_text)
    checker->trim_and_shrink_slots();
  else
    checker->trim_slots();
  checker_pool.push(key, std::move(checker));
  return answer;
}

}  // namespace

http::response ApiController::postCheck(const http::request& r, http::exchange& x) {
  // Refuses an oversized body before any of it is parsed.
  if (r.body.size() > max_check_body) throw http::error(413, "Payload Too Large");
  check_request q(r);
  log_request(r);
  get_component<garbage_collector>()->ping();
  HTTPProgress<unsigned long> progress(&process_progress(), processing_interval, r, x);
  try {
    // The order of these reads decides which failure is reported when several apply. A form with
    // an unknown format and no text is answered with the format message.
    q.read_format();
    q.read_paragraph_id();
    if (std::shared_ptr<engine_startup> engine = current_engine()) engine->wait_done();
    q.read_text(&progress);
    q.read_mode();
    q.language_field();
    const language_choice choice = choose_language(q);

    if (std::shared_ptr<engine_startup> engine = current_engine()) engine->wait_ready();
    try {
      lxt::check_initialized();
    } catch (const std::runtime_error& e) {
      // Start-up ended without an engine: nothing can be checked here.
      throw http::error(503, std::string("Service Unavailable: ") + e.what());
    }
    const lxt::language_entry* entry = lxt::find_language(choice.id, choice.id);
    // A negative index means the engine does not serve the language. The request body is then
    // forwarded as received, so a field "auto" stays "auto" for the upstream server.
    const std::ptrdiff_t index = loaded_language_index(entry);
    if (index < 0) {
      auto answer = upstream_post("check", r.body, &progress, *get_component<upstream_pool>());
      return forward_upstream_response(answer);
    }
    return json_answer(200, local_check(q, *entry, index, choice, progress));
  } catch (const vantil::user_cancelled&) {
    // A cancelled request can surface from the reading, the forwarding or the check, and gets the
    // same answer from each.
    throw http::error(503, "Service Unavailable");
  }
}

}  // namespace VexStr::RivivoroZodo
