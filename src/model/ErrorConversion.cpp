// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ErrorConversion.h"

#include "model/EngineFailure.h"
#include "model/FailureDescription.h"
#include "model/TrimBlanks.h"

TW_Error ProgramError(const std::exception& failure, const ErrorConversion& rule) {
    const auto* error = dynamic_cast<const TW_Error*>(&failure);
    const auto* engine = dynamic_cast<const EngineFailure*>(&failure);
    std::int32_t number = TW_Error::ObjectError;
    if (error) {
        number = error->Number();
    } else if (engine && rule.engineCode) {
        number = engine->Code();
    }
    const QString description = FailureDescription(failure);
    return TW_Error(number, error ? error->Source() : rule.source,
                    rule.trimmed ? TrimBlanks(description) : description);
}

TW_Error ProgramError(const std::exception_ptr& failure, const ErrorConversion& rule) {
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            return ProgramError(e, rule);
        } catch (...) {
        }
    }
    return TW_Error(TW_Error::ObjectError, rule.source, QStringLiteral("Unexpected failure"));
}
