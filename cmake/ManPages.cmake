# SPDX-License-Identifier: GPL-3.0-or-later
# kestrun_add_man_page(TEMPLATE SECTION COMPONENT): a manual page written in man(7) with
# @PROJECT_VERSION@ in its title line, filled in, compressed as Debian's policy asks (gzip -9n: no
# name and no time stamp, so that two builds give the same bytes) and installed where man(1) looks.
# Without gzip it goes in as it is, which man(1) reads as well.
find_program(KESTRUN_GZIP gzip)

function(kestrun_add_man_page template section component)
    get_filename_component(name "${template}" NAME)
    string(REGEX REPLACE "\\.in$" "" name "${name}")
    set(page "${CMAKE_CURRENT_BINARY_DIR}/${name}")
    configure_file("${template}" "${page}" @ONLY)
    if(KESTRUN_GZIP)
        add_custom_command(OUTPUT "${page}.gz"
            COMMAND "${KESTRUN_GZIP}" -9 -n -k -f "${page}"
            DEPENDS "${page}" VERBATIM)
        add_custom_target(man_${name} ALL DEPENDS "${page}.gz")
        set(page "${page}.gz")
    endif()
    install(FILES "${page}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man${section}"
            COMPONENT ${component})
endfunction()
