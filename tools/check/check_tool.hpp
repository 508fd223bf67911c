#pragma once
// What the command-line driver does, as a library: cut a document into texts the way the
// check API does (a new text at every empty line), check them on the front's workers,
// merge the texts' results in order, and write a result as JSON.
#include <memory>
#include <string>
#include <vector>

#include "engine/frame/check_result.hpp"
#include "engine/pipeline/slot_stages.hpp"
#include "engine/pipeline/pipeline.hpp"
#include "vantil/progress.hpp"

namespace check_tool {

// The texts of a document, cut at empty lines (a long one with `helpers` pool threads); they
// point into `text`, which must outlive them.
std::vector<std::unique_ptr<lxt::check_job>> split_document(const std::u16string& text,
                                                            const lxt::engine_settings& settings,
                                                            std::size_t helpers = 0);

// Checks the document with the front's workers (chunk mode 1) and returns the merged
// result with the consistency lines exported.
lxt::check_result check_document(lxt::gram_checker& checker, const std::u16string& text,
                                 vantil::progress<unsigned long>* progress = nullptr);

// The result as one JSON object; the tokens carry their text, the readings their MSD string.
std::string result_json(const lxt::check_result& result, const std::u16string& text,
                        PrZbirka0& collection);

// Only what a user is shown, as one JSON object: each finding with its kind, the text it covers
// (UTF-16 offsets), level, change type, replacement and the kind's name, and the consistency
// lines; no entry or MSD codes and no reading indexes, so that a change of the lexicon leaves it
// as it is while the findings stay.
std::string findings_json(const lxt::check_result& result, const std::u16string& text);

// One segment of a checked document with the analysis string the sentence analysis left for
// it ("*(-POV:..." for a full parse, "/(-STC:..." for a partial one, "(GP..." for a verb-form
// descriptor, "" for none).
struct segment_analysis {
  std::string text;  // UTF-8
  std::string analysis;
  bool opens_sentence = false;  // the first segment of an output sentence
  bool full() const { return analysis.starts_with('*'); }
};

// Checks the document block by block on one worker and lists its segments in order.
std::vector<segment_analysis> analyse_document(lxt::gram_checker& checker,
                                               const std::u16string& text);

// One line per segment: its text, a tab and its analysis string, an empty line between
// sentences; then a line with the counts of segments that have a full parse and of sentences
// whose every segment has one.
std::string analysis_listing(const std::vector<segment_analysis>& segments);

std::u16string from_utf8(const std::string& text);
std::string to_utf8(std::u16string_view text);

}  // namespace check_tool
