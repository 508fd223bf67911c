/*
 * Rewrites the clause around a pending word so that it fits a candidate frame instead of the
 * word's own. Build reads the bracketed analysis, finds the clause, compares the items of the two
 * frames and collects parts: a first token, a count of tokens to replace and a text, where count 0
 * inserts and an empty text deletes. The steps depend on their order, since the subject read in
 * step 3 shapes the verb forms of steps 4 and 5, and the parts are sorted, exchanged and joined
 * only once all are known. ExchangeRebuildParts then settles the word order around "treba", "uspe"
 * and "uspelo".
 */
#include "engine/orthography/rules/frame_rebuild.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/analysis/strings/analysis_strings.hpp"
#include "engine/frame/sgml_chars.hpp"
#include "engine/orthography/rules/phrase_inflection.hpp"
#include "vantil/strings.hpp"

namespace {

// Checked while arguments are added and again before and after the last parts come in; more parts
// than this give up the rebuild.
constexpr std::size_t max_parts = 30;
constexpr std::uint32_t item_optional = 1, item_not_subject = 4;
constexpr std::uint32_t frame_se = 8, frame_si = 16, frame_reversed = 2;
constexpr std::uint32_t item_adjective_adverb = 0x200000;
constexpr std::size_t positional_size = 16;

// The lengths must agree first, so "ne" does not match "nebi"; the texts are then compared without
// regard to ASCII case.
bool same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && vantil::strnicmp_ascii(a.data(), b.data(), a.size()) == 0;
}
bool one_of_texts(std::string_view s, std::initializer_list<const char*> texts) {
  return std::any_of(texts.begin(), texts.end(), [&](const char* t) { return same(s, t); });
}

bool is_noun_phrase(int type) { return (type >= 1 && type <= 9) || type == 30 || type == 31; }

// One slot gathered from the frame's parallel arrays. Slot 0 marks an item without an argument
// node of its own: with a lexeme it is a fixed word of the frame.
struct Item {
  int slot = 0, type = 0;
  std::uint32_t flags = 0, lexeme = 0, msd = 0;
};
Item item(const PrFrame& f, int k) {
  const auto i = static_cast<std::size_t>(k);
  return {f.slotNumber[i], f.slotCategory[i], f.slotFlags[i], f.slotLexeme[i], f.slotMsd[i]};
}
// Clamped to the arrays' size, so that loops over the items cannot leave them whatever the stored
// count is.
int items(const PrFrame& f) { return std::clamp(f.slotCount, 0, static_cast<int>(PrFrame::kSlots)); }

// The first block-wide token number a node references, -1 for none.
int first_reference(const char* node) {
  std::array<int, 1> v{};
  return ParseTagNumbers(node, v.data(), 1, 0, nullptr) >= 1 ? v[0] : -1;
}
std::vector<int> references(const char* node) {
  std::vector<int> v(PrPravopisnik1::reference_capacity);
  const int n = ParseTagNumbers(node, v.data(), static_cast<int>(v.size()), 0, nullptr);
  // A negative result counts as no references, which leaves the vector empty.
  v.resize(static_cast<std::size_t>(std::max(n, 0)));
  return v;
}
// The run of tokens from the first reference on without a gap.
std::pair<int, int> run_of(const std::vector<int>& refs) {
  if (refs.empty()) return {-1, 0};
  // References 4, 5, 6, 9 give {4, 3}: the 9 lies beyond the gap and is left out.
  int n = 1;
  while (static_cast<std::size_t>(n) < refs.size() && refs[static_cast<std::size_t>(n)] == refs[0] + n) ++n;
  return {refs[0], n};
}

// Skips the bracket and the marker, so "(-SFR" and "(1SFR" both carry the label SFR.
bool labelled(const char* node, const char* label) { return std::strncmp(node + 2, label, 3) == 0; }

// The parts' texts in the order "first, second, ..." given by `order` (indexes into the old
// texts, from slot `from` on).
void reorder(std::vector<std::string>& p, std::size_t from, std::initializer_list<std::size_t> order) {
  // The old texts are copied first because the slots are overwritten in turn. From "a", "b", "c"
  // the order {1, 2, 0} makes "b", "c", "a".
  std::vector<std::string> old(p.begin() + static_cast<std::ptrdiff_t>(from),
                               p.begin() + static_cast<std::ptrdiff_t>(from + order.size()));
  std::size_t k = from;
  for (std::size_t o : order) p[k++] = old[o];
}

// The short dative of a full pronoun, null for none.
const char* short_dative(std::string_view s, bool uspelo) {
  if (same(s, "tebi")) return "ti";
  if (same(s, "njim")) return "jim";
  if (same(s, "meni")) return "mi";
  if (same(s, uspelo ? "njemu" : "onemu")) return "mu";
  if (uspelo && same(s, "njej")) return "ji";
  return nullptr;
}

}  // namespace

// One pass from left to right that moves texts between slots and never changes their number; Build
// relies on this when it copies the texts back by index while the token ranges stay where they
// were. `atStart` says that the first part opens the segment, where the short pronoun must not
// come first.
void ExchangeRebuildParts(std::vector<std::string>& p, bool atStart) {
  const std::size_t n = p.size();
  // The largest value stands for no "ni" seen yet; it equals no i - 1 for an i above 0.
  std::size_t ni_at = static_cast<std::size_t>(-1);
  // The dative pronoun after "treba"/"uspe" at i goes before it, in its short form.
  const auto pronoun_first = [&](std::size_t i) {
    const std::string word = p[i];
    if (const char* d = short_dative(p[i + 1], false)) {
      p[i] = d;
      p[i + 1] = word;
    } else if (same(p[i + 1], "vam")) {
      std::swap(p[i], p[i + 1]);
    } else {
      return false;
    }
    return true;
  };
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // "treba", "ni", "meni" shows the steps: "ni" and "treba" change places at i = 0, at i = 1 the
    // pronoun goes before "treba" as "mi", and away from the start it then passes "ni" too, which
    // gives "mi ni treba". At the start it stays "ni mi treba".
    if (same(p[i], "treba")) {
      if (same(p[i + 1], "ni")) {
        std::swap(p[i], p[i + 1]);
        ni_at = i;
        continue;
      }
      if (!pronoun_first(i)) continue;
      if (i > 0 && !atStart && ni_at == i - 1) std::swap(p[i - 1], p[i]);
    } else if (same(p[i], "uspe")) {
      if (!pronoun_first(i)) continue;
      // Now K, "uspe" at i, i + 1.
      if (i == 0) {
        if (n > 2 && same(p[2], "se")) {
          reorder(p, 0, {1, 2, 0});  // "uspe", "se", K
        } else if (atStart) {
          // Undoes the exchange but keeps the short form: "uspe", "meni" ends as "uspe", "mi", so
          // the pronoun does not open the sentence.
          std::swap(p[0], p[1]);
        }
      } else if (same(p[i - 1], "ne")) {
        if (!atStart) {
          reorder(p, i - 1, {1, 0, 2});  // K, "ne", "uspe"
        } else if (i + 2 < n && same(p[i + 2], "se")) {
          reorder(p, i - 1, {0, 2, 3, 1});  // "ne", "uspe", "se", K
        } else {
          reorder(p, i - 1, {0, 2, 1});  // "ne", "uspe", K
        }
      }
    } else if (same(p[i], "uspelo")) {
      // Here the pronoun is shortened in its place; the orders below move it. Pronouns that have
      // no short form here pass if they are "vam", "nam" or "nama", and other words end the step.
      if (const char* d = short_dative(p[i + 1], true)) {
        p[i + 1] = d;
      } else if (!one_of_texts(p[i + 1], {"vam", "nam", "nama"})) {
        continue;
      }
      // "uspelo", K at i, i + 1.
      const auto at = [&](std::size_t k, const char* t) { return k < n && same(p[k], t); };
      // With nothing before "uspelo" the auxiliary is looked for behind the pronoun: "uspelo",
      // "mi", "je", "se" becomes "uspelo se mi je" at the start and "se mi je uspelo" elsewhere.
      if (i == 0) {
        if (n >= 4 && at(2, "je") && at(3, "se")) {
          reorder(p, 0, atStart ? std::initializer_list<std::size_t>{0, 3, 1, 2}
                                : std::initializer_list<std::size_t>{3, 1, 2, 0});
        } else if (n >= 4 && at(2, "se") && at(3, "bo")) {
          reorder(p, 0, atStart ? std::initializer_list<std::size_t>{0, 2, 1, 3}
                                : std::initializer_list<std::size_t>{2, 1, 3, 0});
        }
        continue;
      }
      // Indexes below are relative to i - 2 (the four slots i-2..i+1) or i - 1 (three).
      if (i >= 2 && at(i - 2, "je") && at(i - 1, "se")) {
        reorder(p, i - 2, atStart ? std::initializer_list<std::size_t>{0, 2, 3, 1}
                                  : std::initializer_list<std::size_t>{1, 3, 0, 2});
      } else if (i >= 2 && at(i - 2, "ni") && at(i - 1, "se")) {
        reorder(p, i - 2, atStart ? std::initializer_list<std::size_t>{0, 1, 3, 2}
                                  : std::initializer_list<std::size_t>{1, 3, 0, 2});
      } else if (i >= 2 && at(i - 2, "ne") && at(i - 1, "bo")) {
        reorder(p, i - 2, atStart ? std::initializer_list<std::size_t>{0, 1, 3, 2}
                                  : std::initializer_list<std::size_t>{3, 0, 1, 2});
      } else if (at(i - 1, "je") || at(i - 1, "bo")) {
        reorder(p, i - 1, atStart ? std::initializer_list<std::size_t>{1, 2, 0}
                                  : std::initializer_list<std::size_t>{2, 0, 1});
      } else if (at(i - 1, "ni")) {
        reorder(p, i - 1, atStart ? std::initializer_list<std::size_t>{0, 2, 1}
                                  : std::initializer_list<std::size_t>{2, 0, 1});
      } else if (!atStart) {
        std::swap(p[i - 1], p[i]);
      }
    }
  }
}

// The clause the word stands in: where its node starts and ends in the analysis, and how its
// argument nodes are marked.
struct FrameRebuild::Clause {
  std::string_view text;  // the main analysis (before '&')
  std::size_t start = 0, end = 0;
  bool letters = false;  // argument nodes marked 'A' + slot (inside a participle group)

  // Slot 2 is marked '2' in an ordinary clause and 'C' inside a participle group.
  char marker(int slot) const { return static_cast<char>((letters ? 'A' : '0') + slot); }
  bool holds(std::size_t p) const { return p >= start && p < end; }
  // The first node "(" + `marker` in the clause at or after `from`.
  std::size_t find_node(char m, std::size_t from = 0) const {
    // Stops one short of the end so that the marker after the bracket is still inside the clause.
    for (std::size_t p = std::max(from, start); p + 1 < end; ++p) {
      if (text[p] == '(' && text[p + 1] == m) return p;
    }
    return std::string_view::npos;
  }
  std::size_t find(std::string_view what) const {
    // The one comparison covers both failures, since npos is never below the end.
    const std::size_t p = text.find(what, start);
    return p < end ? p : std::string_view::npos;
  }
};

// The result `simple` means that the word or the new subject was not found in the clause or that
// the lemma has no fitting form; `none` that the parts do not fit the segment or the limits;
// `unchanged` that the frames ask for no edit. `out` is written only for `rebuilt`.
FrameRebuild::Outcome FrameRebuild::Build(const PrFrame& own, const PrFrame& cand,
                                          std::int32_t lemma, RebuiltClause& out) const {
  PrPravopisnik1& c = pass_.checker;
  PrZbirka0& lex = *c.collection;
  const std::string_view all(parse_);
  const std::string_view main = all.substr(0, all.find('&'));
  // Single letters at fixed places of the analysis. A shorter analysis gives 0, which matches none
  // of the letters tested below.
  const char voice = main.size() > 19 ? main[19] : 0;
  const char polarity = main.size() > 20 ? main[20] : 0;
  const char letter17 = main.size() > 17 ? main[17] : 0;
  const int t = word_.token;
  // Points into the whole zero-terminated analysis, as the tag functions take C strings. A child
  // starts 6 bytes on, past the bracket, the marker, three letters and the colon: from
  // "(*PVD:(-GPO" it is "(-GPO".
  const auto node_at = [&](std::size_t p) { return parse_ + p; };
  // A node's first child ("" when the analysis ends before it).
  const auto child = [&](std::size_t p) { return p + 6 <= all.size() ? parse_ + p + 6 : ""; };
  // At least one byte long, so that a node's end always lies after its start.
  const auto node_end = [&](std::size_t p) {
    return p + static_cast<std::size_t>(std::max(TagGroupLength(node_at(p), 0), 1));
  };

  // 1. The clause: the root, or the dependent clause whose predicate group starts at the word.
  Clause cl{main, 1, node_end(1), false};
  // Takes the first dependent clause whose next "(0" node starts at the word; otherwise the root
  // stays. The test for p below 2 keeps the look back at the bracket inside the text.
  for (std::size_t p = main.find("DST"); p != std::string_view::npos; p = main.find("DST", p + 1)) {
    if (p < 2 || main[p - 2] != '(') continue;
    const std::size_t pred = main.find("(0", p);
    if (pred != std::string_view::npos && first_reference(node_at(pred)) == t) {
      cl.start = p - 2;
      cl.end = node_end(cl.start);
      break;
    }
  }
  // A token is written "[7]" when it stands alone and "[7," when it opens a list, so both
  // spellings are tried.
  std::array<char, 24> ref{};
  std::snprintf(ref.data(), ref.size(), "[%d]", t);
  std::size_t at_word = main.find(ref.data(), cl.start);
  if (at_word == std::string_view::npos || !cl.holds(at_word)) {
    std::snprintf(ref.data(), ref.size(), "[%d,", t);
    at_word = main.find(ref.data(), cl.start);
  }
  if (at_word == std::string_view::npos || !cl.holds(at_word)) return Outcome::simple;
  // Narrows the clause to a participle group that still encloses the word. Later hits start
  // further in, so the innermost one remains, and its argument nodes are then looked up by
  // letters.
  for (std::size_t p = cl.start; p < at_word; ++p) {
    if (main[p] != '(' || p + 5 > main.size() || main.compare(p + 2, 2, "IG") != 0 ||
        std::strchr("MPRS", main[p + 4]) == nullptr)
      continue;
    if (node_end(p) > at_word) cl = {main, p, node_end(p), true};
  }

  // 2. The new subject must be there (a passive clause has none of its own).
  if (voice != 't') {
    for (int k = 0; k < items(cand); ++k) {
      const Item ci = item(cand, k);
      if (ci.type == 1 && ci.slot != 0 && (ci.flags & item_not_subject) == 0 &&
          cl.find_node(cl.marker(ci.slot)) == std::string_view::npos)
        return Outcome::simple;
    }
  }

  // 3. Whether the subjects differ, and the subject's person, number and gender.
  const auto lemma_of = [&](std::uint32_t code) {
    return code == 0 ? 0 : lex.LemmaCode(static_cast<std::int32_t>(code));
  };
  // The order of the arguments matters: the word's own lexeme is turned into a lemma code first,
  // the candidate's is compared as it stands.
  const auto equal = [&](const Item& wi, const Item& ci) {
    return wi.slot == ci.slot && wi.type == ci.type && wi.msd == ci.msd &&
           lemma_of(wi.lexeme) == static_cast<std::int32_t>(ci.lexeme);
  };
  // `x_is_word` tells which frame x comes from, so that it reaches the right side of `equal`.
  const auto has_equal = [&](const PrFrame& f, const Item& x, bool x_is_word) {
    for (int k = 0; k < items(f); ++k) {
      if (x_is_word ? equal(x, item(f, k)) : equal(item(f, k), x)) return true;
    }
    return false;
  };
  // Bit 1 marks a subject item that only the candidate has, bit 2 one that only the word's own
  // frame has. Later steps ask just whether either is set.
  int difference = 0;
  for (int k = 0; k < items(cand); ++k) {
    if (item(cand, k).type == 1 && !has_equal(own, item(cand, k), false)) difference |= 1;
  }
  for (int k = 0; k < items(own); ++k) {
    if (item(own, k).type == 1 && !has_equal(cand, item(own, k), true)) difference |= 2;
  }
  // The first three letters are person, number and gender; a dash leaves the feature open when a
  // form is looked up.
  std::string subject(11, '-');
  const auto third_singular = [&] { subject.replace(0, 3, "tes"); };
  // The buffer starts as dashes with a closing zero, and zeros in the result are not copied, so a
  // feature the node does not give stays as it was.
  const auto positional = [&](const char* node) {
    std::array<char, positional_size> code{};
    std::fill(code.begin(), code.end() - 1, '-');
    VprTagToPositional(node, code.data(), &lex, nullptr, 1, 1, 0);
    for (std::size_t k = 0; k < 3; ++k) {
      if (code[k] != 0) subject[k] = code[k];
    }
  };
  const auto open_msd = [&] { return WorkMsdOf(lex.MsdString(0)); };
  lxt::msd_code any_code = 0;
  // Looked up with an open pattern, for the sake of the code that comes back: its first letter is
  // the new lemma's part of speech, 0 when the lemma has no form.
  const std::string any_form = FormOf(lex, lemma, open_msd().c_str(), &any_code);
  const char cand_pos = any_form.empty() ? 0 : lex.MsdString(any_code)[0];
  const char own_pos = word_.msd[0];
  if (difference != 0) {
    bool found = false;
    for (int k = 0; k < items(cand) && !found; ++k) {
      const Item ci = item(cand, k);
      if (ci.type != 1 || (ci.flags & item_not_subject) != 0) continue;
      found = true;
      if (ci.slot == 0) {
        if (ci.lexeme == 0) third_singular();
        continue;
      }
      // Step 2 has already turned back an active clause without this node, so a miss here belongs
      // to a passive one. It is then read as third person singular neuter, as are prepositional
      // and clausal subjects.
      const std::size_t p = cl.find_node(cl.marker(ci.slot));
      if (p == std::string_view::npos || labelled(node_at(p), "PDO") || labelled(node_at(p), "DST")) {
        third_singular();
      } else {
        positional(labelled(node_at(p), "SFR") ? node_at(p) : child(p));
      }
    }
    // No item of the candidate can be the subject, so the verb is made impersonal.
    if (!found) third_singular();
  } else if (cand_pos != own_pos) {
    // The subject is the same but the part of speech is not, so the person is read from the
    // clause's OSB node. The label sits 2 bytes into its node, hence the test for p below 2.
    const std::size_t p = cl.find("OSB");
    if (p == std::string_view::npos || p < 2) {
      third_singular();
    } else {
      positional(child(p - 2));
      if (subject[2] == '-' && main.compare(p, 26, "OSB:(-SFR:(-DSF:(-JED:(-NOZ") == 0 &&
          (items(cand) == 0 || item(cand, 0).type != 1))
        subject.replace(1, 2, "es");
    }
  }
  // Writes the subject into a pattern from position `at`. The person letter 'v' is replaced by 'd'
  // with the number 'm', whatever number was read: "vez" is written as "dmz".
  const auto person_letters = [&](std::string& m, std::size_t at) {
    m[at] = subject[0];
    m[at + 1] = subject[1];
    m[at + 2] = subject[2];
    if (subject[0] == 'v') {
      m[at] = 'd';
      m[at + 1] = 'm';
    }
  };

  std::vector<RebuildPart> parts;
  const auto form = [&](std::int32_t l, const std::string& m, lxt::msd_code* code = nullptr) {
    return FormOf(lex, l, m.c_str(), code);
  };
  // Lowers the buffer in place and takes the result up to its terminating zero, so a text that
  // became shorter is returned at its new length.
  const auto lower = [](std::string s) {
    LowercaseEntityWord(s.data());
    return std::string(s.c_str());
  };
  const auto tokens_of = [&](std::size_t node) { return references(node_at(node)); };

  // 4. The word itself, when the lemma or the subject changes.
  const bool word_changes = lemma != word_.lemma || difference != 0;
  if (word_changes) {
    std::string m;
    // The same part of speech keeps the word's own features. The places opened to a dash are those
    // the new lemma need not share, and the subject's letters come in only when the subject
    // differs.
    if (cand_pos == own_pos) {
      m = word_.msd;
      if (one_of(own_pos, "LPRG")) m[1] = '-';
      if (own_pos == 'S') m[2] = '-';
      if (own_pos == 'G') m[14] = '-';
      if (difference != 0 && own_pos == 'G') person_letters(m, 4);
    } else {
      // Another part of speech starts from dashes and takes just what the subject gives. The order
      // of the letters changes with the part of speech: gender before number for 'P', number
      // before gender in the default case.
      m.assign(19, '-');
      m[0] = cand_pos;
      switch (cand_pos) {
        case 'R': m[2] = 'o'; break;
        case 'P': m[2] = 'o'; m[3] = subject[2]; m[4] = subject[1]; m[5] = 'i'; break;
        case 'G': person_letters(m, 4); break;
        default: m[5] = subject[1]; m[6] = subject[2]; break;
      }
    }
    std::string f = form(lemma, m);
    // An adjective may have no definite form; a present verb has no gender.
    if (f.empty() && (cand_pos == 'P' || cand_pos == 'G')) {
      m[6] = '-';
      f = form(lemma, m);
    }
    // Without a form of the new lemma there is no clause to offer, whatever else could be changed.
    if (f.empty()) return Outcome::simple;
    parts.push_back({t, word_.span, f});
    // A verb that gives way to another part of speech leaves the clause without a finite form, so
    // a form of the lemmaBiti lemma is added, in the participle or the present as the old verb
    // was.
    if (own_pos == 'G' && cand_pos != 'G' && letter17 != 'r' && c.lemmaBiti != 0) {
      std::string aux(19, '-');
      aux[0] = 'G';
      const bool participle = word_.msd[2] == 'd';
      if (participle) {
        aux[2] = 'd'; aux[3] = 'r'; aux[7] = 't';
        aux[5] = subject[1]; aux[6] = subject[2];
      } else {
        aux[2] = 'p'; aux[3] = 's'; aux[8] = 'n';
        person_letters(aux, 4);
        aux[6] = '-';
      }
      // In a negative clause whose negated group starts at the word, the letter 'd' asks for the
      // negated form of the auxiliary.
      for (const char* neg : {"(*PVD:(-GNE:", "(*PVD:(-GGL:"}) {
        const std::size_t p = cl.find(neg);
        if (polarity == 'n' && p != std::string_view::npos && first_reference(node_at(p)) == t)
          aux[8] = 'd';
      }
      const std::string a = form(c.lemmaBiti, aux);
      // A count of 0 at the same token: the stable sort of step 9 keeps it behind the word's new
      // form, which was added first.
      if (!a.empty()) parts.push_back({t, 0, a});
    }
    if (c.entryBiti != 0 && lemma == lex.LemmaCode(c.entryBiti) && word_.msd[2] == 'd' &&
        word_.msd[3] == 'r' && cl.start + 16 < main.size() && main[cl.start + 16] == 'r') {
      // The auxiliary's tokens become parts with their own text, in lower case, so that the
      // exchange of step 9 can see and move them.
      if (const std::size_t p = cl.find("(*PVD:(-GPO"); p != std::string_view::npos) {
        for (int k : tokens_of(p)) parts.push_back({k, 1, lower(std::string(w_.text(k)))});
      }
    }
  }

  // 5. The auxiliaries agree with the new subject.
  if (difference != 0 && (own_pos == 'G' || cand_pos != 'G' || letter17 == 'r')) {
    // Replaces an auxiliary by its form for the new subject. When no form is found no part is
    // added and the auxiliary stays as written.
    const auto regenerate = [&](int k) {
      if (!w_.exists(k) || !w_.has_readings(k)) return;
      const PrReading& r = w_.reading(k, 0);
      std::string m = WorkMsdOf(w_.msd(k, 0));
      // A negated present is looked up in its positive form and gets "ne " in front; the join in
      // step 10 turns a "ne" and a "je" that stand in separate parts into "ni".
      const bool negated = m.compare(0, 4, "Gvpp") == 0 && m[8] == 'd';
      if (negated) m[8] = 'n';
      const std::int32_t l = lex.LemmaCode(r.entry);
      m[4] = subject[0];
      m[5] = subject[1];
      m[6] = subject[2];
      std::string f = form(l, m);
      // Up to three tries: with the gender, without it, and for the person 'v' once more in the
      // form that person_letters writes, with the gender back in place.
      if (f.empty()) {
        m[6] = '-';
        f = form(l, m);
      }
      if (f.empty() && subject[0] == 'v') {
        person_letters(m, 4);
        f = form(l, m);
      }
      if (!f.empty()) parts.push_back({k, 1, negated ? "ne " + f : f});
    };
    // The group may be marked '-' or '*', and both are tried. A group that starts at the word
    // itself is passed over, as step 4 has dealt with the word.
    if (const std::size_t p = cl.find("(*PVD:(-GPO"); p != std::string_view::npos) {
      const int k = first_reference(node_at(p) + 6);
      if (k != t) regenerate(k);
    }
    if (const std::size_t p = cl.find("(*PVD:(*GPO"); p != std::string_view::npos) {
      const int k = first_reference(node_at(p) + 6);
      if (k != t) regenerate(k);
    }
  }

  // 6. "se" and "si".
  const std::uint32_t own_reflexive = own.flags & (frame_se | frame_si);
  const std::uint32_t cand_reflexive = cand.flags & (frame_se | frame_si);
  const char* cand_word = (cand.flags & frame_se) != 0 ? "se" : (cand.flags & frame_si) != 0 ? "si" : "";
  // Tested before the insertion below, so a change from "se" to "si" replaces the old word in its
  // place. When the new frame has neither, `cand_word` is empty and the word is deleted.
  if ((own_reflexive & ~cand_reflexive) != 0) {
    // Up to two such nodes with 'z' right after the 11 bytes of the label are passed over; when no
    // further one lies in the clause, nothing is replaced.
    std::size_t p = cl.find("(*PVD:(-GSE");
    for (int skipped = 0; p != std::string_view::npos && skipped < 2 && p + 11 < main.size() &&
                          main[p + 11] == 'z';
         ++skipped) {
      const std::size_t next = main.find("(*PVD:(-GSE", p + 1);
      p = next < cl.end ? next : std::string_view::npos;
    }
    if (p != std::string_view::npos) {
      const int k = first_reference(node_at(p) + 6);
      if (k >= 0) parts.push_back({k, 1, cand_word});
    }
  } else if ((cand_reflexive & ~own_reflexive) != 0) {
    int before = t;
    if (const std::size_t p = cl.find("(*PVD:(-GPO"); p != std::string_view::npos) {
      const auto refs = tokens_of(p + 6);
      if (!refs.empty() && w_.has_readings(refs.back())) {
        const std::string last = WorkMsdOf(w_.msd(refs.back(), 0));
        // Before an auxiliary in the third person singular present, as in "se je", and after the
        // others, as in "sem se". Letters 't' and 'e' are the person and number.
        const bool first = last[3] == 'p' || (last[2] == 'p' && last[4] == 't' && last[5] == 'e');
        before = first ? refs.front() : refs.back() + 1;
      }
    } else if (main.size() > 12 && main[12] == 'g' && t == c.firstToken) {
      // A word that opens the segment keeps its place, and the reflexive follows it.
      before = t + 1;
    }
    // Back over the particles and clitic pronouns before it, not past the second word.
    for (; before - 1 > c.firstToken && w_.has_readings(before - 1); --before) {
      const std::string m = WorkMsdOf(w_.msd(before - 1, 0));
      if (m[0] != 'L' && !(m[0] == 'Z' && m[8] == 'd')) break;
    }
    parts.push_back({before, 0, cand_word});
  }

  // 7. Fixed words of the new frame come in; those of the old one go.
  for (int k = 0; k < items(cand); ++k) {
    const Item ci = item(cand, k);
    if (ci.slot != 0 || ci.lexeme == 0) continue;
    bool matched = false;
    for (int j = 0; j < items(own) && !matched; ++j) {
      const Item wi = item(own, j);
      matched = lemma_of(wi.lexeme) == static_cast<std::int32_t>(ci.lexeme) && wi.msd == ci.msd &&
                wi.type == ci.type;
    }
    if (matched) continue;
    const auto l = static_cast<std::int32_t>(ci.lexeme);
    // A code stored in the item fixes the form. Without one the pattern starts open and the item's
    // type fills in what the frame implies.
    std::string m = ci.msd != 0 ? WorkMsdOf(lex.MsdString(ci.msd)) : open_msd();
    if (ci.msd == 0) {
      if (ci.type >= 1 && ci.type <= 9) {
        const char kase = PhraseInflection::FrameItemCase(ci.type, polarity, &cand.flags, voice);
        // The number comes from two flag bits: 64 clear gives 'e', 64 alone 'm', and 64 with 256
        // gives 'd'.
        const char number = (ci.flags & 64) == 0 ? 'e' : (ci.flags & 256) != 0 ? 'd' : 'm';
        lxt::msd_code code = 0;
        const std::string plain = form(l, open_msd(), &code);
        const char pos = plain.empty() ? 0 : lex.MsdString(code)[0];
        // Case and number sit at different places in the pattern for each part of speech, so a
        // form is looked up once just to learn which one it is.
        if (pos == 'S' || pos == 'K') {
          m[4] = kase;
          m[8] = number;
        } else if (pos == 'Z') {
          m[5] = kase;
          m[17] = number;
        }
      } else if (ci.type == 14) {
        m[0] = 'G';
        m[2] = 'n';
      } else if (ci.type == 19) {
        m[0] = 'P';
        m.replace(2, 5, "omein");
      } else if (ci.type == 37) {
        m[0] = 'V';
      } else if (ci.type == 11 || ci.type == 18 || ci.type == 22 || ci.type == 25 || ci.type == 27) {
        m[2] = 'o';
      }
    }
    const std::string f = form(l, m);
    // Inserted at the word's token: behind the new form when step 4 replaced the word, otherwise
    // in front of the word.
    if (!f.empty()) parts.push_back({t, 0, f});
  }
  for (int j = 0; j < items(own); ++j) {
    const Item wi = item(own, j);
    if (wi.slot != 0 || wi.lexeme == 0) continue;
    const std::int32_t l = lemma_of(wi.lexeme);
    bool kept = false;
    for (int k = 0; k < items(cand) && !kept; ++k)
      kept = static_cast<std::int32_t>(item(cand, k).lexeme) == l;
    if (kept) continue;
    // Searches the whole main analysis, not just the clause, for the first node that begins with
    // this lemma. Its tokens are deleted when they stand together; with a gap between them they
    // are left, and the search ends either way.
    for (std::size_t p = main.find("(*"); p != std::string_view::npos; p = main.find("(*", p + 1)) {
      const auto refs = tokens_of(p);
      if (refs.empty() || !w_.has_readings(refs.front()) ||
          lex.LemmaCode(w_.reading(refs.front(), 0).entry) != l)
        continue;
      const auto [first, count] = run_of(refs);
      if (static_cast<std::size_t>(count) == refs.size()) parts.push_back({first, count, ""});
      break;
    }
  }

  // 8. The arguments take the case (and preposition) the new frame asks for.
  const PhraseInflection inflect(c, pass_.block);
  // Returns the letter of the case the preposition governs, and its text when asked; 0 when the
  // code has no form, which makes the caller leave the argument alone.
  const auto preposition = [&](std::uint32_t code, std::string* text) -> char {
    lxt::msd_code m = 0;
    const std::string f = form(static_cast<std::int32_t>(code), open_msd(), &m);
    if (f.empty()) return 0;
    if (text != nullptr) *text = f;
    return WorkMsdOf(lex.MsdString(m))[3];
  };
  const auto voiceless = [&](std::string_view s) {
    return !s.empty() && IsVoiceless(std::string(s).c_str()) != 0;
  };
  // Arguments that the word's own frame already asks for in the same way need no change. The rest
  // are paired with the old item of the same slot.
  for (int k = 0; k < items(cand); ++k) {
    const Item ci = item(cand, k);
    if (ci.slot == 0 || has_equal(own, ci, false)) continue;
    const Item* wi_found = nullptr;
    Item wi;
    for (int j = 0; j < items(own); ++j) {
      if (item(own, j).slot == ci.slot) {
        wi = item(own, j);
        wi_found = &wi;
        break;
      }
    }
    if (wi_found != nullptr && wi.type == 19 && ci.type == 11 &&
        (ci.flags & item_adjective_adverb) != 0 && lemma_of(wi.lexeme) == static_cast<std::int32_t>(ci.lexeme) &&
        wi.msd == ci.msd)
      continue;
    // Clauses and linking nodes under the same marker are passed over, since they cannot be
    // inflected. After a clause, an item of type 14 goes on with the marker of slot 0.
    std::size_t node = cl.find_node(cl.marker(ci.slot));
    while (node != std::string_view::npos &&
           (labelled(node_at(node), "DST") || labelled(node_at(node), "KVE") || labelled(node_at(node), "VEZ"))) {
      const char m = ci.type == 14 && labelled(node_at(node), "DST") ? cl.marker(0) : cl.marker(ci.slot);
      node = cl.find_node(m, node + 1);
    }
    // An argument without a node or without an old item to start from is left as written.
    if (node == std::string_view::npos || wi_found == nullptr) continue;
    if (parts.size() >= max_parts) return Outcome::none;
    const char* n = node_at(node);
    if (std::strncmp(child(node), "(-ZBR", 5) == 0 || std::strncmp(child(node), "(-ODV", 5) == 0)
      continue;
    char from = 0, to = 0;
    std::string head;  // the new preposition and a blank
    CaseFlags flags;
    const char* phrase = n;
    // The prepositional phrase: the argument node itself when it is one (PDO), else the
    // nearest "(+" node before it.
    const auto prepositional_phrase = [&]() -> const char* {
      // The preposition stands outside an argument node that is not PDO itself, so the search runs
      // back to the enclosing "(+" node, and the part can then cover the old preposition too.
      if (labelled(n, "PDO")) return n;
      for (const char* q = n; q > parse_; --q) {
        if (q[0] == '(' && q[1] == '+') return q;
      }
      return nullptr;
    };
    // The first three branches cover preposition to preposition, plain case to preposition, and
    // preposition to plain case; the others go from case to case. Where the old item had a
    // preposition, `phrase` is widened to take it in.
    if (ci.type == 13 && wi.type == 13) {
      phrase = prepositional_phrase();
      if (phrase == nullptr) continue;
      from = preposition(static_cast<std::uint32_t>(lemma_of(wi.lexeme)), nullptr);
      to = preposition(ci.lexeme, &head);
      head += ' ';
      flags.boundPronoun = true;
    } else if (ci.type == 13 && wi.type >= 1 && wi.type <= 9) {
      from = PhraseInflection::FrameItemCase(wi.type, polarity, &own.flags, voice);
      to = preposition(ci.lexeme, &head);
      head += ' ';
      flags.boundPronoun = true;
    } else if (ci.type >= 1 && ci.type <= 9 && wi.type == 13) {
      phrase = prepositional_phrase();
      if (phrase == nullptr) continue;
      from = preposition(static_cast<std::uint32_t>(lemma_of(wi.lexeme)), nullptr);
      to = PhraseInflection::FrameItemCase(ci.type, polarity, &cand.flags, voice);
    } else if (is_noun_phrase(wi.type) && ci.type >= 1 && ci.type <= 9 &&
               (ci.flags & item_not_subject) == 0 && (wi.flags & item_not_subject) != 0) {
      // This branch has to precede the general one below, which would also accept these types but
      // does not set the possessive flag.
      from = PhraseInflection::FrameItemCase(wi.type, polarity, &own.flags, voice);
      to = PhraseInflection::FrameItemCase(ci.type, polarity, &cand.flags, voice);
      flags.cliticPossessive = true;
    } else if (is_noun_phrase(wi.type) && is_noun_phrase(ci.type)) {
      from = PhraseInflection::FrameItemCase(wi.type, polarity, &own.flags, voice);
      to = PhraseInflection::FrameItemCase(ci.type, polarity, &cand.flags, voice);
      const auto genitive = [&](char& kase, std::uint32_t frame_flags) {
        const bool reversed = (frame_flags & frame_reversed) != 0;
        // Polarity and the frame's reversed flag decide together. In a negative clause 't' becomes
        // 'r' unless the flag is set; in an affirmative one it becomes 'r' only when the flag is
        // set.
        if (kase == 't' && ((polarity == 't' && reversed) || (polarity == 'n' && !reversed))) kase = 'r';
      };
      genitive(from, own.flags);
      genitive(to, cand.flags);
      if (from == 't' && labelled(n, "PR2")) from = 'r';
    } else if (ci.type == 14 && wi.type == '$') {
      const auto refs = tokens_of(node);
      // Of two tokens the second is kept: the part covers both, and its text is the second one's.
      if (refs.size() == 2) parts.push_back({refs[0], 2, std::string(w_.text(refs[1]))});
      continue;
    } else {
      continue;
    }
    if (from == 0 || to == 0) continue;
    // A pronoun of this shape that becomes the subject is dropped, because the verb forms of steps
    // 4 and 5 already carry its person and number.
    if (difference != 0 && ci.type == 1 &&
        std::strncmp(child(node), "(-SFR:(-DSF:(-JED:(-OSZ", 23) == 0) {
      const auto [first, count] = run_of(tokens_of(node));
      if (first >= 0) parts.push_back({first, count, ""});
      continue;
    }
    // The old preposition is left out of the text (its tokens stay in the part).
    const auto refs = references(phrase);
    // A phrase with a gap is inflected up to the gap; the tokens after it stay as written.
    const auto [first, count] = run_of(refs);
    if (first < 0) continue;
    std::vector<int> words(refs.begin(), refs.begin() + count);
    if (phrase != n || labelled(n, "PDO")) {
      while (!words.empty() && w_.has_readings(words.front()) && w_.msd(words.front(), 0)[0] == 'D')
        words.erase(words.begin());
    }
    std::string inflected;
    // When the phrase cannot be inflected the argument is left as it stands, and the other parts
    // still go ahead.
    if (words.empty() || inflect.InflectPhraseCase(inflected, words, from, to, flags) == 0) continue;
    if (!head.empty()) {
      // The preposition follows the sound of the new first word: "k" before "g" or "k" becomes
      // "h", as in "h gori", and "z" before a voiceless sound becomes "s". A capital is kept.
      if (same(head, "k ") && (inflected[0] == 'g' || inflected[0] == 'k' || inflected[0] == 'G' || inflected[0] == 'K'))
        head = head[0] == 'K' ? "H " : "h ";
      if (same(head, "z ") && voiceless(inflected)) head = head[0] == 'Z' ? "S " : "s ";
    }
    parts.push_back({first, count, head + inflected});
  }
  if (parts.empty()) return Outcome::unchanged;
  // A part can only stand on the segment's own tokens (the analysis names them).
  const auto inside = [&](const RebuildPart& p) {
    // An insertion needs a token to stand at, so it counts as one. With a first token of 10 and 5
    // tokens, an insertion at 14 passes and one at 15 does not.
    return p.first >= c.firstToken && p.first + std::max(p.count, 1) <= c.firstToken + c.tokenCount;
  };
  if (!std::all_of(parts.begin(), parts.end(), inside)) return Outcome::none;
  if (parts.size() > max_parts) return Outcome::none;

  // 9. Order; "ne" and "se" come along with "uspe(lo)"; clitics put in place.
  const bool uspe = std::any_of(parts.begin(), parts.end(), [](const RebuildPart& p) {
    return one_of_texts(p.text, {"uspe", "uspelo"});
  });
  const auto token_is = [&](int k, const char* s) {
    return w_.exists(k) && w_.length(k) == 2 && same(w_.text(k), s);
  };
  if (uspe) {
    // Both ends are taken before anything is added, so that the neighbours are looked up around
    // the original parts.
    const auto earliest = std::min_element(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.first < b.first; })->first;
    const auto latest = std::max_element(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.first < b.first; })->first;
    if (token_is(earliest - 1, "ne")) parts.push_back({earliest - 1, 1, "ne"});
    if (token_is(latest + 1, "se")) parts.push_back({latest + 1, 1, "se"});
    // With a single start token, latest + 1 and earliest + 1 are the same place, and a "se" added
    // just above must not be added twice.
    const bool taken = std::any_of(parts.begin(), parts.end(), [&](auto& p) { return p.first == earliest + 1; });
    if (!taken && token_is(earliest + 1, "se")) parts.push_back({earliest + 1, 1, "se"});
  }
  // Stable, because parts at the same token must keep the order in which they were made: the word
  // first, then its auxiliary, then fixed words.
  std::stable_sort(parts.begin(), parts.end(), [](const RebuildPart& a, const RebuildPart& b) { return a.first < b.first; });
  // Tested again, since the particles around "uspe" may have come in after the first test.
  if (parts.size() > max_parts || !std::all_of(parts.begin(), parts.end(), inside)) return Outcome::none;
  const int segment_first = c.firstToken;
  const auto verb_first = [&](int k) {
    return k == segment_first && w_.has_readings(k) && w_.msd(k, 0)[0] == 'G';
  };
  std::vector<std::string> texts;
  for (const auto& p : parts) texts.push_back(p.text);
  ExchangeRebuildParts(texts, parts.front().first <= segment_first);
  for (std::size_t i = 0; i < parts.size(); ++i) parts[i].text = texts[i];
  // Something now stands in front of the verb that opened the segment, so the verb loses its
  // capital.
  if (parts.size() > 1 && parts[0].count == 0 && parts[0].first == segment_first &&
      parts[1].first == segment_first && parts[1].count > 0 && verb_first(segment_first))
    parts[1].text = lower(parts[1].text);

  // 10. Join, with the words between the parts as written.
  std::string text;
  // The first token not yet accounted for; tokens between it and the next part are copied from the
  // segment.
  int covered_end = parts.front().first;
  const auto add = [&](std::string_view s) {
    if (s.empty()) return;
    if (!text.empty()) text += ' ';
    text += s;
  };
  // Set when "ne" and a following "je" have been written as "ni": the part holding "je" then adds
  // no text but still counts its tokens as covered.
  bool skip_je = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const RebuildPart& p = parts[i];
    const int end = p.first + p.count;
    if (skip_je) {
      skip_je = false;
      covered_end = std::max(covered_end, end);
      continue;
    }
    if (p.first >= covered_end) {
      for (int k = covered_end; k < p.first; ++k) {
        std::string word(w_.text(k));
        if (k == segment_first && verb_first(k)) word = lower(word);
        const bool ne_je = word == "ne" && k + 1 == p.first && same(p.text, "je");
        if (ne_je) {
          word = "ni";
          skip_je = true;
        }
        // A symbol such as a comma is joined to the text before it without a blank.
        if (w_.symbol(k) || text.empty()) {
          text += word;
        } else {
          text += ' ' + word;
        }
      }
    }
    if (skip_je) {
      skip_je = false;
      covered_end = std::max(covered_end, end);
      continue;
    }
    if (p.text == "ne" && i + 1 < parts.size() && parts[i + 1].text == "je") {
      add("ni");
      skip_je = true;
      covered_end = std::max(covered_end, end);
      continue;
    }
    // The comparison is with the whole text so far, so it works just at the beginning: "mi to" and
    // "je" become "mi je to", with "je" written over "to" and "to" added again.
    if (same(p.text, "je") &&
        one_of_texts(text, {"vama to", "nam to", "nama to", "ti to", "mi to", "ji to", "jim to",
                            "mu to", "jima to", "vam to"})) {
      text.replace(text.size() - 2, 2, "je");
      add("to");
    } else {
      add(p.text);
    }
    // The maximum keeps an insertion or an overlapping part from moving the mark back, which would
    // copy tokens a second time.
    covered_end = std::max(covered_end, end);
    // A text close to the room of a suggestion gives up the rebuild instead of being cut.
    if (text.size() + 20 >= PhraseInflection::room) return Outcome::none;
  }
  out.text = text;
  out.first = parts.front().first;
  // Counts the tokens from the first part to the end of the last one covered, copied words
  // included. It is 0 when the rebuild only inserts at one place.
  out.count = covered_end - parts.front().first;
  out.wordChanged = word_changes;
  return Outcome::rebuilt;
}
