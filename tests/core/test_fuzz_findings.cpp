// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs the fuzzers once found faults with. Each file is a fuzz input: its
// first byte picks the operation (odd: spellbook), the rest is the file.
#include "ExchangeFixture.h"

#include "exchange/CViewer.h"
#include "exchange/TextFile.h"
#include "model/TW_Error.h"

#include <QDir>
#include <QFile>

// Each finding is read with the normal block and with the fuzzer's small one,
// whose lines span several blocks.
TEST_F(ExchangeFixture, FuzzFindingsReadCleanly) {
    const QDir findings(QStringLiteral(TW_TEST_DATA "/fuzz"));
    const QStringList names = findings.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const qsizetype block : {TextFile::DefaultBlockSize, qsizetype(16)})
        for (const QString& name : names) {
            TextFile::SetLimits(block, TextFile::DefaultMaxLineLength);
            QFile input(findings.filePath(name));
            ASSERT_TRUE(input.open(QIODevice::ReadOnly));
            const QByteArray bytes = input.readAll();
            ASSERT_FALSE(bytes.isEmpty());
            const QString path = WriteFile(name, bytes.mid(1));
            CViewer reader(rows);
            try {
                loaded =
                    (bytes[0] & 1) ? reader.OpenSpellbookFile(path) : reader.OpenSpellFile(path);
            } catch (const TW_Error& e) {
                EXPECT_EQ(e.Number(), TW_Error::ObjectError) << name.toStdString();
            }
            ASSERT_EQ(static_cast<std::size_t>(rows.Count()), loaded.spells.size());
            for (int i = 1; i <= rows.Count(); ++i)
                EXPECT_EQ(rows.Text(i), loaded.spells.at(i - 1)->Fetch_Spell_Name());
        }
    TextFile::SetLimits(TextFile::DefaultBlockSize, TextFile::DefaultMaxLineLength);
}
