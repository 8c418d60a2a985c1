// The program's help: how to use Kestrun, the usage part of its README, read inside the program.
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

// The part of a README that tells how to use the program, its "Using Kestrun" section, without
// its pictures (screenshots of the very window the reader has in front of them). The whole README
// when it has no such section.
QString UsageSection(const QString& readme);
