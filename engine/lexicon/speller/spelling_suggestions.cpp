// The spelling suggestion search: candidates in a fixed order, each offered when the word
// list holds it.
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "engine/lexicon/speller/speller_tables.hpp"
#include "engine/lexicon/speller/spell_checker.hpp"
#include "engine/lexicon/speller/word_list_registry.hpp"

namespace lxt {

namespace {

// Alphabets and keyboard neighbours in the 7-bit form (ž ` š { đ | ć } č ~).
constexpr const char* by_frequency = "aeiourslbc~}d|fghjkmnpq{tvwxyz`";
constexpr const char* alphabetical = "abc~}d|efghijklmnopqrs{tuvwxyz`";

const char* neighbours(unsigned char letter) {
    switch (letter) {
    case '`': return "}lpo{";
    case 'a': return "sqwyx";
    case 'b': return "vngfh";
    case 'c': return "vxdf~";
    case 'd': return "sfecrx";
    case 'e': return "rdwsfa";
    case 'f': return "dgrvtc";
    case 'g': return "hfbtvz";
    case 'h': return "jgznub";
    case 'i': return "oukjl";
    case 'j': return "khumniz";
    case 'k': return "ljimoug";
    case 'l': return "k~opiv";
    case 'm': return "nkjl";
    case 'n': return "mbjh";
    case 'o': return "iplk~";
    case 'p': return "o{~l";
    case 'q': return "was";
    case 'r': return "etfdg";
    case 's': return "adewxy{";
    case 't': return "rzgfh";
    case 'u': return "izjhkvl";
    case 'v': return "bcgfl";
    case 'w': return "eqsad";
    case 'x': return "cyds";
    case 'y': return "xasz";
    case 'z': return "uthgj`";
    case '{': return "p|~}`\\";  // the capital Đ ('\') is never a letter
    case '|': return "{`}";
    case '}': return "~`{|p";
    case '~': return "l}po{";
    default: return "";
    }
}

bool is_vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }
bool is_letter(char c) { return static_cast<unsigned char>(c) >= 96 && static_cast<unsigned char>(c) <= 126; }

// Builds each candidate from the word in one work area and tests it at once; a non-zero
// answer of the test ends the search.
class candidate_search {
public:
    candidate_search(spell_checker& speller, suggestion_target& target, std::string_view w)
        : speller_(speller), target_(target), w_(w) {}

    int result = 0;

    bool test(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
        std::size_t n = 0;
        for (auto part : {a, b, c}) {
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
        const std::size_t l = w_.size();
        auto W = w_;
        auto without = [&](std::size_t p) { return test(W.substr(0, p), W.substr(p + 1)); };
        auto insert = [&](std::size_t p, std::string_view x) { return test(W.substr(0, p), x, W.substr(p)); };

        if (l >= 3)
            for (std::size_t m = 0; m + 1 < l; ++m)
                if ((W[m] == 'l' || W[m] == 'n') && W[m + 1] == 'j' && !without(m + 1)) return false;
        if (l >= 2)
            for (std::size_t t = 0; t + 1 < l; ++t)
                if ((W[t] == 'l' || W[t] == 'n') && W[t + 1] != 'j' && !insert(t + 1, "j")) return false;
        if (l >= 3)
            for (std::size_t m = 0; m + 2 < l; ++m)
                if (W[m] == 'i' && W[m + 1] == 'j' && is_vowel(W[m + 2]) && !without(m + 1)) return false;
        if (l >= 3)
            for (std::size_t u = 0; u + 1 < l; ++u)
                if (W[u] == 'i' && is_vowel(W[u + 1]) && !insert(u + 1, "j")) return false;
        if (l >= 3)
            for (std::size_t w = 0; w + 1 < l; ++w)
                if (W[w] == 'e' && W[w + 1] == 'r' && !without(w)) return false;
        if (l >= 2)
            for (std::size_t u = 0; u + 1 < l; ++u)
                if (!is_vowel(W[u]) && W[u + 1] == 'r' && !insert(u + 1, "e")) return false;
        if (l >= 2)
            for (std::size_t t = 0; t + 1 < l; ++t)
                if (W[t] == 'd' && W[t + 1] != 'd' && !insert(t + 1, "d")) return false;
        if (l >= 3)
            for (std::size_t t = 0; t + 1 < l; ++t)
                if (W[t] == W[t + 1]) {
                    std::size_t e = t;
                    while (e + 1 < l && W[e + 1] == W[t]) ++e;
                    if (!test(W.substr(0, t + 1), W.substr(e + 1))) return false;
                }
        if (l >= 2)
            for (std::size_t p = 1; p < l; ++p) {
                char s[2] = {W[p], W[p - 1]};
                if (!test(W.substr(0, p - 1), {s, 2}, W.substr(p + 1))) return false;
            }
        if (!test(W, "i")) return false;
        if (l >= 1 && W[0] == 'm' && !test("i", W)) return false;
        if (l >= 2)
            for (std::size_t v = 0; v < l; ++v) {
                if (!is_letter(W[v])) continue;
                char beside = v == 0 ? W[1] : W[v - 1];
                if (is_letter(beside) && std::strchr(neighbours(W[v]), beside) && !without(v)) return false;
            }
        for (std::size_t v = 0; v < l; ++v) {
            if (!is_letter(W[v])) continue;
            for (const char* c = neighbours(W[v]); *c; ++c)
                if (!test(W.substr(0, v), {c, 1}, W.substr(v + 1))) return false;
        }
        if (l >= 3)
            for (std::size_t p = 2; p < l; ++p) {
                char s[3] = {W[p], W[p - 1], W[p - 2]};
                if (!test(W.substr(0, p - 2), {s, 3}, W.substr(p + 1))) return false;
            }
        for (const char* x = by_frequency; *x; ++x)
            for (std::size_t p = 0; p <= l; ++p)
                if (!insert(p, {x, 1})) return false;
        if (l >= 2)
            for (std::size_t p = 0; p < l; ++p)
                if (!without(p)) return false;
        for (std::size_t p = 0; p < l; ++p)
            for (const char* x = alphabetical; *x; ++x)
                if (*x != W[p] && !test(W.substr(0, p), {x, 1}, W.substr(p + 1))) return false;
        if (l >= 3)
            for (std::size_t p = 2; p < l; ++p) {
                char r1[3] = {W[p - 1], W[p], W[p - 2]};
                if (!test(W.substr(0, p - 2), {r1, 3}, W.substr(p + 1))) return false;
                char r2[3] = {W[p], W[p - 2], W[p - 1]};
                if (!test(W.substr(0, p - 2), {r2, 3}, W.substr(p + 1))) return false;
            }
        return true;
    }

private:
    spell_checker& speller_;
    suggestion_target& target_;
    std::string_view w_;
    char area_[2 * longest_word + 4];
};

}  // namespace

void spell_checker::suggest(char16_t* output, std::size_t capacity, const char16_t* text, std::size_t count) {
    store_word(text, count);
    if (!handle || handle->tag != word_list_tag) throw std::bad_alloc();
    if (!engine_word_list_ready() || word.empty()) throw std::runtime_error("failed to suggest spelling");
    if (output == nullptr || capacity < 2) throw std::bad_alloc();
    output[0] = output[1] = 0;

    word_forms& forms = forms_;  // kept between calls so that its strings keep their room
    unsigned flags = find_word(forms);
    complete_forms(forms);
    suggestion_target target{&forms, handle.get(), output, std::min<std::size_t>(capacity, 0xFFFFFFFF)};
    if (flags == 0 || !handle->loaded || (flags & word_flag::url_like)) return;

    char w[2 * longest_word + 2];
    to_iso646_yu(forms.cp1250.c_str(), w, sizeof w);
    seven_bit_lower(w);

    candidate_search search(*this, target, w);
    if (!search.test(w)) return;
    if (handle->supplementary_slot >= 0) {
        int m = match_word_list(handle->supplementary_slot, forms, &target);
        if (m == word_list_busy) throw std::runtime_error("failed to suggest spelling");
        if (m != 0 && m != -1) return;
    }
    search.run_rules();
}

}  // namespace lxt
