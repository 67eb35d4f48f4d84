// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/about/Registry.h"

// The registry on a desktop that has none: the one value the About box looks
// for first, the system-information program's path, is the first of
// SystemInfoTools found on PATH, the running desktop's own before the others.
// Every other key is absent.
class DesktopRegistry : public Registry {
public:
    long RegOpenKeyEx(Key Root, const QByteArray& SubKey, std::uint32_t Options,
                      std::uint32_t SamDesired, Key& Result) override;
    long RegQueryValueEx(Key OpenKey, const QByteArray& ValueName, std::uint32_t& Type,
                         QByteArray& Data, std::uint32_t& Size) override;
    long RegCloseKey(Key OpenKey) override;

private:
    static constexpr Key SysInfoKeyHandle = 1;
};
