# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when program code outside the game table compares with a game: an `==`, `!=` or `case` on
# GameType::QuakeWorld, Quake2, Quake3 or DarkPlaces. Such a fact belongs in a field of the table
# (core/src/GameType.cpp), where a new game is one more row. Tests and the test server, which speak
# each game's dialect on purpose, may name games freely.
# Run as: cmake -DSOURCE_DIR=<tree> -P CheckGameComparisons.cmake
set(_game "([A-Za-z_]+::)*GameType::(QuakeWorld|Quake2|Quake3|DarkPlaces)")
set(_patterns "(==|!=)[ \t]*${_game}" "${_game}[ \t]*(==|!=)" "case[ \t]+${_game}")
file(GLOB_RECURSE _sources "${SOURCE_DIR}/core/src/*.cpp" "${SOURCE_DIR}/core/include/*.h"
     "${SOURCE_DIR}/gui/*.cpp" "${SOURCE_DIR}/gui/*.h" "${SOURCE_DIR}/tools/*.cpp"
     "${SOURCE_DIR}/tools/*.h")
set(_found "")
foreach(_file IN LISTS _sources)
    file(RELATIVE_PATH _relative "${SOURCE_DIR}" "${_file}")
    if(_relative MATCHES "(^|/)tests?/" OR _relative MATCHES "^tools/testserver/"
       OR _relative STREQUAL "core/src/GameType.cpp")
        continue()
    endif()
    file(STRINGS "${_file}" _lines)
    set(_number 0)
    foreach(_line IN LISTS _lines)
        math(EXPR _number "${_number} + 1")
        foreach(_pattern IN LISTS _patterns)
            if(_line MATCHES "${_pattern}")
                string(STRIP "${_line}" _line)
                string(APPEND _found "\n  ${_relative}:${_number}: ${_line}")
                break()
            endif()
        endforeach()
    endforeach()
endforeach()
if(_found)
    message(FATAL_ERROR "a game is compared outside the game table (core/src/GameType.cpp); "
                        "give the table a field and ask it instead:${_found}")
endif()
