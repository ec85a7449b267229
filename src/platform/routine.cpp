#include "platform/routine.h"

#include <array>
#include <cstdlib>
#include <new>

#include "platform/log.h"

namespace pb {

namespace {
// Size-class free lists for coroutine frames. Blocks are kept for reuse, so a
// battle that starts the same routines again and again reaches a steady state
// with no heap traffic. Single-threaded, like the rest of the game loop.
constexpr std::array<std::size_t, 6> k_classes = {128, 256, 512, 1024, 2048, 4096};

struct free_block { free_block* next; };
std::array<free_block*, k_classes.size()> g_free = {};

int size_class(std::size_t size) {
    for (std::size_t i = 0; i < k_classes.size(); ++i)
        if (size <= k_classes[i]) return static_cast<int>(i);
    return -1;
}
}  // namespace

void* routine::promise_type::operator new(std::size_t size) {
    const int c = size_class(size);
    if (c < 0) return ::operator new(size);
    if (free_block* b = g_free[c]) {
        g_free[c] = b->next;
        return b;
    }
    return ::operator new(k_classes[c]);
}

void routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const int c = size_class(size);
    if (c < 0) { ::operator delete(p); return; }
    auto* b = static_cast<free_block*>(p);
    b->next = g_free[c];
    g_free[c] = b;
}

void routine::promise_type::unhandled_exception() noexcept {
    PB_LOG_ERROR("a timed routine threw an exception; stopping");
    std::abort();
}

}  // namespace pb
