# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the runtime component of the build tree BUILD into STAGE and checks that `kestrun` and
# its manual page lead to Kestrun's.
file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${STAGE}"
                        --component runtime
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the install failed: ${result}")
endif()
foreach(pair "${BINDIR}/kestrun=Kestrun" "${MANDIR}/man1/kestrun.1${PAGE_SUFFIX}=Kestrun.1${PAGE_SUFFIX}")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 link)
    list(GET pair 1 target)
    if(NOT IS_SYMLINK "${STAGE}/${link}")
        message(FATAL_ERROR "${link} is not installed as a link")
    endif()
    file(READ_SYMLINK "${STAGE}/${link}" points)
    if(NOT points STREQUAL target OR NOT EXISTS "${STAGE}/${link}")
        message(FATAL_ERROR "${link} leads to ${points}, not to ${target}")
    endif()
endforeach()
file(REMOVE_RECURSE "${STAGE}")
