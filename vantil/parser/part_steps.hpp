#pragma once
// Steps over optional parts, shared by the number, identifier and special-token composites.

#include <cstddef>
#include <initializer_list>

#include "vantil/parser/parser.hpp"

namespace vantil::parser {

// Invalidates every part that is there (optional parts may be null).
template <class CharT>
void invalidate_present(std::initializer_list<basic_parser<CharT>*> parts) {
  for (auto* p : parts)
    if (p != nullptr) p->invalidate();
}

// The position after one match of an optional part at pos, or pos.
template <class CharT>
std::size_t skip_once(basic_parser<CharT>* p, const CharT* text, std::size_t pos, std::size_t end,
                      match_flags flags) {
  if (p != nullptr && p->match(text, pos, end, flags)) return p->interval.end;
  return pos;
}

// The position after every match of an optional part, one after the other, from pos.
template <class CharT>
std::size_t skip_all(basic_parser<CharT>* p, const CharT* text, std::size_t pos, std::size_t end,
                     match_flags flags) {
  std::size_t next;
  if (p != nullptr)
    while (step<CharT>(*p, text, pos, end, flags, next)) pos = next;
  return pos;
}

}  // namespace vantil::parser
