#include "LibraryFixture.h"

#include "TestServer.h"
#include "library/CheckedSpells.h"
#include "library/Database.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbStatement.h"
#include "library/engine/LibraryEngine.h"

#include <QUuid>

void LibraryFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    settings.path = dir.filePath(QStringLiteral("Spells.mdb"));
    settings.password = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (engine() == Engine::Server) {
        const std::optional<TestServer> server = TestServer::Find();
        if (!server) GTEST_SKIP() << "no test server: run the test through CTest";
        settings.path = server->NewDatabase();
    }
    LibraryEngine::Create(settings, {QStringLiteral("Abjuration"), QStringLiteral("Alteration")});
    Database::SetWriteHook(nullptr);
}

void LibraryFixture::TearDown() {
    Database::SetWriteHook(nullptr);
    m_db.reset();
}

std::unique_ptr<TW_Library> LibraryFixture::library() {
    return std::make_unique<TW_Library>(settings);
}

DbConnection& LibraryFixture::db() {
    if (!m_db) {
        m_db = LibraryEngine::Open(settings);
    }
    return *m_db;
}

void LibraryFixture::closeDb() { m_db.reset(); }

void LibraryFixture::exec(const QString& sql, const QStringList& values) { rows(sql, values); }

std::vector<QStringList> LibraryFixture::rows(const QString& sql, const QStringList& values) {
    const std::unique_ptr<DbStatement> statement = db().Prepare(sql);
    for (int i = 0; i < values.size(); ++i) statement->Bind(i + 1, values[i]);
    std::vector<QStringList> result;
    while (statement->Step()) {
        QStringList row;
        for (int c = 0; c < statement->ColumnCount(); ++c) row.append(statement->ColumnText(c));
        result.push_back(row);
    }
    return result;
}

int LibraryFixture::count(const QString& table) {
    return rows(QStringLiteral("SELECT count(*) FROM %1").arg(Database::Quote(table)))[0][0]
        .toInt();
}

std::vector<QStringList> LibraryFixture::spells() {
    return rows(QStringLiteral("SELECT \"Name\", \"Lvl\" FROM \"Spells\" ORDER BY rowid"));
}

std::vector<QStringList> LibraryFixture::schools() {
    return rows(
        QStringLiteral("SELECT \"Name\", \"Sphere\" FROM \"SpellandSphere\" ORDER BY rowid"));
}

void LibraryFixture::storeSpell(const QString& name, const QString& level,
                                const QStringList& spheres) {
    exec(QStringLiteral("INSERT INTO \"Spells\" (\"Name\", \"Lvl\") VALUES (?1, ?2)"),
         {name, level});
    for (const QString& sphere : spheres) {
        exec(
            QStringLiteral("INSERT INTO \"SpellandSphere\" (\"Name\", \"Sphere\") VALUES (?1, ?2)"),
            {name, sphere});
    }
}

void LibraryFixture::load(const std::vector<LoadedSpell>& spells) {
    loadedFile.spells.clear();
    list.Clear();
    for (const LoadedSpell& s : spells) {
        auto spell = std::make_shared<TW_Spell>();
        spell->Set_Spell_Name(s.name);
        spell->Set_Spell_Level(s.level);
        spell->Set_Spell_Description(QStringLiteral("First line\r\nSecond line"));
        spell->Set_Spell_Schools_Collection(std::make_shared<QStringList>(s.schools));
        loadedFile.spells.push_back(spell);
        if (!s.listed) continue;
        const int row = list.Add();
        list.SetText(row, s.name);
        list.SetChecked(row, s.checked);
    }
}

void LibraryFixture::setSpellbookHeader(const QStringList& fields) {
    loadedFile.header = SpellbookHeader(fields);
}

TW_SpellCollection LibraryFixture::checked() const {
    return CheckedSpells(loadedFile.spells, list);
}
