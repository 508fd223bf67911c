/*
 * Formats text under a given locale by switching the calling thread's locale around a single
 * vsnprintf call.
 */
#include "platx/locale_format.hpp"

#include <cstdio>

namespace platx {

int vsnprintf_l(char* buffer, std::size_t size, locale_t locale, const char* format,
                std::va_list args) {
  // A null locale switches nothing, so the thread's current one applies.
  locale_t previous = locale ? ::uselocale(locale) : nullptr;
  int n = std::vsnprintf(buffer, size, format, args);
  if (previous) ::uselocale(previous);
  return n;
}

}  // namespace platx
