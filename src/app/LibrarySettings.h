#pragma once

#include <QString>

// Where the spell library lives and the password it is keyed with.
//
// Read from the INI file tw-viewer.conf in the program's folder (key
// Library/Path, Library/Password); TW_LIBRARY and TW_LIBRARY_PASSWORD override
// them. The default path is Spells.mdb in the program's folder.
struct LibrarySettings {
    QString path;
    QString password;

    static LibrarySettings Load();
    // Same, with the program's folder given (tests, tools).
    static LibrarySettings Load(const QString& programFolder);
};
