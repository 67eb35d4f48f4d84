// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/SpellDetailsPanel.h"

#include "exchange/CastingTimeUnit.h"
#include "model/TW_Spell.h"
#include "ui/toolkit/ChooseOnlyComboBox.h"
#include "ui/toolkit/MultiSelectListBox.h"
#include "ui/toolkit/RichTextBox.h"
#include "ui/toolkit/TextBox.h"
#include "ui/toolkit/Twips.h"

#include <QFont>
#include <QLabel>
#include <QListWidgetItem>
#include <QPalette>
#include <QScopedValueRollback>

namespace {

// Text boxes bound typing to these lengths.
constexpr int TextLimit = 45;
// The casting time box takes at most five characters; its unit is chosen beside it in cbo_CT.
constexpr int CastingTimeLimit = 5;
// Heights in twips: labels are shorter than text boxes, and drop-down lists are taller.
constexpr int LabelHeight = 255;
constexpr int TextBoxHeight = 285;
constexpr int ListHeight = 315;
// Marks an entry of the schools list as the shown spell's own.
constexpr int OwnSchoolRole = Qt::UserRole + 1;
// Used as both the tooltip and the accessible description of each school the panel adds for a
// spell.
const char* const OwnSchoolTip = "Not in the library's list of schools";

// A caption running under its box stays behind it.
void AddLabel(QWidget& client, const char* name, const char* caption, int left, int top, int width,
              QWidget* buddy) {
    // Labels are parented to the client rather than to the panel, which is only a QObject. lower()
    // puts each one beneath the widgets already on the client.
    auto* label = new QLabel(QString::fromLatin1(caption), &client);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(TwipsRect(left, top, width, LabelHeight));
    // Ties the label to its box, so accessibility tools read the caption with the box.
    label->setBuddy(buddy);
    label->lower();
}

}  // namespace

// The seven rows come from the table, then the description and the schools list are made, and only
// then are the edit signals connected, since FollowEdits needs every control to exist.
SpellDetailsPanel::SpellDetailsPanel(QWidget& client, int schoolsHeight) {
    // Each box with the caption label to its left. Positions in twips within
    // the client area; a row with a typing limit is a text box, one without a
    // drop-down list, one without a label the unit beside the casting time.
    struct Row {
        // Member pointers let one loop store each new control in its own field; each row sets
        // exactly one of text and choice.
        TextBox* SpellDetailsPanel::*text;
        ChooseOnlyComboBox* SpellDetailsPanel::*choice;
        const char* name;
        const char* accessible;
        int left;
        int top;
        int width;
        // Zero for the drop-down rows, which take no typing.
        int typingLimit;
        // Null for the unit list, which sits under the casting time's label.
        const char* label;
        const char* caption;
        int labelLeft;
        int labelWidth;
    };
    using P = SpellDetailsPanel;
    // clang-format off
    static const Row Rows[] = {
        {&P::txt_Duration, nullptr,             "txt_Duration",   "Duration",          840,  2160, 3015, TextLimit,        "Label3", "Duration:",     120,  855},
        {nullptr,          &P::cbo_Components,  "cbo_Components", "Components",        5040, 2160, 2655, 0,                "Label8", "Components:",   3960, 1095},
        {&P::txt_Range,    nullptr,             "txt_Range",      "Range",             840,  2520, 3015, TextLimit,        "Label2", "Range:",        120,  615},
        {&P::txt_CT,       nullptr,             "txt_CT",         "Casting Time",      5040, 2520, 615,  CastingTimeLimit, "Label6", "Casting Time:", 3960, 1095},
        {nullptr,          &P::cbo_CT,          "cbo_CT",         "Casting Time unit", 5760, 2520, 1935, 0,                nullptr,  "",              0,    0},
        {&P::txt_AOE,      nullptr,             "txt_AOE",        "AoE",               840,  2880, 3015, TextLimit,        "Label4", "AoE:",          120,  495},
        {&P::txt_ST,       nullptr,             "txt_ST",         "Saving Throw",      5040, 2880, 2655, TextLimit,        "Label7", "Saving Throw:", 3960, 1095},
    };
    // clang-format on
    for (const Row& row : Rows) {
        QWidget* box = nullptr;
        // A row without a text member is taken as a choice row, and its choice member is used
        // unchecked.
        if (row.text != nullptr) {
            auto* text = new TextBox(&client);
            text->setGeometry(TwipsRect(row.left, row.top, row.width, TextBoxHeight));
            text->SetTypingLimit(row.typingLimit);
            // Stores the control through the member pointer; for example, &P::txt_Range fills
            // txt_Range.
            this->*row.text = text;
            box = text;
        } else {
            auto* choice = new ChooseOnlyComboBox(&client);
            choice->setGeometry(TwipsRect(row.left, row.top, row.width, ListHeight));
            this->*row.choice = choice;
            box = choice;
        }
        box->setObjectName(QString::fromLatin1(row.name));
        box->setAccessibleName(QString::fromLatin1(row.accessible));
        if (row.label != nullptr) {
            // The label shares the row's top so it lines up with its box; "Range:" spans 120 to
            // 735 twips, left of its box at 840.
            AddLabel(client, row.label, row.caption, row.labelLeft, row.top, row.labelWidth, box);
        }
    }

    // The description and the schools list sit side by side below the rows, starting at 3480
    // twips; only the height of the schools list comes from the caller.
    txt_Desc = new RichTextBox(&client);
    txt_Desc->setObjectName(QStringLiteral("txt_Desc"));
    txt_Desc->setAccessibleName(QStringLiteral("Description"));
    txt_Desc->setGeometry(TwipsRect(120, 3480, 5535, 2115));
    AddLabel(client, "Label5", "Description:", 120, 3240, 975, txt_Desc);

    lst_Schools = new MultiSelectListBox(&client);
    lst_Schools->setObjectName(QStringLiteral("lst_Schools"));
    lst_Schools->setAccessibleName(QStringLiteral("Schools"));
    lst_Schools->setGeometry(TwipsRect(5760, 3480, 1935, schoolsHeight));
    FollowEdits();
}

// Defaulted: the controls are children of client and go with it.
SpellDetailsPanel::~SpellDetailsPanel() = default;

// All nine controls feed the same slot, and Edited decides whether a change counts.
void SpellDetailsPanel::FollowEdits() {
    for (TextBox* box : {txt_Duration, txt_Range, txt_CT, txt_AOE, txt_ST}) {
        connect(box, &TextBox::textChanged, this, &SpellDetailsPanel::Edited);
    }
    for (ChooseOnlyComboBox* list : {cbo_Components, cbo_CT}) {
        connect(list, &ChooseOnlyComboBox::currentIndexChanged, this, &SpellDetailsPanel::Edited);
    }
    connect(txt_Desc, &RichTextBox::textChanged, this, &SpellDetailsPanel::Edited);
    connect(lst_Schools, &MultiSelectListBox::itemSelectionChanged, this,
            &SpellDetailsPanel::Edited);
}

void SpellDetailsPanel::Edited() {
    // Changes made while m_filling is set are the panel's own and leave m_edited alone.
    if (!m_filling) m_edited = true;
}

void SpellDetailsPanel::Clear() {
    // The rollback restores m_filling on return, so it stays set when ShowSpell calls Clear and is
    // reset when anything else does.
    const QScopedValueRollback<bool> filling(m_filling, true);
    // Index -1 leaves no entry chosen.
    cbo_Components->SetListIndex(-1);
    txt_Range->SetText(QString());
    txt_Duration->SetText(QString());
    txt_AOE->SetText(QString());
    txt_CT->SetText(QString());
    cbo_CT->SetListIndex(-1);
    txt_ST->SetText(QString());
    txt_Desc->SetText(QString());
    m_edited = false;
    // Own schools always follow the library's entries, so trimming from the end stops at the last
    // library entry; five entries with the last two own leave n at 3.
    int n = lst_Schools->ListCount();
    // The last spell's own schools follow the library's entries.
    while (n > 0 && IsOwnSchool(*lst_Schools, n - 1)) delete lst_Schools->takeItem(--n);
    // The library's entries stay listed and are only unselected.
    for (int i = 0; i < n; ++i) lst_Schools->SetSelected(i, false);
}

void SpellDetailsPanel::ShowSpell(const TW_Spell& spell) {
    // Nests with Clear's own rollback, so m_filling is reset only when ShowSpell returns.
    const QScopedValueRollback<bool> filling(m_filling, true);
    m_edited = false;
    Clear();
    const QString components = spell.Fetch_Spell_Components();
    // An empty value leaves nothing chosen, as Clear left it, instead of setting empty text.
    if (!components.isEmpty()) cbo_Components->SetText(components);
    txt_Range->SetText(spell.Fetch_Spell_Range());
    txt_Duration->SetText(spell.Fetch_Spell_Duration());
    txt_AOE->SetText(spell.Fetch_Spell_Area_of_Effect());
    txt_CT->SetText(spell.Fetch_Spell_Casting_Time());
    const QString unit = spell.Fetch_Spell_Casting_Time_Type();
    // The stored unit is shown as its list entry; cbo_CT_Text maps it back.
    if (!unit.isEmpty()) cbo_CT->SetText(CastingTimeUnit::EntryForUnit(unit));
    txt_ST->SetText(spell.Fetch_Spell_Saving_Throw());
    txt_Desc->SetText(spell.Fetch_Spell_Description());

    // Without the library's list there is nothing to choose from, and Save
    // cannot run: the spell's schools are not read.
    const int entries = lst_Schools->ListCount();
    // Without this return, every school of the spell would be added as the spell's own.
    if (entries == 0) return;
    const TW_List schools = spell.Fetch_Spell_Schools_Collection();
    // A null collection counts as no schools.
    const qsizetype count = schools ? schools->size() : 0;
    for (qsizetype s = 0; s < count; ++s) {
        const QString& school = schools->at(s);
        // The library's entries and those added for this spell alike, compared
        // exactly: a school written otherwise is the spell's own, kept as written.
        bool listed = false;
        // The count is read again on each pass, so own schools added for earlier entries are
        // searched too; a school that appears twice in the spell is chosen once, not added twice.
        for (int i = 0; i < lst_Schools->ListCount() && !listed; ++i) {
            if (lst_Schools->List(i) == school) {
                lst_Schools->SetSelected(i, true);
                listed = true;
            }
        }
        if (!listed) AddOwnSchool(school);
    }
}

void SpellDetailsPanel::AddOwnSchool(const QString& school) {
    // The list owns the item once it is added.
    auto* entry = new QListWidgetItem(school);
    // The role is what IsOwnSchool and Clear look for.
    entry->setData(OwnSchoolRole, true);
    const QString tip = QString::fromLatin1(OwnSchoolTip);
    entry->setToolTip(tip);
    entry->setData(Qt::AccessibleDescriptionRole, tip);
    QFont italic = lst_Schools->font();
    italic.setItalic(true);
    entry->setFont(italic);
    // Italic text in the palette's disabled colour, while the item itself stays enabled and
    // selectable.
    entry->setForeground(lst_Schools->palette().brush(QPalette::Disabled, QPalette::Text));
    lst_Schools->addItem(entry);
    // This selection fires itemSelectionChanged, which Edited ignores because AddOwnSchool runs
    // only inside ShowSpell, where m_filling is set.
    entry->setSelected(true);
}

bool SpellDetailsPanel::IsOwnSchool(const MultiSelectListBox& list, int index) {
    const QListWidgetItem* entry = list.item(index);
    // An index outside the list gives a null item, and so false.
    return entry != nullptr && entry->data(OwnSchoolRole).toBool();
}

void SpellDetailsPanel::FillSchools(const std::function<QStringList()>& schools) {
    const QScopedValueRollback<bool> filling(m_filling, true);
    lst_Schools->Clear();
    // schools() is called once, after the list is emptied; if it throws, the exception passes on
    // with the list left empty.
    for (const QString& school : schools()) lst_Schools->AddItem(school);
}

void SpellDetailsPanel::FillCastingTimeUnits() {
    const QScopedValueRollback<bool> filling(m_filling, true);
    cbo_CT->Clear();
    for (const QString& entry : CastingTimeUnit::Entries()) cbo_CT->AddItem(entry);
    // No unit shows as chosen until a spell sets one.
    cbo_CT->SetListIndex(-1);
}

void SpellDetailsPanel::FillComponents() {
    const QScopedValueRollback<bool> filling(m_filling, true);
    cbo_Components->Clear();
    // The seven combinations of V, S and M, in this fixed order; ShowSpell puts a spell's text in
    // through SetText.
    for (const char* entry : {"V", "S", "M", "V,S", "S,M", "V,M", "V,S,M"}) {
        cbo_Components->AddItem(QString::fromLatin1(entry));
    }
    cbo_Components->SetListIndex(-1);
}

QList<QWidget*> SpellDetailsPanel::TabOrder() const {
    // txt_Desc comes last, and the schools list is not in the order.
    return {txt_Duration, cbo_Components, txt_Range, txt_CT, cbo_CT, txt_AOE, txt_ST, txt_Desc};
}

QString SpellDetailsPanel::cbo_Components_Text() const { return cbo_Components->Text(); }
QString SpellDetailsPanel::txt_Duration_Text() const { return txt_Duration->Text(); }
QString SpellDetailsPanel::txt_Range_Text() const { return txt_Range->Text(); }
QString SpellDetailsPanel::txt_CT_Text() const { return txt_CT->Text(); }
QString SpellDetailsPanel::cbo_CT_Text() const {
    // Maps the shown entry back to the unit as stored; this reverses the EntryForUnit call in
    // ShowSpell.
    return CastingTimeUnit::UnitForEntry(cbo_CT->Text());
}
QString SpellDetailsPanel::txt_AOE_Text() const { return txt_AOE->Text(); }
QString SpellDetailsPanel::txt_ST_Text() const { return txt_ST->Text(); }
QString SpellDetailsPanel::txt_Desc_Text() const { return txt_Desc->Text(); }
