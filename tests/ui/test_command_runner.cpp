// SPDX-License-Identifier: GPL-3.0-or-later
// The window's command runner: how a command ends, by its rule, when it
// succeeds, fails, or is cancelled.
#include "UiTestEnvironment.h"

#include "model/TW_Error.h"
#include "ui/toolkit/CommandRunner.h"
#include "ui/toolkit/PointerScope.h"
#include "ui/toolkit/StatusBar.h"

#include <QWidget>

#include <functional>
#include <stdexcept>

namespace {

// Checks, case by case, how CommandRunner::Run ends a command under a CommandRule. Each RunCase
// gets a fresh window with a two-panel status bar and runs a command that takes both busy
// pointers, writes "working" into panel 2, then returns or throws. The test compares what Run
// returns, what panel 2 holds and which messages were shown with the case's expectations. By these
// cases panel 2 is emptied only when a command fails under clearsStatus, and only a CancelError
// under quietCancel is shown no message. Every case also checks that both pointers end as they
// were before the command.
struct RunCase {
    const char* name;
    CommandRule rule;
    // How the command ends, after writing "working" into panel 2 under both
    // busy pointers.
    std::function<void()> ending;
    bool completes;
    QString panel;
    QStringList messages = {};
    // The caller holds the application-wide hourglass, as the start-up does.
    bool callerBusy = false;
};

TEST_F(UiTest, CommandRunnerEndsEachCommandByItsRule) {
    // fails(n, d) makes an ending that throws a TW_Error with that number and description and an
    // empty second text.
    const auto fails = [](std::int32_t number, const char* description) {
        return [=] { throw TW_Error(number, QString(), QString::fromLatin1(description)); };
    };
    const RunCase cases[] = {
        {.name = "a success keeps its text",
         .rule = {.clearsStatus = true, .quietCancel = true},
         .ending = [] {},
         .completes = true,
         .panel = "working"},
        {.name = "a failure clears the panel it wrote and says why, trimmed",
         .rule = {.clearsStatus = true},
         .ending = fails(TW_Error::ObjectError, "  Invalid File requested for Import  "),
         .completes = false,
         .panel = "",
         .messages = {"Invalid File requested for Import"}},
        {.name = "a failure of a command that does not own the panel leaves it",
         .rule = {},
         .ending = fails(TW_Error::ObjectError, "No row is selected"),
         .completes = false,
         .panel = "working",
         .messages = {"No row is selected"}},
        {.name = "a cancelled dialog is quiet where the rule says",
         .rule = {.clearsStatus = true, .quietCancel = true},
         .ending = fails(TW_Error::CancelError, "Cancel was selected."),
         .completes = false,
         .panel = ""},
        {.name = "and a failure like any other elsewhere",
         .rule = {.clearsStatus = true},
         .ending = fails(TW_Error::CancelError, "Cancel was selected."),
         .completes = false,
         .panel = "",
         .messages = {"Cancel was selected."}},
        {.name = "quiet is only for the cancel",
         .rule = {.quietCancel = true},
         .ending = fails(TW_Error::InvalidPropertyValue, "No spells are checked"),
         .completes = false,
         .panel = "working",
         .messages = {"No spells are checked"}},
        {.name = "a failure that is no exception of ours",
         .rule = {.clearsStatus = true},
         .ending = [] { throw 7; },
         .completes = false,
         .panel = "",
         .messages = {"Unexpected failure"}},
        {.name = "a failure under the caller's hourglass is told without it",
         .rule = {.clearsStatus = true},
         .ending = [] { throw std::runtime_error("disk gone"); },
         .completes = false,
         .panel = "",
         .messages = {"disk gone"},
         .callerBusy = true},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own window, status bar and runner, so no panel text or pointer from
        // an earlier case carries over.
        QWidget window;
        StatusBar status(&window);
        status.AddPanel(80, 80, QStringLiteral("Position"));
        status.AddPanel(0, 96, QStringLiteral("Status"));
        const CommandRunner runner(window, &status);
        // With callerBusy the screen pointer is already an hourglass before Run, and the check
        // below expects it to still be one afterward.
        const PointerScope caller = c.callerBusy ? PointerScope::Busy() : PointerScope::Kept();

        // Run returns false for any throw, even one that is no exception type, such as the int 7,
        // which is told as "Unexpected failure".
        const bool completed = runner.Run(c.rule, [&] {
            // These scopes are destroyed as a throw unwinds this lambda, so the pointers are back
            // before Run shows its message.
            const PointerScope screen = PointerScope::Busy();
            const PointerScope own = PointerScope::Busy(window);
            status.SetPanelText(2, QStringLiteral("working"));
            c.ending();
        });

        EXPECT_EQ(completed, c.completes);
        EXPECT_EQ(status.PanelText(2), c.panel);
        // TakeMessages also checks that none was shown under the hourglass.
        EXPECT_EQ(TakeMessages(), c.messages);
        EXPECT_EQ(PointerScope::Window(window), MousePointer::Default);
        // What the command's scopes found is what they put back.
        EXPECT_EQ(PointerScope::Screen(),
                  c.callerBusy ? MousePointer::Hourglass : MousePointer::Default);
    }
    // Once the caller's scope of the last case is gone too, nothing may leave the screen pointer
    // busy.
    EXPECT_EQ(PointerScope::Screen(), MousePointer::Default);
}

}  // namespace
