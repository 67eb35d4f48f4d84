// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Main.h"

#include "app/Declarations.h"
#include "app/MainWindowOwner.h"
#include "model/TrimBlanks.h"
#include "ui/main/Frm_Main.h"
#include "ui/toolkit/PointerScope.h"

using namespace Declarations;

QString Command(const QStringList& arguments) {
    QStringList rest = arguments.mid(1);
    // "--" only ends the options; a file named "--" would have to be "./--".
    if (!rest.isEmpty() && rest.constFirst() == u"--") rest.removeFirst();
    return rest.join(QLatin1Char(' '));
}

void Main(const QString& CommandLine) {
    const QString trimmed = TrimBlanks(CommandLine);
    if (!trimmed.isEmpty() && trimmed != u"-Embedding") {
        // Kept as given: the window's load decides by the trimmed text's end.
        Command_File = CommandLine;
    } else {
        Command_File = QString();
    }
    // The window is shown under the hourglass, whatever its load leaves.
    const PointerScope busy = PointerScope::Busy();
    MainWindowOwner::Shown();
}
