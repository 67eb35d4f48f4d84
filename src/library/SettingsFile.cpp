// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/SettingsFile.h"

#include "model/SmallFile.h"
#include "model/TW_Error.h"

#include <QDir>

std::optional<SettingsFile> SettingsFile::Read(const QString& path) {
    const SmallFile::Result file = SmallFile::Read(path);
    // A missing file is not a failure. A refused one throws with the path in native form;
    // otherwise the bytes are parsed.
    if (file.outcome == SmallFile::Outcome::Missing) return std::nullopt;
    if (file.outcome == SmallFile::Outcome::Refused) {
        throw TW_Error(TW_Error::PathFileAccess, QStringLiteral("Settings"),
                       QStringLiteral("Cannot read the settings file \"%1\": %2.")
                           .arg(QDir::toNativeSeparators(path), file.problem));
    }
    return Parse(file.bytes);
}

SettingsFile SettingsFile::Parse(const QByteArray& utf8) {
    SettingsFile settings;
    QString section;
    QByteArrayView rest(utf8);
    // Skips a UTF-8 byte order mark.
    if (rest.startsWith("\xEF\xBB\xBF")) rest = rest.sliced(3);
    while (!rest.isEmpty()) {
        // A last line with no newline after it is still read. Empty input gives settings with no
        // values.
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        // A file written on Windows ends its lines with CR LF; the CR belongs to the line end.
        if (line.endsWith('\r')) line.chop(1);

        // The trimmed copy only decides what kind of line this is; the value is cut from the
        // untrimmed line, so its blanks stay.
        const QByteArrayView head = line.trimmed();
        if (head.isEmpty() || head.startsWith(';') || head.startsWith('#')) continue;
        if (head.startsWith('[') && head.endsWith(']')) {
            // The name inside the brackets is trimmed: "[ Db ]" gives "Db". "[]" clears the
            // section, so later keys stand alone.
            section = QString::fromUtf8(head.sliced(1, head.size() - 2).trimmed());
            continue;
        }
        // Splits at the first '=', so "Password=a=b" gives the key Password and the value "a=b".
        // Lines with no '=' or with an empty key are skipped.
        const qsizetype equals = line.indexOf('=');
        if (equals < 0) continue;
        const QString key = QString::fromUtf8(line.first(equals).trimmed());
        if (key.isEmpty()) continue;
        // In section "Db", the key "Path" is stored as "Db/Path".
        const QString name = section.isEmpty() ? key : section + u'/' + key;
        // A key set twice in one file keeps its last value, as the file's earlier reader did.
        settings.m_values.insert(name, QString::fromUtf8(line.sliced(equals + 1)));
    }
    return settings;
}

std::optional<QString> SettingsFile::Value(const QString& sectionKey) const {
    // The lookup is exact, letter case included.
    const auto it = m_values.constFind(sectionKey);
    if (it == m_values.cend()) return std::nullopt;
    return *it;
}
