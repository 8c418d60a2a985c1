// The dialog's geometry: where its controls stand once the boxes too small for their texts have
// grown, and where they follow the window to as it grows.
#include "framework/Dialog.h"

#include <optional>

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>

#include "framework/DialogLayout.h"

namespace fw {
namespace {

// The room a control's text needs, by the style and font it is drawn with now (a style sheet
// included); an empty size for a control without a text of its own.
QSize NeededSize(QWidget* widget) {
    widget->ensurePolished();
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        // Not the button's size hint, which widens every button to a least width of the style's.
        QStyleOptionButton option;
        option.initFrom(button);
        option.features = QStyleOptionButton::None;
        if (button->autoDefault() || button->isDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, button);
    }
    if (qobject_cast<QLabel*>(widget) || qobject_cast<QCheckBox*>(widget) ||
        qobject_cast<QRadioButton*>(widget))
        return widget->sizeHint();
    return {};
}

} // namespace

void Dialog::FitToTexts() {
    // Every box where the template puts it, as the controls' own needs adjust it.
    std::vector<QRect> boxes;
    std::vector<QSize> needed;
    std::vector<Anchors> anchors;
    QSize extent;
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const ControlTemplate& control = template_.controls[i];
        QRect box = MapDialogRect(control.x, control.y, control.cx, control.cy);
        if (control.kind == ControlKind::ComboBox) {
            // The template's height includes the open list; the field is as high as it needs.
            box.setHeight(controls_[i]->sizeHint().height());
        } else if (control.kind == ControlKind::UpDown && i > 0) {
            // The arrows sit at the right edge of their buddy, which gives up that much width.
            QRect& buddy = boxes.back();
            int width = box.width();
            buddy.setWidth(buddy.width() - width);
            box = QRect(buddy.left() + buddy.width(), buddy.top(), width, buddy.height());
        }
        boxes.push_back(box);
        needed.push_back(NeededSize(controls_[i]));
        anchors.push_back(control.anchors);
        extent = extent.expandedTo(QSize(box.left() + box.width(), box.top() + box.height()));
    }
    std::vector<QRect> pushed = boxes;
    MakeRoomForTexts(pushed, needed, MapDialogRect(0, 0, 2, 0).width());
    const QSize templateSize = MapDialogRect(0, 0, template_.cx, template_.cy).size();
    std::optional<QSize> growth = LeastGrowth(boxes, pushed, needed, anchors, extent);
    QSize smallest;
    if (growth) {
        // The window grows as it would for a user, so every control keeps its share of the room.
        base_ = std::move(boxes);
        origin_ = templateSize;
        smallest = templateSize + *growth;
    } else {
        // A control at the right or the bottom has no room to grow into: the window starts where
        // the room made for the texts leaves it, with the template's margins, and grows from there.
        QSize reach;
        for (std::size_t i = 0; i < pushed.size(); ++i) {
            QRect box(pushed[i].topLeft(), pushed[i].size().expandedTo(needed[i]));
            reach = reach.expandedTo(QSize(box.left() + box.width(), box.top() + box.height()));
        }
        base_ = pushed;
        smallest = origin_ = templateSize.expandedTo(reach + templateSize - extent);
    }
    pushed_ = std::move(pushed);
    needed_ = std::move(needed);

    if (template_.sizable)
        setMinimumSize(smallest);
    else
        setFixedSize(smallest);
    PlaceControls();
}

void Dialog::PlaceControls() {
    QSize growth = (size() - origin_).expandedTo(QSize(0, 0));
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        controls_[i]->setGeometry(
            AnchoredRect(base_[i], pushed_[i], needed_[i], template_.controls[i].anchors, growth));
    }
}

QRect Dialog::TemplateRect(int id) const {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (template_.controls[i].id == id)
            return AnchoredRect(base_[i], pushed_[i], needed_[i], {}, {});
    }
    return {};
}

void Dialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (created_)
        PlaceControls();
}

// A new style or style sheet can make texts wider than their boxes; they are measured again once
// every control has taken it on.
void Dialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (created_ && (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) &&
        !refitPending_) {
        refitPending_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                refitPending_ = false;
                FitToTexts();
            },
            Qt::QueuedConnection);
    }
}

} // namespace fw
