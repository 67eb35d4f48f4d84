// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

// A list that several owners share: a record keeps the caller's list, not a copy.
using TW_List = std::shared_ptr<QStringList>;

// One spell as an exchange file carries it, plus the user's "edited here" flag.
// The record stores and returns its fields unchanged: no trimming, no checks.
//
// A loaded file may hold millions of small spells, so a record is kept small:
// its fourteen texts live in one heap block behind their end offsets (one, two
// or four bytes each, as the block's size needs), as the file's own
// Windows-1252 bytes until a setter changes one, in UTF-8 from then on. The
// schools a file gives are kept there as text until someone first asks for the
// list. The lists and the unused row number live apart, made when first set.
class TW_Spell {
public:
    TW_Spell() = default;
    TW_Spell(const TW_Spell& other);
    TW_Spell& operator=(const TW_Spell& other);
    TW_Spell(TW_Spell&&) noexcept = default;
    TW_Spell& operator=(TW_Spell&&) noexcept = default;
    ~TW_Spell() = default;

    // The same list object on every call, until a new one is set.
    TW_List Fetch_Spell_Schools_Collection() const;
    void Set_Spell_Schools_Collection(const TW_List& New_Spell_Schools);
    TW_List Fetch_Spellbooks_Collection() const {
        return m_extra ? m_extra->spellbooks : TW_List();
    }
    void Set_Spellbooks_Collection(const TW_List& New_Spellbooks) {
        Extras().spellbooks = New_Spellbooks;
    }

#define TW_SPELL_TEXT_FIELD(Name, Index)                                       \
    QString Fetch_##Name() const { return Text(Index); }                       \
    void Set_##Name(const QString& New_##Name) { SetText(Index, New_##Name); } \
    void Set_##Name(QStringView New_##Name) { SetText(Index, New_##Name); }

    TW_SPELL_TEXT_FIELD(Spell_Name, Name)
    TW_SPELL_TEXT_FIELD(Spell_Level, Level)
    TW_SPELL_TEXT_FIELD(Spell_Frequency, Frequency)
    TW_SPELL_TEXT_FIELD(Spell_Book_Number, BookNumber)
    TW_SPELL_TEXT_FIELD(Spell_Page_Number, PageNumber)
    TW_SPELL_TEXT_FIELD(Spell_Components, Components)
    TW_SPELL_TEXT_FIELD(Spell_Range, Range)
    TW_SPELL_TEXT_FIELD(Spell_Duration, Duration)
    TW_SPELL_TEXT_FIELD(Spell_Area_of_Effect, AreaOfEffect)
    TW_SPELL_TEXT_FIELD(Spell_Casting_Time, CastingTime)
    TW_SPELL_TEXT_FIELD(Spell_Casting_Time_Type, CastingTimeType)
    TW_SPELL_TEXT_FIELD(Spell_Saving_Throw, SavingThrow)
    TW_SPELL_TEXT_FIELD(Spell_Description, Description)
    TW_SPELL_TEXT_FIELD(Spell_Author, Author)
#undef TW_SPELL_TEXT_FIELD

    std::int32_t Excel_Row() const { return m_extra ? m_extra->excelRow : 0; }
    void Set_Excel_Row(std::int32_t value) {
        if (value != 0 || m_extra) Extras().excelRow = value;
    }
    bool WasUpdated() const { return m_wasUpdated; }
    void Set_WasUpdated(bool value) { m_wasUpdated = value; }

private:
    friend class CViewer;  // fills records straight from the file's bytes
public:
    // Storage order is the order in which the reader sets the fields; the
    // schools text a file gave follows them.
    enum Field : std::size_t {
        Name,
        Level,
        Frequency,
        BookNumber,
        PageNumber,
        Components,
        Range,
        Duration,
        AreaOfEffect,
        CastingTimeType,
        CastingTime,
        SavingThrow,
        Description,
        Author,
        FieldCount
    };
    // A text by its field, for code that walks every field in turn.
    QString FieldText(Field field) const { return Text(field); }
    void SetFieldText(Field field, QStringView value) { SetText(field, value); }

private:
    static constexpr std::size_t SchoolsText = FieldCount;
    static constexpr std::size_t Slots = FieldCount + 1;

    struct Extra {
        TW_List schools;
        TW_List spellbooks;
        std::int32_t excelRow = 0;
    };
    Extra& Extras() const;

    std::uint32_t End(std::size_t slot) const;
    std::uint32_t Begin(std::size_t slot) const { return slot == 0 ? 0 : End(slot - 1); }
    const char* TextStart() const { return m_block.get() + Slots * m_width; }
    QByteArrayView Slot(std::size_t index) const;
    QString Text(std::size_t field) const;
    void SetText(std::size_t field, QStringView value);
    // Makes a new block from the texts of every slot, all in one encoding.
    void Build(const std::array<QByteArrayView, Slots>& texts);
    // Replaces all fourteen texts and the schools text with Windows-1252 bytes,
    // in storage order, in one allocation, copied as they stand. The schools
    // list is then made from that text when first asked for.
    void AssignWindows1252(const std::array<QByteArrayView, Slots>& fields);
    // Where a field's text starts in the block, for in-place rewriting; null
    // when every text is empty and there is no block.
    char* FieldData(std::size_t field) {
        return m_block ? m_block.get() + Slots * m_width + Begin(field) : nullptr;
    }
    qsizetype FieldSize(std::size_t field) const { return End(field) - Begin(field); }

    std::unique_ptr<char[]> m_block;  // null: every text empty
    mutable std::unique_ptr<Extra> m_extra;
    std::uint8_t m_width = 1;
    bool m_utf8 = true;  // else the block holds Windows-1252 bytes
    mutable bool m_schoolsPending = false;
    bool m_wasUpdated = false;
};
