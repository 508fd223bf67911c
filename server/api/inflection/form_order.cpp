/*
 * Ranks two inflected forms so that a sorted set lists a paradigm in its fixed order. Each MSD
 * letter is turned into a number by a rank table, and a list per part of speech says which
 * positions count and in what order; conjunctions have a ranking of their own. form_less goes
 * through these steps and returns at the first difference, ending with the raw letters and the
 * text, so only records with the same letters and text are equal. The XML writer groups
 * neighbouring forms, so a changed table changes its grouping too.
 */
#include "server/api/inflection/form_order.hpp"

#include <algorithm>
#include <cstring>

namespace VexStr::Flexer {

namespace {

// A letter's rank is its index in `letters` (a blank fills a rank no letter has). Tables of
// kind dash_last put "-" last and unlisted letters just before it; tables of kind dash_first
// put "-" first and unlisted letters last.
struct rank_table {
  std::string_view letters;
  bool dash_first = false;

  unsigned rank(char c) const {
    const auto size = static_cast<unsigned>(letters.size());
    if (c == '-') return dash_first ? 0 : size + 1;
    // A blank in the record must not find the filler in the table. In noun_type the filler holds
    // rank 1, so "o" is 0 and "i" is 2.
    const auto at = c == ' ' ? std::string_view::npos : letters.find(c);
    if (at == std::string_view::npos) return size;
    return static_cast<unsigned>(at);
  }
};

constexpr rank_table part_of_speech{"SPZKGRDVLEMOI"};
constexpr rank_table case_ranks{"irdtmob"};
constexpr rank_table number_ranks{"edm"};
constexpr rank_table gender_ranks{"-mzs", true};
constexpr rank_table grade_ranks{"opse"};
constexpr rank_table person_ranks{"pdt"};
constexpr rank_table pair_dn{"dn"};
constexpr rank_table pair_nd{"nd"};
constexpr rank_table pair_tn{"tn"};
constexpr rank_table noun_type{"o imbnasekrvgjdlzthcu"};
constexpr rank_table verb_type{"pnv"};
constexpr rank_table verb_form{"npvgdmeiako"};
constexpr rank_table verb_tense{"erspia"};
constexpr rank_table adjective_type{"ksvdgo"};
constexpr rank_table adverb_type{"sajekcnrmvpguil"};
constexpr rank_table pronoun_type{"oknsvzplc"};
constexpr rank_table numeral_type{"gvmd"};
constexpr rank_table numeral_notation{"bar"};
constexpr rank_table particle_type{"acdebnp"};
constexpr rank_table article_type{"ndepi"};
constexpr rank_table abbreviation_type{"efkuimxdr"};
constexpr rank_table position18{"-abcdefghijklmnopqrxz", true};

// Conjunctions rank by type and then by the letter of position 3, per type.
constexpr rank_table conjunction_type{"pdnv"};
constexpr std::array<std::string_view, 4> conjunction_kinds{"vslprok", "vopdr", "ia", "vopdr"};

// Type and kind are packed into one number: "Vp-k" gives 0 * 100 + 6 and "Vd-r" gives 1 * 100 + 4.
// Kinds stay below 100, so types never overlap.
unsigned conjunction_rank(const form_record& r) {
  const unsigned type = conjunction_type.rank(r.at(1));
  // An unlisted type ranks 4 and "-" ranks 5, and neither has a row in conjunction_kinds.
  if (type >= conjunction_kinds.size()) return type * 100;
  const char c = r.at(3);
  const std::size_t at = conjunction_kinds[type].find(c);
  const unsigned kind = c == '-'                       ? 99
                        : at == std::string_view::npos ? 98
                                                       : static_cast<unsigned>(at);
  return type * 100 + kind;
}

struct feature_key {
  // Null marks the unused rest of a shorter key list.
  const rank_table* table;
  std::size_t position;
};

struct part_keys {
  char letter;
  std::array<feature_key, 7> keys;
};

// The order of the keys is their priority, not their position: for verbs gender at 6 is compared
// before number at 5.
constexpr std::array<part_keys, 10> keys_by_part{{
    {'S',
     {{{&noun_type, 1}, {&gender_ranks, 2}, {&number_ranks, 3}, {&case_ranks, 4}, {&pair_dn, 7}}}},
    {'G',
     {{{&verb_type, 1},
       {&verb_form, 2},
       {&verb_tense, 3},
       {&person_ranks, 4},
       {&gender_ranks, 6},
       {&number_ranks, 5},
       {&pair_nd, 8}}}},
    {'P',
     {{{&adjective_type, 1},
       {&grade_ranks, 2},
       {&gender_ranks, 3},
       {&number_ranks, 4},
       {&case_ranks, 5},
       {&pair_dn, 8}}}},
    {'R',
     {{{&adverb_type, 1},
       {&grade_ranks, 2},
       {&gender_ranks, 4},
       {&number_ranks, 3},
       {&pair_tn, 6}}}},
    {'Z',
     {{{&pronoun_type, 1},
       {&person_ranks, 2},
       {&gender_ranks, 3},
       {&number_ranks, 4},
       {&case_ranks, 5}}}},
    {'K',
     {{{&numeral_type, 1},
       {&numeral_notation, 5},
       {&gender_ranks, 2},
       {&number_ranks, 3},
       {&case_ranks, 4}}}},
    {'L', {{{&particle_type, 1}, {&gender_ranks, 2}, {&number_ranks, 3}, {&case_ranks, 4}}}},
    {'D', {{{&number_ranks, 4}, {&case_ranks, 3}}}},
    {'E', {{{&article_type, 1}}}},
    {'O', {{{&abbreviation_type, 1}}}},
}};

// -1, 0 or 1 as a sorts before, with or after b.
int compare(unsigned a, unsigned b) { return a < b ? -1 : a > b ? 1 : 0; }

// Expects both records to have the same part of speech rank, as it looks up the keys by the letter
// of a alone.
int compare_features(const form_record& a, const form_record& b) {
  const char part = a.at(0);
  if (part == 'V') return compare(conjunction_rank(a), conjunction_rank(b));
  for (const part_keys& p : keys_by_part) {
    if (p.letter != part) continue;
    for (const feature_key& k : p.keys) {
      if (!k.table) break;
      if (const int c = compare(k.table->rank(a.at(k.position)), k.table->rank(b.at(k.position))))
        return c;
    }
    break;
  }
  // Parts without a key list, such as M and I, are left to the later steps of form_less.
  return 0;
}

}  // namespace

// Clearing first removes the letters of a longer earlier value. Letters beyond the nineteenth are
// dropped, which keeps the final NUL in place.
void form_record::set_msd(std::string_view letters) {
  msd.fill(0);
  std::copy_n(letters.begin(), std::min(letters.size(), msd_letters), msd.begin());
}

bool form_less::operator()(const form_record& a, const form_record& b) const {
  if (const int c = compare(part_of_speech.rank(a.at(0)), part_of_speech.rank(b.at(0))))
    return c < 0;
  if (const int c = compare_features(a, b)) return c < 0;
  if (const int c = compare(position18.rank(a.at(18)), position18.rank(b.at(18)))) return c < 0;
  // Separates records whose ranks agree, such as "Sozei" and "Sozei-": at() reads "-" for both,
  // but the NUL of the shorter one sorts first.
  if (const int c = std::strncmp(a.msd.data(), b.msd.data(), a.msd.size())) return c < 0;
  return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(), b.text.end());
}

}  // namespace VexStr::Flexer
