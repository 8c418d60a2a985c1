#include "framework/DataExchange.h"

#include <QApplication>
#include <QLineEdit>
#include <QValidator>

#include "framework/ComboBox.h"
#include "framework/MessageBox.h"

namespace fw {
namespace {

// Limits what the user types, as the platform's text limit does; unlike QLineEdit's maximum
// length it never cuts a longer text that the program itself puts there.
class TypingLimit : public QValidator {
public:
    TypingLimit(int maxChars, QObject* parent) : QValidator(parent), maxChars_(maxChars) {}
    State validate(QString& input, int&) const override {
        return input.size() <= maxChars_ ? Acceptable : Invalid;
    }

private:
    int maxChars_;
};

} // namespace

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
