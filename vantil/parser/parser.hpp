#pragma once
// Base of the composable parsers: every parser answers whether its construct starts at a
// position of a text and where it ends, and keeps what it found until the next match.
//
// Writing a parser:
// - match(text, start, end, flags) reads nothing at or beyond end and, unless the class says
//   otherwise, treats a NUL unit as the end of the text; it never throws on input.
// - On success it sets interval to [start, where the construct ends) and its recorded values
//   (accept); on failure it resets them and returns false (fail). Override invalidate when the
//   class records more than the interval, and call the base from it.
// - A composite holds its parts as shared pointers (part<CharT>, or a typed pointer when it
//   reads a subclass's fields: basic_set's hit, basic_integer's value), passes its flags on
//   unchanged, and reads a part's interval right after calling it. Builders usually lend
//   parts they own (borrow); a composite must not outlive such parts.
// - Loops over parts go through step, so that a part matching empty cannot stall them.
// - A graph of parsers is stateful: one thread at a time.
// The basic parsers are in basic.hpp, hosts in host.hpp, URLs in url.hpp and the entity-text
// leaves in sgml_parsers.hpp.

#include <cstddef>
#include <cstdint>
#include <locale>
#include <memory>

namespace vantil {

// Deleter for parts that a composite refers to but does not own.
template <class T>
struct no_delete {
  void operator()(T*) const noexcept {}
};

}  // namespace vantil

namespace vantil::parser {

using match_flags = std::uint32_t;
// Compare letters without regard to case.
inline constexpr match_flags match_case_insensitive = 1;
// Line feed and carriage return count as white space.
inline constexpr match_flags match_multiline = 2;

// "All ones": no member / no alternative matched.
inline constexpr std::size_t no_hit = static_cast<std::size_t>(-1);

// Matched range [start, end); start 1, end 0 means no match. An empty range is a match.
struct match_interval {
  std::size_t start = 1;
  std::size_t end = 0;

  bool valid() const noexcept { return start <= end; }
  std::size_t length() const noexcept { return valid() ? end - start : 0; }
  void invalidate() noexcept {
    start = 1;
    end = 0;
  }
  friend bool operator==(const match_interval&, const match_interval&) = default;
};

template <class CharT>
class basic_parser {
 public:
  using char_type = CharT;

  explicit basic_parser(const std::locale& loc = std::locale()) : locale(loc) {}
  basic_parser(const basic_parser&) = default;
  virtual ~basic_parser() = default;

  virtual void invalidate() { interval.invalidate(); }

  // Tries the construct at start, reading nothing at or beyond end. On failure the parser
  // is left invalidated. Never throws on any input.
  virtual bool match(const CharT* text, std::size_t start, std::size_t end, match_flags flags) = 0;

  bool matched() const noexcept { return interval.valid(); }

  match_interval interval;
  const std::locale locale;

 protected:
  bool accept(std::size_t start, std::size_t end) {
    interval.start = start;
    interval.end = end;
    return true;
  }
  bool fail() {
    invalidate();
    return false;
  }
  // The common precondition: a code unit to look at, and not the terminating NUL.
  static bool has_unit(const CharT* text, std::size_t start, std::size_t end) noexcept {
    return start < end && text[start] != CharT(0);
  }
};

template <class CharT>
using part = std::shared_ptr<basic_parser<CharT>>;

// A shared pointer that refers to a parser owned elsewhere (the graph's builder).
template <class T>
std::shared_ptr<T> borrow(T& parser) {
  return std::shared_ptr<T>(&parser, no_delete<T>{});
}

// Matches p at pos; on success next is where it ended. A match that consumes nothing counts as
// none, so that loops over parts always move forward.
template <class CharT>
bool step(basic_parser<CharT>& p, const CharT* text, std::size_t pos, std::size_t end,
          match_flags flags, std::size_t& next) {
  if (!p.match(text, pos, end, flags) || p.interval.end <= pos) return false;
  next = p.interval.end;
  return true;
}

// Matches p at pos (an empty match counts); on success pos moves to its end.
template <class CharT>
bool match_at(basic_parser<CharT>& p, const CharT* text, std::size_t& pos, std::size_t end,
              match_flags flags) {
  if (!p.match(text, pos, end, flags)) return false;
  pos = p.interval.end;
  return true;
}

// Tries digit parts in order at pos; returns the index of the first that consumes something
// (next = its end), or no_hit.
template <class CharT, class Parts>
std::size_t match_digit(const Parts& digits, const CharT* text, std::size_t pos, std::size_t end,
                        match_flags flags, std::size_t& next) {
  std::size_t d = 0;
  for (const auto& digit : digits) {
    if (step<CharT>(*digit, text, pos, end, flags, next)) return d;
    ++d;
  }
  return no_hit;
}

}  // namespace vantil::parser
