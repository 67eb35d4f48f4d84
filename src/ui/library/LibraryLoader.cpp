// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/library/LibraryLoader.h"

#include "library/LibraryReader.h"
#include "model/ErrorConversion.h"
#include "model/TW_Error.h"

#include <QMetaObject>

LibraryLoader::LibraryLoader(const LibrarySettings& settings, QObject& receiver)
    : m_settings(settings), m_receiver(receiver) {
    m_thread.setObjectName(QStringLiteral("LibraryLoader"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

LibraryLoader::~LibraryLoader() {
    m_thread.requestInterruption();
    m_thread.quit();
    m_thread.wait();
    // The readers were made on the loader's thread, which no longer runs.
    m_loading.reset();
    m_query.reset();
}

LibraryReader& LibraryLoader::ReaderFor(Reader reader) {
    std::unique_ptr<LibraryReader>& held = reader == Reader::Loading ? m_loading : m_query;
    if (!held) held = std::make_unique<LibraryReader>(m_settings);
    return *held;
}

void LibraryLoader::Run(Reader reader, Job job, Failed failed) {
    QMetaObject::invokeMethod(
        m_context,
        [this, reader, job = std::move(job), failed = std::move(failed)] {
            if (m_thread.isInterruptionRequested()) return;
            std::function<void()> answer;
            try {
                answer = job(ReaderFor(reader));
            } catch (...) {
                // A reader that failed may hold a lost connection; the next job makes a new one.
                (reader == Reader::Loading ? m_loading : m_query).reset();
                const TW_Error error =
                    ProgramError(std::current_exception(), {.source = QStringLiteral("Library")});
                answer = [failed, error] { failed(error); };
            }
            // Dropped by Qt when the receiver is gone by then.
            QMetaObject::invokeMethod(&m_receiver, std::move(answer), Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void LibraryLoader::Reopen() {
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_loading.reset();
            m_query.reset();
        },
        Qt::QueuedConnection);
}
