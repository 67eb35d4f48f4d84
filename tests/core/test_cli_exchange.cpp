// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end runs of `tw-library show` and `check` as a user runs them.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Exit status and both output streams of one run.
struct Result {
    int status;
    QByteArray out;
    QByteArray err;
};

// Waits up to 30 seconds for the tool; a run that does not finish fails the expectation, and
// whatever was produced is still returned.
Result tool(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(TW_BIN_DIR "/tw-library"), args);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QString example(const char* name) { return QStringLiteral(TW_EXAMPLES "/") + name; }

TEST(TwLibraryShow, SpellbookAsJson) {
    const Result run = tool({"show", example("Maelle.sbok")});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    // Output that is not a JSON object yields an empty object, so the checks below fail instead of
    // crashing.
    const QJsonObject doc = QJsonDocument::fromJson(run.out).object();
    // keys() returns the keys sorted, so this is the whole key set in alphabetical order.
    EXPECT_EQ(doc.keys(), (QStringList{"error", "file_type", "spellbook", "spells"}));
    EXPECT_EQ(doc["file_type"].toString(), "sbok");
    EXPECT_TRUE(doc["error"].isNull());
    const QJsonObject book = doc["spellbook"].toObject();
    EXPECT_EQ(book["name"].toString(), QString::fromUtf8("Grimoire of Maëlle"));
    EXPECT_EQ(book["per_level"].toArray().size(), 9);
    const QJsonArray spells = doc["spells"].toArray();
    ASSERT_EQ(spells.size(), 3);
    const QJsonObject first = spells[0].toObject();
    // Every spell object is expected to carry 15 keys; the spell line in the file has 16 fields.
    EXPECT_EQ(first.keys().size(), 15);
    EXPECT_EQ(first["name"].toString(), "Whisper of Thorns");
    EXPECT_TRUE(first["schools"].isArray());
    // A CR LF inside a description is kept as it stands.
    EXPECT_TRUE(spells[1].toObject()["description"].toString().contains("\r\n"));
}

TEST(TwLibraryShow, PartialLoadCarriesTheError) {
    QTemporaryDir dir;
    const QString path = dir.filePath("short.spel");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The count says 2 but only one spell line follows, so the read runs out of input at the
    // second.
    file.write(
        "For Tomewright Use Only\r\n2\r\nA||1||c||d||e||f||g||h||i||j||k||l||m||n||o||p\r\n");
    file.close();
    const Result run = tool({"show", path});
    EXPECT_EQ(run.status, 1);
    const QJsonObject doc = QJsonDocument::fromJson(run.out).object();
    // A read that fails part way gives no spells, as in the window.
    EXPECT_EQ(doc["spells"].toArray().size(), 0);
    EXPECT_TRUE(doc["spellbook"].isNull());
    const QJsonObject error = doc["error"].toObject();
    // The error number is compared exactly as the tool reports it.
    EXPECT_EQ(error["number"].toInt(), -2147221503);
    EXPECT_EQ(error["source"].toString(), "OpenSpellFile");
    EXPECT_TRUE(error["description"].toString().startsWith("Input past end of file"));
}

// Like the fixture's WriteFile: the path is returned even when opening fails.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// A name of another kind is a failure with a message (1), as in check; only a
// wrong command line is a usage error (2). Extensions ignore letter case.
TEST(TwLibraryShow, KindsOfFileAndExitStatus) {
    QTemporaryDir dir;
    QFile::copy(example("Arcane.spel"), dir.filePath("ARCANE.SPEL"));
    QFile::copy(example("Arcane.spel"), dir.filePath("Arcane.v2.spel"));
    QFile::copy(example("Maelle.sbok"), dir.filePath("Grimoire.v2.sbok"));
    // Each row gives a command line, its expected exit status and how stderr must start.
    const struct {
        QStringList args;
        int status;
        const char* err;  // start of stderr's first line, or nullptr when empty
    } cases[] = {
        {.args = {"show", "notes.txt"},
         .status = 1,
         .err = "notes.txt: A file of an invalid type was requested to be opened"},
        {.args = {"show", "a.spel.txt"},
         .status = 1,
         .err = "a.spel.txt: A file of an invalid type was requested to be opened"},
        {.args = {"show", dir.filePath("ARCANE.SPEL")}, .status = 0, .err = nullptr},
        {.args = {"show", dir.filePath("Arcane.v2.spel")}, .status = 0, .err = nullptr},
        {.args = {"show", dir.filePath("Grimoire.v2.sbok")}, .status = 0, .err = nullptr},
        {.args = {"show", "--format", "xml", "a.spel"}, .status = 2, .err = "tw-library: "},
        {.args = {"show"}, .status = 2, .err = "tw-library: "},
        {.args = {"check", "notes.txt"}, .status = 1, .err = nullptr},
    };
    for (const auto& c : cases) {
        const Result run = tool(c.args);
        const QString what = c.args.join(' ');
        EXPECT_EQ(run.status, c.status) << what.toStdString();
        if (c.err == nullptr) {
            EXPECT_TRUE(run.err.isEmpty()) << what.toStdString() << ": " << run.err.constData();
        } else {
            EXPECT_TRUE(run.err.startsWith(c.err))
                << what.toStdString() << ": " << run.err.constData();
        }
    }
}

TEST(TwLibraryShow, CsvOfASpellbookStartsWithItsHeader) {
    const Result run = tool({"show", "--format", "csv", example("Maelle.sbok")});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    // Splitting at '\n' leaves each line's '\r' on it, hence the trailing "\r" in the compared
    // lines.
    const QList<QByteArray> lines = run.out.split('\n');
    ASSERT_GT(lines.size(), 4);
    EXPECT_EQ(lines[0],
              "name,level,race,class,level_1,level_2,level_3,level_4,level_5,level_6,"
              "level_7,level_8,level_9\r");
    EXPECT_TRUE(QString::fromUtf8(lines[1]).startsWith(QString::fromUtf8("Grimoire of Maëlle,")))
        << lines[1].constData();
    // A blank CR LF line parts the spellbook's header rows from the spell table.
    EXPECT_EQ(lines[2], "\r");
    EXPECT_TRUE(lines[3].startsWith("name,level,frequency,")) << lines[3].constData();
    // A .spel has no header block; its output starts straight with the spell columns.
    const Result spells = tool({"show", "--format", "csv", example("Arcane.spel")});
    EXPECT_TRUE(spells.out.startsWith("name,level,frequency,"));
}

// A header value the file gave empty is "", one it never gave is null.
TEST(TwLibraryShow, HeaderValuesNeverReadAreNull) {
    QTemporaryDir dir;
    // Sixteen fields, a full spell line.
    const QByteArray spell = "A||1||c||d||e||f||g||h||i||j||k||l||m||n||o||p";
    // "Book||||Elf" gives an empty level field, and the trailing "||" before CR LF gives an empty
    // ninth per-level value.
    const QString whole =
        writeFile(dir, "whole.sbok",
                  "For Tomewright Use Only\r\n1\r\nBook||||Elf||Mage||1||2||3||4||5||"
                  "6||7||8||\r\n" +
                      spell + "\r\n");
    // The header stops after the race, so class and the per-level values are never read and the
    // run fails.
    const QString cut =
        writeFile(dir, "cut.sbok", "For Tomewright Use Only\r\n1\r\nBook||||Elf\r\n");
    Result run = tool({"show", whole});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    QJsonObject book = QJsonDocument::fromJson(run.out).object()["spellbook"].toObject();
    EXPECT_EQ(book["level"], QJsonValue(""));
    EXPECT_EQ(book["per_level"].toArray().last(), QJsonValue(""));
    run = tool({"show", cut});
    EXPECT_EQ(run.status, 1);
    book = QJsonDocument::fromJson(run.out).object()["spellbook"].toObject();
    EXPECT_TRUE(book["class"].isNull());
    for (const QJsonValue& level : book["per_level"].toArray()) EXPECT_TRUE(level.isNull());
}

// Escape sequences in a file or its name must not reach the terminal.
TEST(TwLibraryCheck, ControlCharactersAreEscaped) {
    QTemporaryDir dir;
    const QByteArray spell = "A||1||c||d||e||f||g||h||i||j||k||l||m||n||o||p";
    // Both the file's name and its spellbook name hold ESC and BEL sequences; the spellbook name
    // also ends in a backslash.
    const QString book = writeFile(dir, "evil\x1b]0;x\x07.sbok",
                                   "For Tomewright Use Only\r\n1\r\nBo\x1b[2Jok\\||1||2||3||4||5||"
                                   "6||7||8||9||10||11||12\r\n" +
                                       spell + "\r\n");
    // The count line holds an escape sequence and the byte 0x9d.
    const QString bad = writeFile(dir, "bad.spel", "For Tomewright Use Only\r\n\x1b[31m\x9d\r\n");
    const Result run = tool({"check", book, bad});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.out.contains('\x1b')) << run.out.constData();
    EXPECT_FALSE(run.out.contains('\x07'));
    EXPECT_TRUE(
        run.out.contains("evil\\x1b]0;x\\x07.sbok: 1 spells (spellbook \"Bo\\x1b[2Jok\\\\\")"))
        << run.out.constData();
    EXPECT_TRUE(run.out.contains("count \"\\x1b[31m\\u009d\" is not"));
}

TEST(TwLibraryCheck, OneLinePerFile) {
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.spel");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Not an exchange file\r\n");
    file.close();
    const Result run = tool({"check", example("Arcane.spel"), example("Maelle.sbok"), bad});
    EXPECT_EQ(run.status, 1);
    const QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
    // One line on stdout for each file, failures included.
    ASSERT_EQ(lines.size(), 3) << run.out.constData();
    EXPECT_EQ(lines[0], example("Arcane.spel") + ": 5 spells");
    EXPECT_TRUE(lines[1].startsWith(example("Maelle.sbok") + ": 3 spells"))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QString::fromUtf8("Grimoire of Maëlle")));
    // A file that fails to read gives its source and description after its path.
    EXPECT_EQ(lines[2], bad + ": OpenSpellFile: Invalid File requested for Import");
    // Status 0 only when every file given reads.
    EXPECT_EQ(tool({"check", example("Arcane.spel")}).status, 0);
}

}  // namespace
