#include "tools/ending_table/ending_rules.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "tools/data_compiler/text.hpp"

namespace ending_table {

namespace {

using text = std::u32string;
namespace dc = data_compiler;

constexpr std::size_t none = static_cast<std::size_t>(-1);

// How a form becomes its lemma, independent of the ending it is read at: drop `strip`
// letters and append `add`.
struct rule {
  std::size_t strip = 0;
  text add;
  std::string msd;
  bool operator<(const rule& o) const {
    return std::tie(strip, add, msd) < std::tie(o.strip, o.add, o.msd);
  }
};

struct node {
  text ending;
  std::size_t parent = none;
  std::size_t lemmas = 0, last_lemma = none, words = 0;
  std::unordered_map<std::size_t, std::size_t> fits;  // rule -> words with it
  std::vector<std::size_t> children;                  // learnt nodes one letter longer
  std::vector<std::size_t> guessed;                   // rules, sorted
  bool guesses(std::size_t r) const {
    return std::binary_search(guessed.begin(), guessed.end(), r);
  }
};

class learner {
 public:
  learner(const std::vector<lemma_sample>& lemmas, const derive_settings& s) : s_(s) {
    count_lemmas(lemmas);
    count_words(lemmas);
    for (auto& n : nodes_) {
      if (!learnt(n)) continue;
      for (const auto& [r, fit] : n.fits) {
        if (static_cast<double>(fit) >= s_.threshold * static_cast<double>(n.words))
          n.guessed.push_back(r);
      }
      std::sort(n.guessed.begin(), n.guessed.end());
    }
  }

  std::vector<ending_row> rows() {
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      const node& n = nodes_[i];
      if (!learnt(n)) continue;
      for (const std::size_t r : n.guessed) {
        if ((n.parent == none || !nodes_[n.parent].guesses(r)) && !accepted_above(i, r))
          write(i, r);
      }
    }
    std::stable_sort(rows_.begin(), rows_.end(), [](const ending_row& a, const ending_row& b) {
      if (a.share != b.share) return a.share > b.share;
      if (a.words != b.words) return a.words > b.words;
      return std::tie(a.ending, a.msd, a.lemma_ending) < std::tie(b.ending, b.msd, b.lemma_ending);
    });
    return std::move(rows_);
  }

 private:
  bool learnt(const node& n) const { return n.lemmas >= s_.min_lemmas; }

  std::size_t longest(const text& form) const { return std::min(s_.max_ending, form.size() - 1); }

  // Every ending of every form, with the number of lemmas that have it.
  void count_lemmas(const std::vector<lemma_sample>& lemmas) {
    for (std::size_t id = 0; id < lemmas.size(); ++id) {
      std::set<text> forms;
      for (const auto& f : lemmas[id].forms) forms.insert(dc::to_u32(f.first));
      for (const text& form : forms) {
        std::size_t parent = none;
        for (std::size_t length = 1; length <= longest(form); ++length) {
          const text ending = form.substr(form.size() - length);
          auto [at, made] = index_.try_emplace(ending, nodes_.size());
          if (made) {
            nodes_.push_back(node{});
            nodes_.back().ending = ending;
            nodes_.back().parent = parent;
          }
          node& n = nodes_[at->second];
          if (n.last_lemma != id) {
            n.last_lemma = id;
            ++n.lemmas;
          }
          parent = at->second;
        }
      }
    }
    // A longer ending never has more lemmas than its tail, so learnt nodes form a tree.
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      const node& n = nodes_[i];
      if (learnt(n) && n.parent != none) nodes_[n.parent].children.push_back(i);
    }
  }

  std::size_t rule_id(const text& form, const text& lemma, const std::string& msd) {
    std::size_t same = 0;
    while (same < form.size() && same < lemma.size() && form[same] == lemma[same]) ++same;
    rule r{form.size() - same, lemma.substr(same), msd};
    r.msd[18] = 'x';
    const auto [at, made] = rule_index_.try_emplace(r, rules_.size());
    if (made) rules_.push_back(r);
    return at->second;
  }

  // Per learnt ending: its words and, per rule, the words that have a reading by it.
  void count_words(const std::vector<lemma_sample>& lemmas) {
    std::map<text, std::set<std::size_t>> words;
    for (const auto& l : lemmas) {
      const text lemma = dc::to_u32(l.lemma);
      for (const auto& [form, msd] : l.forms) {
        const text f = dc::to_u32(form);
        words[f].insert(rule_id(f, lemma, msd));
      }
    }
    for (const auto& [form, rules] : words) {
      for (std::size_t length = 1; length <= longest(form); ++length) {
        const auto at = index_.find(form.substr(form.size() - length));
        if (at == index_.end() || !learnt(nodes_[at->second])) break;
        node& n = nodes_[at->second];
        ++n.words;
        for (const std::size_t r : rules) {
          const rule& x = rules_[r];
          // The lemma ending must be written with letters of the word ending and not empty.
          if (x.strip < length || (x.strip == length && !x.add.empty())) ++n.fits[r];
        }
      }
    }
  }

  // The nearest longer endings under node i where rule r is not guessed.
  void exceptions(std::size_t i, std::size_t r, std::vector<std::size_t>& out) const {
    for (const std::size_t c : nodes_[i].children) {
      if (nodes_[c].guesses(r)) {
        exceptions(c, r, out);
      } else {
        out.push_back(c);
      }
    }
  }

  // The child of node `top` on the way to node i.
  std::size_t child_towards(std::size_t top, std::size_t i) const {
    while (nodes_[i].parent != top) i = nodes_[i].parent;
    return i;
  }

  void write(std::size_t i, std::size_t r) {
    std::vector<std::size_t> holes;
    exceptions(i, r, holes);
    const auto heavier = [this](std::size_t a, std::size_t b) {
      return nodes_[a].words > nodes_[b].words;
    };
    std::sort(holes.begin(), holes.end(), heavier);
    if (holes.size() <= s_.max_excluded) {
      add_row(i, r, holes);
      return;
    }
    // Too many exceptions: exclude whole longer endings and learn the rule again under
    // them, or exclude the heaviest exceptions and accept the rest.
    std::map<std::size_t, std::size_t> groups;  // child -> words in its exceptions
    for (const std::size_t h : holes) groups[child_towards(i, h)] += nodes_[h].words;
    std::vector<std::pair<std::size_t, std::size_t>> by_weight(groups.begin(), groups.end());
    std::stable_sort(by_weight.begin(), by_weight.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::size_t saved_by_groups = 0, saved_by_holes = 0;
    for (std::size_t k = 0; k < s_.max_excluded && k < by_weight.size(); ++k)
      saved_by_groups += by_weight[k].second;
    for (std::size_t k = 0; k < s_.max_excluded; ++k) saved_by_holes += nodes_[holes[k]].words;
    if (saved_by_groups > saved_by_holes) {
      std::vector<std::size_t> excluded;
      for (std::size_t k = 0; k < s_.max_excluded && k < by_weight.size(); ++k)
        excluded.push_back(by_weight[k].first);
      add_row(i, r, excluded);
      for (const std::size_t c : excluded) {
        if (nodes_[c].guesses(r)) write(c, r);
      }
    } else {
      for (std::size_t k = s_.max_excluded; k < holes.size(); ++k) accepted_.emplace(holes[k], r);
      holes.resize(s_.max_excluded);
      add_row(i, r, holes);
    }
  }

  // Whether a row above node i already guesses rule r there, its exception being accepted.
  bool accepted_above(std::size_t i, std::size_t r) const {
    for (; i != none; i = nodes_[i].parent) {
      if (accepted_.contains({i, r})) return true;
    }
    return false;
  }

  void add_row(std::size_t i, std::size_t r, const std::vector<std::size_t>& excluded) {
    const node& n = nodes_[i];
    const rule& x = rules_[r];
    ending_row row;
    row.ending = dc::to_entity(dc::to_utf8(n.ending));
    row.lemma_ending =
        dc::to_entity(dc::to_utf8(n.ending.substr(0, n.ending.size() - x.strip) + x.add));
    row.msd = x.msd;
    for (const std::size_t e : excluded)
      row.excluded.push_back(dc::to_entity(dc::to_utf8(nodes_[e].ending)));
    row.share = static_cast<double>(n.fits.at(r)) / static_cast<double>(n.words);
    row.words = n.words;
    rows_.push_back(std::move(row));
  }

  const derive_settings& s_;
  std::vector<node> nodes_;
  std::unordered_map<text, std::size_t> index_;
  std::vector<rule> rules_;
  std::map<rule, std::size_t> rule_index_;
  std::vector<ending_row> rows_;
  std::set<std::pair<std::size_t, std::size_t>> accepted_;  // exceptions left in: node, rule
};

}  // namespace

std::vector<ending_row> derive_rows(const std::vector<lemma_sample>& lemmas,
                                    const derive_settings& settings) {
  return learner(lemmas, settings).rows();
}

}  // namespace ending_table
