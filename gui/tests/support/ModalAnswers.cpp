#include "ModalAnswers.h"

#include "framework/Dialog.h"
#include "framework/PopupMenu.h"

DialogAnswer::DialogAnswer(std::function<void(fw::Dialog&)> answer) {
    fw::Dialog::SetOpenHook([this, answer = std::move(answer)](fw::Dialog& dialog) {
        ++opened;
        answer(dialog);
    });
}

DialogAnswer::~DialogAnswer() {
    fw::Dialog::SetOpenHook({});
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
