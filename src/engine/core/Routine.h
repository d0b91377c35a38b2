#pragma once
// Resumable routines: C++20 coroutines started on a component. A routine runs at once up to its first
// wait, then the scene's scheduler resumes it on the main thread, after the frame's Update, when its
// wait is over. It ends when it returns, when its component ends, or when its entity is deactivated.
//
//   Routine Component::Countdown() { co_await WaitSeconds(3); ... co_await NextFrame(); }

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace th {

class Routine {
public:
    enum class WaitKind { None, NextFrame, Seconds, Until };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0;       // requested by WaitSeconds; the scheduler turns it into wakeTime
        double wakeTime = 0;     // game clock at which a Seconds wait ends
        bool waitArmed = false;  // the scheduler has read the latest wait
        std::function<bool()> until;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Waits `s` seconds of game time (so it waits while the time scale is 0).
struct WaitSeconds {
    float s;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::WaitKind::Seconds;
        h.promise().seconds = s;
        h.promise().waitArmed = false;
    }
    void await_resume() const noexcept {}
};

// Waits for the next frame's routine phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::WaitKind::NextFrame;
        h.promise().waitArmed = false;
    }
    void await_resume() const noexcept {}
};

// Waits until `pred` returns true; checked once a frame. (For an HTTP request use WaitForRequest in
// engine/net/HttpClient.h.)
//
// With g++ 12, write the awaiter as a named local when the predicate captures anything that is not
// trivially destructible (a shared_ptr to a request):
//     WaitUntil answered{[r] { return r->IsDone(); }};
//     co_await answered;
// `co_await WaitUntil([r] {...})` compiles, but that compiler destroys the temporaries of a co_await
// expression twice, so the captured shared_ptr is released twice (a use-after-free).
struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const { return pred(); }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = Routine::WaitKind::Until;
        h.promise().until = pred;
        h.promise().waitArmed = false;
    }
    void await_resume() const noexcept {}
};

}  // namespace th
