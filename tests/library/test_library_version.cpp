// SPDX-License-Identifier: GPL-3.0-or-later
// The version stored with a library, on both engines: create stores it, a
// newer one is refused at open, a library without one is brought up to date
// by upgrade alone, which also holds the spells' names unique where they allow.
#include "LibraryFixture.h"
#include "ProcessRun.h"
#include "library/engine/DbError.h"
#include "library/engine/LibraryVersion.h"
#include "library/engine/ServerAddress.h"
#include "model/WorkReport.h"

#include <gtest/gtest.h>

namespace {

const QString TwLibrary = QStringLiteral(TW_BIN_DIR "/tw-library");

class Version : public LibraryFixture, public ::testing::WithParamInterface<Engine> {
protected:
    Engine LibraryEngine() const override { return GetParam(); }

    // Stores a version as this program or an older or newer one would have;
    // 0 stores none.
    void Store(int version) {
        if (LibraryEngine() == Engine::File) {
            Exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        } else if (version == 0) {
            Exec(QStringLiteral("COMMENT ON TABLE \"Sphere Names\" IS NULL"));
        } else {
            Exec(QStringLiteral("COMMENT ON TABLE \"Sphere Names\" IS 'TW Viewer spell library, "
                                "version %1'")
                     .arg(version));
        }
    }
    int Stored() { return LibraryVersion::Stored(Db()); }

    DbConnection::IndexState IndexState() {
        return Db().IndexStates({QStringLiteral("TW_Spells_Name")}).at(0);
    }
    // The spells' names' index as libraries made before it was unique have it.
    void MakeNameIndexPlain() {
        Exec(QStringLiteral("DROP INDEX \"TW_Spells_Name\""));
        Exec(LibraryEngine() == Engine::File
                 ? QStringLiteral(
                       "CREATE INDEX \"TW_Spells_Name\" ON \"Spells\" (\"Name\" COLLATE NOCASE)")
                 : QStringLiteral("CREATE INDEX \"TW_Spells_Name\" ON \"Spells\" (lower(\"Name\" "
                                  "COLLATE \"C\"))"));
    }

    // The library as the version's sentences name it.
    QString Named() {
        return LibraryEngine() == Engine::File
                   ? QStringLiteral("\"%1\"").arg(Settings().path)
                   : QStringLiteral("at ") + ServerAddress::WithoutPassword(Settings().path);
    }

    // tw-library on the test's library, named by the variables it set.
    static ProcessRun RunTwLibrary(const QStringList& args) {
        return ProcessRun::Run(TwLibrary, args);
    }
};

TEST_P(Version, CreateStoresTodaysVersion) {
    EXPECT_EQ(Stored(), LibraryVersion::Current);
    const ProcessRun upgrade = RunTwLibrary({"upgrade"});
    EXPECT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(upgrade.out),
              QStringLiteral("The spell library %1 is at version 2 already\n").arg(Named()));
}

// Refused at open, before anything is read or written, by the command line
// and by the library object the window shows the failure of.
TEST_P(Version, ANewerLibraryIsRefused) {
    Store(LibraryVersion::Current + 1);
    CloseDb();
    const QString refusal =
        QStringLiteral(
            "The spell library %1 is of version 3, made by a newer TW Viewer; this "
            "one knows library versions up to 2. It was left unchanged: use it with "
            "the newer program.")
            .arg(Named());
    for (const QStringList& args : {QStringList{"spells"}, QStringList{"upgrade"}}) {
        const ProcessRun r = RunTwLibrary(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(QString::fromUtf8(r.err), QStringLiteral("tw-library: ") + refusal + u'\n');
    }
    const auto lib = Library();
    ASSERT_TRUE(lib->ConnectionFailure());
    EXPECT_EQ(lib->ConnectionFailure()->Description(), refusal);
}

// An import leaves the version as it is, without a word, since older programs
// refuse a newer library; upgrade stores it, with the lookup indexes the
// library lacks.
TEST_P(Version, ALibraryWithoutAVersionIsBroughtUpToDateOnlyByUpgrade) {
    Store(0);
    EXPECT_EQ(Stored(), 0);
    QStringList notices;
    WorkReport::SetListener([&notices](WorkReport::Kind kind, const QString& text) {
        if (kind == WorkReport::Kind::Notice) notices.append(text);
    });
    Load({{"Frost Lance", {"Alteration"}}});
    EXPECT_EQ(Library()->ImportSpells(Checked()).added, 1);
    WorkReport::SetListener({});
    EXPECT_EQ(notices, QStringList());
    EXPECT_EQ(Stored(), 0);

    Exec(QStringLiteral("DROP INDEX \"TW_Spells_Name\""));
    CloseDb();
    const ProcessRun upgrade = RunTwLibrary({"upgrade"});
    EXPECT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(upgrade.out),
              QStringLiteral("Upgraded the spell library %1 to version 2\n"
                             "Its spells' names are now held unique, the case of A to Z "
                             "ignored\n")
                  .arg(Named()));
    EXPECT_EQ(Stored(), LibraryVersion::Current);
    EXPECT_EQ(IndexState(), DbConnection::IndexState::Unique);
}

// Two spells whose names differ in the case of A to Z, stored by hand in a
// library made before names were held unique: upgrade says why it cannot hold
// them so, and does once one of them is gone; then the library itself refuses
// a second such name, whoever writes it.
TEST_P(Version, UpgradeHoldsNamesUniqueOnceNoTwoShareOne) {
    MakeNameIndexPlain();
    StoreSpell(QStringLiteral("Frost Lance"), QStringLiteral("1"), {QStringLiteral("Alteration")});
    StoreSpell(QStringLiteral("FROST LANCE"), QStringLiteral("2"), {QStringLiteral("Alteration")});
    StoreSpell(QStringLiteral("Ice Hex"), QStringLiteral("1"), {QStringLiteral("Alteration")});
    StoreSpell(QStringLiteral("ice hex"), QStringLiteral("1"), {QStringLiteral("Alteration")});
    StoreSpell(QStringLiteral("ICE HEX"), QStringLiteral("1"), {QStringLiteral("Alteration")});
    CloseDb();
    const ProcessRun refused = RunTwLibrary({"upgrade"});
    EXPECT_EQ(refused.exitCode, 0) << refused.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(refused.out),
              QStringLiteral("The spell library %1 is at version 2 already\n"
                             "Its spells' names cannot be held unique yet, the case of A to Z "
                             "ignored: \"Frost Lance\" and \"FROST LANCE\" share a name, and 1 "
                             "more name is shared. Keep one spell of each name (\"tw-library "
                             "verify\" lists them) and run \"tw-library upgrade\" again.\n")
                  .arg(Named()));
    EXPECT_EQ(IndexState(), DbConnection::IndexState::Plain);

    Exec(
        QStringLiteral("DELETE FROM \"Spells\" WHERE \"Name\" IN ('FROST LANCE', 'ice hex', "
                       "'ICE HEX')"));
    CloseDb();
    const ProcessRun made = RunTwLibrary({"upgrade"});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(made.out),
              QStringLiteral("The spell library %1 is at version 2 already\n"
                             "Its spells' names are now held unique, the case of A to Z "
                             "ignored\n")
                  .arg(Named()));
    EXPECT_EQ(IndexState(), DbConnection::IndexState::Unique);
    try {
        Exec(QStringLiteral("INSERT INTO \"Spells\" (\"Name\") VALUES ('frost LANCE')"));
        ADD_FAILURE() << "a second \"Frost Lance\" was stored";
    } catch (const DbError& e) {
        EXPECT_EQ(e.Code(), DbError::Constraint) << e.Message().toStdString();
    }
    EXPECT_EQ(Column(QStringLiteral("SELECT \"Name\" FROM \"Spells\" ORDER BY rowid")),
              QStringList({"Frost Lance", "Ice Hex"}));
}

// Names the library's comparison holds apart are never refused by the unique
// index: it folds finer than the comparison, whatever the engine's own notion
// of case would make of these.
TEST_P(Version, NamesTheLibraryHoldsApartAreNeverRefused) {
    ASSERT_EQ(IndexState(), DbConnection::IndexState::Unique);
    const struct {
        const char* title;
        const char* first;
        const char* second;
    } pairs[] = {
        {"an accented capital and a plain one", "Ecole de Feu", "École de Feu"},
        {"a Kelvin sign and a K", "Kelvin Ward", "\u212Aelvin Ward"},
        {"a dotted capital I and an I", "Iron Skin", "\u0130ron Skin"},
        {"a dotless i and an i", "Mind Spike", "M\u0131nd Spike"},
        {"a long s and an s", "Sleet Storm", "\u017Fleet Storm"},
    };
    std::vector<LoadedSpell> loaded;
    for (const auto& pair : pairs) {
        loaded.push_back({QString::fromUtf8(pair.first), {QStringLiteral("Alteration")}});
        loaded.push_back({QString::fromUtf8(pair.second), {QStringLiteral("Alteration")}});
    }
    Load(loaded);
    EXPECT_EQ(Library()->ImportSpells(Checked()).added, int(loaded.size()));
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.title);
        EXPECT_EQ(Column(QStringLiteral("SELECT \"Name\" FROM \"Spells\" WHERE \"Name\" IN (?1, "
                                        "?2) ORDER BY rowid"),
                         {QString::fromUtf8(pair.first), QString::fromUtf8(pair.second)}),
                  QStringList({QString::fromUtf8(pair.first), QString::fromUtf8(pair.second)}));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Version, ::testing::ValuesIn(Engines),
                         [](const auto& p) { return EngineName(p.param); });

}  // namespace
