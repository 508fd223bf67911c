#pragma once
// Idle objects kept for reuse, sorted into buckets by key. Finding a bucket
// takes the pool's mutex; taking and returning an object take only the
// bucket's spin lock. Objects are lent last in, first out.
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>

namespace vantil {

template <typename T, typename Allocator = std::allocator<std::unique_ptr<T>>>
class pool {
 public:
  class bucket {
   public:
    bucket() = default;
    bucket(const bucket&) = delete;
    bucket& operator=(const bucket&) = delete;

   private:
    friend class pool;

    void lock() noexcept {
      while (held_.exchange(1) != 0) {
        while (held_.load() != 0) pause();
      }
    }
    void unlock() noexcept { held_.store(0, std::memory_order_release); }
    static void pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#elif defined(__aarch64__)
      asm volatile("yield");
#endif
    }

    std::atomic<std::uint8_t> held_{0};
    std::list<std::unique_ptr<T>, Allocator> idle_;
  };

  pool() = default;
  pool(const pool&) = delete;
  pool& operator=(const pool&) = delete;

  // The bucket of the key, created empty on first use; it lives as long as the pool.
  bucket& get_bucket(std::int32_t key) {
    std::lock_guard lock(mutex_);
    return buckets_[key];
  }

  // The most recently returned object of the key, or null.
  std::unique_ptr<T> pop(std::int32_t key) {
    bucket& b = get_bucket(key);
    bucket_lock lock(b);
    if (b.idle_.empty()) return nullptr;
    std::unique_ptr<T> object = std::move(b.idle_.front());
    b.idle_.pop_front();
    return object;
  }

  // Gives the object back. Ownership passes only once the list entry exists,
  // so when that allocation throws the caller still holds the object.
  void push(std::int32_t key, std::unique_ptr<T>&& object) {
    bucket& b = get_bucket(key);
    bucket_lock lock(b);
    b.idle_.emplace_front();
    b.idle_.front() = std::move(object);
  }

  // Destroys every idle object of every key; the buckets stay.
  void clear() {
    std::lock_guard lock(mutex_);
    for (auto& [key, b] : buckets_) {
      bucket_lock held(b);
      b.idle_.clear();
    }
  }

 private:
  class bucket_lock {
   public:
    explicit bucket_lock(bucket& b) noexcept : b_(b) { b_.lock(); }
    bucket_lock(const bucket_lock&) = delete;
    bucket_lock& operator=(const bucket_lock&) = delete;
    ~bucket_lock() { b_.unlock(); }

   private:
    bucket& b_;
  };

  std::mutex mutex_;
  std::map<std::int32_t, bucket> buckets_;
};

}  // namespace vantil
