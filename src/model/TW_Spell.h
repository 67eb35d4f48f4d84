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
// The fourteen texts live in one UTF-8 buffer with end offsets, so a loaded file
// of 100,000 spells costs one allocation per record rather than one per field,
// and about the file's own size rather than twice it.
class TW_Spell {
public:
    TW_Spell() = default;

    TW_List Fetch_Spell_Schools_Collection() const { return m_schools; }
    void Set_Spell_Schools_Collection(const TW_List& New_Spell_Schools) {
        m_schools = New_Spell_Schools;
    }
    TW_List Fetch_Spellbooks_Collection() const { return m_spellbooks; }
    void Set_Spellbooks_Collection(const TW_List& New_Spellbooks) { m_spellbooks = New_Spellbooks; }

#define TW_SPELL_TEXT_FIELD(Name, Index)                                       \
    QString Fetch_##Name() const { return text(Index); }                       \
    void Set_##Name(const QString& New_##Name) { setText(Index, New_##Name); } \
    void Set_##Name(QStringView New_##Name) { setText(Index, New_##Name); }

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

    std::int32_t Excel_Row() const { return m_excelRow; }
    void Set_Excel_Row(std::int32_t value) { m_excelRow = value; }
    bool WasUpdated() const { return m_wasUpdated; }
    void Set_WasUpdated(bool value) { m_wasUpdated = value; }

private:
    friend class CViewer;  // fills records straight from the file's bytes
public:
    // Storage order is the order in which the reader sets the fields, so that a
    // record built by the reader only ever appends to its buffer.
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

private:
    qsizetype begin(std::size_t field) const { return field == 0 ? 0 : m_end[field - 1]; }
    QString text(std::size_t field) const;
    void setText(std::size_t field, QStringView value);
    void setUtf8(std::size_t field, const char* bytes, qsizetype size);
    // Replaces all fourteen texts with Windows-1252 bytes, in storage order, in
    // one allocation; plain ASCII fields are copied as they stand.
    void assignWindows1252(const std::array<QByteArrayView, 14>& fields);
    // Where a field's text starts in the buffer, for in-place rewriting.
    char* fieldData(std::size_t field) { return m_text.data() + begin(field); }
    qsizetype fieldSize(std::size_t field) const { return m_end[field] - begin(field); }

    QByteArray m_text;
    std::array<std::uint32_t, FieldCount> m_end{};
    TW_List m_schools;
    TW_List m_spellbooks;
    std::int32_t m_excelRow = 0;
    bool m_wasUpdated = false;
};
