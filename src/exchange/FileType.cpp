// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/FileType.h"

#include "model/TrimBlanks.h"

FileKind KindOfFileTitle(const QString& fileTitle) {
    // The last extension names the kind, so that a name with dots of its own
    // (Grimoire.v2.spel) is taken as a desktop takes it.
    const qsizetype dot = fileTitle.lastIndexOf(u'.');
    const QStringView rest = TrimBlanks(QStringView(fileTitle).sliced(dot + 1));
    // File managers and other systems hand over names such as ARCANE.SPEL.
    if (rest.compare(u"spel", Qt::CaseInsensitive) == 0) return SpellFile;
    if (rest.compare(u"sbok", Qt::CaseInsensitive) == 0) return SpellbookFile;
    return InvalidFile;
}
