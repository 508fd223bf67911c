// Fuzzes the JSON reader: any input either reads or raises a syntax error at a position inside
// the text, and what it writes reads again.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "vantil/json/reader.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// The text as an allocation of exactly its own size, so that a read past the end is caught.
bool read(const char* text, std::size_t size, vantil::json::string_context& context,
          std::string& output) {
  vantil::json::reader r(text, 0, size);
  try {
    r.read_document(context);
  } catch (const vantil::json::syntax_error& e) {
    const std::string message = e.what();
    const std::size_t digits = message.find_last_not_of("0123456789") + 1;
    require(digits < message.size() && std::stoull(message.substr(digits)) <= size);
    return false;
  }
  require(r.position <= size);
  output = std::move(r.output);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vantil::json::string_context context;
  auto text = std::make_unique<char[]>(size);
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(data[i]);
  std::string output;
  if (!read(text.get(), size, context, output)) return 0;

  // What the reader writes is itself a readable document.
  require(!output.empty());
  auto again = std::make_unique<char[]>(output.size());
  output.copy(again.get(), output.size());
  std::string second;
  require(read(again.get(), output.size(), context, second));
  return 0;
}
