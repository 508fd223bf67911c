#pragma once
// The process-wide cache of AI answers: one entry per block text, language and
// provider set-up, so that a text is asked for once while the cache holds it and
// concurrent askers wait for the one request in flight.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace lxt {

// One distinct (provider, model, key) triple; its address stands for the triple.
struct ai_provider {
  std::int32_t provider = 0;
  std::string model;
  std::string key;
};

struct ai_provider_key {
  std::int32_t provider;
  std::string_view model;
  std::string_view key;
};

// Provider number, then model, then key (bytes compared unsigned, a NUL ends a string).
struct ai_provider_less {
  using is_transparent = void;
  bool operator()(const ai_provider_key& a, const ai_provider_key& b) const noexcept;
  bool operator()(const std::shared_ptr<ai_provider>& a,
                  const std::shared_ptr<ai_provider>& b) const noexcept;
  bool operator()(const std::shared_ptr<ai_provider>& a, const ai_provider_key& b) const noexcept;
  bool operator()(const ai_provider_key& a, const std::shared_ptr<ai_provider>& b) const noexcept;
};

struct ai_cache_entry {
  // The key: never changed after the entry is made.
  std::string text;  // the request text as the caller passed it, token markers included
  std::int32_t language = 0;
  std::shared_ptr<ai_provider> provider;
  // Guarded by lock.
  std::string result;        // the corrected entity text; empty until a request succeeds
  std::exception_ptr error;  // the failure of the last finished attempt
  std::timed_mutex lock;     // held by the thread whose request is in flight
  // Guarded by the cache's mutex.
  std::chrono::steady_clock::time_point last_use;
};

struct ai_entry_key {
  std::int32_t language;
  const ai_provider* provider;
  std::string_view text;
};

// Language, then the provider object's address, then the text.
struct ai_cache_entry_less {
  using is_transparent = void;
  bool operator()(const ai_entry_key& a, const ai_entry_key& b) const noexcept;
  bool operator()(const std::shared_ptr<ai_cache_entry>& a,
                  const std::shared_ptr<ai_cache_entry>& b) const noexcept;
  bool operator()(const std::shared_ptr<ai_cache_entry>& a, const ai_entry_key& b) const noexcept;
  bool operator()(const ai_entry_key& a, const std::shared_ptr<ai_cache_entry>& b) const noexcept;
};

// Least recently used first; equal times by address.
struct ai_cache_age_less {
  bool operator()(const std::shared_ptr<ai_cache_entry>& a,
                  const std::shared_ptr<ai_cache_entry>& b) const noexcept;
};

class ai_cache {
 public:
  static constexpr std::size_t default_capacity = 1000;
  // Gives the time an entry is used at; a test passes one it moves on by hand.
  using clock = std::function<std::chrono::steady_clock::time_point()>;

  explicit ai_cache(std::size_t capacity = default_capacity,
                    clock now = std::chrono::steady_clock::now)
      : capacity_(capacity), now_(std::move(now)) {}
  ai_cache(const ai_cache&) = delete;
  ai_cache& operator=(const ai_cache&) = delete;

  // The registry's object for the triple, made on first use and kept for good.
  std::shared_ptr<ai_provider> provider(std::int32_t provider, std::string_view model,
                                        std::string_view key);

  struct lookup {
    std::shared_ptr<ai_cache_entry> entry;
    // True: a new entry whose lock the caller now holds, as its requester.
    bool created = false;
  };
  // A found entry becomes the most recently used. Before a new entry is added,
  // entries not in flight are evicted, least recently used first, until fewer
  // than the capacity remain.
  lookup find_or_add(std::int32_t language, const std::shared_ptr<ai_provider>& provider,
                     std::string_view text);

  std::size_t size() const;
  std::size_t provider_count() const;
  bool contains(std::int32_t language, const std::shared_ptr<ai_provider>& provider,
                std::string_view text) const;

 private:
  // Never held during a transfer or while waiting for an entry's lock.
  mutable std::mutex mutex_;
  std::size_t capacity_;
  clock now_;
  std::set<std::shared_ptr<ai_provider>, ai_provider_less> providers_;
  std::set<std::shared_ptr<ai_cache_entry>, ai_cache_entry_less> by_key_;
  std::set<std::shared_ptr<ai_cache_entry>, ai_cache_age_less> by_age_;
};

// The cache every AI request of the process shares.
ai_cache& process_ai_cache();

}  // namespace lxt
