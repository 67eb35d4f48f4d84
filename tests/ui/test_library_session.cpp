// SPDX-License-Identifier: GPL-3.0-or-later
// The window's library session: the offer to make a missing library file, and
// a library that cannot be used told once, whatever the answer.
#include "UiTestEnvironment.h"

#include "library/TW_Library.h"
#include "model/TW_Error.h"
#include "ui/main/LibrarySession.h"
#include "ui/toolkit/CommandRunner.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

namespace {

struct OfferCase {
    const char* name;
    bool yes;
    // The library's folder is a plain file, so nothing can be made there.
    bool folderIsAFile;
    bool usable;
    int messages;  // the question included
};

TEST_F(UiTest, LibrarySessionOffersToMakeAMissingLibraryAndTellsOnce) {
    const OfferCase cases[] = {
        {.name = "declined", .yes = false, .folderIsAFile = false, .usable = false, .messages = 1},
        {.name = "made", .yes = true, .folderIsAFile = false, .usable = true, .messages = 1},
        {.name = "cannot be made",
         .yes = true,
         .folderIsAFile = true,
         .usable = false,
         .messages = 2},
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("libraries"));
        if (c.folderIsAFile) {
            QFile plain(folder);
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        }
        const QString path = folder + QStringLiteral("/Spells.mdb");
        qputenv("TW_LIBRARY", path.toUtf8());
        qputenv("TW_LIBRARY_PASSWORD", "session test");
        QWidget window;
        const CommandRunner runner(window);
        LibrarySession session(window, runner);
        EXPECT_THROW(session.Library(), TW_Error) << "nothing is open before Open";

        ModalAnswers::QueueQuestionAnswer(c.yes);
        EXPECT_EQ(session.Open(), c.usable);

        const QStringList messages = TakeMessages();
        ASSERT_EQ(messages.size(), c.messages) << messages.join(u';').toStdString();
        EXPECT_TRUE(messages.first().startsWith(
            QStringLiteral("There is no spell library at \"%1\" yet.").arg(path)));
        EXPECT_EQ(QFileInfo::exists(path), c.usable);
        ASSERT_NE(session.Get(), nullptr);
        if (c.usable) {
            EXPECT_FALSE(session.Library().Fetch_Schools_List().isEmpty());
        } else {
            // Each later command is told why, as the load was.
            EXPECT_THROW(session.Library(), TW_Error);
        }
        qunsetenv("TW_LIBRARY");
        qunsetenv("TW_LIBRARY_PASSWORD");
    }
}

// A first start has no library to keep: Enter makes it.
TEST_F(UiTest, TheOfferToMakeALibraryIsAnsweredYesByEnter) {
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Spells.mdb"));
    qputenv("TW_LIBRARY", path.toUtf8());
    qputenv("TW_LIBRARY_PASSWORD", "session test");
    QWidget window;
    const CommandRunner runner(window);
    LibrarySession session(window, runner);
    ModalAnswers::QueueQuestionAnswer(true);
    EXPECT_TRUE(session.Open());
    const QList<ModalAnswers::Message> asked = ModalAnswers::TakeMessages();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().text.startsWith(QStringLiteral("There is no spell library at")));
    EXPECT_EQ(asked.first().defaultButton, QStringLiteral("Yes"));
    qunsetenv("TW_LIBRARY");
    qunsetenv("TW_LIBRARY_PASSWORD");
}

}  // namespace
