#include "framework/MessageBox.h"

#include <QMessageBox>

namespace fw {

void MessageBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText); // texts can hold what a server or a path holds
    box.exec();
}

} // namespace fw
