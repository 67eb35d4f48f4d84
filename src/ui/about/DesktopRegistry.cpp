// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about/DesktopRegistry.h"

#include "ui/about/SystemInfoTools.h"

#include <QFile>

namespace {

// Registry-style codes, returned alongside those the Registry interface provides.
constexpr long ERROR_MORE_DATA = 234;
constexpr long ERROR_INVALID_HANDLE = 6;

}  // namespace

// Only the one sub-key under HKEY_LOCAL_MACHINE opens, compared without regard to case, and it
// opens as SysInfoKeyHandle. Result is zeroed first, so a failed open hands back no handle. The
// options and access arguments are ignored.
long DesktopRegistry::RegOpenKeyEx(Key Root, const QByteArray& SubKey, std::uint32_t, std::uint32_t,
                                   Key& Result) {
    Result = 0;
    if (Root != HKEY_LOCAL_MACHINE ||
        SubKey.compare("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", Qt::CaseInsensitive) != 0) {
        return ERROR_FILE_NOT_FOUND;
    }
    Result = SysInfoKeyHandle;
    return ERROR_SUCCESS;
}

// The value is the program's encoded file name plus a terminating NUL, so an 11-byte path comes
// back as 12 bytes.
long DesktopRegistry::RegQueryValueEx(Key OpenKey, const QByteArray& ValueName, std::uint32_t& Type,
                                      QByteArray& Data, std::uint32_t& Size) {
    if (OpenKey != SysInfoKeyHandle) return ERROR_INVALID_HANDLE;
    if (ValueName.compare("PATH", Qt::CaseInsensitive) != 0) return ERROR_FILE_NOT_FOUND;
    const QString program = SystemInfoTools::Find();
    if (program.isEmpty()) return ERROR_FILE_NOT_FOUND;

    const QByteArray value = QFile::encodeName(program) + '\0';
    // If either the stated Size or the Data buffer is too short, Size gets the length needed and
    // Data is left untouched. The caller can then grow the buffer and ask again.
    if (static_cast<std::uint32_t>(value.size()) > Size || value.size() > Data.size()) {
        Size = static_cast<std::uint32_t>(value.size());
        return ERROR_MORE_DATA;
    }
    // Only the first bytes are overwritten; Data keeps its own length.
    Data.replace(0, value.size(), value);
    Type = REG_SZ;
    Size = static_cast<std::uint32_t>(value.size());
    return ERROR_SUCCESS;
}

// No handle holds anything, so closing always succeeds.
long DesktopRegistry::RegCloseKey(Key) { return ERROR_SUCCESS; }
