# SPDX-License-Identifier: GPL-3.0-or-later
# The window program's folders are its libraries, and each uses only those below it. Fails naming
# every include that reaches up or sideways, every Qt Gui or Widgets header in a Qt Core folder,
# and every widget or settings library the session would link.
#   cmake -DGUI=<gui folder> -DQT_INCLUDE=<qt6 include root> -DSESSION_LINKS=<file> -P CheckLayers.cmake

cmake_minimum_required(VERSION 3.25)

# What each folder may include besides itself, kestrun/ (the library and the core) and Qt.
set(uses_base "")
set(uses_models base)
set(uses_session base models)
set(uses_settings base models)
set(uses_framework base models)
set(uses_resources "")
set(uses_views base models framework resources)
set(uses_desktop "")
set(uses_history base models)
set(uses_watch base models session settings framework desktop history)
set(uses_console base models session framework views)
set(uses_binding base models)
set(uses_admin base models session framework resources views console)
set(uses_graphs base models framework resources views history)
set(uses_seen base models framework resources views history)
set(core_only base models session settings history)

set(faults "")
foreach(folder base models session settings framework resources views desktop history watch console
               binding admin graphs seen)
    file(GLOB sources ${GUI}/${folder}/*.h ${GUI}/${folder}/*.cpp)
    foreach(source ${sources})
        file(STRINGS ${source} includes REGEX "^#include ")
        foreach(line ${includes})
            if(line MATCHES "^#include \"([^\"]+)\"")
                set(name ${CMAKE_MATCH_1})
                if(name MATCHES "^([A-Za-z]+)/")
                    set(used ${CMAKE_MATCH_1})
                    if(NOT used STREQUAL "kestrun" AND NOT used STREQUAL folder
                       AND NOT used IN_LIST uses_${folder})
                        list(APPEND faults "${folder} uses ${used}: ${source}: ${line}")
                    endif()
                elseif(NOT EXISTS ${GUI}/${folder}/${name})
                    list(APPEND faults "${folder} names a file not its own: ${source}: ${line}")
                endif()
            elseif(folder IN_LIST core_only AND line MATCHES "^#include <(Qt[A-Za-z]+/)?(Q[A-Za-z]+)>")
                set(header ${CMAKE_MATCH_2})
                if(CMAKE_MATCH_1 MATCHES "^Qt(Gui|Widgets)/"
                   OR (NOT EXISTS ${QT_INCLUDE}/QtCore/${header}
                       AND (EXISTS ${QT_INCLUDE}/QtGui/${header}
                            OR EXISTS ${QT_INCLUDE}/QtWidgets/${header})))
                    list(APPEND faults "${folder} is Qt Core only: ${source}: ${line}")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

file(READ ${SESSION_LINKS} links)
foreach(library ${links})
    if(library MATCHES "^Qt6::(Gui|Widgets)|Keychain|^kestrun_(settings|framework|views|resources|desktop|watch|console|binding|admin|gui)$")
        list(APPEND faults "kestrun_session links ${library}")
    endif()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Layers used against their order:\n  ${text}")
endif()
