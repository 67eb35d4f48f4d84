// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/Workspace.h"

// Builds a workspace that keeps only its name and user, moved in.
Workspace::Workspace(QString name, QString user)
    : m_name(std::move(name)), m_user(std::move(user)) {}
