#include "vantil/pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

namespace {

// Counts live objects so tests see what the pool destroys.
struct engine_object {
  static inline std::atomic<int> live{0};
  explicit engine_object(int id) : id(id) { ++live; }
  ~engine_object() { --live; }
  int id;
  std::atomic<bool> lent{false};
};

using object_pool = vantil::pool<engine_object>;

TEST(Pool, NewKeyGivesAnEmptyBucket) {
  object_pool p;
  EXPECT_EQ(p.pop(0), nullptr);
  auto& first = p.get_bucket(0);
  p.get_bucket(5);
  p.get_bucket(-3);
  EXPECT_EQ(&p.get_bucket(0), &first);  // buckets do not move
}

TEST(Pool, LastInFirstOut) {
  object_pool p;
  p.push(0, std::make_unique<engine_object>(1));
  p.push(0, std::make_unique<engine_object>(2));
  auto b = p.pop(0);
  auto a = p.pop(0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->id, 2);
  EXPECT_EQ(a->id, 1);
  EXPECT_EQ(p.pop(0), nullptr);
}

TEST(Pool, KeysKeepTheirOwnObjects) {
  object_pool p;
  p.push(1, std::make_unique<engine_object>(10));
  EXPECT_EQ(p.pop(0), nullptr);
  auto taken = p.pop(1);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->id, 10);
  EXPECT_EQ(p.pop(1), nullptr);  // lent out: invisible until returned
  p.push(1, std::move(taken));
  EXPECT_EQ(taken, nullptr);
  EXPECT_NE(p.pop(1), nullptr);
}

TEST(Pool, ClearDestroysIdleObjectsOnly) {
  const int before = engine_object::live;
  object_pool p;
  p.push(0, std::make_unique<engine_object>(1));
  p.push(0, std::make_unique<engine_object>(2));
  p.push(7, std::make_unique<engine_object>(3));
  auto lent = p.pop(0);
  EXPECT_EQ(engine_object::live - before, 3);
  p.clear();
  EXPECT_EQ(engine_object::live - before, 1);
  EXPECT_EQ(p.pop(0), nullptr);
  EXPECT_EQ(p.pop(7), nullptr);
  p.push(0, std::move(lent));
  auto back = p.pop(0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, 2);
}

TEST(Pool, DestroyingThePoolDestroysIdleObjects) {
  const int before = engine_object::live;
  {
    object_pool p;
    p.push(0, std::make_unique<engine_object>(1));
    p.push(3, std::make_unique<engine_object>(2));
  }
  EXPECT_EQ(engine_object::live, before);
}

// An allocator whose next allocation can be made to fail.
inline bool fail_next_allocation = false;

template <typename U>
struct failing_allocator {
  using value_type = U;
  failing_allocator() = default;
  template <typename V>
  failing_allocator(const failing_allocator<V>&) noexcept {}
  U* allocate(std::size_t n) {
    if (fail_next_allocation) {
      fail_next_allocation = false;
      throw std::bad_alloc();
    }
    return std::allocator<U>().allocate(n);
  }
  void deallocate(U* p, std::size_t n) noexcept { std::allocator<U>().deallocate(p, n); }
  template <typename V>
  bool operator==(const failing_allocator<V>&) const noexcept {
    return true;
  }
};

TEST(Pool, FailedPushLeavesTheObjectWithTheCaller) {
  vantil::pool<engine_object, failing_allocator<std::unique_ptr<engine_object>>> p;
  p.get_bucket(0);
  auto object = std::make_unique<engine_object>(4);
  fail_next_allocation = true;
  EXPECT_THROW(p.push(0, std::move(object)), std::bad_alloc);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->id, 4);
  EXPECT_EQ(p.pop(0), nullptr);
  p.push(0, std::move(object));  // the bucket lock was released
  EXPECT_NE(p.pop(0), nullptr);
}

TEST(Pool, ConcurrentRequestsNeverShareAnObject) {
  object_pool p;
  constexpr int objects = 3;
  for (int i = 0; i < objects; ++i) p.push(0, std::make_unique<engine_object>(i));
  std::atomic<int> built{0};
  std::atomic<bool> shared{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 2000; ++round) {
        auto o = p.pop(0);
        if (!o) {
          o = std::make_unique<engine_object>(100 + built++);
        }
        if (o->lent.exchange(true)) shared = true;
        o->lent = false;
        p.push(0, std::move(o));
        if (round % 500 == 0) p.clear();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_FALSE(shared);
}

}  // namespace
