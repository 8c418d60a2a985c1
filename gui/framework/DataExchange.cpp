#include "framework/DataExchange.h"

#include <QApplication>
#include <QLineEdit>

#include "framework/ComboBox.h"
#include "framework/MessageBox.h"
#include "framework/TypingLimit.h"

namespace fw {

void DataExchange::Text(int id, QByteArray& member) {
    if (failed_)
        return;
    if (save_)
        member = dialog_.GetDlgItemText(id);
    else
        dialog_.SetDlgItemText(id, member);
}

void DataExchange::TextMaxChars(int id, QByteArray& member, int maxChars) {
    Text(id, member);
    if (failed_)
        return;
    auto* edit = dialog_.Item<QLineEdit>(id);
    if (!save_) {
        if (edit && !edit->validator())
            edit->setValidator(new TypingLimit(maxChars, edit));
        return;
    }
    if (member.size() > maxChars) {
        MessageBox(&dialog_, QString("Please enter no more than %1 characters.").arg(maxChars),
                   QApplication::applicationName(), MessageIcon::Warning);
        if (edit) {
            edit->setFocus();
            edit->selectAll();
        }
        failed_ = true;
    }
}

void DataExchange::ComboString(int id, QByteArray& member) {
    if (failed_)
        return;
    auto* combo = dialog_.Item<ComboBox>(id);
    if (save_) {
        member = combo->GetWindowText();
        return;
    }
    if (member.isEmpty() || combo->SelectString(-1, member) < 0)
        combo->SetWindowText(member);
}

} // namespace fw
