// SPDX-License-Identifier: GPL-3.0-or-later
// How a failed comparison shows a watched server: QTest finds this by argument-dependent lookup.
#pragma once

#include <QTest>

#include "WatchList.h"

inline char* toString(const WatchedServer& server) {
    return qstrdup((server.entry + " name=" + server.name.toUtf8() +
                    " group=" + server.group.toUtf8() + " password=" + server.password)
                       .constData());
}
