// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' own library: the programs find it while it lives, and every test
// after it finds the environment as it was.
#include "TestLibrary.h"

#include "library/engine/DbConnection.h"
#include "library/engine/LibraryEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// The variables the helper sets and must restore; each has a fixed slot in Environment.
constexpr std::array Variables = {"TW_LIBRARY", "TW_LIBRARY_PASSWORD", "PGPASSWORD"};

using Environment = std::array<std::optional<QByteArray>, Variables.size()>;

// A variable that is set but empty is recorded as an empty QByteArray, and an unset one as
// nullopt, so the two cases stay apart.
Environment Current() {
    Environment values;
    for (std::size_t i = 0; i < Variables.size(); ++i) {
        if (qEnvironmentVariableIsSet(Variables[i])) values[i] = qgetenv(Variables[i]);
    }
    return values;
}

// This is the inverse of Current: set slots are written and empty slots unset, so Apply(Current())
// changes nothing.
void Apply(const Environment& values) {
    for (std::size_t i = 0; i < Variables.size(); ++i) {
        if (values[i]) {
            qputenv(Variables[i], *values[i]);
        } else {
            qunsetenv(Variables[i]);
        }
    }
}

struct HelperCase {
    const char* title;
    TestLibrary::Options options;
    Environment before;  // what the test process held
    // Failure output shows the case by its title.
    friend void PrintTo(const HelperCase& c, std::ostream* os) { *os << c.title; }
};

class LibraryHelper : public ::testing::TestWithParam<HelperCase> {
protected:
    void SetUp() override {
        // Server cases are skipped when TestLibrary cannot make a library on that engine.
        if (!TestLibrary::CanMake(GetParam().options.engine)) GTEST_SKIP() << "no test server";
        // The process's own environment is saved before the case's is applied; TearDown puts it
        // back.
        m_outside = Current();
        Apply(GetParam().before);
    }
    void TearDown() override { Apply(m_outside); }

private:
    Environment m_outside;
};

TEST_P(LibraryHelper, IsFoundByTheProgramsWhileItLivesAndPutsTheEnvironmentBack) {
    const HelperCase& c = GetParam();
    {
        // The library lives only inside this block, so its destructor has run before the final
        // check.
        TestLibrary library(c.options);
        // What the programs load from the environment opens the same library.
        const LibrarySettings found = LibrarySettings::Load();
        // LibrarySettings::Load reads the environment as the programs do, and finds the helper's
        // password.
        EXPECT_EQ(found.password, library.Settings().password);
        const std::unique_ptr<DbConnection> program = LibraryEngine::Open(found);
        library.Exec(QStringLiteral("INSERT INTO \"Spells\" (\"Name\") VALUES (?1)"),
                     {QStringLiteral("Seen")});
        library.CloseDb();  // a file's writer is done before another reads
        EXPECT_EQ(ReadRows(*program, QStringLiteral("SELECT \"Name\" FROM \"Spells\"")),
                  Rows{{QStringLiteral("Seen")}});
        // The library holds as many schools as the options carry.
        EXPECT_EQ(
            library.Column(QStringLiteral("SELECT \"Sphere_Name\" FROM \"Sphere Names\"")).size(),
            c.options.schools.size());

        library.MakeMissing();
        // After MakeMissing, the environment points the programs at MissingPath.
        EXPECT_EQ(LibrarySettings::Load().path, library.MissingPath());
    }
    // The environment is back exactly as the case set it, including variables set to empty text.
    EXPECT_EQ(Current(), c.before);
}

const QStringList TwoSchools = {QStringLiteral("Abjuration"), QStringLiteral("Alteration")};
const Environment NoneSet = {};
const Environment AllSet = {QByteArray("/elsewhere/Spells.mdb"), QByteArray("outer key"),
                            QByteArray("outer server key")};
// Two variables are set to empty text and PGPASSWORD is unset.
const Environment SetEmpty = {QByteArray(), QByteArray(), std::nullopt};

INSTANTIATE_TEST_SUITE_P(
    Kinds, LibraryHelper,
    ::testing::Values(
        HelperCase{"file with its own password, nothing set before",
                   {.engine = Engine::File, .schools = TwoSchools},
                   NoneSet},
        HelperCase{"file with its own password, every variable set before",
                   {.engine = Engine::File},
                   AllSet},
        HelperCase{"file keyed with the settings' default, variables set empty before",
                   {.password = TestLibrary::Password::SettingsDefault},
                   SetEmpty},
        HelperCase{"file keyed with the settings' default, every variable set before",
                   {.password = TestLibrary::Password::SettingsDefault},
                   AllSet},
        HelperCase{"server, nothing set before", {.engine = Engine::Server}, NoneSet},
        HelperCase{"server, every variable set before", {.engine = Engine::Server}, AllSet}),
    [](const auto& p) {
        std::string name = p.param.title;
        for (char& c : name) {
            // Characters that are not letters or digits become '_', so each title becomes a valid
            // test name.
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST(LibraryHelperRows, AColumnIsReadOnlyFromAQueryOfOneColumn) {
    const TestLibrary library;
    EXPECT_EQ(library.Column(QStringLiteral("SELECT 'a' UNION ALL SELECT 'b'")),
              (QStringList{"a", "b"}));
    EXPECT_EQ(library.Query(QStringLiteral("SELECT 'a', ''")), (Rows{{"a", ""}}));
    // Column accepts only a one-column query; Query keeps an empty text as "".
    EXPECT_THROW(library.Column(QStringLiteral("SELECT 'a', 'b'")), std::logic_error);
}

}  // namespace
