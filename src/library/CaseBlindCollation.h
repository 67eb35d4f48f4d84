#pragma once

#include <QStringView>

class DbConnection;

// The library's text comparison: letter case is ignored for every letter, not
// only A to Z ("É" equals "é"); an ASCII character equals only an ASCII one.
// Registered on each connection under Name and named in statements; it is never
// written into a file's schema, so other tools still read the library.
class CaseBlindCollation {
public:
    static constexpr const char* Name = "TW_NOCASE";

    static void Register(DbConnection& db);
    // Negative, zero or positive as a sorts before, equal to or after b.
    static int Compare(QStringView a, QStringView b);
    // Whether part occurs in text under the same folding of case.
    static bool Contains(QStringView text, QStringView part);
    // The same on UTF-8 bytes, as the engine hands them over.
    static int CompareUtf8(const char* a, int aSize, const char* b, int bSize);
};
