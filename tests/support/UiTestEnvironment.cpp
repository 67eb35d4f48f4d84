// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiTestEnvironment.h"

#include "ui/toolkit/PointerScope.h"

#include <QApplication>

#include <memory>

namespace {

// Lives from the environment's SetUp to its TearDown, across every test of the program.
std::unique_ptr<QApplication> s_app;
// QApplication requires argc and argv to stay valid for its whole life, so both are static; argv
// ends in a null pointer as main's does.
int s_argc = 1;
char s_name[] = "tw-ui-test";
char* s_argv[] = {s_name, nullptr};

// Registered during static initialisation, before RUN_ALL_TESTS runs the environments; gtest takes
// ownership of the object.
const auto* const s_registered = ::testing::AddGlobalTestEnvironment(new UiTestEnvironment);

}  // namespace

void UiTestEnvironment::SetUp() {
    s_app = std::make_unique<QApplication>(s_argc, s_argv);
    // Installed after the application exists.
    PointerScope::InstallScreenHook();
}

void UiTestEnvironment::TearDown() { s_app.reset(); }

void UiTest::SetUp() { ModalAnswers::Arm(); }

// All checks run before Disarm; taking the unread messages also keeps them from reaching the next
// test.
void UiTest::TearDown() {
    EXPECT_EQ(ModalAnswers::UnexpectedDialogs(), 0)
        << "a file dialog or question had no answer queued";
    EXPECT_EQ(ModalAnswers::QueuedFileAnswers(), 0) << "a queued file answer was never taken";
    EXPECT_EQ(ModalAnswers::QueuedQuestionAnswers(), 0) << "a queued answer was never asked for";
    // What the program said must have been looked at by the test.
    for (const ModalAnswers::Message& unread : ModalAnswers::TakeMessages()) {
        ADD_FAILURE() << "a message the test never read: " << unread.text.toStdString();
    }
    ModalAnswers::Disarm();
}

QStringList UiTest::TakeMessages() {
    QStringList texts;
    for (const ModalAnswers::Message& m : ModalAnswers::TakeMessages()) {
        // Every message must carry the program's title and must not appear while the hourglass is
        // showing.
        EXPECT_EQ(m.title, QStringLiteral("TW Viewer"));
        EXPECT_FALSE(m.underBusyPointer) << "shown under the hourglass: " << m.text.toStdString();
        texts.append(m.text);
    }
    return texts;
}
