// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirstFrame.h"

#include <utility>

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace fw {

namespace {

constexpr int kLatestMs = 1000;
constexpr char kName[] = "fw::FirstFrameWait";

// One piece of deferred work, a child of the window, watching it for its first paint.
class FirstFrameWait : public QObject {
public:
    FirstFrameWait(QWidget& window, QObject* context, std::function<void()> then)
        : QObject(&window), window_(window), context_(context), then_(std::move(then)) {
        setObjectName(QLatin1String(kName));
        window.installEventFilter(this);
        QTimer::singleShot(kLatestMs, this, [this] { Due(); });
    }

    bool Done() const { return done_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Paint)
            Due();
        return false;
    }

private:
    // After the paint has ended and its frame has gone to the screen, not inside it.
    void Due() {
        if (std::exchange(due_, true))
            return;
        window_.removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            done_ = true;
            if (context_)
                then_();
            deleteLater();
        });
    }

    QWidget& window_;
    QPointer<QObject> context_;
    std::function<void()> then_;
    bool due_ = false;
    bool done_ = false;
};

} // namespace

void AfterFirstFrame(QWidget& window, QObject* context, std::function<void()> then) {
    new FirstFrameWait(window, context, std::move(then));
}

bool FirstFrameDone(const QWidget& window) {
    for (const QObject* child :
         window.findChildren<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
        if (const auto* wait = dynamic_cast<const FirstFrameWait*>(child); wait && !wait->Done())
            return false;
    return true;
}

} // namespace fw
