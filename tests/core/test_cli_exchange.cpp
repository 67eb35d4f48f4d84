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

struct Result {
    int status;
    QByteArray out;
    QByteArray err;
};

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
    const QJsonObject doc = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(doc.keys(), (QStringList{"error", "file_type", "spellbook", "spells"}));
    EXPECT_EQ(doc["file_type"].toString(), "sbok");
    EXPECT_TRUE(doc["error"].isNull());
    const QJsonObject book = doc["spellbook"].toObject();
    EXPECT_EQ(book["name"].toString(), QString::fromUtf8("Grimoire of Maëlle"));
    EXPECT_EQ(book["per_level"].toArray().size(), 9);
    const QJsonArray spells = doc["spells"].toArray();
    ASSERT_EQ(spells.size(), 3);
    const QJsonObject first = spells[0].toObject();
    EXPECT_EQ(first.keys().size(), 15);
    EXPECT_EQ(first["name"].toString(), "Whisper of Thorns");
    EXPECT_TRUE(first["schools"].isArray());
    EXPECT_TRUE(spells[1].toObject()["description"].toString().contains("\r\n"));
}

TEST(TwLibraryShow, PartialLoadCarriesTheError) {
    QTemporaryDir dir;
    const QString path = dir.filePath("short.spel");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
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
    EXPECT_EQ(error["number"].toInt(), -2147221503);
    EXPECT_EQ(error["source"].toString(), "OpenSpellFile");
    EXPECT_TRUE(error["description"].toString().startsWith("Input past end of file"));
}

TEST(TwLibraryShow, OtherTypesAreRefused) {
    for (const char* name : {"notes.txt", "my.old.spel"}) {
        const Result run = tool({"show", name});
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_EQ(run.err.trimmed(), "A file of an invalid type was requested to be opened")
            << name;
        EXPECT_TRUE(run.out.isEmpty());
    }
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
    ASSERT_EQ(lines.size(), 3) << run.out.constData();
    EXPECT_EQ(lines[0], example("Arcane.spel") + ": 5 spells");
    EXPECT_TRUE(lines[1].startsWith(example("Maelle.sbok") + ": 3 spells"))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QString::fromUtf8("Grimoire of Maëlle")));
    EXPECT_EQ(lines[2], bad + ": OpenSpellFile: Invalid File requested for Import");
    EXPECT_EQ(tool({"check", example("Arcane.spel")}).status, 0);
}

}  // namespace
