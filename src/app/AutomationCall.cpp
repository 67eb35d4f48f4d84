// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AutomationCall.h"

#include "model/ErrorConversion.h"
#include "model/TW_Error.h"

#include <QDBusContext>
#include <QDBusMessage>

#include <exception>

const QString AutomationCall::ErrorName = QStringLiteral("org.tomewright.TW_Viewer.Error");

void AutomationCall::Run(const QDBusContext& context, const std::function<void()>& work) {
    // A call from inside the program gets its exception itself, not a reply.
    if (!context.calledFromDBus()) {
        work();
        return;
    }
    try {
        work();
    } catch (...) {
        // A failure that names no source is named after the call.
        const TW_Error error =
            ProgramError(std::current_exception(), {.source = context.message().member()});
        // The error reply takes the place of the slot's normal reply, so the client receives only
        // the error.
        context.sendErrorReply(ErrorName, error.Message());
    }
}
