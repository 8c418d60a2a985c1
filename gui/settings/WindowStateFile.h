// SPDX-License-Identifier: GPL-3.0-or-later
// Where the main window was, how its splitters and its lists' columns were set, kept in the
// settings file's options section beside the auto-update interval. The Windows version of Kestrun
// reads only the keys it knows, so these do not disturb it.
#pragma once

#include <QList>
#include <QRect>

#include "ProfileFile.h"

struct WindowState {
    QRect geometry; // the window's own area when not maximized; empty: unknown
    bool maximized = false;
    QList<int> serverInfosColumns; // widths in pixels, from the first column; empty: unknown
    QList<int> playersColumns;
    // The sizes of the panes either side of a splitter, in pixels; empty: unknown.
    QList<int> listsSplitter;   // the keys and the players
    QList<int> consoleSplitter; // the lists and the remote console
};

// A key that is missing or does not read as it should (a geometry of other than four numbers, a
// size or width below 1) reads as unknown.
WindowState LoadWindowState(const ProfileFile& file);

// Writes what is known and leaves the keys of what is not, in memory: the lines land with the
// file's next Commit(), beside the histories.
void SaveWindowState(ProfileFile& file, const WindowState& state);
