#include "exchange/FileType.h"

#include "model/TW_Error.h"

FileKind KindOfFileTitle(const QString& fileTitle) {
    const qsizetype dot = fileTitle.indexOf(u'.');
    const QStringView rest = TrimBlanks(QStringView(fileTitle).sliced(dot + 1));
    if (rest.compare(u"spel", Qt::CaseInsensitive) == 0) return SpellFile;
    if (rest.compare(u"sbok", Qt::CaseInsensitive) == 0) return SpellbookFile;
    return InvalidFile;
}
