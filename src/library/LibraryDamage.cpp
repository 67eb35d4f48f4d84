// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/LibraryDamage.h"

#include "library/engine/DbError.h"
#include "model/TW_Error.h"

namespace LibraryDamage {

bool IsDamage(const std::exception& failure) {
    // A file that is no library to the engine at the opening may as well be a
    // wrong password: the opening's own words say so, and no more is said.
    if (const auto* error = dynamic_cast<const TW_Error*>(&failure)) {
        return error->Refused() == TW_Error::Refusal::Damaged ||
               (error->NumberScale() == TW_Error::Scale::Engine &&
                error->Number() == DbError::Corrupt);
    }
    const auto* engine = dynamic_cast<const DbError*>(&failure);
    return engine && (engine->Code() == DbError::Corrupt ||
                      (engine->Code() == DbError::NotADatabase && !engine->IsTold()));
}

QString Advice() {
    return QStringLiteral(
        "Run \"tw-library verify\" on the library to see what is damaged, and restore it from "
        "a copy (a server's library from its pg_dump).");
}

}  // namespace LibraryDamage
