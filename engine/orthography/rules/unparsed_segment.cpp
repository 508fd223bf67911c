/*
 * Gives a segment one general finding when nothing more precise was recorded for it. CheckSegment
 * first leaves by language and parse state, then searches the newer part of the block's error
 * list, so it has to run after the rules whose kinds are in the table.
 */
#include "engine/orthography/rules/unparsed_segment.hpp"

#include <algorithm>
#include <iterator>

#include "engine/frame/error_list.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/checker/checker.hpp"
#include "engine/orthography/rules/repeated_words.hpp"

namespace {

// Kinds after which a segment without a full parse needs no kind 20.
constexpr ErrorKind more_specific_kinds[] = {
    ErrorKind::v_stavku_mogoce_manjka_vejica,
    ErrorKind::neujemanje_s_predlogom,
    ErrorKind::neujemanje_s_samostalnikom,
    ErrorKind::neujemanje_s_pridevnikom,
    ErrorKind::neujemanje_glagola_biti_z_deleznikom,
    ErrorKind::neznana_beseda,
    ErrorKind::glagol_se_ne_ujema_z_osebkom,
    ErrorKind::napacna_oblika_clena,
    ErrorKind::napacna_oblika_glagola_za_do_te,
    ErrorKind::manjka_clenek_u_pri_trpniku,
    ErrorKind::ponovljena_beseda,
};

}  // namespace

void UnparsedSegment::CheckSegment(PassScope& pass) const {
  const PrPravopisnik1& c = pass.checker;
  // Without a collection the language cannot be asked, and the check goes on.
  if (c.collection != nullptr && c.collection->language() != 0) return;
  if (RepeatedWords::ParsedOrSingle(pass)) return;
  const PrNapakeBesedila& errors = *pass.block.errors;
  // Findings before errors_before_words were there before the word pass and do not count. One
  // listed kind after that point is enough to stay silent; an unlisted kind leaves the general
  // finding in place.
  for (int i = pass.errors_before_words; i < errors.error_count(); ++i) {
    if (std::ranges::find(more_specific_kinds, static_cast<ErrorKind>(errors.at(i).kind)) !=
        std::end(more_specific_kinds))
      return;
  }
  c.Record(pass.block, {ErrorKind::napaka_pri_analizi_stavka, 1, c.firstToken, c.tokenCount,
                        ErrorChangeType::none, nullptr});
}
