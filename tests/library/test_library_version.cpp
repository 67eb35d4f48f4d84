// SPDX-License-Identifier: GPL-3.0-or-later
// The version stored with a library, on both engines: create stores it, a
// newer one is refused at open, a library without one is brought up to date
// by its owner's next import or by upgrade.
#include "LibraryFixture.h"
#include "ProcessRun.h"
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
              QStringLiteral("The spell library %1 is at version 1 already\n").arg(Named()));
}

// Refused at open, before anything is read or written, by the command line
// and by the library object the window shows the failure of.
TEST_P(Version, ANewerLibraryIsRefused) {
    Store(LibraryVersion::Current + 1);
    CloseDb();
    const QString refusal =
        QStringLiteral(
            "The spell library %1 is of version 2, made by a newer TW Viewer; this "
            "one knows library versions up to 1. It was left unchanged: use it with "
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

// Its owner's import stores today's version without a word; upgrade does so
// too, with the lookup indexes the library lacks.
TEST_P(Version, ALibraryWithoutAVersionIsBroughtUpToDateByItsOwner) {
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
    EXPECT_EQ(Stored(), LibraryVersion::Current);

    Store(0);
    Exec(QStringLiteral("DROP INDEX \"TW_Spells_Name\""));
    CloseDb();
    const ProcessRun upgrade = RunTwLibrary({"upgrade"});
    EXPECT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(upgrade.out),
              QStringLiteral("Upgraded the spell library %1 to version 1\n").arg(Named()));
    EXPECT_EQ(Stored(), LibraryVersion::Current);
    const QString index = LibraryEngine() == Engine::File
                              ? QStringLiteral(
                                    "SELECT count(*) FROM sqlite_master WHERE name = "
                                    "'TW_Spells_Name'")
                              : QStringLiteral(
                                    "SELECT count(*) FROM pg_class WHERE relname = "
                                    "'TW_Spells_Name'");
    EXPECT_EQ(Column(index), QStringList{"1"});
}

INSTANTIATE_TEST_SUITE_P(Engines, Version, ::testing::ValuesIn(Engines),
                         [](const auto& p) { return EngineName(p.param); });

}  // namespace
