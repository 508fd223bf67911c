// Word cutting and sentence ends: abbreviations, ordinals, hyphens and apostrophes, quotation
// marks, sentence-final marks, units of measure.
#include <gtest/gtest.h>

#include "engine/tokenizer/tokenizer_test_support.hpp"

namespace {

using tokenizer_test::Case;
using tokenizer_test::TokenizerTest;

class WordRules : public TokenizerTest, public ::testing::WithParamInterface<Case> {};

TEST_P(WordRules, CutAsExpected) {
  EXPECT_EQ(Tokens(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Abbreviations, WordRules,
    ::testing::Values(
        Case{"Pri&scaron;el je dr. Novak.", "Pri&scaron;el|je|dr.|Novak|./p"},
        Case{"Sadje, zelenjava itd. Nato pa", "Sadje|,/p|zelenjava|itd. || Nato|pa"},
        Case{"To je vse itd.", "To|je|vse|itd."},
        Case{"Pri&scaron;el je dr.", "Pri&scaron;el|je|dr."},
        // "!": only with more text after the full stop.
        Case{"Je mag. Novak", "Je|mag.|Novak"}, Case{"To je mag.", "To|je|mag|./p"},
        // "=": the exact word.
        Case{"Je kal. Nato", "Je|kal.|Nato"}, Case{"Je Kal. Nato", "Je|Kal|./p || Nato"},
        // "#": only before a blank and a digit.
        Case{"po ust. 5 in", "po|ust.|5|in"}, Case{"po ust. Nato", "po|ust|./p || Nato"},
        // Inner full stops stay inside.
        Case{"podjetje d.o.o. in", "podjetje|d.o.o.|in"},
        // A short word before a small letter keeps its full stop.
        Case{"glej op. spodaj", "glej|op.|spodaj"},
        // "t. j." is two abbreviations inside the sentence.
        Case{"sadje, t. j. jabolka", "sadje|,/p|t.|j.|jabolka"},
        // Initials; "C" and "X" are too ambiguous.
        Case{"V. Nato", "V.|Nato"},
        // Not a Roman numeral: the abbreviation for VAT ends the sentence.
        Case{"z DDV. Nato", "z|DDV|./p || Nato"},
        // A short word that is no abbreviation keeps its full stop apart.
        Case{"Ne vem. sem", "Ne|vem|./s|sem"}, Case{"na str. pet", "na|str.|pet"},
        Case{"jabolka itd. in", "jabolka|itd.|in"},
        Case{"Stoletje XIV. Nato", "Stoletje|XIV|./s|Nato"}, Case{"C. Nato", "C|./s|Nato"},
        // Short words after which a full stop does not end the sentence (case matters).
        Case{"Vidim ga. Nato", "Vidim|ga|./s|Nato"}, Case{"Vidim Ga. Nato", "Vidim|Ga|./p || Nato"},
        Case{"To so mi. Potem", "To|so|mi|./s|Potem"},
        Case{"Stoletje xiv. Potem", "Stoletje|xiv|./s|Potem"},
        // "i" after "na" is neither a numeral nor an abbreviation.
        Case{"To je i. Nato", "To|je|i.|Nato"}, Case{"Pojdi na i. Nato", "Pojdi|na|i|./s|Nato"}));

INSTANTIATE_TEST_SUITE_P(Ordinals, WordRules,
                         ::testing::Values(Case{"Bil je 12. maja", "Bil|je|12.|maja"},
                                           Case{"Bil je 12. Maja", "Bil|je|12|./s|Maja"},
                                           Case{"Bil je 12.&nbsp;maja", "Bil|je|12.|maja"},
                                           Case{"Stran 1234. Nato", "Stran|1234|./p || Nato"},
                                           Case{"Bilo je 12.5.", "Bilo|je|12.5|./s"},
                                           Case{"To&ccaron;ka 1.a) in", "To&ccaron;ka|1.a|)/p|in"},
                                           Case{"od 5. do 7. mesta", "od|5.|do|7.|mesta"}));

INSTANTIATE_TEST_SUITE_P(
    WordInnerMarks, WordRules,
    ::testing::Values(Case{"EU-ja", "EU-ja"}, Case{"USB-klju&ccaron;ek", "USB|-/p|klju&ccaron;ek"},
                      Case{"e-po&scaron;ta", "e-po&scaron;ta"}, Case{"ABC-xyz", "ABC-xyz"},
                      Case{"5-tih", "5-tih"}, Case{"5-6", "5|-/p|6"}, Case{"od -5 do", "od|-5|do"},
                      Case{"a -- b", "a|--/p|b"}, Case{"Si.mobil in Z.Dej", "Si.mobil|in|Z.Dej"},
                      Case{"a.b", "a.|b"}, Case{"ab.cd.ef gh", "ab.cd.ef|gh"},
                      Case{"Dokument.DOC je", "Dokument.DOC|je"},
                      Case{"x zUreravid@ y", "x|zUreravid@|y"},
                      Case{"O'Brien in rock'n'roll", "O'Brien|in|rock'n'roll"},
                      Case{"Janez' pes", "Janez|'/p|pes"},
                      Case{"super:-) res", "super|:-)#9|res"}));

INSTANTIATE_TEST_SUITE_P(
    Quotations, WordRules,
    ::testing::Values(
        Case{"Rekel je: &bdquo;Pridem.&ldquo; Nato gre.",
             "Rekel|je|:/p || {7}&bdquo;/p|Pridem|./p|&ldquo;/p || Nato|gre|./p"},
        Case{"Vpra&scaron;anje: ali pride?", "Vpra&scaron;anje|:/p || ali|pride|?/p"},
        Case{"Ura: 12", "Ura|:/p|12"},
        Case{"&bdquo;Pridem,&ldquo; je rekel.",
             "{7}&bdquo;/p|Pridem|,/p|&ldquo;/p || je|rekel|./p"},
        Case{"&bdquo;Prvi. Drugi. Tretji.&ldquo; Nato",
             "{3}&bdquo;/p|Prvi|./p || {1}Drugi|./p || {5}Tretji|./p|&ldquo;/p || Nato"},
        Case{"&bdquo;Res?&ldquo; Da.", "{7}&bdquo;/p|Res|?/p|&ldquo;/p || Da|./p"},
        Case{"&bdquo;Ena dva", "{3}&bdquo;/p|Ena|dva"}));

INSTANTIATE_TEST_SUITE_P(
    SentenceEnds, WordRules,
    ::testing::Values(
        Case{"Kaj\?\?\? Nato", "Kaj|\?\?\?/p || Nato"}, Case{"Res! Da", "Res|!/p || Da"},
        Case{"Tako....) Nato", "Tako|..../p|)/p || Nato"},
        Case{"To je konec.) Nato", "To|je|konec|./p|)/p || Nato"},
        Case{"To je konec. ) Nato", "To|je|konec|./p|)/p || Nato"},
        Case{"Hm... da", "Hm|.../p || da"}, Case{"Hm&hellip; da", "Hm|&hellip;/p || da"},
        // A tab ends the sentence without a token; a line feed is a blank.
        Case{"Ena\tdve", "Ena || dve"}, Case{"\tEna", "Ena"}, Case{"Ena\ndve", "Ena|dve"},
        Case{"Obi&scaron;&ccaron;ite www.gov.si. Nato",
             "Obi&scaron;&ccaron;ite|www.gov.si#1|./p || Nato"},
        Case{"Pi&scaron;ite na ana@x.si. Hvala", "Pi&scaron;ite|na|ana@x.si#3|./p || Hvala"},
        Case{"Dne 15.5.2024 ob 12:30.", "Dne|15.5.2024#44|ob|12:30#30|./p"}));

INSTANTIATE_TEST_SUITE_P(
    UnitsOfMeasure, WordRules,
    ::testing::Values(Case{"5km", "5|km"}, Case{"5&percnt;", "5|&percnt;"}, Case{"5kmh", "5kmh"},
                      Case{"20&deg;C.", "20|&deg;C|./p"},
                      Case{"Cena je 1.234,5 EUR.", "Cena|je|1.234,5#11|EUR|./p"},
                      Case{"Razdalja 12,5 km.", "Razdalja|12,5#11|km|./p"},
                      // A number that a letter follows is no number token; the unit still
                      // comes off.
                      Case{"Razdalja 12,5km.", "Razdalja|12,5|km|./p"}));

}  // namespace
