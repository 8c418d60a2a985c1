// SPDX-License-Identifier: GPL-3.0-or-later
// Answers the window's modal dialogs and pop-up menus from inside their own event loops, for as
// long as they live, as a user would: the test's function runs once the dialog or menu is open.
#pragma once

#include <functional>

class QDialog;
class QMenu;

class DialogAnswer {
public:
    explicit DialogAnswer(std::function<void(QDialog&)> answer);
    ~DialogAnswer();
    DialogAnswer(const DialogAnswer&) = delete;
    DialogAnswer& operator=(const DialogAnswer&) = delete;

    int opened = 0;
};

class MenuAnswer {
public:
    explicit MenuAnswer(std::function<void(QMenu&)> answer);
    ~MenuAnswer();
    MenuAnswer(const MenuAnswer&) = delete;
    MenuAnswer& operator=(const MenuAnswer&) = delete;

    int opened = 0;
};
