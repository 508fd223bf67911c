// The lemma patterns the checkers resolve when they are made: a lemma, "+" and an
// MSD pattern, as the collection's entry lookup reads them.
#include "engine/orthography/checker/checker_tables.hpp"

namespace orthography_tables {

// Words written with a small initial: languages, weekdays, months, holidays, nationality
// adjectives.
const std::array<const char*, 110> small_initial = {
    "sloven&scaron;&ccaron;ina+Soz*", "angle&scaron;&ccaron;ina+Soz*",
    "nem&scaron;&ccaron;ina+Soz*", "franco&scaron;&ccaron;ina+Soz*",
    "italijan&scaron;&ccaron;ina+Soz*", "hrva&scaron;&ccaron;ina+Soz*",
    "srb&scaron;&ccaron;ina+Soz*", "latin&scaron;&ccaron;ina+Soz*",
    "nizozem&scaron;&ccaron;ina+Soz*", "&scaron;pan&scaron;&ccaron;ina+Soz*",
    "arab&scaron;&ccaron;ina+Soz*", "ponedeljek+Som*", "torek+Som*", "sreda+Soz*",
    "&ccaron;etrtek+Som*", "petek+Som*", "sobota+Soz*", "nedelja+Soz*", "januarja+R*",
    "februarja+R*", "marca+R*", "aprila+R*", "maja+R*", "junija+R*", "julija+R*", "avgusta+R*",
    "septembra+R*", "oktobra+R*", "novembra+R*", "decembra+R*", "januar+Som*", "februar+Som*",
    "marec+Som*", "april+Som*", "maj+Som*", "junij+Som*", "julij+Som*", "avgust+Som*",
    "september+Som*", "oktober+Som*", "november+Som*", "december+Som*",
    "angle&scaron;ki jezik+Som*", "slovenski jezik+Som*", "arabski jezik+Som*",
    "bolgarski jezik+Som*", "&ccaron;e&scaron;ki jezik+Som*", "finski jezik+Som*",
    "francoski jezik+Som*", "gr&scaron;ki jezik+Som*", "hebrejski jezik+Som*",
    "hrva&scaron;ki jezik+Som*", "hrvatski jezik+Som*", "irski jezik+Som*",
    "italijanski jezik+Som*", "japonski jezik+Som*", "kitajski jezik+Som*", "latinski jezik+Som*",
    "nem&scaron;ki jezik+Som*", "srbski jezik+Som*", "jaz+Z*", "evro+Som*",
    "bo&zcaron;i&ccaron;+Som*", "martinovo+Sos*", "silvestrovo+Sos*", "valentinovo+Sos*",
    "gregorjevo+Sos*", "novo leto+Sos*", "bo&zcaron;i&ccaron;ni prazniki+Som*", "sv.+P*",
    "silvester+Som*", "martinovanje/2martinovati+Sos*", "dan &zcaron;ena+Som*", "slovenski+P*",
    "dan upora proti okupatorju+S*", "velikono&ccaron;ni prazniki+S*", "ruski jezik+Som*",
    "trojanska vojna+Soz*", "hladna vojna+Soz*", "zalivska vojna+Soz*", "balkanska vojna+Soz*",
    "celinska zapora+Soz*", "druga svetovna vojna+Soz*", "pari&scaron;ka komuna+Soz*",
    "brexit+Som*", "grexit+Som*", "avstrijski+P*", "ruski+P*", "velika no&ccaron;+Soz*",
    "koro&scaron;ki+P*", "bene&scaron;ki+P*", "afri&scaron;ki+P*", "slovensko/6slovenski+R*",
    "angle&scaron;ko/6angle&scaron;ki+R*", "nem&scaron;ko/6nem&scaron;ki+R*",
    "italijansko/6italijanski+R*", "palestinski+P*", "nizozemski+P*", "belgijski+P*",
    "francoski+P*", "danski+P*", "japonski+P*", "kitajski+P*", "estonski+P*", "latvijski+P*",
    "nem&scaron;ki+P*", "milijarda+Soz*", "milijon+Som*", "&ccaron;len+Som*", "evropski+P*",
};

// Head nouns of organisation names.
const std::array<const char*, 37> organisations = {
    "zveza+Soz*", "stranka+Soz*", "sejem+Som*", "matica+Soz*", "skupnost/4skupen+Soz*",
    "knji&zcaron;nica+Soz*", "akademija+Soz*", "organizacija+Soz*", "sv&eacute;t+Som*",
    "klub+Som*", "center+Som*", "muzej+Som*", "zavod+Som*", "kro&zcaron;ek+Som*", "zbor+Som*",
    "odbor+Som*", "dru&scaron;tvo+Sos*", "sredi&scaron;&ccaron;e+Sos*",
    "gledali&scaron;&ccaron;e+Sos*", "zdru&zcaron;enje/2zdru&zcaron;iti+Sos*", "unija+Soz*",
    "knji&zcaron;ni sejem+Som*", "fundacija+Soz*", "agencija+Soz*", "grozd+Som*", "arhiv+Som*",
    "forum+Som*", "urad+Som*", "&zcaron;eleznica+Soz*", "kongres+Som*", "republika+Soz*",
    "slovar+Som*", "jezik+Som*", "sekcija+Soz*", "slovnica+Soz*", "cesta+Soz*", "ulica+Soz*",
};

// Compounds with "koli", written together and apart.
const std::array<std::pair<const char*, const char*>, 16> koli_compounds = {{
    {"kadarkoli+R*", "kadar koli+R*"},
    {"kadarkoli+V*", "kadar koli+V*"},
    {"kakorkoli+R*", "kakor koli+R*"},
    {"kakr&scaron;enkoli+Z*", "kakr&scaron;en koli+Z*"},
    {"karkoli+Z*", "kar koli+Z*"},
    {"karkoli (n)+Z*", "kar koli (n)+Z*"},
    {"karkoli+R*", "kar koli+R*"},
    {"katerikoli+Z*", "kateri koli+Z*"},
    {"kdajkoli+R*", "kdaj koli+R*"},
    {"kdorkoli+Z*", "kdor koli+Z*"},
    {"kdorkoli (n)+Z*", "kdor koli (n)+Z*"},
    {"kjerkoli+R*", "kjer koli+R*"},
    {"koderkoli+R*", "koder koli+R*"},
    {"na kakr&scaron;enkoli na&ccaron;in+R*", "na kakr&scaron;en koli na&ccaron;in+R*"},
    {"kadarkoli+V*", "kadar koli+V*"},
    {"kamorkoli+R*", "kamor koli+R*"},
}};

}  // namespace orthography_tables
