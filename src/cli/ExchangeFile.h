#pragma once

#include "exchange/FileType.h"
#include "exchange/HeadlessListView.h"
#include "model/TW_Error.h"

#include <QString>

#include <optional>

// One exchange file read as the window's Open command reads it, into a headless
// list and the program-wide collection and spellbook values.
struct ExchangeFile {
    QString path;
    FileKind kind = NoFile;
    HeadlessListView rows;
    std::optional<TW_Error> error;

    // Returns false (and leaves kind InvalidFile) when the name is of another type.
    bool load(const QString& filePath);
};
