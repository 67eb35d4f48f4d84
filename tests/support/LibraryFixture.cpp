// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryFixture.h"

#include "library/CheckedSpells.h"
#include "library/Database.h"

void LibraryFixture::SetUp() {
    if (!TestLibrary::CanMake(LibraryEngine()))
        GTEST_SKIP() << "no test server: run the test through CTest";
    m_library.emplace(TestLibrary::Options{
        .engine = LibraryEngine(),
        .schools = {QStringLiteral("Abjuration"), QStringLiteral("Alteration")}});
    Database::SetWriteHook(nullptr);
}

void LibraryFixture::TearDown() {
    Database::SetWriteHook(nullptr);
    m_library.reset();
}

std::unique_ptr<TW_Library> LibraryFixture::Library() {
    return std::make_unique<TW_Library>(Settings());
}

Rows LibraryFixture::Spells() {
    return Query(QStringLiteral("SELECT \"Name\", \"Lvl\" FROM \"Spells\" ORDER BY rowid"));
}

Rows LibraryFixture::Schools() {
    return Query(
        QStringLiteral("SELECT \"Name\", \"Sphere\" FROM \"SpellandSphere\" ORDER BY rowid"));
}

void LibraryFixture::StoreSpell(const QString& name, const QString& level,
                                const QStringList& spheres) {
    Exec(QStringLiteral("INSERT INTO \"Spells\" (\"Name\", \"Lvl\") VALUES (?1, ?2)"),
         {name, level});
    for (const QString& sphere : spheres) {
        Exec(
            QStringLiteral("INSERT INTO \"SpellandSphere\" (\"Name\", \"Sphere\") VALUES (?1, ?2)"),
            {name, sphere});
    }
}

void LibraryFixture::Load(const std::vector<LoadedSpell>& spells) {
    loadedFile.spells.clear();
    list.Clear();
    for (const LoadedSpell& s : spells) {
        auto spell = std::make_shared<TW_Spell>();
        spell->Set_Spell_Name(s.name);
        spell->Set_Spell_Level(s.level);
        spell->Set_Spell_Description(s.description);
        spell->Set_Spell_Schools_Collection(std::make_shared<QStringList>(s.schools));
        loadedFile.spells.push_back(spell);
        if (!s.listed) continue;
        const int row = list.Add();
        list.SetText(row, s.name);
        list.SetChecked(row, s.checked);
    }
}

void LibraryFixture::SetSpellbookHeader(const QStringList& fields) {
    loadedFile.header = SpellbookHeader(fields);
}

TW_SpellCollection LibraryFixture::Checked() const {
    return CheckedSpells(loadedFile.spells, list);
}
