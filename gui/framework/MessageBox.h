// Modal message boxes owned by a window.
#pragma once

#include <QString>

class QWidget;

namespace fw {

enum class MessageIcon { None, Warning };

// Shows `text` with an OK button and waits until the user dismisses it. The box runs its own
// event loop, so timers keep firing meanwhile.
void MessageBox(QWidget* owner, const QString& text, const QString& caption,
                MessageIcon icon = MessageIcon::None);

} // namespace fw
