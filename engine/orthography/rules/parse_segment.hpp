#pragma once
// What several parse-rule families ask of the current segment and sentence.
#include "engine/frame/index.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/orthography/rules/parse_pass.hpp"

namespace parse_segment {

// Whether the current sentence has a mark string.
inline bool SentenceMarked(const ParsePass& pass) {
  using D = PrPodatkiBesedila;
  const D& a = pass.view.data();
  const int s = pass.checker.sentenceIndex;
  return s >= 0 && s < a.paragraph_count && a.paragraph(D::paragraph_analysis)[at(s)] != 0;
}

// Whether block-wide token t lies in the current segment.
inline bool InSegment(const ParsePass& pass, int t) {
  return t >= pass.checker.firstToken && t < pass.checker.firstToken + pass.checker.tokenCount;
}

// A word token of the block (not punctuation or a symbol).
inline bool WordToken(const ParsePass& pass, int t) {
  return pass.view.exists(t) && !pass.view.symbol(t);
}

}  // namespace parse_segment
