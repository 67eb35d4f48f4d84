#pragma once

#include "exchange/HeadlessListView.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A temporary folder for exchange files, a headless list and fresh program-wide
// values for every test.
class ExchangeFixture : public ::testing::Test {
public:
    // Writes bytes as they stand (line ends included) and returns the path.
    QString writeFile(const QString& name, const QByteArray& bytes);
    // Joins lines with CR LF, ending the last one too.
    static QByteArray crlf(std::initializer_list<QByteArray> lines);
    // A spell line of sixteen fields; the overrides replace fields by number.
    static QByteArray spellLine(const QByteArray& name,
                                std::initializer_list<std::pair<int, QByteArray>> overrides = {});

protected:
    void SetUp() override;
    void TearDown() override;

    QTemporaryDir dir;
    HeadlessListView rows;
};
