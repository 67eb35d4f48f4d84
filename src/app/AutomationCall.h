// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QDBusContext;

// Runs the work of one call from an automation client. A failure reaches the
// client as the error reply org.tomewright.TW_Viewer.Error whose message is
// "Source: Description"; nothing is thrown back into Qt D-Bus, and nothing is
// shown to the user. A caller in this process gets the failure itself.
class AutomationCall {
public:
    static const QString ErrorName;

    static void Run(const QDBusContext& context, const std::function<void()>& work);
};
