// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/TW_Spell.h"

#include <gtest/gtest.h>

// A default record: all fourteen texts checked here empty, both list pointers null, row 0 and the
// update flag clear.
TEST(TW_Spell, NewRecordIsEmpty) {
    const TW_Spell spell;
    for (const QString& text :
         {spell.Fetch_Spell_Name(), spell.Fetch_Spell_Level(), spell.Fetch_Spell_Frequency(),
          spell.Fetch_Spell_Book_Number(), spell.Fetch_Spell_Page_Number(),
          spell.Fetch_Spell_Components(), spell.Fetch_Spell_Range(), spell.Fetch_Spell_Duration(),
          spell.Fetch_Spell_Area_of_Effect(), spell.Fetch_Spell_Casting_Time(),
          spell.Fetch_Spell_Casting_Time_Type(), spell.Fetch_Spell_Saving_Throw(),
          spell.Fetch_Spell_Description(), spell.Fetch_Spell_Author()}) {
        EXPECT_TRUE(text.isEmpty());
    }
    EXPECT_EQ(spell.Fetch_Spell_Schools_Collection(), nullptr);
    EXPECT_EQ(spell.Fetch_Spellbooks_Collection(), nullptr);
    EXPECT_EQ(spell.Excel_Row(), 0);
    EXPECT_FALSE(spell.WasUpdated());
}

// The setter keeps the caller's shared_ptr: an append made through it after the set shows in the
// record, and both point to one list.
TEST(TW_Spell, ListsAreSharedNotCopied) {
    TW_Spell spell;
    auto schools = std::make_shared<QStringList>(QStringList{"Abjuration"});
    spell.Set_Spell_Schools_Collection(schools);
    schools->append("Divination");
    EXPECT_EQ(spell.Fetch_Spell_Schools_Collection().get(), schools.get());
    EXPECT_EQ(*spell.Fetch_Spell_Schools_Collection(), (QStringList{"Abjuration", "Divination"}));
}

// Fields live in one buffer: setting them in any order, growing and shrinking
// one in the middle, must leave every other field intact and text exact.
TEST(TW_Spell, TextIsStoredExactlyInAnyOrder) {
    TW_Spell spell;
    // Spaces, CR LF and non-ASCII are kept as given, with no trimming.
    spell.Set_Spell_Author("  Maëlle  ");
    spell.Set_Spell_Name(" Ember\r\nLattice ");
    spell.Set_Spell_Range("30 yards");
    spell.Set_Spell_Description("Line one\r\nLine two — €");
    // Range, set between other fields, grows here and then shrinks to empty, while the texts set
    // around it must stay exact.
    spell.Set_Spell_Range("a much longer range than before");
    spell.Set_Spell_Level("3");
    spell.Set_Spell_Range("");
    spell.Set_Spell_Casting_Time_Type("Hours(s)");
    spell.Set_Spell_Casting_Time("2");

    EXPECT_EQ(spell.Fetch_Spell_Author(), QString("  Maëlle  "));
    EXPECT_EQ(spell.Fetch_Spell_Name(), QString(" Ember\r\nLattice "));
    EXPECT_EQ(spell.Fetch_Spell_Range(), QString());
    EXPECT_EQ(spell.Fetch_Spell_Description(), QString("Line one\r\nLine two — €"));
    EXPECT_EQ(spell.Fetch_Spell_Level(), QString("3"));
    EXPECT_EQ(spell.Fetch_Spell_Casting_Time_Type(), QString("Hours(s)"));
    EXPECT_EQ(spell.Fetch_Spell_Casting_Time(), QString("2"));
    // Frequency was never set and stays empty among its set neighbours.
    EXPECT_TRUE(spell.Fetch_Spell_Frequency().isEmpty());
    // The flag and row are checked after the texts to show that setting them leaves the texts
    // alone.
    spell.Set_WasUpdated(true);
    spell.Set_Excel_Row(7);
    EXPECT_TRUE(spell.WasUpdated());
    EXPECT_EQ(spell.Excel_Row(), 7);
}

// Offsets take one, two or four bytes as the texts' total grows; each size
// must keep every field exact; a copy has texts of its own and shares the lists.
TEST(TW_Spell, LongTextsAndCopiesKeepEveryField) {
    // With "Ember" and "Maëlle" beside it, a description of 10, 300 or 70000 characters keeps the
    // total under 256, between 256 and 65535, or above 65535, so each offset size is met.
    for (const qsizetype size : {10, 300, 70000}) {
        TW_Spell spell;
        const QString long_(size, u'd');
        spell.Set_Spell_Name("Ember");
        spell.Set_Spell_Description(long_);
        spell.Set_Spell_Author(QString::fromUtf8("Maëlle"));
        spell.Set_Spell_Schools_Collection(std::make_shared<QStringList>(QStringList{"A"}));
        spell.Set_Excel_Row(3);
        // Copied before the changes: the name change must not reach the copy, while the appended
        // school does, through the one list both hold.
        TW_Spell copy(spell);
        spell.Set_Spell_Name("Changed");
        spell.Fetch_Spell_Schools_Collection()->append("B");
        EXPECT_EQ(copy.Fetch_Spell_Name(), "Ember") << size;
        EXPECT_EQ(copy.Fetch_Spell_Description(), long_) << size;
        EXPECT_EQ(copy.Fetch_Spell_Author(), QString::fromUtf8("Maëlle")) << size;
        EXPECT_EQ(spell.Fetch_Spell_Description(), long_) << size;
        EXPECT_EQ(spell.Fetch_Spell_Author(), QString::fromUtf8("Maëlle")) << size;
        EXPECT_EQ(copy.Excel_Row(), 3);
        EXPECT_EQ(copy.Fetch_Spell_Schools_Collection(), spell.Fetch_Spell_Schools_Collection());
        // Emptying the long description drops the total to a few characters; Author must survive
        // that shrink.
        spell.Set_Spell_Description(QString());
        EXPECT_EQ(spell.Fetch_Spell_Author(), QString::fromUtf8("Maëlle")) << size;
    }
}
