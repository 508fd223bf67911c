// The data tables of clause typing.
#include <array>

#include "engine/analysis/clauses/typing.hpp"

namespace clauses {

namespace {

// Two small constant tables are searched from the top and the first match is returned, with a
// default when nothing fits. The kind ranges include both ends and do not overlap, so their order
// has no effect; a new row must keep that true or its place begins to matter.
struct kind_rows {
  int first;
  int last;
  typing_kind kind;
};

// Rows of the force-byte typing table that carry a kind; every other row is none.
constexpr std::array<kind_rows, 13> typing_rows{{
    {3, 15, typing_kind::fixed_local},
    {79, 81, typing_kind::fixed_local},
    {22, 27, typing_kind::named},
    {29, 39, typing_kind::relative},
    {40, 45, typing_kind::dependent_set},
    {47, 47, typing_kind::dependent_set},
    {63, 65, typing_kind::dependent_set},
    {49, 62, typing_kind::dependent},
    {66, 66, typing_kind::dependent},
    {69, 77, typing_kind::modal},
    {99, 99, typing_kind::modal},
    {82, 97, typing_kind::predicative},
    {98, 98, typing_kind::apposition},
}};

struct opening_template {
  int code;
  std::string_view text;
};

// Codes 2 and 8 have equal text, and the caller separates them by a letter it writes afterwards.
// Codes not listed, such as 0, 1 and 5, take the default.
constexpr std::array<opening_template, 9> elided_complement_templates{{
    {2, "(-STAg-n-pp-vt-------:"},
    {8, "(-STAg-n-pp-vt-------:"},
    {3, "(-STAg-n-pr-vt-------:"},
    {4, "(-STAg-n-gs-vt-------:"},
    {6, "(-STAg-n-ks-vt-------:"},
    {7, "(-STAg-n-kp-vt-------:"},
    {20, "(-STAg-n-zs-vt-------:"},
    {25, "(-STAg-n-os-vt-------:"},
    {26, "(-STAg-n-op-vt-------:"},
}};
constexpr std::string_view elided_complement_default = "(-STAg-n-ps-vt-------:";

}  // namespace

typing_kind TypingKind(int force_byte) {
  for (const kind_rows& r : typing_rows)
    if (force_byte >= r.first && force_byte <= r.last) return r.kind;
  // Gaps between the ranges, such as 16 to 21, 28 and 78, end here.
  return typing_kind::none;
}

std::string_view ElidedComplementTemplate(int opening_code) {
  for (const opening_template& t : elided_complement_templates)
    if (t.code == opening_code) return t.text;
  return elided_complement_default;
}

}  // namespace clauses
