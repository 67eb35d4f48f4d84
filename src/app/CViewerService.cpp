#include "app/CViewerService.h"

#include "app/AutomationCall.h"
#include "app/MainWindow.h"
#include "model/MousePointer.h"
#include "ui/main/Frm_Main.h"

CViewerService::CViewerService(QObject* parent) : QObject(parent) {}

void CViewerService::OpenSpellFile(const QString& FileLocation) {
    AutomationCall::Run(*this, [&FileLocation] {
        const MousePointer::Keep pointer;
        MainWindow::Instance().Read_For_Client(SpellFile, FileLocation);
    });
}

void CViewerService::OpenSpellbookFile(const QString& FileLocation) {
    AutomationCall::Run(*this, [&FileLocation] {
        const MousePointer::Keep pointer;
        MainWindow::Instance().Read_For_Client(SpellbookFile, FileLocation);
    });
}
