// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Worker.h"

#include <algorithm>

namespace fw {

Worker::Worker() : onThread_(new QObject) {
    thread_.setObjectName(QStringLiteral("Worker"));
    onThread_->moveToThread(&thread_);
    thread_.start();
}

Worker::~Worker() {
    stopped_ = true;
    thread_.quit(); // after the call that runs; the calls queued behind it never start
    thread_.wait();
    delete onThread_; // and with it the calls that never started
    std::vector<std::shared_ptr<Waiting>> left = std::move(waiting_);
    for (const std::shared_ptr<Waiting>& waiting : left) {
        waiting->cancelled = true;
        waiting->handle.resume();
    }
}

void Worker::Start(const std::shared_ptr<Waiting>& waiting, std::function<void()> call) {
    waiting_.push_back(waiting);
    QMetaObject::invokeMethod(
        onThread_,
        [this, waiting, call = std::move(call)] {
            call();
            // Bound to this object: when it has gone, the resumption goes with it.
            QMetaObject::invokeMethod(
                this, [this, waiting] { Finish(waiting); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void Worker::Finish(const std::shared_ptr<Waiting>& waiting) {
    std::erase(waiting_, waiting);
    waiting->cancelled = stopped_;
    waiting->handle.resume();
}

} // namespace fw
