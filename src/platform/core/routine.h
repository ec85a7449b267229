#pragma once
// Timed routines: C++20 coroutines owned by a behaviour and resumed by the
// engine in game time.
//
//   pb::routine EnemyAttackE() {
//       co_await pb::wait_seconds(0.2f);
//       ...
//   }
//   start_routine(EnemyAttackE());
//
// A routine runs synchronously up to its first co_await when started. Waits are
// measured in scaled game time: they freeze at time scale 0 and stretch in slow
// motion. Routines die with their owner's deactivation or destruction.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace pb {

enum class wait_kind : uint8_t { none, seconds, next_frame, end_of_frame, until };

class routine {
public:
    struct promise_type {
        wait_kind kind = wait_kind::none;
        double remaining = 0.0;             // seconds of game time, for wait_kind::seconds
        bool (*predicate)(void*) = nullptr;  // for wait_kind::until
        void* predicate_ctx = nullptr;

        routine get_return_object() { return routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        // Coroutine frames come from a pooled allocator, so starting a routine in
        // the middle of a battle does not hit the general-purpose heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using handle_type = std::coroutine_handle<promise_type>;

    routine() = default;
    explicit routine(handle_type h) : h_(h) {}
    routine(routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    routine& operator=(routine&& o) noexcept {
        if (this != &o) { reset(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    routine(const routine&) = delete;
    routine& operator=(const routine&) = delete;
    ~routine() { reset(); }

    handle_type release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    handle_type h_{};
};

// Tops the frame pool up to `per_class` free frames of every size up to 1 KiB,
// so a scene that may run many routines at once (a battle's monsters all
// attacking) meets its high-water mark without the heap. Set-up time only.
void reserve_routine_frames(int per_class);

// co_await wait_seconds(0.5f): resumes once 0.5 s of game time have passed.
struct wait_seconds {
    float seconds;
    explicit wait_seconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(routine::handle_type h) const noexcept {
        h.promise().kind = wait_kind::seconds;
        h.promise().remaining = seconds;
    }
    void await_resume() const noexcept {}
};

// co_await next_frame(): resumes in the next frame, after the per-frame updates.
struct next_frame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(routine::handle_type h) const noexcept { h.promise().kind = wait_kind::next_frame; }
    void await_resume() const noexcept {}
};

// co_await end_of_frame(): resumes at the end of this frame, after drawing.
struct end_of_frame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(routine::handle_type h) const noexcept { h.promise().kind = wait_kind::end_of_frame; }
    void await_resume() const noexcept {}
};

// co_await wait_until([&] { return done; }): checked once per frame after the
// updates, starting with the next frame. The predicate lives in the awaiter,
// which lives in the suspended coroutine frame, so waiting allocates nothing.
template <class F>
struct wait_until {
    F predicate;
    explicit wait_until(F f) : predicate(std::move(f)) {}
    bool await_ready() noexcept { return predicate(); }
    void await_suspend(routine::handle_type h) noexcept {
        h.promise().kind = wait_kind::until;
        h.promise().predicate = [](void* ctx) { return (*static_cast<F*>(ctx))(); };
        h.promise().predicate_ctx = &predicate;
    }
    void await_resume() const noexcept {}
};

}  // namespace pb
