// Verb-form descriptors: for a segment left without an analysis, a short verb form at its
// start (participle with auxiliary, pronoun with auxiliary and participle, present-tense
// verb, noun or pronoun before one, a lone verb before a full stop) is written as
// "(GP" + six letters + ";" + the positions of its words, so that the orthography checker
// still finds the verb's person, number and gender. Only the first reading of a token counts.
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/analysis/core/analysis.hpp"
#include "engine/frame/text_data.hpp"
#include "engine/lexicon/collection/collection.hpp"

namespace {

using D = PrPodatkiBesedila;

// The first reading of a segment token in the output: its MSD string, or null without readings.
struct first_reading {
  const char* msd = nullptr;
  std::int32_t entry = 0;

  bool starts(std::string_view prefix) const {
    return msd != nullptr && std::string_view(msd).starts_with(prefix);
  }
  // Letter k, counted from 1.
  char letter(std::size_t k) const {
    return msd != nullptr && k >= 1 && k <= std::strlen(msd) ? msd[k - 1] : '\0';
  }
};

struct descriptor {
  int pattern = 0;
  std::string text;  // the template
  int aux = -1;      // token whose MSD is the auxiliary (patterns 1 to 3)
  int word = -1;     // participle (1 to 3) or present-tense verb (4 to 7)
};

char or_dash(char c) { return c == '\0' ? '-' : c; }

}  // namespace

int PrAnalizaSL::AddVerbFormDescriptors(int segment) {
  const int n = sentence_length;
  if (n < 2 || output == nullptr || collection == nullptr) return 0;

  std::array<first_reading, 3> m{};
  for (int i = 0; i < 3 && i < n; ++i) {
    const auto t = static_cast<std::size_t>(sentence_start + i);
    if (output->token(D::token_reading_count)[t] == 0) continue;
    const PrReading& r =
        output->readings()[static_cast<std::size_t>(output->token(D::token_first_reading)[t])];
    m[static_cast<std::size_t>(i)] = {collection->MsdString(r.msd), r.entry};
  }
  const auto last = static_cast<std::size_t>(sentence_start + n - 1);
  const bool ends_with_glued_stop = output->token(D::token_type)[last] != 0 &&
                                    output->token(D::token_length)[last] == 1 &&
                                    text[output->token(D::token_start)[last]] == '.';

  descriptor d;
  if (m[0].starts("Gpdr") && m[1].starts("Gvp")) {
    d = {1, "(GPSDT---;PP[0;1];OZ[])", 1, 0};
  } else if (m[1].starts("Gpdr") && m[0].starts("Gvp") && m[0].letter(9) == 'd') {
    d = {2, "(GPSDN---;PP[1;0];OZ[])", 0, 1};
  } else if (n > 2 && m[0].starts("Zo") && m[1].starts("Gvp") && m[2].starts("Gpdr")) {
    d = {3, "(GPSDT---;PP[2;1];OZ[0])", 1, 2};
  } else if ((m[0].starts("Simei") || m[0].starts("Sizei")) && m[1].starts("Gpps")) {
    d = {4, "(GPSDT---;PS[1];OS[0])", -1, 1};
  } else if (m[0].starts("Gpps")) {
    d = {5, "(GPSDT---;PP[0];OZ[])", -1, 0};
  } else if (m[0].starts("Zo") && m[1].starts("Gpps")) {
    d = {6, "(GPSDT---;PP[1];OZ[0])", -1, 1};
  } else if ((m[0].starts("Gvpspe--n") || m[0].starts("Gvpspm--n")) && ends_with_glued_stop) {
    d = {7, "(GPSDT---;PP[0];OZ[])", -1, 0};
  } else {
    return 0;
  }

  const std::int32_t imeti = shared_lemma_codes[7];
  const first_reading& word = m[static_cast<std::size_t>(d.word)];
  std::string& s = d.text;
  if (d.pattern <= 3) {
    const first_reading& aux = m[static_cast<std::size_t>(d.aux)];
    const char person = aux.letter(4);
    if (person != 's' && person != 'p') return 0;
    s[3] = person == 's' ? 'P' : 'R';
    if (std::string_view(word.msd).substr(7, 8) == "t------n" && word.entry != imeti) s[4] = 'N';
    if (aux.letter(9) == 'd') s[5] = 'N';
    s[6] = or_dash(aux.letter(5));
    s[7] = or_dash(word.letter(6));
    s[8] = or_dash(word.letter(7));
  } else {
    if (d.pattern != 7) {
      if (word.letter(15) == 'n' && word.entry != imeti) s[4] = 'N';
      if (word.letter(9) == 'd') s[5] = 'N';
    }
    s[6] = or_dash(word.letter(5));
    s[7] = or_dash(word.letter(6));
    if (d.pattern == 4) s[8] = or_dash(m[0].letter(3));
    if (d.pattern == 5) s[8] = or_dash(word.letter(7));
    if (d.pattern == 6) s[8] = or_dash(m[0].letter(4));
  }

  const int offset = output->AddString(s.c_str());
  segments[static_cast<std::size_t>(segment)].analysis = offset;
  return offset < 0 ? -1 : 0;
}
