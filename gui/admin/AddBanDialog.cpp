// SPDX-License-Identifier: GPL-3.0-or-later
#include "AddBanDialog.h"

#include <chrono>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/AdminNames.h"
#include "base/Text.h"
#include "resources/resource.h"

namespace core = kestrun::core;
using std::chrono::seconds;

namespace {

struct Offered {
    const char* text;
    core::BanDuration duration;
};
const Offered kTemporary[] = {
    {"10 Minutes", seconds(600)}, {"1 Hour", seconds(3600)}, {"1 Day", seconds(86400)}};
const Offered kPermanent{"Permanent", std::nullopt};

} // namespace

AddBanDialog::AddBanDialog(core::GameType type, QWidget* parent) : QDialog(parent) {
    const core::AdminAbilities abilities = core::adminAbilities(type);
    setObjectName(QLatin1String(admin::kAddBanDialog));
    setWindowTitle(QStringLiteral("Add Ban"));
    setAccessibleName(windowTitle());

    target_ = new QLineEdit(this);
    target_->setObjectName(QLatin1String(admin::kBanTarget));
    target_->setAccessibleName(QStringLiteral("Address or range"));
    const std::string_view range = core::banRangeExample(type);
    target_->setPlaceholderText(range.empty()
                                    ? QStringLiteral("10.9.8.7")
                                    : QStringLiteral("10.9.8.7 or ") +
                                          QString::fromLatin1(range.data(), range.size()));

    duration_ = new QComboBox(this);
    duration_->setObjectName(QLatin1String(admin::kBanDuration));
    duration_->setAccessibleName(QStringLiteral("Duration"));
    if (abilities.temporaryBans) {
        for (const Offered& offered : kTemporary)
            duration_->addItem(QLatin1String(offered.text));
        // A duration of one's own: "2w", "90m", "3600".
        duration_->setEditable(true);
        duration_->setInsertPolicy(QComboBox::NoInsert);
        duration_->setCompleter(nullptr);
    }
    if (abilities.permanentBans)
        duration_->addItem(QLatin1String(kPermanent.text));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Address or range:"), target_);
    form->addRow(QStringLiteral("&Duration:"), duration_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QLatin1String(IDOK));
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Add"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QLatin1String(IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    target_->setFocus();
}

QString AddBanDialog::Target() const {
    return target_->text().trimmed();
}

QString AddBanDialog::DurationText() const {
    return duration_->currentText().trimmed();
}

std::optional<core::BanDuration> AddBanDialog::Duration() const {
    const QString text = DurationText();
    for (const Offered& offered : kTemporary)
        if (text == QLatin1String(offered.text))
            return offered.duration;
    if (text == QLatin1String(kPermanent.text))
        return kPermanent.duration;
    return core::parseBanDuration(fw::View(fw::FromWidget(text)));
}
