/*
 * Pins the error catalogue to fixed expectations: categories, both switch sets, the supported
 * list, the texts and the change numbers. Helpers turn a table into the set of kinds that hold a
 * given value, or split the supported list at its markers, so that the tests can compare whole
 * sets. Since the expected values are written out here, a deliberate change to the catalogue has
 * to be made in both places.
 */
#include "engine/frame/error_catalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Inverts a per-kind table: the result holds the indices whose entry equals `value`, and is empty
// when none does.
std::set<int> kinds_where(const std::array<std::int32_t, lxt::error_kind_count>& table, int value) {
  std::set<int> kinds;
  for (std::size_t k = 0; k < table.size(); ++k) {
    if (table[k] == value) kinds.insert(static_cast<int>(k));
  }
  return kinds;
}

std::set<int> range(int first, int last) {
  std::set<int> kinds;
  for (int k = first; k <= last; ++k) kinds.insert(k);
  return kinds;
}

// `a` is a copy, so the caller's set stays as it was; kinds in both sets count once.
std::set<int> join(std::set<int> a, const std::set<int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// Splits the list at -2 and stops at 0. It starts with one empty group and a marker opens the
// next, so 12 markers give 13 groups and the last group needs no marker of its own.
std::vector<std::vector<int>> supported_groups() {
  std::vector<std::vector<int>> groups(1);
  for (const std::int32_t k : SupportedErrorKinds) {
    if (k == 0) break;
    if (k == supported_group_end) {
      groups.emplace_back();
    } else {
      groups.back().push_back(k);
    }
  }
  return groups;
}

// Searches the raw list with its markers, so the answer means something only for kinds from 1 up;
// 0 and -2 would be found too.
bool is_supported(int kind) {
  return std::find(SupportedErrorKinds.begin(), SupportedErrorKinds.end(), kind) !=
         SupportedErrorKinds.end();
}

// 1 + 10 + 4 + 6 + 1 + 7 = 29 kinds, the number DescriptionForm checks at its end.
const std::set<int> no_explanation_kinds =
    join(join(join(join({0}, range(39, 48)), {147, 148, 149, 151}), range(153, 158)),
         join({161}, range(163, 169)));

TEST(ErrorCatalogue, CategoriesOfEveryKind) {
  EXPECT_EQ(kinds_where(ErrorKindCategories, 0),
            (std::set<int>{0, 20, 21, 51, 140, 169, 176, 179, 180}));
  EXPECT_EQ(kinds_where(ErrorKindCategories, 1),
            (std::set<int>{3, 29, 30, 31, 60, 70, 71, 72, 126}));
  EXPECT_EQ(kinds_where(ErrorKindCategories, 2), (std::set<int>{27, 28, 36, 37, 38, 63, 68, 69}));
  EXPECT_EQ(kinds_where(ErrorKindCategories, 3), (std::set<int>{127, 128, 159, 161, 170, 175}));
  EXPECT_TRUE(kinds_where(ErrorKindCategories, 4).empty());
  EXPECT_EQ(kinds_where(ErrorKindCategories, 6), (std::set<int>{56, 57, 58, 59}));
  // Everything else from 1 to 178 is grammar.
  const std::set<int> grammar = kinds_where(ErrorKindCategories, 5);
  for (int k = 1; k <= 178; ++k) {
    bool listed = false;
    // Category 4 is left out because it was just shown to be empty. The two flags must differ, so
    // a kind is either in one of the listed categories or in grammar, never in both or neither.
    for (int c : {0, 1, 2, 3, 6}) listed = listed || ErrorKindCategories[k] == c;
    EXPECT_NE(listed, grammar.count(k) == 1) << "kind " << k;
  }
  // The sizes of the sets above for categories 0, 1, 2, 3 and 6 leave 145 kinds for grammar.
  EXPECT_EQ(grammar.size(), 181u - 9 - 9 - 8 - 6 - 4);
}

TEST(ErrorCatalogue, SwitchSets) {
  EXPECT_EQ(kinds_where(DefaultDisabledKinds, 1),
            join(join({0, 3, 20, 21, 30, 31, 51}, range(56, 60)),
                 {72, 126, 127, 128, 140, 159, 169, 170}));
  // Twenty kinds are off by default and ten here; the level adds 3, 30, 31, 60, 72, 126, 127, 128,
  // 159 and 170.
  EXPECT_EQ(kinds_where(PickyDisabledKinds, 1),
            join(join({0, 20, 21, 51}, range(56, 59)), {140, 169}));
  // The two sets are disjoint, so sizes adding up to 181 prove that the table holds no value but 0
  // and 1.
  EXPECT_EQ(
      kinds_where(DefaultDisabledKinds, 0).size() + kinds_where(DefaultDisabledKinds, 1).size(),
      lxt::error_kind_count);
  EXPECT_EQ(kinds_where(PickyDisabledKinds, 0).size() + kinds_where(PickyDisabledKinds, 1).size(),
            lxt::error_kind_count);
  // Kind 3 is reported at level "picky" only; a picky kind is never off where the default is on.
  EXPECT_EQ(DefaultDisabledKinds[3], 1);
  EXPECT_EQ(PickyDisabledKinds[3], 0);
  for (std::size_t k = 0; k < lxt::error_kind_count; ++k) {
    EXPECT_LE(PickyDisabledKinds[k], DefaultDisabledKinds[k]) << "kind " << k;
  }
}

TEST(ErrorCatalogue, SupportedList) {
  EXPECT_EQ(SupportedErrorKinds.back(), 0);
  EXPECT_EQ(std::count(SupportedErrorKinds.begin(), SupportedErrorKinds.end(), supported_group_end),
            12);
  const auto groups = supported_groups();
  ASSERT_EQ(groups.size(), 13u);
  // The sizes add up to 152 kinds; with 12 markers and the final 0 they fill the 165 entries.
  const std::vector<std::size_t> sizes{31, 39, 4, 4, 5, 17, 22, 3, 6, 6, 7, 4, 4};
  std::set<int> all;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    EXPECT_EQ(groups[g].size(), sizes[g]) << "group " << g + 1;
    for (int k : groups[g]) {
      EXPECT_GE(k, 1);
      EXPECT_LE(k, 180);
      EXPECT_TRUE(all.insert(k).second) << "kind " << k << " listed twice";
    }
  }
  EXPECT_EQ(all.size(), 152u);
  EXPECT_EQ(groups[0].front(), 5);
  EXPECT_EQ(groups[0].back(), 121);
  EXPECT_EQ(groups[12], (std::vector<int>{178, 20, 139, 140}));
  EXPECT_EQ(groups[7], (std::vector<int>{32, 3, 31}));
  // Kind 148 is never reported; the reserved kind is not emitted either.
  EXPECT_FALSE(is_supported(148));
  EXPECT_FALSE(is_supported(176));
  EXPECT_TRUE(is_supported(180));
}

TEST(ErrorCatalogue, ShortNames) {
  for (std::size_t k = 0; k < ErrorKindTexts.size(); ++k) {
    // The table is indexed by kind, so a row inserted or left out would shift the texts of all
    // later kinds.
    EXPECT_EQ(ErrorKindTexts[k].kind, static_cast<std::int32_t>(k));
    ASSERT_NE(ErrorKindTexts[k].short_name, nullptr);
    EXPECT_EQ(std::wstring(ErrorKindTexts[k].short_name).empty(), k == 176) << "kind " << k;
  }
  const struct {
    int kind;
    const wchar_t* name;
  } rows[] = {
      {0, L"Neznana napaka"},
      {5, L"Mogo\u010De manjka vejica"},
      {18, L"Neujemanje glagola \u00BBbiti\u00AB z dele\u017Enikom"},
      {71, L"Nadomestljiva (morda tujkasta) uporaba  v stavku"},
      {104, L"Najbr\u017E manjka velika za\u010Detnica na za\u010Deku odstavka"},
      {178, L"Popravek UI"},
      {180, L"Glavni \u0161tevnik pri mno\u017Einskem samostalniku"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(std::wstring(ErrorKindTexts[row.kind].short_name), row.name);
}

TEST(ErrorCatalogue, DescriptionsGivenInFull) {
  const struct {
    int kind;
    const wchar_t* text;
  } rows[] = {
      {1,
       L"Predloga z in k imata razli\u010Dici s in h, ki morata stati pred dolo\u010Denimi "
       L"\u010Drkami.\r\n\r\n\u2022 Namesto: Z tem je kar nekaj te\u017Eav.\r\n"
       L"\u2022 Poskusite: S tem je kar nekaj te\u017Eav."},
      {5,
       L"Na tem mestu najbr\u017E manjka vejica.\r\n\r\n\u2022 Namesto: Program pove kje manjka "
       L"vejica.\r\n\u2022 Poskusite: Program pove, kje manjka vejica."},
      {35, L"Nekateri vezniki lahko nastopajo le v paru."},
      {140,
       L"Analiza povedi ni bila uspe\u0161na, kar morda ka\u017Ee na to, da je v povedi kaj "
       L"narobe."},
      {173,
       L"Beseda je morda po pomoti podvojena.\r\n\r\n\u2022 Namesto: Sem bo bo pri\u0161el.\r\n"
       L"\u2022 Poskusite: Sem bo pri\u0161el."},
      {178, L"Ta popravek je javila umetna inteligenca."},
  };
  for (const auto& row : rows) {
    // The comparison is exact, including CR LF, bullets and the doubled word that is the point of
    // the example for kind 173.
    EXPECT_EQ(std::wstring(ErrorKindTexts[row.kind].description), row.text) << "kind " << row.kind;
  }
}

// Every kind has a description: "<ni razlage>" where listed, else an explanation, with a
// wrong and a corrected example unless it is one of the explanation-only kinds.
TEST(ErrorCatalogue, DescriptionForm) {
  const std::wstring namesto = L"\r\n\r\n\u2022 Namesto: ";
  const std::wstring poskusite = L"\r\n\u2022 Poskusite: ";
  // These kinds explain without giving examples, so their text must have no carriage return at
  // all.
  const std::set<int> explanation_only{35, 140, 178};
  for (int k = 0; k < static_cast<int>(lxt::error_kind_count); ++k) {
    SCOPED_TRACE("kind " + std::to_string(k));
    ASSERT_NE(ErrorKindTexts[k].description, nullptr);
    const std::wstring d = ErrorKindTexts[k].description;
    if (k == 176) {
      EXPECT_TRUE(d.empty());
      continue;
    }
    if (no_explanation_kinds.count(k)) {
      EXPECT_EQ(d, no_explanation);
      continue;
    }
    EXPECT_NE(d, no_explanation);
    const std::size_t a = d.find(namesto);
    if (explanation_only.count(k)) {
      EXPECT_EQ(d.find(L'\r'), std::wstring::npos);
      continue;
    }
    ASSERT_NE(a, std::wstring::npos);
    // The search starts behind the first label, so the corrected example can only follow the wrong
    // one.
    const std::size_t b = d.find(poskusite, a + namesto.size());
    ASSERT_NE(b, std::wstring::npos);
    // Kind 173 splits into "Beseda je morda po pomoti podvojena.", "Sem bo bo prišel." and "Sem bo
    // prišel."; the labels themselves belong to no part.
    const std::wstring explanation = d.substr(0, a);
    const std::wstring wrong = d.substr(a + namesto.size(), b - a - namesto.size());
    const std::wstring right = d.substr(b + poskusite.size());
    EXPECT_GT(explanation.size(), 10u);
    EXPECT_TRUE(explanation.back() == L'.' || explanation.back() == L')');
    EXPECT_FALSE(wrong.empty());
    EXPECT_FALSE(right.empty());
    EXPECT_NE(wrong, right);
    // A line break within a part would mean a further line or a second pair of examples.
    for (const std::wstring* s : {&explanation, &wrong, &right}) {
      EXPECT_EQ(s->find_first_of(L"\r\n\t"), std::wstring::npos);
      EXPECT_NE(s->front(), L' ');
    }
  }
  EXPECT_EQ(no_explanation_kinds.size(), 29u);
}

TEST(ErrorCatalogue, CategoryNames) {
  ASSERT_EQ(ErrorCategoryNameTables.size(), 3u);
  const auto& en = ErrorCategoryNameTables[0];
  const auto& sl = ErrorCategoryNameTables[1];
  const auto& sq = ErrorCategoryNameTables[2];
  EXPECT_EQ(en.language, 1033);
  EXPECT_EQ(sl.language, 1060);
  EXPECT_EQ(sq.language, 1052);
  EXPECT_EQ(std::wstring(en.names[4]), L"Strictly Grammar");  // named, though no kind has it
  EXPECT_EQ(std::wstring(en.names[6]), L"Nomotehnics");
  EXPECT_EQ(std::wstring(sl.names[3]), L"slogovno slovni\u010Dna");
  EXPECT_EQ(std::wstring(sl.names[0]), L"nezanesljiva");
  EXPECT_EQ(std::wstring(sq.names[6]), L"Nomoteknik\u00EB");
  // The Albanian table keeps the English texts in rows 0, 1, 3 and 4.
  for (int c : {0, 1, 3, 4}) EXPECT_EQ(std::wstring(sq.names[c]), en.names[c]);
  EXPECT_EQ(std::wstring(sq.names[2]), L"Stili");
  EXPECT_EQ(std::wstring(sq.names[5]), L"Gramatika");
}

// Stored errors keep these numbers, so renumbering an enumerator would change what a stored value
// means.
TEST(ErrorCatalogue, ChangeTypes) {
  EXPECT_EQ(ChangeNumber(ErrorChangeType::none), 0);
  EXPECT_EQ(ChangeNumber(ErrorChangeType::replace), 1);
  EXPECT_EQ(ChangeNumber(ErrorChangeType::comma_before), 5);
  EXPECT_EQ(ChangeNumber(ErrorChangeType::nbsp_before), 16);
  EXPECT_EQ(ChangeNumber(ErrorChangeType::attach), 17);
}

}  // namespace
