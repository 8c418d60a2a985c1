// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/CommandCompletion.h"

#include <algorithm>
#include <string>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>

#include "base/Text.h"
#include "console/RemoteConsole.h"
#include "kestrun/core/AdminReplies.h"
#include "kestrun/core/Administration.h"
#include "kestrun/core/ConsoleVariables.h"
#include "kestrun/core/GameType.h"
#include "session/ServerSession.h"

namespace {

namespace core = kestrun::core;

// What ends a word of a console command.
bool Separates(QChar c) {
    return c.isSpace() || c == u';' || c == u'"';
}

// The beginning all candidates share, case ignored, spelt as the first one spells it.
QString CommonBeginning(const QStringList& candidates) {
    QString common = candidates.value(0);
    for (const QString& candidate : candidates) {
        qsizetype same = 0;
        while (same < common.size() && same < candidate.size() &&
               common[same].toCaseFolded() == candidate[same].toCaseFolded())
            ++same;
        common.truncate(same);
    }
    return common;
}

} // namespace

CommandCompletion::CommandCompletion(QObject* parent, QComboBox* commandBox, RemoteConsole& console,
                                     ServerSession& session, ConsoleHost& host)
    : QObject(parent), box_(commandBox), console_(console), session_(session), host_(host),
      completer_(new QCompleter(&names_, this)) {
    setObjectName(QLatin1String(kObjectName));
    completer_->setObjectName(QStringLiteral("commandCompleter"));
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setWidget(box_->lineEdit());
    connect(completer_, qOverload<const QString&>(&QCompleter::activated), this,
            &CommandCompletion::ReplaceWord);
    // The keyboard's Tab reaches the combo box, the line edit's focus proxy, and the box takes it
    // for moving the focus before handing keys on; a Tab sent to the line edit itself comes too.
    box_->installEventFilter(this);
    box_->lineEdit()->installEventFilter(this);
}

void CommandCompletion::ForgetOtherServer(const ServerIdentity& named) {
    if (namesOf_ && !namesOf_->sameServer(named)) {
        namesOf_.reset();
        names_.setStringList({});
        completer_->popup()->hide();
    }
}

// Tab after a word completes it and keeps the focus in the field; Tab with no word before the
// cursor moves the focus on, as everywhere.
bool CommandCompletion::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == box_ || watched == box_->lineEdit()) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier &&
            WordStart() < box_->lineEdit()->cursorPosition()) {
            if (!reading_)
                static_cast<void>(Complete());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

int CommandCompletion::WordStart() const {
    const QLineEdit* field = box_->lineEdit();
    const QString text = field->text();
    int start = field->cursorPosition();
    while (start > 0 && !Separates(text[start - 1]))
        --start;
    return start;
}

void CommandCompletion::ReplaceWord(const QString& with) {
    QLineEdit* field = box_->lineEdit();
    const int start = WordStart();
    const int end = field->cursorPosition();
    QString text = field->text();
    text.replace(start, end - start, with);
    field->setText(text);
    field->setCursorPosition(start + int(with.size()));
    // A typed command: it is for the server the controls name, as typing makes it.
    emit field->textEdited(text);
}

fw::Task<void> CommandCompletion::Complete() {
    reading_ = true;
    const bool read = co_await ReadNames();
    reading_ = false;
    QLineEdit* field = box_->lineEdit();
    const int start = WordStart();
    const QString word = field->text().mid(start, field->cursorPosition() - start);
    if (!read || word.isEmpty())
        co_return;
    completer_->setCompletionPrefix(word);
    QStringList candidates;
    for (int row = 0; completer_->setCurrentRow(row); ++row)
        candidates << completer_->currentCompletion();
    if (candidates.isEmpty())
        co_return;
    if (candidates.size() == 1) {
        ReplaceWord(candidates.front());
        completer_->popup()->hide();
        co_return;
    }
    const QString common = CommonBeginning(candidates);
    if (common.size() > word.size())
        ReplaceWord(common);
    completer_->setCompletionPrefix(common);
    completer_->complete();
}

fw::Task<bool> CommandCompletion::ReadNames() {
    const ServerIdentity named = host_.NamedServer();
    if (namesOf_ && namesOf_->sameServer(named))
        co_return true;
    QStringList names;
    bool listed = false;
    // A game still to be detected is asked for its variables; the reply tells which it is.
    if (named.type == core::GameType::Unknown || core::hasConsoleVariables(named.type)) {
        const auto reply = co_await console_.Ask("cvarlist", RemoteConsole::Shown::NotShown);
        if (!reply)
            co_return false;
        const core::GameType type = session_.Type();
        if (core::isRconRefusal(fw::View(reply->text), type)) {
            console_.ShowReply("cvarlist", reply->text, false);
            co_return false;
        }
        if (core::hasConsoleVariables(type)) {
            for (const core::ConsoleVariable& variable :
                 core::parseConsoleVariables(fw::View(reply->text), type))
                names << fw::ToWidget(fw::Bytes(variable.name));
            listed = true;
        }
    }
    const core::GameType type = session_.Type();
    const core::AdminCommand commands = core::listCommandsCommand(type);
    if (commands) {
        const QByteArray command = fw::Bytes(commands.command);
        const auto reply = co_await console_.Ask(command, RemoteConsole::Shown::NotShown);
        if (!reply)
            co_return false;
        if (core::isRconRefusal(fw::View(reply->text), type)) {
            console_.ShowReply(command, reply->text, false);
            co_return false;
        }
        for (const std::string& name : core::parseCommandNames(fw::View(reply->text), type))
            names << fw::ToWidget(fw::Bytes(name));
        listed = true;
    } else if (!listed) {
        host_.ReportError(
            "Tab completion needs the server's lists of names: " + fw::Bytes(commands.refusal), {});
        co_return false;
    }
    // The controls may have come to name another server while the lists were read.
    if (!host_.NamedServer().sameServer(named))
        co_return false;
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    names.erase(std::unique(names.begin(), names.end(),
                            [](const QString& a, const QString& b) {
                                return a.compare(b, Qt::CaseInsensitive) == 0;
                            }),
                names.end());
    names_.setStringList(names);
    namesOf_ = named;
    co_return listed;
}
