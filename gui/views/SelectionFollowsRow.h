// SPDX-License-Identifier: GPL-3.0-or-later
// A list's selection stays with what it selected while the model replaces its rows in place: it
// follows the entry to the row it moves to, and ends when the entry goes, instead of passing to
// whichever entry took the row's place (a second click would act on someone else).
#pragma once

class QAbstractItemView;
class RowsInPlace;

// `model` is what `view` shows, directly or through proxies; its rows answer ListRoles::RowKey.
void SelectionFollowsRow(QAbstractItemView* view, RowsInPlace* model);
