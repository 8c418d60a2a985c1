// SPDX-License-Identifier: GPL-3.0-or-later
// The object names of the bans' and maps' dialogs and their controls, by which tests and screen
// readers' scripts find them.
#pragma once

namespace admin {

// "Bans".
inline constexpr char kBansDialog[] = "bansDialog";
inline constexpr char kBanList[] = "banList";
inline constexpr char kBansNote[] = "bansNote";
inline constexpr char kBansState[] = "bansState";
inline constexpr char kAddBan[] = "addBan";
inline constexpr char kRemoveBan[] = "removeBan";
inline constexpr char kRefreshBans[] = "refreshBans";
inline constexpr char kSaveBans[] = "saveBans";
inline constexpr char kCloseBans[] = "closeBans";

// "Add Ban".
inline constexpr char kAddBanDialog[] = "addBanDialog";
inline constexpr char kBanTarget[] = "banTarget";
inline constexpr char kBanDuration[] = "banDuration";

// "Maps".
inline constexpr char kMapsDialog[] = "mapsDialog";
inline constexpr char kMapName[] = "mapName";
inline constexpr char kMapList[] = "mapList";
inline constexpr char kMapsNote[] = "mapsNote";
inline constexpr char kKeepPlayers[] = "keepPlayers";
inline constexpr char kReconnectPlayers[] = "reconnectPlayers";
inline constexpr char kChangeMap[] = "changeMap";
inline constexpr char kRefreshMaps[] = "refreshMaps";
inline constexpr char kCloseMaps[] = "closeMaps";

} // namespace admin
