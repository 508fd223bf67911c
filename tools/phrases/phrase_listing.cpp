/*
 * Runs the sentence analysis over tagged text and turns its internal tables into plain listings. A
 * grammar loads the collection and attaches the compiled word groups found in the same file.
 * Analyse then takes the text block by block and sentence by sentence through one reused analysis
 * object, copying tokens, segments, clause results, phrase records and chart items into sentence
 * values before the next sentence overwrites them. The coverage, share and writing functions work
 * only on those copies, so they need neither the grammar nor the analysis. Token spans are
 * relative to their sentence, with an exclusive end.
 */
#include "tools/phrases/phrase_listing.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>

#include "engine/analysis/core/analysis.hpp"
#include "engine/analysis/phrases/phrase_records.hpp"
#include "engine/analysis/scorer/scorer.hpp"
#include "engine/frame/text_data.hpp"
#include "vantil/stream/memory_file.hpp"

namespace phrase_tool {

namespace {

using D = PrPodatkiBesedila;

// Offset of section 1 in the section table.
constexpr std::size_t kSection1At = 152;

// Binary mode keeps the bytes as they are on disk, which the offsets read from the image depend
// on. An empty file gives an empty vector; only a file that cannot be opened throws.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The letter whose bit code equals `bits` in an alphabet of (letter, code) pairs.
template <std::size_t N>
std::string LetterOf(std::uint8_t bits,
                     const std::array<std::pair<char, std::uint8_t>, N>& alphabet) {
  // Only an exact match yields a letter, so a combination of bits without an entry of its own is
  // printed as a number: 12 in kCases gives "{12}". Zero, no bit set, gives "-".
  if (bits == 0) return "-";
  for (const auto& [letter, code] : alphabet) {
    if (code == bits) return std::string(1, letter);
  }
  return "{" + std::to_string(bits) + "}";
}

// The codes are bit sets: m, z and s are single bits and the capitals are their unions, such as B
// = 5 = m + s and D = 7 for all three.
constexpr std::array<std::pair<char, std::uint8_t>, 7> kGenders{
    {{'m', 1}, {'z', 2}, {'A', 3}, {'s', 4}, {'B', 5}, {'C', 6}, {'D', 7}}};
// Lower-case letters and R are single bits; the other capitals stand for unions, for example A = 9
// = i + t, C = 40 = t + o and I = 38 = r + d + o.
constexpr std::array<std::pair<char, std::uint8_t>, 15> kCases{{{'i', 1},
                                                                {'r', 2},
                                                                {'d', 4},
                                                                {'t', 8},
                                                                {'m', 16},
                                                                {'o', 32},
                                                                {'z', 64},
                                                                {'R', 128},
                                                                {'A', 9},
                                                                {'B', 20},
                                                                {'C', 40},
                                                                {'D', 10},
                                                                {'I', 38},
                                                                {'J', 36},
                                                                {'K', 6}}};
constexpr std::array<std::pair<char, std::uint8_t>, 5> kDeterminers{
    {{'d', 1}, {'n', 2}, {'A', 3}, {'v', 4}, {'b', 8}}};

// A zero character prints as "_", so the column stays visible and the string holds no embedded
// NUL.
std::string Letter(char c) { return std::string(1, c == '\0' ? '_' : c); }

// Makes a printable copy of one record. The features array holds the agreement positions first and
// the descriptor positions directly after them.
record RecordOf(const analysis::PhraseRecord& r, const std::vector<std::string>& tokens) {
  record out;
  out.label = std::string(analysis::LabelOfCategory(r.category));
  // A category without a label stays identifiable by its number, as in "?57".
  if (out.label.empty()) out.label = "?" + std::to_string(r.category);
  out.start = r.start;
  out.tokens = r.tokenCount;
  for (int k = 0; k < analysis::agreement_letters; ++k) {
    const char c = r.features[static_cast<std::size_t>(k)];
    const auto bits = static_cast<std::uint8_t>(c);
    // Positions 0, 2 and 8 hold bit codes and go through the alphabets; the remaining agreement
    // positions already hold characters.
    if (k == 0) {
      out.agreement += LetterOf(bits, kGenders);
    } else if (k == 2) {
      out.agreement += LetterOf(bits, kCases);
    } else if (k == 8) {
      out.agreement += LetterOf(bits, kDeterminers);
    } else {
      out.agreement += Letter(c);
    }
  }
  for (int k = 0; k < analysis::descriptor_letters; ++k) {
    out.descriptor += Letter(r.features[static_cast<std::size_t>(analysis::agreement_letters + k)]);
  }
  out.flags = r.flags;
  out.opener = r.opener;
  out.disabled = r.disabled != 0;
  // A record with start 3 and 2 tokens joins tokens 3 and 4. The second bound stops a span that
  // runs past the sentence from reading beyond its tokens.
  for (int t = r.start; t < r.start + r.tokenCount && t < static_cast<int>(tokens.size()); ++t) {
    if (!out.words.empty()) out.words += ' ';
    out.words += tokens[static_cast<std::size_t>(t)];
  }
  return out;
}

}  // namespace

grammar::grammar(const std::string& path) : lexicon_(path) {
  const std::vector<std::uint8_t> image = ReadFile(path);
  std::uint32_t offset = 0;
  // Assembles a little-endian 32-bit offset byte by byte, independent of the host's byte order:
  // bytes 10 27 00 00 (hex) give 10000. An image that ends before the entry leaves the offset at
  // 0, which is rejected below.
  for (std::size_t i = 0; i < 4 && kSection1At + i < image.size(); ++i) {
    offset |= static_cast<std::uint32_t>(image[kSection1At + i]) << (8 * i);
  }
  if (offset == 0 || offset >= image.size())
    throw std::runtime_error(path + " has no compiled word groups");
  // The section's length is not worked out here, so the copy runs from its offset to the end of
  // the file.
  std::vector<std::uint8_t> section(image.begin() + offset, image.end());
  vantil::stream::memory_file file(section.data(), section.size());
  if (groups_.ReadSection(file) != 0 || group_count() == 0) {
    throw std::runtime_error(path + ": the compiled word groups cannot be read");
  }
  // Attaching comes last, after every check that throws: the destructor, which detaches, does not
  // run for an object whose constructor threw.
  collection().AttachDictionaries(&groups_, nullptr);
}

// The body runs before the members are destroyed, so the collection drops its pointer to groups_
// while groups_ still exists.
grammar::~grammar() { collection().AttachDictionaries(nullptr, nullptr); }

int grammar::group_count() const {
  const PrWordGroup* groups = nullptr;
  return groups_.WordGroups(&groups);
}

std::string record::text() const {
  std::string s = label + " " + std::to_string(start) + "+" + std::to_string(tokens) + " " +
                  agreement + " " + descriptor + " f" + std::to_string(flags) +
                  (opener ? " opener" : "") + "  " + words;
  if (disabled) s += "  (off)";
  return s;
}

namespace {

// The analysis with the clause results that clause typing files noted as they are filed.
class clause_listing_analysis : public PrAnalizaSL {
 public:
  using PrAnalizaSL::PrAnalizaSL;
  // Notices a filed result by comparing the count around the base call: if it goes from 4 to 5,
  // entry 4 is the new one. The base call's answer is passed on unchanged, so listening does not
  // alter the analysis.
  int TypeClause(ClauseCandidate* candidate) override {
    const int before = clause_result_count;
    const int answer = PrAnalizaSL::TypeClause(candidate);
    if (clauses != nullptr && clause_result_count > before && before >= 0 &&
        static_cast<std::size_t>(before) < clause_results.size()) {
      const analysis::ClauseResult& r = clause_results[static_cast<std::size_t>(before)];
      // strnlen bounds the length by the array size, so a text that fills the array without a
      // terminating NUL is still read correctly.
      const std::string text(r.text.data(), strnlen(r.text.data(), r.text.size()));
      clauses->push_back({r.start, r.end, r.score, tag_tool::Readable(text)});
    }
    return answer;
  }
  std::vector<clause>* clauses = nullptr;
};

}  // namespace

std::vector<sentence> Analyse(grammar& g, std::string_view utf8) {
  std::vector<sentence> out;
  clause_listing_analysis a(&g.collection());
  if (a.GetStatus() != 0) throw std::runtime_error("the analysis could not be set up");
  tag_tool::TagBlocks(g.collection(), utf8, [&](const char* block_text, PrPodatkiBesedila& data) {
    PrPodatkiBesedila analysed;
    if (analysed.Reset(data.paragraph_count + 40, data.sentence_count + 30,
                       data.token_count + 10) != 0) {
      throw std::runtime_error("out of memory");
    }
    // Scorer and output are set up anew for each block and taken away at the end of the callback,
    // because `analysed` lives only that long while `a` outlives it.
    a.scorer = std::make_unique<PrAnalizaOcenjevalnik>(&a);
    a.output = &analysed;
    for (int h = 0; h < data.sentence_count; ++h) {
      // Both values are clamped to the block's tokens: with 50 tokens, a first token of 45 and a
      // length of 10, the length becomes 5.
      const int first = std::clamp(
          data.sentence(D::sentence_first_token)[static_cast<std::size_t>(h)], 0, data.token_count);
      const int length =
          std::clamp(data.sentence(D::sentence_token_count)[static_cast<std::size_t>(h)], 0,
                     data.token_count - first);
      sentence& s = out.emplace_back();
      for (int t = first; t < first + length; ++t) {
        const auto at = static_cast<std::size_t>(t);
        s.tokens.push_back(tag_tool::Readable(
            std::string_view(block_text + data.token(D::token_start)[at],
                             static_cast<std::size_t>(data.token(D::token_length)[at]))));
        // Token type 0 counts as a word; Coverage leaves the other types out of its totals.
        s.words.push_back(data.token(D::token_type)[at] == 0);
      }
      a.input_sentence = h;
      a.output_sentence = 0;
      a.SetSentence(block_text, &data, first, length);
      // The counts are reset for each sentence so that no earlier results are listed again. Chart
      // numbering starts at 1, which is why the copying loop below skips entry 0.
      a.phrase_record_count = 0;
      a.chart_item_count = 1;
      a.MarkSpecialTokens();
      a.FindClauseBoundaries();
      a.segment_count = std::clamp(a.segment_count, 0, analysis::segment_capacity);
      // Results are collected only during AnalyseSegment. The pointer is cleared afterwards
      // because `s` lives in `out`, and the next emplace_back may move it.
      a.clauses = &s.clauses;
      a.AnalyseSegment();
      a.clauses = nullptr;
      for (int k = 0; k < a.segment_count; ++k)
        s.segments.emplace_back(a.segments[static_cast<std::size_t>(k)].start,
                                a.segments[static_cast<std::size_t>(k)].end);
      for (int i = 0; i < a.phrase_record_count; ++i) {
        s.records.push_back(RecordOf(a.phrase_records[static_cast<std::size_t>(i)], s.tokens));
      }
      for (int n = 1; n < a.chart_item_count; ++n) {
        const analysis::ChartItem& item = a.chart_items[static_cast<std::size_t>(n)];
        s.chart.push_back(
            {n, item.start, item.end, item.category, tag_tool::Readable(a.ChartNode(n))});
      }
    }
    a.output = nullptr;
    a.scorer.reset();
  });
  return out;
}

// Takes the three characters after "(-", which must stand at index 0 or 1: a node starting "(-STA"
// gives "STA". Other nodes, and ones too short, give an empty head.
std::string chart_item::head() const {
  const std::size_t open = node.find("(-");
  if (open == std::string::npos || open > 1 || node.size() < open + 5) return "";
  return node.substr(open + 2, 3);
}

// Marks tokens per sentence before counting, so overlaps count once: records 0+3 and 2+2 cover
// four tokens, not five.
coverage Coverage(const std::vector<sentence>& sentences) {
  coverage c;
  for (const sentence& s : sentences) {
    const auto size = static_cast<int>(s.tokens.size());
    std::vector<bool> covered(s.tokens.size()), inside(s.tokens.size());
    const auto mark = [size](std::vector<bool>& marks, int from, int to) {
      for (int t = std::max(from, 0); t < to && t < size; ++t)
        marks[static_cast<std::size_t>(t)] = true;
    };
    for (const record& r : s.records) mark(covered, r.start, r.start + r.tokens);
    for (const chart_item& k : s.chart) {
      ++c.items;
      ++c.items_by_category[k.head() + " " + std::to_string(k.category)];
      if (k.end - k.start >= 2) mark(inside, k.start, k.end);
    }
    for (const chart_item& item : s.chart) ++c.spans[item.end - item.start];
    for (std::size_t t = 0; t < s.tokens.size(); ++t) {
      c.words += s.words[t];
      c.covered += s.words[t] && covered[t];
      c.in_long_items += s.words[t] && inside[t];
    }
  }
  return c;
}

void Write(const std::vector<sentence>& sentences, std::ostream& out) {
  for (std::size_t k = 0; k < sentences.size(); ++k) {
    const sentence& s = sentences[k];
    out << "sentence " << k + 1 << ":";
    for (std::size_t t = 0; t < s.tokens.size(); ++t) out << ' ' << t << ':' << s.tokens[t];
    out << "\n  " << s.records.size() << " phrase records\n";
    for (const record& r : s.records) out << "    " << r.text() << '\n';
    out << "  " << s.chart.size() << " chart items\n";
    for (const chart_item& c : s.chart) {
      out << "    #" << c.number << ' ' << c.start << '-' << c.end << ' ' << c.node << '\n';
    }
  }
}

// The span must match at both ends and the text must begin with "(-STA"; a clause that covers the
// segment and more does not count.
bool SegmentHasClause(const sentence& s, std::pair<int, int> segment) {
  return std::any_of(s.clauses.begin(), s.clauses.end(), [&](const clause& c) {
    return c.start == segment.first && c.end == segment.second && c.text.starts_with("(-STA");
  });
}

segment_share SegmentShare(const std::vector<sentence>& sentences) {
  segment_share share;
  for (const sentence& s : sentences) {
    for (std::size_t k = 0; k < s.segments.size(); ++k) {
      const bool parsed = SegmentHasClause(s, s.segments[k]);
      ++share.segments;
      share.parsed += parsed;
      // Inner segments are those followed by another in the same sentence: three segments add two,
      // a single one adds none.
      if (k + 1 < s.segments.size()) {
        ++share.inner;
        share.inner_parsed += parsed;
      }
    }
  }
  return share;
}

void WriteSegments(const std::vector<sentence>& sentences, std::ostream& out) {
  for (std::size_t k = 0; k < sentences.size(); ++k) {
    const sentence& s = sentences[k];
    out << "sentence " << k + 1 << ":";
    for (const auto& segment : s.segments) {
      out << ' ' << segment.first << '-' << segment.second << ' '
          << (SegmentHasClause(s, segment) ? "clause" : "none");
    }
    out << "\n";
  }
  const segment_share share = SegmentShare(sentences);
  const auto percent = [](long n, long of) {
    return of > 0 ? 100.0 * static_cast<double>(n) / static_cast<double>(of) : 0.0;
  };
  // Figures for last segments come from subtraction: 10 segments with 6 inner leave 4, and 7
  // parsed with 5 inner leave 2, so 50 %. An empty group prints 0 rather than dividing by zero.
  const long last = share.segments - share.inner, last_parsed = share.parsed - share.inner_parsed;
  out << share.parsed << " of " << share.segments << " segments spanned by one typed clause ("
      << percent(share.parsed, share.segments) << " %); before a sentence's last segment "
      << share.inner_parsed << " of " << share.inner << " ("
      << percent(share.inner_parsed, share.inner) << " %), last segments " << last_parsed
      << " of " << last << " (" << percent(last_parsed, last) << " %)\n";
}

void WriteClauses(const std::vector<sentence>& sentences, std::ostream& out) {
  for (std::size_t k = 0; k < sentences.size(); ++k) {
    const sentence& s = sentences[k];
    out << "sentence " << k + 1 << ":";
    for (std::size_t t = 0; t < s.tokens.size(); ++t) out << ' ' << t << ':' << s.tokens[t];
    out << "\n  segments:";
    for (const auto& [start, end] : s.segments) out << ' ' << start << '-' << end;
    out << "\n  " << s.clauses.size() << " clauses\n";
    for (const clause& c : s.clauses)
      out << "    " << c.start << '-' << c.end << ' ' << c.score << ' ' << c.text << '\n';
  }
}

}  // namespace phrase_tool
