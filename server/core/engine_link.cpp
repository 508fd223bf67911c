/*
 * Adapts the engine's own start and release calls to the two bodies that engine_startup runs,
 * copying the proofing settings into a fresh handle.
 */
#include "server/core/engine_link.hpp"

#include <exception>
#include <utility>

namespace VexStr {

std::unique_ptr<lxt::init_handle> engine_init_handle(const proofing_settings& s) {
  auto h = std::make_unique<lxt::init_handle>();
  h->collection_path = s.collection_path;
  h->dictionary_path = s.dictionary_path;
  h->shared_dictionary_path = s.shared_dictionary_path;
  h->user_dictionary_path = s.user_dictionary_path;
  h->dictionary_in_memory = s.dictionary_in_memory;
  h->additional_dictionary = s.additional_dictionary;
  // Provider numbers above 5 become 0: 4 stays 4, 6 turns into 0.
  h->ai_provider = s.ai_provider <= 5 ? static_cast<int>(s.ai_provider) : 0;
  h->ai_model = s.ai_model;
  h->ai_key = s.ai_key;
  return h;
}

engine_bodies lxt_engine() {
  return engine_bodies{
      [](const proofing_settings& settings) {
        auto h = engine_init_handle(settings);
        lxt::init(*h);
        // Read before the move below, which leaves h null. The handle is installed before the
        // rethrow, so a failed start is still retired by the stop.
        const std::exception_ptr failure = h->failure;
        lxt::reset_init_handle(std::move(h));
        if (failure) std::rethrow_exception(failure);
      },
      [] { lxt::reset_init_handle(nullptr); },
  };
}

}  // namespace VexStr
