#include "tools/fused_forms/fused_form_table.hpp"

#include <algorithm>
#include <istream>
#include <ostream>
#include <stdexcept>

#include "engine/lexicon/collection/collection.hpp"
#include "vantil/charset.hpp"
#include "vantil/sgml.hpp"

namespace fused_forms {
namespace {

// A split hands the tagger at most this many variants of one form.
constexpr std::size_t kMostRowsPerForm = 12;
constexpr std::size_t kMsdLength = 19;

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const auto tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return cells;
    start = tab + 1;
  }
}

bool ValidPattern(const std::string& p) {
  return !p.empty() && p.size() <= kMsdLength && std::all_of(p.begin(), p.end(), [](char c) {
    return c == '-' || c == '?' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

std::vector<std::string> Matching(const part_source& part, const msd_lookup& lookup) {
  std::vector<std::string> out;
  for (const auto& msd : lookup(part.text)) {
    if (PatternMatches(part.pattern, msd) && std::find(out.begin(), out.end(), msd) == out.end())
      out.push_back(msd);
  }
  return out;
}

}  // namespace

std::string ToEntity(std::string_view utf8) {
  vantil::charset_encoder<char, char16_t> to_utf16(vantil::charset_id::utf8);
  const std::u16string units = to_utf16.convert(utf8.data(), utf8.size());
  std::string out;
  vantil::utf16_to_sgml_append(out, units.data(), units.size());
  return out;
}

bool PatternMatches(std::string_view pattern, std::string_view msd) {
  if (pattern.size() > msd.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != msd[i]) return false;
  }
  return true;
}

std::string BoundMsd(std::string msd) {
  if (msd.size() != kMsdLength || msd[0] != 'Z')
    throw std::runtime_error("not a pronoun MSD: " + msd);
  msd[8] = 'z';
  msd[10] = 'r';
  msd[17] = '-';
  return msd;
}

std::vector<form_source> ReadSource(std::istream& in, const std::string& name) {
  std::vector<form_source> forms;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      throw std::runtime_error(name + ":" + std::to_string(number) + ": " + why);
    };
    const auto c = Cells(line);
    if (c.size() != 7 && c.size() != 8)
      fail("expected 7 or 8 tab-separated cells, found " + std::to_string(c.size()));
    form_source f;
    f.line = number;
    f.form = ToEntity(c[0]);
    if (c[1] == "0" || c[1] == "-1" || c[1] == "-2" || c[1] == "-3") {
      f.kind = std::stoi(c[1]);
    } else {
      fail("class must be 0, -1, -2 or -3: " + c[1]);
    }
    for (int p = 0; p < 2; ++p) {
      const std::string& text = c[static_cast<std::size_t>(2 + 2 * p)];
      const std::string& pattern = c[static_cast<std::size_t>(3 + 2 * p)];
      if (text.empty()) fail("a part without text");
      if (!ValidPattern(pattern)) fail("not an MSD pattern: " + pattern);
      f.parts[p] = {ToEntity(text), pattern};
    }
    if (c[6] == "bound") {
      f.whole = whole_msd::bound;
      if (f.parts[1].pattern[0] != 'Z') fail("a bound form needs a pronoun as its second part");
    } else if (c[6] == "first") {
      f.whole = whole_msd::first;
    } else if (c[6] == "second") {
      f.whole = whole_msd::second;
    } else {
      fail("whole must be bound, first or second: " + c[6]);
    }
    if (f.form.empty()) fail("a line without a form");
    if (c.size() == 8) f.accented = ToEntity(c[7]);
    forms.push_back(std::move(f));
  }
  return forms;
}

std::vector<table_row> DeriveRows(const std::vector<form_source>& forms, const msd_lookup& lookup) {
  std::vector<table_row> rows;
  for (const auto& f : forms) {
    auto fail = [&](const std::string& why) {
      throw std::runtime_error("line " + std::to_string(f.line) + " (" + f.form + "): " + why);
    };
    const auto first = Matching(f.parts[0], lookup);
    const auto second = Matching(f.parts[1], lookup);
    for (int p = 0; p < 2; ++p) {
      if ((p == 0 ? first : second).empty()) {
        fail("the lexicon has no reading of " + f.parts[p].text + " matching " +
             f.parts[p].pattern);
      }
    }
    if (first.size() * second.size() > kMostRowsPerForm) fail("more rows than a split can take");
    for (const auto& a : first) {
      for (const auto& b : second) {
        table_row r;
        r.form = f.form;
        r.lemma = f.form;
        r.msd = f.whole == whole_msd::bound ? BoundMsd(b) : f.whole == whole_msd::first ? a : b;
        r.accented = f.accented;
        r.kind = f.kind;
        r.parts = {f.parts[0].text, f.parts[1].text};
        r.part_msds = {a, b};
        rows.push_back(std::move(r));
      }
    }
  }
  return rows;
}

void WriteTable(std::ostream& out, const std::vector<table_row>& rows) {
  out << "# Fused forms: form, lemma, MSD, accented spelling, class (0 regular, -1 written "
         "together\n"
         "# but apart in the standard, -2 non-standard, -3 stands for a phrase), four parts and "
         "their\n"
         "# four MSDs; an empty cell is no value. Part MSDs follow the MSD layout of the "
         "collection.\n"
         "# Generated by tools/fused_forms from data/lexicon/fused_form_parts.txt and the compiled "
         "core\n"
         "# data; do not edit. Regenerate (Release build):\n"
         "#   cmake --build build/<rel> --target veskal_data_core veskal-fused-forms\n"
         "#   build/<rel>/tools/fused_forms/veskal-fused-forms build/<rel>/data/core/PRSLSL.MPZ "
         "\\\n"
         "#       data/lexicon/fused_form_parts.txt data/lexicon/fused_forms.tsv\n";
  for (const auto& r : rows) {
    out << r.form << '\t' << r.lemma << '\t' << r.msd << '\t' << r.accented << '\t' << r.kind;
    for (std::size_t i = 0; i < 4; ++i) out << '\t' << (i < r.parts.size() ? r.parts[i] : "");
    for (std::size_t i = 0; i < 4; ++i)
      out << '\t' << (i < r.part_msds.size() ? r.part_msds[i] : "");
    out << '\n';
  }
}

std::vector<std::string> CollectionMsds(PrZbirka0& collection, const std::string& entity_word) {
  constexpr int kCapacity = 400;
  std::vector<PrReading> found(kCapacity);
  const int n = collection.LookupWord(entity_word.c_str(), found.data(), kCapacity, 1, 0);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    std::string msd = collection.MsdString(found[static_cast<std::size_t>(i)].msd);
    if (std::find(out.begin(), out.end(), msd) == out.end()) out.push_back(std::move(msd));
  }
  return out;
}

}  // namespace fused_forms
