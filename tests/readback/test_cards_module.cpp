// SPDX-License-Identifier: GPL-3.0-or-later
// The cards module's edge: no exception crosses its C entry points; a failure
// inside comes back as a status and the program's error.
#include "print/CardsEntryPoints.h"
#include "print/ModuleBoundary.h"

#include <QLibrary>

#include <gtest/gtest.h>

#include <new>

namespace {

// Loads the built module as a shared library and resolves twCardsPrint by name, so the call
// crosses the real C entry point; an empty spell list must come back as false plus the program's
// error in failure, not as an exception.
TEST(CardsModule, APrintThatFailsReturnsItsError) {
    QLibrary module(QStringLiteral(TW_CARDS_MODULE_FILE));
    ASSERT_TRUE(module.load()) << module.errorString().toStdString();
    const auto print = reinterpret_cast<decltype(&twCardsPrint)>(module.resolve("twCardsPrint"));
    ASSERT_NE(print, nullptr);
    CardsPrinted printed;
    std::optional<TW_Error> failure;
    QByteArray pdf;
    EXPECT_FALSE(print({}, CardOptions(), pdf, printed, failure));
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->Number(), TW_Error::InvalidPropertyValue);
    EXPECT_EQ(failure->Message().toStdString(), "SpellCards: There are no spells to print.");
}

// One way for work inside the module to fail, with the error number and whole message
// RunWithinModule must then leave in failure.
struct ModuleCase {
    const char* title;
    void (*work)();
    std::int32_t number;
    const char* message;
};

// A TW_Error keeps its number, and its message reads as the second and third arguments joined by
// ": ". A bad_alloc or a thrown int, which is not an exception class, both become ObjectError with
// a fixed message.
const ModuleCase Cases[] = {
    {"a failed allocation", [] { throw std::bad_alloc(); }, TW_Error::ObjectError, "Out of memory"},
    {"the program's error whole",
     [] { throw TW_Error(TW_Error::PathFileAccess, "SpellCards", "Cannot write \"x.pdf\"."); },
     TW_Error::PathFileAccess, "SpellCards: Cannot write \"x.pdf\"."},
    {"something that is not an exception", [] { throw 7; }, TW_Error::ObjectError,
     "Unexpected failure"},
};

TEST(CardsModule, NothingThrownInsideLeavesIt) {
    for (const ModuleCase& c : Cases) {
        SCOPED_TRACE(c.title);
        // Failure starts out holding an earlier error, so each case shows that RunWithinModule
        // overwrites it rather than keeping the old one.
        std::optional<TW_Error> failure = TW_Error(1, "stale", "from an earlier call");
        EXPECT_FALSE(RunWithinModule(c.work, failure));
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->Number(), c.number);
        EXPECT_EQ(failure->Message().toStdString(), c.message);
    }
    // Work that returns normally must give true and empty the stale failure, not leave it as it
    // was.
    std::optional<TW_Error> failure = TW_Error(1, "stale", "from an earlier call");
    EXPECT_TRUE(RunWithinModule([] {}, failure));
    EXPECT_FALSE(failure.has_value());
}

}  // namespace
