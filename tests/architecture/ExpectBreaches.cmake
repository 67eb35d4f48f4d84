# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -P: runs CheckCore.cmake (CHECK) with the given definitions on a tree
# that breaks the value rules, and fails unless the check fails naming exactly
# the EXPECTED lines ("path relative to SOURCE_DIR: line (reason)", in order).
cmake_minimum_required(VERSION 3.25)

execute_process(
    COMMAND ${CMAKE_COMMAND} "-DSOURCE_DIR=${SOURCE_DIR}" "-DCORE_FOLDERS=${CORE_FOLDERS}"
        "-DALLOWED_LINKS=${ALLOWED_LINKS}" "-DQT_CORE_INCLUDES=${QT_CORE_INCLUDES}"
        "-DAPP_FREE_FOLDERS=${APP_FREE_FOLDERS}"
        "-DDECLARATIONS_FREE_FOLDERS=${DECLARATIONS_FREE_FOLDERS}" -P ${CHECK}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "The check passed a tree that breaks its rules:\n${output}")
endif()

# The named lines, as the check lists them under its message.
string(REPLACE "${SOURCE_DIR}/" "" output "${output}")
string(REGEX MATCHALL "\n *[a-z]+/[A-Za-z]+\\.(h|cpp): [^\n]*" named "${output}")
list(TRANSFORM named STRIP)
string(REPLACE "|" ";" EXPECTED "${EXPECTED}")
if(NOT named STREQUAL EXPECTED)
    list(JOIN named "\n  " got)
    list(JOIN EXPECTED "\n  " wanted)
    message(FATAL_ERROR "The check named\n  ${got}\ninstead of\n  ${wanted}\n\n${output}")
endif()
list(LENGTH named count)
message(STATUS "${count} breaches named")
