// A drop-down combo box: an edit field with a list, whose items are byte strings shown by a
// display text of their own (the server history shows entries without their passwords). It
// reports the moments the handlers act on: a confirmed choice, the list opening, the list closing
// without a choice, and the focus arriving.
#pragma once

#include <QByteArray>
#include <QComboBox>

namespace fw {

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);

    int GetCount() const { return count(); }
    int GetCurSel() const { return currentIndex(); }
    void SetCurSel(int index); // also puts the item's display text into the field
    QByteArray GetLBText(int index) const;
    int AddString(const QByteArray& item, const QByteArray& display = {});
    int InsertString(int index, const QByteArray& item, const QByteArray& display = {});
    void DeleteString(int index);

    // The first item after `start` (-1: from the top) that begins with `prefix`, letters compared
    // without regard to case, searching round to the start; -1 when none does.
    int FindString(int start, const QByteArray& prefix) const;
    // Selects that item and shows it in the field; -1 (nothing changed) when there is none.
    int SelectString(int start, const QByteArray& prefix);

    QByteArray GetWindowText() const;
    void SetWindowText(const QByteArray& text);

signals:
    void SelEndOk();
    void DropDown();
    void SelEndCancel();
    void SetFocus();

public:
    void showPopup() override;
    void hidePopup() override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void OnActivated();

    bool choosing_ = false; // the list is open, or a key or the wheel steps through it
    bool chosen_ = false;
};

} // namespace fw
