// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "QStringPrinter.h"
#include "TestLibrary.h"
#include "TestServer.h"
#include "exchange/HeadlessListView.h"
#include "exchange/LoadedFile.h"
#include "library/TW_Library.h"
#include "library/engine/DbConnection.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// A spell as loaded from a file, for the scenarios.
struct LoadedSpell {
    QString name;
    QStringList schools;
    QString level = QStringLiteral("1");
    bool checked = true;
    bool listed = true;  // has a list row with exactly its name
    QString description = QStringLiteral("First line\r\nSecond line");
};

// A fresh library with two schools (in a folder of its own with a password of
// its own, or in a database of its own on the server), a loaded file and a
// headless spell list for every test.
class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // Which engine the library is on; tests that run on both say so.
    virtual Engine LibraryEngine() const { return Engine::File; }
    void TearDown() override;

    // The library object the program would make with these settings.
    std::unique_ptr<TW_Library> Library();
    // The settings of the test's library; a test may point them elsewhere.
    LibrarySettings& Settings() { return m_library.value().Settings(); }
    // A path in the test's own folder.
    QString InFolder(const QString& name) const { return m_library.value().FilePath(name); }
    QString Folder() const { return m_library.value().Folder(); }

    // Straight access to the library, beside the library object.
    DbConnection& Db() { return m_library.value().Db(); }
    void CloseDb() { m_library.value().CloseDb(); }
    void Exec(const QString& sql, const QStringList& values = {}) {
        m_library.value().Exec(sql, values);
    }
    Rows Query(const QString& sql, const QStringList& values = {}) {
        return m_library.value().Query(sql, values);
    }
    // The values of a query of one column.
    QStringList Column(const QString& sql, const QStringList& values = {}) {
        return m_library.value().Column(sql, values);
    }
    int Count(const QString& table) { return m_library.value().Count(table); }

    // Spells and school rows as the library holds them, in row order.
    Rows Spells();   // Name, Lvl
    Rows Schools();  // Name, Sphere
    void StoreSpell(const QString& name, const QString& level, const QStringList& spheres = {});

    // Fills the loaded spells and the list as a reader does.
    void Load(const std::vector<LoadedSpell>& spells);
    void SetSpellbookHeader(const QStringList& fields);
    // The loaded spells an import takes: those the list checks.
    TW_SpellCollection Checked() const;
    // The loaded spell at a position from 0.
    TW_Spell& LoadedAt(std::size_t position) const { return *loadedFile.spells.at(position); }

    LoadedFile loadedFile;
    HeadlessListView list;

private:
    std::optional<TestLibrary> m_library;
};
