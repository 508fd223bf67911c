#pragma once
// External tools (dpkg, systemctl, update-ca-certificates, ...) run by absolute path
// with an argument vector: fork and execv, never a shell, so no argument is ever
// interpreted. Tests point a tool at a recorder through VESKAL_TOOL_<NAME>.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platx::tools {

// The environment override VESKAL_TOOL_<NAME> (NAME upper-cased, "-" and other
// punctuation as "_", e.g. VESKAL_TOOL_UPDATE_CA_CERTIFICATES) when set and not
// empty, else default_path.
std::string path(std::string_view name, std::string_view default_path);

struct result {
  int exit_status = -1;  // 0..255; -1 when it could not be started or was killed by a signal
  std::string output;    // standard output and error together, the first output_cap bytes
};

inline constexpr std::size_t output_cap = 1 << 20;

// Runs the tool and waits for it. The tool's standard input is /dev/null.
result run(const std::string& path, const std::vector<std::string>& args);

// As run, but standard output and error go to log_file, created or truncated first
// (mode 0600, a symbolic link there is not followed); result.output stays empty.
// When log_file cannot be opened the tool is not started.
result run_logged(const std::string& path, const std::vector<std::string>& args,
                  const std::filesystem::path& log_file);

}  // namespace platx::tools
