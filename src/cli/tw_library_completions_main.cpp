// SPDX-License-Identifier: GPL-3.0-or-later
// tw-library-completions FOLDER: writes tw-library's completion scripts for
// bash, zsh and fish into FOLDER, each under the name its shell looks for.
// The build runs it, so the scripts always offer what the command table holds.
#include "cli/BashCompletion.h"
#include "cli/FishCompletion.h"
#include "cli/ZshCompletion.h"

#include <QDir>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: tw-library-completions FOLDER\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const struct {
        const char* name;
        QString (*script)();
    } scripts[] = {
        {"tw-library", BashCompletion::Script},
        {"_tw-library", ZshCompletion::Script},
        {"tw-library.fish", FishCompletion::Script},
    };
    for (const auto& script : scripts) {
        QSaveFile file(folder.filePath(QString::fromLatin1(script.name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(script.script().toUtf8()) < 0 ||
            !file.commit()) {
            std::fprintf(stderr, "tw-library-completions: cannot write %s: %s\n",
                         qPrintable(file.fileName()), qPrintable(file.errorString()));
            return 1;
        }
    }
    return 0;
}
