// SPDX-License-Identifier: GPL-3.0-or-later
// Which server something belongs to: a list's rows, a password, an exchange. The window compares
// what its controls name with it (sameServer, sameEndpoint), so that nothing reaches a server it
// was not meant for. The window's bytes for the host cross to it once, through fw::View.
#pragma once

#include "kestrun/core/ServerAddress.h"

using ServerIdentity = kestrun::core::ServerAddress;
