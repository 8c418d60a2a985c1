// SPDX-License-Identifier: GPL-3.0-or-later
// One worker thread on which a window's blocking calls run, one at a time, in the order they were
// started. `co_await worker.Run(work)` runs work() there and continues the awaiting coroutine on
// the worker object's own thread (the window's) with work()'s result, through a queued call, so
// the window's event loop keeps running meanwhile and the coroutine never runs on the worker.
//
// Once the worker is stopped (its window has closed), a result no longer continues its handler:
// the wait ends with fw::Cancelled instead, which unwinds the handler and every handler awaiting
// it, so their guards run and none of their further steps does. Handlers therefore never catch
// exceptions.
#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include "base/Task.h"

namespace fw {

// What a wait on a stopped worker ends with.
struct Cancelled {};

class Worker : public QObject {
public:
    Worker();
    // Waits for the call that is running (bounded by its own time-out), then ends every coroutine
    // still waiting for a result with Cancelled.
    ~Worker() override;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    template <typename Work>
    auto Run(Work work);

    // From now on a result ends its coroutine with Cancelled instead of its value: what it would go
    // on to do belongs to a window that has closed.
    void Stop() { stopped_ = true; }

    template <typename Work>
    class Awaiter;

private:
    struct Waiting {
        std::coroutine_handle<> handle;
        bool cancelled = false;
    };
    void Start(const std::shared_ptr<Waiting>& waiting, std::function<void()> call);
    void Finish(const std::shared_ptr<Waiting>& waiting);

    QThread thread_;
    QObject* onThread_; // receives the calls, on thread_
    std::vector<std::shared_ptr<Waiting>> waiting_;
    bool stopped_ = false;
};

template <typename Work>
class Worker::Awaiter {
public:
    using Result = std::invoke_result_t<Work&>;
    static_assert(!std::is_void_v<Result>, "a call on the worker returns what it found");

    Awaiter(Worker* worker, Work work) : worker_(worker), work_(std::move(work)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) {
        // The awaiter lives in the suspended frame until the coroutine resumes, and the worker
        // writes the result before it queues the resumption.
        waiting_ = std::make_shared<Waiting>(Waiting{awaiting});
        worker_->Start(waiting_, [this] { result_.emplace(work_()); });
    }
    Result await_resume() {
        if (waiting_->cancelled)
            throw Cancelled{};
        return std::move(*result_);
    }

private:
    Worker* worker_;
    Work work_;
    std::shared_ptr<Waiting> waiting_;
    std::optional<Result> result_;
};

template <typename Work>
auto Worker::Run(Work work) {
    return Awaiter<Work>(this, std::move(work));
}

// Runs the event loop until `task` has ended and returns its result, for code that must have the
// result before it goes on and has no window on screen that would wait meanwhile.
template <typename T>
T Wait(Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

} // namespace fw
