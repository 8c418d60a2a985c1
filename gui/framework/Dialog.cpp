#include "framework/Dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>

#include "framework/ComboBox.h"
#include "framework/Console.h"
#include "framework/DataExchange.h"
#include "framework/ReportList.h"
#include "framework/Text.h"
#include "framework/TypingLimit.h"
#include "framework/UpDown.h"

namespace fw {
namespace {

constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

std::function<void(Dialog&)>& OpenHook() {
    static std::function<void(Dialog&)> hook;
    return hook;
}

// Rounded like the platform's MulDiv.
int Scale(int value, int numerator, int denominator) {
    return (value * numerator + denominator / 2) / denominator;
}

QWidget* MakeEdit(const ControlTemplate& control, QWidget* parent) {
    if ((control.style & MultiLine) && (control.style & ReadOnly)) {
        auto* console = new Console(parent);
        console->setVerticalScrollBarPolicy(
            (control.style & VerticalScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        return console;
    }
    if ((control.style & MultiLine) && (control.style & WantReturn)) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setVerticalScrollBarPolicy((control.style & VerticalScroll) ? Qt::ScrollBarAlwaysOn
                                                                          : Qt::ScrollBarAsNeeded);
        return edit;
    }
    auto* edit = new QLineEdit(ToWidget(control.text), parent);
    if (control.style & Password)
        edit->setEchoMode(QLineEdit::Password);
    if (control.style & DigitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    if (control.style & RightAligned)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

} // namespace

Dialog::Dialog(const DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent), template_(dialogTemplate) {}

void Dialog::Create() {
    if (created_)
        return;
    created_ = true;

    // Dialog units come from the dialog font's own metrics, rounded as the platform rounds them.
    QFontMetrics metrics(font());
    int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    baseX_ = (letters + 26) / 52;
    baseY_ = metrics.height();

    Qt::WindowFlags flags;
    if (template_.sizable) {
        flags = Qt::Window; // a window of its own: the desktop offers to maximize it
    } else {
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (template_.systemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (template_.minimizeBox)
            flags |= Qt::WindowMinimizeButtonHint;
    }
    setWindowFlags(flags);
    setWindowTitle(ToWidget(template_.caption));

    QWidget* previous = nullptr;
    for (const ControlTemplate& control : template_.controls) {
        QWidget* widget = CreateControl(control, previous);
        widget->setEnabled(!(control.style & Disabled));
        if (widget->focusPolicy() != Qt::NoFocus)
            widget->setFocusPolicy((control.style & TabStop) ? Qt::StrongFocus : Qt::ClickFocus);
        if (control.id != -1)
            items_[control.id] = widget;
        controls_.push_back(widget);
        previous = widget;
    }
    FitToTexts();
    resize(minimumSize());
}

// Every control marked as a tab stop is one, in the template's order: each radio button of a
// group included, where Qt leaves only the checked one of a group a tab stop.
bool Dialog::focusNextPrevChild(bool next) {
    QWidget* focus = focusWidget();
    auto current = std::find_if(controls_.begin(), controls_.end(), [focus](QWidget* control) {
        return focus && (control == focus || control->isAncestorOf(focus));
    });
    if (current == controls_.end())
        return QDialog::focusNextPrevChild(next);
    const std::ptrdiff_t count = std::ssize(controls_);
    std::ptrdiff_t at = current - controls_.begin();
    for (std::ptrdiff_t step = 1; step < count; ++step) {
        std::ptrdiff_t index = ((at + (next ? step : -step)) % count + count) % count;
        QWidget* control = controls_[static_cast<std::size_t>(index)];
        if ((template_.controls[static_cast<std::size_t>(index)].style & TabStop) &&
            control->isVisibleTo(this) && control->isEnabled()) {
            control->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

QWidget* Dialog::CreateControl(const ControlTemplate& control, QWidget* previous) {
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::ComboBox:
        widget = new ComboBox(this);
        break;
    case ControlKind::Edit:
        widget = MakeEdit(control, this);
        break;
    case ControlKind::UpDown:
        widget = new UpDown(previous, this);
        break;
    case ControlKind::RadioButton:
        widget = new QRadioButton(ToWidget(control.text), this);
        break;
    case ControlKind::CheckBox: {
        auto* box = new QCheckBox(ToWidget(control.text), this);
        if (control.style & TextOnLeft)
            box->setLayoutDirection(Qt::RightToLeft);
        widget = box;
        break;
    }
    case ControlKind::PushButton: {
        auto* button = new QPushButton(ToWidget(control.text), this);
        button->setDefault(control.style & DefaultButton);
        if (control.id == kIdOk)
            connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
        else if (control.id == kIdCancel)
            connect(button, &QPushButton::clicked, this, [this] { OnCancel(); });
        widget = button;
        break;
    }
    case ControlKind::ListView: {
        auto* list = new ReportList(this);
        list->header()->setSectionsClickable(control.style & ClickableHeaders);
        list->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        widget = list;
        break;
    }
    case ControlKind::Static: {
        auto* label = new QLabel(ToWidget(control.text), this);
        label->setTextFormat(Qt::PlainText); // server texts are never markup
        label->setWordWrap(false); // a wrapped line would be cut off by the control's height
        label->setAlignment(((control.style & RightAligned) ? Qt::AlignRight : Qt::AlignLeft) |
                            Qt::AlignTop);
        if (control.style & SunkenFrame)
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        widget = label;
        break;
    }
    case ControlKind::GroupBox: {
        auto* group = new QGroupBox(ToWidget(control.text), this);
        group->setFocusPolicy(Qt::NoFocus);
        widget = group;
        break;
    }
    }
    if (control.kind == ControlKind::GroupBox)
        widget->lower(); // a frame around earlier controls must not cover them
    return widget;
}

void Dialog::DisconnectControls() {
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

QRect Dialog::MapDialogRect(int x, int y, int cx, int cy) const {
    return QRect(Scale(x, baseX_, 4), Scale(y, baseY_, 8), Scale(cx, baseX_, 4),
                 Scale(cy, baseY_, 8));
}

int Dialog::DoModal() {
    Initialize();
    if (OpenHook()) {
        QTimer::singleShot(0, this, [this] { // runs once the dialog's loop runs
            if (std::function<void(Dialog&)> hook = OpenHook())
                hook(*this);
            if (isVisible())
                OnCancel();
        });
    }
    return exec();
}

void Dialog::SetOpenHook(std::function<void(Dialog&)> hook) {
    OpenHook() = std::move(hook);
}

void Dialog::Initialize() {
    Create();
    if (OnInitDialog()) {
        for (const ControlTemplate& control : template_.controls) {
            QWidget* widget = control.id != -1 ? items_.at(control.id) : nullptr;
            if (widget && (control.style & TabStop) && widget->isEnabled()) {
                widget->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
}

bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

QWidget* Dialog::GetDlgItem(int id) const {
    auto found = items_.find(id);
    return found == items_.end() ? nullptr : found->second;
}

QByteArray Dialog::GetDlgItemText(int id) const {
    QWidget* widget = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return FromWidget(edit->text());
    if (auto* console = qobject_cast<Console*>(widget))
        return console->Text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        return FromWidget(edit->toPlainText()).replace("\n", "\r\n"); // the platform's line ends
    if (auto* combo = qobject_cast<ComboBox*>(widget))
        return combo->GetWindowText();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return FromWidget(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return FromWidget(button->text());
    return {};
}

void Dialog::SetDlgItemText(int id, const QByteArray& text) {
    QWidget* widget = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        if (TypingLimit* limit = TypingLimit::Of(edit))
            limit->Allow(ToWidget(text));
        edit->setText(ToWidget(text));
    } else if (auto* console = qobject_cast<Console*>(widget))
        console->SetText(text);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        edit->setPlainText(ToWidget(QByteArray(text).replace("\r\n", "\n")));
    else if (auto* combo = qobject_cast<ComboBox*>(widget))
        combo->SetWindowText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(ToWidget(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(ToWidget(text));
}

bool Dialog::IsDlgButtonChecked(int id) const {
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return button && button->isChecked();
}

void Dialog::CheckDlgButton(int id, bool checked) {
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    if (!button)
        return;
    bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false); // Qt would refuse to clear, and clear the others on a check
    button->setChecked(checked);
    button->setAutoExclusive(exclusive);
}

void Dialog::EnableItem(int id, bool enabled) {
    if (QWidget* widget = GetDlgItem(id))
        widget->setEnabled(enabled);
}

void Dialog::SetDefaultButton(int id) {
    if (auto* button = Item<QPushButton>(id))
        button->setDefault(true);
}

int Dialog::GetDefaultButton() const {
    for (const auto& [id, widget] : items_) {
        auto* button = qobject_cast<QPushButton*>(widget);
        if (button && button->isDefault())
            return id;
    }
    return 0;
}

void Dialog::SetTimer(int id, int milliseconds) {
    QTimer*& timer = timers_[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { static_cast<void>(OnTimer(id)); });
    }
    timer->start(milliseconds); // replaces a running one, counting afresh
}

void Dialog::KillTimer(int id) {
    auto found = timers_.find(id);
    if (found != timers_.end())
        found->second->stop();
}

bool Dialog::IsTimerRunning(int id) const {
    auto found = timers_.find(id);
    return found != timers_.end() && found->second->isActive();
}

int Dialog::TimerInterval(int id) const {
    auto found = timers_.find(id);
    return found == timers_.end() ? 0 : found->second->interval();
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::DoDataExchange(DataExchange&) {}

Task<void> Dialog::OnTimer(int) {
    co_return;
}

void Dialog::OnClose() {
    OnCancel();
}

void Dialog::OnOK() {
    if (UpdateData(true))
        done(kIdOk);
}

void Dialog::OnCancel() {
    done(kIdCancel);
}

void Dialog::closeEvent(QCloseEvent* event) {
    event->ignore(); // the dialog ends through OnClose, or stays
    if (isVisible())
        OnClose();
}

void Dialog::reject() {
    OnCancel();
}

} // namespace fw
