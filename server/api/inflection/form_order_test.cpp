/*
 * Checks the order of forms on pairs of records and on whole sets. Most rules get a pair in which
 * the tested feature alone decides, or in which a later feature would decide the other way. The
 * sets then show that equal records merge and that iteration does not depend on the order of
 * insertion.
 */
#include "server/api/inflection/form_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VexStr::Flexer {
namespace {

// The default text lets a case depend on the MSD letters alone.
form_record record(const char* msd, const char16_t* text = u"x") {
  form_record r;
  r.set_msd(msd);
  r.text = text;
  return r;
}

// One expected pair, the first sorting before the second; why is printed when the check fails.
struct order_case {
  const char* why;
  const char* first_msd;
  const char16_t* first_text;
  const char* second_msd;
  const char16_t* second_text;
};

// Each case names a pair in the order the paradigm lists them.
TEST(FormOrder, PairsSortAsListed) {
  // Several pairs set two features against each other. In "Gpvspdm" and "Gpvspez" the number alone
  // would put the singular "e" first, but gender is compared earlier and "m" precedes "z". The
  // position 18 cases write out 17 dashes after the "S" so that the last letter lands on index 18.
  const std::vector<order_case> cases = {
      {"nouns before adjectives", "Sometn", u"z", "Pppmeid", u"a"},
      {"unlisted part of speech after I", "Ie", u"x", "Xe", u"x"},
      {"singular before dual", "Sozetn", u"x", "Sozdi", u"x"},
      {"cases i r d t m o", "Sozei", u"x", "Sozer", u"x"},
      {"case d before t", "Sozed", u"x", "Sozet", u"x"},
      {"case o before b", "Sozeo", u"x", "Sozeb", u"x"},
      {"gender - before m", "So-ei", u"x", "Someo", u"x"},
      {"listed case before unlisted case", "Sozeb", u"x", "Sozeq", u"x"},
      {"unlisted case before case -", "Sozeq", u"x", "Soze-", u"x"},
      {"noun type o before i", "Sozei", u"x", "Sizei", u"x"},
      {"noun pair d before n at letter 7", "Sozei--d", u"x", "Sozei--n", u"x"},
      {"verb form n before p whatever the tense", "Ggnd", u"x", "Ggpe", u"x"},
      {"verb tense e before r", "Ggvep", u"x", "Ggvrp", u"x"},
      {"verb gender before number", "Gpvspdm", u"x", "Gpvspez", u"x"},
      {"verb pair n before d at letter 8", "Ggvsp-e-n", u"x", "Ggvsp-e-d", u"x"},
      {"adjective grade o before p", "Pkomei", u"x", "Pkpmei", u"x"},
      {"adverb gender at 4 before number at 3", "Rsodm", u"x", "Rsoez", u"x"},
      {"pronoun person p before d", "Zop", u"x", "Zod", u"x"},
      {"numeral notation before gender", "Kgzmeb", u"x", "Kgmmea", u"x"},
      {"preposition number before case", "D--re", u"x", "D--id", u"x"},
      {"conjunction p before d", "Vp-k", u"x", "Vd-r", u"x"},
      {"conjunction p with - after its listed letters", "Vp-k", u"x", "Vp-x", u"x"},
      {"conjunction p: unlisted before -", "Vp-x", u"x", "Vp--", u"x"},
      {"conjunction d: v o p d r", "Vd-p", u"x", "Vd-d", u"x"},
      {"position 18 - before a", "S-----------------", u"x", "S-----------------a", u"x"},
      {"position 18 z before unlisted", "S-----------------z", u"x", "S-----------------y", u"x"},
      {"same ranks: MSD bytes", "Nx", u"x", "Ny", u"x"},
      {"shorter MSD first", "Sozei", u"x", "Sozei-", u"x"},
      {"same MSD: smaller text first", "Sozei", u"hi\u0161a", "Sozei", u"hi\u017ea"},
      {"same MSD: a prefix first", "Sozei", u"hi", "Sozei", u"hi\u0161a"},
  };
  const form_less less;
  for (const order_case& c : cases) {
    SCOPED_TRACE(c.why);
    const form_record a = record(c.first_msd, c.first_text);
    const form_record b = record(c.second_msd, c.second_text);
    // Both directions are checked, since a comparison that returned true for either order would
    // pass the first line and break the set.
    EXPECT_TRUE(less(a, b));
    EXPECT_FALSE(less(b, a));
  }
}

// Forms with equal letters and text collapse into one, while a different ending under the same
// letters stays a separate record.
TEST(FormOrder, SameMsdAndTextIsOneRecord) {
  form_set forms;
  forms.insert(record("Sozei", u"hi\u0161a"));
  forms.insert(record("Sozei", u"hi\u0161a"));
  forms.insert(record("Sozei", u"hi\u0161e"));
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms.begin()->text, u"hi\u0161a");
}

TEST(FormOrder, NounParadigmOrder) {
  // Inserted out of order; listed singular first, cases in order within each number.
  const std::vector<const char*> listed = {"Sozei", "Sozer", "Sozed", "Sozet", "Sozem",
                                           "Sozeo", "Sozdi", "Sozdr", "Sozmi", "Sozmo"};
  form_set forms;
  // Inserting backwards makes sure that the sorting, not the insertion, produces the expected
  // order.
  for (auto it = listed.rbegin(); it != listed.rend(); ++it) forms.insert(record(*it));
  std::vector<std::string> got;
  for (const form_record& f : forms) got.emplace_back(f.msd_text());
  EXPECT_EQ(got, std::vector<std::string>(listed.begin(), listed.end()));
}

}  // namespace
}  // namespace VexStr::Flexer
