// The main window as data: every control with its identifier, kind, style, text and position in
// dialog units, in tab order.
#include "resources/Templates.h"

#include "resource.h"

namespace {

using fw::ControlKind;
using namespace fw; // the style bits

constexpr const char kUsageHints[] =
    "Right Click or Double Click on a server key to edit its value.\n"
    "Right Click on a player name to show a pop-up menu.";

// How each control follows the window as it grows: the lists and the console take the room, the
// keys' list and the players' side share it across, the lists and the console share it down, and
// whatever sits at the right or the bottom keeps its place there.
constexpr Anchors kStay{};
constexpr Anchors kWiden{0, 0, 100, 0};
constexpr Anchors kRight{100, 0, 0, 0};
constexpr Anchors kKeys{0, 0, 50, 50};
constexpr Anchors kPlayers{50, 0, 50, 50};
constexpr Anchors kPlayersLabel{50, 0, 50, 0};
constexpr Anchors kHints{50, 50, 50, 0};
constexpr Anchors kConsoleRow{0, 50, 0, 0};
constexpr Anchors kConsoleRowRight{100, 50, 0, 0};
constexpr Anchors kConsole{0, 50, 100, 50};
constexpr Anchors kBottom{0, 100, 0, 0};
constexpr Anchors kBottomWiden{0, 100, 100, 0};
constexpr Anchors kBottomRight{100, 100, 0, 0};

constexpr fw::ControlTemplate kControls[] = {
    {IDC_SERVER_ADDRESS, ControlKind::ComboBox, TabStop, "", 59, 8, 205, 98, kWiden},
    {IDC_PORT, ControlKind::Edit, TabStop, "", 288, 8, 33, 13, kRight},
    {IDC_PORT_SPIN, ControlKind::UpDown, NoStyle, nullptr, 314, 8, 9, 13, kRight},
    {IDC_TYPE_QW, ControlKind::RadioButton, TabStop, "QuakeWorld", 59, 27, 56, 10, kStay},
    {IDC_TYPE_Q2, ControlKind::RadioButton, TabStop, "Quake 2", 118, 27, 43, 10, kStay},
    {IDC_TYPE_Q3, ControlKind::RadioButton, TabStop, "Quake 3: Arena", 164, 27, 66, 10, kStay},
    {IDC_TYPE_AUTO, ControlKind::RadioButton, TabStop, "\"Auto-detect\"", 233, 27, 59, 10, kStay},
    {IDC_TYPE_DP, ControlKind::RadioButton, TabStop, "DarkPlaces", 233, 39, 52, 10, kStay},
    {IDC_RCON_PASSWORD, ControlKind::Edit, TabStop | Password, "", 66, 215, 81, 12, kConsoleRow},
    {IDC_RCON_COMMAND, ControlKind::ComboBox, TabStop | VerticalScroll, "", 14, 302, 333, 98,
     kBottomWiden},
    {IDC_GET_STATS, ControlKind::PushButton, TabStop | DefaultButton, "Get Public Stats", 331, 8,
     63, 14, kRight},
    {IDC_SEND, ControlKind::PushButton, TabStop, "Send", 355, 302, 35, 13, kBottomRight},
    // Server output is read, selected and copied, never edited.
    {IDC_CONSOLE, ControlKind::Edit, TabStop | MultiLine | WantReturn | VerticalScroll | ReadOnly,
     "", 14, 230, 376, 68, kConsole},
    // Both lists are tab stops, so that a key can be edited and a player kicked from the keyboard.
    {IDC_SERVER_INFOS, ControlKind::ListView, TabStop | SunkenFrame, nullptr, 7, 61, 191, 142,
     kKeys},
    {IDC_PLAYERS, ControlKind::ListView, TabStop | SunkenFrame | ClickableHeaders, nullptr, 207, 60,
     190, 103, kPlayers},
    {IDC_STATIC, ControlKind::Static, NoWordWrap, "Port:", 271, 11, 16, 8, kRight},
    {IDC_STATIC, ControlKind::Static, NoWordWrap, "Server address:", 7, 11, 50, 8, kStay},
    {IDC_STATIC, ControlKind::Static, NoStyle, "Status:", 7, 324, 23, 8, kBottom},
    {IDC_STATUS, ControlKind::Static, NoStyle, "", 34, 324, 214, 8, kBottomWiden},
    {IDC_STATIC, ControlKind::Static, NoWordWrap, "rcon password:", 14, 218, 48, 9, kConsoleRow},
    {IDC_STATIC, ControlKind::Static, NoStyle, "Server Infos:", 7, 51, 41, 8, kStay},
    {IDC_PLAYERS_LABEL, ControlKind::Static, NoStyle, "Players Infos:", 207, 51, 180, 8,
     kPlayersLabel},
    {IDC_STATIC, ControlKind::Static, NoWordWrap | SunkenFrame, kUsageHints, 208, 168, 189, 35,
     kHints},
    {IDC_STATIC, ControlKind::GroupBox, NoStyle, "Remote Console", 7, 204, 390, 116, kConsole},
    {IDC_STATIC, ControlKind::Static, NoStyle, "Server Type:", 7, 27, 44, 11, kStay},
    {IDC_RCON_STATUS, ControlKind::PushButton, TabStop, "rcon Status", 328, 213, 60, 14,
     kConsoleRowRight},
    {IDC_GET_CVARS, ControlKind::PushButton, TabStop, "Get Console Variables", 240, 213, 83, 14,
     kConsoleRowRight},
    {IDC_DEFAULT_PORT, ControlKind::CheckBox, TabStop, "Default port on type select", 299, 27, 99,
     10, kStay},
    {IDC_ALWAYS_CVARS, ControlKind::CheckBox, TabStop | TextOnLeft, "Always console vars", 8, 39,
     80, 10, kStay},
    {IDC_AUTO_UPDATE, ControlKind::CheckBox, TabStop, "Auto-update every", 96, 39, 71, 10, kStay},
    {IDC_AUTO_UPDATE_SECONDS, ControlKind::Edit, TabStop | DigitsOnly | RightAligned | Disabled, "",
     169, 38, 29, 12, kStay},
    {IDC_AUTO_UPDATE_SPIN, ControlKind::UpDown, Disabled, nullptr, 233, 37, 9, 14, kStay},
    {IDC_STATIC, ControlKind::Static, NoStyle, "seconds", 201, 40, 28, 8, kStay},
    // The time of the last good refresh, at the right of the status line.
    {IDC_LAST_REFRESH, ControlKind::Static, RightAligned, "", 252, 324, 136, 8, kBottomRight},
};

} // namespace

const fw::DialogTemplate kMainDialog{IDD_MAIN, "Kestrun 1.02", 404,       335,
                                     true,     true,           kControls, true};
