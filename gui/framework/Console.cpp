#include "framework/Console.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextCursor>

#include "framework/Text.h"

namespace fw {
namespace {

// Every line end as CR LF, whatever the server sent (LF, CR LF, or the CR CR LF a CR LF becomes
// once LF is turned into CR LF), as the pane shows and gives back one line end for each.
QByteArray WithLineEnds(const QByteArray& text) {
    if (!text.contains('\r'))
        return QByteArray(text).replace("\n", "\r\n");
    QByteArray result;
    result.reserve(text.size() + text.size() / 16);
    qsizetype crs = 0;
    for (char c : text) {
        if (c == '\r') {
            ++crs;
            continue;
        }
        if (c == '\n')
            crs = 1;
        result.append(crs, '\r');
        crs = 0;
        result.append(c);
    }
    result.append(crs, '\r');
    return result;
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
    setUndoRedoEnabled(false);
}

void Console::SetText(const QByteArray& given) {
    const QByteArray text = WithLineEnds(given);
    if (text == text_)
        return;
    if (text.startsWith(text_)) {
        qsizetype from = text_.size();
        text_ = text;
        if (stretches_.empty() || stretches_.back().second != dialect_)
            stretches_.emplace_back(from, dialect_);
        Draw(from, text_.size(), dialect_);
        return;
    }
    text_ = text;
    stretches_.assign(1, {0, dialect_});
    Redraw();
}

void Console::Clear() {
    text_.clear();
    stretches_.clear();
    clear();
}

// Each line starts in the console's own colour: a code colours the rest of its line only.
void Console::Draw(qsizetype from, qsizetype to, ColourDialect dialect) {
    QByteArray part = text_.mid(from, to - from).replace("\r\n", "\n");
    const QColor background = palette().color(QPalette::Base);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    const QTextCharFormat own;
    qsizetype start = 0;
    while (start < part.size()) {
        qsizetype end = part.indexOf('\n', start);
        qsizetype lineEnd = end < 0 ? part.size() : end;
        for (const ColouredText& run :
             ColouredRuns(part.mid(start, lineEnd - start), dialect, background)) {
            QTextCharFormat format = own;
            if (run.colour.isValid())
                format.setForeground(run.colour);
            cursor.insertText(run.text, format);
        }
        if (end < 0)
            break;
        cursor.insertText(QStringLiteral("\n"), own);
        start = end + 1;
    }
    cursor.endEditBlock();
}

void Console::Redraw() {
    int scroll = verticalScrollBar()->value();
    clear();
    for (std::size_t i = 0; i < stretches_.size(); ++i) {
        qsizetype end = i + 1 < stretches_.size() ? stretches_[i + 1].first : text_.size();
        Draw(stretches_[i].first, end, stretches_[i].second);
    }
    verticalScrollBar()->setValue(scroll);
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
    QAction* clear = menu->addAction(tr("Clear"), this, &Console::Clear);
    clear->setEnabled(!text_.isEmpty());
    menu->exec(event->globalPos());
    delete menu;
}

// The colours were made readable on the old background; they are made again for the new one.
void Console::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !text_.isEmpty())
        Redraw();
}

} // namespace fw
