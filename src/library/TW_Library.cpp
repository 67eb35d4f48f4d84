// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/TW_Library.h"

#include "exchange/ListView.h"
#include "library/Database.h"
#include "library/EngineFailuresAsErrors.h"
#include "library/ImportTransaction.h"
#include "library/LibraryDamage.h"
#include "library/Recordset.h"
#include "library/SchoolNames.h"
#include "library/SpellEditorView.h"
#include "library/Workspace.h"
#include "library/engine/CaseBlindCollation.h"
#include "library/engine/DbConnection.h"
#include "library/engine/DbError.h"
#include "library/engine/DbTransaction.h"
#include "library/engine/LibraryEngine.h"
#include "library/engine/LibrarySchema.h"
#include "library/engine/LookupIndex.h"
#include "model/ErrorConversion.h"
#include "model/FailureDescription.h"
#include "model/SpellbookHeader.h"
#include "model/TW_Spell.h"
#include "model/TrimBlanks.h"
#include "model/WorkProgress.h"

#include <map>

namespace {

const LibrarySchema::Table& SchoolNameTable = LibrarySchema::Of(LibrarySchema::SchoolNames);
const LibrarySchema::Table& SpellTable = LibrarySchema::Of(LibrarySchema::Spells);
const LibrarySchema::Table& SchoolTable = LibrarySchema::Of(LibrarySchema::SpellSchools);
const LibrarySchema::Table& HeaderTable = LibrarySchema::Of(LibrarySchema::BookHeaders);
const LibrarySchema::Table& ListTable = LibrarySchema::Of(LibrarySchema::BookLists);

// The school list's statement on db.
QString Sql_Schools(const DbConnection& db) {
    return QStringLiteral("Select %1 from %2 Order by rowid")
        .arg(SchoolNameTable.QuotedColumn(LibrarySchema::SchoolName), SchoolNameTable.Quoted(db));
}

// The statements that select by a value: the key column, what they select,
// and what follows. Each binds the value, letter case ignored.
struct Lookup {
    const LookupIndex::Column& (*column)();
    QString what;
    QString tail = {};
};
const Lookup Sql_Spell_Exists{LookupIndex::SpellName,
                              DbConnection::Quote(LookupIndex::SpellName().column)};
const Lookup Sql_Spell_Schools{LookupIndex::SchoolSpell, QStringLiteral("rowid, *")};
const Lookup Sql_Spell_Row{LookupIndex::SpellName, QStringLiteral("rowid, *"),
                           QStringLiteral("Order by rowid")};
const Lookup Sql_Spellbook_Exists{LookupIndex::BookHeader,
                                  DbConnection::Quote(LookupIndex::BookHeader().column)};
const Lookup Sql_Spellbook_List{LookupIndex::BookList, QStringLiteral("rowid, *"),
                                QStringLiteral("Order by rowid")};
const Lookup Sql_Spellbook_Details{LookupIndex::BookHeader, QStringLiteral("rowid, *"),
                                   QStringLiteral("Order by rowid")};

// What an import step did; the counts are taken from the steps that were kept.
enum Outcome : int { NotASpell, Added, Overwritten, LeftAlone, SpellbookWritten };

TW_List SchoolsOf(const TW_Spell& spell) {
    TW_List schools = spell.Fetch_Spell_Schools_Collection();
    return schools ? schools : std::make_shared<QStringList>();
}

// The values of the Spells columns, in stored order, that an import writes for
// the record: its trimmed fields; name is the record's name, trimmed already.
QStringList SpellColumnValues(const TW_Spell& spell, const QString& name) {
    QStringList values;
    values.reserve(SpellTable.columns.size());
    for (qsizetype i = 0; i < SpellTable.columns.size(); ++i) {
        const auto field = TW_Spell::Field(SpellTable.holds[std::size_t(i)]);
        values.append(field == TW_Spell::Name ? name : TrimBlanks(spell.FieldText(field)));
    }
    return values;
}

// The Spells columns with SpellColumnValues.
void SetSpellColumns(Recordset& rs, const TW_Spell& spell, const QString& name) {
    const QStringList values = SpellColumnValues(spell, name);
    for (qsizetype i = 0; i < SpellTable.columns.size(); ++i)
        rs.SetField(SpellTable.columns[i], values[i]);
}

// Whether a stored text is the one an import would write: equal, letter case
// included, and NULL only where the import writes NULL (never).
bool SameText(const QString& stored, const QString& written) {
    return stored.isNull() == written.isNull() && stored == written;
}

// Whether the current row of rs holds what SetSpellColumns would set.
bool HoldsSpell(const Recordset& rs, const TW_Spell& spell, const QString& name) {
    const QStringList values = SpellColumnValues(spell, name);
    for (qsizetype i = 0; i < SpellTable.columns.size(); ++i) {
        if (!SameText(rs.Fields(SpellTable.columns[i]), values[i])) return false;
    }
    return true;
}

// The school rows an import writes for a spell: its name and each school, trimmed.
std::vector<QStringList> SchoolRowValues(const TW_Spell& spell, const QString& name) {
    std::vector<QStringList> rows;
    const TW_List schools = SchoolsOf(spell);
    rows.reserve(std::size_t(schools->size()));
    for (const QString& school : *schools) rows.push_back({name, TrimBlanks(school)});
    return rows;
}

}  // namespace

struct TW_Library::Members {
    // Declared in the order they are built; released in reverse.
    std::unique_ptr<Workspace> Lib_Workspace;
    std::unique_ptr<Database> Lib_Database;
    std::unique_ptr<Recordset> Lib_Recordset;
    QString Lib_SQL;
    // Each lookup's statement, made once: an import opens three a spell.
    std::map<const Lookup*, QString> lookupSql;

    std::optional<TW_Error> failure;
    ImportCounts counts;
    bool spellbookWritten = false;

    Database& ConnectedDatabase();
    void Open(const Lookup& lookup, RecordsetType type, const QString& value);
    void OpenTable(const QString& table);
    void CountKept(const ImportTransaction& transaction);

    QStringList Fetch_Schools_List();
    void Add_New_Spell(TW_Spell& MySpell);
    bool Spell_Exists(const QString& SpellName);
    void Overwrite_Spell(TW_Spell& MySpell);
    // The spellbook operations take names and header values trimmed, as stored.
    void Delete_Spellbook_Details(const QString& BookName);
    void Delete_Spellbook_List(const QString& BookName);
    void Add_Spellbook_Details(const SpellbookHeader& Header);
    void Add_Spellbook_Spell(const QString& BookName, const QString& SpellName);
    bool Spellbook_Exists(const QString& BookName);

    // Runs an import's steps in one transaction, begun at the first step, so
    // that an import with nothing to do needs no database.
    void Step(std::optional<ImportTransaction>& transaction, ImportTransaction::Step body) {
        if (!transaction) {
            Database& db = ConnectedDatabase();  // fails first when there is no database
            transaction.emplace(db);
        }
        transaction->Run(std::move(body));
    }
    void Commit(std::optional<ImportTransaction>& transaction);
    // The names an import looks up, told to the database for the import's
    // length: their rows are read together rather than one by one.
    class ExpectedLookups {
    public:
        // Without overwrite the import asks only which names are stored.
        ExpectedLookups(Members& members, const TW_SpellCollection& spells, bool overwrite,
                        const QString* spellbook = nullptr);
        ~ExpectedLookups();
        ExpectedLookups(const ExpectedLookups&) = delete;
        ExpectedLookups& operator=(const ExpectedLookups&) = delete;

    private:
        Database* m_db;
    };
    // Keeps what completed before the failure and raises it with what was kept;
    // spellbook names the spellbook being imported, if any.
    [[noreturn]] void Fail(std::optional<ImportTransaction>& transaction, const QString& source,
                           const std::exception& error, const QString* spellbook = nullptr);
};

Database& TW_Library::Members::ConnectedDatabase() {
    if (!Lib_Database) {
        throw TW_Error(TW_Error::ObjectNotSet, QString(),
                       failure ? failure->Description()
                               : QStringLiteral("There is no connection to the spell library."));
    }
    return *Lib_Database;
}

void TW_Library::Members::Open(const Lookup& lookup, RecordsetType type, const QString& value) {
    Database& db = ConnectedDatabase();
    const LookupIndex::Column& key = lookup.column();
    auto made = lookupSql.find(&lookup);
    if (made == lookupSql.end())
        made = lookupSql
                   .emplace(&lookup,
                            LookupIndex::Select(db.Connection(), key, lookup.what, lookup.tail))
                   .first;
    Lib_SQL = made->second;
    Lib_Recordset.reset();  // the cursor held before goes first
    Lib_Recordset = db.OpenLookup(key, lookup.what, lookup.tail, type, value);
}

TW_Library::Members::ExpectedLookups::ExpectedLookups(Members& members,
                                                      const TW_SpellCollection& spells,
                                                      bool overwrite, const QString* spellbook)
    : m_db(members.Lib_Database.get()) {
    // An import with nothing to do needs no database, and one without a
    // database fails at its first step.
    if (!m_db || (spells.empty() && !spellbook)) {
        m_db = nullptr;
        return;
    }
    QStringList names;
    names.reserve(qsizetype(spells.size()));
    for (const TW_SpellRef& spell : spells) names.append(TrimBlanks(spell->Fetch_Spell_Name()));
    if (!overwrite) {
        m_db->ExpectLookups(LookupIndex::SpellName(), names, true);
    } else {
        // What Overwrite_Spell compares: where the library holds it already,
        // a re-import reads digests rather than the rows.
        std::vector<std::vector<QStringList>> spellRows;
        std::vector<std::vector<QStringList>> schoolRows;
        spellRows.reserve(spells.size());
        schoolRows.reserve(spells.size());
        for (std::size_t i = 0; i < spells.size(); ++i) {
            spellRows.push_back({SpellColumnValues(*spells[i], names[qsizetype(i)])});
            schoolRows.push_back(SchoolRowValues(*spells[i], names[qsizetype(i)]));
        }
        m_db->ExpectLookups(LookupIndex::SpellName(), names, SpellTable.columns, spellRows);
        m_db->ExpectLookups(LookupIndex::SchoolSpell(), names,
                            {SchoolTable.Column(LibrarySchema::SchoolSpell),
                             SchoolTable.Column(LibrarySchema::SchoolOfSpell)},
                            schoolRows);
    }
    if (spellbook) {
        m_db->ExpectLookups(LookupIndex::BookHeader(), {*spellbook});
        m_db->ExpectLookups(LookupIndex::BookList(), {*spellbook});
    }
}

TW_Library::Members::ExpectedLookups::~ExpectedLookups() {
    if (m_db) m_db->EndLookups();
}

void TW_Library::Members::OpenTable(const QString& table) {
    Database& db = ConnectedDatabase();
    Lib_Recordset.reset();
    Lib_Recordset = db.OpenTable(table);
}

void TW_Library::Members::CountKept(const ImportTransaction& transaction) {
    counts = {};
    spellbookWritten = false;
    for (const int outcome : transaction.Kept()) {
        if (outcome == Added) ++counts.added;
        if (outcome == Overwritten) ++counts.overwritten;
        if (outcome == LeftAlone) ++counts.leftAlone;
        if (outcome == SpellbookWritten) spellbookWritten = true;
    }
}

void TW_Library::Members::Fail(std::optional<ImportTransaction>& transaction, const QString& source,
                               const std::exception& error, const QString* spellbook) {
    QString description = TrimBlanks(FailureDescription(error));
    counts = {};
    spellbookWritten = false;
    const auto sentence = [&description](const QString& more) {
        if (!description.endsWith(u'.')) description += u'.';
        description += u' ' + more;
    };
    if (LibraryDamage::IsDamage(error)) {
        // What the import wrote may rest on the damaged pages: none of it is kept.
        transaction.reset();
        if (Lib_Database) Lib_Database->ForgetKnownRows();
        sentence(QStringLiteral("Nothing of this import was kept."));
        if (spellbook)
            sentence(QStringLiteral("The spellbook \"%1\" was left as it was.").arg(*spellbook));
        sentence(LibraryDamage::Advice());
        throw TW_Error(TW_Error::Refusal::Damaged, TW_Error::ObjectError, source, description);
    }
    if (transaction) {
        try {
            transaction->CommitCompleted();
            CountKept(*transaction);
        } catch (const std::exception& commitError) {
            counts = {};
            spellbookWritten = false;
            // A connection lost once is lost for the commit too, and a failure
            // that ended the import ends its commit: said once.
            const auto* lost = dynamic_cast<const DbError*>(&commitError);
            const auto* cause = dynamic_cast<const DbError*>(&error);
            if (lost && cause &&
                ((lost->Code() == DbError::IoError && cause->Code() == DbError::IoError) ||
                 (lost->Ends() && lost->Message() == cause->Message()))) {
                sentence(QStringLiteral("Nothing of this import was kept."));
            } else {
                sentence(QStringLiteral("Nothing of this import was kept: ") +
                         TrimBlanks(FailureDescription(commitError)));
            }
        }
        transaction.reset();
    }
    if (spellbook && !spellbookWritten)
        sentence(QStringLiteral("The spellbook \"%1\" was left as it was.").arg(*spellbook));
    throw TW_Error(TW_Error::ObjectError, source, description);
}

void TW_Library::Members::Commit(std::optional<ImportTransaction>& transaction) {
    if (!transaction) return;
    transaction->Commit();
    CountKept(*transaction);
    transaction.reset();
}

TW_Library::TW_Library() : TW_Library(LibrarySettings::Load()) {}

TW_Library::TW_Library(const LibrarySettings& settings) : m(std::make_unique<Members>()) {
    try {
        m->Lib_Workspace =
            std::make_unique<Workspace>(QStringLiteral("MainWorkSpace"), QStringLiteral("Admin"));
        m->Lib_Database = std::make_unique<Database>(LibraryEngine::Open(settings));
    } catch (const std::exception& e) {
        m->Lib_Database.reset();
        m->failure = ProgramError(e, {.source = QStringLiteral("TW_Library"), .trimmed = true});
    }
}

TW_Library::~TW_Library() {
    m->Lib_Recordset.reset();
    m->Lib_Workspace.reset();
    m->Lib_Database.reset();
}

const std::optional<TW_Error>& TW_Library::ConnectionFailure() const { return m->failure; }

const ImportCounts& TW_Library::LastImportCounts() const { return m->counts; }

QStringList TW_Library::Fetch_Schools_List() {
    return EngineFailuresAsErrors([this] { return m->Fetch_Schools_List(); });
}

QStringList TW_Library::Members::Fetch_Schools_List() {
    Database& db = ConnectedDatabase();
    Lib_SQL = Sql_Schools(db.Connection());
    Lib_Recordset.reset();
    Lib_Recordset = db.OpenRecordset(Lib_SQL, RecordsetType::Snapshot);
    Recordset& rs = *Lib_Recordset;
    std::vector<QString> stored;
    if (!rs.AtEOF()) {
        rs.MoveLast();
        rs.MoveFirst();
        const int n = rs.RecordCount();
        stored.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            stored.push_back(rs.Fields(SchoolNameTable.Column(LibrarySchema::SchoolName)));
            rs.MoveNext();
        }
    }
    // Ascending by the library's comparison, which not every engine knows;
    // names that compare equal keep the order they were stored in.
    std::vector<std::size_t> order;
    CaseBlindCollation::StableSort(stored, order);
    QStringList schools;
    schools.reserve(static_cast<qsizetype>(stored.size()));
    for (const std::size_t i : order) schools.append(TrimBlanks(stored[i]));
    return schools;
}

TW_Library::SchoolsAdded TW_Library::AddSchools(const QStringList& names) {
    for (const QString& name : names) {
        if (const std::optional<QString> refusal = SchoolNames::Refusal(name))
            throw TW_Error(TW_Error::InvalidPropertyValue, QStringLiteral("TW_Library"), *refusal);
    }
    return EngineFailuresAsErrors([this, &names] {
        SchoolsAdded done;
        ImportTransaction transaction(m->ConnectedDatabase());
        // Read under the writers' lock: a name another player added meanwhile is not added twice.
        transaction.Run([this, &names, &done] {
            done = {};
            const QStringList missing = SchoolNames::Missing(m->Fetch_Schools_List(), names);
            m->OpenTable(SchoolNameTable.name);
            for (const QString& school : missing) {
                m->Lib_Recordset->AddNew();
                m->Lib_Recordset->SetField(SchoolNameTable.Column(LibrarySchema::SchoolName),
                                           school);
                m->Lib_Recordset->Update();
            }
            QStringList left = missing;
            for (const QString& name : names) {
                if (!left.isEmpty() && left.first() == SchoolNames::Stored(name)) {
                    done.added.append(left.takeFirst());
                } else {
                    done.held.append(name);
                }
            }
            return 0;
        });
        transaction.Commit();
        return done;
    });
}

void TW_Library::SaveItem(SpellEditorView& MyMainForm, const TW_SpellCollection& Spells) {
    ListView& list = MyMainForm.LV_Spells();
    const int selected = list.SelectedIndex();
    if (selected < 1) {
        throw TW_Error(TW_Error::ObjectNotSet, QString(),
                       QStringLiteral("No spell is selected in the list."));
    }
    // Rows and records meet by the trimmed name on both sides, so a row whose
    // name has blanks around it still saves into its record.
    const QString name = TrimBlanks(list.Text(selected));

    auto schools = std::make_shared<QStringList>();
    for (int i = 0; i < MyMainForm.lst_Schools_ListCount(); ++i) {
        if (MyMainForm.lst_Schools_Selected(i)) schools->append(MyMainForm.lst_Schools_List(i));
    }

    const QString components = TrimBlanks(MyMainForm.cbo_Components_Text());
    const QString duration = TrimBlanks(MyMainForm.txt_Duration_Text());
    const QString range = TrimBlanks(MyMainForm.txt_Range_Text());
    const QString castingTime = TrimBlanks(MyMainForm.txt_CT_Text());
    const QString castingTimeType = TrimBlanks(MyMainForm.cbo_CT_Text());
    const QString area = TrimBlanks(MyMainForm.txt_AOE_Text());
    const QString savingThrow = TrimBlanks(MyMainForm.txt_ST_Text());
    const QString description = TrimBlanks(MyMainForm.txt_Desc_Text());

    for (const TW_SpellRef& spell : Spells) {
        if (TrimBlanks(spell->Fetch_Spell_Name()) != name) continue;
        spell->Set_Spell_Components(components);
        spell->Set_Spell_Duration(duration);
        spell->Set_Spell_Range(range);
        spell->Set_Spell_Casting_Time(castingTime);
        spell->Set_Spell_Casting_Time_Type(castingTimeType);
        spell->Set_Spell_Area_of_Effect(area);
        spell->Set_Spell_Saving_Throw(savingThrow);
        spell->Set_Spell_Description(description);
        spell->Set_WasUpdated(true);
        spell->Set_Spell_Schools_Collection(schools);
    }
}

ImportCounts TW_Library::ImportSpells(const TW_SpellCollection& Spells) {
    return ImportSpells(Spells, true);
}

ImportCounts TW_Library::ImportSpells(const TW_SpellCollection& Spells, const bool& Overwrite) {
    m->counts = {};
    const bool overwrite = Overwrite;
    const Members::ExpectedLookups lookups(*m, Spells, overwrite);
    std::optional<ImportTransaction> transaction;
    WorkProgress progress(QStringLiteral("Importing"), qint64(Spells.size()),
                          QStringLiteral("spells"));
    try {
        qint64 done = 0;
        for (const TW_SpellRef& spell : Spells) {
            m->Step(transaction, [this, spell, overwrite]() -> int {
                if (m->Spell_Exists(spell->Fetch_Spell_Name())) {
                    if (!overwrite) return LeftAlone;
                    m->Overwrite_Spell(*spell);
                    return Overwritten;
                }
                m->Add_New_Spell(*spell);
                return Added;
            });
            progress.Advance(++done);
        }
        m->Commit(transaction);
    } catch (const std::exception& e) {
        m->Fail(transaction, QStringLiteral("ImportSpells"), e);
    }
    return m->counts;
}

ImportCounts TW_Library::ImportSpellbook(const SpellbookHeader& Header,
                                         const TW_SpellCollection& Spells,
                                         const bool& ReplaceSpellList, const bool& ReplaceDetails,
                                         const bool& Overwrite) {
    m->counts = {};
    // Stored trimmed, and looked for so.
    const SpellbookHeader book = Header.Trimmed();
    // Copies: the steps may run again after a failure, when the caller's flags
    // are out of reach.
    const bool replaceList = ReplaceSpellList;
    const bool replaceDetails = ReplaceDetails;
    const bool overwrite = Overwrite;
    const Members::ExpectedLookups lookups(*m, Spells, overwrite, &book.Name());
    std::optional<ImportTransaction> transaction;
    // Outside the try: the first step sets it again if the steps run again.
    bool existed = false;
    WorkProgress progress(QStringLiteral("Importing"), qint64(Spells.size()),
                          QStringLiteral("spells"));
    try {
        m->Step(transaction, [this, &book, &existed]() -> int {
            existed = m->Spellbook_Exists(book.Name());
            return NotASpell;
        });
        qint64 done = 0;
        for (const TW_SpellRef& spell : Spells) {
            m->Step(transaction, [this, spell, overwrite]() -> int {
                if (!m->Spell_Exists(spell->Fetch_Spell_Name())) {
                    m->Add_New_Spell(*spell);
                    return Added;
                }
                if (overwrite) {
                    m->Overwrite_Spell(*spell);
                    return Overwritten;
                }
                return LeftAlone;
            });
            progress.Advance(++done);
        }

        // The spellbook's own rows are one step, after the spells: a failure
        // anywhere leaves the stored spellbook exactly as it was, and a retry
        // finds it as before rather than half replaced.
        const bool writeList = replaceList || !existed;
        if (writeList || replaceDetails) {
            m->Step(
                transaction,
                [this, &book, &Spells, existed, writeList, replaceList, replaceDetails]() -> int {
                    if (replaceList && existed) m->Delete_Spellbook_List(book.Name());
                    if (writeList) {
                        for (const TW_SpellRef& spell : Spells)
                            m->Add_Spellbook_Spell(book.Name(),
                                                   TrimBlanks(spell->Fetch_Spell_Name()));
                    }
                    if (!existed || replaceDetails) {
                        if (existed) m->Delete_Spellbook_Details(book.Name());
                        m->Add_Spellbook_Details(book);
                    }
                    return SpellbookWritten;
                });
        }
        m->Commit(transaction);
    } catch (const std::exception& e) {
        m->Fail(transaction, QStringLiteral("ImportSpellbook"), e, &book.Name());
    }
    return m->counts;
}

void TW_Library::Add_New_Spell(TW_Spell& MySpell) {
    EngineFailuresAsErrors([&] { m->Add_New_Spell(MySpell); });
}

void TW_Library::Members::Add_New_Spell(TW_Spell& MySpell) {
    TW_List schools = SchoolsOf(MySpell);
    // Whole or not at all. Inside an import its transaction sees to that.
    DbConnection& connection = ConnectedDatabase().Connection();
    std::optional<DbTransaction> transaction;
    if (!connection.InTransaction()) {
        transaction.emplace(connection);
        ImportTransaction::RequireNoStoredCode(connection);
    }
    const QString name = TrimBlanks(MySpell.Fetch_Spell_Name());
    OpenTable(SpellTable.name);
    Lib_Recordset->AddNew();
    SetSpellColumns(*Lib_Recordset, MySpell, name);
    Lib_Recordset->Update();

    OpenTable(SchoolTable.name);
    for (const QString& school : *schools) {
        Lib_Recordset->AddNew();
        Lib_Recordset->SetField(SchoolTable.Column(LibrarySchema::SchoolSpell), name);
        // Trimmed, as Overwrite_Spell stores it, so a school row always matches
        // its Sphere Names entry.
        Lib_Recordset->SetField(SchoolTable.Column(LibrarySchema::SchoolOfSpell),
                                TrimBlanks(school));
        Lib_Recordset->Update();
    }
    if (transaction) transaction->Commit();
}

bool TW_Library::Members::Spell_Exists(const QString& SpellName) {
    // The trimmed name is the form that is stored; testing the untrimmed one
    // would add a spell with blanks around its name a second time.
    Open(Sql_Spell_Exists, RecordsetType::Snapshot, TrimBlanks(SpellName));
    return !Lib_Recordset->AtEOF();
}

void TW_Library::Members::Overwrite_Spell(TW_Spell& MySpell) {
    TW_List schools = SchoolsOf(MySpell);
    const QString name = TrimBlanks(MySpell.Fetch_Spell_Name());

    // Rows that already hold what would be written are left unwritten: an
    // import of what the library holds writes nothing. The school rows are
    // kept only as a whole, in their order.
    Open(Sql_Spell_Schools, RecordsetType::Dynaset, name);
    Recordset& rows = *Lib_Recordset;
    bool sameSchools = rows.RecordCount() == schools->size();
    for (qsizetype i = 0; sameSchools && !rows.AtEOF(); ++i, rows.MoveNext()) {
        sameSchools = SameText(rows.Fields(SchoolTable.Column(LibrarySchema::SchoolSpell)), name) &&
                      SameText(rows.Fields(SchoolTable.Column(LibrarySchema::SchoolOfSpell)),
                               TrimBlanks(schools->at(i)));
    }
    if (!sameSchools) {
        if (rows.RecordCount() > 0) {
            rows.MoveLast();
            rows.MoveFirst();
            const int n = rows.RecordCount();
            for (int i = 0; i < n; ++i) {
                rows.Delete();
                rows.MoveNext();
            }
        }
        for (const QString& school : *schools) {
            rows.AddNew();
            rows.SetField(SchoolTable.Column(LibrarySchema::SchoolSpell), name);
            rows.SetField(SchoolTable.Column(LibrarySchema::SchoolOfSpell), TrimBlanks(school));
            rows.Update();
        }
    }

    Open(Sql_Spell_Row, RecordsetType::Dynaset, name);
    if (!Lib_Recordset->AtEOF() && !HoldsSpell(*Lib_Recordset, MySpell, name)) {
        Lib_Recordset->Edit();
        SetSpellColumns(*Lib_Recordset, MySpell, name);
        Lib_Recordset->Update();
    }
}

bool TW_Library::Members::Spellbook_Exists(const QString& BookName) {
    Open(Sql_Spellbook_Exists, RecordsetType::Snapshot, BookName);
    return !Lib_Recordset->AtEOF();
}

void TW_Library::Members::Delete_Spellbook_List(const QString& BookName) {
    Open(Sql_Spellbook_List, RecordsetType::Dynaset, BookName);
    Recordset& rows = *Lib_Recordset;
    if (rows.AtEOF()) return;
    rows.MoveLast();
    rows.MoveFirst();
    const int n = rows.RecordCount();
    for (int i = 0; i < n; ++i) {
        rows.Delete();
        rows.MoveNext();
    }
}

void TW_Library::Members::Delete_Spellbook_Details(const QString& BookName) {
    Open(Sql_Spellbook_Details, RecordsetType::Dynaset, BookName);
    Lib_Recordset->Delete();  // the first row only
}

void TW_Library::Members::Add_Spellbook_Details(const SpellbookHeader& Header) {
    OpenTable(HeaderTable.name);
    Lib_Recordset->AddNew();
    for (qsizetype i = 0; i < HeaderTable.columns.size(); ++i)
        Lib_Recordset->SetField(HeaderTable.columns[i],
                                Header.Field(HeaderTable.holds[std::size_t(i)]));
    Lib_Recordset->Update();
}

void TW_Library::Members::Add_Spellbook_Spell(const QString& BookName, const QString& SpellName) {
    OpenTable(ListTable.name);
    Lib_Recordset->AddNew();
    Lib_Recordset->SetField(ListTable.Column(LibrarySchema::ListBook), BookName);
    Lib_Recordset->SetField(ListTable.Column(LibrarySchema::ListSpell), SpellName);
    Lib_Recordset->Update();
}
