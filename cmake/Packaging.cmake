# SPDX-License-Identifier: GPL-3.0-or-later
# Debian packages, made by CPack's DEB generator from the install rules' components:
#   runtime      -> kestrun          Kestrun (also as kestrun), kestrun-query, kestrun-exporter,
#                                    libkestrun.so.1; the desktop entry, icons, metainfo, manual
#                                    pages, bash completion; the exporter's systemd unit, servers
#                                    file, alerting rules and dashboard
#   development  -> libkestrun-dev   the link-time name, the header and the CMake package
# The shared library goes with the programs rather than into a libkestrun1 of its own, so that
# `apt-get install ./kestrun_*.deb` is the whole installation: apt takes a dependency from the
# archive or from the files named, and a libkestrun1 beside it would have to be named too.
# CPack rather than debhelper: the install rules already say which file goes into which package,
# and a debian/ tree would say it a second time; CPack builds binary packages straight from the
# Release tree and still asks dpkg-shlibdeps for the dependencies. scripts/package.sh runs it.

# The maintainer (DEBFULLNAME <DEBEMAIL>, else git's user) and the commit and date the changelog
# names come from scripts/package.sh; the Debian documents go in only for packages, not into a
# plain `cmake --install`.
option(KESTRUN_DEBIAN_DOCS "Install the Debian packages' copyright and changelog files" OFF)
set(KESTRUN_PACKAGE_MAINTAINER "" CACHE STRING "The packages' maintainer: Name <address>")
set(KESTRUN_PACKAGE_COMMIT "" CACHE STRING "The commit the packages are built from")
set(KESTRUN_PACKAGE_DATE "" CACHE STRING "The changelog's date, in RFC 2822 form")

if(KESTRUN_DEBIAN_DOCS)
    if(NOT KESTRUN_PACKAGE_MAINTAINER OR NOT KESTRUN_PACKAGE_DATE)
        message(FATAL_ERROR "KESTRUN_DEBIAN_DOCS needs KESTRUN_PACKAGE_MAINTAINER and "
                            "KESTRUN_PACKAGE_DATE (scripts/package.sh sets them)")
    endif()
    if(KESTRUN_PACKAGE_COMMIT)
        set(KESTRUN_PACKAGE_SOURCE " from commit ${KESTRUN_PACKAGE_COMMIT}")
    endif()
    find_program(KESTRUN_GZIP gzip REQUIRED)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
                   ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
    # A native package's changelog is changelog.gz, compressed without name or time stamp.
    execute_process(COMMAND ${KESTRUN_GZIP} -9 -n -k -f ${PROJECT_BINARY_DIR}/packaging/changelog
                    COMMAND_ERROR_IS_FATAL ANY)
    foreach(component_package IN ITEMS runtime:kestrun development:libkestrun-dev)
        string(REPLACE ":" ";" component_package ${component_package})
        list(GET component_package 0 component)
        list(GET component_package 1 package)
        install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
                      ${PROJECT_BINARY_DIR}/packaging/changelog.gz
                DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
    endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrun)
set(CPACK_PACKAGE_VENDOR "The Kestrun developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The generators that show a licence take it from here; the .deb carries it in its copyright file.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/COPYING)
set(CPACK_PACKAGE_CONTACT "${KESTRUN_PACKAGE_MAINTAINER}")
# Empty, so that each package's description begins with its own summary line: CPack would put the
# project's one summary before each of them.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# Debian ships binaries without their debugging symbols.
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# libkestrun-dev depends on the very kestrun it was built with (CPack writes "(= VERSION)"): the
# header and the library's C++ ABI come from one build.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# The shared libraries the binaries load, and their packages, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libkestrun.so.1 is the package's own: dpkg-shlibdeps finds it in the build tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/libkestrun)
# The shlibs file, so that other packages' dpkg-shlibdeps know where libkestrun.so.1 comes from.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME kestrun)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION net)
# QtKeychain opens libsecret with dlopen, which dpkg-shlibdeps cannot see, and without it the
# passwords have nowhere to go. The secret service itself comes with the desktop.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libsecret-1-0")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS "gnome-keyring | kwalletmanager")
# The loader's cache is rebuilt by dpkg's ldconfig trigger, once for all packages of a run; our
# own maintainer scripts (which only tell systemd of kestrun-exporter.service) keep CPack from
# writing ones that call ldconfig themselves. The exporter's servers file is a conffile.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
    ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
if(TARGET kestrun-exporter)
    list(APPEND CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
         ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles)
endif()
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
"watch and administer Quake-family game servers
Kestrun watches and administers QuakeWorld, Quake 2, Quake 3: Arena and
DarkPlaces (Xonotic, Nexuiz) dedicated servers over the network, IPv4 or IPv6:
one server in depth (its info keys and players, a remote console with secure
rcon for DarkPlaces, console variables, key editing, kicking a player, a
history of servers) and every server you run at once, with a notification
when one goes down, comes back, fills up or empties.
.
This package holds the Qt 6 desktop program Kestrun, the command-line client
kestrun-query, which asks one server or many for their status (text, JSON or
the Prometheus text format) and sends rcon commands, kestrun-exporter, which
Prometheus scrapes for a fleet's status (with a systemd unit, alerting rules
and a Grafana dashboard), and libkestrun, the library they use to talk to the
servers.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkestrun-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
"query library for Quake-family game servers (development files)
libkestrun owns the UDP exchange with one QuakeWorld, Quake 2, Quake 3: Arena
or DarkPlaces game server (status queries, rcon, DarkPlaces' secure rcon) and
parses its replies; it also asks many servers for their status at once.
.
This package holds the C++ header and the CMake package:
find_package(Kestrun) gives the target Kestrun::kestrun. The shared library
itself comes with the package kestrun.")

include(CPack)
cpack_add_component(runtime)
cpack_add_component(development DEPENDS runtime)
