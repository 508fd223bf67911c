#include "tools/ending_table/table_file.hpp"

#include "tools/data_compiler/text.hpp"

namespace ending_table {

namespace dc = data_compiler;

std::vector<ending_row> known_rows() {
  return {
      {"ska", "ski", "Pvomdi------------x", {}, 1, 0},
      {"skega", "ski", "Pvomer------------x", {}, 1, 0},
      {"ev", "ev", "Psomein-----------x", {"cev"}, 1, 0},
      {"ovala", "ovati", "Gpdr-mst------n---x", {}, 1, 0},
      {"sko", "sko", "Rno---------------x", {}, 1, 0},
  };
}

namespace {

// Whether row `general` gives the same lemma and MSD as row `special` for every word that
// `special` applies to (its ending is a tail of the other's, and so is its lemma ending).
bool covers(const ending_row& general, const ending_row& special) {
  if (general.msd != special.msd || !dc::ends_with(special.ending, general.ending)) return false;
  for (const auto& x : general.excluded) {
    if (dc::ends_with(special.ending, x) || dc::ends_with(x, special.ending)) return false;
  }
  const std::string head = special.ending.substr(0, special.ending.size() - general.ending.size());
  return special.lemma_ending == head + general.lemma_ending;
}

}  // namespace

std::vector<ending_row> table_rows(const std::vector<ending_row>& learnt) {
  auto rows = known_rows();
  const std::size_t known = rows.size();
  for (ending_row r : learnt) {
    bool repeated = false;
    for (std::size_t k = 0; k < known && !repeated; ++k) {
      // A known row gives the guess already; or a learnt row would give a known row's
      // guess a second time unless it leaves the known row's ending out (when it has room).
      if (covers(rows[k], r)) {
        repeated = true;
      } else if (covers(r, rows[k]) && r.excluded.size() < 5) {
        r.excluded.push_back(rows[k].ending);
      }
    }
    if (!repeated) rows.push_back(std::move(r));
  }
  return rows;
}

namespace {

bool guessable(char pos, const std::string& msd) {
  if (msd.size() < 2 || msd[0] != pos) return false;
  const char type = msd[1];
  switch (pos) {
    case 'S':
      return type == 'o';
    case 'P':
      return type == 'k' || type == 's' || type == 'v' || type == 'd';
    case 'G':
      return type == 'p';
    case 'R':
      return type == 'n' || type == 'r';
    default:
      return false;
  }
}

}  // namespace

std::vector<lemma_sample> guessable_lemmas(const dc::lexicon& lex) {
  std::vector<lemma_sample> out;
  for (const auto& l : lex.lemmas()) {
    if (dc::has_capital(l.lemma) || l.lemma.find_first_of(" -'.") != std::string::npos) continue;
    // Adverbs derived from the analyser's adjectives count as the analyser's words.
    lemma_sample s{l.lemma, {}, l.induced && l.source != "derived"};
    for (const auto& f : l.forms) {
      if (guessable(l.pos, f.msd) && !dc::has_capital(f.form) &&
          f.form.find_first_of(" -'.") == std::string::npos) {
        s.forms.emplace_back(f.form, f.msd);
      }
    }
    if (!s.forms.empty()) out.push_back(std::move(s));
  }
  return out;
}

void write_table(std::ostream& out, const std::vector<std::string>& header,
                 const std::vector<ending_row>& rows) {
  for (const auto& line : header) out << "# " << line << "\n";
  for (const auto& r : rows) {
    out << r.ending << "\t" << r.lemma_ending << "\t" << r.msd << "\t";
    for (std::size_t i = 0; i < r.excluded.size(); ++i) out << (i ? " " : "") << r.excluded[i];
    out << "\n";
  }
}

}  // namespace ending_table
