/*
 * Times four-byte reads through a plain file, a cached file and a memory file, and many small
 * appends to a growing memory file. The read benchmarks share one template and data of the same
 * size and content, so they differ in the stream alone. The two on disk use one scratch file,
 * created on the first call. Streams for reading are opened before the timed loop.
 */
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "vantil/stream/cache.hpp"
#include "vantil/stream/file.hpp"
#include "vantil/stream/memory_file.hpp"

namespace {

using vantil::stream::seek_t;

// A 1 MiB scratch file, removed at exit.
const std::filesystem::path& sample_file() {
  static const std::filesystem::path path = [] {
    std::string name =
        (std::filesystem::temp_directory_path() / "vantil-stream-bench-XXXXXX").string();
    // mkstemp replaces the X's in place, so the path has to be made from name after this call.
    int fd = ::mkstemp(name.data());
    std::string data(1 << 20, '\x5a');
    (void)!::write(fd, data.data(), data.size());
    ::close(fd);
    std::atexit([] { std::filesystem::remove(sample_file()); });
    return std::filesystem::path(name);
  }();
  return path;
}

// Many small little-endian reads, as the collection and dictionary readers make them.
template <class Stream>
void read_u32_fields(benchmark::State& state, Stream& stream) {
  std::uint32_t value = 0;
  for (auto _ : state) {
    stream.seek(0, seek_t::beg);
    // 2^18 reads of four bytes cover the 2^20 bytes exactly; the rewind above lets each iteration
    // start afresh.
    for (int i = 0; i < (1 << 18); ++i) stream.read_data(value);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}

void BM_ReadFieldsFromFile(benchmark::State& state) {
  vantil::stream::file f(sample_file(), 0x101);
  read_u32_fields(state, f);
}
BENCHMARK(BM_ReadFieldsFromFile);

void BM_ReadFieldsFromCachedFile(benchmark::State& state) {
  vantil::stream::cached_file f;
  f.open(sample_file(), 0x4181);
  read_u32_fields(state, f);
}
BENCHMARK(BM_ReadFieldsFromCachedFile);

void BM_ReadFieldsFromMemoryFile(benchmark::State& state) {
  std::string image(1 << 20, '\x5a');
  vantil::stream::memory_file m(image.data(), image.size());
  read_u32_fields(state, m);
}
BENCHMARK(BM_ReadFieldsFromMemoryFile);

void BM_AppendToMemoryFile(benchmark::State& state) {
  const std::string line(static_cast<std::size_t>(state.range(0)), 'w');
  for (auto _ : state) {
    // A new file in each iteration makes the cost of growing from empty part of the time.
    vantil::stream::memory_file m;
    for (int i = 0; i < 10000; ++i) m.write(line.data(), line.size());
    benchmark::DoNotOptimize(m.data());
  }
  state.SetBytesProcessed(state.iterations() * 10000 * state.range(0));
}
BENCHMARK(BM_AppendToMemoryFile)->Arg(16)->Arg(400);

}  // namespace
