/*
 * Keeps a bounded set of entries, each found by language, provider and text, and hands out shared
 * pointers to them. Every entry sits in two ordered sets, by_key_ for lookup and by_age_ for
 * eviction, and both must change together under mutex_. Callers get a provider object from
 * provider() first and pass it to find_or_add, which compares providers by address. A new entry is
 * returned with its own lock held, which also shields it from eviction.
 */
#include "engine/pipeline/ai/ai_cache.hpp"

#include <cstdint>
#include <functional>
#include <tuple>

#include "vantil/parser/string_compare.hpp"

namespace lxt {
namespace {

int compare_text(std::string_view a, std::string_view b) noexcept {
  return vantil::strncmp(a.data(), a.size(), b.data(), b.size());
}

// Gives stored objects the same key form as a search probe, so the sets can be searched without
// building a shared object first.
ai_provider_key key_of(const std::shared_ptr<ai_provider>& p) noexcept {
  return {p->provider, p->model, p->key};
}

ai_entry_key key_of(const std::shared_ptr<ai_cache_entry>& e) noexcept {
  return {e->language, e->provider.get(), e->text};
}

}  // namespace

bool ai_provider_less::operator()(const ai_provider_key& a,
                                  const ai_provider_key& b) const noexcept {
  if (a.provider != b.provider) return a.provider < b.provider;
  if (const int c = compare_text(a.model, b.model); c != 0) return c < 0;
  return compare_text(a.key, b.key) < 0;
}
bool ai_provider_less::operator()(const std::shared_ptr<ai_provider>& a,
                                  const std::shared_ptr<ai_provider>& b) const noexcept {
  return (*this)(key_of(a), key_of(b));
}
bool ai_provider_less::operator()(const std::shared_ptr<ai_provider>& a,
                                  const ai_provider_key& b) const noexcept {
  return (*this)(key_of(a), b);
}
bool ai_provider_less::operator()(const ai_provider_key& a,
                                  const std::shared_ptr<ai_provider>& b) const noexcept {
  return (*this)(a, key_of(b));
}

bool ai_cache_entry_less::operator()(const ai_entry_key& a, const ai_entry_key& b) const noexcept {
  if (a.language != b.language) return a.language < b.language;
  // Identity stands in for content here, because provider() returns the same object for equal
  // number, model and key. The integers give unrelated addresses a defined order.
  const auto pa = reinterpret_cast<std::uintptr_t>(a.provider);
  const auto pb = reinterpret_cast<std::uintptr_t>(b.provider);
  if (pa != pb) return pa < pb;
  return compare_text(a.text, b.text) < 0;
}
bool ai_cache_entry_less::operator()(const std::shared_ptr<ai_cache_entry>& a,
                                     const std::shared_ptr<ai_cache_entry>& b) const noexcept {
  return (*this)(key_of(a), key_of(b));
}
bool ai_cache_entry_less::operator()(const std::shared_ptr<ai_cache_entry>& a,
                                     const ai_entry_key& b) const noexcept {
  return (*this)(key_of(a), b);
}
bool ai_cache_entry_less::operator()(const ai_entry_key& a,
                                     const std::shared_ptr<ai_cache_entry>& b) const noexcept {
  return (*this)(a, key_of(b));
}

bool ai_cache_age_less::operator()(const std::shared_ptr<ai_cache_entry>& a,
                                   const std::shared_ptr<ai_cache_entry>& b) const noexcept {
  if (a->last_use != b->last_use) return a->last_use < b->last_use;
  // Entries with the same last_use need the address as a tie-break; otherwise by_age_ would take
  // them for the same element.
  return std::less<const ai_cache_entry*>()(a.get(), b.get());
}

std::shared_ptr<ai_provider> ai_cache::provider(std::int32_t number, std::string_view model,
                                                std::string_view key) {
  std::lock_guard lock(mutex_);
  const ai_provider_key probe{number, model, key};
  // Search and insertion happen under one lock, so two threads asking for the same provider get
  // one object.
  if (auto found = providers_.find(probe); found != providers_.end()) return *found;
  auto made =
      std::make_shared<ai_provider>(ai_provider{number, std::string(model), std::string(key)});
  providers_.insert(made);
  return made;
}

ai_cache::lookup ai_cache::find_or_add(std::int32_t language,
                                       const std::shared_ptr<ai_provider>& provider,
                                       std::string_view text) {
  std::lock_guard lock(mutex_);
  if (auto found = by_key_.find(ai_entry_key{language, provider.get(), text});
      found != by_key_.end()) {
    std::shared_ptr<ai_cache_entry> entry = *found;
    // last_use is the sort key of by_age_, so the entry must leave the set before the time changes
    // and go back in afterwards.
    by_age_.erase(entry);
    entry->last_use = now_();
    by_age_.insert(entry);
    // The lock of an existing entry is not touched here; false tells the caller that the entry is
    // not new.
    return {entry, false};
  }
  // Make room; an entry whose lock is held has a request in flight and stays.
  for (auto it = by_age_.begin(); it != by_age_.end() && by_key_.size() >= capacity_;) {
    if (!(*it)->lock.try_lock()) {
      ++it;
      continue;
    }
    // This copy keeps the entry alive after both sets have dropped it, so that its lock can still
    // be released.
    const std::shared_ptr<ai_cache_entry> evicted = *it;
    by_key_.erase(evicted);
    it = by_age_.erase(it);
    evicted->lock.unlock();
  }
  auto entry = std::make_shared<ai_cache_entry>();
  entry->text.assign(text);
  entry->language = language;
  entry->provider = provider;
  entry->last_use = now_();
  const auto placed = by_key_.insert(entry).first;
  try {
    by_age_.insert(entry);
  } catch (...) {
    // An entry left only in by_key_ would never be met by the eviction loop, so a failed second
    // insertion undoes the first.
    by_key_.erase(placed);
    throw;
  }
  // No other thread can see the entry before the cache's mutex is released.
  entry->lock.lock();
  // The caller must release the entry's lock; until then eviction passes over it.
  return {entry, true};
}

std::size_t ai_cache::size() const {
  std::lock_guard lock(mutex_);
  return by_key_.size();
}

std::size_t ai_cache::provider_count() const {
  std::lock_guard lock(mutex_);
  return providers_.size();
}

// Only looks: unlike find_or_add it leaves last_use alone, so asking does not delay eviction.
bool ai_cache::contains(std::int32_t language, const std::shared_ptr<ai_provider>& provider,
                        std::string_view text) const {
  std::lock_guard lock(mutex_);
  return by_key_.find(ai_entry_key{language, provider.get(), text}) != by_key_.end();
}

ai_cache& process_ai_cache() {
  // Built on the first call, which the language makes thread-safe, and shared by the whole
  // process.
  static ai_cache cache;
  return cache;
}

}  // namespace lxt
