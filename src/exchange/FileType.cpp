#include "exchange/FileType.h"

#include "model/TW_Error.h"

FileKind KindOfFileTitle(const QString& fileTitle) {
    const qsizetype dot = fileTitle.indexOf(u'.');
    const QStringView rest = TrimBlanks(QStringView(fileTitle).sliced(dot + 1));
    if (rest == u"spel") return SpellFile;
    if (rest == u"sbok") return SpellbookFile;
    return InvalidFile;
}
