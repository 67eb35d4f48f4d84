// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/ApplicationInfo.h"

#include "model/Version.h"

#include <QCoreApplication>

QString ApplicationInfo::Title() { return QStringLiteral("TW Viewer"); }

// Major and minor come from the TW_VERSION_MAJOR and TW_VERSION_MINOR macros of Version.h.
int ApplicationInfo::Major() { return TW_VERSION_MAJOR; }

int ApplicationInfo::Minor() { return TW_VERSION_MINOR; }

// The directory holding the executable, not the working directory.
QString ApplicationInfo::Path() { return QCoreApplication::applicationDirPath(); }
