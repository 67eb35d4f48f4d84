// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/HeadlessListView.h"
#include "exchange/LoadedFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const SpellbookHeader& header, std::ostream* os) {
    QStringList values;
    for (int i = 0; i < SpellbookHeader::FieldCount; ++i)
        values.append(header.Field(i).isNull() ? QStringLiteral("(null)") : header.Field(i));
    *os << values.join(u'|').toStdString();
}

// A temporary folder for exchange files, a headless list and a loaded file for
// every test.
class ExchangeFixture : public ::testing::Test {
public:
    // Writes bytes as they stand (line ends included) and returns the path.
    QString WriteFile(const QString& name, const QByteArray& bytes);
    // Joins lines with CR LF, ending the last one too.
    static QByteArray CrLf(std::initializer_list<QByteArray> lines);
    // A spell line of sixteen fields; the overrides replace fields by number.
    static QByteArray SpellLine(const QByteArray& name,
                                std::initializer_list<std::pair<int, QByteArray>> overrides = {});

protected:
    void SetUp() override;

    QTemporaryDir dir;
    HeadlessListView rows;
    LoadedFile loaded;
};
