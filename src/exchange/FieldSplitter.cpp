#include "exchange/FieldSplitter.h"

void SplitFields(QStringView text, char16_t separator, FieldList& out) {
    out.clear();
    if (text.isEmpty()) return;
    const QChar* data = text.data();
    const qsizetype size = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i + 1 < size) {
        if (data[i] == separator && data[i + 1] == separator) {
            out.append(text.sliced(start, i - start));
            i += 2;
            start = i;
        } else {
            ++i;
        }
    }
    out.append(text.sliced(start));
}
