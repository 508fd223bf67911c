// The analysis driver: the sentence loop over a tagged block, the output sentences and
// segments with their surviving readings, and the last pass that completes elided subjects
// of speech verbs from a neighbouring quoted sentence.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/analysis/strings/analysis_string.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using D = PrPodatkiBesedila;
using namespace analysis;

constexpr std::uint8_t flag_quoted = 1;        // continues a quoted stretch
constexpr std::uint8_t flag_quote_opens = 2;   // a quotation opens with the sentence
constexpr std::uint8_t flag_quote_closes = 4;  // a closing quotation mark ends it
constexpr int token_type_sentence_end = 2;     // a separable full stop starts a new output sentence

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// True when the reading's MSD string has 'x' at the marker place; such readings are not copied to
// the output. The mask removes the mark bits, which are not part of the string's offset. Without a
// collection nothing counts as guessed.
bool guessed(PrZbirka0* collection, const PrReading& r) {
  return collection != nullptr &&
         collection->MsdString(r.msd & lxt::msd_offset_mask)[lxt::msd_marker] == 'x';
}

// Moves `code` to the front of the reading's code list; `swap` trades it with the first code,
// otherwise the codes before it move one place on. False when the list lacks it.
bool bring_code_first(PrReading& r, std::uint32_t code, bool swap) {
  std::vector<std::uint32_t> codes = r.code_list();
  const auto it = std::ranges::find(codes, code);
  if (it == codes.end()) return false;
  if (it != codes.begin()) {
    // With codes 5 6 7 and 7 wanted, the swap gives 7 6 5 and the rotation 7 5 6, which keeps the
    // order of the others.
    if (swap) {
      std::iter_swap(codes.begin(), it);
    } else {
      std::rotate(codes.begin(), it, it + 1);
    }
    r.set_codes(codes);
  }
  return true;
}

bool contains_code(const PrReading& r, std::uint32_t code) {
  for (std::size_t i = 0; i < r.code_count(); ++i)
    if (r.code(i) == code) return true;
  return false;
}

// The elided-subject pass of one output sentence's string; see CompleteElidedSubjects.
constexpr std::string_view empty_subject = "GOV:(-ZBR:())";
// The elided-subject pass gives up at these lengths: 49998 when it adds single characters and
// 49992 when it adds a node with its copy.
constexpr std::size_t buffer_size = 50000;
constexpr std::size_t node_copy_limit = buffer_size - 8;
constexpr std::size_t text_copy_limit = buffer_size - 2;

// The argument digit of the last frame item with `flag`; "x" when there is none.
char argument_digit(const PrFrame& frame, std::uint32_t flag) {
  char digit = 'x';
  const int items = std::clamp(frame.slotCount, 0, static_cast<int>(PrFrame::kSlots));
  // There is no early exit, so the last item with the flag decides, even when its role lies
  // outside 1 to 9 and turns the digit back to 'x'.
  for (int i = 0; i < items; ++i) {
    const int role = frame.slotNumber[at(i)];
    if ((frame.slotFlags[at(i)] & flag) != 0)
      digit = role >= 1 && role <= 9 ? static_cast<char>('0' + role) : 'x';
  }
  return digit;
}

// The node "(" + digit that the pass copies in: an SFR node, or one 6 characters on; an
// implicit subject with a copy of its antecedent stands for that copy. Null when none.
const char* accepted_node(const char* s, char digit) {
  if (digit == 'x') return nullptr;
  // For digit 1 this is "(1", the start of a node that has the digit as its marker.
  const char key[3] = {'(', digit, '\0'};
  const char* p = std::strstr(s, key);
  if (p == nullptr) return nullptr;
  if (!analysis_string::node(p).is("SFR")) {
    // Six characters is the length of a head such as "(1XYZ:", so this looks at the first node
    // inside. The minimum stops at the ending null when the rest of the string is shorter.
    if (!analysis_string::node(p + std::min<std::size_t>(6, std::strlen(p))).is("SFR"))
      return nullptr;
    p += 6;
  }
  if (analysis_string::has_at(p, 0, "(-SFR:(-DSF:(-JED:(-NOZ")) {
    // The search is held to this node's own length, so an ORI belonging to a later node is not
    // taken.
    const std::size_t n = analysis_string::node(p).length();
    const std::string_view whole(p, n);
    if (const auto ori = whole.find("(-ORI"); ori != std::string_view::npos) {
      // In "(-ORI:(-SFR", the form that CompleteElidedSubjects writes, the separator is the ':'
      // and p ends up on the bracket after it.
      const std::size_t content = whole.find_first_of(":;", ori + 5);
      if (content != std::string_view::npos && content + 1 < n) p += content + 1;
    }
  }
  return p;
}

// The node at p copied with marker "-" and every token list "[n...]" written "[/]".
std::string moved_copy(const char* p) {
  // For example "(1SFR:(-SAMo:[2]))" becomes "(-SFR:(-SAMo:[/]))". The token numbers are dropped
  // because they count tokens of the sentence the node comes from. An empty list is copied as it
  // stands, and a list without its closing bracket ends the copy.
  const std::string_view node(p, analysis_string::node(p).length());
  std::string out;
  for (std::size_t i = 0; i < node.size(); ++i) {
    if (node[i] == '[' && i + 1 < node.size() && node[i + 1] != ']') {
      const std::size_t close = node.find(']', i);
      if (close == std::string_view::npos) break;
      out += "[/]";
      i = close;
      continue;
    }
    out += node[i];
  }
  // Index 1 is the marker, so the copy no longer carries the argument digit it was found by.
  if (out.size() > 1) out[1] = '-';
  return out;
}

// The output starts as a copy of the input's paragraphs, sentences and tokens, with no readings.
void copy_input_arrays(D& in, D& out) {
  if (in.paragraph_count > 0) {
    for (auto f : {D::paragraph_first_sentence, D::paragraph_sentence_count, D::paragraph_analysis,
                   D::paragraph_truncated}) {
      std::copy_n(in.paragraph(f).begin(), in.paragraph_count, out.paragraph(f).begin());
    }
    std::copy_n(in.paragraph_flags().begin(), in.paragraph_count, out.paragraph_flags().begin());
  }
  if (in.sentence_count > 0) {
    for (auto f : {D::sentence_first_token, D::sentence_token_count, D::sentence_analysis,
                   D::sentence_flag}) {
      std::copy_n(in.sentence(f).begin(), in.sentence_count, out.sentence(f).begin());
    }
    std::copy_n(in.sentence_flags().begin(), in.sentence_count, out.sentence_flags().begin());
  }
  if (in.token_count > 0) {
    for (auto f :
         {D::token_start, D::token_length, D::token_type, D::token_kind, D::token_reading_count,
          D::token_first_reading, D::token_chosen_reading, D::token_chosen_code}) {
      std::copy_n(in.token(f).begin(), in.token_count, out.token(f).begin());
    }
  }
  out.paragraph_count = in.paragraph_count;
  out.token_count = in.token_count;
  // The counts copied above refer to the input's readings. They stay at 0 until
  // CopySegmentReadings reaches the token, so tokens left over by an early end have no readings.
  std::fill_n(out.token(D::token_reading_count).begin(), std::max(in.token_count, 0), 0);
}

}  // namespace

// Without a collection or a progress object the answer is false, and the run goes on.
bool PrAnaliza1::CancelRequested() const {
  vantil::progress<unsigned long>* progress =
      collection != nullptr ? collection->progress() : nullptr;
  return progress != nullptr && progress->cancel();
}

// Checks the arguments and an early cancel before the output is touched, then runs the sentence
// loop. The scorer exists only for that run: it is made before the loop starts and dropped when it
// returns, whatever the result.
PrStageResult PrAnaliza1::Analyse(const char* block_text, PrPodatkiBesedila* block_input,
                                  PrPodatkiBesedila* block_output, std::int32_t sentence_limit,
                                  std::int32_t level, std::int32_t analysis_mode) {
  mode = analysis_mode;
  if (block_input == nullptr || block_output == nullptr || block_text == nullptr)
    return result_out_of_memory;
  if (CancelRequested()) return result_cancelled;
  scorer = std::make_unique<PrAnalizaOcenjevalnik>(this);
  const int r = AnalyseSentences(block_text, block_input, block_output, sentence_limit, level);
  scorer.reset();
  return r;
}

// Call this once for each output sentence, after its last segment has been added. The segment
// count is the distance from the first one: first 4 and a total of 7 give 3. The phrase memories
// fade by one step here, so a second call would age them twice.
void PrAnaliza1::CloseOutputSentence(int o) {
  auto first = output->paragraph(D::paragraph_first_sentence);
  output->paragraph(D::paragraph_sentence_count)[at(o)] = output->sentence_count - first[at(o)];
  for (LemmaMemory& m : memories) m.Decay();
}

// h runs over the input sentences and o over the output ones. In the output, the paragraph arrays
// hold output sentences and the sentence arrays hold their segments, so one input sentence can
// fill several places in both. Each round sets the current sentence, finds and analyses its
// segments, joins those that belong together, and then writes them out one by one with their
// readings.
int PrAnaliza1::AnalyseSentences(const char* block_text, PrPodatkiBesedila* in,
                                 PrPodatkiBesedila* out, int sentence_limit, int) {
  if (CancelRequested()) return result_cancelled;
  cancelled = 0;
  text = block_text;
  input = in;
  output = out;
  out->mode = in->mode;

  // The output needs more places than the input has, because a sentence can be split at a full
  // stop and into several segments.
  if (out->Reset(in->paragraph_count + 40, in->sentence_count + 30, in->token_count + 10) != 0) {
    return result_out_of_memory;
  }
  copy_input_arrays(*in, *out);
  // Both totals start at 0 because segments and readings are added one at a time; the copied
  // arrays are overwritten along the way.
  out->sentence_count = 0;
  out->reading_count = 0;

  vantil::progress<unsigned long>* progress =
      collection != nullptr ? collection->progress() : nullptr;
  if (progress != nullptr) {
    if (progress->cancel()) {
      // copy_input_arrays has set this to the input's count, which would make unfinished sentences
      // look like results.
      out->paragraph_count = 0;
      return result_cancelled;
    }
    progress->set_range(0, static_cast<unsigned long>(std::max(in->sentence_count, 0)));
    progress->set(0);
  }

  const auto input_flags = [in](int h) -> std::uint8_t {
    return h >= 0 && h < in->paragraph_count ? in->paragraph_flags()[at(h)] : 0;
  };
  const lxt::engine_settings* settings = collection != nullptr ? collection->settings() : nullptr;
  const bool single_token_rule =
      settings != nullptr && settings->stage_options[lxt::stage_option_single_token] != 0;

  int h = 0, o = 0;
  // Output sentences 0..o-1 are closed; every way out leaves the count at the closed ones.
  const auto leave = [&](int result) {
    out->paragraph_count = o;
    return result;
  };
  while (h < in->sentence_count) {
    disabled_readings = 0;
    if (o >= out->paragraph_capacity()) break;
    out->paragraph(D::paragraph_first_sentence)[at(o)] = out->sentence_count;
    out->paragraph(D::paragraph_analysis)[at(o)] = 0;
    out->paragraph(D::paragraph_truncated)[at(o)] = 0;
    out->paragraph_flags()[at(o)] = input_flags(h);
    if (progress != nullptr) {
      if (progress->cancel()) return leave(result_cancelled);
      progress->set(static_cast<unsigned long>(h));
    }
    // A limit of -1 means none. Otherwise the stop waits until neither this sentence nor the one
    // before it continues a quoted stretch. With limit 5 and the flag on sentences 5 and 6, the
    // loop still analyses 7 and stops at 8.
    if (sentence_limit != -1 && h >= sentence_limit &&
        (h == 0 || (input_flags(h - 1) & flag_quoted) == 0) &&
        (input_flags(h) & flag_quoted) == 0) {
      return leave(cancelled != 0 ? result_cancelled : result_done);
    }

    // A sentence that reaches outside the block's tokens is cut to them.
    const int first_token =
        std::clamp(in->sentence(D::sentence_first_token)[at(h)], 0, in->token_count);
    const int length =
        std::clamp(in->sentence(D::sentence_token_count)[at(h)], 0, in->token_count - first_token);
    input_sentence = h;
    output_sentence = o;
    SetSentence(block_text, in, first_token, length);
    sentence_flags = input_flags(h);

    MarkSpecialTokens();
    FindClauseBoundaries();
    // The count bounds every index into segments below, so it is held to the array's size first.
    segment_count = std::clamp(segment_count, 0, segment_capacity);
    // With the rule on, a sentence of one token skips the full analysis, but its segments still go
    // through the output loop below.
    if (!(single_token_rule && length == 1)) {
      AnalyseSegment();
      if (cancelled != 0) return leave(result_cancelled);
      for (int l = 1; l < segment_count;) {
        // A positive continuation joins the next segment to this one, which takes over its end and
        // its continuation. l stays put after a join, so chains collapse: ends 3, 5, 9 with
        // continuations 1, 1, 0 leave one segment that ends at 9.
        if (segments[at(l - 1)].continuation > 0) {
          segments[at(l - 1)].end = segments[at(l)].end;
          segments[at(l - 1)].continuation = segments[at(l)].continuation;
          std::move(segments.begin() + l + 1, segments.begin() + segment_count,
                    segments.begin() + l);
          --segment_count;
        } else {
          ++l;
        }
      }
    }

    for (int s = 0; s < segment_count; ++s) {
      segment_record& seg = segments[at(s)];
      const int start = first_token + seg.start;
      // Position-based calls such as ReadingsAt and CopySegmentReadings count from these two
      // fields, so from here on they see this segment only. first_token keeps the start of the
      // whole sentence for the segments that follow.
      sentence_start = start;
      sentence_length = seg.end - seg.start;
      disabled_readings = 0;
      if (seg.content != content_nothing && seg.analysed == 0) ApplySegmentRules(s);

      // A separable full stop just before the segment opens a new output sentence. The last
      // condition leaves a place for every input sentence still to come: with o at 10 and 5
      // sentences left, this one included, the capacity must be above 15.
      if (s > 0 && start > 0 &&
          in->token(D::token_type)[at(start - 1)] == token_type_sentence_end &&
          o + in->sentence_count - h < out->paragraph_capacity()) {
        CloseOutputSentence(o);
        ++o;
        if (o >= out->paragraph_capacity()) break;
        int carried = out->paragraph(D::paragraph_analysis)[at(o - 1)];
        if (carried != 0) {
          // The analysis string may hold parts for several output sentences, divided by '/'. From
          // "A/B/C" the closed sentence keeps "A" and the new one gets "B/C", which the next split
          // divides again. Without a slash both point to the same string. chain is a copy, so it
          // stays usable while strings are added.
          const std::string chain = out->String(carried);
          if (const auto slash = chain.find('/'); slash != std::string::npos) {
            const int before = out->AddString(chain.substr(0, slash).c_str());
            carried = out->AddString(chain.substr(slash + 1).c_str());
            if (before < 0 || carried < 0) return leave(result_out_of_memory);
            out->paragraph(D::paragraph_analysis)[at(o - 1)] = before;
          }
        }
        out->paragraph(D::paragraph_analysis)[at(o)] = carried;
        out->paragraph(D::paragraph_truncated)[at(o)] =
            out->paragraph(D::paragraph_truncated)[at(o - 1)];
        out->paragraph(D::paragraph_first_sentence)[at(o)] = out->sentence_count;
        out->paragraph_flags()[at(o)] = input_flags(h);
      }

      // The fields are written at the index equal to the current count, and AddSentence then takes
      // the record in, so record remains its index for the updates below.
      const int record = out->sentence_count;
      out->sentence(D::sentence_first_token)[at(record)] = start;
      out->sentence(D::sentence_token_count)[at(record)] = sentence_length;
      out->sentence(D::sentence_analysis)[at(record)] = seg.analysis;
      out->sentence(D::sentence_flag)[at(record)] = 0;
      out->sentence_flags()[at(record)] = 0;
      if (out->AddSentence() != 0) return leave(result_out_of_memory);

      CopySegmentReadings(s);

      // A segment with content but no analysis string gets verb form descriptors instead. The
      // record was written with 0, so it has to be updated when they set one.
      if (seg.content != content_nothing && seg.analysis == 0) {
        if (AddVerbFormDescriptors(s) < 0) return leave(result_out_of_memory);
        if (seg.analysis != 0) out->sentence(D::sentence_analysis)[at(record)] = seg.analysis;
      }
      // The continuation value of the segment before becomes this segment's flag without its sign:
      // -2 on segment 0 puts 2 on segment 1. Positive links between neighbours were already used
      // up by the joining above.
      if (s > 0 && segments[at(s - 1)].continuation != 0) {
        out->sentence_flags()[at(record)] =
            static_cast<std::uint8_t>(std::abs(segments[at(s - 1)].continuation));
      }
    }
    // The inner loop can leave o at the capacity with the sentence before it already closed;
    // closing o as well would write past the arrays.
    if (o >= out->paragraph_capacity()) break;

    CloseOutputSentence(o);
    ++h;
    ++o;
  }
  out->paragraph_count = o;

  // This needs the final sentence count and finished sentences on both sides, so it can run only
  // after the loop. Exits through leave skip it and the strong decay.
  CompleteElidedSubjects();
  for (LemmaMemory& m : memories) m.DecayStrong();
  if (cancelled != 0 || CancelRequested()) return result_cancelled;
  return result_done;
}

// Writes the readings of the current segment's tokens to the output and clears their marks in the
// input. An analysed segment keeps the readings marked as chosen; in one without an analysis the
// active readings stay, except on tokens covered by a longer reading. Guessed and switched-off
// readings are dropped in both cases.
void PrAnaliza1::CopySegmentReadings(int s) {
  const segment_record& seg = segments[at(s)];
  auto in_readings = input->readings();
  auto out_readings = output->readings();
  const auto first_of = input->token(D::token_first_reading);
  const auto count_of = input->token(D::token_reading_count);
  const int room = output->reading_capacity();

  // Null means that the output is full; the token then keeps what was copied so far.
  const auto copy = [&](const PrReading& r) -> PrReading* {
    if (output->reading_count >= room) return nullptr;
    PrReading& copied = out_readings[at(output->reading_count++)];
    copied = r;
    copied.msd &= ~msd_marks;
    return &copied;
  };

  int covered = 0;  // tokens still covered by a multi-token reading copied before
  for (int t = sentence_start; t < sentence_start + sentence_length; ++t) {
    // Set before the checks, so a token without readings still has a valid start with a count of
    // 0.
    output->token(D::token_first_reading)[at(t)] = output->reading_count;
    output->token(D::token_reading_count)[at(t)] = 0;
    const int first = first_of[at(t)];
    const int count = count_of[at(t)];
    if (first < 0 || count <= 0 ||
        static_cast<std::size_t>(first) + static_cast<std::size_t>(count) > in_readings.size()) {
      covered = std::max(covered - 1, 0);
      continue;
    }
    const auto readings = in_readings.subspan(at(first), at(count));
    const auto chosen_code = static_cast<std::uint32_t>(input->token(D::token_chosen_code)[at(t)]);
    PrReading* first_copied = nullptr;
    int copied = 0;

    if (seg.analysed != 0) {
      const int chosen = std::clamp(input->token(D::token_chosen_reading)[at(t)], 0, count - 1);
      // Round -1 stands for the tagger's chosen reading, which therefore comes first, and its own
      // index is skipped later. With 2 chosen out of four, the order is 2, 0, 1, 3.
      for (int k = -1; k < count; ++k) {
        if (k == chosen) continue;
        const PrReading& r = readings[at(k < 0 ? chosen : k)];
        if ((r.msd & msd_chosen) == 0 || r.switched_off() || guessed(collection, r)) continue;
        PrReading* c = copy(r);
        if (c == nullptr) break;
        if (first_copied == nullptr) first_copied = c;
        ++copied;
      }
      if (first_copied != nullptr && chosen_code != 0)
        bring_code_first(*first_copied, chosen_code, false);
    } else if (covered == 0) {
      for (const PrReading& r : readings) {
        if (r.switched_off() || guessed(collection, r)) continue;
        PrReading* c = copy(r);
        if (c == nullptr) break;
        if (first_copied == nullptr) first_copied = c;
        ++copied;
      }
      if (chosen_code != 0 && first_copied != nullptr) {
        // The copies of one token lie side by side in the output, so first_copied can be indexed.
        // The first copy that has the chosen code is swapped to the front, and the code to the
        // front of its list.
        for (int k = 0; k < copied; ++k) {
          PrReading& c = first_copied[k];
          if (!contains_code(c, chosen_code)) continue;
          if (k != 0) std::swap(c, *first_copied);
          bring_code_first(*first_copied, chosen_code, true);
          break;
        }
      }
    }
    // The input is left as the tagger made it.
    for (PrReading& r : readings) r.msd &= ~msd_marks;
    output->token(D::token_reading_count)[at(t)] = copied;
    // A first reading of span 3 sets this to 2, so the next two tokens are covered and the count
    // runs 2, 1, 0. Covered tokens get no readings in a segment without an analysis.
    covered = first_copied != nullptr && first_copied->span > 1 ? first_copied->span - 1
                                                                : std::max(covered - 1, 0);
  }
}

// Looks for output sentences whose analysis has a GOV node with empty content, and finds the
// arguments of their verb through its frame. Copies of those argument nodes are then placed as ORI
// nodes after matching NOZ and OSZ nodes in the neighbouring quoted sentence. An analysis is not
// edited in place: the new text is added to the output and the segment's offset moved to it.
void PrAnaliza1::CompleteElidedSubjects() {
  PrPodatkiBesedila& out = *output;
  const auto first_segment = out.paragraph(D::paragraph_first_sentence);
  const auto segment_total = out.paragraph(D::paragraph_sentence_count);
  const auto analysis_of = out.sentence(D::sentence_analysis);
  const auto flags = out.paragraph_flags();
  const int sentences = out.paragraph_count;

  for (int t = 0; t < sentences; ++t) {
    std::string s;
    for (int k = first_segment[at(t)]; k < first_segment[at(t)] + segment_total[at(t)]; ++k) {
      const char* a = out.String(analysis_of[at(k)]);
      // data() is usable as a C string here only because the view covers a whole literal with its
      // ending null.
      if (std::strstr(a, empty_subject.data()) != nullptr) {
        // The copy matters: first and second will point into s while new strings are added to the
        // output.
        s = a;
        break;
      }
    }
    if (s.empty()) continue;

    const std::size_t elided = s.find("(0");
    const std::size_t brace = elided == std::string::npos ? elided : s.find('{', elided);
    if (brace == std::string::npos) continue;
    // The number is read as hexadecimal up to the first other character, so "{1A}" gives 26.
    // Without digits the result is 0, and the sentence is skipped below.
    const std::uint32_t entry =
        static_cast<std::uint32_t>(std::strtoul(s.c_str() + brace + 1, nullptr, 16));
    PrFrame frame;
    if (entry == 0 || collection == nullptr ||
        collection->FormFrames(static_cast<std::int32_t>(entry), &frame) < 0) {
      continue;
    }
    // The two flags pick out two arguments of the verb. The first serves nodes with the letter 'p'
    // and the second those with 'd'; one of them is enough to go on.
    const char* first = accepted_node(s.c_str(), argument_digit(frame, 0x1000000));
    const char* second = accepted_node(s.c_str(), argument_digit(frame, 0x2000000));
    if (first == nullptr && second == nullptr) continue;

    const std::size_t gov = s.find(empty_subject);
    // In ":(-GOV" the colon stands three characters before the G. A ':' or ';' there means that
    // GOV comes first inside its parent, so the quoted sentence is the one before; otherwise it is
    // the one after.
    const bool before = gov >= 3 && (s[gov - 3] == ':' || s[gov - 3] == ';');
    const int neighbour = before ? t - 1 : t + 1;
    if (neighbour < 0 || neighbour >= sentences) continue;
    // The quotation must touch this sentence: the one before has to end with a closing mark, the
    // one after has to open with a quotation.
    if ((flags[at(neighbour)] & (before ? flag_quote_closes : flag_quote_opens)) == 0) continue;

    for (int k = first_segment[at(neighbour)];
         k < first_segment[at(neighbour)] + segment_total[at(neighbour)]; ++k) {
      if (analysis_of[at(k)] == 0) continue;
      const char* from = out.String(analysis_of[at(k)]);
      std::string buffer;
      bool inserted = false;
      for (const char* p = from; *p != '\0';) {
        const analysis_string::node n(p);
        const char* source = nullptr;
        if (*p == '(' && (n.label() == "NOZ" || n.label() == "OSZ")) {
          // The heads "(-SFR:(-DSF:(-JED:" take 18 characters, so index 24 is the second letter
          // after the label of the node that follows. That letter must agree with the one in the
          // node to be completed.
          if (first != nullptr && n.letter(4) == 'p' &&
              n.letter(2) == analysis_string::at(first, 24))
            source = first;
          else if (second != nullptr && n.letter(4) == 'd' &&
                   n.letter(2) == analysis_string::at(second, 24))
            source = second;
        }
        if (source == nullptr) {
          // A text that grows too long ends the whole pass; analyses replaced before this point
          // keep their new strings.
          if (buffer.size() + 1 > text_copy_limit) return;
          buffer += *p++;
          continue;
        }
        // A node N becomes "N,(-ORI:copy)", so the copy stands beside it as its next sibling. p
        // then moves past all of N, and nodes inside it are not looked at.
        const std::string copy = ",(-ORI:" + moved_copy(source) + ")";
        const std::size_t length = n.length();
        if (buffer.size() + length + copy.size() > node_copy_limit) return;
        buffer.append(p, length);
        buffer += copy;
        p += length;
        inserted = true;
      }
      if (!inserted) continue;
      const int offset = out.AddString(buffer.c_str());
      // The old analysis stays in place when the new text could not be added.
      if (offset > 0) analysis_of[at(k)] = offset;
    }
  }
}
