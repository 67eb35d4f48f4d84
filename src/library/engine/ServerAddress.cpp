// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/engine/ServerAddress.h"

#include <libpq-fe.h>

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace {

constexpr QLatin1StringView Schemes[] = {QLatin1StringView("postgresql://"),
                                         QLatin1StringView("postgres://")};

QLatin1StringView SchemeOf(const QString& path, Qt::CaseSensitivity sensitivity) {
    for (const QLatin1StringView scheme : Schemes) {
        if (path.startsWith(scheme, sensitivity)) return scheme;
    }
    return {};
}

struct FreeOptions {
    void operator()(PQconninfoOption* options) const noexcept { PQconninfoFree(options); }
};
using Options = std::unique_ptr<PQconninfoOption, FreeOptions>;

bool IsSecret(const QByteArray& keyword) {
    return keyword == "password" || keyword == "sslpassword";
}

QString Encoded(const QString& text, const QByteArray& keep = {}) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keep));
}

// host and port as libpq keeps them, "h1,h2" and "5432,5433" (a port left out
// is empty; one port serves every host), as the URI's host list.
QString HostList(const QString& hosts, const QString& ports) {
    const QStringList hostList = hosts.split(u',');
    const QStringList portList = ports.isEmpty() ? QStringList() : ports.split(u',');
    QStringList shown;
    for (qsizetype i = 0; i < hostList.size(); ++i) {
        const QString& host = hostList[i];
        QString part =
            host.contains(u':') && !host.startsWith(u'/') ? u'[' + host + u']' : Encoded(host);
        const QString port = portList.size() == 1 ? portList[0] : portList.value(i);
        if (!port.isEmpty()) part += u':' + Encoded(port);
        shown.append(part);
    }
    return shown.join(u',');
}

// libpq's reading of a connection string, or null when it cannot read it.
Options Parsed(const QByteArray& text) {
    char* problem = nullptr;
    Options options(PQconninfoParse(text.constData(), &problem));
    PQfreemem(problem);  // it may quote the password: never shown
    return options;
}

// A database name that is itself an address (libpq reads one so when it is
// handed on) is shown without its secrets too.
QString ShownDbname(const QByteArray& keyword, const QString& value) {
    if (keyword != "dbname" || !ServerAddress::NamesServer(value)) return value;
    return ServerAddress::WithoutPassword(value);
}

// A keyword string as libpq read it, without the secrets, each value quoted
// as libpq reads it back.
QString KeywordsShown(const QString& keywords) {
    const Options options = Parsed(keywords.toUtf8());
    QStringList shown;
    for (const PQconninfoOption* option = options.get(); option && option->keyword; ++option) {
        if (!option->val || IsSecret(option->keyword)) continue;
        QString value = ShownDbname(option->keyword, QString::fromUtf8(option->val));
        static const QRegularExpression plain(QStringLiteral("^[^\\s'\\\\]+$"));
        if (!plain.match(value).hasMatch()) {
            value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
            value = u'\'' + value + u'\'';
        }
        shown.append(QString::fromLatin1(option->keyword) + u'=' + value);
    }
    return shown.isEmpty() ? QStringLiteral("(a connection string of keywords)") : shown.join(u' ');
}

}  // namespace

bool ServerAddress::IsServerUri(const QString& path) {
    return !SchemeOf(path, Qt::CaseSensitive).isEmpty();
}

bool ServerAddress::HasMiscasedScheme(const QString& path) {
    return !IsServerUri(path) && !SchemeOf(path, Qt::CaseInsensitive).isEmpty();
}

QString ServerAddress::Unreadable(const QString& uri) {
    return uri.left(SchemeOf(uri, Qt::CaseInsensitive).size()) +
           QStringLiteral("(an address libpq cannot read)");
}

bool ServerAddress::IsKeywordString(const QString& path) {
    if (!SchemeOf(path, Qt::CaseInsensitive).isEmpty()) return false;
    const Options options = Parsed(path.toUtf8());
    if (!options) return false;
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
        if (option->val) return true;
    }
    return false;
}

QString ServerAddress::WithoutPassword(const QString& uri) {
    const QLatin1StringView given = SchemeOf(uri, Qt::CaseInsensitive);
    if (given.isEmpty()) return IsKeywordString(uri) ? KeywordsShown(uri) : uri;
    // libpq reads the scheme in lower case only; the rest is shown as it would
    // be read once the scheme is written so, the scheme as it was given.
    const QString scheme = uri.left(given.size());
    const Options options = Parsed((scheme.toLower() + uri.mid(given.size())).toUtf8());
    if (!options) return Unreadable(uri);
    return Rebuilt(scheme, options.get());
}

QString ServerAddress::AsUri(const QString& keywords) {
    const Options options = Parsed(keywords.toUtf8());
    return options ? Rebuilt(QStringLiteral("postgresql://"), options.get()) : QString();
}

QString ServerAddress::Rebuilt(const QString& scheme, const PQconninfoOption* options) {
    QString user, hosts, ports, dbname;
    QStringList parameters;
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        if (!option->val) continue;
        const QByteArray keyword(option->keyword);
        const QString value = ShownDbname(keyword, QString::fromUtf8(option->val));
        if (IsSecret(keyword)) continue;
        if (keyword == "user") {
            user = value;
        } else if (keyword == "host") {
            hosts = value;
        } else if (keyword == "port") {
            ports = value;
        } else if (keyword == "dbname") {
            dbname = value;
        } else {
            parameters.append(QString::fromLatin1(keyword) + u'=' + Encoded(value, "/:,@"));
        }
    }
    QString shown = scheme;
    if (!user.isEmpty()) shown += Encoded(user) + u'@';
    if (!hosts.isEmpty() || !ports.isEmpty()) shown += HostList(hosts, ports);
    if (!dbname.isEmpty()) shown += u'/' + Encoded(dbname);
    if (!parameters.isEmpty()) {
        if (dbname.isEmpty()) shown += u'/';
        shown += u'?' + parameters.join(u'&');
    }
    return shown;
}
