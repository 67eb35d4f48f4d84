#pragma once

#include <QByteArray>
#include <QString>

// The Windows-1252 code page of exchange files. The five bytes it leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the characters of the same number.
namespace Windows1252 {

QString Decode(const char* bytes, qsizetype size);
// Appends the bytes to a UTF-8 buffer; plain ASCII is copied as it stands.
void AppendAsUtf8(QByteArray& utf8, const char* bytes, qsizetype size);

}  // namespace Windows1252
