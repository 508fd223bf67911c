#pragma once
// The consistency report: the consistency lines of a check answer ("x-consistencyData")
// turned into the JSON report of each dimension of variation and of the spellings of names.
#include <string>
#include <string_view>

namespace VexStr {

// The report as UTF-8 JSON. Raises std::runtime_error "failed to decode consistency data" for
// a line with fewer than four tabs or a kind outside 0 to 14.
std::string consistency_report(std::string_view consistency_lines);

}  // namespace VexStr
