#include "library/CaseBlindCollation.h"

#include "library/DbConnection.h"

#include <sqlcipher/sqlite3.h>

#include <QString>

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

int collate(void*, int aSize, const void* a, int bSize, const void* b) {
    return CaseBlindCollation::CompareUtf8(static_cast<const char*>(a), aSize,
                                           static_cast<const char*>(b), bSize);
}

unsigned char foldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

void CaseBlindCollation::Register(DbConnection& db) {
    db.Check(
        sqlite3_create_collation_v2(db.Handle(), Name, SQLITE_UTF8, nullptr, collate, nullptr));
}

int CaseBlindCollation::Compare(QStringView a, QStringView b) {
    return sign(a.compare(b, Qt::CaseInsensitive));
}

bool CaseBlindCollation::Contains(QStringView text, QStringView part) {
    return text.contains(part, Qt::CaseInsensitive);
}

int CaseBlindCollation::CompareUtf8(const char* a, int aSize, const char* b, int bSize) {
    // Most names are plain ASCII: compare those bytes directly, and hand the rest
    // to Qt's case folding from the first byte that is not ASCII. Both paths
    // order by folded characters, so together they stay one consistent order.
    const int common = aSize < bSize ? aSize : bSize;
    int i = 0;
    for (; i < common; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if ((ca | cb) & 0x80) break;
        const unsigned char fa = foldAscii(ca);
        const unsigned char fb = foldAscii(cb);
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    if (i == common) return sign(aSize - bSize);
    return Compare(QString::fromUtf8(a + i, aSize - i), QString::fromUtf8(b + i, bSize - i));
}
