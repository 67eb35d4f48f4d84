// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/ServerAddress.h"

#include <QStringList>
#include <QUrl>

bool ServerAddress::IsServerUri(const QString& path) {
    return path.startsWith(u"postgresql://", Qt::CaseInsensitive) ||
           path.startsWith(u"postgres://", Qt::CaseInsensitive);
}

QString ServerAddress::WithoutPassword(const QString& uri) {
    const qsizetype scheme = uri.indexOf(u"://");
    if (scheme < 0) return uri;
    const qsizetype start = scheme + 3;
    qsizetype end = uri.size();
    for (const QChar stop : {u'/', u'?', u'#'}) {
        const qsizetype at = uri.indexOf(stop, start);
        if (at >= 0 && at < end) end = at;
    }
    QString authority = uri.mid(start, end - start);
    // The user part ends at the last "@"; its password after the first ":".
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        const qsizetype colon = authority.left(at).indexOf(u':');
        if (colon >= 0) authority.remove(colon, at - colon);
    }
    QString rest = uri.mid(end);
    const qsizetype query = rest.indexOf(u'?');
    if (query >= 0) {
        QStringList kept;
        const qsizetype fragment = rest.indexOf(u'#', query);
        const QString parameters = rest.mid(query + 1, fragment < 0 ? -1 : fragment - query - 1);
        for (const QString& parameter : parameters.split(u'&', Qt::SkipEmptyParts)) {
            // Names may be percent-encoded, as values may.
            const QString key = QUrl::fromPercentEncoding(parameter.section(u'=', 0, 0).toUtf8());
            if (key != u"password") kept.append(parameter);
        }
        rest = rest.left(query);
        if (!kept.isEmpty()) rest += u'?' + kept.join(u'&');
    }
    return uri.left(start) + authority + rest;
}
