// Fuzz target of the check request's parameters: the input is a form body (after a first line
// that names the form's charset) read as the check endpoint reads it: format, paragraph id,
// text or annotated data, mode, language and the rule and category switches. A bad request
// may only end in an HTTP error of the 4xx range; the checked text's offset map and the runs'
// maps of composed letters must stay inside both texts and ascending.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "server/api/check_request.hpp"
#include "tools/fuzz_input/fuzz_input.hpp"

namespace {

using fuzz_input::require;

// Pairs ascending in both texts and inside both.
template <class Map>
void CheckMap(const Map& map, std::size_t outer_size, std::size_t inner_size) {
  std::size_t outer = 0, inner = 0;
  for (const auto& pair : map) {
    require(pair.first >= outer && pair.second >= inner);
    outer = pair.first;
    inner = pair.second;
  }
  require(outer <= outer_size && inner <= inner_size);
}

void CheckOffsets(const VexStr::check_request& q) {
  CheckMap(q.offset_map, q.caller_text.size(), q.checked_text.size());
  // A run's composed letters: the map leads to the text before composing.
  for (const VexStr::text_run& run : q.runs) {
    if (run.compose_map.empty()) continue;
    const std::size_t before =
        q.format == VexStr::input_format::editor ? run.cleaned_length : run.text->size();
    CheckMap(run.compose_map, before, q.engine_text(run).size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line = std::min(input.find('\n'), input.size());
  VexStr::http::request r;
  r.method = "POST";
  r.headers.add("Content-Type",
                "application/x-www-form-urlencoded; charset=" + std::string(input.substr(0, line)));
  r.body = input.substr(std::min(line + 1, input.size()));
  try {
    VexStr::check_request q(r);
    q.read_format();
    q.read_paragraph_id();
    q.read_text(nullptr);
    CheckOffsets(q);
    q.read_mode();
    q.language_field();
    VexStr::build_kind_switches(q.form);
  } catch (const VexStr::http::error& e) {
    require(e.status() >= 400 && e.status() < 500);
  } catch (const std::runtime_error& e) {
    // The document reader's own refusal, which the endpoint's error handler answers.
    require(std::string_view(e.what()) == "undefined entity");
  }
  return 0;
}
