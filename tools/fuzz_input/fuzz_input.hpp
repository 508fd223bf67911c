// Inputs of the file-reader fuzz targets. The fuzzer's bytes are either a whole file (first
// byte even) or edits of a valid file that our writer made (first byte odd): each following
// three bytes set the byte at a 16-bit offset, so that mutations reach past the header checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace fuzz_input {

inline void require(bool condition) {
  if (!condition) std::abort();
}

inline std::vector<std::uint8_t> file_image(const std::uint8_t* data, std::size_t size,
                                            const std::vector<std::uint8_t>& valid) {
  if (size == 0) return {};
  if ((data[0] & 1) == 0) return {data + 1, data + size};
  std::vector<std::uint8_t> image = valid;
  if (image.empty()) return image;
  for (std::size_t i = 1; i + 3 <= size; i += 3) {
    const std::size_t at = (data[i] | static_cast<std::size_t>(data[i + 1]) << 8) % image.size();
    image[at] = data[i + 2];
  }
  return image;
}

// A folder of this process for the readers that take a path, removed when the fuzzer exits.
inline const std::filesystem::path& scratch_folder() {
  static const std::filesystem::path folder = [] {
    auto p = std::filesystem::temp_directory_path() / ("veskal-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(p);
    // The handler runs after this object is destroyed: it keeps the name in plain storage.
    static char name[4096];
    p.string().copy(name, sizeof name - 1);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(name, ignored);
    });
    return p;
  }();
  return folder;
}

// Writes `bytes` to `name` in the scratch folder and returns its path.
inline std::filesystem::path scratch_file(const std::string& name, const std::uint8_t* bytes,
                                          std::size_t size) {
  auto path = scratch_folder() / name;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  return path;
}

}  // namespace fuzz_input
