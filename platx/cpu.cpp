/*
 * Estimates the machine's processing capacity from the processor count and a kernel file, and
 * lowers the priority of single threads. Unreadable values fall back to one processor or the
 * assumed frequency, so the capacity is never zero on a real machine.
 */
#include "platx/cpu.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <fstream>
#include <string>

namespace platx {

std::uint32_t logical_processor_count() {
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<std::uint32_t>(n) : 1u;
}

std::optional<std::uint64_t> max_processor_mhz(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text;
  // Eighteen digits always fit in 64 bits, so the sum below cannot overflow.
  if (!in || !(in >> text) || text.empty() || text.size() > 18) return std::nullopt;
  std::uint64_t khz = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    khz = khz * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // 3200000 kHz gives 3200; 999 kHz rounds down to 0 and counts as unknown.
  const std::uint64_t mhz = khz / 1000;
  if (mhz == 0) return std::nullopt;
  return mhz;
}

std::uint64_t processing_capacity(std::uint32_t processors, std::optional<std::uint64_t> mhz) {
  return static_cast<std::uint64_t>(processors) * mhz.value_or(assumed_processor_mhz);
}

void lower_this_thread_priority() {
  thread_local bool lowered = false;
  if (lowered) return;
  // Set before the attempt, so a refused change is not tried again.
  lowered = true;
  // Linux keeps a nice value per thread, so a thread id here spares the other threads.
  const id_t self = static_cast<id_t>(::gettid());
  // -1 is a valid priority, so only errno tells a failure.
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, self);
  if (errno != 0) return;
  ::setpriority(PRIO_PROCESS, self, std::min(19, now + 10));
}

std::uint64_t processing_capacity() {
  return processing_capacity(logical_processor_count(), max_processor_mhz());
}

}  // namespace platx
