#include "engine/orthography/rules/parse_punctuation.hpp"

#include <initializer_list>
#include <string>

#include "engine/frame/index.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/rules/parse_segment.hpp"
#include "engine/orthography/rules/segment_words.hpp"

namespace {

using D = PrPodatkiBesedila;
using Words = std::initializer_list<const char*>;

// The segment's words by block-wide token: a word outside the segment is none of them.
class SegmentTokens {
 public:
  explicit SegmentTokens(const ParsePass& pass) : pass_(pass) {}
  int first() const { return pass_.checker.firstToken; }
  int end() const { return pass_.checker.firstToken + pass_.checker.tokenCount; }
  bool inside(int t) const { return parse_segment::InSegment(pass_, t); }
  bool is(int t, const char* word) const { return inside(t) && pass_.WordIs(t, word); }
  bool any(int t, Words words) const {
    for (const char* w : words) {
      if (is(t, w)) return true;
    }
    return false;
  }
  // Whether the words from token t on are `words`.
  bool run(int t, Words words) const {
    for (const char* w : words) {
      if (!is(t++, w)) return false;
    }
    return true;
  }

 private:
  const ParsePass& pass_;
};

using parse_segment::SentenceMarked;

// The node after the group at `pos` when a ',' joins them; npos when none.
std::size_t NextSibling(const ParseText& s, std::size_t pos) {
  const std::size_t end = pos + ParseNode(s, pos).group_length();
  return s.at(end) == ',' && s.at(end + 1) == '(' ? end + 1 : ParseText::npos;
}

// The '(' of the group that the ')' at `close` ends; npos when none does.
std::size_t GroupOpening(const ParseText& s, std::size_t close) {
  int depth = 0;
  for (std::size_t k = close; k-- > 0;) {
    if (s.at(k) == ')') {
      ++depth;
    } else if (s.at(k) == '(') {
      if (depth == 0) return k;
      --depth;
    }
  }
  return ParseText::npos;
}

// A missing comma before the phrase after the node (kinds 160 and 5). Whether it recorded.
bool CommaBeforePhrase(const ParsePass& pass, const ParseNode& node, ErrorKind kind) {
  const std::size_t next = NextSibling(pass.analysis, node.pos());
  if (next == ParseText::npos) return false;
  const References refs = pass.RefsOf(ParseNode(pass.analysis, next));
  if (refs.empty() || !pass.view.exists(refs.first()) || pass.view.symbol(refs.first())) {
    return false;
  }
  const int g = refs.first();
  if (pass.view.symbol(g - 1) && pass.WordIs(g - 1, "!,")) return false;
  pass.Record(kind, 4, g, refs.n(), ErrorChangeType::comma_before);
  return true;
}

// The comma that closes an apposition or inserted phrase (kinds 115, 143).
void ClosingComma(const ParsePass& pass, const ParseNode& node, bool inserted) {
  const ParseText& s = pass.analysis;
  if (node.find("(*LOCrv") != ParseText::npos) return;
  const References own = pass.RefsOf(node);
  if (own.empty() && node[7] != '!') return;
  std::size_t p = node.pos() + node.group_length();
  while (s.at(p) == ',' && s.at(p + 1) == '(') p = p + 1 + ParseNode(s, p + 1).group_length();
  if (s.at(p) != ')') return;
  const std::size_t following = s.find("(", p);
  if (following == ParseText::npos) return;
  const ParseNode after(s, following);
  if (after.label_is("LOC") && after[5] == 'k') return;
  if (inserted && !after.label_is("PVD")) return;
  // The phrase itself: the node after the punctuation node.
  const std::size_t phrase = NextSibling(s, node.pos());
  if (phrase == ParseText::npos || ParseNode(s, phrase).has(2, "XLEa") || !SentenceMarked(pass)) return;
  const References refs = pass.RefsOf(ParseNode(s, phrase));
  if (refs.empty()) return;
  const int last = refs.last();
  if (!pass.view.exists(last + 1) || pass.view.symbol(last) || pass.view.symbol(last + 1)) return;
  pass.Record(inserted ? ErrorKind::najbrz_manjka_vejica_za_desnim_pridevnikom
                       : ErrorKind::najbrz_manjka_vejica_za_pristavkom,
              2, last + 1, 1, ErrorChangeType::comma_before);
}

// Node type 'w' or 'i' with 'v': the commas around an apposition or inserted phrase.
void Apposition(const ParsePass& pass, const ParseNode& node) {
  const bool inserted = node[5] == 'i';
  if (SentenceMarked(pass)) {
    if (!inserted && node[7] == '!' &&
        CommaBeforePhrase(pass, node, ErrorKind::najbrz_manjka_vejica_pred_pristavkom)) {
      return;
    }
    if (inserted && node[7] == ';' &&
        CommaBeforePhrase(pass, node, ErrorKind::mogoce_manjka_vejica)) {
      return;
    }
  }
  ClosingComma(pass, node, inserted);
}

// Type 't': a comma before "kot" (kind 82).
void CommaBeforeKot(const ParsePass& pass, const ParseNode& node) {
  const SegmentTokens w(pass);
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  const int f = refs.first();
  if (!w.inside(f + 2) || w.any(f + 2, {"npr.", "denimo", "recimo"}) ||
      w.run(f + 2, {"na", "primer"})) {
    return;
  }
  pass.Record(ErrorKind::morda_odvecna_vejica_pri_kot, 4, f, refs.n(), ErrorChangeType::remove);
}

// Whether the words after "kot" give an example or a saying, not a comparison: `after(i, w)`
// tells whether the i-th word after it is w.
template <typename After>
bool ExampleAfterKot(After after) {
  return (after(1, "na") && after(2, "primer")) ||
         (after(1, "&zcaron;e") && after(2, "re&ccaron;eno")) ||
         (after(1, "tudi") && after(2, "za")) || after(1, "naprimer") || after(1, "pravi") ||
         after(1, "trdi") || after(1, "npr.");
}

// Type 'q' with 'v': a comma before a comparison (82) or a closing adverbial (129).
void CommaBeforeComparison(const ParsePass& pass, const ParseNode& node) {
  const ParseText& s = pass.analysis;
  const SegmentTokens w(pass);
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  const int f = refs.first();
  if (w.any(f + 1, {"kot", "kakor"})) {
    const int k = f + 1;
    if (!ExampleAfterKot([&](int i, const char* word) { return w.is(k + i, word); })) {
      // A comparison already opened by the phrase before the comma is that phrase's.
      if (node.pos() >= 2 && s.at(node.pos() - 1) == ',' && s.at(node.pos() - 2) == ')') {
        const std::size_t open = GroupOpening(s, node.pos() - 2);
        if (open != ParseText::npos && ParseNode(s, open).label_is("PDO")) {
          const References before = pass.RefsOf(ParseNode(s, open));
          if (!before.empty() &&
              (pass.WordIs(before.first(), "kot") || pass.WordIs(before.first(), "kakor"))) {
            return;
          }
        }
      }
      pass.Record(ErrorKind::morda_odvecna_vejica_pri_kot, 4, f, 1, ErrorChangeType::remove);
      return;
    }
  }
  const std::size_t end = node.pos() + node.group_length();
  if ((s.has_at(end, ",(-PDOu:(-PZV:(-PRE") || s.has_at(end, ",(-PDOv:(-PZV:(-PRE")) &&
      node[7] != ';') {
    pass.Record(ErrorKind::najbrz_odvecna_vejica_pred_koncnim_prislovnim_dolocilom, 2, f, 1,
                ErrorChangeType::remove);
  }
}

// Whether the node at `mark` is the final punctuation mark and closes the segment.
bool FinalMarkCloses(const ParseText& s, std::size_t mark) {
  return mark != ParseText::npos && s.has_at(mark, "(-LOCkp:") &&
         s.has_at(mark + ParseNode(s, mark).group_length(), "))");
}

// Whether the pass is on the sentence's last segment.
bool InLastSegment(const ParsePass& pass) {
  const PrPravopisnik1& c = pass.checker;
  return pass.segment() == c.sentenceFirstSegment + c.sentenceSegmentCount - 1;
}

// Whether the node at `pos` is the last role of its clause: only the implied subject the
// parser adds may follow it.
bool LastRole(const ParseText& clause, std::size_t pos) {
  const std::size_t after = pos + ParseNode(clause, pos).group_length();
  return clause.has_at(after, ",(1OSB:(-SFR:(-DSF:(-JED:(-NOZ") || clause.has_at(after, "))");
}

// Whether a clause ends on an adverb of place: the prepositional phrase after the comma then
// narrows it down ("petsto metrov naprej, na desni strani"), and the comma sets it off.
bool EndsOnPlaceAdverb(const ParseText& clause) {
  const std::size_t adverb =
      clause.view().substr(0, clause.analysis_end()).rfind(",(-PDOs:(-PRF:");
  return adverb != ParseText::npos && LastRole(clause, adverb + 1);
}

// The comma that opens a segment holding nothing but a prepositional phrase and the final mark,
// after a main clause of the sentence with no prepositional phrase of its own ("Sestali se
// bomo, v sredo."): the parser lays the adverbial out as a clause of its own with an elided
// subject, so no 'q' comma stands before it (kind 129). Whether the node is such a comma.
bool CommaBeforeClosingAdverbial(const ParsePass& pass, const ParseNode& node) {
  const ParseText& s = pass.analysis;
  constexpr std::size_t subject = 13;  // after "*(-POV:(-STC:"
  if (!s.has_at(0, "*(-POV:(-STC:(-OSB:(-SFR:(-DSF:(-JED:(-NOZ")) return false;
  const ParseNode elided(s, subject);
  if (!pass.RefsOf(elided).empty() || NextSibling(s, subject) != node.pos()) return false;
  const std::size_t adverbial = NextSibling(s, node.pos());
  if (adverbial == ParseText::npos) return false;
  const ParseNode pdo(s, adverbial);
  if (!pdo.label_is("PDO") || !pdo.has(6, ":(-PZV:(-PRE:")) return false;
  if (!FinalMarkCloses(s, NextSibling(s, adverbial))) return false;
  const References comma = pass.RefsOf(node);
  if (comma.n() != 1 || !pass.WordIs(comma.first(), "!,")) return false;
  if (!InLastSegment(pass) || pass.segment() <= pass.checker.sentenceFirstSegment) return false;
  const ParseText previous(pass.SegmentAnalysis(pass.segment() - 1));
  if (!previous.has_at(0, "*(-POV:(-STAg") || previous.find("(-PZV") != ParseText::npos ||
      EndsOnPlaceAdverb(previous))
    return false;
  pass.Record(ErrorKind::najbrz_odvecna_vejica_pred_koncnim_prislovnim_dolocilom, 2,
              comma.first(), 1, ErrorChangeType::remove);
  return true;
}

// The comma that opens a segment holding nothing but "in" or "ter", one noun phrase and the
// final mark, after a main clause that ends on its object ("Kupil sem jabolka, in hruške."):
// the last member of a list of objects, which the parser lays out as a clause of its own
// (kind 83). Whether the node is such a comma.
bool CommaBeforeLastListMember(const ParsePass& pass, const ParseNode& node) {
  const ParseText& s = pass.analysis;
  constexpr std::size_t opening = 13;  // after "*(-POV:(-STC:"
  if (node.pos() != opening || !s.has_at(0, "*(-POV:(-STC:")) return false;
  const std::size_t conjunction = NextSibling(s, node.pos());
  if (conjunction == ParseText::npos || !s.has_at(conjunction, "(-VEZpv-:")) return false;
  const std::size_t member = NextSibling(s, conjunction);
  if (member == ParseText::npos || !s.has_at(member, "(-OSB:(-SFR:(-DSF:(-JED:(-SAM")) return false;
  if (!FinalMarkCloses(s, NextSibling(s, member))) return false;
  const References comma = pass.RefsOf(node), word = pass.RefsOf(ParseNode(s, conjunction)),
                   noun = pass.RefsOf(ParseNode(s, member));
  if (comma.n() != 1 || !pass.WordIs(comma.first(), "!,") || word.n() != 1 ||
      !(pass.WordIs(word.first(), "in") || pass.WordIs(word.first(), "ter")) || noun.n() != 1)
    return false;
  if (!InLastSegment(pass) || pass.segment() != pass.checker.sentenceFirstSegment + 1) return false;
  // The clause before ends on its accusative object (the implied subject trails the string).
  const ParseText previous(pass.SegmentAnalysis(pass.segment() - 1));
  if (!previous.has_at(0, "*(-POV:(-STAg")) return false;
  const std::size_t object = previous.find(",(2PR4:(-SFR:(-DSF:(-JED:(-SAM");
  if (object == ParseText::npos) return false;
  if (!LastRole(previous, object + 1)) return false;
  pass.Record(ErrorKind::morda_odvecna_vejica_pri_nastevanju, 6, comma.first(), 1,
              ErrorChangeType::remove);
  return true;
}

// Whether token t reads as a comparative adjective or adverb, in the parse's reading `parsed`
// or in one of its own.
bool Comparative(const ParsePass& pass, int t, const std::string& parsed) {
  const auto comparative = [](const std::string& m) {
    return (m.starts_with('P') || m.starts_with('R')) && m[2] == 'p';
  };
  if (comparative(parsed)) return true;
  for (int r = 0; r < pass.view.reading_count(t); ++r) {
    if (comparative(pass.Msd(t, r))) return true;
  }
  return false;
}

// A comma the parse keeps at the end of a comparative's phrase, right before a comparison with
// no verb of its own ("višji, kot oče"): kind 82, with the exceptions of a 'q' comma. The
// comparison may reach into the next segment, so its words are read from its own references.
// Whether the node is such a comma.
bool CommaBeforeVerblessComparison(const ParsePass& pass, const ParseNode& node) {
  const ParseText& s = pass.analysis;
  const References refs = pass.RefsOf(node);
  if (refs.n() != 1 || !pass.WordIs(refs.first(), "!,")) return false;
  const int f = refs.first();
  if (node.pos() < 2 || s.at(node.pos() - 1) != ',') return false;
  const std::size_t open = GroupOpening(s, node.pos() - 2);
  if (open == ParseText::npos || !Comparative(pass, f - 1, pass.LexiconMsd(open, node.pos())))
    return false;
  // The comparison: a "PDO" phrase after the comma's phrase, or the rest of the phrase that
  // holds the comma.
  std::size_t p = node.pos() + node.group_length();
  while (s.at(p) == ')') ++p;
  if (s.at(p) != ',') return false;
  const ParseNode comparison(s, p + 1);
  if (!(comparison.label_is("PDO") && comparison.has(6, ":(-PZV:(-PRE:")) &&
      !(comparison.label_is("PZV") && comparison.has(5, ":(-PRE:")))
    return false;
  const References words = pass.RefsOf(comparison);
  if (words.empty() || words.first() != f + 1) return false;
  // No verb in it, and a mark right after it: a comparison the parse cut short before a verb
  // ("kot je bil oče", "je" read as a pronoun) is a clause.
  const std::size_t verb = comparison.find("PVD");
  if (verb != ParseText::npos && verb < comparison.pos() + comparison.group_length()) return false;
  if (pass.view.exists(words.last() + 1) && !pass.view.symbol(words.last() + 1)) return false;
  // The i-th word of the comparison, when the words run on from the comma.
  const auto word = [&](int i, const char* w) {
    return i < words.n() && words.tokens[at(i)] == f + 1 + i && pass.WordIs(f + 1 + i, w);
  };
  if (!word(0, "kot") && !word(0, "kakor")) return false;
  if (!ExampleAfterKot(word))
    pass.Record(ErrorKind::morda_odvecna_vejica_pri_kot, 4, f, 1, ErrorChangeType::remove);
  return true;
}

// Letter 't' at node[6] with ';': a comma before an ellipsis (kind 100).
void CommaBeforeEllipsis(const ParsePass& pass, const ParseNode& node) {
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  const int f = refs.first();
  const int comma = pass.WordIs(f, "!,") ? f : f > 0 && pass.WordIs(f - 1, "!,") ? f - 1 : -1;
  if (comma >= 0) {
    pass.Record(ErrorKind::najbrz_odvecna_vejica_pred_tripicjem, 4, comma, 1,
                ErrorChangeType::remove);
  }
}

// Whether the comma at `comma` opens a short stretch that another comma closes before the
// sentence ends: a word or clause inserted after the conjunction ("in, žal, ni odnehal", "a,
// kot vemo, ni odnehal") takes commas on both sides.
bool OpensInsertion(const ParsePass& pass, int comma) {
  constexpr int longest = 6;  // words of an inserted stretch looked at
  for (int t = comma + 1; t <= comma + longest + 1 && pass.view.exists(t); ++t) {
    if (pass.WordIs(t, "!,")) return true;
    for (const char* end : {"!.", "!!", "!?", "!;", "!:"}) {
      if (pass.WordIs(t, end)) return false;
    }
  }
  return false;
}

// Letters "zv" with ';': a comma right after a coordinating conjunction (kind 116).
void CommaAfterConjunction(const ParsePass& pass, const ParseNode& node) {
  const SegmentTokens w(pass);
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  const int f = refs.first();
  const bool in_sicer = w.run(f - 2, {"in", "sicer"});
  if (pass.analysis.at(11) != 'A' && !in_sicer) return;
  // The comma must follow the conjunction itself, not a word the parse passed over after it.
  if (!in_sicer && !pass.Msd(f - 1).starts_with('V')) return;
  const int first = w.first();
  // "Ne, tega ne vem.": "ne" alone before the comma is the answer, no conjunction.
  if (f == first + 1 && w.any(first, {"tj.", "namre&ccaron;", "ne"})) return;
  if (f == first + 3 && w.run(f - 3, {"po", "drugi", "strani"})) return;
  if (f == first + 4 && w.run(f - 4, {"po", "drugi", "strani", "pa"})) return;
  if (OpensInsertion(pass, f)) return;
  // The inserted-clause rules have already said where this comma belongs.
  if (pass.HasError(f - 1, ErrorKind::najbrz_napacna_postavitev_vejice_pri_vmesnem_odvisniku_za_prirednim_veznikom) ||
      pass.HasError(f, ErrorKind::najbrz_odvecna_vejica_pri_vmesnem_odvisniku_za_prirednim_veznikom))
    return;
  pass.Record(ErrorKind::najbrz_odvecna_vejica_za_prirednim_veznikom, 3, f, 1,
              ErrorChangeType::remove);
}

// Words before a comma that may stand alone at the opening of a sentence.
constexpr Words parenthetical = {
    "dobro",    "preprosto", "edino",  "previdno",    "skratka",
    "mimogrede", "kakorkoli", "resni&ccaron;no", "prvi&ccaron;", "drugi&ccaron;",
    "tretji&ccaron;", "&ccaron;etrti&ccaron;", "peti&ccaron;", "prvo", "to&ccaron;neje",
    "napa&ccaron;no", "nasprotno", "trenutek", "kako", "najprej",
    "po&ccaron;asi", "odvisno", "ok", "hvala", "res",
    "prav", "zanimivo", "btw", "najbolje", "razumljivo",
    "narobe", "neverjetno", "evo"};
constexpr Words opening_after = {
    "da",      "kateri",  "katere",  "katera",          "katero",
    "katerih", "kar",     "kako",    "kak&scaron;ne",   "kakr&scaron;ne",
    "kakr&scaron;ni", "recimo", "zato", "meni", "prosim",
    "vklju&ccaron;no", "tako", "saj", "p.sh."};

// Whether the words around the opening comma f let it stand.
bool CommaMayStand(const ParsePass& pass, int f) {
  const SegmentTokens w(pass);
  const int first = w.first();
  const bool before = f > first;
  if (before && w.is(f - 1, "pravi")) return true;
  for (const char* mark : {"!&laquo;", "!&quot;", "!,"}) {
    if (pass.view.exists(f + 1) && pass.WordIs(f + 1, mark)) return true;
  }
  if (w.any(f + 1, opening_after) || w.is(f + 1, "kot")) return true;
  if (w.is(f + 1, "ni") && w.is(f + 2, "kaj")) return true;
  if (w.is(f + 1, "s") && w.is(f + 2, "tem")) return true;
  if (w.is(f + 1, "p&euml;r") && w.is(f + 2, "shembull")) return true;
  if (w.run(first, {"kar", "se"})) return true;
  if (before) {
    if (w.any(f - 1, parenthetical)) return true;
    if (w.is(f - 1, "vse") && !w.is(f - 2, "na")) return true;
    if (w.is(f - 1, "&zcaron;al") && !w.is(f - 2, "a")) return true;
  }
  static constexpr const char* pairs[][2] = {
      {"a", "res"},           {"brez", "skrbi"},     {"za", "primerjavo"},
      {"kot", "prvo"},        {"kot", "zanimivost"}, {"konec", "koncev"},
      {"moje", "so&zcaron;alje"}, {"na", "primer"},  {"&scaron;e", "ve&ccaron;"},
      {"in", "nasprotno"},    {"in", "res"},         {"in", "kon&ccaron;no"},
      {"ali", "druga&ccaron;e"}, {"tako", "res"},    {"kot", "omenjeno"}};
  for (const auto& p : pairs) {
    if (w.run(f - 2, {p[0], p[1]})) return true;
  }
  return w.run(f - 3, {"z", "drugimi", "besedami"}) || w.run(f - 3, {"z", "eno", "besedo"});
}

// Whether the comma f opens an inserted phrase rather than leading to the predicate: an
// adjective or participle phrase, or a relative clause, right after it ("Fant, oblečen v
// modro jakno, ...", "Moj brat, ki je odšel, ...").
bool OpensInsertedPhrase(const ParsePass& pass, const ParseNode& node, int f) {
  const ParseText& s = pass.analysis;
  std::size_t next = NextSibling(s, node.pos());
  // An adverbial or predicate slot is told by the phrase it holds.
  if (next != ParseText::npos && ParseNode(s, next).label_is("PDO")) {
    std::size_t k = next + 5;
    while (k < s.size() && s.at(k) != ':' && s.at(k) != ';' && s.at(k) != '(') ++k;
    next = s.at(k) == ':' && s.at(k + 1) == '(' ? k + 1 : ParseText::npos;
  }
  if (next != ParseText::npos) {
    const ParseNode phrase(s, next);
    for (const char* label : {"IGP", "IGR", "PRV", "PFR"}) {
      if (phrase.label_is(label)) return true;
    }
  }
  const SegmentTokens w(pass);
  const int t = f + 1;
  if (!w.inside(t) || pass.view.symbol(t) || pass.view.reading_count(t) < 1) return false;
  return w.is(t, "ki") || pass.Msd(t).starts_with('P');
}

// Whether the subject group at `subject` ("OSB") holds a lexicon reference to the MSD of a
// verbal noun's reading "Vnea-d".
bool SubjectHasVerbalReading(const ParsePass& pass, std::size_t subject) {
  PrZbirka0* c = pass.checker.collection;
  if (c == nullptr || subject < 2) return false;
  const unsigned code = c->MsdCode("Vnea-d-------------");
  if (code == 0) return false;
  char hex[16];
  std::snprintf(hex, sizeof hex, "<%x>", code);
  const ParseNode group(pass.analysis, subject - 2);
  const std::string_view text = pass.analysis.view().substr(group.pos(), group.group_length());
  return text.find(hex) != std::string_view::npos;
}

// Type 'y': a comma after the subject (89) or the adverbial (74) that opens the sentence.
void OpeningComma(const ParsePass& pass, const ParseNode& node) {
  const ParseText& s = pass.analysis;
  const SegmentTokens w(pass);
  const PrPravopisnik1& c = pass.checker;
  const References refs = pass.RefsOf(node);
  if (refs.empty()) return;
  const int f = refs.first();
  const std::size_t close = s.find(")", node.pos());
  if (close == ParseText::npos || s.has_at(close + 1, ",(-PDOn:(-IGR")) return;

  bool subject = false, prepositional = false;
  if (s.at(29) == '(') {
    if (s.has_at(31, "OSB")) {
      subject = s.has_at(31, "OSB:(-SFR:(-DSF:(-PFR:(-DPF:(-IGP");
    } else if (s.has_at(31, "PR2") || s.has_at(31, "PR3")) {
      const D* tagged = pass.block.tagged;
      const int t = f - 1;
      if (tagged != nullptr && t >= 0 && t < tagged->token_count &&
          tagged->token(D::token_reading_count)[at(t)] > 0) {
        const int r = tagged->token(D::token_first_reading)[at(t)];
        if (r >= 0 && r < tagged->reading_count &&
            MsdView(c.MsdOf(tagged->readings()[at(r)])).letter(19) == 'x') {
          return;
        }
      }
      prepositional = true;
    }
  }
  if (f == w.end() - 1 && s.find("(-KOM") == ParseText::npos) {
    const std::size_t list = s.find("(-PLO:(-ODVr");
    const std::size_t wl = s.find("(-LOCwl");
    if (list == ParseText::npos || list >= node.pos() || (wl != ParseText::npos && wl < node.pos()))
      return;
  }
  if (s.has_at(close, "),(-PDO") && !subject && !prepositional) {
    const std::size_t first_pdo = s.find("PDO");
    if (first_pdo != ParseText::npos && s.at(first_pdo + 3) == s.at(close + 7) &&
        !w.is(w.first(), "kljub") && !w.any(f + 1, {"lahko", "&scaron;e"})) {
      return;
    }
  }
  const int g = pass.segment();
  bool position = g == c.sentenceFirstSegment || s.has_at(12, "di");
  if (!position && g == c.sentenceFirstSegment + 1) {
    const char* opening = pass.SegmentAnalysis(c.sentenceFirstSegment);
    const ParseText o(opening);
    position = o.has_at(0, "*(-POV:(-STC:(-OSB") && o.find("LOCkd") != ParseText::npos;
  }
  if (!position || CommaMayStand(pass, f) || OpensInsertedPhrase(pass, node, f)) return;

  const std::size_t osb = s.find("OSB", 1);
  const std::size_t pdo = s.find("PDO", 1);
  if (osb == ParseText::npos || osb > node.pos() || (pdo != ParseText::npos && pdo < node.pos())) {
    pass.Record(ErrorKind::morda_odvecna_vejica_za_prislovnim_dolocilom, 4, f, refs.n(),
                ErrorChangeType::remove);
    return;
  }
  if (node.find("(0POD") != ParseText::npos || SubjectHasVerbalReading(pass, osb) ||
      node.find("(-LOCwv:[])") != ParseText::npos) {
    return;
  }
  pass.Record(ErrorKind::morda_odvecna_vejica_za_osebkom, 3, f, refs.n(), ErrorChangeType::remove);
}

}  // namespace

NodeOutcome PunctuationCommas::CheckNode(ParsePass& pass, const ParseNode& node) const {
  const char type = node[5];
  if ((type == 'w' || type == 'i') && node[6] == 'v') {
    Apposition(pass, node);
  } else if (type == 't') {
    CommaBeforeKot(pass, node);
  } else if (type == 'q' && node[6] == 'v') {
    CommaBeforeComparison(pass, node);
  } else if (node[6] == 't' && node[7] == ';') {
    CommaBeforeEllipsis(pass, node);
  } else if (node.has(5, "zv") && node[7] == ';') {
    CommaAfterConjunction(pass, node);
  } else if (type == 'y') {
    OpeningComma(pass, node);
  } else if (!(type == 'v' && CommaBeforeVerblessComparison(pass, node)) &&
             !(node.has(5, "zv") && (CommaBeforeClosingAdverbial(pass, node) ||
                                      CommaBeforeLastListMember(pass, node)))) {
    return NodeOutcome::passed;
  }
  return NodeOutcome::handled;
}
