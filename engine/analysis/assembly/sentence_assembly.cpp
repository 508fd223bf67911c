// Sentence assembly: the ranked chain becomes the analysis strings of the segments. Each
// group of segments that one candidate covers gets one string, "*(-POV:" + the first
// alternative + ")" and "&(-POV:" + ... for the others; references between candidates
// become references between output segments, relative clauses get their antecedent, and
// the recent-lemma memory learns the sentence's noun phrases and fills pronouns and
// unexpressed subjects from earlier sentences.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/analysis/strings/analysis_string.hpp"
#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using D = PrPodatkiBesedila;
using analysis::Candidate;
using analysis_string::at;
using analysis_string::has_at;

constexpr int alternative_search_limit = 20;
constexpr std::size_t alternative_margin = 100;
// The longest clause the subject and pronoun step works on.
constexpr std::size_t memory_clause_limit = 4999;
constexpr std::size_t remembered_head_limit = 999;
constexpr std::int64_t kept_insertion_score = -1000;
constexpr int memory_ranks = LemmaMemory::ranks;
// Numbering follows references at most this deep and this often per chain element: shared
// references could otherwise be walked again and again.
constexpr std::size_t numbering_depth_limit = 200;
constexpr int numbering_step_limit = 100000;

std::size_t ix(int i) { return static_cast<std::size_t>(i); }

// A three-letter kind of the recent-lemma memory as its 32-bit value.
int memory_kind(std::string_view three) {
  return static_cast<unsigned char>(three[0]) | static_cast<unsigned char>(three[1]) << 8 |
         static_cast<unsigned char>(three[2]) << 16;
}

bool holds(const char* node, const char* part) {
  return FindTagInGroup(node, part, nullptr, nullptr, nullptr) != 0;
}

std::size_t node_length(const char* node) {
  return static_cast<std::size_t>(std::max(TagGroupLength(node, 0), 0));
}

// The creation indices of the "@" list at s[i] (i at the "@"); `end` gets the offset after it.
std::vector<int> reference_list(const char* s, std::size_t i, std::size_t& end) {
  std::vector<int> list;
  std::size_t k = i + 1;
  while (s[k] >= '0' && s[k] <= '9') {
    long value = 0;
    while (s[k] >= '0' && s[k] <= '9') {
      if (value < 10000000) value = value * 10 + (s[k] - '0');
      ++k;
    }
    list.push_back(static_cast<int>(value));
    if (s[k] != ',' || s[k + 1] < '0' || s[k + 1] > '9') break;
    ++k;
  }
  end = k;
  return list;
}

// A node copied into another analysis: its marker "-" and every non-empty token list "[/]",
// its tokens lying elsewhere. `leave` (offsets into the node) is left out.
std::string foreign_copy(std::string_view node, std::size_t leave_from = 0,
                         std::size_t leave_to = 0) {
  std::string copy;
  copy.reserve(node.size());
  for (std::size_t i = 0; i < node.size(); ++i) {
    if (i >= leave_from && i < leave_to) continue;
    if (node[i] == '[') {
      std::size_t close = node.find(']', i);
      if (close == std::string_view::npos) close = node.size();
      copy += close == i + 1 ? "[]" : "[/]";
      i = close;
      continue;
    }
    copy += node[i];
  }
  if (copy.size() > 1) copy[1] = '-';
  return copy;
}

}  // namespace

void PrAnaliza1::NumberCandidate(int r, int& counter, char letter1, char letter2) {
  analysis::numbering_walk walk;
  NumberCandidateWalk(r, counter, letter1, letter2, walk);
}

void PrAnaliza1::NumberCandidateWalk(int r, int& counter, char letter1, char letter2,
                                     analysis::numbering_walk& walk) {
  if (r < 0 || r >= candidate_count) return;
  Candidate& c = candidates[ix(r)];
  if (c.group > 5) return;
  // A reference back to a candidate being numbered (a cycle) is not followed.
  std::vector<int>& active = walk.active;
  if (std::ranges::find(active, r) != active.end() || active.size() >= numbering_depth_limit ||
      ++walk.steps > numbering_step_limit)
    return;
  active.push_back(r);

  const int from = c.start >= 0 ? c.start : c.savedStart;
  for (int k = 0; k < segment_count; ++k) {
    analysis::segment_record& s = segments[ix(k)];
    if (s.start >= from && s.end <= c.end && (s.group == 0 || s.group < counter))
      s.group = static_cast<std::int16_t>(counter);
  }
  if (c.group == 0 || c.group == counter) c.group = counter;
  c.alternative = 0;
  c.assembly = {letter1, letter2};
  ++counter;

  const char* s = CandidateString(c);
  if (letter2 == '-' && has_at(s, 2, "STA")) letter2 = at(s, 10);

  const lxt::engine_settings* settings = collection != nullptr ? collection->settings() : nullptr;
  const bool first_only =
      settings != nullptr && settings->stage_options[lxt::stage_option_alternatives] == 1;
  char x = '-';
  for (std::size_t i = 0; s[i] != '\0';) {
    if (s[i] == '(') {
      const analysis_string::node n(s + i);
      if (n.is("ORI")) {
        i += std::max<std::size_t>(node_length(s + i), 1);
        continue;
      }
      if (n.is("GOV") || (n.is("ODV") && (n.letter(1) == 'v' || n.letter(1) == 'p'))) x = 'o';
    } else if (s[i] == ')' && s[i + 1] == ')' && x != '-') {
      x = '-';
    }
    if (s[i] != '@') {
      ++i;
      continue;
    }
    std::size_t end = i;
    const std::vector<int> list = reference_list(s, i, end);
    int f = counter;
    int previous = -1;
    for (std::size_t e = 0; e < list.size(); ++e) {
      const int n = list[e];
      if (n < 0 || n >= candidate_count) break;
      const int g = candidates[ix(n)].order;
      if (g < 0 || g >= candidate_count) break;
      Candidate& gc = candidates[ix(g)];
      if (e == 0) {
        f = counter;
        if (gc.group != 0) {
          const int old = gc.alternative;
          if (g != r) NumberCandidateWalk(g, counter, x, letter2, walk);
          if (old > 0) gc.alternative = old;
        } else {
          int next_alternative = 0;
          for (int j = 0; j < candidate_count; ++j) {
            const Candidate& o = candidates[ix(j)];
            if (j != g && o.group != 0 && o.start == gc.start && o.end == gc.end)
              next_alternative = std::max(next_alternative, o.alternative + 1);
          }
          if (g != r) NumberCandidateWalk(g, counter, x, letter2, walk);
          if (next_alternative != 0) gc.alternative = next_alternative;
        }
        if (first_only) break;
      } else {
        const int alternative = candidates[ix(previous)].alternative + 1;
        counter = f;
        if (g != r) NumberCandidateWalk(g, counter, x, letter2, walk);
        gc.alternative = alternative;
      }
      previous = g;
    }
    i = std::max(end, i + 1);
  }
  active.pop_back();
}

namespace {

// One call of the assembly: its passes over the segments and the writing of one group's
// alternatives.
class sentence_assembler {
 public:
  sentence_assembler(PrAnaliza1& a, analysis::assembly_pass pass,
                     const analysis::candidate_chain& chain, std::size_t capacity)
      : a_(a), writing_(pass == analysis::assembly_pass::writing), chain_(chain),
        capacity_(capacity) {
    const lxt::engine_settings* settings =
        a.collection != nullptr ? a.collection->settings() : nullptr;
    setting_ = settings != nullptr ? settings->stage_options[lxt::stage_option_alternatives] : 0;
  }

  int Run() {
    for (int k = 0; k < a_.segment_count; ++k) a_.segments[ix(k)].group = 0;
    for (int j = 0; j < a_.candidate_count; ++j) a_.candidates[ix(j)].group = 0;
    int counter = 1;
    std::size_t next = 0;
    for (int i = 0; i < a_.segment_count; ++i) {
      if (a_.CancelTest()) return -1;
      analysis::segment_record& seg = a_.segments[ix(i)];
      if (seg.analysis != 0 || seg.assembly_state >= 1) continue;
      if (seg.group == 0) {
        if (next >= chain_.elements.size()) continue;
        const int c = chain_.elements[next];
        if (c < 0 || c >= a_.candidate_count) {
          ++next;
          continue;
        }
        if (seg.start != a_.candidates[ix(c)].start) continue;
        ++next;
        if (a_.candidates[ix(c)].end == 0) continue;
        a_.NumberCandidate(c, counter, '-', '-');
        if (!chain_.Found()) NumberSameSpan(c);
      }
      const int group = seg.group;
      MarkMembers(i, group, false);
      out_.clear();
      if (WriteAlternatives(i, group) != 0) return -1;
      if (!out_.empty()) {
        if (writing_) {
          for (LemmaMemory& m : a_.memories) m.Commit();
          const int offset = a_.output != nullptr ? a_.output->AddString(out_.c_str()) : -1;
          if (offset < 0) return -1;
          seg.analysis = offset;
        }
        seg.analysed = 1;
        MarkMembers(i, group, true);
      } else if (writing_) {
        for (LemmaMemory& m : a_.memories) m.Forget();
      }
    }
    return 0;
  }

 private:
  Candidate& C(int j) { return a_.candidates[ix(j)]; }
  const char* S(int j) { return a_.CandidateString(C(j)); }

  // Without a complete chain every candidate of the chain element's span is an alternative.
  void NumberSameSpan(int c) {
    int alternative = 1;
    for (int j = 0; j < a_.candidate_count; ++j) {
      if (j == c || C(j).start != C(c).start || C(j).end != C(c).end) continue;
      C(j).group = C(c).group;
      C(j).alternative = alternative++;
    }
  }

  // The carrier's state -1; the group's later segments 1 right after the member before them,
  // else 2. `analysed` also marks them analysed and gives a state-2 member the carrier's string.
  void MarkMembers(int carrier, int group, bool analysed) {
    analysis::segment_record& seg = a_.segments[ix(carrier)];
    seg.assembly_state = -1;
    int previous = carrier;
    for (int j = carrier + 1; j < a_.segment_count; ++j) {
      analysis::segment_record& m = a_.segments[ix(j)];
      if (m.group != group) continue;
      const bool follows = j == previous + 1;
      m.assembly_state = follows ? 1 : 2;
      if (analysed) {
        m.analysed = 1;
        if (!follows) m.analysis = seg.analysis;
      }
      previous = j;
    }
  }

  // The candidate of alternative k of the group; -1 when the group has no more.
  int FindAlternative(int group, int k) {
    const int only = chain_.alternatives[0];
    for (int j = 0; j < a_.candidate_count; ++j) {
      const Candidate& c = C(j);
      if (c.start == -1) continue;
      int r = -1;
      // The ranking's alternatives stand for the chain's one candidate: its group only.
      if (k > 0 && only >= 0 && only < a_.candidate_count && c.group == group &&
          c.start == C(only).start && c.end == C(only).end) {
        if (k > analysis::alternatives_kept) return -1;
        r = chain_.alternatives[ix(k)];
        if (r < 0 || r >= a_.candidate_count) return -1;
      } else if (c.group == group && c.alternative == k) {
        r = j;
      } else {
        continue;
      }
      if (C(r).fallback == 0) return r;
      ClearChosenMarks(C(r));
    }
    return -1;
  }

  void ClearChosenMarks(const Candidate& c) {
    for (int p = c.start; p < c.end; ++p)
      for (PrReading& r : a_.ReadingsAt(p)) r.msd &= ~analysis::msd_chosen;
  }

  // Calls `f(token position, absolute reading index)` for every word of the phrase records
  // in R's cells.
  template <typename F>
  void ForEachWord(const Candidate& r, F&& f) {
    const auto readings = a_.input->readings();
    for (int p = r.start; p < r.end;) {
      const std::size_t cell = ix(r.cellOffset + p - r.start);
      const int record = cell < a_.candidate_cells.size() ? a_.candidate_cells[cell] : -1;
      if (record < 0 || record >= a_.phrase_record_count) {
        ++p;
        continue;
      }
      const analysis::PhraseRecord& rec = a_.phrase_records[ix(record)];
      int t = p;
      for (int w = 0; w < rec.wordCount && w < analysis::max_phrase_words; ++w) {
        const int ri = rec.readings[ix(w)];
        if (ri >= 0 && ix(ri) < readings.size()) {
          f(t, ri);
          t += std::max(readings[ix(ri)].span, 1);
        } else {
          ++t;
        }
      }
      p += std::max<int>(rec.tokenCount, 1);
    }
  }

  void ChooseReadings(const Candidate& r) {
    auto chosen_reading = a_.input->token(D::token_chosen_reading);
    const auto chosen_code = a_.input->token(D::token_chosen_code);
    const auto first_reading = a_.input->token(D::token_first_reading);
    ForEachWord(r, [&](int position, int reading) {
      const int t = a_.sentence_start + position;
      if (t < 0 || t >= a_.input->token_count || chosen_code[ix(t)] != 0) return;
      chosen_reading[ix(t)] = reading - first_reading[ix(t)];
    });
  }

  void MarkChosen(const Candidate& r) {
    auto readings = a_.input->readings();
    ForEachWord(r, [&](int, int reading) { readings[ix(reading)].msd |= analysis::msd_chosen; });
  }

  // The chosen lexicon codes named by R's code groups "{entry;code...}[tokens]". False when a
  // group names a token outside the sentence.
  bool ChooseCodes(const Candidate& r, const char* s) {
    auto chosen_code = a_.input->token(D::token_chosen_code);
    const auto chosen_reading = a_.input->token(D::token_chosen_reading);
    const auto first_reading = a_.input->token(D::token_first_reading);
    const auto reading_count = a_.input->token(D::token_reading_count);
    const auto readings = a_.input->readings();
    const long low = static_cast<long>(a_.sentence_start) + r.start;
    const long high = low + a_.sentence_length;
    for (std::size_t i = 0; s[i] != '\0'; ++i) {
      if (s[i] != '{') continue;
      std::size_t k = i + 1;
      while (s[k] != '\0' && s[k] != ';' && s[k] != '}') ++k;
      if (s[k] != ';') continue;
      std::uint32_t code = 0;
      for (++k; std::isxdigit(static_cast<unsigned char>(s[k])) != 0; ++k)
        code = code * 16 + static_cast<std::uint32_t>(HexValue(s[k]));
      // The end of this brace group, nested groups included.
      for (int depth = 1; s[k] != '\0' && depth > 0; ++k) {
        if (s[k] == '{') ++depth;
        if (s[k] == '}') --depth;
      }
      i = k - 1;
      if (code == 0 || s[k] != '[') continue;
      for (++k; s[k] != '\0' && s[k] != ']' && s[k] != '/';) {
        if (s[k] < '0' || s[k] > '9') {
          ++k;
          continue;
        }
        long t = 0;
        while (s[k] >= '0' && s[k] <= '9') {
          if (t < 100000000) t = t * 10 + (s[k] - '0');
          ++k;
        }
        if (t < low || t >= high || t >= a_.input->token_count) return false;
        const std::size_t token = ix(static_cast<int>(t));
        if (reading_count[token] <= 0 || chosen_code[token] != 0) continue;
        const int index =
            first_reading[token] + std::clamp(chosen_reading[token], 0, reading_count[token] - 1);
        if (index < 0 || ix(index) >= readings.size()) continue;
        const PrReading& reading = readings[ix(index)];
        for (std::size_t c = 0; c < reading.code_count(); ++c) {
          if (reading.code(c) == code) {
            chosen_code[token] = static_cast<std::int32_t>(code);
            break;
          }
        }
      }
      i = k > 0 ? k - 1 : k;
    }
    return true;
  }

  static int HexValue(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
  }

  // Whether `more` bytes still fit the whole output buffer.
  bool Fits(std::size_t more) const { return out_.size() + more < capacity_; }

  // The index of the output segment record that will carry group `group`.
  int OutputSegment(int group) const {
    int s = a_.output != nullptr ? a_.output->sentence_count : 0;
    for (int j = 0; j < a_.segment_count; ++j) {
      const analysis::segment_record& seg = a_.segments[ix(j)];
      if (seg.group == group) break;
      const bool record = j == 0 || a_.segments[ix(j - 1)].continuation == 0 || seg.analysed != 0;
      if (record && seg.assembly_state != 1) ++s;
    }
    return s;
  }

  // R's string with every "@" list of creation indices rewritten as "s.a" segment references.
  std::string Rewrite(int r) {
    const char* s = S(r);
    std::string text;
    text.reserve(std::strlen(s) + 16);
    for (std::size_t i = 0; s[i] != '\0';) {
      if (s[i] != '@') {
        text += s[i++];
        continue;
      }
      std::size_t end = i;
      const std::vector<int> list = reference_list(s, i, end);
      text += '@';
      for (std::size_t e = 0; e < list.size(); ++e) {
        const int n = list[e];
        if (n < 0 || n >= a_.candidate_count) break;
        const int g = C(n).order;
        if (g < 0 || g >= a_.candidate_count) break;
        if (C(g).referrer == 0) C(g).referrer = r;
        if (e > 0) text += ',';
        text += std::to_string(OutputSegment(C(g).group)) + "." +
                std::to_string(C(g).alternative);
        if (setting_ == 1) break;
      }
      i = std::max(end, i + 1);
    }
    return text;
  }

  int WriteAlternatives(int segment, int group) {
    bool first_written = true;
    for (int k = 0; k < alternative_search_limit; ++k) {
      const int r = FindAlternative(group, k);
      if (r < 0) break;
      const Candidate& rc = C(r);
      if (k == 0) {
        ChooseReadings(rc);
        if (writing_ && !ChooseCodes(rc, S(r))) return -1;
      }
      if (setting_ == 0 || k < setting_) MarkChosen(rc);
      if (!writing_) {
        out_ = "*";
        continue;
      }
      const std::size_t length = std::strlen(S(r));
      if (!Fits(length + alternative_margin)) continue;
      std::string c = Rewrite(r);
      const std::string opening = out_.empty() ? "*(-POV:" : "&(-POV:";
      if (!Fits(opening.size() + c.size() + 1)) continue;
      if (at(c.c_str(), 4) == 'A') {
        ClauseLetters(rc, c);
        if (segment > 0 && at(c.c_str(), 5) == 'r') InsertAntecedent(rc, c);
        if (const auto ori = c.find("(-ORI;"); ori != std::string::npos) c[ori + 5] = ':';
        if (first_written) FillFromMemory(c);
      } else if (first_written) {
        RememberSubject(c);
      }
      out_ += opening;
      out_ += c;
      out_ += ')';
      first_written = false;
    }
    return 0;
  }

  void ClauseLetters(const Candidate& r, std::string& c) {
    const char letter = r.assembly[0];
    if (letter != 0 && letter != '-' && c.size() > 7) c[7] = letter;
  }

  // A relative clause gets a copy of its antecedent, the noun phrase whose modifier refers to
  // it, after its relative pronoun.
  void InsertAntecedent(const Candidate& r, std::string& c) {
    if (r.referrer < 0 || r.referrer >= a_.candidate_count) return;
    const char* p = S(r.referrer);
    const std::string creation = std::to_string(r.creation);
    std::size_t match = std::string::npos;
    for (const char* q = std::strstr(p, "(@"); q != nullptr && match == std::string::npos;
         q = std::strstr(q + 2, "(@")) {
      std::size_t end = 0;
      const std::size_t at_sign = static_cast<std::size_t>(q - p) + 1;
      std::size_t element = at_sign + 1;
      for (const int n : reference_list(p, at_sign, end)) {
        const std::string text = std::to_string(n);
        const char after = p[element + text.size()];
        if (text == creation && (after == ')' || after == ',')) {
          match = element;
          break;
        }
        element += text.size() + 1;
      }
    }
    if (match == std::string::npos) return;

    std::size_t pfr = std::string::npos, sfr = std::string::npos;
    int depth = 0;
    for (std::size_t i = match; i-- > 0;) {
      if (p[i] == ')') --depth;
      if (p[i] != '(') continue;
      ++depth;
      const analysis_string::node n(p + i);
      if (pfr == std::string::npos && n.is("PFR")) pfr = i;
      if (depth >= 6 && n.is("SFR")) {
        sfr = i;
        break;
      }
    }
    if (pfr == std::string::npos || sfr == std::string::npos) return;
    const std::size_t antecedent_length = node_length(p + sfr);
    if (pfr > sfr + antecedent_length || pfr <= sfr) return;

    // Left out: the modifier with the character before it, and a run of ","-separated nodes
    // right after it.
    std::size_t leave_to = pfr + node_length(p + pfr);
    while (p[leave_to] == ',' && p[leave_to + 1] == '(')
      leave_to += 1 + std::max<std::size_t>(node_length(p + leave_to + 1), 1);
    const std::string copy = foreign_copy(std::string_view(p + sfr, antecedent_length),
                                          pfr - 1 - sfr,
                                          std::min(leave_to, sfr + antecedent_length) - sfr);

    // The role digit names the node of the relative's place; without one the relative word is
    // the subject, and "(-" would name the clause itself, whose first pronoun may be a clitic
    // object of its own ("fant, ki jo ima rad").
    const char role = at(c.c_str(), 6);
    const std::string key = role == '0' ? "(-PDO" : role == '-' ? "OSB:(" : std::string("(") + role;
    const std::size_t back = role == '-' ? 2 : 0;
    std::size_t pronoun = std::string::npos;
    for (std::size_t from = back, occurrence = 0; occurrence < 2; ++occurrence) {
      std::size_t found = c.find(key, from);
      if (found == std::string::npos) return;
      found -= back;
      for (const char* form : {"(-OSZ", "(-NOZ", "(-PRZ"}) {
        const int offset = FindTagInGroup(c.c_str() + found, form, nullptr, nullptr, nullptr);
        if (offset != 0) {
          pronoun = found + static_cast<std::size_t>(offset);
          break;
        }
      }
      if (pronoun != std::string::npos) break;
      from = found + back + 1;
    }
    if (pronoun == std::string::npos) return;
    const std::size_t after = pronoun + node_length(c.c_str() + pronoun);
    if (c.compare(after, 2, ",(") == 0 && analysis_string::node(c.c_str() + after + 1).is("ORI"))
      return;
    const std::string insertion = ",(-ORI;" + copy + ")";
    // The output buffer bounds the insertion: what does not fit is left out.
    if (!Fits(c.size() + insertion.size() + 8)) return;
    c.insert(after, insertion);
  }

  LemmaMemory& Memory() {
    const std::uint8_t flags = a_.sentence_flags;
    if ((flags & 1) == 0) return a_.memories[0];
    if ((flags & 2) != 0) a_.memories[1].Forget();
    return a_.memories[1];
  }

  // Inserts ",(-ORI" + separator + the remembered node T + ")" at `after`; false when the
  // clause would grow past its limit.
  bool InsertRemembered(std::string& c, std::size_t after, const char* t, char separator) {
    const std::string copy = foreign_copy(std::string_view(t, node_length(t)));
    if (c.size() + copy.size() + 8 > memory_clause_limit || !Fits(c.size() + copy.size() + 8))
      return false;
    c.insert(after, std::string(",(-ORI") + separator + copy + ")");
    return true;
  }

  // The subject and pronoun step of a clause: its noun phrases are remembered, and pronouns
  // and unexpressed subjects get the remembered phrase they stand for.
  void FillFromMemory(std::string& c) {
    if (c.size() > memory_clause_limit) return;
    LemmaMemory& memory = Memory();
    int kind = 0;
    for (std::size_t i = 0; i < c.size(); ++i) {
      if (c[i] != '(') continue;
      const char* node = c.c_str() + i;
      const analysis_string::node n(node);
      if (n.marker() == '*') {
        i += std::max<std::size_t>(node_length(node), 1) - 1;
        continue;
      }
      if (n.is("PDO")) {
        const char m = n.letter(1);
        if (m == 'a' || m == 'c' || m == 'j') {
          kind = memory_kind(std::string{'P', 'D', m});
          if (!FillObject(c, i, m, memory, kind)) return;
          node = c.c_str() + i;
        }
      }
      const analysis_string::node tracked(node);
      if (tracked.is("PDO")) kind = memory_kind("PDO");
      if (tracked.is("PR1")) kind = memory_kind("PR1");
      if (tracked.is("PR2")) kind = memory_kind("PR2");
      if (tracked.is("PR3") || tracked.is("PRI")) kind = memory_kind("PR3");
      if (tracked.is("PR4") || tracked.is("PRD")) kind = memory_kind("PR4");
      if (tracked.is("OSB")) kind = memory_kind("OSB");
      if (i > 0 && tracked.is("STA")) {
        i += std::max<std::size_t>(node_length(node), 1) - 1;
        continue;
      }
      if (tracked.is("SFR") && !FillPhrase(c, i, memory, kind)) return;
    }
  }

  // A "PDO" object of subtype m whose word is a reflexive or personal form: filled from the
  // memory; any other is remembered. False ends the step (the clause would grow too long).
  bool FillObject(std::string& c, std::size_t i, char m, LemmaMemory& memory, int kind) {
    const char* node = c.c_str() + i;
    const std::size_t length = node_length(node);
    const std::string_view whole(node, length);
    bool passed = has_at(node, 6, ":(-PRF:(-PRSo:{");
    std::uint32_t code = 0;
    if (passed) {
      const std::size_t semicolon = length > 22 ? whole.find(';', 22) : std::string_view::npos;
      passed = semicolon != std::string_view::npos;
      for (std::size_t k = semicolon + 1; passed && k < length && std::isxdigit(
                                                          static_cast<unsigned char>(node[k]));
           ++k)
        code = code * 16 + static_cast<std::uint32_t>(HexValue(node[k]));
    }
    passed = passed && code != 0;
    std::uint32_t value = 0;
    if (passed) {
      value = a_.LexiconProperties(code).value3;
      passed = value != 0 && !holds(node, "(-VEZ");
    }
    if (passed) {
      const auto fixed = [&](int k) {
        return static_cast<std::uint32_t>(a_.collection->FixedCode(k));
      };
      passed = value == fixed(66) || value == fixed(65) || value == fixed(67);
    }
    if (!passed) {
      if (!holds(node, "(-ORI") && !holds(node, "(-VPR")) memory.Add(kind, node);
      return true;
    }
    const char* t = memory.Find(0, kind, 'P', m == 'a' ? 'j' : m, '-', '-', nullptr);
    if (t == nullptr || (m == 'a' && at(t, 5) == 'j') || (m == 'j' && at(t, 5) == 'a') ||
        holds(node, "PRP"))
      return true;
    const std::size_t after = i + 13 + node_length(node + 13);
    return InsertRemembered(c, after, t, ':');
  }

  // A noun phrase: its pronoun or unexpressed head gets the remembered phrase it stands for
  // when the clause still scores; a phrase without one is remembered.
  bool FillPhrase(std::string& c, std::size_t i, LemmaMemory& memory, int& kind) {
    const char* n = c.c_str() + i;
    int q = FindTagInGroup(n, "(-OSZ", "SFR", "STA", nullptr);
    if (q == 0) q = FindTagInGroup(n, "(-NOZ", "SFR", "STA", nullptr);
    const bool nested = holds(n, "(-STA") || holds(n, "(-IMP") || holds(n, "(-SFR");
    if (q == 0 && !nested) q = FindTagInGroup(n, "(-SAM", "SFR", "STA", "IMP");
    if (q == 0) {
      if (!holds(n, "(-ORI") && !holds(n, "(-VPR")) memory.Add(kind, n);
      return true;
    }
    if (holds(n, "(-ORI")) return true;
    const std::size_t pronoun = i + static_cast<std::size_t>(q);
    if (at(c.c_str() + pronoun, 5) == 'd') return true;
    for (int rank = 0; rank < memory_ranks; ++rank) {
      n = c.c_str() + i;
      const char* qn = c.c_str() + pronoun;
      const bool own_name = analysis_string::node(qn).is("SAM");
      const char* t =
          own_name ? memory.Find(rank, kind, 'M', '-', '-', 'd', qn)
                   : memory.Find(rank, kind, at(qn, 8), at(qn, 7), at(qn, 6),
                                 analysis_string::node(qn).is("OSZ") && kind == memory_kind("OSB")
                                     ? 'd'
                                     : '-',
                                 nullptr);
      if (t == nullptr) {
        memory.Add(kind, n);
        return true;
      }
      if (AlreadyInClause(c, t)) continue;
      const std::string backup = c;
      if (!InsertRemembered(c, pronoun + node_length(qn), t, ';')) return false;
      std::int64_t base = 0;
      const std::int64_t score =
          a_.scorer != nullptr ? a_.scorer->ScoreClause(c.c_str(), &base, nullptr, 0, 1, 0, 0)
                               : kept_insertion_score - 1;
      if (score >= kept_insertion_score) {
        if (const auto ori = c.find("(-ORI;", i); ori != std::string::npos) c[ori + 5] = ':';
        return true;
      }
      c = backup;
    }
    return true;
  }

  // Whether the head of remembered phrase T ("(-JED" up to its first ";") is already a node
  // of the clause.
  static bool AlreadyInClause(const std::string& c, const char* t) {
    const char* head = std::strstr(t, "(-JED");
    if (head == nullptr || std::strlen(head) > remembered_head_limit) return false;
    const char* semicolon = std::strchr(head, ';');
    if (semicolon == nullptr) return false;
    const std::string prefix(head, static_cast<std::size_t>(semicolon - head) + 1);
    return FindTagInGroup(c.c_str(), prefix.c_str(), nullptr, nullptr, nullptr) != 0;
  }

  // A sentence analysis's subject (or first object) phrase is remembered.
  void RememberSubject(const std::string& c) {
    LemmaMemory& memory = Memory();
    for (const char* form : {"(-OSB", "(-PR4", "(-PR3", "(-PRD", "(-PRI"}) {
      const std::size_t found = c.find(form);
      if (found == std::string::npos) continue;
      const char* node = c.c_str() + found;
      const int offset = FindTagInGroup(node, "(-SFR", nullptr, nullptr, nullptr);
      if (offset == 0) return;
      const char* sfr = node + offset;
      for (const char* part : {"(-ORI", "(-VPR", "(-OSZ", "(-NOZ"})
        if (holds(sfr, part)) return;
      int kind = memory_kind("PR3");
      memory.Add(kind, sfr);
      return;
    }
  }

  PrAnaliza1& a_;
  const bool writing_;
  const analysis::candidate_chain& chain_;
  const std::size_t capacity_;
  int setting_ = 0;
  std::string out_;
};

}  // namespace

int PrAnaliza1::AssembleSentence(analysis::assembly_pass pass,
                                 const analysis::candidate_chain& chain, std::size_t capacity) {
  if (segment_count <= 0 || input == nullptr) return 0;
  return sentence_assembler(*this, pass, chain, capacity).Run();
}
