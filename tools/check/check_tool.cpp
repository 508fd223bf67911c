/*
 * Checks a whole document and writes the outcome as text. split_document cuts the text into jobs;
 * check_document has them checked and merges their results, which result_json prints in full and
 * findings_json as a list of errors. analyse_document takes the same jobs block by block through
 * slot 0 and keeps the sentence analyses, which analysis_listing prints with totals. Positions are
 * offsets into the UTF-16 document, so the JSON writers must be given the text that was checked.
 */
#include "tools/check/check_tool.hpp"

#include "engine/frame/block_data.hpp"
#include "engine/frame/error_catalogue.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "vantil/charset.hpp"
#include "vantil/json/escape.hpp"

namespace check_tool {

namespace {

void add_string(std::string& out, std::string_view text) {
  out += '"';
  vantil::json_escape(out, text.data(), text.size());
  out += '"';
}

// ", \"name\": value"; the first field of an object without the comma.
void add_field(std::string& out, const char* name, std::int64_t value, bool first = false) {
  if (!first) out += ", ";
  out += '"';
  out += name;
  out += "\": ";
  out += std::to_string(value);
}

// Used mostly for index pairs: the first item and the one after the last, so [0,3] stands for
// items 0, 1 and 2.
void add_numbers(std::string& out, std::initializer_list<std::uint64_t> values) {
  out += '[';
  bool first = true;
  for (std::uint64_t v : values) {
    if (!first) out += ',';
    out += std::to_string(v);
    first = false;
  }
  out += ']';
}

// Calls item(i) for i < count between "[" and "]", comma-separated.
template <class Item>
void add_array(std::string& out, const char* name, std::size_t count, Item&& item) {
  out += "\n  \"";
  out += name;
  out += "\": [";
  for (std::size_t i = 0; i < count; ++i) {
    // The separator goes before an item, so no comma is left after the last one.
    out += i == 0 ? "\n    " : ",\n    ";
    item(i);
  }
  out += count == 0 ? "]" : "\n  ]";
}

// ", \"suggestion\": text" when the error has one.
void add_suggestion(std::string& out, const lxt::check_result& r,
                    const lxt::check_result::error& e) {
  // suggestion is an offset into r.suggestions, and 0 means that there is none. An offset past the
  // end is treated the same way.
  if (e.suggestion == 0 || e.suggestion > r.suggestions.size()) return;
  out += ", \"suggestion\": ";
  // The suggestions lie one after another, each ended by a zero unit. Without a zero, find gives
  // npos and the rest of the text is taken.
  const std::u16string_view rest = std::u16string_view(r.suggestions).substr(e.suggestion);
  add_string(out, to_utf8(rest.substr(0, rest.find(u'\0'))));
}

}  // namespace

std::u16string from_utf8(const std::string& text) {
  // Kept per thread: the converter is built once and then reused, and threads do not share it.
  thread_local vantil::charset_encoder<char, char16_t> encoder(vantil::charset_id::utf8);
  std::u16string out;
  encoder.strcat(out, text.data(), text.size());
  return out;
}

std::string to_utf8(std::u16string_view text) {
  // One converter for the many short texts of a result.
  thread_local vantil::charset_encoder<char16_t, char> encoder(vantil::charset_id::utf8);
  std::string out;
  encoder.strcat(out, text.data(), text.size());
  return out;
}

// The jobs point into text and do not copy it, so text must stay alive and unchanged until they
// are done. start and end are offsets into the whole document.
std::vector<std::unique_ptr<lxt::check_job>> split_document(const std::u16string& text,
                                                            const lxt::engine_settings& settings,
                                                            std::size_t helpers) {
  std::vector<std::unique_ptr<lxt::check_job>> jobs;
  const lxt::chunk_text source{text.c_str(), 0, text.size(), nullptr, 0};
  for (const auto& [start, end] : lxt::cut_document(source, 1, settings.locale, helpers)) {
    auto job = std::make_unique<lxt::check_job>();
    job->text = text.c_str();
    job->start = start;
    job->end = end;
    jobs.push_back(std::move(job));
  }
  return jobs;
}

// Sets chunk_mode on the caller's checker and leaves it set. The checker needs at least one slot,
// because slots() - 1 is passed on as the number of helpers.
lxt::check_result check_document(lxt::gram_checker& checker, const std::u16string& text,
                                 vantil::progress<unsigned long>* progress) {
  checker.chunk_mode = 1;
  auto jobs = split_document(text, checker.settings, checker.slots() - 1);
  std::vector<lxt::check_job*> pointers;
  // These point at the results inside the jobs, which check_texts fills in later. Each job has its
  // own allocation and jobs lives until the merge is done, so the addresses hold.
  std::vector<const lxt::check_result*> parts;
  for (auto& j : jobs) {
    pointers.push_back(j.get());
    parts.push_back(&j->result);
  }
  lxt::check_texts(checker, pointers, progress);
  // Merging must wait until check_texts has returned; parts are in the order in which the document
  // was cut.
  lxt::check_result merged = lxt::check_result::merge_all(parts, checker.slots() - 1);
  merged.export_text();
  return merged;
}

std::vector<segment_analysis> analyse_document(lxt::gram_checker& checker,
                                               const std::u16string& text) {
  checker.chunk_mode = 1;
  // The loop below works in slot 0 alone, through blocks[0] and collection(0), so that slot has to
  // exist first.
  checker.create_slot(0);
  std::vector<segment_analysis> segments;
  for (const auto& job : split_document(text, checker.settings)) {
    const lxt::chunk_text source{job->text, job->start, job->end, nullptr, 0, false};
    // b moves on at the end of the body, to the end of the block just checked.
    for (std::uint64_t b = job->start; b < job->end;) {
      std::uint64_t e = lxt::find_chunk_end(source, b, checker.chunk_mode, checker.settings.locale);
      // An end that does not advance, or that passes the job, is replaced by the job's end. Each
      // round therefore moves forward and the loop ends.
      if (e <= b || e > job->end) e = job->end;
      lxt::check_block(checker, *job, b, e, -1, 0);
      const lxt::block_data& block = *checker.blocks[0];
      // A new result for each block makes its sentence numbers start at 0, which is how
      // analysis[s] is numbered. Token positions still refer to the document, as append_block is
      // given b.
      lxt::check_result r;
      r.append_block(b, block, checker.collection(0));
      const auto analysis = block.analysed.sentence(PrPodatkiBesedila::sentence_analysis);
      // An entry of r.sentences becomes one segment here; those that begin an entry of
      // r.paragraphs are marked as opening a sentence.
      std::vector<bool> opens(r.sentences.size(), false);
      for (const auto& p : r.paragraphs)
        if (p.first_sentence < opens.size()) opens[p.first_sentence] = true;
      for (std::size_t s = 0; s < r.sentences.size(); ++s) {
        const auto& sentence = r.sentences[s];
        segment_analysis a;
        a.opens_sentence = opens[s];
        // With an empty token range or one past the tokens, the segment is still listed but its
        // text stays empty.
        if (sentence.first_token < sentence.end_token && sentence.end_token <= r.tokens.size()) {
          const std::uint64_t from = r.tokens[sentence.first_token].start;
          const std::uint64_t to = r.tokens[sentence.end_token - 1].end;
          if (from <= to && to <= text.size())
            a.text = to_utf8(std::u16string_view(text).substr(from, to - from));
        }
        // Offset 0 means that the block has no analysis for this segment.
        if (analysis[s] != 0) a.analysis = block.analysed.String(analysis[s]);
        segments.push_back(std::move(a));
      }
      b = e;
    }
  }
  return segments;
}

// A sentence counts as fully parsed when all its segments are. With a full and a partial segment
// in the first sentence and one full segment in the second, the last line says 2 of 3 segments and
// 1 of 2 sentences.
std::string analysis_listing(const std::vector<segment_analysis>& segments) {
  std::string out;
  std::size_t full = 0, sentences = 0, full_sentences = 0;
  bool sentence_full = false;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const segment_analysis& s = segments[k];
    // The first segment starts a sentence even when it is not marked, so the totals have one to
    // count it in.
    if (s.opens_sentence || k == 0) {
      if (k > 0) out += '\n';
      // Settles the sentence before this one, which must happen before sentence_full is set again.
      full_sentences += sentences > 0 && sentence_full ? 1 : 0;
      ++sentences;
      sentence_full = true;
    }
    out += s.text;
    out += '\t';
    out += s.analysis;
    out += '\n';
    full += s.full() ? 1 : 0;
    sentence_full = sentence_full && s.full();
  }
  // No opening segment follows the last sentence, so it is settled here. For an empty list
  // sentences is 0 and nothing is added.
  full_sentences += sentences > 0 && sentence_full ? 1 : 0;
  out += "# " + std::to_string(full) + " of " + std::to_string(segments.size()) +
         " segments fully parsed; " + std::to_string(full_sentences) + " of " +
         std::to_string(sentences) + " sentences\n";
  return out;
}

// The arrays refer to each other by index: a paragraph to its sentences, a sentence to its tokens
// and errors, a token to its readings.
std::string result_json(const lxt::check_result& r, const std::u16string& text,
                        PrZbirka0& collection) {
  std::string out = "{";
  add_array(out, "paragraphs", r.paragraphs.size(), [&](std::size_t i) {
    add_numbers(out, {r.paragraphs[i].first_sentence, r.paragraphs[i].end_sentence});
  });
  out += ',';
  add_array(out, "sentences", r.sentences.size(), [&](std::size_t i) {
    const auto& s = r.sentences[i];
    out += "{\"tokens\": ";
    add_numbers(out, {s.first_token, s.end_token});
    out += ", \"errors\": ";
    add_numbers(out, {s.first_error, s.end_error});
    add_field(out, "flags", s.flags);
    out += '}';
  });
  out += ',';
  add_array(out, "tokens", r.tokens.size(), [&](std::size_t i) {
    const auto& t = r.tokens[i];
    out += '{';
    add_field(out, "start", static_cast<std::int64_t>(t.start), true);
    add_field(out, "end", static_cast<std::int64_t>(t.end));
    out += ", \"text\": ";
    // Positions outside the text are still printed as they are, but with an empty text, since
    // substr would throw for a start past the end.
    const bool inside = t.start <= t.end && t.end <= text.size();
    add_string(out,
               inside ? to_utf8(std::u16string_view(text).substr(t.start, t.end - t.start)) : "");
    out += ", \"readings\": ";
    add_numbers(out, {t.first_reading, t.end_reading});
    add_field(out, "class", t.token_class);
    out += '}';
  });
  out += ',';
  add_array(out, "readings", r.readings.size(), [&](std::size_t i) {
    const auto& g = r.readings[i];
    // The switched-off bit is not part of the code, so it is masked out for the lookup and shown
    // as "off" instead. A code without a string gives an empty one.
    const char* msd = collection.MsdString(g.msd_code & ~lxt::msd_switched_off);
    out += '{';
    add_field(out, "entry", g.entry_code, true);
    out += ", \"msd\": ";
    add_string(out, msd ? msd : "");
    if (lxt::msd_is_switched_off(g.msd_code)) out += ", \"off\": true";
    add_field(out, "span", static_cast<std::int64_t>(g.token_span));
    out += ", \"codes\": [";
    // The second bound keeps a reading whose range passes the end of r.codes from reading beyond
    // it.
    for (std::uint64_t k = g.first_code; k < g.end_code && k < r.codes.size(); ++k) {
      if (k != g.first_code) out += ',';
      out += std::to_string(r.codes[k]);
    }
    out += "]}";
  });
  out += ',';
  add_array(out, "errors", r.errors.size(), [&](std::size_t i) {
    const auto& e = r.errors[i];
    out += '{';
    add_field(out, "kind", e.kind, true);
    out += ", \"tokens\": ";
    add_numbers(out, {e.first_token, e.end_token});
    add_field(out, "level", e.level);
    add_field(out, "change", e.change_type);
    add_suggestion(out, r, e);
    out += "}";
  });
  out += ",\n  \"suppressed\": [";
  for (std::size_t k = 0; k < r.suppressed.size(); ++k) {
    if (k != 0) out += ',';
    out += std::to_string(r.suppressed[k]);
  }
  out += "],\n  \"consistency\": ";
  add_string(out, r.consistency_text);
  out += "\n}\n";
  return out;
}

std::string findings_json(const lxt::check_result& r, const std::u16string& text) {
  thread_local vantil::charset_encoder<wchar_t, char> wide(vantil::charset_id::utf8);
  std::string out = "{";
  add_array(out, "findings", r.errors.size(), [&](std::size_t i) {
    const auto& e = r.errors[i];
    // The order matters: once the first two tests hold, end_token is at least 1 and both token
    // indices are in range for the tests after them.
    const bool inside = e.first_token < e.end_token && e.end_token <= r.tokens.size() &&
                        r.tokens[e.first_token].start <= r.tokens[e.end_token - 1].end &&
                        r.tokens[e.end_token - 1].end <= text.size();
    // A finding without a usable range is still listed, with span [0,0] and empty text. In "To je
    // crkovalnik." one on tokens 2 to 3 gets the span [6,16].
    const std::uint64_t start = inside ? r.tokens[e.first_token].start : 0;
    const std::uint64_t end = inside ? r.tokens[e.end_token - 1].end : 0;
    out += '{';
    add_field(out, "kind", e.kind, true);
    out += ", \"span\": ";
    add_numbers(out, {start, end});
    out += ", \"text\": ";
    add_string(out, to_utf8(std::u16string_view(text).substr(start, end - start)));
    add_field(out, "level", e.level);
    add_field(out, "change", e.change_type);
    add_suggestion(out, r, e);
    out += ", \"message\": ";
    // The sign is tested before the cast, which would turn a negative kind into a huge index. A
    // kind outside the catalogue gets an empty message.
    const bool known = e.kind >= 0 && static_cast<std::size_t>(e.kind) < ErrorKindTexts.size();
    const wchar_t* name =
        known ? ErrorKindTexts[static_cast<std::size_t>(e.kind)].short_name : nullptr;
    add_string(out, name != nullptr ? wide.convert(name, std::size_t(-1)) : "");
    out += "}";
  });
  out += ",\n  \"consistency\": ";
  add_string(out, r.consistency_text);
  out += "\n}\n";
  return out;
}

}  // namespace check_tool
