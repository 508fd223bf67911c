/*
 * Times a pop and push on one static pool, which thread 0 fills beforehand with one object per
 * thread and clears afterwards.
 */
#include "vantil/pool.hpp"

#include <benchmark/benchmark.h>

namespace {

struct pooled {
  int value = 0;
};

// One request's take and give back, with the bucket already created.
void BM_PoolPopPush(benchmark::State& state) {
  static vantil::pool<pooled> p;
  if (state.thread_index() == 0) {
    for (int i = 0; i < state.threads(); ++i) p.push(0, std::make_unique<pooled>());
  }
  for (auto _ : state) {
    auto object = p.pop(0);
    // A null pop is replaced by a new object, so each iteration still pushes one.
    if (!object) object = std::make_unique<pooled>();
    benchmark::DoNotOptimize(object->value);
    p.push(0, std::move(object));
  }
  if (state.thread_index() == 0) p.clear();
}
BENCHMARK(BM_PoolPopPush)->Threads(1)->Threads(4);

}  // namespace
