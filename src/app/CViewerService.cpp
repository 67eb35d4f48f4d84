#include "app/CViewerService.h"

#include "app/AutomationCall.h"
#include "app/MainWindow.h"
#include "exchange/CViewer.h"
#include "exchange/MousePointer.h"
#include "ui/main/Frm_Main.h"
#include "ui/toolkit/ReportListView.h"

namespace {

// Puts the screen's pointer back when the call ends, whichever way it ends.
class PointerRestore {
public:
    PointerRestore() : m_shape(MousePointer::Screen()) {}
    ~PointerRestore() { MousePointer::SetScreen(m_shape); }
    PointerRestore(const PointerRestore&) = delete;
    PointerRestore& operator=(const PointerRestore&) = delete;

private:
    MousePointer::Shape m_shape;
};

}  // namespace

CViewerService::CViewerService(QObject* parent) : QObject(parent) {}

void CViewerService::OpenSpellFile(const QString& FileLocation) {
    AutomationCall::Run(*this, [&FileLocation] {
        CViewer reader(MainWindow::Instance().LV_Spells());
        reader.OpenSpellFile(FileLocation);
    });
}

void CViewerService::OpenSpellbookFile(const QString& FileLocation) {
    AutomationCall::Run(*this, [&FileLocation] {
        const PointerRestore pointer;
        CViewer reader(MainWindow::Instance().LV_Spells());
        reader.OpenSpellbookFile(FileLocation);
    });
}
