#include "ui/toolkit/ApplicationInfo.h"

#include <QCoreApplication>

QString ApplicationInfo::Title() { return QStringLiteral("TW Viewer"); }

int ApplicationInfo::Major() { return 1; }

int ApplicationInfo::Minor() { return 2; }

QString ApplicationInfo::Path() { return QCoreApplication::applicationDirPath(); }
