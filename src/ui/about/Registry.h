// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>

// The read-only part of the system registry that the About box uses, in the
// shape of the system calls: results are system error codes, 0 for success.
class Registry {
public:
    using Key = std::uint32_t;

    static constexpr Key HKEY_LOCAL_MACHINE = 0x80000002u;
    static constexpr long ERROR_SUCCESS = 0;
    static constexpr long ERROR_FILE_NOT_FOUND = 2;
    static constexpr std::uint32_t REG_SZ = 1;
    static constexpr std::uint32_t REG_DWORD = 4;

    virtual ~Registry() = default;

    // Opens SubKey under Root; Result receives the key's handle.
    virtual long RegOpenKeyEx(Key Root, const QByteArray& SubKey, std::uint32_t Options,
                              std::uint32_t SamDesired, Key& Result) = 0;
    // Reads ValueName into Data, whose size on entry is the buffer's; Size
    // receives the value's size in bytes and Type its type.
    virtual long RegQueryValueEx(Key OpenKey, const QByteArray& ValueName, std::uint32_t& Type,
                                 QByteArray& Data, std::uint32_t& Size) = 0;
    virtual long RegCloseKey(Key OpenKey) = 0;
};
