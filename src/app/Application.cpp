#include "app/Application.h"

#include "app/AutomationCall.h"
#include "app/Declarations.h"
#include "app/MainWindow.h"
#include "ui/main/Frm_Main.h"

Application::Application(QObject* parent) : QObject(parent) {}

void Application::Show() {
    AutomationCall::Run(*this, [] { MainWindow::Instance().Show(); });
}

void Application::ShowFile(const QString& Path) {
    AutomationCall::Run(*this, [&Path] {
        Declarations::Command_File = Path;
        MainWindow::Instance().Show();
    });
}
