// Fuzz target of the tokenizer: any bytes, read only up to the length limit (the text has no
// terminating zero, so the address sanitizer catches a read past it), must give tokens inside
// the text, in order and apart, and sentences one after the other over them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/frame/block_data.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/tokenizer/tokenizer.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

void check(const PrPodatkiBesedila& data, std::size_t length, bool complete) {
  using D = PrPodatkiBesedila;
  std::int64_t previous_end = 0;
  for (int t = 0; t < data.token_count; ++t) {
    const std::int64_t start = data.token(D::token_start)[t];
    const std::int64_t end = start + data.token(D::token_length)[t];
    require(start >= previous_end && end > start && end <= static_cast<std::int64_t>(length));
    previous_end = end;
  }
  int next = 0;
  for (int s = 0; s < data.sentence_count; ++s) {
    require(data.sentence(D::sentence_first_token)[s] == next);
    require(data.sentence(D::sentence_token_count)[s] >= 1);
    next += data.sentence(D::sentence_token_count)[s];
  }
  if (complete) require(next == data.token_count);
  require(data.paragraph_count == data.sentence_count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static PrRezalnikSL tokenizer(nullptr);
  static PrPodatkiBesedila data;
  if (size > 1 << 16) return 0;
  auto text = std::make_unique<char[]>(size == 0 ? 1 : size);
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(bytes[i]);
  // Two marked spans taken from the first bytes, the second possibly odd.
  const lxt::block_span spans[] = {
      {size > 0 ? bytes[0] % 32 : 0, size > 1 ? bytes[1] % 16 : 0, {}},
      {size > 2 ? bytes[2] : 0, size > 3 ? static_cast<std::int8_t>(bytes[3]) : 0, {}},
      {0, 0, {}}};
  require(tokenizer.Tokenize(&data, text.get(), static_cast<std::int32_t>(size), -1, 0, nullptr) ==
          0);
  check(data, size, true);
  require(tokenizer.Tokenize(&data, text.get(), static_cast<std::int32_t>(size), 2, 0, spans) == 0);
  check(data, size, false);
  return 0;
}
