/*
 * Reads a version and a package base URL out of the update list and tests names against a narrow
 * character set. The first trimmed line goes through parse_version(); a missing line leaves its
 * field at the default.
 */
#include "updater/update_list.hpp"

#include "updater/minisign.hpp"
#include "vantil/strings.hpp"

namespace MUpdate {

std::uint32_t parse_version(const std::string& line) {
  std::uint8_t flags = 0;
  const std::uint32_t value = vantil::strtoui(line.c_str(), line.size(), nullptr, 16, &flags);
  const bool negative = flags & vantil::scan_negative;
  if (flags & vantil::scan_overflow) return negative ? 0 : 0xFFFFFFFFu;
  // A bitwise complement, not a negation: "-1" gives 0xFFFFFFFE.
  return negative ? ~value : value;
}

update_list read_update_list(vantil::stream::basic& in) {
  update_list list;
  for (int index = 0;; ++index) {
    std::string line;
    vantil::read_line(in, line);
    if (in.state() != vantil::stream::state_t::ok) break;
    vantil::trim(line);
    if (index == 0) {
      // Left in place, the mark would end the number scan at once and give version 0.
      if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
      list.version = parse_version(line);
    } else if (index == 2) {
      list.package_base_url = line;
    }
  }
  return list;
}

bool is_safe_name(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool letter_or_digit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter_or_digit && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

}  // namespace MUpdate
