// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ExchangeFile.h"

#include "exchange/CViewer.h"
#include "model/MousePointer.h"
#include "model/TrimBlanks.h"

#include <QFileInfo>

bool ExchangeFile::Load(const QString& filePath) {
    path = filePath;
    error.reset();
    kind = KindOfFileTitle(TrimBlanks(QFileInfo(filePath).fileName()));
    if (kind == InvalidFile) return false;
    // Null until the file gives them, so that a header value never read can be
    // told from one given empty.
    file = LoadedFile();
    CViewer reader(rows);
    try {
        if (kind == SpellFile) {
            file = reader.OpenSpellFile(filePath);
        } else {
            file = reader.OpenSpellbookFile(filePath);
        }
    } catch (const TW_Error& e) {
        error = e;
    }
    MousePointer::SetScreen(MousePointer::Default);
    return true;
}
