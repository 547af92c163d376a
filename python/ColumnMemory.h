#pragma once
// The memory of a frame's large columns, taken as numpy takes its own:
// aligned to a huge page and advised for transparent huge pages where the
// kernel offers them, so that a column of millions of rows is touched in
// few page faults; and left unwritten until its rows are written, so that
// no page is touched twice. Numpy frees it with the array that holds it.
#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace qv::python {

inline constexpr std::size_t HugePageBytes = std::size_t{2} << 20;
// Numpy advises its arrays from 4 MiB on.
inline constexpr std::size_t HugeColumnBytes = std::size_t{4} << 20;

template <typename T>
struct ColumnAllocator {
  using value_type = T;

  ColumnAllocator() = default;
  template <typename U>
  explicit ColumnAllocator(const ColumnAllocator<U>& /*other*/) {}

  static T* allocate(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < HugeColumnBytes) return static_cast<T*>(::operator new(bytes));
    const std::size_t rounded = (bytes + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    void* memory = std::aligned_alloc(HugePageBytes, rounded);
    if (memory == nullptr) throw std::bad_alloc();
    // Only advice: where the kernel has no huge pages, the pages are small.
    madvise(memory, rounded, MADV_HUGEPAGE);
    return static_cast<T*>(memory);
  }
  static void deallocate(T* memory, std::size_t count) {
    if (count * sizeof(T) < HugeColumnBytes)
      ::operator delete(memory);
    else
      std::free(memory);
  }

  // A value made without arguments is left unwritten (a row is written
  // once, in place); any other is made as given.
  template <typename U>
  static void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Arguments>
  static void construct(U* at, Arguments&&... arguments) {
    ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
  }

  template <typename U>
  bool operator==(const ColumnAllocator<U>& /*other*/) const {
    return true;
  }
};

template <typename T>
using ColumnValues = std::vector<T, ColumnAllocator<T>>;

}  // namespace qv::python
