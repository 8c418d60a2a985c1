// Moves texts between a dialog's members and its controls, in either direction, in the order the
// dialog lists them. A validation that fails shows the framework's message, puts the focus on the
// control and stops the exchange: nothing after it is exchanged.
#pragma once

#include <QByteArray>

namespace fw {

class Dialog;

class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saveAndValidate) : dialog_(dialog), save_(saveAndValidate) {}

    bool Saving() const { return save_; }
    bool Failed() const { return failed_; }

    template <typename Widget>
    void Control(int id, Widget*& binding);
    void Text(int id, QByteArray& member);
    // The text of a field limited to `maxChars` characters: typing stops there, and a longer text
    // put there another way fails the validation.
    void TextMaxChars(int id, QByteArray& member, int maxChars);
    // Into the control: selects the first list item beginning with the text, else sets the text.
    void ComboString(int id, QByteArray& member);

private:
    Dialog& dialog_;
    bool save_;
    bool failed_ = false;
};

} // namespace fw

#include "framework/Dialog.h"

template <typename Widget>
void fw::DataExchange::Control(int id, Widget*& binding) {
    if (!failed_)
        binding = dialog_.Item<Widget>(id);
}
