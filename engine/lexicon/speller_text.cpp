// Word finding, case, conversions and list helpers of the word-list speller.
#include <cwctype>
#include <stdexcept>

#include "engine/lexicon/speller_tables.hpp"
#include "engine/lexicon/spell_checker.hpp"
#include "vantil/charset.hpp"
#include "vantil/sl_ctype.hpp"

namespace lxt {

namespace {

// std::locale throws when a name is not installed, so the names are tried in order and the classic
// locale is the last resort.
std::locale named_locale() {
    for (const char* name : {"sl_SI.UTF-8", "sl_SI.utf8", "C.UTF-8"}) {
        try {
            return std::locale(name);
        } catch (const std::runtime_error&) {
        }
    }
    return std::locale::classic();
}

// The UTF-16 facet takes the wide facet of the global locale of the moment it is made, so
// the global locale is the Slovenian one while it is made.
std::locale make_speller_locale() {
    auto sl = named_locale();
    auto previous = std::locale::global(sl);
    std::locale result(sl, new std::ctype<char16_t>());
    std::locale::global(previous);
    return result;
}

const std::locale& locale_instance() {
    static const std::locale instance = make_speller_locale();
    return instance;
}

const std::ctype<char16_t>& facet() {
    static const std::ctype<char16_t>& f = std::use_facet<std::ctype<char16_t>>(locale_instance());
    return f;
}

// Built at program start, as the speller's locale is.
[[maybe_unused]] const std::ctype<char16_t>& facet_at_start = facet();

bool is_hyphen(char16_t c) { return c == 0x2D || (c >= 0x2011 && c <= 0x2015) || c == 0x2212; }

// iswpunct and iswspace depend on the current C locale, so hyphens, dashes and control characters
// are also tested on their own.
bool is_separator(char16_t c) {
    if (c == u'\n' || c == 0x0B || c == u'\r') return true;
    if (std::iswpunct(c) || std::iswspace(c)) return true;
    return is_hyphen(c) || vantil::sl_iscntrl(c);
}

bool letter_or_digit(char16_t c) { return vantil::sl_isalpha(c) || vantil::sl_isdigit(c); }

// True if the words are equal or, with a positive allowance, differ by one inserted, removed or
// replaced character or one swap of neighbours. A larger allowance does not permit more edits.
template <typename Char>
bool one_edit(std::basic_string_view<Char> a, std::basic_string_view<Char> b, int allowance) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return true;
    if (allowance <= 0) return false;
    // One word is a prefix of the other here, so at most one character may be left over.
    if (i == a.size() || i == b.size()) return a.size() - i + (b.size() - i) <= 1;
    auto ra = a.substr(i + 1), rb = b.substr(i + 1);
    // A swap: "hsia" and "hisa" part at index 1, where s and i are crossed, and the rest "a" is
    // equal.
    if (i + 1 < a.size() && i + 1 < b.size() && a[i + 1] == b[i] && b[i + 1] == a[i] &&
        a.substr(i + 2) == b.substr(i + 2))
        return true;
    // In order: one character replaced, one extra in a, one extra in b. "miiza" and "miza" part at
    // index 2, and dropping the extra i leaves "za" in both.
    return ra == rb || ra == b.substr(i) || rb == a.substr(i);
}

}  // namespace

const std::locale& speller_locale() { return locale_instance(); }
// ASCII is converted by arithmetic, so its result does not depend on which locale was found.
char16_t to_lower_unit(char16_t c) { return c < 0x80 ? (c >= 'A' && c <= 'Z' ? c + 32 : c) : facet().tolower(c); }
char16_t to_upper_unit(char16_t c) { return c < 0x80 ? (c >= 'a' && c <= 'z' ? c - 32 : c) : facet().toupper(c); }

int word_case_class(std::u16string_view w) {
    if (w.empty()) return mixed_case;
    bool first_lower = vantil::sl_islower(w[0]), first_upper = vantil::sl_isupper(w[0]);
    bool later_upper = false, later_lower = false;
    for (std::size_t i = 1; i < w.size(); ++i) {
        later_upper = later_upper || vantil::sl_isupper(w[i]);
        later_lower = later_lower || vantil::sl_islower(w[i]);
    }
    if (first_lower && !later_upper) return lower_case;
    // A single capital meets this test and the next one; the order makes it initial_capital.
    if (first_upper && !later_upper) return initial_capital;
    if (first_upper && !later_lower) return all_capitals;
    return mixed_case;
}

// On entry start and end bound the search, and on return they bound the word, so the caller must
// set end again before the next call. output needs room for longest_word + 1 units.
unsigned next_word(const char16_t* text, std::size_t& start, std::size_t& end, char16_t* output) {
    std::size_t i = start;
    while (i < end && text[i] != 0 && is_separator(text[i])) ++i;
    output[0] = 0;
    if (i >= end || text[i] == 0) {
        start = end = i;
        return 0;
    }
    start = i;
    auto at_end = [&](std::size_t k) { return k >= end || text[k] == 0; };

    // A run that looks like a web or e-mail address.
    {
        std::size_t n = 0, letters = 0, signs = 0, ats = 0, k = i;
        bool url = true;
        for (; !at_end(k); ++k) {
            char16_t c = text[k];
            // Control characters are skipped in output but lie within the reported range, so that
            // range can be longer than the word.
            if (vantil::sl_iscntrl(c)) continue;
            char16_t next = at_end(k + 1) ? 0 : text[k + 1];
            if (vantil::sl_isalpha(c)) {
                ++letters;
            } else if (vantil::sl_isdigit(c)) {
            } else if (c == u'.') {
                // A dot must be followed by a letter or digit, so "beseda." fails here and is read
                // below as a plain word.
                if (!letter_or_digit(next)) url = false;
                ++signs;
            } else if (c == u':') {
                // Looks back in output rather than in text, because control characters are already
                // left out there.
                if (n >= 4 && output[n - 4] == u'h' && output[n - 3] == u't' && output[n - 2] == u't' &&
                    output[n - 1] == u'p')
                    ++signs;
                else
                    url = false;
            } else if (c == u'/' || c == u'\\') {
                bool after_colon = n > 0 && output[n - 1] == u':' && next == c;
                if (!(after_colon || letter_or_digit(next) || at_end(k + 1))) url = false;
            } else if (c == u'@') {
                // The sign @ adds nothing to signs, so an address still needs a dot, or a colon
                // after http, to qualify.
                if (++ats > 1) url = false;
            } else {
                break;
            }
            if (!url) break;
            if (n < longest_word) output[n++] = c;
        }
        if (url && signs > 0 && letters > 0) {
            output[n] = 0;
            end = k;
            return word_flag::found | word_flag::url_like;
        }
    }

    unsigned flags = word_flag::found | word_flag::all_letters | word_flag::all_digits;
    // This second pass starts again at the same place and overwrites whatever the address attempt
    // left in output.
    std::size_t n = 0, k = i;
    for (; !at_end(k); ++k) {
        char16_t c = text[k];
        if (vantil::sl_iscntrl(c)) continue;
        bool digit = vantil::sl_isdigit(c);
        if (!digit && !vantil::sl_isalpha(c)) break;
        // Characters past longest_word are neither stored nor reflected in the flags, but end
        // still moves past the whole word.
        if (n < longest_word) {
            output[n++] = c;
            if (!vantil::sl_isalphabet(c)) flags &= ~word_flag::all_letters;
            if (!digit) flags &= ~word_flag::all_digits;
        }
    }
    output[n] = 0;
    end = k;
    // The flag is also set for a word of exactly longest_word characters.
    if (n == longest_word) flags |= word_flag::long_word;
    return flags | static_cast<unsigned>(word_case_class({output, n})) << word_flag::case_shift;
}

int lower_case_word(const char16_t* word, char16_t* output) {
    std::size_t n = 0;
    for (; n < longest_word && word[n] != 0; ++n) output[n] = to_lower_unit(word[n]);
    output[n] = 0;
    // The class is taken from word after output is filled, so the two buffers must not overlap.
    return word_case_class({word, n});
}

std::string utf16_to_cp1250(std::u16string_view word) {
    const auto& t = cp1250_tables::get();
    std::string out;
    out.reserve(word.size());
    for (char16_t c : word) {
        if (c == 0) break;
        // Characters without a Windows-1250 code are dropped, so the result can be shorter than
        // the word and positions need not match.
        if (auto b = t.from_utf16(c)) out += static_cast<char>(b);
    }
    return out;
}

void to_iso646_yu(const char* text, char* output, std::size_t size) {
    if (size == 0) return;
    std::size_t n = 0;
    for (; n + 1 < size && text[n] != 0; ++n) output[n] = static_cast<char>(seven_bit_of(static_cast<unsigned char>(text[n])));
    output[n] = 0;
    output[size - 1] = 0;
}

void to_upper_utf16(char16_t* word, std::size_t n) {
    for (std::size_t i = 0; i < n && word[i] != 0; ++i) word[i] = to_upper_unit(word[i]);
}

// Compares unit values, not alphabetical order: č (0x10D) comes after z.
int compare_utf16(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (*a == 0) return 0;
    }
}

bool is_roman_numeral(std::string_view cp1250) {
    static constexpr std::uint16_t value[9] = {0, 1000, 500, 100, 50, 10, 5, 1, 0};
    auto rank = [](char c) {
        switch (c | 0x20) {
        case 'm': return 1;
        case 'd': return 2;
        case 'c': return 3;
        case 'l': return 4;
        case 'x': return 5;
        case 'v': return 6;
        case 'i': return 7;
        default: return 0;
        }
    };
    int p = 0, n = 0;
    std::uint16_t total = 0;
    // M may repeat freely, the other powers of ten up to three times, and D, L and V not at all.
    auto repeats_ok = [&] { return !((n >= 4 && p != 1) || (n >= 2 && p % 2 == 0 && p != 0)); };
    for (char ch : cp1250) {
        int r = rank(ch);
        if (r == 0) return false;
        if (r == p) {
            ++n;
        } else if (r > p) {
            if (!repeats_ok()) return false;
            if (p != 0) total = static_cast<std::uint16_t>(total + n * value[p]);
            p = r;
            n = 1;
        } else {
            if (n > 1 || p % 2 == 0 || p - r > 2) return false;
            total = static_cast<std::uint16_t>(total + value[r] - value[p]);
            // Moving one rank down with a count of zero stops the subtracted numeral from coming
            // again. XIV gives 10, then 10 + 5 - 1 = 14 and p = 8, so XIVI is refused.
            ++p;
            n = 0;
        }
    }
    if (!repeats_ok()) return false;
    if (p != 0) total = static_cast<std::uint16_t>(total + n * value[p]);
    return total != 0;
}

bool within_one_edit(std::string_view a, std::string_view b, int allowance) { return one_edit(a, b, allowance); }
bool within_one_edit(std::u16string_view a, std::u16string_view b, int allowance) {
    return one_edit(a, b, allowance);
}

// The list is a row of zero-ended words closed by an empty one. Returns 0 when the word was added
// or is already there, -1 when the list has no end within capacity, and -2 when the word does not
// fit.
int append_suggestion(const char16_t* word, char16_t* list, std::size_t capacity) {
    std::size_t length = 0;
    while (length < longest_word && word[length] != 0) ++length;
    std::size_t pos = 0;
    while (pos < capacity && list[pos] != 0) {
        std::size_t k = 0;
        while (pos + k < capacity && list[pos + k] != 0) ++k;
        if (pos + k >= capacity) return -1;
        if (k == length && std::equal(word, word + length, list + pos)) return 0;
        pos += k + 1;
    }
    if (pos >= capacity) return -1;
    // The word needs its own zero and a new closing one: "miza" in an empty list fills places 0 to
    // 5, so capacity must be at least 6.
    if (pos + length + 1 >= capacity) return -2;
    std::copy(word, word + length, list + pos);
    list[pos + length] = 0;
    list[pos + length + 1] = 0;
    return 0;
}

}  // namespace lxt
