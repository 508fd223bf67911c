#pragma once
// Test helpers: a scratch folder and whole-file reads and writes.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace vantil::stream::testing {

// A fresh folder under the system's temporary folder, removed with its content.
class scratch_dir {
 public:
  scratch_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veskal-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~scratch_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  scratch_dir(const scratch_dir&) = delete;
  scratch_dir& operator=(const scratch_dir&) = delete;

  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void put_file(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::string get_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether action raises Error with exactly this text (a system error: this text, ": "
// and the system's words for the error number).
template <class Error, class Action>
::testing::AssertionResult raises(Action&& action, std::string_view text) {
  try {
    action();
  } catch (const Error& e) {
    std::string_view what = e.what();
    if (what == text || (what.starts_with(text) && what.substr(text.size()).starts_with(": ")))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "raised \"" << what << "\"";
  }
  return ::testing::AssertionFailure() << "raised nothing";
}

}  // namespace vantil::stream::testing
