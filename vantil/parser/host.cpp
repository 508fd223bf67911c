/*
 * Matches DNS names and IPv4 and IPv6 addresses from a given position and records where their
 * pieces lie and what an address is worth. Units are read through exchangeable part parsers, so
 * the code here holds only the grammar: counts, ranges and what may follow what. Each match ends
 * in accept with the interval it took or in fail, and text after the matched prefix is left to the
 * caller. Results stay in the parser and its parts until the next match overwrites them, so read
 * them before matching again.
 */
#include "vantil/parser/host.hpp"

namespace vantil::parser {

// basic_dns_domain_char

template <class CharT>
basic_dns_domain_char<CharT>::basic_dns_domain_char(bool international_, const std::locale& loc)
    : basic_parser<CharT>(loc),
      international(international_),
      ctype_(&std::use_facet<std::ctype<CharT>>(this->locale)) {}

// A hyphen matches just as a letter does; not_hyphen is what tells them apart, and basic_dns_name
// reads it right after each step. A failed match leaves the flag as it was, so it means something
// only after success.
template <class CharT>
bool basic_dns_domain_char<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                         match_flags) {
  if (!this->has_unit(text, start, end)) return this->fail();
  const auto u = static_cast<unsigned char>(text[start]);
  // The unsigned value keeps bytes from 0x80 up out of these ranges even where char is signed, and
  // u < 0x80 keeps them away from the locale test.
  if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
      (international && u < 0x80 && ctype_->is(std::ctype_base::alnum, text[start]))) {
    not_hyphen = true;
  } else if (u == '-') {
    not_hyphen = false;
  } else {
    return this->fail();
  }
  return this->accept(start, start + 1);
}

// basic_dns_name

template <class CharT>
basic_dns_name<CharT>::basic_dns_name(int absolute_,
                                      std::shared_ptr<basic_dns_domain_char<CharT>> domain_char_,
                                      part<CharT> separator_, const std::locale& loc)
    : basic_parser<CharT>(loc),
      absolute(absolute_ != 0),
      domain_char(std::move(domain_char_)),
      separator(std::move(separator_)) {}

// pos is how far the scan has read, name_end how far the name is known to be good, and only
// name_end reaches the result. In "abc-.com" the scan reads four units, but name_end stays at 3
// because no letter or digit follows the hyphen.
template <class CharT>
bool basic_dns_name<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                  match_flags flags) {
  if (start >= end) return this->fail();
  std::size_t pos = start;
  std::size_t name_end = start;
  std::size_t labels = 0;
  bool started = false;
  // One pass per label; a label must start with a non-hyphen character.
  while (pos < end && text[pos] != CharT(0) && labels < max_labels) {
    std::size_t next;
    if (!step<CharT>(*domain_char, text, pos, end, flags, next) || !domain_char->not_hyphen) break;
    started = true;
    pos = name_end = next;
    bool after_hyphen = false;
    bool new_label = false;
    while (pos < end && text[pos] != CharT(0)) {
      // A label may not end in a hyphen, so after one the separator is not tried; the dot then
      // goes to domain_char, which does not take it, and the name ends.
      if (!after_hyphen && step<CharT>(*separator, text, pos, end, flags, next)) {
        // "ab.-cd" ends at 3 with absolute set and at 2 without, since the next label never
        // starts.
        if (absolute) name_end = next;
        pos = next;
        ++labels;
        new_label = true;
        break;
      }
      if (!step<CharT>(*domain_char, text, pos, end, flags, next)) break;
      after_hyphen = !domain_char->not_hyphen;
      if (!after_hyphen) name_end = next;
      pos = next;
    }
    if (!new_label) break;
  }
  if (!started) return this->fail();
  return this->accept(start, name_end);
}

// basic_ipv4_address

template <class CharT>
basic_ipv4_address<CharT>::basic_ipv4_address(std::array<part<CharT>, 10> digits_,
                                              part<CharT> separator_, const std::locale& loc)
    : basic_parser<CharT>(loc), digits(std::move(digits_)), separator(std::move(separator_)) {}

template <class CharT>
void basic_ipv4_address<CharT>::invalidate() {
  for (auto& c : components) c.invalidate();
  value = 0;
  basic_parser<CharT>::invalidate();
}

template <class CharT>
bool basic_ipv4_address<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                      match_flags flags) {
  value = 0;
  std::size_t pos = start;
  for (std::size_t i = 0; i < 4; ++i) {
    if (i > 0 && !step<CharT>(*separator, text, pos, end, flags, pos)) return this->fail();
    if (!this->has_unit(text, pos, end)) return this->fail();
    const std::size_t component_start = pos;
    unsigned n = 0;
    while (this->has_unit(text, pos, end)) {
      std::size_t next;
      const std::size_t d = match_digit<CharT>(digits, text, pos, end, flags, next);
      // A digit that would take the component above 255 is left outside the address.
      if (d == no_hit || n * 10 + d > 255) break;
      // n never exceeds 255, so runs of leading zeros cannot overflow it. For "256" it stops at
      // 25, and the 6 left over must then pass as a separator or end the last component.
      n = n * 10 + static_cast<unsigned>(d);
      pos = next;
    }
    if (pos == component_start) return this->fail();
    components[i] = {component_start, pos};
    value = (value << 8) + n;
  }
  return this->accept(start, pos);
}

// basic_ipv6_address

template <class CharT>
basic_ipv6_address<CharT>::basic_ipv6_address(std::array<part<CharT>, 16> digits_,
                                              part<CharT> separator_, part<CharT> scope_separator_,
                                              part<CharT> scope_id_, const std::locale& loc)
    : basic_parser<CharT>(loc),
      scope_id(std::move(scope_id_)),
      digits(std::move(digits_)),
      separator(std::move(separator_)),
      scope_separator(std::move(scope_separator_)) {}

template <class CharT>
void basic_ipv6_address<CharT>::invalidate() {
  for (auto& g : groups) g.invalidate();
  value.fill(0);
  if (scope_id) scope_id->invalidate();
  basic_parser<CharT>::invalidate();
}

// Groups are stored in reading order first and put in their final places after the loop, because
// the size of the gap is known only once the last group has been read.
template <class CharT>
bool basic_ipv6_address<CharT>::match(const CharT* text, std::size_t start, std::size_t end,
                                      match_flags flags) {
  for (auto& g : groups) g.invalidate();
  value.fill(0);
  constexpr std::size_t none = no_hit;
  std::size_t compressed = none;  // index of the group that follows the double colon
  std::size_t compressed_at = 0;  // position of the double colon's second colon
  std::size_t address_end = start;
  std::size_t i = 0;
  for (; i < 8; ++i) {
    std::size_t next;
    if (step<CharT>(*separator, text, address_end, end, flags, next)) {
      const std::size_t second = next;
      address_end = next;
      if (step<CharT>(*separator, text, second, end, flags, next)) {
        // A second double colon ends the address after its first colon.
        if (compressed != none) break;
        compressed = i;
        compressed_at = second;
        address_end = next;
      } else if (i == 0) {
        // An address may open with a double colon but not with a single one.
        return this->fail();
      }
    } else if (i > 0) {
      // Running out of groups early is fine only if a double colon can stand for the missing ones.
      if (compressed != none) break;
      return this->fail();
    }

    const std::size_t group_start = address_end;
    unsigned n = 0;
    std::size_t pos = group_start;
    while (this->has_unit(text, pos, end)) {
      std::size_t digit_end;
      const std::size_t d = match_digit<CharT>(digits, text, pos, end, flags, digit_end);
      // At most four significant digits; leading zeros are free.
      if (d == no_hit || n > 0x0FFF) break;
      // Four significant digits reach at most 0xFFFF, which fits the 16-bit group; a fifth is left
      // unread, so "12345::" fails at the 5.
      n = n * 16 + static_cast<unsigned>(d);
      pos = digit_end;
    }
    if (pos == group_start) {
      if (compressed != none) break;
      return this->fail();
    }
    groups[i] = {group_start, pos};
    value[i] = static_cast<std::uint16_t>(n);
    address_end = pos;
  }

  if (compressed != none) {
    // Move the groups read after the double colon to the end and fill the gap with zeros.
    const std::size_t shift = 8 - i;
    // Runs from the top down so that no group is overwritten before it is moved. For "1::2:3", i
    // is 3, compressed 1 and shift 5: groups 2 and 1 go to 7 and 6, and 1 to 5 become zero.
    for (std::size_t k = i; k-- > compressed;) {
      groups[k + shift] = groups[k];
      value[k + shift] = value[k];
    }
    for (std::size_t k = compressed; k < compressed + shift; ++k) {
      groups[k] = {compressed_at, compressed_at};
      value[k] = 0;
    }
  }

  // The separator is tried on a copy, so one without a scope id after it stays outside the
  // address.
  std::size_t scope_end = address_end;
  if (scope_separator && scope_id &&
      match_at<CharT>(*scope_separator, text, scope_end, end, flags) &&
      scope_id->match(text, scope_end, end, flags)) {
    address_end = scope_id->interval.end;
  } else if (scope_id) {
    scope_id->invalidate();
  }
  return this->accept(start, address_end);
}

template class basic_dns_domain_char<char>;
template class basic_dns_name<char>;
template class basic_ipv4_address<char>;
template class basic_ipv6_address<char>;

}  // namespace vantil::parser
