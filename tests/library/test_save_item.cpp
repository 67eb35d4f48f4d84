// SPDX-License-Identifier: GPL-3.0-or-later
// SaveItem: the details panel's values go into every record of the selected
// spell, in memory only.
#include "LibraryFixture.h"

#include "library/SpellEditorView.h"
#include "model/TW_Error.h"

namespace {

// Stands in for the details panel: each text getter returns a value padded with blanks, so the
// tests can tell which fields SaveItem trims.
class FakeEditor final : public SpellEditorView {
public:
    explicit FakeEditor(ListView& list) : m_list(list) {}
    ListView& LV_Spells() override { return m_list; }
    QString cbo_Components_Text() const override { return " V,S "; }
    QString txt_Duration_Text() const override { return " 1 turn "; }
    QString txt_Range_Text() const override { return " Touch"; }
    QString txt_CT_Text() const override { return "3 "; }
    QString cbo_CT_Text() const override { return " Round(s) "; }
    QString txt_AOE_Text() const override { return " One creature "; }
    QString txt_ST_Text() const override { return " Neg. "; }
    QString txt_Desc_Text() const override { return "  Line one\r\nLine two  "; }
    // The three school accessors read the schools vector by index, so a test could change the
    // entries or their selection before calling SaveItem.
    int lst_Schools_ListCount() const override { return int(schools.size()); }
    QString lst_Schools_List(int index) const override { return schools.at(index).first; }
    bool lst_Schools_Selected(int index) const override { return schools.at(index).second; }

    // Each entry pairs a school as shown with whether it is selected; the first keeps its blanks
    // to show that school names are not trimmed.
    std::vector<std::pair<QString, bool>> schools = {
        {" Abjuration ", true}, {"Alteration", false}, {"Divination", true}};

private:
    ListView& m_list;
};

TEST_F(LibraryFixture, SaveItemWritesThePanelIntoEveryRecordOfTheSelectedName) {
    // The row's name has blanks around it; the records are found by trimmed name.
    Load({{"Gloom Ward", {"Necromancy"}}, {"Other", {"Necromancy"}}, {" Gloom Ward", {}}});
    // Rows are counted from 1, with 0 meaning none: 3 picks the third row, " Gloom Ward", whose
    // trimmed name matches records 0 and 2.
    list.SetSelectedIndex(3);
    FakeEditor editor(list);
    TW_Spell& first = LoadedAt(0);
    // The panel has no author, so an author set beforehand must still be there after saving.
    first.Set_Spell_Author("Aldric Venn");

    Library()->SaveItem(editor, loadedFile.spells);

    for (const int i : {0, 2}) {
        const TW_Spell& spell = LoadedAt(std::size_t(i));
        SCOPED_TRACE(i);
        EXPECT_EQ(spell.Fetch_Spell_Components(), "V,S");
        EXPECT_EQ(spell.Fetch_Spell_Duration(), "1 turn");
        EXPECT_EQ(spell.Fetch_Spell_Range(), "Touch");
        EXPECT_EQ(spell.Fetch_Spell_Casting_Time(), "3");
        EXPECT_EQ(spell.Fetch_Spell_Casting_Time_Type(), "Round(s)");
        EXPECT_EQ(spell.Fetch_Spell_Area_of_Effect(), "One creature");
        EXPECT_EQ(spell.Fetch_Spell_Saving_Throw(), "Neg.");
        // Only the ends are trimmed; the line break inside the text stays.
        EXPECT_EQ(spell.Fetch_Spell_Description(), "Line one\r\nLine two");
        EXPECT_TRUE(spell.WasUpdated());
        // Selected entries as shown, untrimmed, in list order.
        EXPECT_EQ(*spell.Fetch_Spell_Schools_Collection(),
                  QStringList({" Abjuration ", "Divination"}));
    }
    // Both records share the one new list; the rest of a record stays.
    EXPECT_EQ(loadedFile.spells[0]->Fetch_Spell_Schools_Collection(),
              loadedFile.spells[2]->Fetch_Spell_Schools_Collection());
    // The first record keeps its name, although the selected row spelled it with a leading blank.
    EXPECT_EQ(first.Fetch_Spell_Name(), "Gloom Ward");
    EXPECT_EQ(first.Fetch_Spell_Author(), "Aldric Venn");
    // Record 1 has another name, so it keeps both its unchanged flag and its own school.
    EXPECT_FALSE(loadedFile.spells[1]->WasUpdated());
    EXPECT_EQ(*loadedFile.spells[1]->Fetch_Spell_Schools_Collection(), QStringList{"Necromancy"});
    EXPECT_EQ(Count("Spells"), 0);  // nothing reaches the library
}

TEST_F(LibraryFixture, SaveItemNamesAreCaseSensitive) {
    Load({{"gloom ward", {}}, {"Gloom Ward", {}}});
    // Row 2 is "Gloom Ward"; record 0, spelled in lower case, must not match it.
    list.SetSelectedIndex(2);
    FakeEditor editor(list);
    Library()->SaveItem(editor, loadedFile.spells);
    EXPECT_FALSE(loadedFile.spells[0]->WasUpdated());
    EXPECT_TRUE(loadedFile.spells[1]->WasUpdated());
}

TEST_F(LibraryFixture, SaveItemWithoutASelectedRowFailsAndChangesNothing) {
    Load({{"Gloom Ward", {}}});
    // Index 0 selects no row, so SaveItem throws TW_Error before it writes any record.
    list.SetSelectedIndex(0);
    FakeEditor editor(list);
    EXPECT_THROW(Library()->SaveItem(editor, loadedFile.spells), TW_Error);
    EXPECT_FALSE(loadedFile.spells[0]->WasUpdated());
}

}  // namespace
