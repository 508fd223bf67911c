// The parse rules on hand-written analysis strings set on the segments of the analysed block,
// as the parser would write them: each wrong sentence gives its finding (kind, span, level,
// change type, replacement), and its corrected sentence, with its own parse, gives no finding
// of that kind.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/orthography/rules/parse_rules_test_support.hpp"

namespace {

using checker_test::CoreDataChecker;
using checker_test::describe;
using checker_test::Found;
using parse_test::parsed;
using parse_test::SegmentParse;

// A segment's analysis: "*(-POV:" + a clause node with its sixteen letters + ")".
std::string root(const char* letters, const std::string& body) {
  // The wrapper opens two nodes before the body and closes both after it, so the body must be
  // balanced on its own. With the letters "g-nbpp-tt-------" and the body "(-PR5:[0])" the result
  // is "*(-POV:(-STAg-nbpp-tt-------:(-PR5:[0])))". The '*' stands once at the head of a segment's
  // string: a row that appends a second alternative after '&' strips it with substr(1). The
  // letters are copied into the new string, so a caller may pass c_str() of a temporary.
  return std::string("*(-POV:(-STA") + letters + ":" + body + "))";
}
// A whole-sentence analysis.
std::string sentence(const std::string& body) { return "*(-POV:(-STC:" + body + "))"; }

// A main clause "g" with the common letters, and the letter at `at` (1 to 16) set.
std::string main_letters(int at = 0, char letter = '-') {
  // Sixteen letters, one per position; rules read a clause by position, so a letter added or
  // dropped here would shift those after it in nearly every row of the tables below.
  std::string s = "g-nbpp-tt-------";
  // `at` counts from 1 and the string from 0, hence the minus one; 0 means no change.
  // main_letters(16, 'm') writes index 15 and gives "g-nbpp-tt------m". There is no range check,
  // so `at` must not exceed 16.
  if (at > 0) s[static_cast<std::size_t>(at - 1)] = letter;
  return s;
}

// One sentence with the division and the analyses that are set on it by hand. Token numbers in the
// analyses count from the start of the whole text, not of the segment, and punctuation marks count
// as tokens. In "Vem, kdo je prišel." the comma is token 1, "kdo" token 2 and the full stop token
// 5. A written ordinal such as "18." and a decimal such as "2,5" are one token each.
struct Parse {
  // The tables fill this from string literals, so the pointer stays good however often a row is
  // copied or moved.
  const char* text;
  // The first entry is 0 in each row. With {0, 3} segment 0 holds tokens 0 to 2 and segment 1 the
  // rest. A comma between clauses usually opens the later segment, so a corrected sentence that
  // gains a comma often keeps the same cuts while the tokens behind the comma move up by one.
  std::vector<int> cuts;  // first tokens of the segments
  // Each entry names a segment, its analysis string and, where a rule needs it, a link code as
  // third value. Not each segment has to be listed: the sentences with a relative clause are cut
  // at {0, 1, 6} but give analyses for segments 0 and 1 only, and the analysis of segment 0 then
  // refers to tokens 7 to 9, which lie in segment 2. The string "?" stands for a segment without a
  // parse.
  std::vector<SegmentParse> parses;
  // Pairs of a token and the reading to be chosen for it, for words whose form allows more than
  // one. The wrong and the corrected side choose separately: "kruh" at token 4 takes "Somet",
  // while the genitive "kruha" takes "Somer". A row that leaves this out adds no choice of its
  // own.
  std::vector<parse_test::Choice> chosen = {};
};

// One catalogue entry: a wrong sentence, the finding it must give, and a corrected sentence that
// must not give a finding of the same kind. The corrected side is written by hand and is not
// produced from the replacement, so the two may differ: for "pridi" the finding offers "prideš",
// while the corrected sentence has "pride".
struct Row {
  Parse wrong;
  // Used twice by check_row: as the kind expected in the wrong sentence and as the kind that must
  // be absent from the corrected one.
  int kind;
  // The exact text the finding covers, which may be more than the word at fault. Kind 150 covers
  // the particle and the verb, "Ne sem", and kind 111 covers "in," with its comma.
  const char* span;
  // Tells equal spans apart, counted from 1 and by plain text, not by whole words. In "Zunaj je
  // deževalo a smo šli ven." the conjunction "a" is the third, after the letters in "Zunaj" and
  // "deževalo". In "Knjiga, ki sem ga prebral, je dobra." the pronoun "ga" is the second, because
  // "Knjiga" ends in the same two letters. Changing a sentence can therefore change this number
  // even when the span itself stays.
  int occurrence;
  // Does not follow from the kind alone: kind 110 comes with level 3 for "vrata" and with level 2
  // for "luna", whose segments carry different link codes.
  int level;
  // In this table the value 1 goes with a replacement text, and the rows with another value have
  // nullptr as replacement.
  int change;
  const char* replacement;
  // Needs cuts and token numbers of its own, since a word or comma that is added, dropped or moved
  // shifts the tokens after it. "Psa, ki je lajal, je spustil v hišo." even has three segments
  // where its wrong sentence has two.
  Parse right;
};

// googletest prints the parameter of a test through this operator, so a failing row is named by
// its sentence; without it the library would fall back to dumping the bytes of the struct. It has
// to stay in the namespace of Row to be found.
std::ostream& operator<<(std::ostream& out, const Row& r) { return out << r.wrong.text; }

// The one way from a Parse to its findings, shared by the table tests and the single tests below.
// Mind the order: `parsed` takes the analyses before the cuts, while the struct holds the cuts
// first. The call to the checker is static, which is why this can be a free function that any
// fixture's test may use.
std::vector<Found> findings_of(const Parse& p) {
  return CoreDataChecker::findings(p.text, parsed(p.parses, p.cuts, p.chosen));
}

// "eden" with its letters (gender, number, case of the numeral) and the words of "od" and of
// the noun phrase after it (a possessive before the noun when `possessive` is not -1).
std::string eden_od(const char* letters, const char* numeral, int od, int possessive, int noun) {
  // A word node refers to its token three times, and the three must agree; building them from one
  // number keeps them so. leaf(3) gives "{@3}[3]<@3>".
  const auto leaf = [](int t) {
    const std::string k = std::to_string(t);
    return "{@" + k + "}[" + k + "]<@" + k + ">";
  };
  // The phrase after "od" is built first and is balanced on its own: two nodes open here, two more
  // before the noun, and the four brackets after the noun close them all. The possessive, if
  // present, closes itself and brings the comma that separates it from the noun's node.
  std::string phrase = "(-SFR:(-DSF:";
  // The test is for -1 and not for 0, because 0 is a valid token number. "Eden od njenih hčera"
  // passes 2 for "njenih"; "Enemu od sester" has no possessive, passes -1 and puts the noun at
  // token 2.
  if (possessive >= 0) phrase += "(-PRP:" + leaf(possessive) + "),";
  // The noun is fixed as "SAMz", so the helper serves feminine nouns only. The rows for kind 179
  // rely on this: the wrong side gives "eden" the letters "gbmt" and the corrected side "gbzt",
  // whose third letter then agrees with the noun. A row with a noun of another gender would need a
  // parameter for this letter, as with_relative has.
  phrase += "(-JED:(-SAMz:" + leaf(noun) + "))))";
  // The numeral's node holds the value 1 in braces where ordinary words hold a token reference,
  // and `numeral` supplies the rest. For eden_od("gbmt", "[0]<@0>", 1, 2, 3) the numeral's part
  // reads "(-STSgbmt:{1}[0]<@0>)", followed by the preposition as "(-PRE:{@1}[1]<@1>)" and then
  // the phrase. The four brackets at the end close the nodes OSB, SFR, DSF and PZV.
  return std::string("(-OSB:(-SFR:(-DSF:(-JED:(-STS") + letters + ":{1}" + numeral + ")),(-PZV:(-PRE:" +
         leaf(od) + ")," + phrase + "))))";
}

// A cardinal `value` at token `numeral` with the noun at token `noun`.
std::string collective(const char* value, int numeral, int noun) {
  // collective("2", 2, 3) gives
  // "(-SFR:(-DSF:(-PFR:(-STVgb:{2}[2]<@2>)),(-JED:(-SAMz:{@3}[3]<@3>))))". The braces of the
  // numeral hold its value, those of the noun a token reference, so `value` and `numeral` are
  // independent: for "štiri" at token 3 they are "4" and 3. The corrected rows use the same nodes,
  // so the difference between a finding and none comes from the words and their readings, not from
  // the tree.
  const std::string n = std::to_string(numeral), k = std::to_string(noun);
  return std::string("(-SFR:(-DSF:(-PFR:(-STVgb:{") + value + "}[" + n + "]<@" + n +
         ">)),(-JED:(-SAMz:{@" + k + "}[" + k + "]<@" + k + ">))))";
}

// The noun at token `noun` (of gender letter `gender`) with a relative clause analysed as
// segment 1.
std::string with_relative(int noun, char gender = 'z', const std::string& link = "1.0") {
  // The link has the form segment.alternative, both counted from 0. with_relative(0) points with
  // "1.0" to the first analysis of segment 1, and "1.1" points to the one after the '&' in that
  // segment's string. The clause's own nodes are not repeated here; a rule must follow the link to
  // compare the pronoun or participle in the clause with this noun, whose gender letter is the one
  // written after "SAM".
  const std::string k = std::to_string(noun);
  return "(-SFR:(-DSF:(-JED:(-SAM" + std::string(1, gender) + ":{@" + k + "}[" + k + "]<@" + k +
         ">)),(-PFR:(-DPF:(-PLO;(-ODVp:(@" + link + ")))))))";
}

// "Dolgo smo čakali, in ko je končno prišel, smo odšli." with its parse.
Parse waited_right() {
  // The shared corrected side of several rows for kinds 111, 112 and 113, whose wrong sentences
  // differ from it only in the commas around "in". The comma at token 3 opens segment 1 and stands
  // before the conjunction at 4; the inserted clause takes tokens 5 to 9, its closing comma
  // included, and the main clause goes on at 10.
  const std::string g = main_letters();
  return {"Dolgo smo čakali, in ko je končno prišel, smo odšli.", {0, 3},
          {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
           {1, root(g.c_str(), "(-LOCk:[3]),(-VEZpv-:[4]),(-PDO--:(-ODVc:[5,6,7,8,9])),(*PVD:(-GPO:[10]),(-GGL:[11])),(-LOCk:[12])")}}};
}

// "Rekel je, da, če bo utegnil, bo prišel." as the parser writes it: the clause node after the
// conjunction carries one subtype letter, and the clause of "da" covers its segment and the
// last one, which carry the same analysis. `comma` is 1 with the comma after "da".
Parse inserted_after_da(int comma) {
  // Both sides of one row come from this function, so the two parses cannot drift apart: `comma`
  // must be 0 or 1, as it is also added to token numbers.
  const std::string g = main_letters();
  // Turns a token number of the sentence without the comma into one of the sentence at hand.
  // Tokens up to "da" at 3 stay, later ones move up by `comma`. The second "bo" is 8 without the
  // comma and 9 with it, so t(8) names it in both.
  const auto t = [&](int k) { return std::to_string(k + (k > 3 ? comma : 0)); };
  // One string serves segments 1 and 3, which is how a clause spread over two segments is laid
  // out. Its conjunction lies in segment 1, its verb forms at t(8) and t(9) and the full stop at
  // t(10) lie in segment 3, and "(@2.0)" links to the inserted clause between them. A rule that
  // walks over the segments meets the same conjunction twice, which the test for a single report
  // at the end of the file depends on.
  const std::string da =
      root("d-nbpp-tt-------", "(-LOCk:[2]),(-VEZodi:[3]),(-PDOg:(-ODVd:(@2.0))),(*PVD:(-GPO:[" + t(8) +
                                   "]),(-GGL:[" + t(9) + "])),(-LOCk:[" + t(10) + "])");
  // Only the last cut depends on the comma, because the comma after "da" opens segment 2 itself
  // when present: that segment starts at token 4 with either "," or "če". The last segment starts
  // at the comma after "utegnil", token 7 or 8.
  return {comma != 0 ? "Rekel je, da, če bo utegnil, bo prišel." : "Rekel je, da če bo utegnil, bo prišel.",
          {0, 2, 4, 7 + comma},
          {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
           {1, da},
           {2, root("j-nbpp-tt-------", comma != 0 ? "(-LOCk:[4]),(-VEZodg:[5]),(*PVD:(-GPO:[6]),(-GGL:[7]))"
                                                   : "(-VEZodg:[4]),(*PVD:(-GPO:[5]),(-GGL:[6]))")},
           {3, da}}};
}

// "Dolgo smo čakali in, ko je končno prišel, smo odšli." as the parser lays it out: "in"
// opens the segment of the inserted clause, and the comma after it is marked as one after a
// coordinating conjunction.
Parse comma_after_in() {
  // Tokens: "in" 3, its comma 4, "ko" 5, the closing comma 9, "smo" 10. The analysis of segment 1
  // reaches from "in" to token 8 although the segment itself is only token 3, so segment 2, which
  // covers the rest, carries "?". The comma node at 4 is written with ';' behind its letters where
  // the comma at 9 has ':'; that is the mark the sentence is about, so keep it when editing. Used
  // by a catalogue row and by the test on kinds 111 and 116.
  const std::string g = main_letters();
  return {"Dolgo smo čakali in, ko je končno prišel, smo odšli.", {0, 3, 4, 9},
          {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
           {1, root("d-nbpp-tt-------", "(-VEZpv-:[3]),(-LOCzv;[4]),(-VEZod-:[5]),(*PVD:(-GPO:[6]),(-GGL:[8])),(-PR5:[7])")},
           {2, "?"},
           {3, root(g.c_str(), "(-LOCzv:[9]),(*PVD:(-GPO:[10]),(-GGL:[11])),(-LOCkp:[12])")}}};
}

// Builds the table afresh on each call, so callers own what they get and may move rows out of it.
// When adding a row, number the tokens of both sentences separately, punctuation included. In
// "Vem, da, ko pride, bo vesel." the inserted clause is [3,4,5,6] and "bo" is 7; without the comma
// after "da" they become [3,4,5] and 6. A number that is off by one points the rule at a
// neighbouring word, and the corrected side may then pass for the wrong reason.
std::vector<Row> rows() {
  // The common letters serve nearly all main clauses of the table. A wrong side that differs in
  // its letters, for instance at position 16 for kinds 131 and 132, usually goes back to these on
  // the corrected side.
  const std::string g = main_letters();
  // Main clause letters with letter 16 set.
  const auto main16 = [](char c) {
    // Sets two letters: position 16 by main_letters, position 4 by hand, since that helper changes
    // one letter only. main16('n') gives "g-ntpp-tt------n". The rows for kind 73 use it on the
    // wrong side and plain `g` on the corrected one. The rows for 131 and 132 call main_letters
    // directly with 'm' or 'o', so their fourth letter stays 'b'.
    std::string s = main_letters(16, c);
    // Position 4 counted from 1, hence index 3.
    s[3] = 't';  // a clause of negative words
    return s;
  };
  // The first row shows how to read the others. In "Ne sem bil doma." the particle is token 0 and
  // the auxiliary token 1, with '!' after its node name. The finding covers both words and offers
  // one word in their place, so in "Nisem bil doma." the auxiliary is token 0 and the later
  // numbers drop by one. Where kinds 111 to 113 and 132 appear twice with the same sentence, the
  // rows differ in the cuts: once the clauses share a segment, once they have segments of their
  // own, and the rules must handle both.
  return {
      // Negated auxiliary: the particle directly before a form of "biti".
      {{"Ne sem bil doma.", {0},
        {{0, root(g.c_str(), "(*PVD:(-GNE:[0]),(-GPO!:[1]),(-GGL:[2])),(-PR5:[3]),(-LOCk:[4])")}}},
       150, "Ne sem", 1, 6, 1, "Nisem",
       {"Nisem bil doma.", {0}, {{0, root(g.c_str(), "(*PVD:(-GPO:[0]),(-GGL:[1])),(-PR5:[2]),(-LOCk:[3])")}}}},
      {{"Jaz ne sem prišel.", {0},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GNE:[1]),(-GPO!:[2]),(-GGL:[3])),(-LOCk:[4])")}}},
       150, "ne sem", 1, 6, 1, "nisem",
       {"Jaz nisem prišel.", {0}, {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-LOCk:[3])")}}}},
      {{"Ti ne si bil doma.", {0},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GNE:[1]),(-GPO!:[2]),(-GGL:[3])),(-PR5:[4]),(-LOCk:[5])")}}},
       150, "ne si", 1, 6, 1, "nisi",
       {"Ti nisi bil doma.", {0}, {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PR5:[3]),(-LOCk:[4])")}}}},

      // Negation with an accusative object: the object in the genitive.
      {{"Ne vidim hišo.", {0},
        {{0, root(g.c_str(), "(*PVD:(-GNE:[0]),(-GGL:[1])),(-PR4;{@2}[2]<@2>),(-LOCk:[3])")}}},
       4, "hišo", 1, 7, 1, "hiše",
       {"Ne vidim hiše.", {0}, {{0, root(g.c_str(), "(*PVD:(-GNE:[0]),(-GGL:[1])),(-PR4;{@2}[2]<@2>),(-LOCk:[3])")}}}},
      {{"Nisem videl hišo.", {0},
        {{0, root(g.c_str(), "(*PVD:(-GPO:[0]),(-GGL:[1])),(-PR4;{@2}[2]<@2>),(-LOCk:[3])")}}},
       4, "hišo", 1, 7, 1, "hiše",
       {"Nisem videl hiše.", {0}, {{0, root(g.c_str(), "(*PVD:(-GPO:[0]),(-GGL:[1])),(-PR4;{@2}[2]<@2>),(-LOCk:[3])")}}}},
      {{"Knjigo ne bom bral.", {0},
        {{0, root(g.c_str(), "(-PR4;{@0}[0]<@0>),(*PVD:(-GNE:[1]),(-GPO:[2]),(-GGL:[3])),(-LOCk:[4])")}}},
       4, "Knjigo", 1, 7, 1, "Knjige",
       {"Knjige ne bom bral.", {0}, {{0, root(g.c_str(), "(-PR4;{@0}[0]<@0>),(*PVD:(-GNE:[1]),(-GPO:[2]),(-GGL:[3])),(-LOCk:[4])")}}}},

      // A phrase of several words goes into the genitive whole; a masculine object the parse
      // read as the accusative.
      {{"Ne vidim tvojo novo hišo.", {0},
        {{0, root(g.c_str(), "(*PVD:(-GNE:[0]),(-GGL:[1])),(-PR4;[2],[3],[4]),(-LOCk:[5])")}},
        {{2, "Zs..et"}, {3, "P...et"}, {4, "S...t"}}},
       4, "tvojo novo hišo", 1, 7, 1, "tvoje nove hiše",
       {"Ne vidim tvoje nove hiše.", {0}, {{0, root(g.c_str(), "(*PVD:(-GNE:[0]),(-GGL:[1])),(-PR4;[2],[3],[4]),(-LOCk:[5])")}},
        {{2, "Zs..er"}, {3, "P...er"}, {4, "S...r"}}}},
      {{"Jutri ne bom kupil kruh.", {0},
        {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GNE:[1]),(-GPO:[2]),(-GGL:[3])),(-PR4;[4]),(-LOCk:[5])")}},
        {{4, "Somet"}}},
       4, "kruh", 1, 7, 1, "kruha",
       {"Jutri ne bom kupil kruha.", {0}, {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GNE:[1]),(-GPO:[2]),(-GGL:[3])),(-PR4;[4]),(-LOCk:[5])")}},
        {{4, "Somer"}}}},

      // Missing negation with a negative pronoun or adverb.
      {{"Nihče je prišel.", {0},
        {{0, root(main16('n').c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-LOCk:[3])")}}},
       73, "je", 1, 5, 1, "ni",
       {"Nihče ni prišel.", {0}, {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-LOCk:[3])")}}}},
      {{"Nikoli sem ga videl.", {0},
        {{0, root(main16('n').c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[3])),(-PR4:[2]),(-LOCk:[4])")}}},
       73, "sem", 1, 5, 1, "nisem",
       {"Nikoli ga nisem videl.", {0}, {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[2]),(-GGL:[3])),(-PR4:[1]),(-LOCk:[4])")}}}},
      {{"Nihče bo prišel.", {0},
        {{0, root(main16('n').c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-LOCk:[3])")}}},
       73, "bo", 1, 5, 1, "ne bo",
       {"Nihče ne bo prišel.", {0}, {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GNE:[1]),(-GPO:[2]),(-GGL:[3])),(-LOCk:[4])")}}}},

      // The future tense of "biti" with a superfluous participle.
      {{"Jutri bom bil doma.", {0},
        {{0, root(g.c_str(), "(-PR5:[0]),(-GPO:[1]),(*PVD:(*GPO![2])),(-PR5:[3]),(-LOCk:[4])")}}},
       133, "bil", 1, 7, 2, nullptr,
       {"Jutri bom doma.", {0}, {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1])),(-PR5:[2]),(-LOCk:[3])")}}}},
      {{"Kmalu bomo bili zdravi.", {0},
        {{0, root(g.c_str(), "(-PR5:[0]),(-GPO:[1]),(*PVD:(*GPO![2])),(-PRD:[3]),(-LOCk:[4])")}}},
       133, "bili", 1, 7, 2, nullptr,
       {"Kmalu bomo zdravi.", {0}, {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1])),(-PRD:[2]),(-LOCk:[3])")}}}},
      {{"Ali boš bil doma?", {0},
        {{0, root(g.c_str(), "(-VEZv:[0]),(-GPO:[1]),(*PVD:(*GPO![2])),(-PR5:[3]),(-LOCk:[4])")}}},
       133, "bil", 1, 7, 2, nullptr,
       {"Ali boš doma?", {0}, {{0, root(g.c_str(), "(-VEZv:[0]),(*PVD:(-GPO:[1])),(-PR5:[2]),(-LOCk:[3])")}}}},

      // A comma after a subordinating conjunction before an inserted dependent clause.
      {{"Rekel je, da, če bo utegnil, bo prišel.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root("d-nbpp-tt-------", "(-LOCk:[2]),(-VEZod-:[3]),(-PDO--:(-ODVc:[4,5,6,7,8])),(*PVD:(-GPO:[9]),(-GGL:[10])),(-LOCk:[11])")}}},
       141, ",", 2, 7, 2, nullptr,
       {"Rekel je, da če bo utegnil, bo prišel.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root("d-nbpp-tt-------", "(-LOCk:[2]),(-VEZod-:[3]),(-PDO--:(-ODVc:[4,5,6,7])),(*PVD:(-GPO:[8]),(-GGL:[9])),(-LOCk:[10])")}}}},
      {{"Vem, da, ko pride, bo vesel.", {0, 1},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]))")},
         {1, root("d-nbpp-tt-------", "(-LOCk:[1]),(-VEZod-:[2]),(-PDO--:(-ODVc:[3,4,5,6])),(*PVD:(-GPO:[7])),(-PRD:[8]),(-LOCk:[9])")}}},
       141, ",", 2, 7, 2, nullptr,
       {"Vem, da ko pride, bo vesel.", {0, 1},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]))")},
         {1, root("d-nbpp-tt-------", "(-LOCk:[1]),(-VEZod-:[2]),(-PDO--:(-ODVc:[3,4,5])),(*PVD:(-GPO:[6])),(-PRD:[7]),(-LOCk:[8])")}}}},
      {{"Mislil sem, da, če bo deževalo, ne bomo šli.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root("d-nbpp-tt-------", "(-LOCk:[2]),(-VEZod-:[3]),(-PDO--:(-ODVc:[4,5,6,7,8])),(*PVD:(-GNE:[9]),(-GPO:[10]),(-GGL:[11])),(-LOCk:[12])")}}},
       141, ",", 2, 7, 2, nullptr,
       {"Mislil sem, da če bo deževalo, ne bomo šli.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root("d-nbpp-tt-------", "(-LOCk:[2]),(-VEZod-:[3]),(-PDO--:(-ODVc:[4,5,6,7])),(*PVD:(-GNE:[8]),(-GPO:[9]),(-GGL:[10])),(-LOCk:[11])")}}}},

      {inserted_after_da(1), 141, ",", 2, 7, 2, nullptr, inserted_after_da(0)},

      // The same, as the parser lays the sentence out: the conjunction opens the inserted
      // clause's segment, and the main clause goes on in a segment of its own.
      {comma_after_in(), 111, "in,", 1, 6, 15, nullptr,
       {"Dolgo smo čakali, in ko je končno prišel, smo odšli.", {0, 3, 9},
        {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
         {1, root("d-nbpp-tt-------", "(-LOCzv:[3]),(-VEZpv-:[4]),(-VEZod-:[5]),(*PVD:(-GPO:[6]),(-GGL:[8])),(-PR5:[7])")},
         {2, root(g.c_str(), "(-LOCzv:[9]),(*PVD:(-GPO:[10]),(-GGL:[11])),(-LOCkp:[12])")}}}},
      {{"Dolgo smo čakali in ko je končno prišel, smo odšli.", {0, 3, 8},
        {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
         {1, root("d-nbpp-tt-------", "(-VEZpv-:[3]),(-VEZod-:[4]),(*PVD:(-GPO:[5]),(-GGL:[7])),(-PR5:[6])")},
         {2, root(g.c_str(), "(-LOCzv:[8]),(*PVD:(-GPO:[9]),(-GGL:[10])),(-LOCkp:[11])")}}},
       112, "in", 1, 3, 5, nullptr, waited_right()},
      {{"Dolgo smo čakali, in, ko je končno prišel, smo odšli.", {0, 3, 10},
        {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
         {1, root("d-nbpp-tt-------", "(-LOCzv:[3]),(-VEZpv-:[4]),(-LOCzv:[5]),(-VEZod-:[6]),(*PVD:(-GPO:[7]),(-GGL:[9])),(-PR5:[8])")},
         {2, root(g.c_str(), "(-LOCzv:[10]),(*PVD:(-GPO:[11]),(-GGL:[12])),(-LOCkp:[13])")}}},
       113, ",", 2, 7, 2, nullptr, waited_right()},

      // Commas around a dependent clause inserted after a coordinating conjunction.
      {{"Dolgo smo čakali in, ko je končno prišel, smo odšli.", {0, 3},
        {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
         {1, root(g.c_str(), "(-VEZpv-:[3]),(-PDO--:(-ODVc:[4,5,6,7,8,9])),(*PVD:(-GPO:[10]),(-GGL:[11])),(-LOCk:[12])")}}},
       111, "in,", 1, 6, 15, nullptr, waited_right()},
      {{"Dolgo smo čakali in ko je končno prišel, smo odšli.", {0, 3},
        {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
         {1, root(g.c_str(), "(-VEZpv-:[3]),(-PDO--:(-ODVc:[4,5,6,7,8])),(*PVD:(-GPO:[9]),(-GGL:[10])),(-LOCk:[11])")}}},
       112, "in", 1, 3, 5, nullptr, waited_right()},
      {{"Dolgo smo čakali, in, ko je končno prišel, smo odšli.", {0, 3},
        {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
         {1, root(g.c_str(), "(-LOCk:[3]),(-VEZpv-:[4]),(-PDO--:(-ODVc:[5,6,7,8,9,10])),(*PVD:(-GPO:[11]),(-GGL:[12])),(-LOCk:[13])")}}},
       113, ",", 2, 7, 2, nullptr, waited_right()},
      {{"Pospravili bomo in, ko bo vse čisto, bomo šli.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root(g.c_str(), "(-VEZpv-:[2]),(-PDO--:(-ODVc:[3,4,5,6,7,8])),(*PVD:(-GPO:[9]),(-GGL:[10])),(-LOCk:[11])")}}},
       111, "in,", 1, 6, 15, nullptr,
       {"Pospravili bomo, in ko bo vse čisto, bomo šli.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root(g.c_str(), "(-LOCk:[2]),(-VEZpv-:[3]),(-PDO--:(-ODVc:[4,5,6,7,8])),(*PVD:(-GPO:[9]),(-GGL:[10])),(-LOCk:[11])")}}}},
      {{"Pospravili bomo in ko bo vse čisto, bomo šli.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root(g.c_str(), "(-VEZpv-:[2]),(-PDO--:(-ODVc:[3,4,5,6,7])),(*PVD:(-GPO:[8]),(-GGL:[9])),(-LOCk:[10])")}}},
       112, "in", 1, 3, 5, nullptr,
       {"Pospravili bomo, in ko bo vse čisto, bomo šli.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root(g.c_str(), "(-LOCk:[2]),(-VEZpv-:[3]),(-PDO--:(-ODVc:[4,5,6,7,8])),(*PVD:(-GPO:[9]),(-GGL:[10])),(-LOCk:[11])")}}}},
      {{"Čakal je, in, ko je prišla, odšel.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root(g.c_str(), "(-LOCk:[2]),(-VEZpv-:[3]),(-PDO--:(-ODVc:[4,5,6,7,8])),(*PVD:(-GGL:[9])),(-LOCk:[10])")}}},
       113, ",", 2, 7, 2, nullptr,
       {"Čakal je, in ko je prišla, odšel.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root(g.c_str(), "(-LOCk:[2]),(-VEZpv-:[3]),(-PDO--:(-ODVc:[4,5,6,7])),(*PVD:(-GGL:[8])),(-LOCk:[9])")}}}},

      // A relative clause attached to no noun.
      {{"Avto je zapeljal v garažo, ki je bil nov.", {0, 5},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PR5:[3,4])")},
         {1, root("r-nbpp-tt------s", "(-LOCk:[5]),(-PRZ:[6]),(*PVD:(-GPO:[7]),(-GGL:[8])),(-PRD:[9]),(-LOCk:[10])")}}},
       139, ", ki je bil nov.", 1, 2, 0, nullptr,
       {"V garažo je zapeljal avto, ki je bil nov.", {0, 5},
        {{0, root(g.c_str(), "(-PR5:[0,1]),(*PVD:(-GPO:[2]),(-GGL:[3])),(-OSB:[4])")},
         {1, root("r-nbpp-tt-------", "(-LOCk:[5]),(-PRZ:[6]),(*PVD:(-GPO:[7]),(-GGL:[8])),(-PRD:[9]),(-LOCk:[10])")}}}},
      {{"Knjigo je dal na mizo, ki je bil star.", {0, 5},
        {{0, root(g.c_str(), "(-PR4:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PR5:[3,4])")},
         {1, root("r-nbpp-tt------s", "(-LOCk:[5]),(-PRZ:[6]),(*PVD:(-GPO:[7]),(-GGL:[8])),(-PRD:[9]),(-LOCk:[10])")}}},
       139, ", ki je bil star.", 1, 2, 0, nullptr,
       {"Knjigo je dal na mizo, ki je bila stara.", {0, 5},
        {{0, root(g.c_str(), "(-PR4:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PR5:[3,4])")},
         {1, root("r-nbpp-tt-------", "(-LOCk:[5]),(-PRZ:[6]),(*PVD:(-GPO:[7]),(-GGL:[8])),(-PRD:[9]),(-LOCk:[10])")}}}},
      {{"Psa je spustil v hišo, ki je lajal.", {0, 5},
        {{0, root(g.c_str(), "(-PR4:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PR5:[3,4])")},
         {1, root("r-nbpp-tt------s", "(-LOCk:[5]),(-PRZ:[6]),(*PVD:(-GPO:[7]),(-GGL:[8])),(-LOCk:[9])")}}},
       139, ", ki je lajal.", 1, 2, 0, nullptr,
       {"Psa, ki je lajal, je spustil v hišo.", {0, 1, 5},
        {{0, root(g.c_str(), "(-PR4:[0]),(*PVD:(-GPO:[6]),(-GGL:[7])),(-PR5:[8,9]),(-LOCk:[10])")},
         {1, root("r-nbpp-tt-------", "(-LOCk:[1]),(-PRZ:[2]),(*PVD:(-GPO:[3]),(-GGL:[4]))")}}}},

      // An imperative in a dependent clause.
      {{"Reci mu, naj pridi.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0])),(-PR3:[1])")},
         {1, root("dn--v-----------", "(-LOCk:[2]),(-VEZod-:[3]),(0PVD:(-GGL:[4])),(-LOCk:[5])")}}},
       86, "pridi", 1, 4, 1, "prideš",
       {"Reci mu, naj pride.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0])),(-PR3:[1])")},
         {1, root("dn--p-----------", "(-LOCk:[2]),(-VEZod-:[3]),(0PVD:(-GGL:[4])),(-LOCk:[5])")}}}},
      {{"Povej ji, naj počakaj.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0])),(-PR3:[1])")},
         {1, root("dn--v-----------", "(-LOCk:[2]),(-VEZod-:[3]),(0PVD:(-GGL:[4])),(-LOCk:[5])")}}},
       86, "počakaj", 1, 4, 1, "počakaš",
       {"Povej ji, naj počaka.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0])),(-PR3:[1])")},
         {1, root("dn--p-----------", "(-LOCk:[2]),(-VEZod-:[3]),(0PVD:(-GGL:[4])),(-LOCk:[5])")}}}},
      {{"Rekla je, da pojdi domov.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root("dn--v-----------", "(-LOCk:[2]),(-VEZod-:[3]),(0PVD:(-GGL:[4])),(-PR5:[5]),(-LOCk:[6])")}}},
       86, "pojdi", 1, 4, 1, "greš",
       {"Rekla je, da greš domov.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root("dn--p-----------", "(-LOCk:[2]),(-VEZod-:[3]),(0PVD:(-GGL:[4])),(-PR5:[5]),(-LOCk:[6])")}}}},

      // A subject in an infinitive clause.
      {{"Moj cilj je jaz zmagati.", {0},
        {{0, root(g.c_str(), "(-OSB:[0,1]),(*PVD:(-GPO:[2])),(-PRD:(-STAln--------------:(-OSB:(-SFR:(-DSF:(-JED:(-OSZ:[3]))))),(*PVD:(-GGL:[4])))),(-LOCk:[5])")}}},
       106, "zmagati", 1, 2, 0, nullptr,
       {"Moj cilj je zmagati.", {0},
        {{0, root(g.c_str(), "(-OSB:[0,1]),(*PVD:(-GPO:[2])),(-PRD:(-STAln--------------:(*PVD:(-GGL:[3])))),(-LOCk:[4])")}}}},
      {{"Želja je on oditi.", {0},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1])),(-PRD:(-STAln--------------:(-OSB:(-SFR:(-DSF:(-JED:(-OSZ:[2]))))),(*PVD:(-GGL:[3])))),(-LOCk:[4])")}}},
       106, "oditi", 1, 2, 0, nullptr,
       {"Želja je oditi.", {0},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1])),(-PRD:(-STAln--------------:(*PVD:(-GGL:[2])))),(-LOCk:[3])")}}}},
      {{"Namen je bil mi pomagati.", {0},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PRD:(-STAln--------------:(-OSB:(-SFR:(-DSF:(-JED:(-OSZ:[3]))))),(*PVD:(-GGL:[4])))),(-LOCk:[5])")}}},
       106, "pomagati", 1, 2, 0, nullptr,
       {"Namen je bil pomagati.", {0},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PRD:(-STAln--------------:(*PVD:(-GGL:[3])))),(-LOCk:[4])")}}}},

      // Commas between main clauses: missing before a conjunction, and superfluous.
      {{"Zunaj je deževalo a smo šli ven.", {0},
        {{0, root(main_letters(16, 'm').c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-VEZpr-:[3]),(*PVD:(-GPO:[4]),(-GGL:[5])),(-PR5:[6]),(-LOCk:[7])")}}},
       131, "a", 3, 5, 5, nullptr,
       {"Zunaj je deževalo, a smo šli ven.", {0},
        {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-LOCk:[3]),(-VEZpr-:[4]),(*PVD:(-GPO:[5]),(-GGL:[6])),(-PR5:[7]),(-LOCk:[8])")}}}},
      {{"Sonce bo sijalo pa bomo šli ven.", {0},
        {{0, root(main_letters(16, 'm').c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-VEZpp-:[3]),(*PVD:(-GPO:[4]),(-GGL:[5])),(-PR5:[6]),(-LOCk:[7])")}}},
       131, "pa", 1, 5, 5, nullptr,
       {"Sonce bo sijalo, pa bomo šli ven.", {0},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-LOCk:[3]),(-VEZpp-:[4]),(*PVD:(-GPO:[5]),(-GGL:[6])),(-PR5:[7]),(-LOCk:[8])")}}}},
      {{"Dolgo sem čakal ampak ni prišel.", {0},
        {{0, root(main_letters(16, 'm').c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-VEZpr-:[3]),(*PVD:(-GPO:[4]),(-GGL:[5])),(-LOCk:[6])")}}},
       131, "ampak", 1, 5, 5, nullptr,
       {"Dolgo sem čakal, ampak ni prišel.", {0},
        {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-LOCk:[3]),(-VEZpr-:[4]),(*PVD:(-GPO:[5]),(-GGL:[6])),(-LOCk:[7])")}}}},
      {{"Prišel je domov, in se ulegel.", {0},
        {{0, root(main_letters(16, 'o').c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PR5:[2]),(-LOCz:[3]),(-VEZpv-:[4]),(*PVD:(-GGL:[6])),(-PR4:[5]),(-LOCk:[7])")}}},
       132, ",", 1, 3, 2, nullptr,
       {"Prišel je domov in se ulegel.", {0},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PR5:[2]),(-VEZpv-:[3]),(*PVD:(-GGL:[5])),(-PR4:[4]),(-LOCk:[6])")}}}},
      // The same as the parser lays it out: the second main clause a segment of its own.
      {{"Prišel je domov, in se ulegel.", {0, 3},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PDOs:[2])")},
         {1, root(g.c_str(), "(-LOCzv:[3]),(-VEZpv-:[4]),(*PVD:(-GSEe:[5]),(-GGL:[6])),(-LOCkp:[7])")}}},
       132, ",", 1, 3, 2, nullptr,
       {"Prišel je domov in se ulegel.", {0, 3},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PDOs:[2])")},
         {1, root(g.c_str(), "(-VEZpv-:[3]),(*PVD:(-GSEe:[4]),(-GGL:[5])),(-LOCkp:[6])")}}}},
      {{"Vstala bo, in odšla.", {0},
        {{0, root(main_letters(16, 'o').c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-LOCz:[2]),(-VEZpv-:[3]),(*PVD:(-GGL:[4])),(-LOCk:[5])")}}},
       132, ",", 1, 3, 2, nullptr,
       {"Vstala bo in odšla.", {0},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-VEZpv-:[2]),(*PVD:(-GGL:[3])),(-LOCk:[4])")}}}},
      {{"Jedli smo, ter pili.", {0},
        {{0, root(main_letters(16, 'o').c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-LOCz:[2]),(-VEZpv-:[3]),(*PVD:(-GGL:[4])),(-LOCk:[5])")}}},
       132, ",", 1, 3, 2, nullptr,
       {"Jedli smo ter pili.", {0},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-VEZpv-:[2]),(*PVD:(-GGL:[3])),(-LOCk:[4])")}}}},
      // A main clause after an interjection.
      {{"Joj to boli.", {0, 1},
        {{0, sentence("(-MED:[0])")},
         {1, sentence("(-STA" + main_letters(16, 'm') + ":(-OSB:[1]),(*PVD:(-GGL:[2]))),(-LOCk:[3])")}}},
       5, "to", 1, 5, 5, nullptr,
       {"Joj, to boli.", {0, 1},
        {{0, sentence("(-MED:[0])")},
         {1, root(g.c_str(), "(-LOCk:[1]),(-OSB:[2]),(*PVD:(-GGL:[3])),(-LOCk:[4])")}}}},
      // A missing auxiliary verb.
      {{"Včeraj šel v kino.", {0},
        {{0, root("g--bps----------", "(-PR5:[0]),(*PVD:(*GPO:[]),(-GGL:[1])),(-PR5:[2,3]),(-LOCk:[4])")}}},
       84, "šel", 1, 4, 0, nullptr,
       {"Včeraj sem šel v kino.", {0},
        {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PR5:[3,4]),(-LOCk:[5])")}}}},
      {{"Vem, da prišel domov.", {0, 1},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]))")},
         {1, root("d--b------------", "(-LOCk:[1]),(-VEZod-:{@2}[2]<@2>),(0PVD:(-GGL:[3])),(-PR5:[4]),(-LOCk:[5])")}}},
       84, "prišel", 1, 4, 0, nullptr,
       {"Vem, da je prišel domov.", {0, 1},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]))")},
         {1, root("d--b------------", "(-LOCk:[1]),(-VEZod-:{@2}[2]<@2>),(*PVD:(-GPO:[3]),(-GGL:[4])),(-PR5:[5]),(-LOCk:[6])")}}}},
      {{"Lani mi podarila knjigo.", {0},
        {{0, root("g--bps----------", "(-PR5:[0]),(-PR3:[1]),(*PVD:(*GPO:[]),(-GGL:[2])),(-PR4:[3]),(-LOCk:[4])")}}},
       84, "podarila", 1, 4, 0, nullptr,
       {"Lani mi je podarila knjigo.", {0},
        {{0, root(g.c_str(), "(-PR5:[0]),(-PR3:[1]),(*PVD:(-GPO:[2]),(-GGL:[3])),(-PR4:[4]),(-LOCk:[5])")}}}},

      // The case after a decimal number: the phrase after it in the genitive singular.
      {{"Dolg je 2,5 metrov.", {0},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1])),(-PRD:(-SFR:(-DSF:(-STVdb;-2:[2]),(-JED:(-SAMm:{@3}[3]<@3>))))),(-LOCk:[4])")}}},
       142, "metrov", 1, 7, 1, "metra",
       {"Dolg je 2,5 metra.", {0},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1])),(-PRD:(-SFR:(-DSF:(-STVdb;-2:[2]),(-JED:(-SAMe:{@3}[3]<@3>))))),(-LOCk:[4])")}}}},
      {{"Dolg je 3,5 kilometrov.", {0},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1])),(-PRD:(-SFR:(-DSF:(-STVdb;-3:[2]),(-JED:(-SAMm:{@3}[3]<@3>))))),(-LOCk:[4])")}}},
       142, "kilometrov", 1, 7, 1, "kilometra",
       {"Dolg je 3,5 kilometra.", {0},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1])),(-PRD:(-SFR:(-DSF:(-STVdb;-3:[2]),(-JED:(-SAMe:{@3}[3]<@3>))))),(-LOCk:[4])")}}}},
      // A singular head noun in another case than the genitive.
      {{"Dolg je 2,5 meter.", {0},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1])),(-PRD:(-SFR:(-DSF:(-STVdb;-2:[2]),(-JED:(-SAMe:{@3}[3]<@3>))))),(-LOCk:[4])")}},
        {{3, "Somei"}}},
       142, "2,5 meter", 1, 7, 1, "2,5 metra",
       {"Dolg je 2,5 metra.", {0},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1])),(-PRD:(-SFR:(-DSF:(-STVdb;-2:[2]),(-JED:(-SAMe:{@3}[3]<@3>))))),(-LOCk:[4])")}},
        {{3, "Somer"}}}},
      {{"Stalo je 1,5 milijonov.", {0},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PR4:(-STVdb;-b:[2,3])),(-LOCk:[4])")}}},
       142, "milijonov", 1, 7, 1, "milijona",
       {"Stalo je 1,5 milijona.", {0},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PR4:(-STVdb:-b:[2,3])),(-LOCk:[4])")}}}},

      // No-break spaces in a written date.
      {{"Rojen je bil 18. februarja 1981.", {0},
        {{0, root(g.c_str(), "(-PRD:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PR5:(-XLEa:{a-a-a-a-a}[3,4,5])),(-LOCk:[6])")}}},
       128, "18. februarja 1981", 1, 5, 1, "18.\u00a0februarja\u00a01981",
       {"Rojen je bil 18.\u00a0februarja\u00a01981.", {0},
        {{0, root(g.c_str(), "(-PRD:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PR5:(-XLEa:{a-a-a-a-a}[3,4,5])),(-LOCk:[6])")}}}},

      // "eden" in "eden od" takes the gender of the noun phrase after "od".
      {{"Eden od njenih hčera je zdravnica.", {0},
        {{0, root(g.c_str(), eden_od("gbmt", "[0]<@0>", 1, 2, 3) + ",(*PVD:(-GPO:[4])),(-PRD:[5]),(-LOCk:[6])")}}},
       179, "Eden", 1, 7, 1, "Ena",
       {"Ena od njenih hčera je zdravnica.", {0},
        {{0, root(g.c_str(), eden_od("gbzt", "[0]<@0>", 1, 2, 3) + ",(*PVD:(-GPO:[4])),(-PRD:[5]),(-LOCk:[6])")}}}},
      {{"Enemu od sester sem dal.", {0},
        {{0, "*(-POV:(-STA" + g + ":" + eden_od("gbmt", "[0]<@0>", 1, -1, 2) + ",(*PVD:(-GPO:[3]),(-GGL:[4])),(-LOCk:[5])))"}},
        {{0, "Kgm"}}},
       179, "Enemu", 1, 7, 1, "Eni",
       {"Eni od sester sem dal.", {0},
        {{0, "*(-POV:(-STA" + g + ":" + eden_od("gbzt", "[0]<@0>", 1, -1, 2) + ",(*PVD:(-GPO:[3]),(-GGL:[4])),(-LOCk:[5])))"}}}},

      // A cardinal with a noun that has only plural forms; the collective numeral takes the
      // noun's gender and case ("dvoja vrata").
      {{"Kupil sem dve vrata.", {0},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PR4:" + collective("2", 2, 3) + "),(-LOCk:[4])")}},
        {{2, "Kgs"}, {3, "Sosmt"}}},
       180, "dve", 1, 3, 1, "dvoja",
       {"Kupil sem dvoje vrat.", {0},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PR4:" + collective("2", 2, 3) + "),(-LOCk:[4])")}}}},

      {{"Kupil sem tri vrata.", {0},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PR4:" + collective("3", 2, 3) + "),(-LOCk:[4])")}},
        {{2, "Kgs"}, {3, "Sosmt"}}},
       180, "tri", 1, 3, 1, "troja",
       {"Kupil sem troja vrata.", {0},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PR4:" + collective("3", 2, 3) + "),(-LOCk:[4])")}}}},

      // A relative pronoun that does not agree with its noun.
      {{"Knjiga, ki sem ga prebral, je dobra.", {0, 1, 6},
        {{0, root(g.c_str(), "(-OSB:" + with_relative(0) + "),(*PVD:(-GPO:[7])),(-PRD:[8]),(-LOCk:[9])")},
         {1, root("r4nbpp-tt-------", "(-LOCk:[1]),(-PRZ:[2]),(*PVD:(-GPO:[3]),(-GGL:[5])),(4PR4:[4]),(-LOCk:[6])")}},
        {{4, "Zotmet"}}},
       125, "ga", 2, 5, 1, "jo",
       {"Knjiga, ki sem jo prebral, je dobra.", {0, 1, 6},
        {{0, root(g.c_str(), "(-OSB:" + with_relative(0) + "),(*PVD:(-GPO:[7])),(-PRD:[8]),(-LOCk:[9])")},
         {1, root("r4nbpp-tt-------", "(-LOCk:[1]),(-PRZ:[2]),(*PVD:(-GPO:[3]),(-GGL:[5])),(4PR4:[4]),(-LOCk:[6])")}}}},
      {{"Hiša, ki sem ga kupil, je dobra.", {0, 1, 6},
        {{0, root(g.c_str(), "(-OSB:" + with_relative(0) + "),(*PVD:(-GPO:[7])),(-PRD:[8]),(-LOCk:[9])")},
         {1, root("r4nbpp-tt-------", "(-LOCk:[1]),(-PRZ:[2]),(*PVD:(-GPO:[3]),(-GGL:[5])),(4PR4:[4]),(-LOCk:[6])")}},
        {{4, "Zotmet"}}},
       125, "ga", 1, 5, 1, "jo",
       {"Hiša, ki sem jo kupil, je dobra.", {0, 1, 6},
        {{0, root(g.c_str(), "(-OSB:" + with_relative(0) + "),(*PVD:(-GPO:[7])),(-PRD:[8]),(-LOCk:[9])")},
         {1, root("r4nbpp-tt-------", "(-LOCk:[1]),(-PRZ:[2]),(*PVD:(-GPO:[3]),(-GGL:[5])),(4PR4:[4]),(-LOCk:[6])")}}}},
      {{"Fant, ki sem jo srečal, je dober.", {0, 1, 6},
        {{0, root(g.c_str(), "(-OSB:" + with_relative(0, 'm') + "),(*PVD:(-GPO:[7])),(-PRD:[8]),(-LOCk:[9])")},
         {1, root("r4nbpp-tt-------", "(-LOCk:[1]),(-PRZ:[2]),(*PVD:(-GPO:[3]),(-GGL:[5])),(4PR4:[4]),(-LOCk:[6])")}}},
       125, "jo", 1, 5, 1, "ga",
       {"Fant, ki sem ga srečal, je dober.", {0, 1, 6},
        {{0, root(g.c_str(), "(-OSB:" + with_relative(0, 'm') + "),(*PVD:(-GPO:[7])),(-PRD:[8]),(-LOCk:[9])")},
         {1, root("r4nbpp-tt-------", "(-LOCk:[1]),(-PRZ:[2]),(*PVD:(-GPO:[3]),(-GGL:[5])),(4PR4:[4]),(-LOCk:[6])")}},
        {{4, "Zotmet"}}}},
      // The relative clause as the second alternative of its segment, written after the '&'
      // without a '*' as the assembly writes alternatives.
      {{"Hiša, ki sem ga kupil, je dobra.", {0, 1, 6},
        {{0, root(g.c_str(), "(-OSB:" + with_relative(0, 'z', "1.1") + "),(*PVD:(-GPO:[7])),(-PRD:[8]),(-LOCk:[9])")},
         {1, sentence("(-LOCk:[1]),(-OSB:[2,3,4,5]),(-LOCk:[6])") + "&" +
                 root("r4nbpp-tt-------", "(-LOCk:[1]),(-PRZ:[2]),(*PVD:(-GPO:[3]),(-GGL:[5])),(4PR4:[4]),(-LOCk:[6])").substr(1)}},
        {{4, "Zotmet"}}},
       125, "ga", 1, 5, 1, "jo",
       {"Hiša, ki sem jo kupil, je dobra.", {0, 1, 6},
        {{0, root(g.c_str(), "(-OSB:" + with_relative(0, 'z', "1.1") + "),(*PVD:(-GPO:[7])),(-PRD:[8]),(-LOCk:[9])")},
         {1, sentence("(-LOCk:[1]),(-OSB:[2,3,4,5]),(-LOCk:[6])") + "&" +
                 root("r4nbpp-tt-------", "(-LOCk:[1]),(-PRZ:[2]),(*PVD:(-GPO:[3]),(-GGL:[5])),(4PR4:[4]),(-LOCk:[6])").substr(1)}}}},
      // A participle of the relative clause, and its auxiliary.
      {{"Hiša, ki je prišel, je dobra.", {0, 1, 5},
        {{0, root(g.c_str(), "(-OSB:" + with_relative(0) + "),(*PVD:(-GPO:[6])),(-PRD:[7]),(-LOCk:[8])")},
         {1, root("r5nbpp-tt-------", "(-LOCk:[1]),(-PRZ:[2]),(*PVD:(-GPO:[3]),(5GGL:[4])),(-LOCk:[5])")}}},
       125, "prišel", 1, 5, 1, "prišla",
       {"Hiša, ki je prišla, je dobra.", {0, 1, 5},
        {{0, root(g.c_str(), "(-OSB:" + with_relative(0) + "),(*PVD:(-GPO:[6])),(-PRD:[7]),(-LOCk:[8])")},
         {1, root("r5nbpp-tt-------", "(-LOCk:[1]),(-PRZ:[2]),(*PVD:(-GPO:[3]),(5GGL:[4])),(-LOCk:[5])")}}}},
      // The comma that joins a segment to the one before it, by the segment's link code.
      {{"Prišel je domov vrata so bila zaklenjena.", {0, 3},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PR5:[2])")},
         {1, root(g.c_str(), "(-OSB:[3]),(*PVD:(-GPO:[4]),(-GGL:[5])),(-PRD:[6]),(-LOCk:[7])"), 1}}},
       110, "vrata", 1, 3, 5, nullptr,
       {"Prišel je domov, vrata so bila zaklenjena.", {0, 3},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PR5:[2])")},
         {1, root(g.c_str(), "(-LOCk:[3]),(-OSB:[4]),(*PVD:(-GPO:[5]),(-GGL:[6])),(-PRD:[7]),(-LOCk:[8])"), 1}}}},
      {{"Sonce je zašlo luna je vzšla.", {0, 3},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
         {1, root(g.c_str(), "(-OSB:[3]),(*PVD:(-GPO:[4]),(-GGL:[5])),(-LOCk:[6])"), 4}}},
       110, "luna", 1, 2, 5, nullptr,
       {"Sonce je zašlo, luna je vzšla.", {0, 3},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
         {1, root(g.c_str(), "(-LOCk:[3]),(-OSB:[4]),(*PVD:(-GPO:[5]),(-GGL:[6])),(-LOCk:[7])"), 4}}}},
      {{"Ko sem prišel domov sem zaspal.", {0, 4},
        {{0, root("d-nbpp-tt-------", "(-VEZod-:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PR5:[3])")},
         {1, root(g.c_str(), "(*PVD:(-GPO:[4]),(-GGL:[5])),(-LOCk:[6])"), 1}}},
       6, "sem", 2, 2, 5, nullptr,
       {"Ko sem prišel domov, sem zaspal.", {0, 4},
        {{0, root("d-nbpp-tt-------", "(-VEZod-:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PR5:[3])")},
         {1, root(g.c_str(), "(-LOCk:[4]),(*PVD:(-GPO:[5]),(-GGL:[6])),(-LOCk:[7])"), 1}}}},
      {{"Če bo deževalo bomo ostali doma.", {0, 3},
        {{0, root("d-nbpp-tt-------", "(-VEZod-:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
         {1, root(g.c_str(), "(*PVD:(-GPO:[3]),(-GGL:[4])),(-PR5:[5]),(-LOCk:[6])"), 5}}},
       6, "bomo", 1, 2, 5, nullptr,
       {"Če bo deževalo, bomo ostali doma.", {0, 3},
        {{0, root("d-nbpp-tt-------", "(-VEZod-:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
         {1, root(g.c_str(), "(-LOCk:[3]),(*PVD:(-GPO:[4]),(-GGL:[5])),(-PR5:[6]),(-LOCk:[7])"), 5}}}},
      {{"Vem kdo je prišel.", {0, 1},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]))")},
         {1, root("v-nbpp-tt-------", "(-OSB:[1]),(*PVD:(-GPO:[2]),(-GGL:[3])),(-LOCk:[4])"), 2}}},
       85, "kdo", 1, 4, 5, nullptr,
       {"Vem, kdo je prišel.", {0, 1},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]))")},
         {1, root("v-nbpp-tt-------", "(-LOCk:[1]),(-OSB:[2]),(*PVD:(-GPO:[3]),(-GGL:[4])),(-LOCk:[5])"), 2}}}},
      {{"Ne vem kje je.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GNE:[0]),(-GGL:[1]))")},
         {1, root("v-nbpp-tt-------", "(-PR5:[2]),(*PVD:(-GPO:[3])),(-LOCk:[4])"), 2}}},
       85, "kje", 1, 4, 5, nullptr,
       {"Ne vem, kje je.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GNE:[0]),(-GGL:[1]))")},
         {1, root("v-nbpp-tt-------", "(-LOCk:[2]),(-PR5:[3]),(*PVD:(-GPO:[4])),(-LOCk:[5])"), 2}}}},
      // More word orders and tenses.
      {{"Delali bodo in, ko bodo končali, bodo odšli.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root(g.c_str(), "(-VEZpv-:[2]),(-PDO--:(-ODVc:[3,4,5,6,7])),(*PVD:(-GPO:[8]),(-GGL:[9])),(-LOCk:[10])")}}},
       111, "in,", 1, 6, 15, nullptr,
       {"Delali bodo, in ko bodo končali, bodo odšli.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root(g.c_str(), "(-LOCk:[2]),(-VEZpv-:[3]),(-PDO--:(-ODVc:[4,5,6,7])),(*PVD:(-GPO:[8]),(-GGL:[9])),(-LOCk:[10])")}}}},
      {{"Delali bodo in ko bodo končali, bodo odšli.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root(g.c_str(), "(-VEZpv-:[2]),(-PDO--:(-ODVc:[3,4,5,6])),(*PVD:(-GPO:[7]),(-GGL:[8])),(-LOCk:[9])")}}},
       112, "in", 1, 3, 5, nullptr,
       {"Delali bodo, in ko bodo končali, bodo odšli.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root(g.c_str(), "(-LOCk:[2]),(-VEZpv-:[3]),(-PDO--:(-ODVc:[4,5,6,7])),(*PVD:(-GPO:[8]),(-GGL:[9])),(-LOCk:[10])")}}}},
      {{"Delali bodo, in, ko bodo končali, bodo odšli.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root(g.c_str(), "(-LOCk:[2]),(-VEZpv-:[3]),(-PDO--:(-ODVc:[4,5,6,7,8])),(*PVD:(-GPO:[9]),(-GGL:[10])),(-LOCk:[11])")}}},
       113, ",", 2, 7, 2, nullptr,
       {"Delali bodo, in ko bodo končali, bodo odšli.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root(g.c_str(), "(-LOCk:[2]),(-VEZpv-:[3]),(-PDO--:(-ODVc:[4,5,6,7])),(*PVD:(-GPO:[8]),(-GGL:[9])),(-LOCk:[10])")}}}},
      {{"Sestanek bo 3. marca 2025 ob devetih.", {0},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1])),(-PR5:(-XLEa:{a-a-a-a-a}[2,3,4])),(-PR5:[5,6]),(-LOCk:[7])")}}},
       128, "3. marca 2025", 1, 5, 1, "3.\u00a0marca\u00a02025",
       {"Sestanek bo 3.\u00a0marca\u00a02025 ob devetih.", {0},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1])),(-PR5:(-XLEa:{a-a-a-a-a}[2,3,4])),(-PR5:[5,6]),(-LOCk:[7])")}}}},
      {{"Odšel je v ponedeljek, 5. maja 2020.", {0},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PR5:[2,3]),(-LOCk:[4]),(-PR5:(-XLEa:{a-a-a-c-a}[5,6,7])),(-LOCk:[8])")}}},
       128, "5. maja 2020", 1, 5, 1, "5.\u00a0maja\u00a02020",
       {"Odšel je v ponedeljek, 5.\u00a0maja\u00a02020.", {0},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PR5:[2,3]),(-LOCk:[4]),(-PR5:(-XLEa:{a-a-a-c-a}[5,6,7])),(-LOCk:[8])")}}}},
      {{"Enemu od hčera sem dal.", {0},
        {{0, "*(-POV:(-STA" + g + ":" + eden_od("gbmt", "[0]<@0>", 1, -1, 2) + ",(*PVD:(-GPO:[3]),(-GGL:[4])),(-LOCk:[5])))"}},
        {{0, "Kgm"}}},
       179, "Enemu", 1, 7, 1, "Eni",
       {"Eni od hčera sem dal.", {0},
        {{0, "*(-POV:(-STA" + g + ":" + eden_od("gbzt", "[0]<@0>", 1, -1, 2) + ",(*PVD:(-GPO:[3]),(-GGL:[4])),(-LOCk:[5])))"}}}},
      {{"Včeraj sem kupil štiri vrata.", {0},
        {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PR4:" + collective("4", 3, 4) + "),(-LOCk:[5])")}},
        {{3, "Kgs"}, {4, "Sosmt"}}},
       180, "štiri", 1, 3, 1, "četvera",
       {"Včeraj sem kupil četvera vrata.", {0},
        {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PR4:" + collective("4", 3, 4) + "),(-LOCk:[5])")}}}},
      {{"Vlak je odpeljal ljudje so ostali.", {0, 3},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
         {1, root(g.c_str(), "(-OSB:[3]),(*PVD:(-GPO:[4]),(-GGL:[5])),(-LOCk:[6])"), 7}}},
       110, "ljudje", 1, 3, 5, nullptr,
       {"Vlak je odpeljal, ljudje so ostali.", {0, 3},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
         {1, root(g.c_str(), "(-LOCk:[3]),(-OSB:[4]),(*PVD:(-GPO:[5]),(-GGL:[6])),(-LOCk:[7])"), 7}}}},
      // A capitalised name that is no verb still opens a clause of its own.
      {{"Vlak je odpeljal Janez je ostal.", {0, 3},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
         {1, root(g.c_str(), "(-OSB:[3]),(*PVD:(-GPO:[4]),(-GGL:[5])),(-LOCk:[6])"), 6}}},
       110, "Janez", 1, 3, 5, nullptr,
       {"Vlak je odpeljal, Janez je ostal.", {0, 3},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
         {1, root(g.c_str(), "(-LOCk:[3]),(-OSB:[4]),(*PVD:(-GPO:[5]),(-GGL:[6])),(-LOCk:[7])"), 6}}}},
      // A name that opens the segment is no command's name: it has no verb reading.
      {{"Ko sem prišel domov Janez je spal.", {0, 4},
        {{0, root("d-nbpp-tt-------", "(-VEZod-:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PR5:[3])")},
         {1, root(g.c_str(), "(-OSB:[4]),(*PVD:(-GPO:[5]),(-GGL:[6])),(-LOCk:[7])"), 1}}},
       110, "Janez", 1, 3, 5, nullptr,
       {"Ko sem prišel domov, Janez je spal.", {0, 4},
        {{0, root("d-nbpp-tt-------", "(-VEZod-:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PR5:[3])")},
         {1, root(g.c_str(), "(-LOCk:[4]),(-OSB:[5]),(*PVD:(-GPO:[6]),(-GGL:[7])),(-LOCk:[8])"), 1}}}},
      {{"Ker je bil utrujen je šel spat.", {0, 4},
        {{0, root("d-nbpp-tt-------", "(-VEZod-:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PRD:[3])")},
         {1, root(g.c_str(), "(*PVD:(-GPO:[4]),(-GGL:[5])),(-PR5:[6]),(-LOCk:[7])"), 7}}},
       6, "je", 3, 2, 5, nullptr,
       {"Ker je bil utrujen, je šel spat.", {0, 4},
        {{0, root("d-nbpp-tt-------", "(-VEZod-:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PRD:[3])")},
         {1, root(g.c_str(), "(-LOCk:[4]),(*PVD:(-GPO:[5]),(-GGL:[6])),(-PR5:[7]),(-LOCk:[8])"), 7}}}},
      // The participle as the empty predicate of a future clause of "biti".
      {{"Jutri bom bil doma.", {0},
        {{0, root("g-nppr-tt-------", "(-PR5:[0]),(-GPO:[1]),(0PVD:(-GGL:{@2}[2]<@2>)),(-PR5:[3]),(-LOCk:[4])")}}},
       133, "bil", 1, 7, 2, nullptr,
       {"Jutri bom doma.", {0},
        {{0, root("g-nppr-tt-------", "(-PR5:[0]),(*PVD:(-GPO:[1])),(-PR5:[2]),(-LOCk:[3])")}}}},
  };
}

// Carries the table rows as test parameters and also serves the plain TEST_F tests below. Those
// have no row, so they must not call GetParam(). The two do not clash in name, because the
// instantiated tests get a prefix of their own.
class ParseRules : public CoreDataChecker, public testing::WithParamInterface<Row> {};

// Runs both halves of a row. Neither half stops the other: the corrected sentence is still checked
// when the wrong one gave no finding, so one run shows both problems.
void check_row(const Row& row) {
  const std::vector<Found> found = findings_of(row.wrong);
  // The expected values go over in the order text, kind, span, occurrence, level, change and
  // replacement. They are filled by position, and four of them are plain int, so a swap would
  // compile without a word.
  checker_test::expect_finding({row.wrong.text, row.kind, row.span, row.occurrence, row.level,
                                row.change, row.replacement},
                               found);
  // Prints the segments only for a failing row, as a help to see whether the hand-written cuts
  // landed where intended. The call takes no argument, so it is made while the wrong sentence is
  // still the last one checked. HasFailure covers failures of either sort, fatal or not, recorded
  // so far in the running test.
  if (testing::Test::HasFailure())
    std::printf("segments %s\n", parse_test::describe_segments().c_str());
  // Only the row's own kind has to be absent. The corrected sentence may give findings of other
  // kinds without failing, so this half says nothing about the sentence being free of findings
  // altogether.
  const std::vector<Found> right = findings_of(row.right);
  EXPECT_FALSE(checker_test::has_kind(right, row.kind)) << row.right.text << "\n" << describe(right);
}

// One test body for the whole table, so a new rule needs a new row and no new test. The body is
// shared with the run on the full data through check_row.
TEST_P(ParseRules, WrongSentenceGivesItsFindingAndTheCorrectedOneNone) { check_row(GetParam()); }

// No name generator is given, so the tests are named by their position, Catalogue/ParseRules.<test
// name>/0 and so on. A row inserted in the middle renumbers those after it, which matters to
// anyone who filters by number.
INSTANTIATE_TEST_SUITE_P(Catalogue, ParseRules, testing::ValuesIn(rows()));

// Parses that must not give a kind: the edges of the rules' triggers.
struct Absent {
  // Printed with a failure and not used for the test's name, which ends in the position in the
  // table.
  const char* case_name;
  // Mostly a near copy of a wrong sentence from rows() with one detail changed. Keep such a pair
  // in step: a case that asks for no finding also passes when its analysis is not read at all, and
  // only the twin that does give the finding shows that the changed detail made the difference.
  Parse parse;
  // The only kind the case speaks about; findings of other kinds do not fail it.
  int kind;
};

// Prints the name and not the sentence, because several cases share a sentence: "Izberite Zapri."
// stands twice and "Knjiga, ki sem ga prebral, je dobra." three times.
std::ostream& operator<<(std::ostream& out, const Absent& a) { return out << a.case_name; }

// For example, the case with the infinitive clause has the sentence and the second segment of a
// row that gives kind 112. Only the letters of segment 0 differ, "ln--------------" for the common
// ones, and that alone has to silence the rule. In the same way the case with "pa" changes the
// conjunction and its node from "VEZpv" to "VEZpp", and the case outside a clause root uses
// sentence() in place of root().
std::vector<Absent> absent() {
  const std::string g = main_letters();
  // Tokens 1 to 6 of the sentence, from the comma before "ki" to the one that closes the clause.
  // "ga" and "jo" are both token 4, so the same string serves the sentence that agrees with its
  // noun as well as the one that does not.
  const std::string relative_clause =
      root("r4nbpp-tt-------", "(-LOCk:[1]),(-PRZ:[2]),(*PVD:(-GPO:[3]),(-GGL:[5])),(4PR4:[4]),(-LOCk:[6])");
  // Varies the link and the analysis it points to while the sentence stays the one that gives kind
  // 125 in rows(). "1.3" names a fourth alternative where segment 1 has one, "7.0" names a segment
  // where there are three, and "1.0" with "?" reaches a segment without a parse. In each of them
  // the rule has no clause to compare with the noun and must give no finding, though the pronoun
  // still disagrees.
  const auto book = [&](const std::string& link, std::string clause) {
    // The reading of "ga" is chosen here as in the catalogue row, so that the lack of a finding
    // comes from the link and not from another reading of the word.
    return Parse{"Knjiga, ki sem ga prebral, je dobra.", {0, 1, 6},
                 {{0, root(g.c_str(), "(-OSB:(-SFR:(-DSF:(-JED:(-SAMz:{@0}[0]<@0>)),(-PFR:(-DPF:(-PLO;(-ODVp:(@" +
                                          link + "))))))),(*PVD:(-GPO:[7])),(-PRD:[8]),(-LOCk:[9])")},
                  {1, std::move(clause)}},
                 {{4, "Zotmet"}}};
  };
  // The cases on command names use link codes that do ask for a comma in rows(). With code 6
  // "Janez" gives kind 110 and "Odpri" must not; with code 1 "sem" gives kind 6 and "Zapri" must
  // not; with code 4 "luna" gives kind 110 and "Zapri" must not. What decides is the word at the
  // opening of the segment, a capitalised verb or the verb behind such a name, so these cases and
  // those rows should be changed together.
  return {
      {"negation_particle_not_next_to_the_verb",
       {"Ne, sem bil doma.", {0},
        {{0, root(g.c_str(), "(-MED:[0]),(-LOCk:[1]),(*PVD:(-GNE:[0]),(-GPO!:[2]),(-GGL:[3])),(-PR5:[4]),(-LOCk:[5])")}}},
       150},
      {"accusative_object_inside_a_clause",
       {"Ne vidim hišo.", {0},
        {{0, root(g.c_str(), "(-STAg-nbpp-tt-------;),(*PVD:(-GNE:[0]),(-GGL:[1])),(-PR4;[2]),(-LOCk:[3])")}}},
       4},
      {"future_tense_outside_a_clause_root",
       {"Jutri bom bil doma.", {0}, {{0, sentence("(-PR5:[0]),(-GPO:[1]),(*PVD:(*GPO![2])),(-PR5:[3]),(-LOCk:[4])")}}},
       133},
      {"empty_predicate_after_the_ampersand",
       {"Včeraj šel v kino.", {0},
        {{0, root("d--b------------", "(-PR5:[0]),(-GGL:[1]),(-PR5:[2,3]),(-LOCk:[4])") +
                 "&(-POV:(-STAd--b------------:(0PVD:(-GGL:[1]))))"}}},
       84},
      {"coordinating_conjunction_pp_without_commas",
       {"Dolgo smo čakali pa ko je končno prišel, smo odšli.", {0, 3},
        {{0, root(g.c_str(), "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
         {1, root(g.c_str(), "(-VEZpp-:[3]),(-PDO--:(-ODVc:[4,5,6,7,8])),(*PVD:(-GPO:[9]),(-GGL:[10])),(-LOCk:[11])")}}},
       112},
      {"previous_segment_an_infinitive_clause",
       {"Dolgo smo čakali in ko je končno prišel, smo odšli.", {0, 3},
        {{0, root("ln--------------", "(-PR5:[0]),(*PVD:(-GPO:[1]),(-GGL:[2]))")},
         {1, root(g.c_str(), "(-VEZpv-:[3]),(-PDO--:(-ODVc:[4,5,6,7,8])),(*PVD:(-GPO:[9]),(-GGL:[10])),(-LOCk:[11])")}}},
       112},
      {"date_without_blanks",
       {"Rojen je bil 18.februarja.", {0},
        {{0, root(g.c_str(), "(-PRD:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PR5:(-XLEa:{a-a-a-a-a}[3,4])),(-LOCk:[5])")}}},
       128},
      {"decimal_number_without_references",
       {"Dolg je 2,5 metrov.", {0},
        {{0, root(g.c_str(), "(-OSB:[0]),(*PVD:(-GPO:[1])),(-PRD:(-STVdb;-2:[])),(-LOCk:[4])")}}},
       142},
      // A segment after a coordinating conjunction takes no comma before it.
      {"segment_after_ali",
       {"Ostal bo doma ali bo šel v kino.", {0, 4},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PR5:[2]),(-VEZpv-:[3])")},
         {1, root(g.c_str(), "(*PVD:(-GPO:[4]),(-GGL:[5])),(-PR5:[6,7]),(-LOCk:[8])"), 0}}},
       85},
      {"segment_after_in",
       {"Ostal bo doma in bo bral knjigo.", {0, 4},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PR5:[2]),(-VEZpv-:[3])")},
         {1, root(g.c_str(), "(*PVD:(-GPO:[4]),(-GGL:[5])),(-PR4:[6]),(-LOCk:[7])"), 0}}},
       85},
      // "ali pa" joins as "ali" does, though the search passes over both as particles.
      {"segment_after_ali_pa",
       {"Ostal bo doma ali pa bo šel v kino.", {0, 3},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PR5:[2])")},
         {1, root(g.c_str(), "(-VEZpv-:[3]),(-CLN:[4]),(*PVD:(-GPO:[5]),(-GGL:[6])),(-PR5:[7,8]),(-LOCk:[9])"), 0}}},
       85},
      // A capitalised imperative after a verb names a button: the analysis cuts a clause at
      // it (two verbs in a row), and at a verb after such a name, but no comma belongs there.
      {"command_name_after_a_verb",
       {"Kliknite Odpri.", {0, 1},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]))")},
         {1, root(g.c_str(), "(*PVD:(-GGL:[1])),(-LOCk:[2])"), 6}}},
       110},
      {"command_name_before_its_object",
       {"Izberite želeno datoteko in kliknite Odpri datoteko.", {0, 3, 5},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0])),(-PR4:[1,2])")},
         {1, root(g.c_str(), "(-VEZpv-:[3]),(*PVD:(-GGL:[4]))"), 0},
         {2, root(g.c_str(), "(*PVD:(-GGL:[5])),(-PR4:[6]),(-LOCk:[7])"), 6}}},
       110},
      {"verb_after_a_command_name",
       {"V odseku Natisni označite elemente.", {0, 2, 3},
        {{0, root(g.c_str(), "(-PR5:[0,1])")},
         {1, root(g.c_str(), "(*PVD:(-GGL:[2]))"), 9},
         {2, root(g.c_str(), "(*PVD:(-GGL:[3])),(-PR4:[4]),(-LOCk:[5])"), 6}}},
       110},
      // The analysis opened a segment at the verb of a button's or command's name.
      {"segment_opening_at_a_command_name",
       {"Izberite Zapri.", {0, 1},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]))")}, {1, root(g.c_str(), "(*PVD:(-GGL:[1])),(-LOCk:[2])"), 1}}},
       6},
      {"segment_opening_at_a_command_name_after_a_verb",
       {"Izberite Zapri.", {0, 1},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]))")}, {1, root(g.c_str(), "(*PVD:(-GGL:[1])),(-LOCk:[2])"), 4}}},
       110},
      {"segment_opening_at_the_verb_of_a_command_name",
       {"Izberite Samodejno zapri.", {0, 2},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0])),(-PR4:[1])")},
         {1, root(g.c_str(), "(*PVD:(-GGL:[2])),(-LOCk:[3])"), 1}}},
       6},
      // The comma closes a clause inserted into the first main clause.
      {"comma_closing_an_inserted_clause",
       {"Prišel je, ko je bil utrujen, in se ulegel.", {0, 2, 7},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1]))")},
         {1, root("d-nbpp-tt-------", "(-LOCzv:[2]),(-VEZod-:[3]),(*PVD:(-GPO:[4]),(-GGL:[5])),(-PRD:[6])")},
         {2, root(g.c_str(), "(-LOCzv:[7]),(-VEZpv-:[8]),(*PVD:(-GSEe:[9]),(-GGL:[10])),(-LOCkp:[11])")}}},
       132},
      // "in" joins two dependent clauses: no main clause goes on after the second.
      {"coordinated_dependent_clauses",
       {"Vem, da je prišel in da je odšel.", {0, 1, 5},
        {{0, root(g.c_str(), "(*PVD:(-GGL:[0]))")},
         {1, root("d-nbpp-tt-------", "(-LOCzv:[1]),(-VEZod-:[2]),(*PVD:(-GPO:[3]),(-GGL:[4]))")},
         {2, root("d-nbpp-tt-------", "(-VEZpv-:[5]),(-VEZod-:[6]),(*PVD:(-GPO:[7]),(-GGL:[8])),(-LOCkp:[9])")}}},
       112},
      // Copulative and disjunctive conjunctions join main clauses without a comma.
      {"main_clauses_joined_by_in",
       {"Desno kliknite in izberite poravnavo.", {0},
        {{0, root(main_letters(16, 'm').c_str(), "(-PR5:[0]),(*PVD:(-GGL:[1])),(-VEZpv-:[2]),(*PVD:(-GGL:[3])),(-PR4:[4]),(-LOCk:[5])")}}},
       131},
      {"main_clauses_joined_by_ali",
       {"Ostal bo doma ali bo šel v kino.", {0},
        {{0, root(main_letters(16, 'm').c_str(), "(*PVD:(-GGL:[0]),(-GPO:[1])),(-PR5:[2]),(-VEZpl-:[3]),(*PVD:(-GPO:[4]),(-GGL:[5])),(-PR5:[6,7]),(-LOCk:[8])")}}},
       131},
      {"relative_reference_past_the_alternatives", book("1.3", relative_clause), 125},
      {"relative_reference_to_a_segment_without_parse", book("1.0", "?"), 125},
      {"relative_reference_past_the_segments", book("7.0", relative_clause), 125},
      {"relative_pronoun_that_agrees",
       {"Knjiga, ki sem jo prebral, je dobra.", {0, 1, 6},
        {{0, root(g.c_str(), "(-OSB:" + with_relative(0) + "),(*PVD:(-GPO:[7])),(-PRD:[8]),(-LOCk:[9])")},
         {1, relative_clause}}},
       125},
  };
}

// A fixture of its own, because a fixture carries one parameter type and ParseRules already
// carries Row.
class ParseRulesAbsent : public CoreDataChecker, public testing::WithParamInterface<Absent> {};

TEST_P(ParseRulesAbsent, GiveNoFindingOfTheKind) {
  // The same path as for the catalogue, so a case here and its twin there differ only in their
  // data.
  const auto found = findings_of(GetParam().parse);
  // On a failure all findings are listed, which shows the span at which the unwanted kind turned
  // up.
  EXPECT_FALSE(checker_test::has_kind(found, GetParam().kind)) << describe(found);
}

// Numbered by position like the catalogue; the name of the case appears as the printed parameter.
INSTANTIATE_TEST_SUITE_P(Edges, ParseRulesAbsent, testing::ValuesIn(absent()));

// A date the tagger read as one abbreviation over its tokens is the word pass's to report; in a
// parsed segment the date node's rule leaves it, so the date is reported once.
TEST_F(ParseRules, AParsedDateIsReportedOnce) {
  // Here the date is in figures, "18. 2. 1981", unlike the catalogue rows, which have the month as
  // a word. Its three tokens 3 to 5 stand under one date node, and the full stop of the sentence
  // is token 6.
  const std::string g = main_letters();
  const auto found = findings_of(Parse{
      "Rojen je bil 18. 2. 1981.", {0},
      {{0, root(g.c_str(), "(-PRD:[0]),(*PVD:(-GPO:[1]),(-GGL:[2])),(-PR5:(-XLEa:{a-a-a-a-a}[3,4,5])),(-LOCk:[6])")}}});
  // Counted and not just looked up: has_kind could not tell one report from two.
  int dates = 0;
  for (const Found& f : found) dates += f.kind == 128 ? 1 : 0;
  // Fails in both directions: 0 means that neither place reports the date, 2 that both do.
  EXPECT_EQ(dates, 1) << describe(found);
}

// The clause of "da" reaches over the inserted clause into the last segment, which carries the
// same analysis: the comma after "da" is reported once, by the conjunction's own segment.
TEST_F(ParseRules, AClauseOverTwoSegmentsIsReportedOnce) {
  // inserted_after_da writes one analysis on segments 1 and 3, so a rule that judged the comma
  // once per segment would give 2 here. The catalogue row with the same parse asks for the finding
  // but makes no count of it.
  int commas = 0;
  for (const Found& f : findings_of(inserted_after_da(1))) commas += f.kind == 141 ? 1 : 0;
  // Exactly one, so a rule that drops the finding in both segments fails as well.
  EXPECT_EQ(commas, 1);
}

// The comma after "in" is misplaced (it belongs before "in"); it is not reported again as a
// superfluous comma after a coordinating conjunction.
TEST_F(ParseRules, AMisplacedCommaIsNotAlsoSuperfluous) {
  // The parse of the catalogue row for kind 111, in which the comma node after "in" carries the
  // mark of a comma after a coordinating conjunction. Both rules therefore have something to react
  // to.
  const auto found = findings_of(comma_after_in());
  // Shows first that the comma was seen at all. Without this line the next one would also hold for
  // an analysis that no rule had read.
  EXPECT_TRUE(checker_test::has_kind(found, 111)) << describe(found);
  // One comma, one report: a second finding on it would offer to delete a comma that the first one
  // moves in front of "in".
  EXPECT_FALSE(checker_test::has_kind(found, 116)) << describe(found);
}

// The same rows on the full data users run, when the build names it.
class ParseRulesOnFullData : public checker_test::FullDataChecker,
                             public testing::WithParamInterface<Row> {};

// Same name and same body as the test on the core data, so a row that fails in only one of the two
// points to the data and not to the row.
TEST_P(ParseRulesOnFullData, WrongSentenceGivesItsFindingAndTheCorrectedOneNone) {
  check_row(GetParam());
}

// On the full data the analysis parses these sentences whole and keeps only the readings its
// parse chose, and the hand-written segments do not undo that: "si" stays the reflexive its
// parse took (kind 150 wants the auxiliary), and the comma after "Joj" is found at the
// segment's opening (85) before the clause rule's 5. Left out until the analysis's own parse
// of them is right.
bool full_parse_differs(const Row& row) {
  // Taken as a string_view so that == compares the characters; two const char* would be compared
  // by address.
  const std::string_view text = row.wrong.text;
  // Matches the wrong sentences letter by letter. If one of them is edited in rows(), it has to be
  // edited here too, or the row moves silently into the enabled set below.
  return text == "Ti ne si bil doma." || text == "Joj to boli.";
}

// Splits the catalogue in two by full_parse_differs. Each row lands in exactly one half, so the
// two instantiations below cover the table together without running a row twice.
std::vector<Row> full_data_rows(bool differing) {
  std::vector<Row> out;
  // The table returned by rows() lives until the loop ends and belongs to this function alone, so
  // rows can be moved out of it through a non-const reference. The condition reads the row before
  // the move.
  for (Row& r : rows())
    if (full_parse_differs(r) == differing) out.push_back(std::move(r));
  return out;
}

// May reuse the prefix Catalogue because the fixture's name differs. The numbers do not match
// those of the core-data run: the rows left out here shift the ones behind them.
INSTANTIATE_TEST_SUITE_P(Catalogue, ParseRulesOnFullData, testing::ValuesIn(full_data_rows(false)));
// googletest does not run tests whose suite name begins with DISABLED_, and the prefix given here
// starts that name. The two rows are still compiled, are counted as disabled in the report, and
// run on request with --gtest_also_run_disabled_tests. When the analysis parses one of them as the
// row does, take its sentence out of full_parse_differs and it joins the enabled set.
INSTANTIATE_TEST_SUITE_P(DISABLED_OwnParseDiffers, ParseRulesOnFullData,
                         testing::ValuesIn(full_data_rows(true)));

}  // namespace
