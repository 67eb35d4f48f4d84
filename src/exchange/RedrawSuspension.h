// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/ListView.h"

// Keeps a list's redrawing suspended for the length of a scope, whatever
// happens in it, so a long fill is drawn once.
class RedrawSuspension {
public:
    explicit RedrawSuspension(ListView& list) : m_list(list) { m_list.LockWindowUpdate(); }
    ~RedrawSuspension() { m_list.UnlockWindowUpdate(); }
    RedrawSuspension(const RedrawSuspension&) = delete;
    RedrawSuspension& operator=(const RedrawSuspension&) = delete;

private:
    ListView& m_list;
};
