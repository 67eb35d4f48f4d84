// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"
#include "model/SpellCollection.h"

#include <memory>

class CommandRunner;
class QWidget;
class TW_Library;

// The window's spell library: the one library object of the window's life,
// connected on the engine its settings ask for. Opening offers to create a
// missing library file and reports a library that cannot be used, once.
class LibrarySession {
public:
    LibrarySession(QWidget& window, const CommandRunner& runner);
    ~LibrarySession();

    // Connects the library; true when it can be used. Questions and messages
    // are asked without the busy pointer.
    bool Open();
    // The library object, or none before Open.
    TW_Library* Get() const { return m_library.get(); }
    // The usable library. Throws TW_Error when it was never opened, or the
    // failure that kept it from use, as the load reported it.
    TW_Library& Library() const;
    // The settings of the usable library, or none.
    const LibrarySettings* Usable() const;
    // Those of spells that would replace a stored spell of their name that
    // differs, compared as an import stores them. Read on a connection of its
    // own, closed again on return, so a question asked next holds no lock.
    TW_SpellCollection Differing(const TW_SpellCollection& spells) const;

private:
    // Asks whether to create the missing library, and creates it on Yes, the
    // answer Enter gives: a first start has no library to keep away from.
    void OfferToCreate(const LibrarySettings& settings);

    QWidget& m_window;
    const CommandRunner& m_runner;
    std::unique_ptr<TW_Library> m_library;
    LibrarySettings m_settings;
};
