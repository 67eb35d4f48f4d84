#pragma once

#include <QString>
#include <QTemporaryDir>

// A new spell library with the standard schools in a folder of the test's own,
// keyed with the settings' default password as a user's own library is, and
// named by TW_LIBRARY for as long as this object lives, so that the program's
// load connects without a message.
class DefaultPasswordLibrary {
public:
    DefaultPasswordLibrary();
    ~DefaultPasswordLibrary();
    DefaultPasswordLibrary(const DefaultPasswordLibrary&) = delete;
    DefaultPasswordLibrary& operator=(const DefaultPasswordLibrary&) = delete;

    QString Path() const { return m_dir.filePath(QStringLiteral("Spells.mdb")); }
    // The folder, for files the test writes beside the library.
    QString Folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldLibrary;
    bool m_hadLibrary;
};
