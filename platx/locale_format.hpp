#pragma once
// printf-style formatting in an explicit locale (the thread's locale is restored after).
#include <locale.h>

#include <cstdarg>
#include <cstddef>

namespace platx {

int vsnprintf_l(char* buffer, std::size_t size, locale_t locale, const char* format,
                std::va_list args);

}  // namespace platx
