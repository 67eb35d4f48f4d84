#include "app/AutomationCall.h"

#include "model/FailureDescription.h"
#include "model/TW_Error.h"

#include <QDBusContext>
#include <QDBusMessage>

#include <exception>

const QString AutomationCall::ErrorName = QStringLiteral("org.tomewright.TW_Viewer.Error");

void AutomationCall::Run(const QDBusContext& context, const std::function<void()>& work) {
    if (!context.calledFromDBus()) {
        work();
        return;
    }
    try {
        work();
    } catch (const TW_Error& failure) {
        context.sendErrorReply(ErrorName, failure.message());
    } catch (const std::exception& failure) {
        context.sendErrorReply(ErrorName, context.message().member() + QStringLiteral(": ") +
                                              FailureDescription(failure));
    } catch (...) {
        context.sendErrorReply(ErrorName,
                               context.message().member() + QStringLiteral(": Unexpected failure"));
    }
}
