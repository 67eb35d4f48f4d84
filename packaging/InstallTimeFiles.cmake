# SPDX-License-Identifier: GPL-3.0-or-later
# Run by `cmake --install` and CPack: writes the files that name install paths
# for the prefix chosen at install time (--prefix, or /usr for the package),
# not the one the build was configured with.

# GNUInstallDirs' rule for a full path: /etc for the /usr prefix, /etc/opt/...
# for an /opt prefix, PREFIX/etc otherwise.
function(tw_full_dir out dir)
    if(IS_ABSOLUTE "${dir}")
        set(full "${dir}")
    elseif(dir MATCHES "^etc" AND CMAKE_INSTALL_PREFIX MATCHES "^/usr/?$")
        set(full "/${dir}")
    elseif(dir MATCHES "^etc" AND CMAKE_INSTALL_PREFIX MATCHES "^/opt/")
        set(full "/${dir}${CMAKE_INSTALL_PREFIX}")
    else()
        set(full "${CMAKE_INSTALL_PREFIX}/${dir}")
    endif()
    set(${out} "${full}" PARENT_SCOPE)
endfunction()

tw_full_dir(CMAKE_INSTALL_FULL_BINDIR "${TW_BINDIR}")
tw_full_dir(CMAKE_INSTALL_FULL_SYSCONFDIR "${TW_SYSCONFDIR}")
tw_full_dir(CMAKE_INSTALL_FULL_DATADIR "${TW_DATADIR}")
tw_full_dir(CMAKE_INSTALL_FULL_MANDIR "${TW_MANDIR}")

# The bus reads Exec with shell quoting: single quotes keep a prefix with blanks
# one word, and a quote in the path is closed, escaped and reopened.
string(REPLACE "'" "'\\''" TW_QUOTED "${CMAKE_INSTALL_FULL_BINDIR}/tw-viewer")
set(TW_VIEWER_EXEC "'${TW_QUOTED}'")

# Each prefix gets its own copies, so installs may run side by side.
string(MD5 TW_PREFIX_KEY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(TW_OUT "${TW_BINARY_DIR}/install/${TW_PREFIX_KEY}")
configure_file("${TW_SOURCE_DIR}/dbus/${TW_APP_ID}.service.in" "${TW_OUT}/${TW_APP_ID}.service" @ONLY)
foreach(page tw-viewer tw-library)
    configure_file("${TW_SOURCE_DIR}/man/${page}.1.in" "${TW_OUT}/${page}.1" @ONLY)
endforeach()

file(INSTALL DESTINATION "${CMAKE_INSTALL_FULL_DATADIR}/dbus-1/services" TYPE FILE
    FILES "${TW_OUT}/${TW_APP_ID}.service")
file(INSTALL DESTINATION "${CMAKE_INSTALL_FULL_MANDIR}/man1" TYPE FILE
    FILES "${TW_OUT}/tw-viewer.1" "${TW_OUT}/tw-library.1")
file(INSTALL DESTINATION "${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/tw-viewer" TYPE FILE
    FILES "${TW_BINARY_DIR}/tw-viewer.conf")
