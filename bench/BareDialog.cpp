// SPDX-License-Identifier: GPL-3.0-or-later
// The floor under Kestrun's start-up: a bare Qt dialog of the main window's size, started the same
// way, with nothing else in it. With --with-button it holds one push button, so that it also pays
// what any dialog with a text control pays once: the style and the font database.
#include <QApplication>
#include <QDialog>
#include <QPushButton>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Bare dialog"));
    // The size Kestrun's window opens at with no settings file, under startup.sh's Xvfb; like that
    // window, the user may resize it.
    dialog.resize(900, 689);
    if (QApplication::arguments().contains(QStringLiteral("--with-button")))
        (new QPushButton(QStringLiteral("OK"), &dialog))->move(10, 10);
    return dialog.exec();
}
