# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DMETAINFO=FILE -DVERSION=X.Y.Z -P MetainfoRelease.cmake: fails unless the newest release
# the AppStream metainfo lists (the first one) is the project's version, so that a version bump
# cannot leave software centres showing the one before.
file(READ "${METAINFO}" metainfo)
if(NOT metainfo MATCHES "<release[^>]* version=\"([^\"]+)\"")
    message(FATAL_ERROR "${METAINFO} lists no release")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "${METAINFO}'s newest release is ${CMAKE_MATCH_1}, "
                        "the project is ${VERSION}: add a <release> for ${VERSION}")
endif()
message(STATUS "newest release ${CMAKE_MATCH_1}")
