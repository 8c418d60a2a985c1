// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop's password manager shows of Kestrun's entries. QtKeychain labels every item it
// files with its service name alone, so a keyring holding ten servers' passwords would show ten
// items called "Kestrun"; the labels are set afterwards over the Secret Service's own interface.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <utility>

// "Kestrun rcon password for 127.0.0.1:27960 (Quake 3: Arena)" for the stored form
// "127.0.0.1:27960:Q3"; "[::1]:26000" keeps its brackets. A type no game has leaves the game out.
QString RconPasswordLabel(const QByteArray& storedForm);

// Gives the Secret Service items that QtKeychain filed under `service`, each found by its name,
// the label beside it. Only where the desktop's store is a Secret Service on the session bus
// (Linux and the BSDs); elsewhere, and for an item that is not found or is locked, nothing
// changes. A label is a courtesy, so nothing here fails a save: it waits at most `bound` in all
// and says nothing of what it could not do.
void LabelSecretServiceItems(const QString& service,
                             const QList<std::pair<QByteArray, QString>>& labels,
                             std::chrono::milliseconds bound);
