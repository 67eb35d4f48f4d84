// SPDX-License-Identifier: GPL-3.0-or-later
// One shown file: every way a file reaches the window ends in one consistent
// state, a read that fails or is refused leaves the whole window as it was,
// and Import afterwards writes exactly what the window shows.
#include "WindowFixture.h"

#include "model/TW_Error.h"
#include "model/TW_Spell.h"
#include "ui/main/ShownFilePipeline.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace {

class ShownFileTest : public WindowFixture {
public:
    // The entries below reach the window as a person does.
    using WindowFixture::Drop;
    using WindowFixture::Open;

protected:
    // Everything the window shows and holds of the file, one "what: value" line
    // each, so that a difference names what differs.
    QStringList State() const {
        QStringList state = {
            "File_Type: " + QString::number(window->ShownFileType()),
            "caption: " + Caption(),
            "panel 1: " + Panel(1),
            "panel 2: " + Panel(2),
            "spellbook panel: " + QString(Control("fra_Spellbook")->isVisible() ? "shown" : "-"),
            "options menu: " + QString(Control<QMenu>("Menu_Spellbook")->menuAction()->isVisible()
                                           ? "shown"
                                           : "-"),
            "txt_SB: " + BoxText("txt_SB"),
            "txt_Level: " + BoxText("txt_Level"),
            "txt_Range: " + BoxText("txt_Range"),
            "schools: " + SelectedSchools().join(u'|'),
        };
        for (int i = 1; i <= List().Count(); ++i) {
            state.append(QStringLiteral("row %1: %2 %3")
                             .arg(i)
                             .arg(List().Checked(i) ? "x" : "-", List().Text(i)));
        }
        state.append("file kind: " + QString::number(shown.kind));
        for (const TW_SpellRef& spell : shown.spells) {
            state.append("record: " + spell->Fetch_Spell_Name() + " / " +
                         spell->Fetch_Spell_Range() + (spell->WasUpdated() ? " UPDATED" : ""));
        }
        for (int i = 0; i < SpellbookHeader::FieldCount; ++i) {
            state.append(QStringLiteral("header %1: %2").arg(i).arg(shown.header.Field(i)));
        }
        return state;
    }

    // A person's work on the shown spell file: one row left out, one spell corrected.
    void Work() {
        ClickCheckBox(3);
        ClickRow(2);
        TypeInto("txt_Range", "Ninety feet");
        ClickToolbar("Save");
        ASSERT_TRUE(TakeMessages().isEmpty());
    }

    // Import, then the library must hold exactly the checked rows the window
    // shows, with the shown file's header and the saved correction.
    void ExpectImportWritesWhatIsShown() {
        QStringList checked;
        for (int i = 1; i <= List().Count(); ++i) {
            if (List().Checked(i)) checked.append(List().Text(i).trimmed());
        }
        const int kind = window->ShownFileType();
        const QString book = BoxText("txt_SB");
        ClickToolbar("Import");
        EXPECT_TRUE(TakeMessages().isEmpty());
        checked.sort();
        EXPECT_EQ(library->Column("Select Name from Spells Order by Name"), checked);
        EXPECT_EQ(library->Column("Select Spellbook from SpellCasters"),
                  kind == SpellbookFile ? QStringList{book} : QStringList{});
        if (checked.contains("Whisper of Thorns") && kind == SpellFile) {
            EXPECT_EQ(library->Column("Select Range from Spells where Name = 'Whisper of Thorns'"),
                      QStringList{"Ninety feet"});
        }
    }
};

// How a file reaches a window that shows Arcane.spel.
struct Entry {
    const char* name;
    std::function<void(ShownFileTest&, Frm_Main&, const QString&)> open;
    bool client;  // failures go back to the caller, not into a message box
};

struct Outcome {
    const char* name;
    QString path;
    bool shown;       // the file becomes the shown file
    QString message;  // what a person is told (a window entry), part of it
};

TEST_F(ShownFileTest, EveryEntryShowsAFileWholeOrChangesNothing) {
    QTemporaryDir folder;
    const QString directory = folder.filePath("Books.sbok");
    ASSERT_TRUE(QDir().mkpath(directory));
    const QString missing = folder.filePath("Gone.sbok");
    const QString dotted = folder.filePath("Grimoire.v2.sbok");
    ASSERT_TRUE(QFile::copy(Example("Maelle.sbok"), dotted));
    const QString cut = folder.filePath("Cut.sbok");
    ASSERT_TRUE(QFile::copy(Data("Padded.sbok"), cut));
    {
        QFile file(cut);  // the count promises one spell more than the file has
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        const qsizetype count = bytes.indexOf('\n') + 1;
        bytes.replace(count, 1, QByteArray::number(bytes.mid(count, 1).toInt() + 1));
        file.resize(0);
        file.write(bytes);
    }

    const std::vector<Entry> entries = {
        {"File Open", [](ShownFileTest& t, Frm_Main&, const QString& p) { t.Open(p); }, false},
        {"drop", [](ShownFileTest& t, Frm_Main& w, const QString& p) { t.Drop(&w, {p}); }, false},
        {"client reader",
         [](ShownFileTest&, Frm_Main& w, const QString& p) {
             w.ReadForClient(p.endsWith("sbok") ? SpellbookFile : SpellFile, p);
         },
         true},
        {"client ShowFile",
         [](ShownFileTest&, Frm_Main& w, const QString& p) { w.OpenCommandFileForClient(p); },
         true},
    };
    const std::vector<Outcome> outcomes = {
        {.name = "success", .path = Example("Maelle.sbok"), .shown = true, .message = {}},
        {.name = "a name with dots", .path = dotted, .shown = true, .message = {}},
        {.name = "count beyond the spells", .path = cut, .shown = false, .message = "line"},
        {.name = "missing", .path = missing, .shown = false, .message = "Gone.sbok"},
        {.name = "a folder", .path = directory, .shown = false, .message = "Books.sbok"},
        {.name = "refused kind",
         .path = Data("Notes.txt"),
         .shown = false,
         .message = "invalid type"},
    };
    for (const Entry& entry : entries) {
        for (const Outcome& outcome : outcomes) {
            SCOPED_TRACE(std::string(entry.name) + ", " + outcome.name);
            window.reset();
            library.reset();
            library = std::make_unique<TestLibrary>();
            StartWindow(Example("Arcane.spel"));
            Work();
            const QStringList before = State();

            bool thrown = false;
            try {
                entry.open(*this, *window, outcome.path);
            } catch (const TW_Error&) {
                thrown = true;
            }
            const QStringList messages = TakeMessages();
            EXPECT_TRUE(PointersAtDefault(*window));
            if (outcome.shown) {
                EXPECT_FALSE(thrown);
                EXPECT_TRUE(messages.isEmpty()) << messages.join(u';').toStdString();
                const QStringList after = State();
                EXPECT_TRUE(after.contains("File_Type: 2"));
                EXPECT_TRUE(after.contains("caption: Tomewright Viewer (" + outcome.path + ")"));
                EXPECT_TRUE(after.contains("spellbook panel: shown"));
                EXPECT_TRUE(after.contains("options menu: shown"));
                EXPECT_TRUE(after.contains("txt_Level: 7"));
                EXPECT_TRUE(after.contains("panel 1: 1 of 3"));
                EXPECT_TRUE(after.contains("panel 2: Displaying details for " + List().Text(1)));
                EXPECT_EQ(List().Count(), 3);
                EXPECT_EQ(static_cast<int>(shown.spells.size()), 3);
                EXPECT_EQ(shown.kind, SpellbookFile);
            } else {
                // The window is as it was, but for the progress text.
                QStringList expected = before;
                expected.replaceInStrings(QRegularExpression("^panel 2: .*"), "panel 2: ");
                EXPECT_EQ(State(), expected);
                if (entry.client) {
                    EXPECT_TRUE(thrown);
                    EXPECT_TRUE(messages.isEmpty()) << messages.join(u';').toStdString();
                } else {
                    ASSERT_EQ(messages.size(), 1) << messages.join(u';').toStdString();
                    const bool kindMessage = outcome.message == "invalid type";
                    // File Open has its own words for a refused kind.
                    const QString told = kindMessage && QString(entry.name) != "File Open"
                                             ? QStringLiteral("TW Viewer opens")
                                             : outcome.message;
                    EXPECT_TRUE(messages.first().contains(told)) << messages.first().toStdString();
                }
            }
            ExpectImportWritesWhatIsShown();
            window.reset();
        }
    }
}

// File, Open, a drop and tw-library take a file's kind from the text after its
// last dot; the file named at start-up and ShowFile from its last four letters.
// The two agree wherever the first takes a file.
TEST(FileKinds, ByTheLastExtensionAndAtStartUp) {
    const struct {
        const char* name;
        FileKind byTitle;
        FileKind atStartUp;
    } cases[] = {
        {"Arcane.spel", SpellFile, SpellFile},
        {"foo.SPEL", SpellFile, SpellFile},
        {"Maelle.sbok", SpellbookFile, SpellbookFile},
        {"a.v2.spel", SpellFile, SpellFile},
        {"Grimoire.v2.sbok", SpellbookFile, SpellbookFile},
        {"a.spel.txt", InvalidFile, InvalidFile},
        {"a.sbok.spel", SpellFile, SpellFile},
        {"Notes.txt", InvalidFile, InvalidFile},
        {"Arcane. spel", SpellFile, SpellFile},
        {"a.spel.", InvalidFile, InvalidFile},
        {"spel", SpellFile, SpellFile},
        {"foospel", InvalidFile, SpellFile},
        {"a.xsbok", InvalidFile, SpellbookFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShownFilePipeline::Check_File_Type(QString::fromLatin1(c.name)), c.byTitle);
        EXPECT_EQ(ShownFilePipeline::CommandFileKind(QString::fromLatin1(c.name)), c.atStartUp);
    }
}

// The command line's file goes through the same place as every other entry.
TEST_F(ShownFileTest, LoadShowsTheFileOrAnEmptyWindowWithOneMessage) {
    QTemporaryDir folder;
    const QString upper = folder.filePath("ARCANE.SPEL");
    ASSERT_TRUE(QFile::copy(Example("Arcane.spel"), upper));
    const QString directory = folder.filePath("Books.spel");
    ASSERT_TRUE(QDir().mkpath(directory));
    struct LoadCase {
        const char* name;
        QString commandFile;
        int rows;
        QString message;  // part of the one message; empty: none
    };
    const std::vector<LoadCase> cases = {
        {.name = "upper-case extension", .commandFile = upper, .rows = 5, .message = {}},
        {.name = "short count", .commandFile = Data("Short.spel"), .rows = 0, .message = "line"},
        {.name = "no kind", .commandFile = Data("Notes.txt"), .rows = 0, .message = "(.sbok)"},
        {.name = "a folder", .commandFile = directory, .rows = 0, .message = "Books.spel"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        shown = LoadedFile();  // a new program
        StartWindow(c.commandFile);
        const QStringList messages = TakeMessages();
        EXPECT_EQ(List().Count(), c.rows);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u';').toStdString();
            EXPECT_EQ(Caption(), "Tomewright Viewer (" + c.commandFile + ")");
            EXPECT_EQ(window->ShownFileType(), SpellFile);
        } else {
            ASSERT_EQ(messages.size(), 1) << messages.join(u';').toStdString();
            EXPECT_TRUE(messages.first().contains(c.message)) << messages.first().toStdString();
            EXPECT_EQ(Caption(), QStringLiteral(" Tomewright Viewer"));
            EXPECT_EQ(window->ShownFileType(), NoFile);
            EXPECT_TRUE(shown.spells.empty());
        }
        EXPECT_TRUE(PointersAtDefault(*window));
    }
}

}  // namespace
