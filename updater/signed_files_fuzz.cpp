// Fuzzes the readers of what the update server sends: a Minisign signature file, a public
// key line, and the update list. Any input either reads or raises the reader's own error;
// the trusted-comment check of a parsed signature never crashes.

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "updater/minisign.hpp"
#include "updater/update_list.hpp"
#include "vantil/stream/memory_file.hpp"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  // A copy of exactly the input's size, so that a read past the end is caught.
  std::vector<std::uint8_t> bytes(data, data + size);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  const auto key = vantil::minisign::parse_public_key(text);
  {
    vantil::stream::memory_file in(bytes.data(), bytes.size());
    try {
      const vantil::minisign::signature sig = vantil::minisign::parse_signature(in);
      require(sig.global_signature.size() <= size);
      if (key) {
        try {
          vantil::minisign::check_trusted_comment(sig, *key, "Veskal.deb");
        } catch (const std::runtime_error&) {}
      }
    } catch (const std::runtime_error&) {}
  }
  {
    vantil::stream::memory_file in(bytes.data(), bytes.size());
    try {
      const MUpdate::update_list list = MUpdate::read_update_list(in);
      require(list.package_base_url.size() <= size);
    } catch (const std::runtime_error&) {}
  }
  MUpdate::is_safe_name(std::string(text));
  return 0;
}
