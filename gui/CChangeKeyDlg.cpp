// SPDX-License-Identifier: GPL-3.0-or-later
#include "CChangeKeyDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/Text.h"
#include "framework/ModalDialog.h"
#include "resources/resource.h"

CChangeKeyDlg::CChangeKeyDlg(QByteArray keyName, QByteArray value, QWidget* parent)
    : QDialog(parent), m_strNewValue(std::move(value)), m_strKeyName(std::move(keyName)),
      m_keyName(new QLabel(fw::ToWidget(m_strKeyName), this)),
      m_newValue(new QLineEdit(fw::ToWidget(m_strNewValue), this)) {
    setWindowTitle(QStringLiteral("Change server key"));
    m_keyName->setObjectName(QLatin1String(IDC_KEY_NAME));
    m_keyName->setTextFormat(Qt::PlainText); // a server's key, never markup
    m_newValue->setObjectName(QLatin1String(IDC_NEW_VALUE));
    m_newValue->setAccessibleName(QStringLiteral("New value of ") + m_keyName->text());
    m_newValue->setMinimumWidth(m_newValue->fontMetrics().averageCharWidth() * 40);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QLatin1String(IDOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QLatin1String(IDCANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Change"), m_keyName);
    auto* to = new QLabel(QStringLiteral("To:"), this);
    to->setBuddy(m_newValue);
    form->addRow(to, m_newValue);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_newValue->selectAll();
    m_newValue->setFocus();
}

int CChangeKeyDlg::DoModal() {
    return fw::RunModal(*this);
}

void CChangeKeyDlg::accept() {
    m_strNewValue = fw::FromWidget(m_newValue->text());
    QDialog::accept();
}
