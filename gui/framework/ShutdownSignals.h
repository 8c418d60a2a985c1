// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C, a closed terminal) as a Qt signal on the
// window's thread, so that the program ends through its normal closing save instead of dying
// with unsaved changes. The handler only writes a byte to a pipe, which is all a signal handler
// may safely do; the pipe's read end wakes the event loop. One object at a time; the previous
// handlers come back when it goes.
#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

namespace fw {

class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

signals:
    void Received(int signal);

private:
    QSocketNotifier* m_notifier = nullptr;
#ifndef _WIN32
    struct sigaction m_previous[3] = {};
#endif
};

} // namespace fw
