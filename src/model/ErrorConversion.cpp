// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ErrorConversion.h"

#include "model/EngineFailure.h"
#include "model/FailureDescription.h"
#include "model/TrimBlanks.h"

TW_Error ProgramError(const std::exception& failure, const ErrorConversion& rule) {
    const auto* engine = dynamic_cast<const EngineFailure*>(&failure);
    // An engine failure's told error takes precedence over any TW_Error the exception itself may
    // be.
    const std::optional<TW_Error> told = engine ? engine->AsTold() : std::nullopt;
    if (const auto* error = told ? &*told : dynamic_cast<const TW_Error*>(&failure)) {
        return rule.trimmed ? error->WithDescription(TrimBlanks(error->Description())) : *error;
    }
    // Both conditions must hold: an engine failure under a rule without engineCode still becomes
    // ObjectError on the program scale, like any other exception.
    const bool keepCode = engine && rule.engineCode;
    const QString description = FailureDescription(failure);
    return TW_Error(keepCode ? engine->Code() : TW_Error::ObjectError, rule.source,
                    rule.trimmed ? TrimBlanks(description) : description,
                    keepCode ? TW_Error::Scale::Engine : TW_Error::Scale::Program);
}

TW_Error ProgramError(const std::exception_ptr& failure, const ErrorConversion& rule) {
    if (failure) {
        try {
            // Rethrowing recovers the dynamic type; a failure that is not a std::exception is
            // swallowed and ends at the generic error below, as does a null pointer.
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            return ProgramError(e, rule);
        } catch (...) {
        }
    }
    return TW_Error(TW_Error::ObjectError, rule.source, QStringLiteral("Unexpected failure"));
}
