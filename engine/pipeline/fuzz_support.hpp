#pragma once
// What the fuzz targets over the whole engine share: start-up on the compiled core data, the
// server's reading of a UTF-8 text, and the checks they make of what comes out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/pipeline/front.hpp"
#include "vantil/charset.hpp"

namespace engine_fuzz {

// The compiled core data folder the build gives the target ("/" at the end), or null.
#ifdef VESKAL_DATA_CORE_DIR
inline constexpr const char* core_data_dir = VESKAL_DATA_CORE_DIR "/";
#else
inline constexpr const char* core_data_dir = nullptr;
#endif

// How much of an input is read as the text: enough for a paragraph, few enough for quick runs.
inline constexpr std::size_t text_limit = 2000;  // bytes

// Says which promise broke before the fuzzer records the input.
inline void require(bool condition, const char* promise) {
  if (condition) return;
  std::fprintf(stderr, "fuzz: %s\n", promise);
  std::abort();
}

// Starts the engine on the core data folder ("/" at the end; the word list is read from it
// too) with one worker slot; the Slovene language, or null when the build has no data.
inline const lxt::language_entry* start_on_core_data(const char* folder) {
  if (folder == nullptr) {
    std::fputs("fuzz: no compiled core data, nothing checked\n", stderr);
    return nullptr;
  }
  auto handle = std::make_unique<lxt::init_handle>();
  handle->collection_path = folder;
  handle->dictionary_path = folder;
  lxt::init_handle& h = *handle;
  h.start();
  lxt::reset_init_handle(std::move(handle));
  h.wait_for(~0ull);
  const std::ptrdiff_t language = h.language_index(lxt::slovene_language_pair);
  require(language >= 0, "the core data loads");
  lxt::slot_count = 1;
  return &lxt::loaded_languages[static_cast<std::size_t>(language)];
}

// One checker on the core data for the whole run, made at the first call; null when the build
// has no data.
inline lxt::gram_checker* core_data_checker() {
  static const std::unique_ptr<lxt::gram_checker> checker =
      []() -> std::unique_ptr<lxt::gram_checker> {
    const lxt::language_entry* entry = start_on_core_data(core_data_dir);
    return entry ? std::make_unique<lxt::gram_checker>(*entry) : nullptr;
  }();
  return checker.get();
}

// Starts a request on the checker with every kind switched on, its other settings as `request`
// gives them.
inline void start_all_kinds(lxt::gram_checker& checker, lxt::request_settings request = {}) {
  request.kind_switch.fill(lxt::kind_on);
  checker.start_request(request);
}

// Start-up before the first input, outside the time limit of a run: the checker on the core
// data.
inline int initialize_on_core_data() {
  core_data_checker();
  return 0;
}

// The text as the server reads it: invalid sequences become U+FFFD; a sequence cut short at
// the end is refused (null).
inline std::unique_ptr<std::u16string> read_text(const std::uint8_t* bytes, std::size_t size) {
  vantil::charset_encoder<char, char16_t> decoder(vantil::charset_id::utf8);
  try {
    return std::make_unique<std::u16string>(
        decoder.convert(reinterpret_cast<const char*>(bytes), size));
  } catch (const std::system_error&) {
    return nullptr;
  }
}

// A UTF-16 text without lone surrogates, which converts to valid UTF-8.
inline bool well_formed(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xdc00 && c < 0xe000) return false;
    if (c >= 0xd800 && c < 0xdc00) {
      if (i + 1 == text.size() || text[i + 1] < 0xdc00 || text[i + 1] >= 0xe000) return false;
      ++i;
    }
  }
  return true;
}

}  // namespace engine_fuzz
