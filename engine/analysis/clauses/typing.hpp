#pragma once
// Shared pieces of clause typing and evaluation: the clause-type node, the typing table of
// the force byte and the templates the fallback typing chooses by clause-opening code.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

struct ClauseCandidate;

namespace clauses {

// The 22-character "(-STA" node that heads a clause's analysis string.
struct type_node {
  static constexpr int length = 22;
  std::array<char, length + 1> text{};

  explicit type_node(std::string_view pattern) {
    std::memcpy(text.data(), pattern.data(), std::min<std::size_t>(pattern.size(), length));
  }
  char& operator[](int i) { return text[static_cast<std::size_t>(i)]; }
  char* data() { return text.data(); }
  std::string_view view() const { return {text.data(), std::strlen(text.data())}; }
};

// What the force byte asks of the sentence-level typing.
enum class typing_kind : std::uint8_t {
  none = 0,
  fixed_local = 1,
  relative = 3,
  dependent = 2,
  dependent_set = 7,
  modal = 4,
  named = 6,
  predicative = 8,
  apposition = 9,
};
// The typing kind of force byte f (rows 100 to 199 count as none).
typing_kind TypingKind(int force_byte);

// The template of the fallback typing for an elided complement, by clause-opening code.
std::string_view ElidedComplementTemplate(int opening_code);

// "(-STC:" + clause + ")" for scoring as a sentence; empty when it does not fit 5000 bytes.
std::string SentenceString(const char* clause);
// Whether that string fits; a clause that does not is refused whole. `at_most`: a length the
// clause cannot pass (its NUL is there or before), which spares measuring a short one.
bool SentenceFits(const char* clause, std::size_t at_most = std::string_view::npos);

// Whether s begins a conjunction node.
bool IsConjunctionNode(const char* s);

// Letters 11 and 13 that most typing rules set from the direct-speech byte and flag bit 16.
void SetSpeechLetter(type_node& node, const ClauseCandidate& c);
void SetNegationLetter(type_node& node, const ClauseCandidate& c);

bool Contains(const char* s, const char* what);

}  // namespace clauses
