// The spelling suggestion search: candidates in a fixed order, each offered when the word
// list holds it.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/lexicon/speller/speller_tables.hpp"
#include "engine/lexicon/speller/spell_checker.hpp"
#include "engine/lexicon/speller/word_list_registry.hpp"

namespace lxt {

namespace {

// Alphabets and keyboard neighbours in the 7-bit form (ž ` š { đ | ć } č ~).
constexpr const char* by_frequency = "aeiourslbc~}d|fghjkmnpq{tvwxyz`";
// This string and by_frequency must each hold the 31 letter codes 96 to 126, since
// insert_any_letter and replace_any_letter can try only what is listed. The order of the string is
// the order in which candidates reach the word list.
constexpr const char* alphabetical = "abc~}d|efghijklmnopqrs{tuvwxyz`";

// The order within each string is the order in which keyboard_neighbours tries the replacements.
// The relation need not be mutual: u lists v, but v does not list u. Codes without a case give an
// empty string, so loops over the result simply do nothing.
const char* neighbours(unsigned char letter) {
  switch (letter) {
    case '`':
      return "}lpo{";
    case 'a':
      return "sqwyx";
    case 'b':
      return "vngfh";
    case 'c':
      return "vxdf~";
    case 'd':
      return "sfecrx";
    case 'e':
      return "rdwsfa";
    case 'f':
      return "dgrvtc";
    case 'g':
      return "hfbtvz";
    case 'h':
      return "jgznub";
    case 'i':
      return "oukjl";
    case 'j':
      return "khumniz";
    case 'k':
      return "ljimoug";
    case 'l':
      return "k~opiv";
    case 'm':
      return "nkjl";
    case 'n':
      return "mbjh";
    case 'o':
      return "iplk~";
    case 'p':
      return "o{~l";
    case 'q':
      return "was";
    case 'r':
      return "etfdg";
    case 's':
      return "adewxy{";
    case 't':
      return "rzgfh";
    case 'u':
      return "izjhkvl";
    case 'v':
      return "bcgfl";
    case 'w':
      return "eqsad";
    case 'x':
      return "cyds";
    case 'y':
      return "xasz";
    case 'z':
      return "uthgj`";
    case '{':
      return "p|~}`\\";  // the capital Đ ('\') is never a letter
    case '|':
      return "{`}";
    case '}':
      return "~`{|p";
    case '~':
      return "l}po{";
    default:
      return "";
  }
}

// The marked letters a plain one stands for when the marks were left out (c for č or ć, s for
// š, z for ž).
const char* marked_forms(char letter) {
  // Returns the replacements as a string, so an empty result also serves as the test that a letter
  // has no marked form; restore_marks relies on that.
  switch (letter) {
    case 'c':
      return "~}";
    case 's':
      return "{";
    case 'z':
      return "`";
    default:
      return "";
  }
}

// Words with many plain c, s and z would give thousands of markings; past this many the
// search goes on to the other passes.
constexpr int most_markings = 512;

bool is_vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }
// The cast matters where char is signed: a byte above 127 would otherwise compare as a negative
// number.
bool is_letter(char c) {
  return static_cast<unsigned char>(c) >= 96 && static_cast<unsigned char>(c) <= 126;
}

// Builds each candidate from the word in one work area and tests it at once; a non-zero
// answer of the test ends the search.
class candidate_search {
 public:
  // Keeps a view of the word, not a copy, so the buffer behind w must outlive the search and stay
  // unchanged during it.
  candidate_search(spell_checker& speller, suggestion_target& target, std::string_view w)
      : speller_(speller), target_(target), w_(w) {}

  // The last answer of try_candidate; zero means that the search may go on.
  int result = 0;

  // Joins up to three pieces into one zero-terminated candidate and returns true to go on. The
  // pieces must not point into area_, because memcpy does not allow overlap.
  bool test(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    std::size_t n = 0;
    for (auto part : {a, b, c}) {
      // A defaulted view has a null data pointer, which must not be handed to memcpy even for zero
      // bytes.
      if (part.empty()) continue;
      std::memcpy(area_ + n, part.data(), part.size());
      n += part.size();
    }
    area_[n] = 0;
    result = speller_.try_candidate(area_, target_);
    return result == 0;
  }

  // Runs the passes in order; false as soon as one ends the search.
  bool run_rules() {
    using pass = bool (candidate_search::*)();
    // The order here is the order of the suggestions: narrow edits with few candidates come first,
    // and the broad passes that try the whole alphabet come late. Moving an entry changes which
    // words are offered first. Different passes can build the same candidate, and nothing here
    // filters such repeats.
    static constexpr pass passes[] = {
        &candidate_search::restore_marks,
        &candidate_search::drop_j_after_l_or_n,
        &candidate_search::add_j_after_l_or_n,
        &candidate_search::drop_j_between_i_and_vowel,
        &candidate_search::add_j_between_i_and_vowel,
        &candidate_search::drop_e_before_r,
        &candidate_search::add_e_before_r,
        &candidate_search::double_d,
        &candidate_search::single_of_repeated_letter,
        &candidate_search::swap_adjacent,
        &candidate_search::add_final_i,
        &candidate_search::add_i_before_initial_m,
        &candidate_search::drop_letter_beside_keyboard_neighbour,
        &candidate_search::keyboard_neighbours,
        &candidate_search::reverse_three,
        &candidate_search::insert_any_letter,
        &candidate_search::drop_any_letter,
        &candidate_search::replace_any_letter,
        &candidate_search::rotate_three,
    };
    for (pass p : passes)
      if (!(this->*p)()) return false;
    return true;
  }

 private:
  // The passes, each false as soon as a candidate ends the search.
  bool without(std::size_t p) { return test(w_.substr(0, p), w_.substr(p + 1)); }
  // Puts x before position p; p may equal the word length, which appends.
  bool insert(std::size_t p, std::string_view x) { return test(w_.substr(0, p), x, w_.substr(p)); }
  bool replace(std::size_t p, std::string_view x) {
    return test(w_.substr(0, p), x, w_.substr(p + 1));
  }

  // A word typed without its marks is the commonest misspelling: every way of putting them
  // back, fewest first, comes before any other edit.
  bool restore_marks() {
    // Positions of the letters that have a marked form. For "cas" these are 0 and 2, giving "~as",
    // "}as" and "ca{" with one mark, then "~a{" and "}a{" with two. The unmarked word is left out
    // because suggest has already tested it.
    std::vector<std::size_t> plain;
    for (std::size_t p = 0; p < w_.size(); ++p)
      if (*marked_forms(w_[p])) plain.push_back(p);
    std::string word(w_);
    // One budget is shared by all the mark counts, so a long word may use it up before the higher
    // counts are reached.
    int budget = most_markings;
    for (std::size_t marks = 1; marks <= plain.size(); ++marks)
      if (!mark(word, plain, 0, marks, budget)) return false;
    return true;
  }
  // Marks `left` more of the plain letters from plain[from] on, in every way.
  bool mark(std::string& word, const std::vector<std::size_t>& plain, std::size_t from,
            std::size_t left, int& budget) {
    // A full marking costs one unit of budget. Once the budget is spent the answer is still true
    // without a test, because running out ends this pass and not the whole search.
    if (left == 0) return --budget < 0 || test(word);
    // The bound i + left keeps enough letters in reserve for the marks still to be placed.
    for (std::size_t i = from; i + left <= plain.size() && budget > 0; ++i) {
      const char letter = word[plain[i]];
      for (const char* m = marked_forms(letter); *m; ++m) {
        word[plain[i]] = *m;
        const bool go_on = mark(word, plain, i + 1, left - 1, budget);
        // The plain letter goes back before the result is looked at, so the next form and the
        // callers further up find the word as it was.
        word[plain[i]] = letter;
        if (!go_on) return false;
      }
    }
    return true;
  }

  // The minimum of three letters leaves at least two in the candidate: "konj" gives "kon".
  bool drop_j_after_l_or_n() {
    if (w_.size() >= 3)
      for (std::size_t m = 0; m + 1 < w_.size(); ++m)
        if ((w_[m] == 'l' || w_[m] == 'n') && w_[m + 1] == 'j' && !without(m + 1)) return false;
    return true;
  }
  // A final l or n is not handled here, since the loop needs a following letter; insert_any_letter
  // covers that place later.
  bool add_j_after_l_or_n() {
    if (w_.size() >= 2)
      for (std::size_t t = 0; t + 1 < w_.size(); ++t)
        if ((w_[t] == 'l' || w_[t] == 'n') && w_[t + 1] != 'j' && !insert(t + 1, "j")) return false;
    return true;
  }
  // Turns "dija" into "dia"; add_j_between_i_and_vowel is the reverse edit.
  bool drop_j_between_i_and_vowel() {
    if (w_.size() >= 3)
      for (std::size_t m = 0; m + 2 < w_.size(); ++m)
        if (w_[m] == 'i' && w_[m + 1] == 'j' && is_vowel(w_[m + 2]) && !without(m + 1))
          return false;
    return true;
  }
  bool add_j_between_i_and_vowel() {
    if (w_.size() >= 3)
      for (std::size_t u = 0; u + 1 < w_.size(); ++u)
        if (w_[u] == 'i' && is_vowel(w_[u + 1]) && !insert(u + 1, "j")) return false;
    return true;
  }
  bool drop_e_before_r() {
    if (w_.size() >= 3)
      for (std::size_t w = 0; w + 1 < w_.size(); ++w)
        if (w_[w] == 'e' && w_[w + 1] == 'r' && !without(w)) return false;
    return true;
  }
  // An r counts as a non-vowel too, so "rr" is split into "rer". An r at the start of the word has
  // no letter before it and is passed over.
  bool add_e_before_r() {
    if (w_.size() >= 2)
      for (std::size_t u = 0; u + 1 < w_.size(); ++u)
        if (!is_vowel(w_[u]) && w_[u + 1] == 'r' && !insert(u + 1, "e")) return false;
    return true;
  }
  bool double_d() {
    if (w_.size() >= 2)
      for (std::size_t t = 0; t + 1 < w_.size(); ++t)
        if (w_[t] == 'd' && w_[t + 1] != 'd' && !insert(t + 1, "d")) return false;
    return true;
  }
  bool single_of_repeated_letter() {
    const std::size_t l = w_.size();
    if (l >= 3)
      for (std::size_t t = 0; t + 1 < l; ++t)
        if (w_[t] == w_[t + 1]) {
          // Finds the end of the run that starts at t and keeps one letter from t on. Since t then
          // moves by one, a longer run is shortened step by step: "aaab" gives "ab" first and
          // "aab" next.
          std::size_t e = t;
          while (e + 1 < l && w_[e + 1] == w_[t]) ++e;
          if (!test(w_.substr(0, t + 1), w_.substr(e + 1))) return false;
        }
    return true;
  }
  // For "teh" the candidates are "eth" and then "the".
  bool swap_adjacent() {
    if (w_.size() >= 2)
      for (std::size_t p = 1; p < w_.size(); ++p) {
        char s[2] = {w_[p], w_[p - 1]};
        if (!test(w_.substr(0, p - 1), {s, 2}, w_.substr(p + 1))) return false;
      }
    return true;
  }
  bool add_final_i() { return test(w_, "i"); }
  // Returns true without a test when the word does not begin with m.
  bool add_i_before_initial_m() { return !(w_.size() >= 1 && w_[0] == 'm' && !test("i", w_)); }
  bool drop_letter_beside_keyboard_neighbour() {
    if (w_.size() >= 2)
      for (std::size_t v = 0; v < w_.size(); ++v) {
        if (!is_letter(w_[v])) continue;
        // The first letter is compared with the one after it, the others with the one before. In
        // "sdan" s and d are neighbours, so both "dan" and "san" are tried.
        char beside = v == 0 ? w_[1] : w_[v - 1];
        // The letter check on beside has to come first: strchr would also find a zero character,
        // at the end of the string.
        if (is_letter(beside) && std::strchr(neighbours(w_[v]), beside) && !without(v))
          return false;
      }
    return true;
  }
  bool keyboard_neighbours() {
    for (std::size_t v = 0; v < w_.size(); ++v) {
      if (!is_letter(w_[v])) continue;
      for (const char* c = neighbours(w_[v]); *c; ++c)
        if (!replace(v, {c, 1})) return false;
    }
    return true;
  }
  bool reverse_three() {
    if (w_.size() >= 3)
      for (std::size_t p = 2; p < w_.size(); ++p) {
        char s[3] = {w_[p], w_[p - 1], w_[p - 2]};
        if (!test(w_.substr(0, p - 2), {s, 3}, w_.substr(p + 1))) return false;
      }
    return true;
  }
  // The letter is the outer loop, so "a" is tried in every place before "e" is tried at all. A
  // five-letter word gives 31 * 6 = 186 candidates.
  bool insert_any_letter() {
    for (const char* x = by_frequency; *x; ++x)
      for (std::size_t p = 0; p <= w_.size(); ++p)
        if (!insert(p, {x, 1})) return false;
    return true;
  }
  // A single letter is left alone, because dropping it would make an empty candidate.
  bool drop_any_letter() {
    if (w_.size() >= 2)
      for (std::size_t p = 0; p < w_.size(); ++p)
        if (!without(p)) return false;
    return true;
  }
  // Here the position is the outer loop: the first letter goes through the whole alphabet before
  // the second one changes.
  bool replace_any_letter() {
    for (std::size_t p = 0; p < w_.size(); ++p)
      for (const char* x = alphabetical; *x; ++x)
        if (*x != w_[p] && !replace(p, {x, 1})) return false;
    return true;
  }
  // "abc" gives "bca" and "cab". Together with swap_adjacent and reverse_three this covers the
  // five other orders of three neighbouring letters.
  bool rotate_three() {
    if (w_.size() >= 3)
      for (std::size_t p = 2; p < w_.size(); ++p) {
        char r1[3] = {w_[p - 1], w_[p], w_[p - 2]};
        if (!test(w_.substr(0, p - 2), {r1, 3}, w_.substr(p + 1))) return false;
        char r2[3] = {w_[p], w_[p - 2], w_[p - 1]};
        if (!test(w_.substr(0, p - 2), {r2, 3}, w_.substr(p + 1))) return false;
      }
    return true;
  }

  spell_checker& speller_;
  suggestion_target& target_;
  std::string_view w_;
  // Must hold the word, one inserted letter and the closing zero. The word comes from a buffer of
  // 2 * longest_word + 2 characters including its own zero, so the two sizes have to change
  // together.
  char area_[2 * longest_word + 4];
};

}  // namespace

// Checks the handle, the engine and the output, then tries the word itself, the supplementary list
// and the edit passes in that order. An answer that ends the search at one stage skips the later
// ones.
void spell_checker::suggest(char16_t* output, std::size_t capacity, const char16_t* text,
                            std::size_t count) {
  store_word(text, count);
  if (!handle || handle->tag != word_list_tag) throw speller_argument_error("not a word list");
  if (!engine_word_list_ready() || word.empty())
    throw std::runtime_error("failed to suggest spelling");
  if (output == nullptr || capacity < 2)
    throw speller_argument_error("no room for a suggestion list");
  // Two zeros make an empty list, so the early returns below leave a valid result; this is why a
  // capacity under two is refused.
  output[0] = output[1] = 0;

  word_forms& forms = forms_;  // kept between calls so that its strings keep their room
  unsigned flags = find_word(forms);
  complete_forms(forms);
  // The target points at forms and at the caller's buffer, and one target serves the whole search,
  // so the suggestions from the different stages go through the same object.
  suggestion_target target{&forms, handle.get(), output,
                           std::min<std::size_t>(capacity, 0xFFFFFFFF)};
  if (flags == 0 || !handle->loaded || (flags & word_flag::url_like)) return;

  char w[2 * longest_word + 2];
  to_iso646_yu(forms.cp1250.c_str(), w, sizeof w);
  seven_bit_lower(w);

  candidate_search search(*this, target, w);
  // The unedited word is the first candidate, ahead of both the supplementary list and the edits.
  if (!search.test(w)) return;
  if (handle->supplementary_slot >= 0) {
    int m = match_word_list(handle->supplementary_slot, forms, &target);
    if (m == word_list_busy) throw std::runtime_error("failed to suggest spelling");
    // Zero and -1 both let the search go on to the edit passes; other values end it here.
    if (m != 0 && m != -1) return;
  }
  search.run_rules();
}

}  // namespace lxt
