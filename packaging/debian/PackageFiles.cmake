# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the staged files before they are packed: Debian wants man
# pages and the changelog compressed, without time stamps so builds repeat.
file(GLOB_RECURSE TW_STAGED_MAN_PAGES "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/man/*.1")
if(NOT TW_STAGED_MAN_PAGES)
    message(FATAL_ERROR "No man pages staged in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
set(TW_DOC "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/doc/tw-viewer")
file(COPY "${TW_CHANGELOG}" DESTINATION "${TW_DOC}")
foreach(file IN LISTS TW_STAGED_MAN_PAGES ITEMS "${TW_DOC}/changelog")
    execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
