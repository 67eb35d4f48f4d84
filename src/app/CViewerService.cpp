// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CViewerService.h"

#include "app/AutomationCall.h"
#include "app/MainWindowOwner.h"
#include "ui/main/Frm_Main.h"
#include "ui/toolkit/PointerScope.h"

CViewerService::CViewerService(QObject* parent) : QObject(parent) {}

void CViewerService::OpenSpellFile(const QString& FileLocation) {
    // The reference is safe because Run finishes the work before this slot returns.
    AutomationCall::Run(*this, [&FileLocation] {
        const PointerScope pointer = PointerScope::Kept();
        // Instance, unlike the Existing that Application::ShowFile checks, is used without a null
        // check; the spell file and spellbook calls differ only in the kind passed to
        // ReadForClient.
        MainWindowOwner::Instance().ReadForClient(SpellFile, FileLocation);
    });
}

void CViewerService::OpenSpellbookFile(const QString& FileLocation) {
    AutomationCall::Run(*this, [&FileLocation] {
        const PointerScope pointer = PointerScope::Kept();
        // The pointer scope lives until ReadForClient returns or throws.
        MainWindowOwner::Instance().ReadForClient(SpellbookFile, FileLocation);
    });
}
