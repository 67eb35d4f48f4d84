// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CardsModule.h"

#include <QDir>
#include <QFileInfo>

#include <new>

// The module's function of that name, typed as the entry points declare it: a
// name they do not declare does not compile.
#define TW_RESOLVE(library, function) \
    reinterpret_cast<decltype(&function)>((library).resolve(#function))

namespace {

// What failed inside the module, raised on this side of it.
[[noreturn]] void Raise(const std::optional<TW_Error>& failure) {
    if (failure) throw *failure;
    throw std::bad_alloc();
}

}  // namespace

bool CardsModule::Load(QString& problem) {
    // Found from the program's own place, in the build tree and when installed;
    // the application object, which would know it, comes from the module.
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    m_library.setFileName(QDir(folder).filePath(QStringLiteral(TW_CARDS_MODULE)));
    if (!m_library.load()) {
        problem = m_library.errorString();
        return false;
    }
    m_application = TW_RESOLVE(m_library, twCardsApplication);
    m_print = TW_RESOLVE(m_library, twCardsPrint);
    m_reportWork = TW_RESOLVE(m_library, twCardsReportWork);
    if (!m_application || !m_print || !m_reportWork) {
        problem = QStringLiteral("%1 is not the spell-card module of this program")
                      .arg(m_library.fileName());
        return false;
    }
    return true;
}

QCoreApplication* CardsModule::Application(int& argc, char** argv) {
    std::optional<TW_Error> failure;
    QCoreApplication* app = m_application(argc, argv, failure);
    if (app == nullptr) Raise(failure);
    return app;
}

CardsPrinted CardsModule::Print(const TW_SpellCollection& spells, const CardOptions& options,
                                QByteArray& pdf) {
    CardsPrinted printed;
    std::optional<TW_Error> failure;
    if (!m_print(spells, options, pdf, printed, failure)) Raise(failure);
    return printed;
}

void CardsModule::ReportWorkTo(const WorkReport::Listener& listener) {
    std::optional<TW_Error> failure;
    if (!m_reportWork(listener, failure)) Raise(failure);
}
