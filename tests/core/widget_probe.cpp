// SPDX-License-Identifier: GPL-3.0-or-later
// Must not compile: the core library offers no widget headers.
#include <QWidget>

int probe() { return sizeof(QWidget); }
