// SPDX-License-Identifier: GPL-3.0-or-later
// The remote console's pane: server output to read, select, find and copy, never to type into. New
// output is appended in a fixed-pitch font with the games' colour codes in colour; once it holds
// more lines than its limit, the oldest lines go and nothing else is drawn again. Long lines wrap
// where the pane ends; Tab moves the focus on; "Clear" and "Open Log Folder" are in its
// context menu.
#pragma once

#include <QByteArray>
#include <QPlainTextEdit>

#include "framework/ColourText.h"

class Console : public QPlainTextEdit {
    Q_OBJECT
public:
    // Lines kept: about nine whole DarkPlaces variable listings.
    static constexpr int kLineLimit = 20000;

    explicit Console(QWidget* parent = nullptr);

    // Appends `text` (bytes as the server sent them, any line ends) with its codes read as
    // `dialect`, and shows its end.
    void Append(const QByteArray& text, fw::ColourDialect dialect);
    // What the pane shows, each line ending in CR LF.
    QByteArray Text() const;
    bool IsEmpty() const;
    // Whether the next text starts a line of its own: the last output ended its line.
    bool AtLineStart() const;
    void Clear();
    // Opens the folder of the command log (core/CommandLog.h) in the desktop's file manager.
    void OpenLogFolder();

    // Selects the next place (or the previous one) that holds `text`, case ignored, going round
    // the ends; false when there is none.
    bool Find(const QString& text, bool backwards = false);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Recolour();
};
