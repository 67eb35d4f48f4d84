// SPDX-License-Identifier: GPL-3.0-or-later
// The thin layer over the engine: comparison, transactions, cursors, errors.
#include "library/Database.h"
#include "library/Recordset.h"
#include "library/engine/CaseBlindCollation.h"
#include "library/engine/DbError.h"
#include "library/engine/DbSavepoint.h"
#include "library/engine/DbStatement.h"
#include "library/engine/DbTransaction.h"
#include "library/engine/PgStatement.h"
#include "library/engine/ServerAddress.h"
#include "library/engine/SqlCipherConnection.h"

#include <sqlcipher/sqlite3.h>

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Comparison {
    const char* a;
    const char* b;
    int expected;  // -1, 0, 1
};

void PrintTo(const Comparison& c, std::ostream* os) { *os << c.a << " vs " << c.b; }

class CaseBlind : public ::testing::TestWithParam<Comparison> {};

TEST_P(CaseBlind, ComparesIgnoringCaseForEveryLetter) {
    const Comparison& c = GetParam();
    const QByteArray a(c.a);
    const QByteArray b(c.b);
    EXPECT_EQ(
        CaseBlindCollation::CompareUtf8(a.constData(), int(a.size()), b.constData(), int(b.size())),
        c.expected);
    EXPECT_EQ(
        CaseBlindCollation::CompareUtf8(b.constData(), int(b.size()), a.constData(), int(a.size())),
        -c.expected);
    // The fast path on bytes and the full comparison agree.
    EXPECT_EQ(CaseBlindCollation::Compare(QString::fromUtf8(a), QString::fromUtf8(b)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CaseBlind,
    ::testing::Values(Comparison{"Gloom Ward", "gLOOM wARD", 0}, Comparison{"Éclair", "éCLAIR", 0},
                      Comparison{"GRIMOIRE DE MAËLLE", "Grimoire de Maëlle", 0},
                      Comparison{"ΣΟΦΊΑ", "σοφία", 0}, Comparison{"apple", "Banana", -1},
                      Comparison{"Zebra", "apple", 1}, Comparison{"Ward", "Ward ", -1},
                      Comparison{"", "a", -1}, Comparison{"a_b", "aB", -1},
                      Comparison{"Éa", "éb", -1}, Comparison{"ab", "aé", -1},
                      Comparison{"E", "É", -1},
                      // An ASCII letter equals no other: the Kelvin sign is not k.
                      Comparison{"key",
                                 "\xE2\x84\xAA"
                                 "ey",
                                 -1},
                      Comparison{"a\xFF", "A\xFF", 0}));

class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        db->Connection().Exec(
            "CREATE TABLE T (Name TEXT, Value TEXT);"
            "INSERT INTO T VALUES ('one', '1'), ('Two', '2'), ('three', '3'), ('TWO', '22');");
    }
    int Count() {
        const auto s = db->Connection().Prepare("SELECT count(*) FROM T");
        s->Step();
        return int(s->ColumnInt64(0));
    }
    std::unique_ptr<Database> db = std::make_unique<Database>(
        std::make_unique<SqlCipherConnection>(QString(), SqlCipherConnection::Mode::InMemory));
};

TEST_F(Engine, SnapshotReadsTheRowsInOrderAndIsReadOnly) {
    auto rs = db->OpenRecordset("SELECT Name, Value FROM T WHERE Name = ?1 COLLATE TW_NOCASE",
                                RecordsetType::Snapshot, {"two"});
    ASSERT_FALSE(rs->AtEOF());
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(rs->Fields("value"), "2");  // column names ignore case
    rs->MoveNext();
    EXPECT_EQ(rs->Fields("Value"), "22");
    rs->MoveNext();
    EXPECT_TRUE(rs->AtEOF());
    EXPECT_THROW(rs->Fields("Value"), DbError);
    EXPECT_THROW(rs->Edit(), DbError);

    auto empty =
        db->OpenRecordset("SELECT Name FROM T WHERE Name = ?1", RecordsetType::Snapshot, {"none"});
    EXPECT_TRUE(empty->AtEOF());
    EXPECT_EQ(empty->RecordCount(), 0);
}

TEST_F(Engine, DynasetDeletesEditsAndAppendsTableRows) {
    auto rs = db->OpenRecordset("SELECT rowid, * FROM T WHERE Name = ?1 COLLATE TW_NOCASE",
                                RecordsetType::Dynaset, {"TWO"});
    EXPECT_EQ(rs->Table(), "T");
    rs->MoveLast();
    rs->MoveFirst();
    rs->Delete();
    EXPECT_THROW(rs->Fields("Name"), DbError);  // the deleted row is gone
    rs->MoveNext();
    rs->Edit();
    rs->SetField("Value", "twenty-two");
    rs->Update();
    EXPECT_EQ(rs->Fields("Value"), "twenty-two");
    rs->AddNew();
    rs->SetField("Name", "four");
    rs->Update();
    auto all =
        db->OpenRecordset("SELECT Name, Value FROM T ORDER BY rowid", RecordsetType::Snapshot);
    QStringList seen;
    for (; !all->AtEOF(); all->MoveNext()) seen << all->Fields("Name") + "=" + all->Fields("Value");
    EXPECT_EQ(seen, QStringList({"one=1", "three=3", "TWO=twenty-two", "four="}));
}

TEST_F(Engine, DynasetNeedsARowidOverOneTable) {
    EXPECT_THROW(db->OpenRecordset("SELECT * FROM T", RecordsetType::Dynaset), DbError);
    EXPECT_THROW(db->OpenRecordset("SELECT Value, * FROM T", RecordsetType::Dynaset), DbError);
    // A table whose INTEGER PRIMARY KEY stands for the rowid.
    db->Connection().Exec(
        "CREATE TABLE K (id INTEGER PRIMARY KEY, Name TEXT);"
        "INSERT INTO K (Name) VALUES ('a'), ('b');");
    auto rs = db->OpenRecordset("SELECT rowid, * FROM K WHERE Name = 'b'", RecordsetType::Dynaset);
    rs->Delete();
    auto left = db->OpenRecordset("SELECT Name FROM K", RecordsetType::Snapshot);
    EXPECT_EQ(left->RecordCount(), 1);
    EXPECT_EQ(left->Fields("Name"), "a");
    EXPECT_THROW(db->OpenRecordset("SELECT rowid, count(*) FROM T", RecordsetType::Dynaset),
                 DbError);
}

TEST_F(Engine, TableCursorAppendsAndChecksItsColumns) {
    auto rs = db->OpenTable("T");
    EXPECT_TRUE(rs->AtEOF());
    EXPECT_THROW(rs->Update(), DbError);  // Update without AddNew
    rs->AddNew();
    EXPECT_THROW(rs->SetField("Missing", "x"), DbError);
    rs->SetField("Name", "it's \"quoted\"");
    rs->Update();
    EXPECT_EQ(Count(), 5);
    EXPECT_THROW(db->OpenTable("No Such Table"), DbError);
}

TEST_F(Engine, ErrorsCarryTheEnginesCodeAndMessage) {
    try {
        db->Connection().Exec(QStringLiteral("SELEC nothing"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.Code(), SQLITE_ERROR);
        EXPECT_TRUE(e.Message().contains("syntax error")) << e.what();
    }
}

TEST_F(Engine, TransactionRollsBackUnlessCommittedAndSavepointsNest) {
    {
        DbTransaction t(db->Connection());
        db->Connection().Exec(QStringLiteral("DELETE FROM T"));
    }
    EXPECT_EQ(Count(), 4);
    {
        DbTransaction t(db->Connection());
        db->Connection().Exec(QStringLiteral("DELETE FROM T WHERE Name = 'one'"));
        {
            DbSavepoint kept(db->Connection());
            db->Connection().Exec(QStringLiteral("DELETE FROM T WHERE Name = 'three'"));
            kept.Release();
        }
        {
            DbSavepoint dropped(db->Connection());
            db->Connection().Exec(QStringLiteral("DELETE FROM T"));
        }
        t.Commit();
    }
    EXPECT_EQ(Count(), 2);
}

TEST_F(Engine, WriteHookSeesEveryRowWrite) {
    QStringList seen;
    Database::SetWriteHook([&](const QString& table, const QStringList& values) {
        seen << table + ":" + values.join(',');
    });
    auto rs = db->OpenTable("T");
    rs->AddNew();
    rs->SetField("Name", "five");
    rs->SetField("Value", "5");
    rs->Update();
    auto dyn =
        db->OpenRecordset("SELECT rowid, * FROM T WHERE Name = 'one'", RecordsetType::Dynaset);
    dyn->Delete();
    Database::SetWriteHook(nullptr);
    EXPECT_EQ(seen, QStringList({"T:five,5", "T:"}));
}

}  // namespace

// A URI in a message is libpq's reading of it without its password and the
// key's passphrase, whatever they hold; only the lower-case schemes name a server.
TEST(ServerAddress, MessagesShowAUriWithoutItsPassword) {
    struct Case {
        const char* uri;
        const char* shown;
    };
    const Case cases[] = {
        {"postgresql://anna:s3cret@db.example.org:5432/spells?sslmode=require",
         "postgresql://anna@db.example.org:5432/spells?sslmode=require"},
        {"postgres://anna@db/spells", "postgres://anna@db/spells"},
        // libpq ends the password at the first raw "@": the rest is the host.
        {"postgresql://anna:p%40ss:w@rd@db/spells", "postgresql://anna@rd%40db/spells"},
        {"postgresql://anna:Dragon?Fire9@host/db", "postgresql://anna@host/db"},
        {"postgresql://anna:Dragon#Fire9@host/db", "postgresql://anna@host/db"},
        {"postgresql://anna:a:b:c@host/db", "postgresql://anna@host/db"},
        {"postgresql://anna:%3F%23%40%3A@host/db", "postgresql://anna@host/db"},
        {"postgresql://db/spells?password=s3cret&sslmode=verify-full",
         "postgresql://db/spells?sslmode=verify-full"},
        {"postgresql://db/spells?p%61ssword=s3cret", "postgresql://db/spells"},
        {"postgresql://db/spells?sslpassword=k3y&sslrootcert=/home/anna/ca.crt",
         "postgresql://db/spells?sslrootcert=/home/anna/ca.crt"},
        {"postgresql://a:x@h1:5432,h2:5433/spells?connect_timeout=3&password=x",
         "postgresql://a@h1:5432,h2:5433/spells?connect_timeout=3"},
        {"postgresql://[::1]:5432/spells", "postgresql://[::1]:5432/spells"},
        {"postgresql://%2Ftmp%2Fsock/spells", "postgresql://%2Ftmp%2Fsock/spells"},
        {"postgresql://", "postgresql://"},
        {"postgresql:///?dbname=postgresql://anna:s3cret@db/spells",
         "postgresql:///postgresql%3A%2F%2Fanna%40db%2Fspells"},
        // Unreadable to libpq, whose complaint would quote the password.
        {"postgresql://anna:50%zz@db/spells", "postgresql://(an address libpq cannot read)"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ServerAddress::IsServerUri(QString::fromUtf8(c.uri)));
        EXPECT_EQ(ServerAddress::WithoutPassword(QString::fromUtf8(c.uri)).toStdString(), c.shown)
            << c.uri;
    }
    for (const char* path : {"Spells.mdb", "/home/anna/postgresql://x", "postgresql:/x",
                             "spells=1.mdb", "My Spells.mdb", ""}) {
        EXPECT_FALSE(ServerAddress::NamesServer(QString::fromUtf8(path))) << path;
    }
    // libpq's keywords name a server too, though no URI: shown without secrets.
    const Case keywords[] = {
        {"host=db dbname=spells", "dbname=spells host=db"},
        {"dbname=postgresql://anna:s3cret@db/spells", "dbname=postgresql://anna@db/spells"},
        {"dbname='host=db password=s3cret'", "dbname=host=db"},
        {"host=db password=s3cret sslpassword='k 3y' application_name='it\\'s'",
         "host=db application_name='it\\'s'"},
    };
    for (const Case& c : keywords) {
        const QString path = QString::fromUtf8(c.uri);
        EXPECT_TRUE(ServerAddress::NamesServer(path)) << c.uri;
        EXPECT_TRUE(ServerAddress::IsKeywordString(path)) << c.uri;
        EXPECT_FALSE(ServerAddress::IsServerUri(path)) << c.uri;
        EXPECT_EQ(ServerAddress::WithoutPassword(path).toStdString(), c.shown) << c.uri;
    }
    for (const char* path : {"POSTGRESQL://db/spells", "Postgres://db/spells"}) {
        EXPECT_FALSE(ServerAddress::IsServerUri(QString::fromUtf8(path))) << path;
        EXPECT_TRUE(ServerAddress::HasMiscasedScheme(QString::fromUtf8(path))) << path;
    }
}

// The library's ?N become the server's $M in order of first use; quoted text
// keeps its question marks.
TEST(PgStatement, PlaceholdersBecomeTheServersOwn) {
    struct Case {
        const char* sql;
        const char* server;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {"Select 1 where a = ?1", "Select 1 where a = $1", {0, 1}},
        {"x Between ?2 And ?3", "x Between $1 And $2", {0, 0, 1, 2}},
        {"?2 = ?1 or ?2 = 'a?1' or \"b?3\" = ?10",
         "$1 = $2 or $1 = 'a?1' or \"b?3\" = $3",
         {0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 3}},
        {"Select '?' ", "Select '?' ", {}},
    };
    for (const Case& c : cases) {
        std::vector<int> positions;
        EXPECT_EQ(PgStatement::Translate(QString::fromUtf8(c.sql), positions).toStdString(),
                  c.server);
        EXPECT_EQ(positions, c.positions) << c.sql;
    }
}
