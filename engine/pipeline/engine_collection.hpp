#pragma once
// The lexicon state that engine start-up loads once for every collection of the process.
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/lexicon/collection/collection.hpp"
#include "engine/lexicon/dictionaries/user_dictionary.hpp"

namespace lxt {

// The collection state shared by every collection of the process.
struct shared_collection {
  std::vector<std::uint8_t> image;           // empty: the collections read the file
  PrUporabniskiSlovar read_only_dictionary;  // section 1 of the collection, or the ".TXT" files
  PrUporabniskiSlovar editable_dictionary;   // the ".DIC" files of the shared folder
  PrPreloadCache preload;
  PrEndingEntry* ending_table = nullptr;
  std::mutex loader_mutex;
  unsigned load_count = 0;  // guarded by loader_mutex
  int loader_state = 0;     // 0 nothing, 1 being set up, 2 loaded
  unsigned generation = 0;  // counts the loads, so that tables resolved per load know
};

shared_collection& engine_collection();

}  // namespace lxt
