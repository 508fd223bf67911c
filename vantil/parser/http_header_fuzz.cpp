// Fuzzes the HTTP header parsers: media types with parameters and Accept-Language items.

#include <cmath>
#include <cstdint>

#include "vantil/parser/fuzz_support.hpp"
#include "vantil/parser/http_header.hpp"

namespace vp = vantil::parser;
using vp::fuzzing::check_inside;
using vp::fuzzing::checked_match;
using vp::fuzzing::require;

// Runs three parsers at each start position of the fuzz input and requires their ranges and flags
// to agree. The media type, the weighted language item and the quoted string do not depend on each
// other. They are static, so what one match leaves behind meets the next one, even across inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vp::http_media_type media;
  static vp::http_weighted_value<vp::http_language, vp::http_asterisk> item;
  static vp::http_quoted_string quoted;
  const vp::fuzzing::input in(data, size);
  for (std::size_t start : in.starts()) {
    const bool m = checked_match(media, in, start);
    require(m || media.params.empty());
    check_inside(media.type.interval, media);
    check_inside(media.subtype.interval, media);
    for (const auto& p : media.params) {
      require(p.matched() && p.name.matched() && p.value.matched());
      require(p.value.quoted_string.matched() != p.value.token.matched());
      check_inside(p.interval, media);
      check_inside(p.value.quoted_string.content, p.value);
    }
    // A trailing ";" or white space without a parameter must stay outside the range.
    if (!media.params.empty()) require(media.params.back().interval.end == media.interval.end);

    const bool w = checked_match(item, in, start);
    require(!(item.asterisk.matched() && item.value.matched()));
    require(w == (item.asterisk.matched() || item.value.matched()));
    for (const auto& c : item.value.components) {
      check_inside(c, item.value);
      require(c.start < c.end);
    }
    // Infinity passes, since a long run of digits may overflow the weight; NaN and negative values
    // do not.
    require(!std::isnan(item.weight.value) && item.weight.value >= 0);
    // An item without a weight counts as 1.
    if (!item.weight.matched()) require(item.weight.value == 1.0f);
    check_inside(item.weight.interval, item);

    checked_match(quoted, in, start);
    check_inside(quoted.content, quoted);
  }
  return 0;
}
