// A dialog built from a template: the controls in tab order with their identifiers, reached by
// identifier as the handlers expect, plus the framework services a dialog's code relies on: data
// exchange, the default button, window timers, and the close box apart from Escape.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QByteArray>
#include <QDialog>

#include "framework/DialogTemplate.h"
#include "framework/Task.h"

class QTimer;

namespace fw {

class DataExchange;

class Dialog : public QDialog {
    Q_OBJECT
public:
    Dialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);

    // Builds the controls (once), runs OnInitDialog, then the modal loop; returns the button
    // that ended it (IDOK or IDCANCEL).
    int DoModal();
    // Answers dialogs instead of the user, for tests: each dialog that DoModal runs, once shown,
    // calls the hook from inside its own event loop; the hook ends it as a user would, and one
    // still open afterwards is cancelled. An empty hook leaves dialogs to the user again.
    static void SetOpenHook(std::function<void(Dialog&)> hook);
    // The part of DoModal before the window shows: the controls, OnInitDialog and the focus.
    void Initialize();
    // Exchanges data between members and controls; false when a validation stopped it.
    bool UpdateData(bool saveAndValidate = true);

    QWidget* GetDlgItem(int id) const;
    template <typename Widget>
    Widget* Item(int id) const {
        return qobject_cast<Widget*>(GetDlgItem(id));
    }

    QByteArray GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const QByteArray& text);
    bool IsDlgButtonChecked(int id) const;
    // Unlike a click, checking from code leaves the other radio buttons of a group alone.
    void CheckDlgButton(int id, bool checked);
    void EnableItem(int id, bool enabled);
    void SetDefaultButton(int id);
    int GetDefaultButton() const;

    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    bool IsTimerRunning(int id) const;
    int TimerInterval(int id) const;

    // Cuts the controls' notifications off from the dialog; a dialog's destructor calls it first,
    // since controls still report (a lost focus, say) while they are being destroyed.
    void DisconnectControls();

    // Dialog units of this dialog's font to pixels.
    QRect MapDialogRect(int x, int y, int cx, int cy) const;
    // Where the control stands at the template's size: the template's place, its box grown where
    // its text needs more room, or moved aside for a neighbour's grown box.
    QRect TemplateRect(int id) const;

protected:
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange& dx);
    // A handler that waits for the network; the timer does not wait for it.
    virtual Task<void> OnTimer(int id);
    // The close box (never Escape); the default ends the dialog like Cancel.
    virtual void OnClose();
    // A push button with the identifier IDOK or IDCANCEL ends the dialog by default.
    virtual void OnOK();
    virtual void OnCancel();

    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void Create();
    QWidget* CreateControl(const ControlTemplate& control, QWidget* previous);
    void FitToTexts();
    void PlaceControls();

    const DialogTemplate& template_;
    std::map<int, QWidget*> items_;
    std::vector<QWidget*> controls_; // in the template's order
    std::vector<QRect> base_;        // their places at the template's size
    std::vector<QRect> pushed_;      // where the room made for texts moved them
    std::vector<QSize> needed_;      // the room their texts take
    QSize origin_;                   // the size from which the controls follow the window's growth
    bool refitPending_ = false;
    std::map<int, QTimer*> timers_;
    int baseX_ = 0; // average character width, a quarter of it per horizontal unit
    int baseY_ = 0; // character height, an eighth of it per vertical unit
    bool created_ = false;
    bool closing_ = false;
};

} // namespace fw
