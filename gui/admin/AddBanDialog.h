// SPDX-License-Identifier: GPL-3.0-or-later
// "Add Ban": an address or range, and how long the ban lasts, offered as the engine allows: "10
// Minutes", "1 Hour", "1 Day" or a typed duration where bans may be temporary, "Permanent" where
// they may last until removed.
#pragma once

#include <optional>

#include <QDialog>
#include <QString>

#include "kestrun/core/Administration.h"

class QComboBox;
class QLineEdit;

class AddBanDialog : public QDialog {
    Q_OBJECT
public:
    // What a ban on a server of `type` takes: its durations, its form of a range.
    AddBanDialog(kestrun::core::GameType type, QWidget* parent);

    QString Target() const;
    // The chosen or typed duration; nothing when the typed text is no duration.
    std::optional<kestrun::core::BanDuration> Duration() const;
    QString DurationText() const;

private:
    QLineEdit* target_;
    QComboBox* duration_;
};
