// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

class LibraryReader;
class TW_Error;

// Reads the library on a thread of its own, so that neither a large library
// nor a slow or lost server holds the window that asked. Jobs run one at a
// time, in the order given, each with a reader of the loader's thread; what a
// job hands back runs on the receiver's thread afterwards.
class LibraryLoader {
public:
    // Loading reads everything once; queries read through the engine's own
    // filters. Each has a connection of its own, so a query never sees the
    // loading reader's cached spells.
    enum class Reader { Loading, Query };
    // Runs on the loader's thread; returns what the receiver's thread runs.
    using Job = std::function<std::function<void()>(LibraryReader&)>;
    using Failed = std::function<void(const TW_Error&)>;

    LibraryLoader(const LibrarySettings& settings, QObject& receiver);
    // Waits for the job under way; jobs not begun are dropped.
    ~LibraryLoader();
    LibraryLoader(const LibraryLoader&) = delete;
    LibraryLoader& operator=(const LibraryLoader&) = delete;

    // A failure (the library cannot be opened, the server is lost) goes to
    // failed on the receiver's thread, and the next job opens the library afresh.
    void Run(Reader reader, Job job, Failed failed);
    // Jobs from now on read the library afresh, seeing what was stored since.
    void Reopen();

private:
    LibraryReader& ReaderFor(Reader reader);

    LibrarySettings m_settings;
    QObject& m_receiver;
    QThread m_thread;
    QObject* m_context = nullptr;  // lives on m_thread
    // Used on m_thread only.
    std::unique_ptr<LibraryReader> m_loading;
    std::unique_ptr<LibraryReader> m_query;
};
