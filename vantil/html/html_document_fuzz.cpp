// Fuzzes the HTML reader and the walk to text: any input reads into well-formed sequences and
// walks into tokens whose markers and position maps hold together.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#include "vantil/html/document.hpp"
#include "vantil/html/parser.hpp"

namespace vh = vantil::html;

namespace {

// Aborts instead of using assert, which NDEBUG would remove; the fuzzer reports the abort as a
// crash with its input.
void require(bool condition) {
  if (!condition) std::abort();
}

// Bytes are units; 0xFE and the two bytes after it give one unit of any value.
std::u16string units_of(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i < size; ++i) {
    // An 0xFE with fewer than two bytes after it stands for itself. The high byte comes first: FE
    // 01 61 gives U+0161.
    if (data[i] == 0xFE && i + 2 < size) {
      text.push_back(static_cast<char16_t>(data[i + 1] << 8 | data[i + 2]));
      i += 2;
    } else {
      text.push_back(data[i]);
    }
  }
  return text;
}

// Links are checked in two passes: parent and start point backwards and can be looked up at once,
// while end points forwards and needs the full index.
void check_document(const vh::document& d) {
  std::map<const vh::sequence*, std::size_t> index;
  std::size_t previous_end = 0;
  for (std::size_t i = 0; i < d.sequences.size(); ++i) {
    const vh::sequence& s = *d.sequences[i];
    // Ranges must be in order and must not overlap, but gaps between them are allowed.
    require(s.range.valid() && s.range.end <= d.source.size() && s.range.start >= previous_end);
    require(s.type >= 0 && s.type <= 8);
    previous_end = s.range.end;
    // The sequence enters the index only at the end of its round, so a parent must come strictly
    // earlier and nothing can be its own parent.
    if (s.parent) require(index.count(s.parent) == 1 && s.parent->type == vh::sequence_start_tag);
    if (s.type == vh::sequence_end_tag) {
      const auto* start = static_cast<const vh::element_end&>(s).start;
      require(start == nullptr || (index.count(start) == 1 && start->end == &s));
    }
    index[&s] = i;
  }
  for (const auto& s : d.sequences) {
    if (s->type != vh::sequence_start_tag) continue;
    const auto& e = static_cast<const vh::element_start&>(*s);
    if (e.end) require(index.count(e.end) == 1 && index[e.end] >= index[&e]);
  }
  require(d.open.empty());
  for (const auto& e : d.entities) require(e.value.size() <= vh::document::max_entity_length);
  // units_of can produce NULs from zero bytes, so this holds only if loading deals with them.
  require(d.source.find(u'\0') == std::u16string::npos);
}

void check_tokens(const vh::parser& p, const vh::text_token<char16_t>* root,
                  std::size_t source_size) {
  require(!p.tokens.empty() && p.tokens.back().get() == root);
  for (std::size_t i = 0; i < p.tokens.size(); ++i) {
    const vh::token& t = *p.tokens[i];
    require(t.identity == i && p.find_token(i) == &t && t.reserved == 0);
    // URL tokens are left out before the cast, which is valid only for text tokens.
    if (t.type == vh::token_url) continue;
    const auto& tt = static_cast<const vh::text_token<char16_t>&>(t);
    std::size_t last = 0;
    // Text positions may repeat but not go back; source positions are only held within the source,
    // not in order.
    for (const auto& [source_position, text_position] : tt.map) {
      require(source_position <= source_size && text_position <= tt.text.size() &&
              text_position >= last);
      last = text_position;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = units_of(data, size);
  vh::document d;
  try {
    d.load(text.data(), text.size());
  } catch (const std::runtime_error& e) {
    require(std::string(e.what()) == "undefined entity");
    return 0;
  }
  check_document(d);
  vh::parser p(d);
  // The parity of the input size picks the mode, so the fuzzer reaches both without spending a
  // byte on it.
  p.allow_framesets = size % 2 == 0;
  try {
    const auto* root = p.parse();
    require(p.position == d.sequences.end());
    check_tokens(p, root, d.source.size());
  } catch (const std::invalid_argument& e) {
    // This error is accepted only with framesets disallowed, that is, for odd sizes; other
    // exceptions escape and end the run.
    require(!p.allow_framesets && std::string(e.what()) == "<frameset> detected");
  }
  return 0;
}
