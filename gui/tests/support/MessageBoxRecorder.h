// Answers every message box that opens while it lives, and records what the user saw.
#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class MessageBoxRecorder : public QObject {
    Q_OBJECT
public:
    struct Shown {
        QString caption;
        QString text;
        bool hasIcon;
        QStringList buttons;
        bool mainWindowVisible; // whether the main window was on screen behind it
    };

    MessageBoxRecorder();

    QStringList Texts() const;
    QList<Shown> shown;

    // Runs while each box is open, before it is answered (for example, to fire a timer there).
    std::function<void()> whileOpen;

private:
    void AnswerOpenBox();
    QTimer poll_;
};
