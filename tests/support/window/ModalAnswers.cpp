// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModalAnswers.h"

#include "framework/ModalDialog.h"
#include "framework/PopupMenu.h"

DialogAnswer::DialogAnswer(std::function<void(QDialog&)> answer) {
    fw::SetDialogHook([this, answer = std::move(answer)](QDialog& dialog) {
        ++opened;
        answer(dialog);
    });
}

DialogAnswer::~DialogAnswer() {
    fw::SetDialogHook({});
}

MenuAnswer::MenuAnswer(std::function<void(QMenu&)> answer) {
    fw::SetPopupMenuHook([this, answer = std::move(answer)](QMenu& menu) {
        ++opened;
        answer(menu);
    });
}

MenuAnswer::~MenuAnswer() {
    fw::SetPopupMenuHook({});
}
