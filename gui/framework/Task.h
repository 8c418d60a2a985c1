// A handler that waits for the network without blocking the window: a C++20 coroutine that starts
// at once when called, runs up to its first wait, and carries on from there when the result
// arrives, still on the window's thread. Another handler can co_await it and read its result; a
// caller that drops it (a button's clicked signal) leaves it running on its own, and its frame goes
// when it ends. Everything here happens on one thread: no locks.
#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace fw {

namespace detail {

struct PromiseBase {
    std::coroutine_handle<> self;
    std::coroutine_handle<> continuation; // the coroutine that awaits this one, if any
    PromiseBase* parent = nullptr;        // its promise
    bool detached = false;                // nobody holds the task: the frame ends itself
    bool abandoned = false;               // never to be resumed: its holder destroys it as it is

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> done) noexcept {
            PromiseBase& promise = done.promise();
            if (promise.continuation)
                return promise.continuation;
            if (promise.detached)
                done.destroy();
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };

    std::suspend_never initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    // Handlers report failures as results; an exception escaping one is a bug.
    void unhandled_exception() noexcept { std::terminate(); }
};

template <typename T>
struct PromiseValue : PromiseBase {
    std::optional<T> value;
    void return_value(T result) { value = std::move(result); }
    T Take() { return std::move(*value); }
};

template <>
struct PromiseValue<void> : PromiseBase {
    void return_void() {}
    void Take() {}
};

// Set while a chain of abandoned frames is being destroyed, so that each task destroys the frame
// it awaits instead of leaving it to run on.
inline bool& DestroyingAbandoned() {
    static bool destroying = false;
    return destroying;
}

} // namespace detail

// Ends a coroutine suspended in a wait whose result will never come (its window has gone): the
// whole chain of handlers awaiting one another is destroyed from its outermost frame, so every
// guard in them runs its destructor. An outermost task that someone still holds is left to its
// holder, which destroys it.
inline void Abandon(detail::PromiseBase* suspended) {
    detail::PromiseBase* root = suspended;
    while (root->parent)
        root = root->parent;
    root->abandoned = true;
    if (!root->detached)
        return;
    bool& destroying = detail::DestroyingAbandoned();
    bool outer = std::exchange(destroying, true);
    root->self.destroy();
    destroying = outer;
}

template <typename T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::PromiseValue<T> {
        Task get_return_object() {
            auto handle = std::coroutine_handle<promise_type>::from_promise(*this);
            this->self = handle;
            return Task(handle);
        }
    };

    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Release();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Release(); }

    bool Done() const { return !handle_ || handle_.done(); }
    // The result, once Done(); for code that is not a coroutine itself.
    T Result() { return handle_.promise().Take(); }

    bool await_ready() const noexcept { return handle_.done(); }
    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> awaiting) noexcept {
        static_assert(std::is_base_of_v<detail::PromiseBase, Promise>,
                      "only a fw::Task awaits a fw::Task");
        handle_.promise().continuation = awaiting;
        handle_.promise().parent = &awaiting.promise();
    }
    T await_resume() { return handle_.promise().Take(); }

private:
    explicit Task(std::coroutine_handle<promise_type> handle) : handle_(handle) {}

    void Release() {
        if (!handle_)
            return;
        promise_type& promise = handle_.promise();
        if (handle_.done()) {
            handle_.destroy();
        } else if (promise.abandoned || detail::DestroyingAbandoned()) {
            bool& destroying = detail::DestroyingAbandoned();
            bool outer = std::exchange(destroying, true); // and the tasks it awaits with it
            handle_.destroy();
            destroying = outer;
        } else {
            promise.detached = true; // runs on; its final suspension destroys the frame
        }
        handle_ = {};
    }

    std::coroutine_handle<promise_type> handle_;
};

} // namespace fw
