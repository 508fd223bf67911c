#include "tools/data_compiler/thesaurus_data.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "tools/data_compiler/text.hpp"

namespace data_compiler {
namespace {

constexpr std::size_t kMaxGroups = 4999;
constexpr std::size_t kMaxRuleBytes = 990000;

struct labelled {
  char category;
  char pos;  // part of speech of the lexicon's lemmas
};

labelled category_of(const std::string& label) {
  if (label == "(sam.)") return {'0', 'S'};
  if (label == "(prid.)") return {'3', 'P'};
  if (label == "(gl.)") return {'2', 'G'};
  if (label == "(prisl.)") return {'1', 'R'};
  return {'1', 0};
}

// A term without its register label ("afna (žargon)" is "afna").
std::string bare(const std::string& term) {
  const auto at = term.find(" (");
  return term.substr(0, at);
}

// Rules "form ending:lemma ending" of a lemma's one-word forms.
std::set<std::string> rules_of(const lemma_entry& l) {
  std::set<std::string> rules;
  const auto lemma = to_u32(l.lemma);
  for (const auto& f : l.forms) {
    if (f.form == l.lemma || f.form.find(' ') != std::string::npos) continue;
    const auto form = to_u32(f.form);
    std::size_t p = 0;
    while (p < lemma.size() && p < form.size() && lemma[p] == form[p]) ++p;
    if (p == 0) continue;  // another stem: no ending rule reaches it
    rules.insert(to_utf8(form.substr(p)) + ":" + to_utf8(lemma.substr(p)));
  }
  return rules;
}

}  // namespace

thesaurus_content thesaurus_from_mythes(const std::filesystem::path& dat, const lexicon& lex) {
  std::ifstream in(dat, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + dat.string());
  thesaurus_content out;
  std::string line;
  std::getline(in, line);  // the character set
  std::set<std::string> seen;
  std::vector<std::pair<std::string, char>> lemma_pos;  // per entry: headword, part of speech
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto head = split(latin2_to_utf8(line), '|');
    if (head.size() != 2) continue;
    const int count = std::atoi(head[1].c_str());
    lxt::writer::thesaurus_entry e;
    e.headword = head[0];
    char pos = 0;
    for (int k = 0; k < count && std::getline(in, line); ++k) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto fields = split(latin2_to_utf8(line), '|');
      if (fields.size() < 2) continue;
      const auto c = category_of(fields[0]);
      if (!pos) pos = c.pos;
      lxt::writer::thesaurus_meaning m;
      m.category = c.category;
      for (std::size_t f = 1; f < fields.size(); ++f) {
        if (!fields[f].empty()) m.terms.push_back(fields[f]);
      }
      if (m.terms.empty()) continue;
      m.headword = bare(m.terms.front());
      for (const auto& t : m.terms) {
        if (bare(t) != e.headword) {
          m.headword = bare(t);
          break;
        }
      }
      e.meanings.push_back(std::move(m));
    }
    if (e.meanings.empty() || !seen.insert(e.headword).second) continue;
    out.counts.meanings += e.meanings.size();
    lemma_pos.emplace_back(e.headword, pos);
    out.source.entries.push_back(std::move(e));
  }
  out.counts.headwords = out.source.entries.size();

  // Ending groups: headwords whose lemmas inflect alike share one group of rules.
  std::vector<std::string> signature(out.source.entries.size());
  std::vector<std::size_t> lemma_at(out.source.entries.size(), lexicon::npos);
  std::map<std::string, std::size_t> uses;
  for (std::size_t i = 0; i < lemma_pos.size(); ++i) {
    const auto& [word, pos] = lemma_pos[i];
    if (!pos) continue;
    const std::size_t l = lex.find_lemma(word, pos);
    if (l == lexicon::npos) continue;
    std::string sig;
    for (const auto& r : rules_of(lex.lemmas()[l])) sig += (sig.empty() ? "" : " ") + r;
    if (sig.empty()) continue;
    signature[i] = sig;
    lemma_at[i] = l;
    ++uses[sig];
  }
  std::vector<std::pair<std::size_t, std::string>> by_use;
  for (const auto& [sig, n] : uses) by_use.emplace_back(n, sig);
  std::stable_sort(by_use.begin(), by_use.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::map<std::string, int> group;
  std::string text;
  for (const auto& [n, sig] : by_use) {
    if (group.size() == kMaxGroups || text.size() + sig.size() + 1 > kMaxRuleBytes) break;
    if (!text.empty()) text += '/';
    text += sig;
    group[sig] = static_cast<int>(group.size()) + 1;
  }
  out.source.cross_references = text;
  out.counts.groups = group.size();
  for (const auto& [sig, g] : group) out.counts.rules += split(sig, ' ').size();
  for (std::size_t i = 0; i < out.source.entries.size(); ++i) {
    const auto it = group.find(signature[i]);
    if (it == group.end()) continue;
    auto& e = out.source.entries[i];
    e.group = it->second;
    ++out.counts.with_group;
    if (i % 7 != 0) continue;
    // A sample of inflected forms for the round trip.
    int taken = 0;
    for (const auto& f : lex.lemmas()[lemma_at[i]].forms) {
      if (f.form == e.headword || f.form.find(' ') != std::string::npos || taken == 2) continue;
      const auto lemma = to_u32(e.headword), form = to_u32(f.form);
      if (lemma.empty() || form.empty() || lemma[0] != form[0]) continue;
      out.inflected.emplace_back(f.form, e.headword);
      ++taken;
    }
  }
  return out;
}

}  // namespace data_compiler
