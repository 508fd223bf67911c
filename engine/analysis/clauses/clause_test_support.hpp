#pragma once
// Test helper: clause candidates over the test's own text buffer, which every candidate made
// here shares the way the candidates of one clause search share the segment's buffer.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/analysis/core/clause_result.hpp"

namespace clause_test {

struct candidate_buffer {
  std::array<char, analysis::clause_text_size> buffer{};

  // A candidate whose text is `text` and whose expectation is `type`.
  ClauseCandidate Candidate(const std::string& text = "", int type = 0) {
    ClauseCandidate c;
    c.text = buffer.data();
    std::memcpy(buffer.data(), text.data(), text.size());
    c.textLength = static_cast<std::uint32_t>(text.size());
    c.expectKind = static_cast<std::uint8_t>(type);
    return c;
  }
};

}  // namespace clause_test
