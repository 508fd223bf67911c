// The node-rule families of the parse on hand-written analysis strings: each sentence of a row
// is one segment with the row's analysis (tokens numbered from 0, punctuation included); the
// whole check gives the row's finding, and the corrected sentence with its analysis gives no
// finding of the kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/frame/text_data.hpp"
#include "engine/orthography/checker/checker_test_support.hpp"
#include "engine/orthography/rules/parse_rules_test_support.hpp"
#include "engine/orthography/rules/parse_numbers.hpp"

namespace {

using checker_test::CoreDataChecker;
using D = PrPodatkiBesedila;

// The MSD a word's first reading is given in place of the tagger's.
struct Reading {
  // Compared with the token's whole text, case included: a row writes "Njegov" for the word that
  // opens its sentence and "njegov" for the one inside. Each token with exactly this text is
  // changed, so a word that occurs twice gets the MSD in both places.
  const char* word;  // entity text of the token
  // Written as the lexicon's letter string and turned into its code by MsdCode when the check
  // runs. The tables use strings of full length ("Zstmetem--p-n----e-") as well as short ones
  // ("Rw", "Dpei").
  const char* msd;
};

// Makes each sentence one segment, as the analysis does for a sentence it parses whole.
void JoinSegments(D& a) {
  // The next free segment slot. Each non-empty paragraph uses up at least one old segment and
  // fills one new one, so with the segments stored in paragraph order g never passes the segment
  // being read, and writing slot g cannot destroy a later paragraph's data.
  int g = 0;
  for (int s = 0; s < a.paragraph_count; ++s) {
    const int first = a.paragraph(D::paragraph_first_sentence)[s];
    const int n = a.paragraph(D::paragraph_sentence_count)[s];
    // A paragraph without segments has no first or last one to read and gets no slot. The analyses
    // therefore count the joined segments, not the paragraphs: after an empty paragraph the next
    // one still takes the next analysis.
    if (n < 1) continue;
    // Both bounds are read before anything is written, because slot g may be the very segment they
    // come from: for the first paragraph g and first are both 0.
    const int begin = a.sentence(D::sentence_first_token)[first];
    // One past the last token of the paragraph's last segment. In "Danes je lep dan. Jutri bo
    // deževalo" the second sentence starts at token 5 and has three words, so wherever it was
    // split, begin is 5, end is 8 and the joined segment has 3 tokens.
    const int end = a.sentence(D::sentence_first_token)[first + n - 1] +
                    a.sentence(D::sentence_token_count)[first + n - 1];
    a.sentence(D::sentence_first_token)[g] = begin;
    // The distance between the bounds rather than a sum of the segments' counts, so the joined
    // segment is one unbroken run of tokens.
    a.sentence(D::sentence_token_count)[g] = end - begin;
    // Slot g may still carry the flag of the segment that was stored there before, possibly one of
    // another paragraph; the joined segment starts without it.
    a.sentence(D::sentence_flag)[g] = 0;
    // The joined segment may have moved forward. With two segments in the first paragraph, the
    // second paragraph's segment goes from slot 2 to slot 1, and the paragraph has to follow it,
    // since slot 2 may lie past the new count.
    a.paragraph(D::paragraph_first_sentence)[s] = g;
    a.paragraph(D::paragraph_sentence_count)[s] = 1;
    // Reached only for a paragraph that filled a slot, which keeps the slots free of gaps.
    ++g;
  }
  // Cuts the table to the slots filled. The entries from g on still hold old segments whose tokens
  // now belong to joined ones; with the old count they would be gone through a second time.
  a.sentence_count = g;
}

// The analyses of a row, one per sentence ('|' between them).
std::vector<parse_test::SegmentParse> SentenceParses(const std::string& analyses) {
  std::vector<parse_test::SegmentParse> out;
  // No condition here: the loop leaves through the return below, after the piece without a bar
  // behind it. The result thus has at least one element, even for an empty string, and one more
  // than there are bars.
  for (std::size_t from = 0;;) {
    // A bar at the very end leaves from equal to the length. find then gives npos and substr an
    // empty string, so the list ends with an empty analysis for one more sentence.
    const std::size_t bar = analyses.find('|', from);
    // The size is read before the element is added, so it is the number of the sentence: "a|b"
    // gives 0 with "a" and 1 with "b". For the last piece bar is npos and bar - from a huge count,
    // which substr cuts down to the rest of the string.
    out.push_back({static_cast<int>(out.size()), analyses.substr(from, bar - from)});
    if (bar == std::string::npos) return out;
    // Steps over the bar itself, so it belongs to neither analysis and the next search does not
    // find it again.
    from = bar + 1;
  }
}

// Joins the segments of each sentence, gives sentence g the analysis g of the row, the
// sentences a mark string when asked, and words the MSD of the row on their first reading.
class ParsedAs : public parse_test::ParsedChecker {
 public:
  // The analyses and the chosen readings go to the base class at once. The mark and the MSDs are
  // only kept, because they are written into the analysed data, which does not exist until Check
  // is called.
  ParsedAs(PrZbirka0* c, const std::string& analyses, bool marked, std::vector<Reading> readings,
           std::vector<parse_test::Choice> chosen = {})
      : ParsedChecker(c, SentenceParses(analyses), {}, std::move(chosen)),
        marked_(marked),
        readings_(std::move(readings)) {}
  // Reshapes the analysed text in place and then lets the base class do the checking. The
  // segments, the mark strings and the MSDs all have to be in place before that call, since the
  // rules read them during it. The caller's data stays changed afterwards; the separate `tagged`
  // data is handed on as it came.
  PrStageResult Check(const char* text, PrPodatkiBesedila* analysed, PrNapakeBesedila* errors,
                      PrPodatkiBesedila* tagged, const char* ai, PrRezalnik* tokenizer,
                      PrOznacevalnik* tagger) override {
    D& a = *analysed;
    // First, because the analyses are numbered by joined segment. Were the first sentence still in
    // two segments, the second sentence would be segment 2 while its analysis carries the number
    // 1.
    JoinSegments(a);
    // One string is added to the data and its number is shared by all sentences of the text; 0
    // says that a sentence has none. The mark of a row cannot be set for one sentence alone.
    const int mark = marked_ ? a.AddString("-") : 0;
    // Runs for unmarked rows too. There it writes 0 over whatever the analysis left, so that
    // whether a sentence has a mark string depends on the row and not on the data.
    for (int s = 0; s < a.paragraph_count; ++s) a.paragraph(D::paragraph_analysis)[s] = mark;
    // Goes over all tokens of the text, not segment by segment, so the joining has no influence on
    // which words are found.
    for (int t = 0; t < a.token_count; ++t) {
      // Start and length count bytes of the UTF-8 text. The view points into the text and makes no
      // copy; it is used only within this round of the loop.
      const std::string_view word(text + a.token(D::token_start)[t], a.token(D::token_length)[t]);
      // There is no break after a match: if a row names the same word twice, the later entry wins.
      for (const Reading& r : readings_) {
        // A token without readings has to be passed over: its first-reading index names no reading
        // of its own, and writing there could change another token's.
        if (word != r.word || a.token(D::token_reading_count)[t] < 1) continue;
        // Only the first reading changes, and of it only the MSD; the other readings of the token
        // stay as the tagger gave them. A rule that looks at a further reading still sees the
        // tagger's MSD, which matters when a word has several.
        a.readings()[static_cast<std::size_t>(a.token(D::token_first_reading)[t])].msd =
            collection->MsdCode(r.msd);
      }
    }
    // Called by its qualified name, since a plain Check would come back to this override without
    // end. It gets the same pointers, and through `analysed` the changes made above.
    return ParsedChecker::Check(text, analysed, errors, tagged, ai, tokenizer, tagger);
  }

 private:
  // Whether every sentence of the text gets the mark string or none does.
  bool marked_;
  // The row's MSDs, held as pointers to the literals of the tables, which live as long as the
  // program.
  std::vector<Reading> readings_;
};

// One wrong sentence with everything the check needs and everything expected of the finding. The
// members with defaults stand last so that most rows can leave them out; a row that needs a later
// one has to write out those before it, as in `{}, false, 2` for an occurrence alone.
struct Row {
  // The whole input, which may hold more than one sentence: the rows for the end of a segment put
  // "Danes je lep dan." in front, because a block's first sentence does not give their kind.
  const char* text;
  // Token numbers run through the whole text and do not start again at a '|': in "Danes je lep
  // dan. Jutri bo deževalo" the first analysis uses [0] to [4], the full stop included, and the
  // second starts at [5]. A number with its full stop is one token ("31." is [4] in the first
  // row), and so is a number with spaces: "10 000" is [2] and the noun after it [3]. The date rows
  // write the month as a letter, md for 4 and mf for 6.
  const char* analysis;
  // The finding looked for. The check runs all its rules on the sentence, so a row says nothing
  // about findings of other kinds.
  int kind;
  // Exactly the text the finding covers. It need not be a word: it can be a comma, several words
  // ("katero sem") or a whole sentence with its full stop ("Vi doma."). "31. 4. 2024" leaves out
  // the final full stop, which is a token of its own.
  const char* span;
  // The level the finding must carry. It can differ within a kind: for kind 49 the rows with a
  // replaced participle expect 4, those without a replacement 3.
  int level;
  // The kind of change the finding proposes. In this table 1 and 17 come with a replacement text,
  // and the other values with nullptr.
  int change;
  const char* replacement;
  // Needed where a rule looks at the word's own MSD and not only at the analysis. The row with
  // "kot" as "Vdedno" has a twin in `clean` with the same sentence and the same analysis but
  // "Dpei", and only the first gives kind 82.
  std::vector<Reading> readings = {};
  // Goes to all sentences of the text; see ParsedAs::Check.
  bool marked = false;  // the sentence has a mark string
  // Counted over the plain text, not over words: in "Jabolka, zrela in sočna so na mizi." the
  // first "so" is the beginning of "sočna", so the verb is occurrence 2.
  int occurrence = 1;   // of the span in the text
  // Each entry pairs a token number with MSD letters: {4, "P..zdi"} speaks of "veseli" in "Janez
  // in Ana sta veseli." Unlike `readings`, which overwrites an MSD by the word's text, these go
  // unchanged to the base class.
  std::vector<parse_test::Choice> chosen = {};  // the readings the parse chose
};
// GoogleTest prints a parameter with this operator, so a failing row shows its sentence; without
// it the struct would come out as raw bytes. It has to stand in the namespace of Row to be found.
std::ostream& operator<<(std::ostream& out, const Row& r) { return out << r.text; }

// Runs the whole check on the row's text with a ParsedAs built from the row. It reads only the
// text, the analysis, the mark, the readings and the chosen readings; the expected values play no
// part, which is what lets ExpectClean call it with a row that has none.
std::vector<checker_test::Found> findings_of(const Row& r) {
  // The lambda holds the row by reference, which is enough because the row outlives this call.
  return CoreDataChecker::findings(r.text, [&](PrZbirka0* c) {
    // A new checker for each call, with copies of the row's lists, so that no row can leave
    // anything behind for the next.
    return std::make_unique<ParsedAs>(c, r.analysis, r.marked, r.readings, r.chosen);
  });
}

// A wrong sentence and its finding.
const Row wrong[] = {
    // Dates, clock times, numbers.
    {"Rok za oddajo je 31. 4. 2024.",
     "*(-POV:(-STAg:(-OSB:(-SFR:(-DSF:(-JED:(-SAMee;[0])))),(-PDOc:(-XLEa:{a,d31,md,y,2024}[4],[5],[6])),(-LOCkp;[7]))",
     101, "31. 4. 2024", 6, 0, nullptr},
    {"Rojen je bil 29. 2. 1900.",
     "*(-POV:(-STAg:(-GGLx;[0],[1],[2]),(-PDOc:(-XLEa:{a,d29,mb,y,1900}[3],[4],[5])),(-LOCkp;[6]))",
     101, "29. 2. 1900", 6, 0, nullptr},
    {"Sestanek je 31. 6.",  // no year
     "*(-POV:(-STAg:(-OSB:(-SFR:(-DSF:(-JED:(-SAMee;[0])))),(-PDOc:(-XLEa:{a,d31,mf,---}[2],[3])))",
     101, "31. 6", 6, 0, nullptr},
    {"Praznovali smo 50 letnico.",
     "*(-POV:(-STAn:(-GGLx;[0],[1]),(-PDOt:(-SAMx:{n}{a,{}[2],[3])),(-LOCkp;[4]))", 144,
     "50 letnico", 7, 1, "50-letnico"},
    {"Kupili smo 3 sobno stanovanje.",
     "*(-POV:(-STAn:(-GGLx;[0],[1]),(-PDOt:(-SAMx:(-PRVx:{n}{a,{}[2],[3]),[4])),(-LOCkp;[5]))",
     144, "3 sobno", 7, 1, "3-sobno"},
    // A list of another type runs the words together.
    {"To je pol letni tečaj.",
     "*(-POV:(-STAn:(-GGLx;[0],[1]),(-PDOt:(-SAMx:(-PRVx:{n}{b,{}[2],[3]),[4])),(-LOCkp;[5]))",
     144, "pol letni", 7, 1, "polletni"},
    {"Mesto ima 10 000 prebivalcev.",
     "*(-POV:(-STAn:(-OSB:(-SFR:(-DSF:(-JED:(-SAMee;[0])))),(-GGLx;[1]),(-PDOt:(-STVga;[2]),(-SAMxx;[3])),(-LOCkp;[4]))",
     170, "10 000", 5, 1, "10\u00a0000"},
    {"Mesto ima 1 000 000 prebivalcev.",
     "*(-POV:(-STAn:(-OSB:(-SFR:(-DSF:(-JED:(-SAMee;[0])))),(-GGLx;[1]),(-PDOt:(-STVga;[2]),(-SAMxx;[3])),(-LOCkp;[4]))",
     170, "1 000 000", 5, 1, "1\u00a0000\u00a0000"},
    {"Pridem ob 08 uri.", "*(-POV:(-STAn:(-GGLx;[0]),(-PDOc:(-XLEc:{--A}[1],[2],[3])),(-LOCkp;[4]))",
     122, "08", 5, 1, "8."},
    {"Odprto od 8. do 016 ure.",  // the second hour of a span
     "*(-POV:(-STAn:(-PRV;[0]),(-PDOc:(-XLEc:{--A-----------;--A}[1],[2],[3],[4],[5])),(-LOCkp;[6]))",
     122, "016", 5, 1, "16."},
    {"Pridem ob 8.00 h.", "*(-POV:(-STAn:(-GGLx;[0]),(-PDOc:(-XLEc:{--E}[1],[2],[3])),(-LOCkp;[4]))",
     122, "h", 5, 2, nullptr},
    // End of the segment.
    {"Pridi takoj sem.",
     "*(-POV:(-STAg---v:(-GGLx;[0]),(-PDOk:(-PRV;[1])),(-PDOm:(-PRV;[2])),(-LOCkp;[3]))", 159, ".",
     2, 1, "!"},
    {"Zapri vrata.", "*(-POV:(-STAg---v:(-GGLx;[0]),(-PR4:(-SAMxx;[1])),(-LOCkp;[2]))", 159, ".", 2, 1,
     "!"},
    {"Danes je lep dan. Jutri bo deževalo",
     "*(-POV:(-STAg---n:(-PDOc:(-PRV;[0])),(-GGLx;[1]),[2],[3],(-LOCkp;[4]))|"
     "*(-POV:(-STAg---n:(-PDOc:(-PRV;[5])),(-GGLx;[6],[7])))",
     175, "deževalo", 2, 17, "."},
    {"Danes je lep dan. Ali prideš jutri",
     "*(-POV:(-STAg---n:(-PDOc:(-PRV;[0])),(-GGLx;[1]),[2],[3],(-LOCkp;[4]))|"
     "*(-POV:(-STAv---n:(-VEZ;[5]),(-GGLx;[6]),(-PDOc:(-PRV;[7]))))",
     175, "jutri", 2, 17, "?"},
    {"Danes je lep dan. Pridi jutri",
     "*(-POV:(-STAg---n:(-PDOc:(-PRV;[0])),(-GGLx;[1]),[2],[3],(-LOCkp;[4]))|"
     "*(-POV:(-STAg---v:(-GGLx;[5]),(-PDOc:(-PRV;[6]))))",
     175, "jutri", 2, 17, "!"},
    {"Ljubljana 5. maja 2024",
     "*(-POV:(-STC:(-OSB:(-SFR:(-DSF:(-JED:(-SAMee;[0]))))),(-PDOc:(-XLEa:{a,d05,me,y,2024}[1],[2],[3]))))",
     5, "5.", 3, 5, nullptr, {{"Ljubljana", "Sezei---e----------"}}},
    // Possessive and personal pronouns where the reflexive one is due.
    {"Janez je prodal njegov avto.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMee;[0])))),(-GGLx;[1],[2]),"
     "(-PR4:(-SFR:(-DSF:(-PFR:(-DPF:(-SVPo:(-SFR:(-DSF:(-JED:(-OSZnemt;[3]))))),(-JED:(-SAMxx;[4]))))),"
     "(-LOCkp;[5]))",
     51, "njegov", 2, 1, "svoj", {{"njegov", "Zstmetem--p-n----e-"}}},
    {"Prodal sem moj avto.",
     "*(-POV:(-STAg---n:(-GGLx;[0],[1]),"
     "(-PR4:(-SFR:(-DSF:(-PFR:(-DPF:(-SVPo:(-SFR:(-DSF:(-JED:(-OSZnemp;[2]))))),(-JED:(-SAMxx;[3]))))),"
     "(-LOCkp;[4]))",
     50, "moj", 7, 1, "svoj", {{"moj", "Zspmete---p-n----e-"}}},
    {"Vzeli smo naše dežnike.",  // a first person plural owner: only maybe
     "*(-POV:(-STAg---n:(-GGLx;[0],[1]),"
     "(-PR4:(-SFR:(-DSF:(-PFR:(-DPF:(-SVPo:(-SFR:(-DSF:(-JED:(-OSZnmmp;[2]))))),(-JED:(-SAMxx;[3]))))),"
     "(-LOCkp;[4]))",
     51, "naše", 2, 1, "svoje"},
    {"Janez je govoril o njem.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMee;[0])))),(-GGLx;[1],[2]),"
     "(-PR5:(-PRE;[3]),(-SFR:(-DSF:(-JED:(-OSZnemt;[4]))))),(-LOCkp;[5]))",
     51, "njem", 2, 1, "sebi", {{"njem", "Zotmem----s------e-"}}},
    {"Vzel sem knjigo s mano.",
     "*(-POV:(-STAg---n:(-GGLx;[0],[1]),(-PR4:(-SAMxx;[2])),"
     "(-PR6:(-PRE;[3]),(-SFR:(-DSF:(-JED:(-OSZnemp;[4]))))),(-LOCkp;[5]))",
     50, "mano", 7, 1, "sabo", {{"mano", "Zop-eo----s------e-"}}},
    {"Hvala za svoj odgovor.",
     "*(-POV:(-STAg---n:(-PRV;[0]),(-PR4:(-PRE;[1]),(-SFR:(-DSF:(-PFR:(-DPF:"
     "(-SVPo:(-SFR:(-DSF:(-JED:(-OSZpmmv![2]))))),(-JED:(-SAMxx;[3])))))),(-LOCkp;[4]))",
     137, "svoj", 5, 1, "vaš", {{"svoj", "Zp-mei---sp------e-"}}},
    {"To je svoja hiša.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-OSZnsei;[0])))),(-GGLx;[1]),(-PDOo:(-SFR:(-DSF:(-PFR:(-DPF:"
     "(-SVPo:(-SFR:(-DSF:(-JED:(-OSZpemt![2]))))),(-JED:(-SAMxx;[3])))))),(-LOCkp;[4]))",
     137, "svoja", 5, 1, "njegova", {{"svoja", "Zp-zei---sp------e-"}}},
    {"Umil si je svoje roke.",
     "*(-POV:(-STAg---n:(-GSEi:[1]),(-GGLx;[0],[2]),(-PR4:(-SFR:(-DSF:(-PFR:(-DPF:"
     "(-SVPo:(-SFR:(-DSF:(-JED:(-OSZpemt![3]))))),(-JED:(-SAMxx;[4])))))),(-LOCkp;[5]))",
     96, "svoje", 1, 2, nullptr},
    {"Vzel mi je moj ključ.",
     "*(-POV:(-STAg---n:(-PR3:(-SFR:(-DSF:(-JED:(-OSZnemp;[1])))),(-GGLx;[0],[2]),(-PR4:(-SFR:(-DSF:(-PFR:(-DPF:"
     "(-SVPo:(-SFR:(-DSF:(-JED:(-OSZnemp;[3]))))),(-JED:(-SAMxx;[4])))))),(-LOCkp;[5]))",
     96, "moj", 1, 2, nullptr},
    // Polite address: at the verb group when the segment has one, else at the subject. The
    // participle of the verb group goes into the plural; a verb node without its group gives
    // no replacement.
    {"Gospa, ali ste bila včeraj doma?",
     "*(-POV:(-STAv---n:(-ZVA:[0]),(-LOCkv;[1]),(-VEZ;[2]),(*PVD:(-GPO:[3])),(0PVD:(-GGL:[4])),"
     "(-PDOc:(-PRV;[5])),(-PDOk:(-PRV;[6])),(-LOCkk;[7]),(1OSB:(-SFR:(-DSF:(-JED:(-NOZnmsd:[4])))))))",
     49, "bila", 4, 1, "bili"},
    {"Ali ste bila včeraj doma, gospa?",
     "*(-POV:(-STAv---n:(-VEZ;[0]),(*PVD:(-GPO:[1])),(0PVD:(-GGL:[2])),(-PDOc:(-PRV;[3])),"
     "(-PDOk:(-PRV;[4])),(-LOCkv;[5]),(-ZVA:[6]),(-LOCkk;[7]),(1OSB:(-SFR:(-DSF:(-JED:(-NOZnmsd:[2])))))))",
     49, "bila", 4, 1, "bili"},
    {"Vi ste bila doma.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-OSZnmsd;[0])))),(0PVD:[1],[2]),(-PDOk:(-PRV;[3])),(-LOCkp;[4]))",
     49, "ste bila", 3, 0, nullptr},
    {"Vi doma.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-OSZnmsd;[0])))),(-PDOk:(-PRV;[1])),(-LOCkp;[2]))",
     49, "Vi doma.", 3, 0, nullptr},
    // Commas at punctuation nodes.
    {"Moj brat, je odšel domov.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0],[1]))))),(-LOCy;[2]),(-GGLx;[3],[4]),"
     "(-PDOk:(-PRV;[5])),(-LOCkp;[6]))",
     89, ",", 3, 2, nullptr},
    {"Moja sestra, bo prišla jutri.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0],[1]))))),(*LOCyv:[2]),(-GGLx;[3],[4]),"
     "(-PDOc:(-PRV;[5])),(-LOCkp;[6]))",
     89, ",", 3, 2, nullptr},
    {"Sosedova hiša, je nova.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0],[1]))))),(-LOCy;[2]),(-GGLx;[3]),"
     "(-PDOo:(-PRV;[4])),(-LOCkp;[5]))",
     89, ",", 3, 2, nullptr},
    {"Včeraj zvečer, smo šli v kino.",
     "*(-POV:(-STAg---n:(-PDOc:(-PRV;[0],[1])),(-LOCy;[2]),(-GGLx;[3],[4]),(-PR4:(-PRE;[5]),"
     "(-SAMxx;[6])),(-LOCkp;[7]))",
     74, ",", 4, 2, nullptr},
    {"Po kosilu, smo šli domov.",
     "*(-POV:(-STAg---n:(-PR5:(-PRE;[0]),(-SAMxx;[1])),(-LOCy;[2]),(-GGLx;[3],[4]),(-PDOk:(-PRV;[5])),"
     "(-LOCkp;[6]))",
     74, ",", 4, 2, nullptr},
    // "žal" after "a" is no parenthetical word.
    {"A žal, nismo šli.",
     "*(-POV:(-STAg---n:(-VEZ;[0]),(-PDOc:(-PRV;[1])),(-LOCy;[2]),(-GGLx;[3],[4]),(-LOCkp;[5]))", 74,
     ",", 4, 2, nullptr},
    {"Brat je višji, kot jaz.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0]))))),(-GGLx;[1]),(-PDOo:(-PRV;[2])),"
     "(-LOCt;[3]),(-PDOk:(-VEZ;[4]),(-OSZ;[5])),(-LOCkp;[6]))",
     82, ",", 4, 2, nullptr},
    {"Bil je hitrejši, kakor smo mislili.",
     "*(-POV:(-STAg---n:(-GGLx;[0],[1]),(-PDOo:(-PRV;[2])),(-LOCqv;[3]),(-PDOk:(-VEZ;[4]),"
     "(-GGLx;[5],[6])),(-LOCkp;[7]))",
     82, ",", 4, 2, nullptr},
    {"Sestali se bomo, v sredo.",
     "*(-POV:(-STAg---n:(-GGLx;[0],[1],[2]),(-LOCqv-;[3]),(-PDOu:(-PZV:(-PRE;[4]),(-SAMxx;[5]))),"
     "(-LOCkp;[6]))",
     129, ",", 2, 2, nullptr},
    {"Čakali smo in čakali, ...",
     "*(-POV:(-STAg---n:(-GGLx;[0],[1]),(-VEZ;[2]),(-GGLx;[3]),(-LOCkt;[5]))", 100, ",", 4, 2,
     nullptr},
    {"Bil je utrujen, ampak, ni odnehal.",
     "*(-POV:(-STAg---n:(-GGLx;[0],[1]),(-PDOo:(-PRV;[2])),(-LOCkv;[3]),(-VEZ;[4]),(-LOCzv;[5]),"
     "(-GGLx;[6],[7]),(-LOCkp;[8]))",
     116, ",", 3, 2, nullptr, {}, false, 2},
    {"Janez, naš sosed je prišel na obisk.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMee;[0])),(-LOCwv;[1]),(-PRVx:[2],[3])))),"
     "(-GGLx;[4],[5]),(-PR4:(-PRE;[6]),(-SAMxx;[7])),(-LOCkp;[8]))",
     115, "je", 2, 5, nullptr, {}, true},
    {"Jabolka, zrela in sočna so na mizi.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMee;[0])),(-LOCiv;[1]),(-PRVx:[2],[3],[4])))),"
     "(0PVD:[5]),(-PR5:(-PRE;[6]),(-SAMxx;[7])),(-LOCkp;[8]))",
     143, "so", 2, 5, nullptr, {}, true, 2},
    {"Srečal sem Janeza najboljšega prijatelja iz otroštva.",
     "*(-POV:(-STAg---n:(-GGLx;[0],[1]),(-PR4:(-SFR:(-DSF:(-JED:(-SAMee;[2])),(-LOCwv!),"
     "(-PFR:[3],[4],[5],[6])))),(-LOCkp;[7]))",
     160, "najboljšega prijatelja iz otroštva", 4, 5, nullptr, {}, true},
    {"Jabolka zrela in sočna so na mizi.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMee;[0])),(-LOCiv;),(-PRVx:[1],[2],[3])))),"
     "(0PVD:[4]),(-PR5:(-PRE;[5]),(-SAMxx;[6])),(-LOCkp;[7]))",
     5, "zrela in sočna", 4, 5, nullptr, {}, true},
    // Noun phrases and agreement.
    {"Ta star avto je nov.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-PFR:(-DPF:(-PZAk;[0])),(-DPF:(-DOLn;[1])),"
     "(-JED:(-SAMxx;[2]))))),(-GGLx;[3]),(-PDOo:(-PRV;[4])),(-LOCkp;[5]))",
     92, "star", 5, 1, "stari"},
    {"Moj nov avto je lep.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-PFR:(-DPF:(-SVPo;[0])),(-DPF:(-DOLn;[1])),"
     "(-JED:(-SAMxx;[2]))))),(-GGLx;[3]),(-PDOo:(-PRV;[4])),(-LOCkp;[5]))",
     94, "nov", 5, 1, "novi"},
    {"Drugi mlad dan je bil.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-PFR:(-DPF:(-STVv;[0])),(-DPF:(-DOLn;[1])),"
     "(-JED:(-SAMxx;[2]))))),(-GGLx;[3],[4]),(-LOCkp;[5]))",
     99, "mlad", 5, 1, "mladi"},
    {"Mesto je ustanovil Peter Velik.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0]))))),(-GGLx;[1],[2]),"
     "(-PR4:(-SFR:(-DSF:(-IMP;[3]),(-DPF:(-DOLn;[4]))))),(-LOCkp;[5]))",
     93, "Velik", 5, 1, "Veliki"},
    // A name told by the MSD of its noun.
    {"Mesto je ustanovil Peter Velik.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0]))))),(-GGLx;[1],[2]),"
     "(-PR4:(-SFR:(-DSF:(-JED:(-SAMxx:<@3>[3])),(-DPF:(-DOLn;[4]))))),(-LOCkp;[5]))",
     93, "Velik", 5, 1, "Veliki"},
    {"Novak Janez je prišel.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0],[1]))))),(-GGLx;[2],[3]),(-LOCkp;[4]))",
     16, "Novak Janez", 3, 0, nullptr},
    // A surname left in the nominative takes the first name's case; a first name left in the
    // nominative takes the surname's.
    {"Pogovarjal sem se z Janezom Novak.",
     "*(-POV:(-STAg---n:(-GGLx;[0],[1],[2]),(-PR6:(-PRE;[3]),(-SFR:(-DSF:(-JED:(-SAMx;[4]))))),"
     "(-LOCkp;[6]))",
     17, "Novak", 3, 1, "Novakom"},
    {"Pogovarjal sem se z Janez Novakom.",
     "*(-POV:(-STAg---n:(-GGLx;[0],[1],[2]),(-PR6:(-PRE;[3]),(-SFR:(-DSF:(-JED:(-SAMx;[4]))))),"
     "(-LOCkp;[6]))",
     17, "Janez", 3, 1, "Janezom"},
    {"Janez in Ana sta prišli.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0]),(-VEZ;[1]),(-JED:(-SAMxx;[2]))))),"
     "(-GPO;[3]),(-GGL;[4]),(-LOCkp;[5]))",
     120, "prišli", 4, 1, "prišla"},
    // An adjective predicate of a compound subject goes into the masculine. The rule reads the
    // reading the parse chose (the feminine dual), which the parse puts first.
    {"Janez in Ana sta veseli.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0]),(-VEZ;[1]),(-JED:(-SAMxx;[2]))))),"
     "(-GPO;[3]),(-POD;[4]),(-LOCkp;[5]))",
     120, "veseli", 4, 1, "vesela", {}, false, 1, {{4, "P..zdi"}}},
    {"Oče in mati sta bila lepi.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0]),(-VEZ;[1]),(-JED:(-SAMxx;[2]))))),"
     "(-GPO;[3]),(-GGLx;[4]),(-POD;[5]),(-LOCkp;[6]))",
     120, "lepi", 4, 1, "lepa", {}, false, 1, {{5, "P..zdi"}}},
    {"Ta hiša je bolj lepša.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0],[1]))))),(-GGLx;[2]),"
     "(-PDOo:(-PRVqa;[3],[4])),(-LOCkp;[5]))",
     102, "bolj", 8, 2, nullptr},
    {"Brat je višji, kot oče.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0]))))),(-GGLx;[1]),(-PDOo:(-PRV;[2])),"
     "(-PDOk:(-PRP;[4],[5])),(-LOCkp;[6]))",
     82, ",", 4, 2, nullptr},
    {"Človek, kateri je prišel, je moj brat.",
     "*(-POV:(-STAr1:(1OSB:(-SFR:(-DSF:(-JED:(-PRZem;[2]))))),(-GGLx;[3],[4]))", 105, "kateri", 4,
     1, "ki"},
    {"Knjiga, katero sem prebral, je dobra.",
     "*(-POV:(-STAr1:(1PR4:(-SFR:(-DSF:(-JED:(-PRZez;[2]))))),(-GPO;[3]),(-GGLx;[4]))", 105,
     "katero sem", 4, 1, "ki sem jo"},
    // Passives that keep their object: the object goes into the nominative, or the verb
    // group agrees with it. The clause node with ';' gives the clause the object's features.
    {"Na tržnici se prodaja zelenjavo.",
     "*(-POV:(-STAg---n:(-STAg---n-----------;),(-PR5:(-PRE;[0]),(-SAMxx;[1])),(*PVD:(-GSEe:[2])),"
     "(0PVD:(-GGL:[3])),(-PR4:(-SFR:(-DSF:(-JED:(-SAMz:{@4}[4]<@4>))))),(-LOCkp;[5]))",
     62, "zelenjavo", 7, 1, "zelenjava"},
    {"Zelenjavo se prodaja na tržnici.",
     "*(-POV:(-STAg---n:(-STAg---n-----------;),(-PR4:(-SFR:(-DSF:(-JED:(-SAMz:{@0}[0]<@0>))))),"
     "(*PVD:(-GSEe:[1])),(0PVD:(-GGL:[2])),(-PR5:(-PRE;[3]),(-SAMxx;[4])),(-LOCkp;[5]))",
     62, "Zelenjavo", 7, 1, "Zelenjava"},
    {"Na tržnici se prodaja jabolka.",
     "*(-POV:(-STAg---n:(-STAg---n-----------;),(-PR5:(-PRE;[0]),(-SAMxx;[1])),(*PVD:(-GSEe:[2])),"
     "(0PVD:(-GGL:[3])),(-PR4:(-SFR:(-DSF:(-JED:(-SAMs:{@4}[4]<@4>))))),(-LOCkp;[5]))",
     62, "prodaja", 7, 1, "prodajajo", {{"jabolka", "Sosmt---m"}}},
    // A person (the parse reads first names as animate) gives kind 91.
    {"Išče se Marijo.",
     "*(-POV:(-STAg---n:(-STAg---n-----------;),(0PVD:(-GGL:[0])),(*PVD:(-GSEe:[1])),"
     "(-PR4:(-SFR:(-DSF:(-JED:(-SAMz:{@2}[2]<@2>))))),(-LOCkp;[3]))",
     91, "Marijo", 7, 1, "Marija", {{"Marijo", "Sizet---e"}}},
    // Verb phrases, participles and clause links.
    {"Janez pridi sem.",  // a vocative that opens its clause: the comma after it
     "*(-POV:(-STAg---v:(-PVP;[0]),(-GGLx;[1]),(-PDOm:(-PRV;[2])),(-LOCkp;[3]))", 80, "Janez", 7,
     13, nullptr},
    {"Pridi sem Janez.", "*(-POV:(-STAg---v:(-GGLx;[0]),(-PDOm:(-PRV;[1])),(-PVP;[2]),(-LOCkp;[3]))",
     80, "Janez", 7, 5, nullptr},
    {"Stopivši iz avta je zagledal prijatelja.",
     "*(-POV:(-STAg---n:(-IGRaaaaaaar;[0],[1],[2]),(-GGLx;[3],[4]),(-PR4:(-SAMxx;[5])),(-LOCkp;[6]))",
     146, "je", 2, 5, nullptr, {}, true},
    {"Stopivši iz avta zagledal je prijatelja.",
     "*(-POV:(-STAg---n:(-IGRaaaaaaar;[0],[1],[2]),(-GGLx;[3],[4]),(-PR4:(-SAMxx;[5])),(-LOCkp;[6]))",
     6, "zagledal", 2, 5, nullptr, {}, true},
    // The clause of a participle phrase stands on the participle.
    {"Sedeč na stolu je bral knjigo.",
     "*(-POV:(-STAg---n:(-PDOn:(-IGR:(-STAlrnbp--vt-------:(BOSB:(-ZBR:())),(APVD:(-IGG:[0]<@0>)),"
     "(-PDO-:(-PZV:(-PRE:[1]),(-SAMxx;[2]))))),(-GGLx;[3],[4]),(-PR4:(-SAMxx;[5])),(-LOCkp;[6]))",
     146, "je", 2, 5, nullptr, {{"Sedeč", "Rw"}}, true},
    {"Fant, oblečen v modro jakno je stal pred vrati.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0])),(-LOCiv-;[1]),"
     "(-IGPxxxa;[2],[3],[4],[5])))),(-GGLx;[6],[7]),(-PR6:(-PRE;[8]),(-SAMxx;[9])),(-LOCkp;[10]))",
     117, "je", 2, 5, nullptr},
    // A verb group right after the infinitive phrase: the comma before the verb.
    {"Fant, oblečen v modro jakno je stal pred vrati.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0])),(-LOCiv-;[1]),"
     "(-IGPxxxa;[2],[3],[4],[5])))),(-PVD:(-GGL;[6],[7])),(-PR6:(-PRE;[8]),(-SAMxx;[9])),(-LOCkp;[10]))",
     6, "je", 2, 5, nullptr},
    // A relative clause listed after its noun: the comma after it.
    {"Knjiga, ki jo je napisal je dobra.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0])),(-LOCkv;[1]),"
     "(-PLO:(-STAr---n:[2],[3],[4],[5]))))),(-GGLx;[6]),(-PDOo:(-PRV;[7])),(-LOCkp;[8]))",
     117, "je", 2, 5, nullptr, {}, false, 2},
    {"Kupil sem jabolka, in hruške.",
     "*(-POV:(-STAg---n:(-GGLx;[0],[1]),(-PR4:(-SAMxx;[2]),(-KVExyz;[3],[4]),(-SAMxx;[5])),"
     "(-LOCkp;[6]))",
     83, ",", 6, 2, nullptr},
    {"Kupil sem kruh, ki je bil še topel mleko in sir.",
     "*(-POV:(-STAg---n:(-GGLx;[0],[1]),(-PR4:(-SAMxx;[2]),(-LOCkv;[3]),(-ODVr:[4],[5],[6],[7],[8]),"
     "(-KVExyz![9]),(-SAMxx;[9]),(-VEZ;[10]),(-SAMxx;[11])),(-LOCkp;[12]))",
     107, "mleko", 4, 5, nullptr, {}, true},
    {"Vem, da je prišel, in da je odšel.",
     "*(-POV:(-STAg---n:(-GGLx;[0]),(-LOCkv;[1]),(-ODVd+(@0.1):[2],[3],[4]),(-LOCkp;[10]))"
     "&*(-POV:(-STAg---n:(-LOCzv;[5]),(-VEZ;[6]),[7],[8],[9]))",
     123, ",", 3, 2, nullptr, {}, false, 2},
    {"Vem, da je prišel da je jedel in da je odšel.",
     "*(-POV:(-STAg---n:(-GGLx;[0]),(-LOCkv;[1]),(-ODVd-(@0.1):[2],[3],[4]),(-LOCkp;[12]))"
     "&*(-POV:(-STAg---n-----------:(-VEZpv;[5]),[6],[7],[8],[9],[10],[11]))",
     124, "da", 4, 5, nullptr, {}, false, 2},
    {"Vem, da je prišel ko je jedel.",
     "*(-POV:(-STAg---n:(-GGLx;[0]),(-LOCkv;[1]),(-ODVd-(@0.1):[2],[3],[4]),(-LOCkp;[8]))"
     "&*(-POV:(-STAg---n-----------:(-VEZod;[5]),[6],[7]))",
     5, "ko", 4, 5, nullptr},
    // "kot" opening a clause without its verb: the comma before it goes.
    {"Brat je višji, kot oče.",
     "*(-POV:(-STAg--b:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0]))))),(-GGLx;[1]),(-PDOo:(-PRV;[2])),"
     "(-LOCkv;[3]),(-VEZodn;[4]),(0PVD:[]),(-OSB:(-SAMxx;[5])),(-LOCkp;[6]))",
     82, ",", 4, 2, nullptr, {{"kot", "Vdedno"}}},
    {"Sestra je pametnejša, kot brat.",
     "*(-POV:(-STAg--b:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0]))))),(-GGLx;[1]),(-PDOo:(-PRV;[2])),"
     "(-LOCkv;[3]),(-VEZodn;[4]),(0PVD:[]),(-OSB:(-SAMxx;[5])),(-LOCkp;[6]))",
     82, ",", 4, 2, nullptr, {{"kot", "Vdedno"}}},
    // The aspect pair of "napisati" offers the imperfective verb.
    {"Začel je napisati pismo.",
     "*(-POV:(-STAg---n:(-GGLx;[0],[1]),(-GNDx;[2]),(-PR4:(-SAMxx;[3])),(-LOCkp;[4]))", 98,
     "napisati", 5, 1, "pisati"},

    {"Slovenska-hrvaška meja je dolga.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-PFR:(-DPF:(-PRVx%;[0],[1],[2])),(-JED:(-SAMxx;[3]))))),"
     "(-GGLx;[4]),(-PDOo:(-PRV;[5])),(-LOCkp;[6]))",
     138, "Slovenska-hrvaška", 6, 1, "Slovensko-hrvaška"},
    {"Kupil sem ga v Mercator trgovini.",
     "*(-POV:(-STAg---n:(-GGLx;[0],[1]),(-PR4:(-SAMxx;[2])),(-PR6:(-PRE;[3]),(-SFR:(-DSF:(-PFR:"
     "(-DPF:(-PRVx;[4])),(-JED:(-SAMxx;[5])))))),(-LOCkp;[6]))",
     76, "Mercator", 5, 0, nullptr},
    // A name in capitals goes after its noun.
    {"NLB trgovina je zaprta.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-PFR:(-DPF:(-PRVx;[0])),(-JED:(-SAMxx;[1]))))),"
     "(-GGLx;[2]),(-PDOo:(-PRV;[3])),(-LOCkp;[4]))",
     76, "NLB trgovina", 5, 1, "Trgovina NLB"},
};

// A corrected sentence and the kind it must not give.
struct CleanRow {
  // The same sentence may stand here with different analyses: "Fant, oblečen v modro jakno, je
  // stal pred vrati." appears once for kind 6 and twice for kind 89, with the inserted phrase
  // parsed in two ways.
  const char* text;
  // Written as in Row, with the token numbers of the corrected sentence: an added comma moves
  // every token after it up by one. "je" is [6] in "Fant, oblečen v modro jakno je stal" and [7]
  // once the comma after "jakno" is there.
  const char* analysis;
  // Only this kind must stay away; other findings in the sentence do not fail the row.
  int kind;
  // Same use as in Row. A case that turns on a word's MSD needs it here as well, or the row would
  // test the tagger's reading instead of the one meant.
  std::vector<Reading> readings = {};
  bool marked = false;  // the sentence has a mark string
};
// Same purpose as the operator for Row: the failing sentence appears in the test output.
std::ostream& operator<<(std::ostream& out, const CleanRow& r) { return out << r.text; }

// The absence of a finding tells something only beside a sentence that gives it, so every kind in
// this table also has a row in `wrong`. When a kind is added here, add its wrong sentence there
// too: an analysis that no rule recognises would pass here unnoticed.
const CleanRow clean[] = {
    {"Rok za oddajo je 30. 4. 2024.",
     "*(-POV:(-STAg:(-OSB:(-SFR:(-DSF:(-JED:(-SAMee;[0])))),(-PDOc:(-XLEa:{a,d30,md,y,2024}[4],[5],[6])),(-LOCkp;[7]))",
     101},
    {"Rojen je bil 29. 2. 2000.",
     "*(-POV:(-STAg:(-GGLx;[0],[1],[2]),(-PDOc:(-XLEa:{a,d29,mb,y,2000}[3],[4],[5])),(-LOCkp;[6]))",
     101},
    {"Pridem ob 8. uri.", "*(-POV:(-STAn:(-GGLx;[0]),(-PDOc:(-XLEc:{--A}[1],[2],[3])),(-LOCkp;[4]))",
     122},
    {"Mesto ima 1000 prebivalcev.",
     "*(-POV:(-STAn:(-OSB:(-SFR:(-DSF:(-JED:(-SAMee;[0])))),(-GGLx;[1]),(-PDOt:(-STVga;[2]),(-SAMxx;[3])),(-LOCkp;[4]))",
     170},
    // Not an imperative, or one with a linked clause after it.
    {"Pridem takoj.", "*(-POV:(-STAg---n:(-GGLx;[0]),(-PDOk:(-PRV;[1])),(-LOCkp;[2]))", 159},
    {"Pridi in poglej.", "*(-POV:(-STAg---v:(-GGLx;[0]),(-VEZpl;[1]),(-GGLx;[2]),(-LOCkp;[3]))", 159},
    // The block's first sentence, and a last word that ends with its own full stop.
    {"Danes je lep dan", "*(-POV:(-STAg---n:(-PDOc:(-PRV;[0])),(-GGLx;[1]),[2],[3]))", 175},
    {"Danes je lep dan. Kupil sem kruh, mleko itd.",
     "*(-POV:(-STAg---n:(-PDOc:(-PRV;[0])),(-GGLx;[1]),[2],[3],(-LOCkp;[4]))|"
     "*(-POV:(-STAg---n:(-GGLx;[5],[6]),(-PR4:[7],[8],[9],[10])))",
     175},
    // A date without a day.
    {"Ljubljana maja 2024",
     "*(-POV:(-STC:(-OSB:(-SFR:(-DSF:(-JED:(-SAMee;[0]))))),(-PDOc:(-XLEa:{a,---,--,y,2024}[1],[2]))))", 5,
     {{"Ljubljana", "Sezei---e----------"}}},
    // The passive's subject in the nominative.
    {"Na tržnici se prodaja zelenjava.",
     "*(-POV:(-STAg---n:(-STAg---n-----------;),(-PR5:(-PRE;[0]),(-SAMxx;[1])),(*PVD:(-GSEe:[2])),"
     "(0PVD:(-GGL:[3])),(1OSB:(-SFR:(-DSF:(-JED:(-SAMz:{@4}[4]<@4>))))),(-LOCkp;[5]))",
     62},
    {"Na tržnici se prodajajo jabolka.",
     "*(-POV:(-STAg---n:(-STAg---n-----------;),(-PR5:(-PRE;[0]),(-SAMxx;[1])),(*PVD:(-GSEe:[2])),"
     "(0PVD:(-GGL:[3])),(-PR4:(-SFR:(-DSF:(-JED:(-SAMs:{@4}[4]<@4>))))),(-LOCkp;[5]))",
     62, {{"jabolka", "Sosmt---m"}}},
    // "kot na primer" introduces an example; a "kot" read as a preposition is no conjunction.
    {"Brat je višji, kot na primer oče.",
     "*(-POV:(-STAg--b:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0]))))),(-GGLx;[1]),(-PDOo:(-PRV;[2])),"
     "(-LOCkv;[3]),(-VEZodn;[4]),(-PRV;[5],[6]),(0PVD:[]),(-OSB:(-SAMxx;[7])),(-LOCkp;[8]))",
     82, {{"kot", "Vdedno"}}},
    {"Brat je višji, kot oče.",
     "*(-POV:(-STAg--b:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0]))))),(-GGLx;[1]),(-PDOo:(-PRV;[2])),"
     "(-LOCkv;[3]),(-VEZodn;[4]),(0PVD:[]),(-OSB:(-SAMxx;[5])),(-LOCkp;[6]))",
     82, {{"kot", "Dpei"}}},
    // The infinitive phrase and the relative clause closed by their commas.
    {"Fant, oblečen v modro jakno, je stal pred vrati.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0])),(-LOCiv-;[1]),"
     "(-IGPxxxa;[2],[3],[4],[5]),(-LOCkv;[6])))),(-PVD:(-GGL;[7],[8])),(-PR6:(-PRE;[9]),(-SAMxx;[10])),(-LOCkp;[11]))",
     6},
    {"Knjiga, ki jo je napisal, je dobra.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0])),(-LOCkv;[1]),"
     "(-PLO:(-STAr---n:[2],[3],[4],[5])),(-LOCkv;[6])))),(-GGLx;[7]),(-PDOo:(-PRV;[8])),(-LOCkp;[9]))",
     117},
    // The plural participle of polite address: the subject the parse gives is masculine.
    {"Gospa, ali ste bili včeraj doma?",
     "*(-POV:(-STAv---n:(-ZVA:[0]),(-LOCkv;[1]),(-VEZ;[2]),(*PVD:(-GPO:[3])),(0PVD:(-GGL:[4])),"
     "(-PDOc:(-PRV;[5])),(-PDOk:(-PRV;[6])),(-LOCkk;[7]),(1OSB:(-SFR:(-DSF:(-JED:(-NOZnmmd:[4])))))))",
     49},
    // A possessive in the nominative belongs to the subject.
    {"Njegov avto je nov.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-PFR:(-DPF:(-SVPo:(-SFR:(-DSF:(-JED:(-OSZnemp;[0]))))),"
     "(-JED:(-SAMxx;[1])))))),(-GGLx;[2]),(-PDOo:(-PRV;[3])),(-LOCkp;[4]))",
     51, {{"Njegov", "Zstmeiem--p------e-"}}},
    {"Vzel mi je tvoj ključ.",  // another owner than the dative's
     "*(-POV:(-STAg---n:(-PR3:(-SFR:(-DSF:(-JED:(-OSZnemp;[1])))),(-GGLx;[0],[2]),(-PR4:(-SFR:(-DSF:(-PFR:(-DPF:"
     "(-SVPo:(-SFR:(-DSF:(-JED:(-OSZnemd;[3]))))),(-JED:(-SAMxx;[4])))))),(-LOCkp;[5]))",
     96},
    {"Skratka, smo šli domov.",
     "*(-POV:(-STAg---n:(-PDOc:(-PRV;[0])),(-LOCy;[1]),(-GGLx;[2],[3]),(-PDOk:(-PRV;[4])),(-LOCkp;[5]))",
     74},
    {"Moj brat, recimo, je odšel.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0],[1]))))),(-LOCy;[2]),(-PRV;[3]),"
     "(-LOCkv;[4]),(-GGLx;[5],[6]),(-LOCkp;[7]))",
     89},
    {"Brat je višji, kot na primer jaz.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0]))))),(-GGLx;[1]),(-PDOo:(-PRV;[2])),"
     "(-LOCt;[3]),(-PDOk:(-VEZ;[4]),[5],[6],(-OSZ;[7])),(-LOCkp;[8]))",
     82},
    // The comma after the subject or the opening adverbial opens an inserted phrase: a
    // participle or adjective phrase, or a relative clause.
    {"Fant, oblečen v modro jakno, je stal pred vrati.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0]))))),(*LOCyv:[1]),"
     "(-IGPxxxa;[2],[3],[4],[5]),(-LOCkv;[6]),(-GGLx;[7],[8]),(-PR6:(-PRE;[9]),(-SAMxx;[10])),"
     "(-LOCkp;[11]))",
     89},
    {"Fant, oblečen v modro jakno, je stal pred vrati.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0]))))),(*LOCyv:[1]),"
     "(-PDOo:[2],[3],[4],[5]),(-LOCkv;[6]),(-GGLx;[7],[8]),(-PR6:(-PRE;[9]),(-SAMxx;[10])),"
     "(-LOCkp;[11]))",
     89, {{"oblečen", "Pdnmein"}}},
    {"Moj brat, ki je odšel, je bil utrujen.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0],[1]))))),(*LOCyv:[2]),"
     "(-PDOo:(-ODVr:[3],[4],[5])),(-LOCkv;[6]),(-GGLx;[7],[8]),(-PDOo:(-PRV;[9])),(-LOCkp;[10]))",
     89},
    {"Včeraj, utrujen od dela, sem zgodaj zaspal.",
     "*(-POV:(-STAg---n:(-PDOc:(-PRV;[0])),(*LOCyv:[1]),(-PDOo:(-PRVx:[2],[3],[4])),"
     "(-LOCkv;[5]),(-GGLx;[6],[8]),(-PDOc:(-PRV;[7])),(-LOCkp;[9]))",
     74},
    {"Po drugi strani, je bil utrujen.",
     "*(-POV:(-STAg---n:(-PDOc:(-PRV;[0],[1],[2])),(-LOCzv;[3]),(-GGLx;[4],[5]),(-PDOo:(-PRV;[6])),"
     "(-LOCkp;[7]))",
     116},
    // "vsak" is no determiner of the adjective after it.
    {"Vsak nov dan je lep.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-PFR:(-DPF:(-PZAc;[0])),(-DPF:(-DOLn;[1])),"
     "(-JED:(-SAMxx;[2]))))),(-GGLx;[3]),(-PDOo:(-PRV;[4])),(-LOCkp;[5]))",
     92},
    // A conjunction ends what the determiner stands for.
    {"Ta hiša in lep avto sta nova.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-PFR:(-DPF:(-PZAk;[0])),(-JED:(-SAMxx;[1])),(-VEZ;[2]),"
     "(-DPF:(-DOLn;[3])),(-JED:(-SAMxx;[4]))))),(-GGLx;[5]),(-PDOo:(-PRV;[6])),(-LOCkp;[7]))",
     92},
    {"Janez in Ana sta prišla.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0]),(-VEZ;[1]),(-JED:(-SAMxx;[2]))))),"
     "(-GPO;[3]),(-GGLx;[4]),(-LOCkp;[5]))",
     120},
    {"Janez Novak je prišel.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-JED:(-SAMxx;[0],[1]))))),(-GGLx;[2],[3]),(-LOCkp;[4]))",
     16},
    {"Pridi sem, Janez.",
     "*(-POV:(-STAg---v:(-GGLx;[0]),(-PDOm:(-PRV;[1])),(-LOCkv;[2]),(-PVP;[3]),(-LOCkp;[4]))", 80},
    {"Kupil sem jabolka, pa tudi hruške.",
     "*(-POV:(-STAg---n:(-GGLx;[0],[1]),(-PR4:(-SAMxx;[2]),(-KVExyz;[3],[4],[5]),(-SAMxx;[6])),"
     "(-LOCkp;[7]))",
     83},
    // An infinitive clause (after a predicative or as the subject) takes no comma before it nor
    // after it; the verb's reading is the parse's, or else the word's first.
    {"Ni mogoče brisati ali preimenovati datotek.",
     "*(-POV:(-STAg---n:(0PVD:(-GGL:[0])),(-PDOn:(-IGR:(-STAlrnbp--vt-------:(-PDOn:(-PRF:(-PRS-:[1]))),"
     "(BOSB:(-ZBR:())),(APVD:(-IGG:[2]<@2>)))),(-VEZ;[3]),(-GND:[4]),(-PR2:(-SAMxx;[5])),(-LOCkp;[6]))",
     146, {{"brisati", "Gpn-----------n"}}, true},
    {"Ni mogoče brisati ali preimenovati datotek.",
     "*(-POV:(-STAg---n:(0PVD:(-GGL:[0])),(-PDOn:(-IGR:(-STAlrnbp--vt-------:(-PDOn:(-PRF:(-PRS-:[1]))),"
     "(BOSB:(-ZBR:())),(APVD:(-IGG:[2]<@2>)))),(-VEZ;[3]),(-GND:[4]),(-PR2:(-SAMxx;[5])),(-LOCkp;[6]))",
     6, {{"brisati", "Gpn-----------n"}}, true},
    {"Brati knjige je lepo.",
     "*(-POV:(-STAg---n:(1OSB:(-IGR:(-STAlrnbp--vt-------:(BOSB:(-ZBR:())),(APVD:(-IGG:[0])),"
     "(CPR4:(-SAMxx;[1])))),(-GGLx;[2]),(-PDOo:(-PRV;[3])),(-LOCkp;[4]))",
     146, {{"Brati", "Gpn-----------n"}}, true},
    // A participle phrase closed by a dependent clause of its own.
    {"Stopivši iz avta, ki je stal, je zagledal prijatelja.",
     "*(-POV:(-STAg---n:(-IGRaaaaaaar:[0],[1],[2],(-ODVp:[4],[5],[6])),(-GGLx;[8],[9]),"
     "(-PR4:(-SAMxx;[10])),(-LOCkp;[11]))",
     146},
    {"Mercator d. d. je trgovec.",
     "*(-POV:(-STAg---n:(-OSB:(-SFR:(-DSF:(-PFR:(-DPF:(-PRVx;[0])),(-JED:(-SAMxx;[1],[2]))))),"
     "(-GGLx;[3]),(-PDOo:(-PRV;[4])),(-LOCkp;[5]))",
     76},
};

// Puts the row's values into the order the support code expects, where the occurrence follows the
// span. The row for "Bil je utrujen, ampak, ni odnehal." thus becomes kind 116, span ",",
// occurrence 2, level 3, change 2: the comma after "ampak", not the one before it.
void ExpectFinding(const Row& r) {
  checker_test::expect_finding(
      {r.text, r.kind, r.span, r.occurrence, r.level, r.change, r.replacement}, findings_of(r));
}
// Shares the path of the wrong rows, so a clean sentence is analysed and checked in the same way
// and only the judgement of the result differs.
void ExpectClean(const CleanRow& r) {
  // The braces build a temporary Row by position. findings_of does not read the four values
  // between the kind and the readings; they are there only to reach the readings and the mark. A
  // member added to the middle of Row would shift them, so add new members at the end. No chosen
  // readings are passed, as CleanRow has none.
  const auto found =
      findings_of({r.text, r.analysis, r.kind, "", 0, 0, nullptr, r.readings, r.marked});
  // On a failure all findings of the sentence are listed, which shows the span the unwanted one
  // took.
  EXPECT_FALSE(checker_test::has_kind(found, r.kind)) << checker_test::describe(found);
}

// The fixture brings its own base class for the data, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second testing::Test base.
class ParseFamilies : public CoreDataChecker, public testing::WithParamInterface<Row> {};
// The body runs once for each row and GetParam gives the current one, so a failing row does not
// stop the others.
TEST_P(ParseFamilies, GiveTheFinding) { ExpectFinding(GetParam()); }
// ValuesIn copies the table, and each test is named by the row's index, as in
// Rows/ParseFamilies.GiveTheFinding/0. A row put into the middle renumbers the tests after it,
// which matters to anyone who filters by name.
INSTANTIATE_TEST_SUITE_P(Rows, ParseFamilies, testing::ValuesIn(wrong));

// A suite of its own because the parameter type differs: all tests of one suite share a single
// type.
class ParseFamiliesClean : public CoreDataChecker,
                           public testing::WithParamInterface<CleanRow> {};
TEST_P(ParseFamiliesClean, GiveNoFindingOfTheKind) { ExpectClean(GetParam()); }
// The prefix Rows can be used again, since the suite name behind it keeps the test names apart.
INSTANTIATE_TEST_SUITE_P(Rows, ParseFamiliesClean, testing::ValuesIn(clean));

// The same tables on the data users run, when the build names it (VESKAL_FULL_DATA_DIR).
using checker_test::FullDataChecker;

// A separate fixture class gives these tests a suite name of their own, so they can be selected or
// left out by a filter without touching the suite above. The table and the expectations are the
// same ones, so a changed row has to hold for both suites.
class ParseFamiliesOnFullData : public FullDataChecker, public testing::WithParamInterface<Row> {};
TEST_P(ParseFamiliesOnFullData, GiveTheFinding) { ExpectFinding(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, ParseFamiliesOnFullData, testing::ValuesIn(wrong));

// The counterpart for the corrected sentences, again with the table shared: a new clean row enters
// both suites without further work.
class ParseFamiliesCleanOnFullData : public FullDataChecker,
                                     public testing::WithParamInterface<CleanRow> {};
TEST_P(ParseFamiliesCleanOnFullData, GiveNoFindingOfTheKind) { ExpectClean(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, ParseFamiliesCleanOnFullData, testing::ValuesIn(clean));

// Calls the function directly, without lexicon, text or analysis, so it covers partly known dates
// that no sentence in the tables has.
TEST(ImpossibleDate, KnowsTheCalendar) {
  const struct {
    // -1 stands for a part the date does not give, while 0 is a given value and an impossible one:
    // {5, 0, -1} is impossible, but {31, -1, -1} is not, because some month has 31 days. {32, -1,
    // -1} fits no month at all.
    int day, month;
    // The year matters only for 29 February. Without one that day is possible, as some years have
    // it, whereas 30 February is impossible in any year. 1900 is divisible by 100 but not by 400
    // and has no 29 February; 2000 has one. 1400 counts as a leap year too, as in the Julian
    // calendar, where every fourth year is one.
    long year;
    // True only if the parts given cannot belong to a real date. Doubt counts as possible: a year
    // alone, {-1, -1, 2024}, is expected to give false.
    bool impossible;
  } rows[] = {
      {31, 4, 2024, true},   {30, 4, 2024, false}, {31, -1, -1, false}, {32, -1, -1, true},
      {0, 5, -1, true},      {5, 13, -1, true},    {5, 0, -1, true},    {30, 2, -1, true},
      {29, 2, 1900, true},   {29, 2, 2000, false}, {29, 2, 1400, false}, {29, 2, 2024, false},
      {29, 2, 2023, true},   {29, 2, -1, false},   {31, 11, -1, true},  {31, 12, 1999, false},
      {-1, -1, 2024, false},
  };
  // EXPECT_EQ does not end the test, so one run reports all rows that fail.
  for (const auto& r : rows) {
    // The message names the date, since the two compared values are mere booleans and would not
    // tell which row failed. A part not given is printed as -1.
    EXPECT_EQ(ImpossibleDate(r.day, r.month, r.year), r.impossible)
        << r.day << "." << r.month << "." << r.year;
  }
}

}  // namespace
