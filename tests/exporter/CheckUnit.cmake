# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the systemd unit with systemd-analyze: `verify` must say nothing at all (it exits 0 on
# an unknown key or a value it cannot parse, and only warns), and `security` must rate the
# service's exposure at most THRESHOLD (systemd's scale of 0 to 100, shown as 0.0 to 10.0).
# ExecStart names the installed program, so the unit is checked as a copy that runs EXECUTABLE.
#   cmake -DSYSTEMD_ANALYZE=... -DUNIT=file.service -DEXECUTABLE=... -DTHRESHOLD=15
#         -DWORK_DIR=... -P CheckUnit.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable SYSTEMD_ANALYZE UNIT EXECUTABLE THRESHOLD WORK_DIR)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "CheckUnit.cmake needs -D${variable}=...")
    endif()
endforeach()

file(READ ${UNIT} unit)
string(REPLACE "/usr/bin/kestrun-exporter" "${EXECUTABLE}" unit "${unit}")
get_filename_component(name ${UNIT} NAME)
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/${name} "${unit}")

# The manual page comes with the package, not with the build tree.
execute_process(COMMAND ${SYSTEMD_ANALYZE} verify --man=no ${WORK_DIR}/${name}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "systemd-analyze verify ${name} (exit ${result}):\n${out}${err}")
endif()

execute_process(COMMAND ${SYSTEMD_ANALYZE} security --offline=yes --threshold=${THRESHOLD}
                        ${WORK_DIR}/${name}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCH "Overall exposure level[^\n]*" overall "${out}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "systemd-analyze security ${name}: above ${THRESHOLD}:\n${out}${err}")
endif()
message(STATUS "systemd-analyze verify: no complaint; security: ${overall}")
