#pragma once

#include "QStringPrinter.h"
#include "TestServer.h"
#include "exchange/HeadlessListView.h"
#include "exchange/LoadedFile.h"
#include "library/LibrarySettings.h"
#include "library/TW_Library.h"
#include "library/engine/DbConnection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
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
};

// A fresh library (in a temporary folder with a password of its own, or in a
// database of its own on the server), a loaded file and a headless spell list
// for every test.
class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // Which engine the library is on; tests that run on both say so.
    virtual Engine engine() const { return Engine::File; }
    void TearDown() override;

    // The library object the program would make with these settings.
    std::unique_ptr<TW_Library> library();

    // Straight access to the file, beside the library object.
    DbConnection& db();
    void closeDb();
    void exec(const QString& sql, const QStringList& values = {});
    // All rows of a query, each as its column values.
    std::vector<QStringList> rows(const QString& sql, const QStringList& values = {});
    int count(const QString& table);

    // Spells and school rows as the library holds them, in row order.
    std::vector<QStringList> spells();   // Name, Lvl
    std::vector<QStringList> schools();  // Name, Sphere
    void storeSpell(const QString& name, const QString& level, const QStringList& spheres = {});

    // Fills the loaded spells and the list as a reader does.
    void load(const std::vector<LoadedSpell>& spells);
    void setSpellbookHeader(const QStringList& fields);
    // The loaded spells an import takes: those the list checks.
    TW_SpellCollection checked() const;
    // The loaded spell at a position from 0.
    TW_Spell& loadedSpell(std::size_t position) const { return *loadedFile.spells.at(position); }

    QTemporaryDir dir;
    LibrarySettings settings;
    LoadedFile loadedFile;
    HeadlessListView list;

private:
    std::unique_ptr<DbConnection> m_db;
};
