// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "library/LibrarySettings.h"
#include "model/SpellCollection.h"
#include "model/SpellDifference.h"
#include "ui/toolkit/ReportListModel.h"

#include <QtGlobal>

#include <memory>

class LibraryLoader;
class QObject;

// Marks each row of the spell list by how its spell stands against the
// library: not held, held the same, or held with fields that differ. Worked
// out on a thread of its own, so a large file or a slow server never holds an
// Open; until the answer comes (and without a library) rows carry no mark.
class LibraryMarks {
public:
    LibraryMarks(QObject& receiver, ReportListModel& model);
    ~LibraryMarks();
    LibraryMarks(const LibraryMarks&) = delete;
    LibraryMarks& operator=(const LibraryMarks&) = delete;

    // Drops the marks shown and works them out anew for the spells, read on
    // the loader's thread until the answer comes: they must not be changed,
    // only replaced by changed copies. On the
    // library of the settings (none: no library, no marks). The answer of an
    // earlier call that comes later counts for nothing. With stored, the
    // library is read afresh, seeing what was stored since.
    void Refresh(const LibrarySettings* settings, const TW_SpellCollection& spells,
                 bool stored = false);
    // The mark of a spell that compared so.
    static ReportListModel::RowMark MarkOf(const SpellDifference& difference);

private:
    QObject& m_receiver;
    ReportListModel& m_model;
    std::unique_ptr<LibraryLoader> m_loader;
    quint64 m_asked = 0;
};
