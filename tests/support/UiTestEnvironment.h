// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "QStringPrinter.h"
#include "ui/toolkit/ModalAnswers.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// Creates the one QApplication of a widget test program (on the platform CTest
// chose, offscreen), and arms the modal seam around each test so that a
// message box or file dialog never waits for a person.
class UiTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// Base of widget test fixtures: arms the modal seam and checks afterwards that
// no file dialog or question went unanswered, every queued answer was taken,
// and every message shown was read with TakeMessages.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Texts of the message boxes and questions shown since the last call; each
    // must have been shown without the busy pointer.
    static QStringList TakeMessages();
};
