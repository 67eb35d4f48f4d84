// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

class ChooseOnlyComboBox;
class MultiSelectListBox;
class QWidget;
class RichTextBox;
class TW_Spell;
class TextBox;

// The main window's spell details panel: the boxes of a spell's values, each
// with its caption, the description and the list of schools. Its controls sit
// straight on the window's client area, with no frame of their own, so the
// window's tree of controls, their names, places (in twips) and stacking are
// those of the form; the panel only holds them and knows how a spell fills them.
class SpellDetailsPanel {
public:
    // Makes the controls on client, in the form's order; the list of schools
    // schoolsHeight twips high.
    SpellDetailsPanel(QWidget& client, int schoolsHeight);
    SpellDetailsPanel(const SpellDetailsPanel&) = delete;
    SpellDetailsPanel& operator=(const SpellDetailsPanel&) = delete;

    // Empties every box and the choice of schools; the lists keep their entries.
    void Clear();
    // Shows the spell's values: the unit as its list entry, and the spell's
    // schools chosen among the listed ones.
    void ShowSpell(const TW_Spell& spell);
    // The drop-down lists' fixed entries, none chosen.
    void FillCastingTimeUnits();
    void FillComponents();

    MultiSelectListBox& Schools() const { return *lst_Schools; }
    void SetSchoolsHeight(int twips);
    // The boxes and the description in keyboard order.
    QList<QWidget*> TabOrder() const;

    // What the library's SaveItem reads of the panel.
    QString cbo_Components_Text() const;
    QString txt_Duration_Text() const;
    QString txt_Range_Text() const;
    QString txt_CT_Text() const;
    // The unit as the library stores it, whatever entry names it.
    QString cbo_CT_Text() const;
    QString txt_AOE_Text() const;
    QString txt_ST_Text() const;
    QString txt_Desc_Text() const;

private:
    TextBox* txt_Duration = nullptr;
    ChooseOnlyComboBox* cbo_Components = nullptr;
    TextBox* txt_Range = nullptr;
    TextBox* txt_CT = nullptr;
    ChooseOnlyComboBox* cbo_CT = nullptr;
    TextBox* txt_AOE = nullptr;
    TextBox* txt_ST = nullptr;
    RichTextBox* txt_Desc = nullptr;
    MultiSelectListBox* lst_Schools = nullptr;
};
