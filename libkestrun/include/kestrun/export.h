// SPDX-License-Identifier: GPL-3.0-or-later
// Symbol visibility of libkestrun: only CQServer leaves the shared library.
#pragma once

#if defined(KESTRUN_STATIC)
#define KESTRUN_EXPORT
#elif defined(_WIN32)
#ifdef KESTRUN_BUILDING
#define KESTRUN_EXPORT __declspec(dllexport)
#else
#define KESTRUN_EXPORT __declspec(dllimport)
#endif
#else
#define KESTRUN_EXPORT __attribute__((visibility("default")))
#endif
