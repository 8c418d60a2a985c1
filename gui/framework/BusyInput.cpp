/*
 * Filters the whole application's events and swallows input meant for one window for as long as
 * the callback reports it busy.
 */
#include "framework/BusyInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace fw {
namespace {

bool IsInput(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Shortcut:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape;
    default:
        return false;
    }
}

} // namespace

BusyInput::BusyInput(QWidget* window, std::function<bool()> busy)
    : window_(window), busy_(std::move(busy)) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool BusyInput::eventFilter(QObject* watched, QEvent* event) {
    // Input also passes through objects that are not widgets, such as the native window; it is let
    // through there and judged at the widget, which the cast below relies on.
    if (!IsInput(event) || !watched->isWidgetType())
        return false;
    // A dialog or popup is its own window(), so its input still arrives.
    return static_cast<QWidget*>(watched)->window() == window_ && busy_();
}

} // namespace fw
