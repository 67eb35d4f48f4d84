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
    // Nothing when the file cannot be read (absent, a folder, no permission).
    static std::optional<SettingsFile> Read(const QString& path);
    static SettingsFile Parse(const QByteArray& utf8);

    // The value of "Section/Key", if the file sets it.
    std::optional<QString> Value(const QString& sectionKey) const;

private:
    QHash<QString, QString> m_values;
};
