# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -P: runs CheckCore.cmake on a small tree whose engine layer includes the
# library's domain in every spelling, beside a header that includes only what
# the engine may. The check must fail and name exactly the domain includes.
cmake_minimum_required(VERSION 3.25)

execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${FIXTURE} -DCORE_FOLDERS=library
        "-DQT_CORE_INCLUDES=${QT_CORE_INCLUDES}" -P ${CHECK}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)

set(failures)
if(result EQUAL 0)
    list(APPEND failures "the check passed")
endif()
file(STRINGS "${FIXTURE}/library/engine/Reaches.h" expected REGEX "#[ \t]*include")
foreach(line IN LISTS expected)
    string(FIND "${output}" "library/engine/Reaches.h: ${line}\n" at)
    if(at EQUAL -1)
        list(APPEND failures "not reported: ${line}")
    endif()
endforeach()
string(REGEX MATCHALL "Reaches\\.h: " reported "${output}")
list(LENGTH reported reportedCount)
list(LENGTH expected expectedCount)
if(NOT reportedCount EQUAL expectedCount)
    list(APPEND failures "${reportedCount} includes reported, ${expectedCount} expected")
endif()
if(output MATCHES "Allowed\\.h|Other\\.h|not a Qt Core header|no engine sources")
    list(APPEND failures "an allowed include was reported")
endif()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "The engine rule did not hold on the fixture:\n  ${text}\n${output}")
endif()
