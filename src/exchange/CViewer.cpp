// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/CViewer.h"

#include "exchange/CastingTimeFileWords.h"
#include "exchange/CountConversion.h"
#include "exchange/FieldSplitter.h"
#include "exchange/ListView.h"
#include "exchange/RedrawSuspension.h"
#include "exchange/TextFile.h"
#include "exchange/TextInterner.h"
#include "model/MousePointer.h"
#include "model/TW_Error.h"
#include "model/TrimBlanks.h"
#include "model/Windows1252.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

const QString MagicLine = QStringLiteral("For Tomewright Use Only");
// Fields a spell line must hold; field 3 is split off but not stored in the record.
constexpr int SpellFieldCount = 16;

[[noreturn]] void SubscriptOutOfRange(qint64 line, qsizetype have, int need) {
    throw OutOfRangeError(
        TW_Error::SubscriptOutOfRange,
        QStringLiteral("line %1 has %2 fields, %3 are needed").arg(line).arg(have).arg(need));
}

// Rewrites each "^^" pair as CR LF in place, keeping the size. The search stops one byte short of
// the end, so a lone '^' in the last byte stays. Pairs are taken left to right: "^^^" becomes CR
// LF then '^'.
void ExpandLineBreaks(char* text, qsizetype size) {
    if (text == nullptr || size < 2) return;
    char* p = text;
    char* const end = text + size;
    while (p + 1 < end) {
        p = static_cast<char*>(std::memchr(p, '^', static_cast<size_t>(end - 1 - p)));
        if (p == nullptr) return;
        if (p[1] == '^') {
            p[0] = '\r';
            p[1] = '\n';
            p += 2;
        } else {
            ++p;
        }
    }
}

}  // namespace

CViewer::CViewer(ListView& LV_Spells) : m_target(LV_Spells) {}

LoadedFile CViewer::OpenSpellFile(const QString& FileLocation) { return Open(FileLocation, false); }

LoadedFile CViewer::OpenSpellbookFile(const QString& FileLocation) {
    // Left busy on purpose: the caller restores the pointer once the window is updated.
    MousePointer::SetScreen(MousePointer::Hourglass);
    return Open(FileLocation, true);
}

// Both public openers end here; source names the operation in any error raised. Each TW_Error is
// raised again as an object error with that source and its trimmed description, and an allocation
// failure as "Out of memory".
LoadedFile CViewer::Open(const QString& FileLocation, bool spellbook) {
    const QString source =
        spellbook ? QStringLiteral("OpenSpellbookFile") : QStringLiteral("OpenSpellFile");
    try {
        std::unique_ptr<TextFile> file = TextFile::OpenTextFile(FileLocation);
        // The staged storage starts empty whatever a previous read left in it.
        m_rows.Clear();
        m_spells.clear();

        if (file->ReadLine() != MagicLine) {
            throw TW_Error(TW_Error::ObjectError, QStringLiteral("Import"),
                           QStringLiteral("Invalid File requested for Import"));
        }
        const qint32 count = ConvertCount(file->ReadLine());
        if (spellbook) {
            const QString header = file->ReadLine();
            FieldList fields;
            SplitFields(header, u'|', fields);
            constexpr int needed = SpellbookHeader::FieldCount;
            // Header fields past FieldCount are ignored; fewer than FieldCount raise the field
            // error.
            const int present = static_cast<int>(std::min<qsizetype>(fields.size(), needed));
            for (int i = 0; i < present; ++i) m_header.Field(i) = fields[i].toString();
            if (present < needed) SubscriptOutOfRange(file->Line(), fields.size(), needed);
        }
        ReadSpells(*file, count);
        // Publish touches the list only after this returns; a throw here goes through the same
        // handlers as a bad line.
        file->ConfirmUnchanged();
        return Publish(spellbook);
    } catch (const TW_Error& error) {
        // Staged storage is released before the error leaves, and the list's rows stay as they
        // were.
        DropStaged();
        throw TW_Error(TW_Error::ObjectError, source, TrimBlanks(error.Description()));
    } catch (const std::bad_alloc&) {
        DropStaged();
        throw TW_Error(TW_Error::ObjectError, source, QStringLiteral("Out of memory"));
    }
}

void CViewer::DropStaged() noexcept {
    m_rows.Clear();
    m_spells.clear();
    m_spells.shrink_to_fit();
    m_header = SpellbookHeader();
}

void CViewer::ReadSpells(TextFile& file, qint32 count) {
    TW_SpellCollection& collection = m_spells;
    // Every spell line holds fifteen "||" and a line end, so the bytes left
    // bound what a count can need, however large it claims to be; reserving
    // that spares the collection's doubling peaks.
    if (count > 0) {
        // Each spell line takes at least 31 bytes, so with 3100 bytes left and a claimed count of
        // 1,000,000 only min(1000000, 101) = 101 entries are reserved; the +1 keeps the
        // reservation above zero when fewer than 31 bytes remain.
        const qint64 fits = file.RemainingBytes() / 31 + 1;
        const auto expected = static_cast<std::size_t>(std::min<qint64>(count, fits));
        collection.reserve(collection.size() + expected);
        m_rows.Reserve(expected);
    }
    TextInterner shared;
    ByteFieldList fields;
    // A count of zero or less reads no spell lines and gives an empty list.
    for (qint32 i = 1; i <= count; ++i) {
        const QByteArrayView line = file.ReadLineBytes();
        SplitFields(line, '|', fields);
        if (fields.size() < SpellFieldCount)
            SubscriptOutOfRange(file.Line(), fields.size(), SpellFieldCount);

        // The record takes its fields straight from the file's bytes, in one go;
        // the schools stay text until someone asks for the list.
        const QByteArrayView unit =
            CastingTimeFileWords::IsWord(fields[10]) ? fields[10] : QByteArrayView();
        auto spell = std::make_shared<TW_Spell>();
        spell->AssignWindows1252({fields[0], fields[1], fields[2], fields[4], fields[5], fields[6],
                                  fields[7], fields[8], fields[9], unit, fields[11], fields[12],
                                  fields[13], fields[14], fields[15]});
        // "^^" and CR LF are both two bytes: expand in the record's buffer.
        ExpandLineBreaks(spell->FieldData(TW_Spell::Description),
                         spell->FieldSize(TW_Spell::Description));

        const int row = m_rows.Append();
        // Every row starts checked.
        m_rows.SetChecked(row, true);
        // The record's name, level and author, decoded from the same bytes.
        m_rows.SetText(row, 0, Windows1252::Decode(fields[0].data(), fields[0].size()));
        // Level and author go through one interner for the whole read, while the name is decoded
        // afresh for each row.
        m_rows.SetText(row, 1, shared.Intern(fields[1]));
        m_rows.SetText(row, 2, shared.Intern(fields[14]));

        collection.push_back(std::move(spell));
    }
}

// Records and rows are moved out, the staged members reset to empty, and the header taken only for
// a spellbook.
LoadedFile CViewer::Publish(bool spellbook) {
    LoadedFile read;
    read.kind = spellbook ? SpellbookFile : SpellFile;
    read.spells = std::move(m_spells);
    // A moved-from vector has no guaranteed contents; assigning an empty one gives the next read a
    // known start.
    m_spells = TW_SpellCollection();
    if (spellbook) read.header = std::exchange(m_header, SpellbookHeader());
    {
        // The redraw suspension covers only the adoption of the rows; the block ends it before the
        // file is returned.
        RedrawSuspension suspended(m_target);
        m_target.AdoptRows(std::move(m_rows));
    }
    return read;
}
