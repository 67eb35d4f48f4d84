// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class ListView;

// What SaveItem needs of the main window: the spell list and the details panel's
// controls. The window implements it; tests give their own.
class SpellEditorView {
public:
    virtual ~SpellEditorView() = default;

    virtual ListView& LV_Spells() = 0;
    virtual QString cbo_Components_Text() const = 0;
    virtual QString txt_Duration_Text() const = 0;
    virtual QString txt_Range_Text() const = 0;
    virtual QString txt_CT_Text() const = 0;
    virtual QString cbo_CT_Text() const = 0;
    virtual QString txt_AOE_Text() const = 0;
    virtual QString txt_ST_Text() const = 0;
    virtual QString txt_Desc_Text() const = 0;

    // lst_Schools: entries and their selection, positions from 0.
    virtual int lst_Schools_ListCount() const = 0;
    virtual QString lst_Schools_List(int index) const = 0;
    virtual bool lst_Schools_Selected(int index) const = 0;
};
