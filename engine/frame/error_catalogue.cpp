// The hand-kept parts of the error catalogue; the per-kind tables are generated from
// data/error_catalogue.tsv.
#include "engine/frame/error_catalogue.hpp"

// clang-format off
const std::array<std::int32_t, 165> SupportedErrorKinds = {
    5, 85, 110, 6, 61, 118, 80, 117, 143, 115, 107, 112, 124, 131, 146, 160, 111, 113, 141, 116,
    74, 89, 82, 129, 83, 123, 114, 132, 100, 90, 121, -2,
    19, 22, 23, 109, 4, 14, 15, 17, 16, 18, 24, 25, 35, 49, 50, 51, 137, 62, 91, 73, 76, 79,
    84, 86, 96, 97, 98, 102, 105, 106, 119, 120, 125, 133, 150, 138, 142, 179, 180, -2,
    1, 12, 13, 81, -2,
    94, 92, 93, 99, -2,
    9, 10, 11, 103, 104, -2,
    108, 7, 34, 8, 33, 65, 66, 54, 55, 87, 88, 130, 127, 128, 170, 159, 175, -2,
    21, 75, 26, 177, 162, 38, 36, 37, 63, 52, 53, 64, 95, 126, 134, 135, 136, 145, 144, 153,
    173, 174, -2,
    32, 3, 31, -2,
    2, 27, 28, 29, 30, 60, -2,
    67, 68, 69, 70, 71, 72, -2,
    77, 78, 101, 122, 152, 171, 172, -2,
    56, 57, 58, 59, -2,
    178, 20, 139, 140,
    0};

// Each row pairs a language number with seven names indexed by error category, so the order within
// a row must follow the category numbers; which language a row is for is told by its number. The
// 1052 row repeats the English text for categories 0, 1, 3 and 4. The escapes take exactly four
// hex digits, so the letters right after them, such as "na", stay text.
const std::array<ErrorCategoryNames, 3> ErrorCategoryNameTables = {{
    {1033, {L"Unreliable", L"Strictly style", L"Style", L"Style or Grammar",
            L"Strictly Grammar", L"Grammar", L"Nomotehnics"}},
    {1060, {L"nezanesljiva", L"strogo slogovna", L"slogovna", L"slogovno slovni\u010Dna",
            L"strogo slovni\u010Dna", L"slovni\u010Dna", L"nomotehnika"}},
    {1052, {L"Unreliable", L"Strictly style", L"Stili", L"Style or Grammar",
            L"Strictly Grammar", L"Gramatika", L"Nomoteknik\u00EB"}},
}};
// clang-format on
