#pragma once
// The processing capacity of the machine: logical processors times their maximum frequency.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace platx {

// Processors online, at least 1.
std::uint32_t logical_processor_count();

// The maximum frequency in MHz from a cpufreq "cpuinfo_max_freq" file (kHz); none when the
// file is missing or holds no positive number.
std::optional<std::uint64_t> max_processor_mhz(
    const std::filesystem::path& file = "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");

// A frequency the kernel does not report (virtual machines, containers) counts as this.
inline constexpr std::uint64_t assumed_processor_mhz = 3000;

// Processors times MHz.
std::uint64_t processing_capacity(std::uint32_t processors, std::optional<std::uint64_t> mhz);
std::uint64_t processing_capacity();

// Puts the calling thread, for the rest of its life, below the process's other threads. Threads
// that run long checks call it, so that the threads answering short requests get a core at
// once however many long checks run. Once per thread; a refusal leaves the priority as it is.
void lower_this_thread_priority();

}  // namespace platx
