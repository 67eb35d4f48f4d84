# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -P: fails when a source file of the project does not say its licence in
# its first lines, as "SPDX-License-Identifier: GPL-3.0-or-later" (after a #!
# line where there is one). ROOT is the project's folder.
cmake_minimum_required(VERSION 3.25)

set(patterns)
foreach(folder src tests bench fuzz packaging)
    foreach(kind *.cpp *.h *.h.in *.cmake *.py *.sh CMakeLists.txt)
        list(APPEND patterns "${ROOT}/${folder}/${kind}")
    endforeach()
endforeach()
file(GLOB_RECURSE files ${patterns})
list(APPEND files "${ROOT}/CMakeLists.txt" "${ROOT}/build.sh")

set(missing)
set(count 0)
foreach(file IN LISTS files)
    # Fixtures are data a test reads, not the project's source.
    if(file MATCHES "/tests/data/")
        continue()
    endif()
    math(EXPR count "${count} + 1")
    file(STRINGS "${file}" head LIMIT_COUNT 2)
    if(NOT head MATCHES "SPDX-License-Identifier: GPL-3\\.0-or-later")
        file(RELATIVE_PATH name "${ROOT}" "${file}")
        list(APPEND missing "${name}")
    endif()
endforeach()

if(missing)
    list(JOIN missing "\n  " text)
    message(FATAL_ERROR "These sources do not name their licence in their first lines "
                        "(// or # SPDX-License-Identifier: GPL-3.0-or-later):\n  ${text}")
endif()
message(STATUS "licence: ${count} sources name GPL-3.0-or-later")
