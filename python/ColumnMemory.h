#pragma once
// The memory of a frame's large columns, taken as numpy takes its own:
// aligned to a huge page and advised for transparent huge pages where the
// kernel offers them, so that a column of millions of rows is touched in
// few page faults; and left unwritten until its rows are written, so that
// no page is touched twice. Numpy frees it with the array that holds it.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace qv::python {

inline constexpr std::size_t HugePageBytes = std::size_t{2} << 20;
// Numpy advises its arrays from 4 MiB on.
inline constexpr std::size_t HugeColumnBytes = std::size_t{4} << 20;

// The whole huge pages of a large column's memory advised for transparent
// huge pages, before any is touched. Only advice: where the kernel has no
// huge pages, the pages are small.
inline void adviseHugePages(void* data, std::size_t bytes) {
  if (bytes < HugeColumnBytes) return;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
  const std::uintptr_t end = (start + bytes) / HugePageBytes * HugePageBytes;
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

template <typename T>
struct ColumnAllocator {
  using value_type = T;

  ColumnAllocator() = default;
  template <typename U>
  explicit ColumnAllocator(const ColumnAllocator<U>& /*other*/) {}

  // A large column comes from malloc as numpy's arrays do (so that the
  // allocator keeps and reuses it as it keeps theirs), with a huge page's
  // more room to start it on a huge page; the block malloc gave is noted
  // just before the column, for free.
  static T* allocate(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes < HugeColumnBytes) return static_cast<T*>(::operator new(bytes));
    void* block = std::malloc(bytes + HugePageBytes + sizeof(void*));
    if (block == nullptr) throw std::bad_alloc();
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(block) + sizeof(void*);
    const std::uintptr_t aligned = (first + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    void* column = reinterpret_cast<void*>(aligned);
    std::memcpy(static_cast<char*>(column) - sizeof(void*), &block, sizeof block);
    adviseHugePages(column, bytes);
    return static_cast<T*>(column);
  }
  static void deallocate(T* column, std::size_t count) {
    if (count * sizeof(T) < HugeColumnBytes) {
      ::operator delete(column);
      return;
    }
    void* block = nullptr;
    std::memcpy(&block, reinterpret_cast<char*>(column) - sizeof(void*), sizeof block);
    std::free(block);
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
