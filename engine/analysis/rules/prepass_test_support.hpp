// Tests of the first pre-pass over the compiled core data: a text tagged as the pipeline
// tags it, one step run on every sentence, and the readings that stay active per token.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/core/analysis.hpp"
#include "engine/frame/text_data.hpp"
#include "tools/tag/core_data_test_support.hpp"
#include "tools/tag/tag_listing.hpp"

namespace prepass_test {

// One token after the step: its entity text and its active readings ("MSD" without trailing
// "-", "@span" when it covers more tokens), in order.
struct token_readings {
  std::string text;
  std::vector<std::string> msds;
};

// Tags `utf8` over the collection and runs `step` on every sentence of every block.
inline std::vector<token_readings> RunOnSentences(PrZbirka0& collection, PrAnalizaSL& analysis,
                                                  std::string_view utf8,
                                                  const std::function<void(PrAnalizaSL&)>& step) {
  using D = PrPodatkiBesedila;
  std::vector<token_readings> out;
  tag_tool::TagBlocks(
      collection, utf8, [&](const char* entity_text, const PrPodatkiBesedila& tagged) {
        PrPodatkiBesedila in = tagged;
        for (int h = 0; h < in.sentence_count; ++h) {
          const auto i = static_cast<std::size_t>(h);
          analysis.SetSentence(entity_text, &in, in.sentence(D::sentence_first_token)[i],
                               in.sentence(D::sentence_token_count)[i]);
          analysis.input_sentence = h;
          step(analysis);
        }
        for (int t = 0; t < in.token_count; ++t) {
          const auto k = static_cast<std::size_t>(t);
          token_readings r;
          r.text.assign(entity_text + in.token(D::token_start)[k],
                        static_cast<std::size_t>(in.token(D::token_length)[k]));
          for (int b = 0; b < in.token(D::token_reading_count)[k]; ++b) {
            const PrReading& reading =
                in.readings()[static_cast<std::size_t>(in.token(D::token_first_reading)[k] + b)];
            if (reading.switched_off()) continue;
            std::string m = collection.MsdString(reading.msd);
            while (!m.empty() && m.back() == '-') m.pop_back();
            if (reading.span != 1) m += "@" + std::to_string(reading.span);
            r.msds.push_back(m);
          }
          out.push_back(std::move(r));
        }
      });
  return out;
}

inline std::string Describe(const std::vector<token_readings>& tokens) {
  std::string s;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    s += std::to_string(i) + " " + tokens[i].text + ":";
    for (const auto& m : tokens[i].msds) s += " " + m;
    s += "\n";
  }
  return s;
}

}  // namespace prepass_test
