#include "exchange/CViewer.h"

#include "app/Declarations.h"
#include "exchange/CountConversion.h"
#include "exchange/FieldSplitter.h"
#include "exchange/ListView.h"
#include "exchange/MousePointer.h"
#include "exchange/TextFile.h"
#include "model/TW_Error.h"

#include <array>

using namespace Declarations;

namespace {

const QString MagicLine = QStringLiteral("For Tomewright Use Only");
constexpr int SpellFieldCount = 16;

const std::array<QString, 6> CastingTimeUnits = {
    QStringLiteral("Segment(s)"), QStringLiteral("Round(s)"), QStringLiteral("Turn(s)"),
    QStringLiteral("Hours(s)"),   QStringLiteral("Day(s)"),   QStringLiteral("Special")};

[[noreturn]] void subscriptOutOfRange(qint64 line, qsizetype have, int need) {
    throw TW_Error(TW_Error::SubscriptOutOfRange, QString(),
                   QStringLiteral("Subscript out of range: line %1 has %2 fields, %3 are needed")
                       .arg(line)
                       .arg(have)
                       .arg(need));
}

// Keeps the list's redrawing suspended for the length of a load, whatever happens.
class RedrawSuspension {
public:
    explicit RedrawSuspension(ListView& list) : m_list(list) { m_list.LockWindowUpdate(); }
    ~RedrawSuspension() { m_list.UnlockWindowUpdate(); }
    RedrawSuspension(const RedrawSuspension&) = delete;
    RedrawSuspension& operator=(const RedrawSuspension&) = delete;

private:
    ListView& m_list;
};

}  // namespace

CViewer::CViewer(ListView& LV_Spells) : m_list(LV_Spells) {
    if (!Spell_Collection) Spell_Collection = std::make_shared<TW_SpellCollection>();
}

void CViewer::OpenSpellFile(const QString& FileLocation) { open(FileLocation, false); }

void CViewer::OpenSpellbookFile(const QString& FileLocation) {
    // Left busy on purpose: the caller restores the pointer once the window is updated.
    MousePointer::SetScreen(MousePointer::Hourglass);
    open(FileLocation, true);
}

void CViewer::open(const QString& FileLocation, bool spellbook) {
    const QString source = spellbook ? QStringLiteral("OpenSpellbookFile") : QStringLiteral("OpenSpellFile");
    try {
        std::unique_ptr<TextFile> file = TextFile::OpenTextFile(FileLocation);
        RedrawSuspension suspended(m_list);
        m_list.Clear();
        Spell_Collection = std::make_shared<TW_SpellCollection>();

        if (file->ReadLine() != MagicLine) {
            throw TW_Error(TW_Error::ObjectError, QStringLiteral("Import"),
                           QStringLiteral("Invalid File requested for Import"));
        }
        const qint32 count = ConvertCount(file->ReadLine());
        if (spellbook) {
            const QString header = file->ReadLine();
            FieldList fields;
            SplitFields(header, u'|', fields);
            const int present = static_cast<int>(std::min<qsizetype>(fields.size(), SpellbookFieldCount));
            for (int i = 0; i < present; ++i) *SpellbookField(i) = fields[i].toString();
            if (present < SpellbookFieldCount) subscriptOutOfRange(file->Line(), fields.size(), SpellbookFieldCount);
        }
        readSpells(*file, count);
    } catch (const TW_Error& error) {
        throw TW_Error(TW_Error::ObjectError, source, TrimBlanks(error.Description()));
    } catch (const std::bad_alloc&) {
        throw TW_Error(TW_Error::ObjectError, source, QStringLiteral("Out of memory"));
    }
}

void CViewer::readSpells(TextFile& file, qint32 count) {
    TW_SpellCollection& collection = *Spell_Collection;
    FieldList fields;
    FieldList schools;
    for (qint32 i = 1; i <= count; ++i) {
        const QString line = file.ReadLine();
        SplitFields(line, u'|', fields);
        if (fields.size() < SpellFieldCount) subscriptOutOfRange(file.Line(), fields.size(), SpellFieldCount);

        auto spell = std::make_shared<TW_Spell>();
        spell->ReserveText(line.size());
        spell->Set_Spell_Name(fields[0].toString());
        spell->Set_Spell_Level(fields[1].toString());
        spell->Set_Spell_Frequency(fields[2].toString());
        spell->Set_Spell_Book_Number(fields[4].toString());
        spell->Set_Spell_Page_Number(fields[5].toString());
        spell->Set_Spell_Components(fields[6].toString());
        spell->Set_Spell_Range(fields[7].toString());
        spell->Set_Spell_Duration(fields[8].toString());
        spell->Set_Spell_Area_of_Effect(fields[9].toString());
        QString unit;
        for (const QString& word : CastingTimeUnits) {
            if (fields[10] == word) {
                unit = word;
                break;
            }
        }
        spell->Set_Spell_Casting_Time_Type(unit);
        spell->Set_Spell_Casting_Time(fields[11].toString());
        spell->Set_Spell_Saving_Throw(fields[12].toString());
        QString description = fields[13].toString();
        description.replace(QStringLiteral("^^"), QStringLiteral("\r\n"));
        spell->Set_Spell_Description(description);
        spell->Set_Spell_Author(fields[14].toString());

        auto schoolList = std::make_shared<QStringList>();
        SplitFields(fields[15], u'~', schools);
        schoolList->reserve(schools.size());
        for (QStringView school : schools) schoolList->append(school.toString());
        spell->Set_Spell_Schools_Collection(schoolList);

        const int row = m_list.Add();
        m_list.SetChecked(row, true);
        m_list.SetText(row, spell->Fetch_Spell_Name());
        m_list.SetSubItems(row, 1, spell->Fetch_Spell_Level());
        m_list.SetSubItems(row, 2, spell->Fetch_Spell_Author());

        collection.push_back(std::move(spell));
    }
}
