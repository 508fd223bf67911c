/*
 * Collects the places in a text where a writer can choose between variants, so that the choices
 * can be compared for consistency. For each block, Check first joins the parts of person names and
 * records them, then hands the same block to CollectVariants for spellings with "koli", masculine
 * nouns in -a, the person and address of verbs, and "rasel" or "rastel". Both read the block
 * through Tokens, which looks only at the first analysed reading of a token, and write to the
 * block's PrRazlikeBesedila. The codes of the "koli" pairs are shared by all checkers and are
 * resolved under a lock when a checker is constructed, before any block is checked.
 */
#include "engine/orthography/consistency/consistency.hpp"

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/frame/index.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/frame/text_differences.hpp"
#include "engine/lexicon/collection/collection.hpp"
#include "engine/orthography/checker/checker.hpp"
#include "engine/orthography/checker/checker_tables.hpp"
#include "vantil/strings.hpp"

namespace {

using D = PrPodatkiBesedila;

// The tokens of one block as the passes read them: each token by its first analysed reading.
class Tokens {
 public:
  // Holds only references and a pointer, so the collection, the text and both blocks must outlive
  // the object.
  Tokens(PrZbirka0& c, const char* text, const D& analysed, const D& tagged)
      : c_(c), text_(text), a_(analysed), tagged_(tagged) {}

  int count() const { return a_.token_count; }
  // The guard for first(), which indexes without a test of its own. It also rejects tokens outside
  // the block, so callers may ask about a position after the last token.
  bool has_readings(int t) const {
    if (t < 0 || t >= a_.token_count) return false;
    const int first = a_.token(D::token_first_reading)[at(t)];
    return a_.token(D::token_reading_count)[at(t)] > 0 && first >= 0 && first < a_.reading_count;
  }
  const PrReading& first(int t) const {
    return a_.readings()[at(a_.token(D::token_first_reading)[at(t)])];
  }
  // The first reading's MSD, 19 letters; all '-' without readings.
  std::string msd(int t) const {
    // The result has exactly 19 letters whatever the collection returns, as a shorter string is
    // padded and a longer one cut. The passes rely on this when they read s[18] without checking
    // the length.
    std::string s;
    if (has_readings(t)) {
      if (const char* m = c_.MsdString(first(t).msd & ~lxt::msd_switched_off)) s = m;
    }
    s.resize(19, '-');
    return s;
  }
  // Tokens the first reading covers; 1 without readings.
  int covered(int t) const { return has_readings(t) && first(t).span > 1 ? first(t).span : 1; }
  std::string lemma(int t) const {
    const char* l = has_readings(t) ? c_.LemmaOf(first(t).entry, nullptr, 0, 0) : nullptr;
    return l ? l : "";
  }
  // The token must lie in the block; unlike msd() and lemma(), this does not test it.
  std::string_view word(int t) const {
    return {text_ + a_.token(D::token_start)[at(t)], at(a_.token(D::token_length)[at(t)])};
  }
  // The form of the token's related lemma with MSD `msd`; null when there is none.
  const char* related_form(int t, const std::string& msd) const {
    // The related lemma is sought among the tagged readings of the same token, with the first
    // analysed reading as the starting point. If no paired lemma turns up there, the token's own
    // lemma is used.
    const std::int32_t lemma = FindRelatedLemma(c_, a_, tagged_, t, 0);
    return lemma != 0 ? c_.LemmaForm(lemma, msd.c_str(), nullptr, 0) : nullptr;
  }

  PrZbirka0& collection() const { return c_; }
  const char* text() const { return text_; }
  const D& data() const { return a_; }

 private:
  PrZbirka0& c_;
  const char* text_;
  const D& a_;
  const D& tagged_;
};

bool single_name_part(const std::string& s) { return s[0] == 'S' && s[1] == 'i' && s[3] == 'e'; }

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

bool ends_with_any(const Tokens& w, int t, std::initializer_list<const char*> suffixes) {
  for (const char* s : suffixes) {
    if (EndsWithNoCase(t, s, w.text(), w.data())) return true;
  }
  return false;
}

// The token's text in small letters.
std::string lowered(const Tokens& w, int t) {
  // The change is made in place in a buffer that ends in a null byte. The size is then set from
  // that terminator, because code that inserts and erases by size() would otherwise count leftover
  // bytes.
  std::string copy(w.word(t));
  LowercaseEntityWord(copy.data());
  copy.resize(std::strlen(copy.c_str()));
  return copy;
}

// The lists with and without "t" match entry by entry: each form in one is the form in the other
// with a "t" after "ras". Verb participles need five endings; the adjective lists add the declined
// forms.
const std::initializer_list<const char*> participles_without_t = {"rasel", "rasla", "rasle",
                                                                  "rasli", "raslo"};
const std::initializer_list<const char*> participles_with_t = {"rastel", "rastla", "rastle",
                                                               "rastli", "rastlo"};
const std::initializer_list<const char*> adjectives_without_t = {
    "rasel",   "rasla",  "rasle",  "rasli",   "raslega", "raslem",
    "raslemu", "raslih", "raslim", "raslima", "raslimi", "raslo"};
const std::initializer_list<const char*> adjectives_with_t = {
    "rastel",   "rastla",  "rastle",  "rastli",   "rastlega", "rastlem",
    "rastlemu", "rastlih", "rastlim", "rastlima", "rastlimi", "rastlo"};

}  // namespace

PrStageResult PrUsklajevalnik0::CheckBatch(std::int32_t count, const std::uint32_t* paragraphs,
                                           const char* const* texts,
                                           PrPodatkiBesedila* const* analysed,
                                           PrRazlikeBesedila* const* differences,
                                           PrPodatkiBesedila* const* tagged) {
  vantil::progress<unsigned long>* progress =
      collection != nullptr ? collection->progress() : nullptr;
  // The progress object is set on the collection again before each block. Arguments missing from
  // the batch become 0 or null, and Check returns without recording when a block it needs is null.
  return run_stage_batch(progress, count, stage_result::checker_cancelled, [&](std::size_t i) {
    if (collection != nullptr) collection->SetProgress(progress);
    return Check(batch_arg<std::uint32_t>(paragraphs, i, 0),
                 batch_arg<const char*>(texts, i, nullptr),
                 batch_arg<PrPodatkiBesedila*>(analysed, i, nullptr),
                 batch_arg<PrRazlikeBesedila*>(differences, i, nullptr),
                 batch_arg<PrPodatkiBesedila*>(tagged, i, nullptr));
  });
}

PrUsklajevalnikSL::SharedPairs& PrUsklajevalnikSL::Shared() {
  // One table serves all checkers of the process. The language initialises local statics once even
  // when several threads arrive together, so the spellings are in place before any caller sees the
  // table.
  static SharedPairs shared;
  // The checker's table of the two spellings; the codes come with the first checker.
  [[maybe_unused]] static const bool laid_out = [] {
    // Runs over all 16 pairs, so the table of compounds must have at least as many entries. A null
    // spelling in it marks the end of the pairs in use.
    for (std::size_t i = 0; i < shared.pairs.size(); ++i) {
      shared.pairs[i].together = orthography_tables::koli_compounds[i].first;
      shared.pairs[i].apart = orthography_tables::koli_compounds[i].second;
    }
    return true;
  }();
  return shared;
}

const std::array<KoliPair, 16>& PrUsklajevalnikSL::KoliPairs() { return Shared().pairs; }

void PrUsklajevalnikSL::InitLexemePairs(PrZbirka0& c, unsigned generation) {
  SharedPairs& s = Shared();
  // Generation 0 is never taken as already resolved, so it looks the codes up each time. Any other
  // generation does so only when it differs from the last one stored.
  std::lock_guard lock(s.mutex);
  // Once per collection load: checkers of other slots may be reading the codes.
  if (generation != 0 && s.resolvedFor == generation) return;
  auto entry_of = [&c](const char* pattern) {
    std::int32_t entry = 0;
    std::int32_t msd = 0;
    // A spelling that is null or not in the lexicon gets code 0, which CollectVariants never
    // matches.
    return pattern != nullptr && c.FindEntry(pattern, &entry, &msd) >= 0 ? entry : 0;
  };
  for (KoliPair& p : s.pairs) {
    if (p.together == nullptr) break;
    p.togetherEntry = entry_of(p.together);
    p.apartEntry = entry_of(p.apart);
  }
  // Stored last and still under the lock, so a second checker that finds its generation here also
  // finds all codes filled in.
  s.resolvedFor = generation;
}

PrUsklajevalnikSL::PrUsklajevalnikSL(PrZbirka0* c, unsigned generation) : PrUsklajevalnik0(c) {
  if (c != nullptr) InitLexemePairs(*c, generation);
}

bool PrUsklajevalnikSL::IsHyphenOrInterjection(const PrPodatkiBesedila& data, const char* text,
                                               int token) const {
  if (collection == nullptr || text == nullptr) return false;
  const Tokens w(*collection, text, data, data);
  // This test also guards the index into the block's arrays on the next line. A hyphen without
  // readings is therefore not recognised.
  if (!w.has_readings(token)) return false;
  // The text "-" counts only on a token whose type is not 0; otherwise the MSD has to begin with
  // "Ie".
  if (data.token(D::token_type)[at(token)] != 0 && w.word(token) == "-") return true;
  const std::string s = w.msd(token);
  return s[0] == 'I' && s[1] == 'e';
}

bool EndsWithNoCase(int token, const char* suffix, const char* text,
                    const PrPodatkiBesedila& data) {
  if (token < 0 || token >= data.token_count || text == nullptr) return false;
  const std::size_t n = std::strlen(suffix);
  const int length = data.token(D::token_length)[at(token)];
  // A token shorter than the suffix is turned away, since the comparison would start before the
  // token.
  if (length < 0 || at(length) < n) return false;
  const char* end = text + data.token(D::token_start)[at(token)] + length;
  return vantil::strnicmp_ascii(end - n, suffix, n) == 0;
}

// Decides whether the noun with MSD `m` can follow the name with MSD `s`. After 'm' in s[2] both
// must agree in letter 4. After 'z' there are two ways: `m` has 'z' and agrees in letter 4, or `m`
// has 'm' with 'i' in letter 4, whatever s[4] is. Both strings need at least five letters.
bool SameMasculineNounForm(const char* m, const char* s) {
  if (m[0] != 'S' || m[1] != 'm' || m[3] != 'e') return false;
  if (s[2] == 'm') return m[2] == 'm' && m[4] == s[4];
  if (s[2] == 'z') return (m[2] == 'm' && m[4] == 'i') || (m[2] == 'z' && m[4] == s[4]);
  return false;
}

int PrUsklajevalnikSL::Check(std::uint32_t paragraph, const char* text, PrPodatkiBesedila* analysed,
                             PrRazlikeBesedila* differences, PrPodatkiBesedila* tagged) {
  if (collection == nullptr || text == nullptr || analysed == nullptr || differences == nullptr)
    return 0;
  // Without a tagged block the analysed one takes its place, so related lemmas are then sought
  // among the analysed readings only.
  const Tokens w(*collection, text, *analysed, tagged != nullptr ? *tagged : *analysed);
  const int n = w.count();
  for (int i = 0; i < n;) {
    const std::string s = w.msd(i);
    if (!w.has_readings(i) || s[0] != 'S' || (s[1] != 'i' && s[1] != 'm')) {
      ++i;
      continue;
    }
    if (single_name_part(s)) {
      std::string name = w.lemma(i);
      // `p` is always the first token after the parts accepted so far, and moves only when a
      // further part fits.
      int p = i + w.covered(i);
      // The next part, after a hyphen when there is one: q and its separator.
      auto after = [&](int from, const char*& separator) {
        // A hyphen is passed over for a trial only. With one-token parts at 0 and 2 and a hyphen
        // at 1, p is 1 and q is 2; if the second part fits, p becomes 3, otherwise it stays 1 and
        // the hyphen is not swallowed.
        const bool hyphen = from < n && IsHyphenOrInterjection(*analysed, text, from);
        separator = hyphen ? "-" : " ";
        return hyphen ? from + 1 : from;
      };
      const char* separator = " ";
      int q = after(p, separator);
      if (q < n && w.has_readings(q)) {
        const std::string second = w.msd(q);
        // The second part has to agree with the first in letters 2 and 4 of the MSD, so two names
        // that merely stand side by side in different forms are not joined.
        if (single_name_part(second) && second[2] == s[2] && second[4] == s[4]) {
          name += separator + w.lemma(q);
          p = q + w.covered(q);
        }
      }
      bool surname = false;
      // The surname must follow directly, with no hyphen before it. Only the part after it, a
      // second surname, may be joined by one.
      if (p < n && w.has_readings(p) && SameMasculineNounForm(w.msd(p).c_str(), s.c_str())) {
        name += " " + w.lemma(p);
        p += w.covered(p);
        surname = true;
        q = after(p, separator);
        if (q < n && w.has_readings(q) && SameMasculineNounForm(w.msd(q).c_str(), s.c_str())) {
          name += separator + w.lemma(q);
          p = q + w.covered(q);
        }
      }
      // A joined name is recorded only with a surname. Without one the parts gathered so far are
      // dropped, the first token is recorded alone below, and the next part gets its own turn in
      // the loop.
      if (surname && p > i) {
        differences->Add(paragraph, variant_kind::person_name, i, p - i, name.c_str());
        i = p;
        continue;
      }
    }
    differences->Add(paragraph, variant_kind::person_name, i, w.covered(i), w.lemma(i).c_str());
    // covered() is at least 1, so the loop always advances.
    i += w.covered(i);
  }
  return CollectVariants(paragraph, text, analysed, differences, tagged);
}

int PrUsklajevalnikSL::CollectVariants(std::uint32_t paragraph, const char* text,
                                       PrPodatkiBesedila* analysed, PrRazlikeBesedila* differences,
                                       PrPodatkiBesedila* tagged) {
  if (collection == nullptr || text == nullptr || analysed == nullptr || differences == nullptr)
    return 0;
  PrZbirka0& c = *collection;
  const Tokens w(c, text, *analysed, tagged != nullptr ? *tagged : *analysed);
  // A null `form` records the variant without offering another spelling, as the person of a verb
  // does. Where the form comes from a local string, that string lives only to the end of the
  // current token.
  auto add = [&](int kind, int j, int count, const char* form) {
    differences->Add(paragraph, kind, j, count, form);
  };

  for (int j = 0; j < w.count(); ++j) {
    if (!w.has_readings(j)) continue;
    const PrReading& r = w.first(j);
    const std::string s = w.msd(j);
    const int covered = w.covered(j);

    // A word with "koli": the other spelling in the same form.
    for (const KoliPair& p : KoliPairs()) {
      // Unresolved pairs hold code 0, which no reading matches.
      if (p.together == nullptr || r.entry == 0) break;
      // The other spelling is asked for in the MSD of the token at hand, so a declined form is
      // answered with the same declined form. The first pair that matches ends the search.
      if (r.entry == p.togetherEntry) {
        add(variant_kind::koli_together, j, covered,
            c.LemmaForm(c.LemmaCode(p.apartEntry), s.c_str(), nullptr, 0));
        break;
      }
      if (r.entry == p.apartEntry) {
        add(variant_kind::koli_apart, j, covered,
            c.LemmaForm(c.LemmaCode(p.togetherEntry), s.c_str(), nullptr, 0));
        break;
      }
    }

    // A masculine noun in -a declined with or without the a-pattern mark. Here and below the
    // lemma is looked up only for a token that passes the cheaper tests.
    if (s[0] == 'S' && s[1] != 'x' && s[2] == 'm' && !(s[3] == 'm' && s[4] == 't') &&
        !(s[3] == 'e' && s[4] == 'i') && covered == 1 && w.lemma(j).ends_with('a')) {
      // Only the last of the 19 MSD letters differs between the two patterns. Switching it and
      // asking for the form of the related lemma gives the other declension; any other letter
      // there records nothing.
      std::string other = s;
      if (s[18] == '-') {
        other[18] = 'a';
        add(variant_kind::feminine_a, j, 1, w.related_form(j, other));
      } else if (s[18] == 'a') {
        other[18] = '-';
        add(variant_kind::masculine_a, j, 1, w.related_form(j, other));
      }
    }

    // Verbs: the person, and polite or familiar address.
    if (s[0] == 'G' && (s[2] == 'v' || s[2] == 'p')) {
      // Letter 4 gives the person, with 'd' and 'v' both counted as second. This record comes in
      // addition to the address record below, so one verb can add two entries.
      switch (s[4]) {
        case 'p':
          add(variant_kind::first_person, j, covered, nullptr);
          break;
        case 'd':
        case 'v':
          add(variant_kind::second_person, j, covered, nullptr);
          break;
        case 't':
          add(variant_kind::third_person, j, covered, nullptr);
          break;
        default:
          break;
      }
      std::string other = s;
      // Here 'v' in letter 4 and the pair "dm" both ask for the form with "de", while "de" asks
      // for the one with "dm". A second person 'd' with another letter 5 gets no address record.
      if (s[4] == 'v') {
        other[4] = 'd';
        other[5] = 'e';
        add(variant_kind::formal, j, covered, w.related_form(j, other));
      } else if (s[4] == 'd' && s[5] == 'm') {
        other[5] = 'e';
        add(variant_kind::formal, j, covered, w.related_form(j, other));
      } else if (s[4] == 'd' && s[5] == 'e') {
        other[5] = 'm';
        add(variant_kind::informal, j, covered, w.related_form(j, other));
      }
    }

    // "rasel" or "rastel": the participle of "rasti" and its compounds, as a verb form or
    // as an adjective. The other spelling is made from the token's own text.
    const bool participle = s[0] == 'G' && s[2] == 'd';
    const bool adjective = s[0] == 'P' && (s[1] == 'd' || s[1] == 'k' || s[1] == 'l');
    // The lemma is searched and not compared as a whole, so compounds of "rasti" pass too. The
    // lookup comes last, after the cheap tests on the MSD.
    if ((participle || adjective) && contains(w.lemma(j), "rasti")) {
      std::string word = lowered(w, j);
      const std::size_t ras = word.rfind("ras");
      // The lemma may contain "rasti" while the token's own text has no "ras"; there is then no
      // place to insert or remove the "t".
      if (ras == std::string::npos) continue;
      // A participle ends in one of five-letter forms, so its place is counted from the end:
      // "odrasla" has 7 letters and gets the "t" at 5, giving "odrastla". Adjective endings differ
      // in length, so their place is counted from the last "ras".
      if (ends_with_any(w, j, participle ? participles_without_t : adjectives_without_t)) {
        // "rasel" -> "rastel", "raslega" -> "rastlega": a "t" after the last "ras".
        word.insert(participle ? word.size() - 2 : ras + 3, "t");
        add(variant_kind::rasel, j, covered, word.c_str());
      } else if (ends_with_any(w, j, participle ? participles_with_t : adjectives_with_t)) {
        // "rastel" -> "rasel": the "t" of the last "rast".
        word.erase(participle ? word.size() - 3 : ras + 3, 1);
        add(variant_kind::rastel, j, covered, word.c_str());
      }
    }
  }
  return 0;
}
