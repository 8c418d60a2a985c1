// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowStateFile.h"

#include <optional>

namespace {

const QByteArray kOptions = "options";
const QByteArray kGeometry = "window_geometry";
const QByteArray kMaximized = "window_maximized";
const QByteArray kServerInfosColumns = "server_infos_columns";
const QByteArray kPlayersColumns = "players_columns";
const QByteArray kListsSplitter = "lists_splitter";
const QByteArray kConsoleSplitter = "console_splitter";

// Beyond any screen: a larger number can only be a damaged line.
constexpr int kLargest = 1 << 16;

// "12,-3,800" as numbers; nothing when any of them is not a number within the bounds.
std::optional<QList<int>> Numbers(const QByteArray& text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QList<int> numbers;
    for (const QByteArray& part : text.split(',')) {
        bool ok = false;
        int number = part.trimmed().toInt(&ok);
        if (!ok || number <= -kLargest || number >= kLargest)
            return std::nullopt;
        numbers << number;
    }
    return numbers;
}

QList<int> Widths(const QByteArray& text) {
    std::optional<QList<int>> widths = Numbers(text);
    if (!widths)
        return {};
    for (int width : *widths) {
        if (width < 1)
            return {};
    }
    return *widths;
}

QByteArray Joined(const QList<int>& numbers) {
    QByteArray text;
    for (int number : numbers) {
        if (!text.isEmpty())
            text += ',';
        text += QByteArray::number(number);
    }
    return text;
}

} // namespace

WindowState LoadWindowState(const ProfileFile& file) {
    WindowState state;
    std::optional<QList<int>> geometry = Numbers(file.GetString(kOptions, kGeometry));
    if (geometry && geometry->size() == 4 && (*geometry)[2] > 0 && (*geometry)[3] > 0)
        state.geometry = QRect((*geometry)[0], (*geometry)[1], (*geometry)[2], (*geometry)[3]);
    state.maximized = file.GetInt(kOptions, kMaximized, 0) != 0;
    state.serverInfosColumns = Widths(file.GetString(kOptions, kServerInfosColumns));
    state.playersColumns = Widths(file.GetString(kOptions, kPlayersColumns));
    state.listsSplitter = Widths(file.GetString(kOptions, kListsSplitter));
    state.consoleSplitter = Widths(file.GetString(kOptions, kConsoleSplitter));
    return state;
}

void SaveWindowState(ProfileFile& file, const WindowState& state) {
    if (state.geometry.isValid()) {
        const QRect& g = state.geometry;
        file.WriteString(kOptions, kGeometry, Joined({g.x(), g.y(), g.width(), g.height()}));
        file.WriteInt(kOptions, kMaximized, state.maximized ? 1 : 0);
    }
    if (!state.serverInfosColumns.isEmpty())
        file.WriteString(kOptions, kServerInfosColumns, Joined(state.serverInfosColumns));
    if (!state.playersColumns.isEmpty())
        file.WriteString(kOptions, kPlayersColumns, Joined(state.playersColumns));
    if (!state.listsSplitter.isEmpty())
        file.WriteString(kOptions, kListsSplitter, Joined(state.listsSplitter));
    if (!state.consoleSplitter.isEmpty())
        file.WriteString(kOptions, kConsoleSplitter, Joined(state.consoleSplitter));
}
