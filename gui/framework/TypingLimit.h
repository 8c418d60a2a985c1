// The platform's text limit of an edit field: the user cannot type past it, but a longer text
// that the program itself puts there stays whole (QLineEdit's maximum length would cut it).
#pragma once

#include <QLineEdit>
#include <QValidator>

namespace fw {

class TypingLimit : public QValidator {
    Q_OBJECT
public:
    TypingLimit(int maxChars, QObject* parent) : QValidator(parent), maxChars_(maxChars) {}

    // The program's own text, accepted whatever its length.
    void Allow(const QString& text) { allowed_ = text; }

    State validate(QString& input, int&) const override {
        return input.size() <= maxChars_ || input == allowed_ ? Acceptable : Invalid;
    }

    static TypingLimit* Of(QLineEdit* edit) {
        return edit ? qobject_cast<TypingLimit*>(const_cast<QValidator*>(edit->validator()))
                    : nullptr;
    }

private:
    int maxChars_;
    QString allowed_;
};

} // namespace fw
