# SPDX-License-Identifier: GPL-3.0-or-later
# A test that fails when a source file strays from the house style in .clang-format.
find_program(KESTRUN_CLANG_FORMAT NAMES clang-format clang-format-14)
if(KESTRUN_CLANG_FORMAT)
    file(GLOB_RECURSE _kestrun_sources CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/libkestrun/*.h ${PROJECT_SOURCE_DIR}/libkestrun/*.cpp
         ${PROJECT_SOURCE_DIR}/core/*.h ${PROJECT_SOURCE_DIR}/core/*.cpp
         ${PROJECT_SOURCE_DIR}/tools/*.h ${PROJECT_SOURCE_DIR}/tools/*.cpp
         ${PROJECT_SOURCE_DIR}/bench/*.h ${PROJECT_SOURCE_DIR}/bench/*.cpp
         ${PROJECT_SOURCE_DIR}/gui/*.h ${PROJECT_SOURCE_DIR}/gui/*.cpp
         ${PROJECT_SOURCE_DIR}/tests/*.h ${PROJECT_SOURCE_DIR}/tests/*.cpp)
    add_test(NAME code_style
             COMMAND ${KESTRUN_CLANG_FORMAT} --dry-run -Werror ${_kestrun_sources}
             WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(code_style PROPERTIES TIMEOUT 60)
endif()

# A game compared outside the game table is a fact a new game's row would miss.
add_test(NAME game_table_only
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P
                 ${PROJECT_SOURCE_DIR}/cmake/CheckGameComparisons.cmake)
set_tests_properties(game_table_only PROPERTIES TIMEOUT 60)
