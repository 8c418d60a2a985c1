// While a window waits for the network, the user's input to it goes nowhere, as the wait cursor
// says: no second exchange can start. The window still paints, moves, takes the window system's
// events and its close box, and Escape still ends it.
#pragma once

#include <functional>

#include <QObject>

class QWidget;

namespace fw {

class BusyInput : public QObject {
public:
    // Watches every event of the application while it lives (make it a member of the window, so
    // that it goes before what `busy` asks); `busy` is asked only for the window's own input.
    BusyInput(QWidget* window, std::function<bool()> busy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<bool()> busy_;
};

} // namespace fw
