#include "platform/core/routine.h"

#include <array>
#include <cstdlib>
#include <new>

#include "platform/base/log.h"

// Under AddressSanitizer frames come from the general heap instead: a pooled
// block is reused at once, which would hide a routine resumed or destroyed after
// its frame was freed.
#if defined(__SANITIZE_ADDRESS__)
#define PB_ROUTINE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PB_ROUTINE_POOL 0
#endif
#endif
#if !defined(PB_ROUTINE_POOL)
#define PB_ROUTINE_POOL 1
#endif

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
    const int c = PB_ROUTINE_POOL ? size_class(size) : -1;
    if (c < 0) return ::operator new(size);
    if (free_block* b = g_free[c]) {
        g_free[c] = b->next;
        return b;
    }
    return ::operator new(k_classes[c]);
}

void routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const int c = PB_ROUTINE_POOL ? size_class(size) : -1;
    if (c < 0) { ::operator delete(p); return; }
    auto* b = static_cast<free_block*>(p);
    b->next = g_free[c];
    g_free[c] = b;
}

void reserve_routine_frames(int per_class) {
    if (!PB_ROUTINE_POOL) return;
    for (std::size_t c = 0; c < k_classes.size() && k_classes[c] <= 1024; ++c) {
        int have = 0;
        for (free_block* b = g_free[c]; b && have < per_class; b = b->next) ++have;
        for (; have < per_class; ++have) {
            auto* b = static_cast<free_block*>(::operator new(k_classes[c]));
            b->next = g_free[c];
            g_free[c] = b;
        }
    }
}

void routine::promise_type::unhandled_exception() noexcept {
    PB_LOG_ERROR("a timed routine threw an exception; stopping");
    std::abort();
}

}  // namespace pb
