// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/Console.h"

#include <filesystem>

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QUrl>

#include "base/Text.h"
#include "kestrun/core/CommandLog.h"

namespace {

// The colour a server gave a run, before it was made readable on the pane's background; kept
// with the run, so that a new palette can make it readable again.
constexpr int kGivenColour = QTextFormat::UserProperty;

// One line end for each CR LF, LF, or the CR CR LF a CR LF becomes once LF is turned into CR LF;
// a CR alone is a line end too.
QString Lines(const QByteArray& text) {
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            while (i + 1 < text.size() && text[i + 1] == '\r')
                ++i;
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            c = '\n';
        }
        result.append(c);
    }
    return fw::ToWidget(result);
}

} // namespace

Console::Console(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
    // Lines wrap where the pane ends, as a terminal wraps them; a line without blanks then costs
    // no search for a word boundary.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUndoRedoEnabled(false);
    setMaximumBlockCount(kLineLimit);
}

// Each line starts in the console's own colour: a code colours the rest of its line only.
void Console::Append(const QByteArray& bytes, fw::ColourDialect dialect) {
    const QString text = Lines(bytes);
    const QColor background = palette().color(QPalette::Base);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    const QTextCharFormat own;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        qsizetype lineEnd = end < 0 ? text.size() : end;
        if (dialect == fw::ColourDialect::None) {
            cursor.insertText(text.mid(start, lineEnd - start), own);
        } else {
            const QByteArray line = fw::FromWidget(text.mid(start, lineEnd - start));
            for (const kestrun::core::ColouredRun& run :
                 kestrun::core::colouredRuns(fw::View(line), dialect)) {
                QTextCharFormat format = own;
                if (run.colour) {
                    QColor given(run.colour->red, run.colour->green, run.colour->blue,
                                 run.colour->alpha);
                    format.setProperty(kGivenColour, given);
                    format.setForeground(fw::ReadableOn(given, background));
                }
                cursor.insertText(fw::ToWidget(fw::Bytes(run.text)), format);
            }
        }
        if (end < 0)
            break;
        cursor.insertBlock(QTextBlockFormat(), own);
        start = end + 1;
    }
    cursor.endEditBlock();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QByteArray Console::Text() const {
    return fw::FromWidget(toPlainText()).replace("\n", "\r\n");
}

bool Console::IsEmpty() const {
    return document()->isEmpty();
}

bool Console::AtLineStart() const {
    return document()->lastBlock().text().isEmpty();
}

void Console::Clear() {
    clear();
}

bool Console::Find(const QString& text, bool backwards) {
    if (text.isEmpty())
        return false;
    QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (find(text, flags))
        return true;
    // Round the end to the other end.
    QTextCursor restart(document());
    restart.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    QTextCursor found = document()->find(text, restart, flags);
    if (found.isNull())
        return false;
    setTextCursor(found);
    return true;
}

void Console::keyPressEvent(QKeyEvent* event) {
    // The pane takes Enter, as an edit of several lines does, so that a key pressed here never
    // sends a command; it has nothing to do with it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void Console::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu(event->pos());
    menu->addSeparator();
    QAction* clear = menu->addAction(QStringLiteral("Clear"), this, &Console::Clear);
    clear->setEnabled(!IsEmpty());
    menu->addAction(QStringLiteral("Open Log Folder"), this, &Console::OpenLogFolder);
    menu->exec(event->globalPos());
    delete menu;
}

// The folder is made first, so that the file manager has something to open before the first
// command.
void Console::OpenLogFolder() {
    const std::filesystem::path folder = kestrun::core::commandLogFolder();
    kestrun::core::createCommandLogFolder(folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}

// The colours were made readable on the old background; they are made again for the new one,
// run by run, without putting the text in again.
void Console::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !IsEmpty())
        Recolour();
}

void Console::Recolour() {
    const QColor background = palette().color(QPalette::Base);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            QVariant given = fragment.charFormat().property(kGivenColour);
            if (!given.isValid())
                continue;
            QTextCharFormat format = fragment.charFormat();
            format.setForeground(fw::ReadableOn(given.value<QColor>(), background));
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    cursor.endEditBlock();
}
