// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/LibraryMarks.h"

#include "library/StoredComparison.h"
#include "model/TrimBlanks.h"
#include "ui/library/LibraryLoader.h"

#include <QHash>
#include <QStringList>

#include <array>

namespace {

// The fields' names as the tool tip lists them, in the record's order.
constexpr std::array<const char*, TW_Spell::FieldCount> FieldNames = {"name",
                                                                      "level",
                                                                      "frequency",
                                                                      "book number",
                                                                      "page number",
                                                                      "components",
                                                                      "range",
                                                                      "duration",
                                                                      "area of effect",
                                                                      "casting time",
                                                                      "casting time type",
                                                                      "saving throw",
                                                                      "description",
                                                                      "author"};

// Looks a field's name up by its enum value; std::array::at throws std::out_of_range for a value
// at or past FieldCount instead of reading past the table.
QString FieldName(TW_Spell::Field field) {
    return QString::fromLatin1(FieldNames.at(std::size_t(field)));
}

}  // namespace

// Both references are kept for the object's life: the receiver goes to the loader made on the
// first Refresh, and the model takes or drops the row marker.
LibraryMarks::LibraryMarks(QObject& receiver, ReportListModel& model)
    : m_receiver(receiver), m_model(model) {}

LibraryMarks::~LibraryMarks() = default;

// New and Different rows get a fixed background colour, Same rows an empty QColor, each with its
// tool tip. For a Different spell whose range and duration differ along with its schools, the tip
// reads "Stored spell differs in: range, duration, schools".
ReportListModel::RowMark LibraryMarks::MarkOf(const SpellDifference& difference) {
    switch (difference.state) {
        case SpellDifference::State::New:
            return {QColor(0xd8, 0xf0, 0xd0), QStringLiteral("Not in the library")};
        case SpellDifference::State::Same:
            return {QColor(), QStringLiteral("Same as the library's")};
        case SpellDifference::State::Different:
            break;
    }
    QStringList fields;
    for (const TW_Spell::Field field : difference.fields) fields.append(FieldName(field));
    if (difference.schools) fields.append(QStringLiteral("schools"));
    return {QColor(0xff, 0xe0, 0xa8),
            QStringLiteral("Stored spell differs in: ") + fields.join(QStringLiteral(", "))};
}

void LibraryMarks::Refresh(const LibrarySettings* settings, const TW_SpellCollection& spells,
                           bool stored) {
    // Each call takes the next number, which the answer carries back so it can tell whether a
    // later call has since replaced it.
    const quint64 asked = ++m_asked;
    // Marks are dropped at once, so rows show no stale mark while the answer is worked out, and
    // stay unmarked on the early return below.
    m_model.SetRowMarker(nullptr);
    if (!settings || spells.empty()) return;
    // The loader is made once, on the first call that has settings. On that call stored changes
    // nothing; later calls reuse the loader and Reopen it only when stored is set.
    if (!m_loader) {
        m_loader = std::make_unique<LibraryLoader>(*settings, m_receiver);
    } else if (stored) {
        m_loader->Reopen();
    }
    // The records are shared with the loader's thread, which only reads them:
    // a Save changes copies of its records (see Frm_Main::SaveSpell).
    auto copies = std::make_shared<TW_SpellCollection>(spells);
    m_loader->Run(
        LibraryLoader::Reader::Query,
        [this, copies, asked](LibraryReader& reader) -> std::function<void()> {
            // The differences are indexed in step with the copies, one per record.
            const std::vector<SpellDifference> differences = StoredComparison::Of(reader, *copies);
            auto marks = std::make_shared<QHash<QString, ReportListModel::RowMark>>();
            for (std::size_t i = 0; i < copies->size(); ++i) {
                // The first record of a name is its row's, as Import takes them.
                const QString name = TrimBlanks((*copies)[i]->Fetch_Spell_Name());
                // With two records whose names trim to the same text, only the first one's mark is
                // kept.
                if (!marks->contains(name)) marks->insert(name, MarkOf(differences[i]));
            }
            // The closure applies the marks only if no later Refresh has been made: when call 1's
            // answer comes after call 2, asked is 1 against m_asked 2, and it is dropped.
            return [this, marks, asked] {
                if (asked != m_asked) return;
                // Rows are looked up by their first column's text, trimmed as the keys were; a
                // name not found leaves its row unmarked.
                m_model.SetRowMarker(
                    [marks](const QString& firstText) -> std::optional<ReportListModel::RowMark> {
                        const auto found = marks->constFind(TrimBlanks(firstText));
                        if (found == marks->constEnd()) return std::nullopt;
                        return *found;
                    });
            };
        },
        // A library that cannot be read leaves the rows unmarked; Import says why.
        [](const TW_Error&) {});
}
