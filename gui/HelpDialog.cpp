// SPDX-License-Identifier: GPL-3.0-or-later
#include "HelpDialog.h"

#include <QFile>
#include <QFontMetrics>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

const QString kHelp = QStringLiteral(":/kestrun/help/help.md");

} // namespace

HelpDialog::HelpDialog(QWidget* parent) : QDialog(parent), m_browser(new QTextBrowser(this)) {
    setWindowFlags(Qt::Window); // beside the main window, not over it
    setWindowTitle(QStringLiteral("Kestrun Help"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_browser->setOpenExternalLinks(true);

    QFile help(kHelp);
    if (help.open(QIODevice::ReadOnly))
        m_browser->setMarkdown(QString::fromUtf8(help.readAll()));

    QFontMetrics metrics(font());
    resize(metrics.averageCharWidth() * 100, metrics.height() * 40);
}
