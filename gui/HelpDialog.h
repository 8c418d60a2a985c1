// SPDX-License-Identifier: GPL-3.0-or-later
// The program's help, docs/help.md built into the program: what each part of the window does, the
// keys, where settings and passwords live, written for the people who use Kestrun.
#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;

class HelpDialog : public QDialog {
    Q_OBJECT
public:
    explicit HelpDialog(QWidget* parent = nullptr);

    QTextBrowser* Browser() const { return m_browser; }

private:
    QTextBrowser* m_browser;
};
