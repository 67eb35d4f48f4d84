// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CViewerService.h"

#include "app/AutomationCall.h"
#include "app/MainWindow.h"
#include "ui/main/Frm_Main.h"
#include "ui/toolkit/PointerScope.h"

CViewerService::CViewerService(QObject* parent) : QObject(parent) {}

void CViewerService::OpenSpellFile(const QString& FileLocation) {
    AutomationCall::Run(*this, [&FileLocation] {
        const PointerScope pointer = PointerScope::Kept();
        MainWindow::Instance().ReadForClient(SpellFile, FileLocation);
    });
}

void CViewerService::OpenSpellbookFile(const QString& FileLocation) {
    AutomationCall::Run(*this, [&FileLocation] {
        const PointerScope pointer = PointerScope::Kept();
        MainWindow::Instance().ReadForClient(SpellbookFile, FileLocation);
    });
}
