/*
 * Makes the test program's one QApplication for the whole run and arms the modal seam around each
 * test. Afterwards a test fails if a file dialog had no queued answer or a queued file answer was
 * left. TakeMessages checks each message's title before handing over its text.
 */
#include "UiTestEnvironment.h"

#include "ui/toolkit/Pointers.h"

#include <QApplication>

#include <memory>

namespace {

std::unique_ptr<QApplication> s_app;
int s_argc = 1;
char s_name[] = "tw-ui-test";
char* s_argv[] = {s_name, nullptr};

const auto* const s_registered = ::testing::AddGlobalTestEnvironment(new UiTestEnvironment);

}  // namespace

void UiTestEnvironment::SetUp() {
    s_app = std::make_unique<QApplication>(s_argc, s_argv);
    // Installed once the application exists.
    Pointers::InstallScreenHook();
}

void UiTestEnvironment::TearDown() { s_app.reset(); }

void UiTest::SetUp() { ModalAnswers::Arm(); }

void UiTest::TearDown() {
    EXPECT_EQ(ModalAnswers::UnexpectedDialogs(), 0) << "a file dialog had no answer queued";
    EXPECT_EQ(ModalAnswers::QueuedFileAnswers(), 0) << "a queued file answer was never taken";
    // The checks run while the seam is still armed.
    ModalAnswers::Disarm();
}

QStringList UiTest::TakeMessages() {
    QStringList texts;
    for (const ModalAnswers::Message& m : ModalAnswers::TakeMessages()) {
        EXPECT_EQ(m.title, QStringLiteral("TW Viewer"));
        texts.append(m.text);
    }
    return texts;
}
