// An up-down control: two arrows at the right edge of its buddy field, and the arrow keys in the
// buddy. It never writes the buddy's text; it only reports each step, as the platform's default
// range does: the up arrow reports -1 and the down arrow +1, so handlers subtract the step.
#pragma once

#include <QWidget>

class QToolButton;

namespace fw {

class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QWidget* buddy, QWidget* parent);

    QWidget* Buddy() const { return buddy_; }
    void Step(int delta) { emit DeltaPos(delta); }

signals:
    void DeltaPos(int step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buddy_;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace fw
