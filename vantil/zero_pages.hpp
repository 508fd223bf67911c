#pragma once
// An allocator for large, mostly unused work areas. Blocks come from fresh anonymous pages,
// which the kernel hands out zero-filled and commits only when first touched; elements whose
// value-initialised form is all zero bytes are therefore left unwritten when a vector grows,
// so an area sized for the worst case costs memory only for the part a task really uses.
#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace vantil {

namespace zero_pages_detail {

// Blocks below this size come from malloc; their pages are shared with other data anyway.
inline constexpr std::size_t page_block_min = std::size_t{64} * 1024;

#if defined(__SANITIZE_ADDRESS__)
#define VANTIL_ZERO_PAGES_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTIL_ZERO_PAGES_SANITIZED 1
#endif
#endif
#if defined(VANTIL_ZERO_PAGES_SANITIZED)
// The sanitizer's calloc hands out fresh mapped pages for large blocks as well, and keeps
// its bounds checks; mapping the pages ourselves would hide overruns from it.
inline constexpr bool map_pages = false;
#else
inline constexpr bool map_pages = true;
#endif

inline void* allocate_zeroed(std::size_t bytes) {
  if (map_pages && bytes >= page_block_min) {
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
  }
  return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

inline void free_zeroed(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (map_pages && bytes >= page_block_min)
    ::munmap(p, bytes);
  else
    std::free(p);
}

// True when a value-initialised T is all zero bytes, so zeroed memory already holds one.
template <class T>
bool zero_is_value() {
  if constexpr (std::is_scalar_v<T>) {
    return true;
  } else if constexpr (!std::is_default_constructible_v<T>) {
    return false;
  } else {
    static const bool zero = [] {
      alignas(T) unsigned char probe[sizeof(T)];
      std::memset(probe, 0xa5, sizeof probe);
      T* t = ::new (static_cast<void*>(probe)) T();
      unsigned char bytes[sizeof(T)];
      std::memcpy(bytes, probe, sizeof bytes);
      t->~T();
      for (unsigned char b : bytes)
        if (b != 0) return false;
      return true;
    }();
    return zero;
  }
}

}  // namespace zero_pages_detail

template <class T>
struct zero_page_allocator {
  using value_type = T;

  zero_page_allocator() noexcept = default;
  template <class U>
  zero_page_allocator(const zero_page_allocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* p = zero_pages_detail::allocate_zeroed(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    zero_pages_detail::free_zeroed(p, n * sizeof(T));
  }

  // Value-initialisation on fresh memory: nothing to write when zero bytes are the value.
  template <class U>
  void construct(U* p) {
    if (!zero_pages_detail::zero_is_value<U>()) ::new (static_cast<void*>(p)) U();
  }
  // Memory beyond a vector's size stays zero: a destroyed element's bytes are cleared, so
  // growing again after a shrink finds zeroes there too. Untouched pages are only read.
  template <class U>
  void destroy(U* p) noexcept {
    p->~U();
    if (!zero_pages_detail::zero_is_value<U>()) return;
    auto* bytes = reinterpret_cast<unsigned char*>(p);
    for (std::size_t i = 0; i < sizeof(U); ++i) {
      if (bytes[i] != 0) {
        std::memset(bytes, 0, sizeof(U));
        return;
      }
    }
  }
  template <class U, class A, class... Rest>
  void construct(U* p, A&& a, Rest&&... rest) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a), std::forward<Rest>(rest)...);
  }

  template <class U>
  friend bool operator==(const zero_page_allocator&, const zero_page_allocator<U>&) noexcept {
    return true;
  }
};

// A vector whose value-initialised growth leaves fresh pages untouched.
template <class T>
using zero_page_vector = std::vector<T, zero_page_allocator<T>>;

}  // namespace vantil
