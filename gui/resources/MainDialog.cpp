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

constexpr fw::ControlTemplate kControls[] = {
    {IDC_SERVER_ADDRESS, ControlKind::ComboBox, TabStop, "", 59, 8, 205, 98},
    {IDC_PORT, ControlKind::Edit, TabStop, "", 288, 8, 33, 13},
    {IDC_PORT_SPIN, ControlKind::UpDown, NoStyle, nullptr, 314, 8, 9, 13},
    {IDC_TYPE_QW, ControlKind::RadioButton, TabStop, "QuakeWorld", 59, 27, 56, 10},
    {IDC_TYPE_Q2, ControlKind::RadioButton, TabStop, "Quake 2", 118, 27, 43, 10},
    {IDC_TYPE_Q3, ControlKind::RadioButton, TabStop, "Quake 3: Arena", 164, 27, 66, 10},
    {IDC_TYPE_AUTO, ControlKind::RadioButton, TabStop, "\"Auto-detect\"", 233, 27, 59, 10},
    {IDC_TYPE_DP, ControlKind::RadioButton, TabStop, "DarkPlaces", 233, 39, 52, 10},
    {IDC_RCON_PASSWORD, ControlKind::Edit, TabStop | Password, "", 66, 215, 81, 12},
    {IDC_RCON_COMMAND, ControlKind::ComboBox, TabStop | VerticalScroll, "", 14, 302, 333, 98},
    {IDC_GET_STATS, ControlKind::PushButton, TabStop | DefaultButton, "Get Public Stats", 331, 8,
     63, 14},
    {IDC_SEND, ControlKind::PushButton, TabStop, "Send", 355, 302, 35, 13},
    {IDC_CONSOLE, ControlKind::Edit, TabStop | MultiLine | WantReturn | VerticalScroll, "", 14, 230,
     376, 68},
    {IDC_SERVER_INFOS, ControlKind::ListView, SunkenFrame, nullptr, 7, 61, 191, 142},
    {IDC_PLAYERS, ControlKind::ListView, SunkenFrame | ClickableHeaders, nullptr, 207, 60, 190,
     103},
    {IDC_STATIC, ControlKind::Static, NoWordWrap, "Port:", 271, 11, 16, 8},
    {IDC_STATIC, ControlKind::Static, NoWordWrap, "Server address:", 7, 11, 50, 8},
    {IDC_STATIC, ControlKind::Static, NoStyle, "Status:", 7, 324, 23, 8},
    {IDC_STATUS, ControlKind::Static, NoStyle, "", 34, 324, 354, 8},
    {IDC_STATIC, ControlKind::Static, NoWordWrap, "rcon password:", 14, 218, 48, 9},
    {IDC_STATIC, ControlKind::Static, NoStyle, "Server Infos:", 7, 51, 41, 8},
    {IDC_PLAYERS_LABEL, ControlKind::Static, NoStyle, "Players Infos:", 207, 51, 180, 8},
    {IDC_STATIC, ControlKind::Static, NoWordWrap | SunkenFrame, kUsageHints, 208, 168, 189, 35},
    {IDC_STATIC, ControlKind::GroupBox, NoStyle, "Remote Console", 7, 204, 390, 116},
    {IDC_STATIC, ControlKind::Static, NoStyle, "Server Type:", 7, 27, 44, 11},
    {IDC_RCON_STATUS, ControlKind::PushButton, TabStop, "rcon Status", 328, 213, 60, 14},
    {IDC_GET_CVARS, ControlKind::PushButton, TabStop, "Get Console Variables", 240, 213, 83, 14},
    {IDC_DEFAULT_PORT, ControlKind::CheckBox, TabStop, "Default port on type select", 299, 27, 99,
     10},
    {IDC_ALWAYS_CVARS, ControlKind::CheckBox, TabStop | TextOnLeft, "Always console vars", 8, 39,
     80, 10},
    {IDC_AUTO_UPDATE, ControlKind::CheckBox, TabStop, "Auto-update every", 96, 39, 71, 10},
    {IDC_AUTO_UPDATE_SECONDS, ControlKind::Edit, TabStop | DigitsOnly | RightAligned | Disabled, "",
     169, 38, 29, 12},
    {IDC_AUTO_UPDATE_SPIN, ControlKind::UpDown, Disabled, nullptr, 233, 37, 9, 14},
    {IDC_STATIC, ControlKind::Static, NoStyle, "seconds", 201, 40, 28, 8},
};

} // namespace

const fw::DialogTemplate kMainDialog{IDD_MAIN, "Kestrun 1.02", 404, 335, true, true, kControls};
