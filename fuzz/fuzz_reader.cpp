// SPDX-License-Identifier: GPL-3.0-or-later
// Whole exchange files into the reader. The first byte picks the operation;
// the rest is the file. Whatever the bytes, the read ends or raises TW_Error,
// and the rows and the records describe the same spells. The reader's blocks
// and line limit are made small, so inputs of a few kilobytes reach its
// refills, lines across blocks and the refusal of a long line.
#include "exchange/CViewer.h"
#include "exchange/HeadlessListView.h"
#include "exchange/TextFile.h"
#include "model/TW_Error.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

QString scratchPath() {
    const char* dir = std::getenv("TMPDIR");
    return QStringLiteral("%1/tw-fuzz-reader-%2.txt")
        .arg(QString::fromLocal8Bit(dir && *dir ? dir : "/tmp"))
        .arg(getpid());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TextFile::SetLimits(16, 1024);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const QString path = scratchPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data) + 1, static_cast<qint64>(size - 1));
    }
    // The list starts empty, and so do the records: a read that fails leaves
    // both as they were, one that succeeds replaces both.
    HeadlessListView rows;
    LoadedFile loaded;
    CViewer reader(rows);
    try {
        loaded = (data[0] & 1) ? reader.OpenSpellbookFile(path) : reader.OpenSpellFile(path);
    } catch (const TW_Error& e) {
        if (e.Number() != TW_Error::ObjectError) std::abort();
    }
    const TW_SpellCollection& spells = loaded.spells;
    if (static_cast<std::size_t>(rows.Count()) != spells.size()) std::abort();
    for (int i = 1; i <= rows.Count(); ++i) {
        const TW_Spell& spell = *spells[static_cast<std::size_t>(i - 1)];
        if (rows.Text(i) != spell.Fetch_Spell_Name() || !rows.Checked(i)) std::abort();
        if (!spell.Fetch_Spell_Schools_Collection()) std::abort();
    }
    return 0;
}
