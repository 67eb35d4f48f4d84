// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/LibrarySession.h"

#include "library/LibrarySettings.h"
#include "library/MissingLibrary.h"
#include "library/StoredComparison.h"
#include "library/TW_Library.h"
#include "model/SpellDifference.h"
#include "model/TW_Error.h"
#include "ui/toolkit/CommandRunner.h"
#include "ui/toolkit/MessageBox.h"
#include "ui/toolkit/PointerScope.h"

LibrarySession::LibrarySession(QWidget& window, const CommandRunner& runner)
    : m_window(window), m_runner(runner) {}

LibrarySession::~LibrarySession() = default;

bool LibrarySession::Open() {
    // A settings file that cannot be read is said, and the viewer goes on
    // without a library.
    LibrarySettings settings;
    // When the settings cannot be loaded, the runner reports it and Open returns before any
    // library object exists, so Get gives null and Library throws ObjectNotSet.
    if (!m_runner.Run({}, [&] { settings = LibrarySettings::Load(); })) return false;
    // The question tells of the missing library; no second message does.
    const bool missing = MissingLibrary::Is(settings);
    // The offer comes before the library object is made, so a library created on Yes is there when
    // it connects.
    if (missing) OfferToCreate(settings);
    m_settings = settings;
    m_library = std::make_unique<TW_Library>(settings);
    if (const auto& failure = m_library->ConnectionFailure()) {
        // When the library was missing, the question already told of it, so a failure after No, or
        // after a failed create, is not reported a second time.
        if (!missing) m_runner.Report(failure->Description());
        return false;
    }
    return true;
}

void LibrarySession::OfferToCreate(const LibrarySettings& settings) {
    const QString question = QStringLiteral(
                                 "There is no spell library at \"%1\" yet. Create it now, with the "
                                 "standard schools?\n\nWithout a library, spells can be shown and "
                                 "corrected but not imported.")
                                 .arg(settings.path);
    bool yes = false;
    {
        // The normal pointer lasts only for the question and is restored before the library is
        // created.
        const PointerScope normal = PointerScope::Normal(m_window);
        yes = MessageBox::Ask(&m_window, question, /*yesByDefault=*/true);
    }
    // A failed create is reported by the runner, and Open goes on to connect.
    if (yes) m_runner.Run({}, [&settings] { MissingLibrary::Create(settings); });
}

TW_Library& LibrarySession::Library() const {
    if (!m_library) {
        throw TW_Error(TW_Error::ObjectNotSet, QString(),
                       QStringLiteral("The spell library has not been opened"));
    }
    // A library that could not be opened is each command's failure, as it was the load's.
    if (const auto& failure = m_library->ConnectionFailure()) throw *failure;
    return *m_library;
}

TW_SpellCollection LibrarySession::Differing(const TW_SpellCollection& spells) const {
    // Called only for its throw when the library is unopened or unusable; the comparison itself
    // reads through the stored settings.
    Library();
    const std::vector<SpellDifference> differences = StoredComparison::Of(m_settings, spells);
    TW_SpellCollection differing;
    for (std::size_t i = 0; i < spells.size(); ++i) {
        if (differences[i].state == SpellDifference::State::Different)
            differing.push_back(spells[i]);
    }
    return differing;
}

const LibrarySettings* LibrarySession::Usable() const {
    return m_library && !m_library->ConnectionFailure() ? &m_settings : nullptr;
}
