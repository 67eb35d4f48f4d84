// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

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
//
// It also knows whether the person has changed a control since it last showed
// a spell: what it sets itself never counts, so a unit the list names in other
// words ("Hours(s)" shown as "Hour(s)") is no change.
class SpellDetailsPanel : public QObject {
    Q_OBJECT
public:
    // Makes the controls on client, in the form's order; the list of schools
    // schoolsHeight twips high.
    SpellDetailsPanel(QWidget& client, int schoolsHeight);
    SpellDetailsPanel(const SpellDetailsPanel&) = delete;
    SpellDetailsPanel& operator=(const SpellDetailsPanel&) = delete;
    ~SpellDetailsPanel() override;

    // Empties every box and the choice of schools; the lists keep the
    // library's entries, and the last spell's own schools go.
    void Clear();
    // Shows the spell's values: the unit as its list entry, and the spell's
    // schools chosen among the listed ones. A school the library's list lacks
    // is added after the library's entries, marked by its look alone (its text
    // is the school's name, which Save copies), and chosen, so that Save keeps
    // every school the person leaves alone.
    void ShowSpell(const TW_Spell& spell);
    // The drop-down lists' fixed entries, none chosen.
    void FillCastingTimeUnits();
    void FillComponents();
    // Empties the list of schools, then lists what schools() gives, in its
    // order; when that throws, the list stays empty.
    void FillSchools(const std::function<QStringList()>& schools);

    // The person changed a control since the last spell was shown or the
    // changes were forgotten.
    bool IsEdited() const { return m_edited; }
    // Saved or given up: what the controls hold is no longer a change.
    void ForgetEdits() { m_edited = false; }
    // Whether an entry of the schools list is the shown spell's own.
    static bool IsOwnSchool(const MultiSelectListBox& list, int index);

    MultiSelectListBox& Schools() const { return *lst_Schools; }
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
    // Every change of a control not made by the panel itself is the person's.
    void FollowEdits();
    void Edited();
    void AddOwnSchool(const QString& school);

    bool m_edited = false;
    // The panel is setting its controls: their changes are not edits.
    bool m_filling = false;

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
