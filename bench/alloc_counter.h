#pragma once
// Counting replacements of the global allocation functions, for benchmarks
// that check nothing is allocated per frame. Include in exactly one file of a
// benchmark executable (each benchmark here is a single file).
#include <atomic>
#include <cstdlib>
#include <new>

namespace pb_bench {
inline std::atomic<long> allocations{0};
}  // namespace pb_bench

// malloc/free underneath, which GCC cannot see are paired.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    pb_bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
