// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/about/Registry.h"

#include <QString>

class ProgramStarter;
class QWidget;

// The About box's System Info button: finds the system-information program
// through the registry and starts it, or says that it is unavailable.
class SystemInfo {
public:
    SystemInfo(Registry& registry, ProgramStarter& starter);

    // Starts the program, or shows "System Information Is Unavailable At This
    // Time" in a message box over owner. Never throws.
    void StartSysInfo(QWidget* owner);

    // Reads one registry value as text into KeyVal; true when it was read. A
    // failed open or read gives false and an empty KeyVal; a value of size 0
    // raises a TW_Error.
    bool GetKeyValue(const Registry::Key& KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                     QString& KeyVal);

    static const QString UnavailableMessage;

private:
    bool StartFromRegistry();

    Registry& m_registry;
    ProgramStarter& m_starter;
};
