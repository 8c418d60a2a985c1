# SPDX-License-Identifier: GPL-3.0-or-later
# Warnings for every target of the project; errors in the test command and CI.
if(MSVC)
    add_compile_options(/W4)
    if(KESTRUN_WERROR)
        add_compile_options(/WX)
    endif()
else()
    add_compile_options(-Wall -Wextra -Wpedantic)
    if(KESTRUN_WERROR)
        add_compile_options(-Werror)
        # GCC 12 at -O3 warns of overlapping copies inside std::string's own insert when a string
        # is added after a literal (its bug 105329): a warning still, never an error.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
            add_compile_options(-Wno-error=restrict)
        endif()
    endif()
endif()

if(KESTRUN_SANITIZE)
    set(_kestrun_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined
                            -fno-omit-frame-pointer)
    add_compile_options(${_kestrun_sanitizers})
    add_link_options(${_kestrun_sanitizers})
endif()
