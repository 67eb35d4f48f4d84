// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/FileType.h"
#include "exchange/HeadlessListView.h"
#include "exchange/LoadedFile.h"
#include "model/TW_Error.h"

#include <QString>

#include <optional>

// One exchange file read as the window's Open command reads it, into a headless
// list and the spells and spellbook header it gives.
struct ExchangeFile {
    QString path;
    FileKind kind = NoFile;
    HeadlessListView rows;
    // What the read gave; empty, with null header values, when it failed.
    LoadedFile file;
    std::optional<TW_Error> error;

    // Returns false (and leaves kind InvalidFile) when the name is of another type.
    bool Load(const QString& filePath);
};
