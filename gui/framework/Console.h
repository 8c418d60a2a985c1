// The remote console's pane: server output to read, select and copy, never to type into. It is
// drawn in a fixed-pitch font with the games' colour codes in colour, wraps long lines instead of
// scrolling sideways, leaves Tab to move the focus on, and offers "Clear" in its context menu.
#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QPlainTextEdit>

#include "framework/ColourText.h"

namespace fw {

class Console : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Console(QWidget* parent = nullptr);

    // How the codes of text appended from now on are read.
    void SetColourDialect(ColourDialect dialect) { dialect_ = dialect; }

    // The text as it was given, codes included, each line ending in CR LF.
    const QByteArray& Text() const { return text_; }
    // Shows `text`. A text that goes on from the one shown is appended, so that earlier output
    // keeps the colours of its own server's codes; any other replaces it.
    void SetText(const QByteArray& text);
    void Clear();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Draw(qsizetype from, qsizetype to, ColourDialect dialect);
    void Redraw();

    QByteArray text_;
    ColourDialect dialect_ = ColourDialect::None;
    // Where each stretch of the text begins and how its codes are read.
    std::vector<std::pair<qsizetype, ColourDialect>> stretches_;
};

} // namespace fw
