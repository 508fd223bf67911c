#pragma once
// A small cache of values by text key: an entry is good until its expiry, and the number of
// entries is capped, so keys that come from requests cannot grow it without end.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace VexStr {

template <class Value>
class expiring_cache {
 public:
  expiring_cache(std::size_t capacity, std::chrono::microseconds lifetime)
      : capacity_(capacity), lifetime_(lifetime) {}

  // The value of the key while it has not expired at now (system clock, microseconds).
  std::shared_ptr<const Value> find(const std::string& key, std::int64_t now_us) const {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    return it != entries_.end() && now_us < it->second.expiry_us ? it->second.value : nullptr;
  }

  // Keeps the value until now + the lifetime. Expired entries go first; when the cache is
  // still full, the entry that expires first makes room.
  void store(const std::string& key, std::shared_ptr<const Value> value, std::int64_t now_us) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();)
      it = it->second.expiry_us <= now_us ? entries_.erase(it) : std::next(it);
    if (entries_.size() >= capacity_ && !entries_.count(key)) {
      auto oldest = entries_.begin();
      for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->second.expiry_us < oldest->second.expiry_us) oldest = it;
      if (oldest != entries_.end()) entries_.erase(oldest);
    }
    entries_[key] = entry{std::move(value), now_us + lifetime_.count()};
  }

  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }
  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  struct entry {
    std::shared_ptr<const Value> value;
    std::int64_t expiry_us = 0;
  };
  std::size_t capacity_;
  std::chrono::microseconds lifetime_;
  mutable std::mutex mutex_;
  std::map<std::string, entry> entries_;
};

inline std::int64_t system_now_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace VexStr
