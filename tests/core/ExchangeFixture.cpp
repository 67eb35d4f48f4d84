// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeFixture.h"

#include "model/MousePointer.h"

#include <QFile>

// Fails the test when the temporary folder could not be made, and resets the screen pointer so a
// shape left by an earlier test cannot reach this one's checks.
void ExchangeFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    MousePointer::SetScreen(MousePointer::Default);
}

// The path comes back even when opening fails, with the test already marked failed; the file
// closes at the end of this scope, so the bytes are on disk once the path is returned.
QString ExchangeFixture::WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// e.g. {"a", "b"} gives "a\r\nb\r\n"; an empty list gives an empty array.
QByteArray ExchangeFixture::CrLf(std::initializer_list<QByteArray> lines) {
    QByteArray out;
    for (const QByteArray& line : lines) out += line + "\r\n";
    return out;
}

QByteArray ExchangeFixture::SpellLine(const QByteArray& name,
                                      std::initializer_list<std::pair<int, QByteArray>> overrides) {
    QList<QByteArray> fields = {name,
                                "2",
                                "Common",
                                "x",
                                "1",
                                "42",
                                "V,S",
                                "30 yards",
                                "1 round",
                                "10-foot cube",
                                "Round(s)",
                                "1",
                                "Neg.",
                                "Text",
                                "Caster of " + name,
                                "Alteration~~Divination"};
    // Field 0 is the name, so an override at 0 replaces it while field 14 still reads "Caster of "
    // plus the name given.
    for (const auto& [index, value] : overrides) fields[index] = value;
    // e.g. "Ember" with no overrides gives "Ember||2||Common||x||...".
    return fields.join("||");
}
