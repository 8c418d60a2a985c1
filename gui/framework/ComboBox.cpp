#include "framework/ComboBox.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "framework/Text.h"
#include "kestrun/core/CaseBlindOrder.h"

namespace fw {
namespace {

constexpr int kItemRole = Qt::UserRole;

bool BeginsWith(const QByteArray& text, const QByteArray& prefix) {
    return kestrun::core::beginsWithNoCase({text.constData(), std::size_t(text.size())},
                                           {prefix.constData(), std::size_t(prefix.size())});
}

} // namespace

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr); // a completer would swallow the Enter that presses the default button
    setMaxVisibleItems(10);
    connect(this, &QComboBox::activated, this, &ComboBox::OnActivated);
}

void ComboBox::SetCurSel(int index) {
    setCurrentIndex(index);
}

QByteArray ComboBox::GetLBText(int index) const {
    return itemData(index, kItemRole).toByteArray();
}

int ComboBox::AddString(const QByteArray& item, const QByteArray& display) {
    return InsertString(count(), item, display);
}

int ComboBox::InsertString(int index, const QByteArray& item, const QByteArray& display) {
    // Qt selects the first item put into an empty list; a list box changes no selection.
    QString field = currentText();
    bool none = currentIndex() < 0;
    insertItem(index, ToWidget(display.isNull() ? item : display), item);
    if (none)
        setCurrentIndex(-1);
    setEditText(field);
    return index;
}

void ComboBox::DeleteString(int index) {
    QString field = currentText();
    bool wasCurrent = index == currentIndex();
    removeItem(index);
    if (wasCurrent)
        setCurrentIndex(-1);
    setEditText(field);
}

int ComboBox::FindString(int start, const QByteArray& prefix) const {
    int items = count();
    for (int step = 1; step <= items; ++step) {
        int index = (start + step) % items;
        if (index < 0)
            index += items;
        if (BeginsWith(GetLBText(index), prefix))
            return index;
    }
    return -1;
}

int ComboBox::SelectString(int start, const QByteArray& prefix) {
    int index = FindString(start, prefix);
    if (index >= 0) {
        setCurrentIndex(index);
        setEditText(itemText(index));
    }
    return index;
}

QByteArray ComboBox::GetWindowText() const {
    return FromWidget(currentText());
}

void ComboBox::SetWindowText(const QByteArray& text) {
    setEditText(ToWidget(text));
}

// Qt also reports "activated" when the field loses the focus holding an item's text; only a
// choice in the open list or a step with a key or the wheel confirms a selection.
void ComboBox::OnActivated() {
    if (!choosing_)
        return;
    chosen_ = true;
    emit SelEndOk();
}

void ComboBox::showPopup() {
    emit DropDown(); // before the list shows, so that it shows what the handler leaves in it
    chosen_ = false;
    choosing_ = true;
    QComboBox::showPopup();
}

void ComboBox::hidePopup() {
    QComboBox::hidePopup();
    // A choice is reported right after the list closes; without one the list was cancelled.
    QTimer::singleShot(0, this, [this] {
        if (!chosen_)
            emit SelEndCancel();
        chosen_ = false;
        choosing_ = false;
    });
}

// Only a step through the list chooses: Enter on a typed text that equals an item's is no choice,
// though Qt reports one for it.
void ComboBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        choosing_ = true;
        break;
    default:
        break;
    }
    QComboBox::keyPressEvent(event);
    choosing_ = view()->isVisible();
}

void ComboBox::wheelEvent(QWheelEvent* event) {
    choosing_ = true;
    QComboBox::wheelEvent(event);
    choosing_ = view()->isVisible();
}

void ComboBox::focusInEvent(QFocusEvent* event) {
    QComboBox::focusInEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        emit SetFocus();
}

} // namespace fw
