// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphs/HistoryGraphWindow.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "graphs/GraphNames.h"
#include "graphs/HistoryGraph.h"

// Holds a HistoryGraph and a Close button in a dialog that belongs to its owner. ShowFor() finds
// it again by the object name set here, and as closing only hides it, the next call shows the same
// window, for another server if need be.
HistoryGraphWindow::HistoryGraphWindow(QWidget* owner, HistoryReader* reader)
    : QDialog(owner), graph_(new HistoryGraph(reader, this)) {
    setObjectName(QLatin1String(graphs::kGraphWindow));
    setModal(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(graph_, 1);
    layout->addWidget(buttons);
    resize(720, 420);
}

HistoryGraphWindow* HistoryGraphWindow::ShowFor(QWidget* owner, HistoryReader* reader,
                                                const QByteArray& entry) {
    auto* window = owner->findChild<HistoryGraphWindow*>(QLatin1String(graphs::kGraphWindow),
                                                         Qt::FindDirectChildrenOnly);
    const bool made = window == nullptr;
    if (made) {
        window = new HistoryGraphWindow(owner, reader);
        // Beside the main window, where the desktop allows.
        window->move(owner->frameGeometry().topRight() + QPoint(8, 0));
    }
    window->setWindowTitle(QStringLiteral("History of %1").arg(QString::fromUtf8(entry)));
    // Reads nothing when the graph already has this server.
    window->graph_->SetServer(entry);
    window->show();
    window->raise();
    // Only a new window asks for the keyboard; a later call raises it and leaves the operator's
    // typing where it was.
    if (made)
        window->activateWindow();
    return window;
}
