// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>

#include <optional>

// One settings file: [Section] lines, Key=Value lines and whole-line comments
// starting with ; or #. A value is the text after the first '=' to the end of
// its line, character for character: no quoting, escapes or trimming, so a
// password holds whatever the user typed.
class SettingsFile {
public:
    // Nothing when there is no such file. Throws TW_Error when there is one
    // that cannot be read or is no settings file (a device, a folder, a file
    // over the size limit): the user meant it to count.
    static std::optional<SettingsFile> Read(const QString& path);
    static SettingsFile Parse(const QByteArray& utf8);

    // The value of "Section/Key", if the file sets it.
    std::optional<QString> Value(const QString& sectionKey) const;

private:
    QHash<QString, QString> m_values;
};
