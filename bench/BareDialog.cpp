// The floor under Kestrun's start-up: a bare Qt dialog of the main window's size, started the same
// way, with nothing else in it.
#include <QApplication>
#include <QDialog>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Bare dialog"));
    dialog.setFixedSize(707, 586);
    return dialog.exec();
}
