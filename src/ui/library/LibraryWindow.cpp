// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/library/LibraryWindow.h"

#include "exchange/SpellTexts.h"
#include "library/MissingLibrary.h"
#include "library/SchoolNames.h"
#include "library/TW_Library.h"
#include "library/engine/CaseBlindCollation.h"
#include "library/engine/LibraryEngine.h"
#include "library/engine/ServerAddress.h"
#include "model/ErrorConversion.h"
#include "model/SpellbookHeader.h"
#include "model/TW_Error.h"
#include "model/TextQuery.h"
#include "model/WholeFile.h"
#include "ui/library/LibraryExportCommand.h"
#include "ui/library/LibraryLoader.h"
#include "ui/library/LibrarySpellModel.h"
#include "ui/library/LibraryWindowState.h"
#include "ui/library/PrintSpellCards.h"
#include "ui/toolkit/CommandRunner.h"
#include "ui/toolkit/MessageBox.h"
#include "ui/toolkit/ScreenFollowing.h"
#include "ui/toolkit/ShownText.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <iterator>
#include <set>
#include <unordered_set>
#include <utility>

namespace {

const QString Caption = QStringLiteral("Spell Library - ");
const QString AllSpells = QStringLiteral("All Spells");
// Typing into a server's filter is sent once the typing pauses this long.
constexpr int TypingPauseMs = 250;
// A library file is shown as it is read, in parts of this many spells.
constexpr qsizetype PartSize = 500;
// The size the window opens at where the screen holds it.
constexpr QSize DefaultSize(1200, 700);

// Levels as numbers first, in numeric order, then any other text.
void SortLevels(QStringList& levels) {
    // A stable sort, so levels that compare equal keep their order. Worked example: "Cantrip",
    // "10", "2", "3" come out as "2", "3", "10", "Cantrip"; toLongLong reads "10" as a number, so
    // it sorts after 3 and not before it as text would.
    std::stable_sort(levels.begin(), levels.end(), [](const QString& a, const QString& b) {
        bool aNumber = false;
        bool bNumber = false;
        const long long x = a.toLongLong(&aNumber);
        const long long y = b.toLongLong(&bNumber);
        // When exactly one side is a number, that side goes first: a is less than b just when a is
        // the number.
        if (aNumber != bNumber) return aNumber;
        if (aNumber) return x < y;
        // Two texts, neither a number, go by the case-blind collation, so "cantrip" and "Cantrip"
        // compare equal and stay in the order the set gave them.
        return CaseBlindCollation::Compare(a, b) < 0;
    });
}

// The filter box's placeholder follows the search switch; TextSearchSwitched swaps these two.
const QString NamePlaceholder = QStringLiteral("Part of a spell's name");
const QString TextPlaceholder = QStringLiteral("Words of any spell's text");
// A library made before the text index is searched all the same, every spell
// read; its owner's upgrade makes the index.
const QString NotIndexed = QStringLiteral(
    "This library has no text index yet; its owner adds one with 'tw-library upgrade'.");

// The details of a spell, piece by piece: the texts a search looks in are
// the ones that may be marked.
struct DetailsPiece {
    QString text;
    // Only pieces with this set are handed to the query's Found and may be marked; labels,
    // newlines and unsearched fields are always written plain.
    bool searched = false;
};

// Each of the thirteen fields gives three pieces (label, value, newline), and the description adds
// two, so every spell gives 41 pieces in the same order. The plain and marked details are both
// built from them, so the two show the same text.
std::vector<DetailsPiece> DetailsPieces(const TW_Spell& spell) {
    struct Field {
        const char* label;
        QString value;
        bool searched;
    };
    // The fields flagged true are the ones the switch's tool tip names: name, caster, components,
    // range, duration, area of effect, saving throw and the description.
    const Field fields[] = {
        {"Name", spell.Fetch_Spell_Name(), true},
        {"Level", spell.Fetch_Spell_Level(), false},
        {"Schools", SpellTexts::Schools(spell), false},
        {"Caster", spell.Fetch_Spell_Author(), true},
        {"Book", spell.Fetch_Spell_Book_Number(), false},
        {"Page", spell.Fetch_Spell_Page_Number(), false},
        {"Frequency", spell.Fetch_Spell_Frequency(), false},
        {"Components", spell.Fetch_Spell_Components(), true},
        {"Range", spell.Fetch_Spell_Range(), true},
        {"Duration", spell.Fetch_Spell_Duration(), true},
        {"Area of effect", spell.Fetch_Spell_Area_of_Effect(), true},
        {"Casting time", SpellTexts::CastingTime(spell), false},
        {"Saving throw", spell.Fetch_Spell_Saving_Throw(), true},
    };
    std::vector<DetailsPiece> pieces;
    for (const auto& [label, value, searched] : fields) {
        // A label piece names only its text, so its searched flag keeps the default false.
        pieces.push_back({QLatin1String(label) + QStringLiteral(": ")});
        // The value is shortened for showing; WriteMarkedDetails keeps any marks out of the note
        // that shortening appends.
        pieces.push_back({ShownText::Shortened(value), searched});
        pieces.push_back({QStringLiteral("\n")});
    }
    pieces.push_back({QStringLiteral("\nDescription:\n")});
    pieces.push_back({ShownText::Shortened(spell.Fetch_Spell_Description()), true});
    return pieces;
}

// The unmarked details: the same pieces joined, for when there is no text query.
QString DetailsText(const TW_Spell& spell) {
    QString text;
    for (const DetailsPiece& piece : DetailsPieces(spell)) text += piece.text;
    return text;
}

// The details with the words the query found marked in the texts it searched.
void WriteMarkedDetails(QTextDocument& details, const TW_Spell& spell, const TextQuery& query,
                        const QTextCharFormat& marked) {
    // The document is emptied first, because the cursor writes from its start and each piece is
    // appended after the last.
    details.clear();
    QTextCursor cursor(&details);
    const QTextCharFormat plain;
    for (const DetailsPiece& piece : DetailsPieces(spell)) {
        // How much of this piece is already written; matches advance it, and the rest from here is
        // written plain.
        qsizetype at = 0;
        if (piece.searched) {
            // A shortened text's note of what is left out is no part of the spell.
            const qsizetype own = ShownText::IsShortened(piece.text)
                                      ? std::min(piece.text.size(), ShownText::Limit)
                                      : piece.text.size();
            // Each match writes the plain text between the last match's end and its start, then
            // itself marked. The pairs are taken in the order Found gives them, with the
            // expectation that they rise and do not overlap.
            for (const auto& [start, length] : query.Found(piece.text)) {
                // A break, not a skip: once a match runs past the spell's own text, the later ones
                // are taken to lie in the note as well. Worked example: with 100 characters of the
                // spell's own text, a match at 98 of length 5 ends at 103, and from there on the
                // piece is written plain.
                if (start + length > own) break;
                cursor.insertText(piece.text.mid(at, start - at), plain);
                cursor.insertText(piece.text.mid(start, length), marked);
                at = start + length;
            }
        }
        // The rest of the piece: everything after the last match, or the whole piece when it is
        // not searched or nothing matched.
        cursor.insertText(piece.text.mid(at), plain);
    }
}

// Header fields 1 to 3 are shown as level, race and class, and the fields from FirstLevelField on
// as the per-level counts, with an empty count shown as "-". For counts "3", "2" and "" the text
// reads "3 2 -".
QString HeaderText(const SpellSelection& book) {
    const SpellbookHeader header(book.header);
    QStringList perLevel;
    for (int i = SpellbookHeader::FirstLevelField; i < SpellbookHeader::FieldCount; ++i)
        perLevel.append(header.Field(i).isEmpty() ? QStringLiteral("-") : header.Field(i));
    QString text = QStringLiteral(
                       "Spellbook \"%1\": level %2, race %3, class %4; spells per "
                       "level (1st to 9th) %5")
                       .arg(ShownText::Shortened(header.Name()), header.Field(1), header.Field(2),
                            header.Field(3), perLevel.join(u' '));
    // Names the spellbook lists that the read found no spell for are added on a second line.
    if (!book.missing.isEmpty()) {
        text += QStringLiteral("\nListed but not in the library: ") +
                ShownText::Shortened(book.missing.join(QStringLiteral(", ")));
    }
    return text;
}

}  // namespace

// What one read of the whole library gives the window.
struct LibraryWindow::Loaded {
    // The m_read number of the Load that made this result; ShowLoaded drops a result whose number
    // a later Load has passed.
    quint64 asked = 0;
    TW_SpellCollection spells;
    std::vector<StoredSpellbook> books;
    QStringList schools;   // the library's, then any other a spell holds
    qsizetype listed = 0;  // how many of them are the library's
    QStringList levels;
    // Stays true unless the reader says otherwise; when it is false, ShowNotice adds the no-index
    // note while a text query is set.
    bool textIndexed = true;
};

// The order of steps matters. The model exists before BuildPanes, because BuildTable hands it to
// the table. The panes exist before BuildActions, which connects the check box made in
// BuildFilters. Restore runs once the splitter and header exist. The loader is made last, just
// before the first Load.
LibraryWindow::LibraryWindow(const LibrarySettings& settings, QWidget* owner)
    : QMainWindow(owner), m_settings(settings) {
    setObjectName(QStringLiteral("LibraryWindow"));
    setWindowFlag(Qt::Window);
    // Closing deletes the window, so ShowFor builds a new one the next time.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Caption + LibraryEngine::Shown(settings.path));
    m_commands = std::make_unique<CommandRunner>(*this);
    m_model = new LibrarySpellModel(this);
    BuildPanes();
    BuildActions();
    resize(DefaultSize);
    LibraryWindowState::Restore(*this, *m_panes, *m_table->horizontalHeader());
    // Checking the action emits toggled only on a change, which calls TextSearchSwitched to set
    // the check box and placeholder. The filter box is empty at this point, so nothing filters
    // yet.
    m_searchText->setChecked(LibraryWindowState::TextSearch());
    FitToScreen();

    // Single shot, and each start restarts it, so ApplyFilter runs once, TypingPauseMs after the
    // last keystroke.
    m_typing.setSingleShot(true);
    m_typing.setInterval(TypingPauseMs);
    connect(&m_typing, &QTimer::timeout, this, &LibraryWindow::ApplyFilter);

    // A pool of its own with one thread: text searches run one after another, an older one gives
    // up through m_newest, and deleting the pool waits for the one still running.
    m_searching = std::make_unique<QThreadPool>();
    m_searching->setObjectName(QStringLiteral("LibrarySearch"));
    m_searching->setMaxThreadCount(1);
    m_loader = std::make_unique<LibraryLoader>(settings, *this);
    Load();
}

// The steps run in this order. Zeroing m_newest makes a running Search give up. Ask
// pre-increments, so every asked number is at least 1 and none equals 0. Resetting the pool then
// waits for that search. The layout is saved while the widgets still exist.
LibraryWindow::~LibraryWindow() {
    // A search under way gives up, and its answer is never delivered.
    m_newest.store(0);
    m_searching.reset();
    m_loader.reset();
    SaveState();
}

// Worked example: a name column shown 400 pixels wide, 150 of them spare, is saved at 250 and then
// put back at 400.
void LibraryWindow::SaveState() {
    // The name column is kept at the width given it, not what this window's
    // spare width added: a narrower window must not open with it.
    QHeaderView* columns = m_table->horizontalHeader();
    const int name = LibrarySpellModel::NameColumn;
    const int shown = columns->sectionSize(name);
    // Set while resizing here, so the sectionResized handler takes neither resize as a width the
    // person chose.
    m_givingSpare = true;
    columns->resizeSection(name, shown - m_nameSpare);
    LibraryWindowState::Save(*this, *m_panes, *columns, SearchesText());
    columns->resizeSection(name, shown);
    m_givingSpare = false;
}

// There is at most one window per owner, found as its direct child. A missing library is created
// only if the person agrees.
LibraryWindow* LibraryWindow::ShowFor(QWidget& owner) {
    auto* window = owner.findChild<LibraryWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (window == nullptr) {
        const LibrarySettings settings = LibrarySettings::Load();
        if (MissingLibrary::Is(settings)) {
            const QString question =
                QStringLiteral(
                    "There is no spell library at \"%1\" yet. Create it now, with the "
                    "standard schools?")
                    .arg(LibraryEngine::Shown(settings.path));
            // A refusal opens no window, and the caller gets nullptr.
            if (!MessageBox::Ask(&owner, question)) return nullptr;
            MissingLibrary::Create(settings);
        }
        // Parented to the owner, so findChild finds it next time; the Qt::Window flag still makes
        // it a window of its own.
        window = new LibraryWindow(settings, &owner);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// Refreshes only a window already open; none is created.
void LibraryWindow::RefreshFor(QWidget& owner) {
    auto* window = owner.findChild<LibraryWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (window != nullptr) window->Refresh();
}

// The book list and the filters are built before the tab order is set, since setTabOrder joins
// controls that must already exist.
void LibraryWindow::BuildPanes() {
    BuildBookList();
    auto* centre = new QWidget;
    QLayout* filters = BuildFilters();

    m_bookHeader = new QLabel;
    m_bookHeader->setObjectName(QStringLiteral("SpellbookHeader"));
    m_bookHeader->setWordWrap(true);
    // Plain text, so a spellbook's name is shown exactly as stored and never read as markup.
    m_bookHeader->setTextFormat(Qt::PlainText);
    m_bookHeader->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Hidden until MarkRows shows it for spellbook rows.
    m_bookHeader->hide();
    m_notice = new QLabel;
    m_notice->setObjectName(QStringLiteral("Notice"));
    m_notice->setWordWrap(true);
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->hide();
    BuildTable();

    auto* column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(filters);
    column->addWidget(BuildSchoolsBar());
    column->addWidget(m_bookHeader);
    column->addWidget(m_notice);
    // The table takes the centre's spare height.
    column->addWidget(m_table, 1);

    m_details = new QPlainTextEdit;
    m_details->setObjectName(QStringLiteral("SpellDetails"));
    m_details->setAccessibleName(QStringLiteral("Spell details"));
    m_details->setReadOnly(true);
    m_details->setTabChangesFocus(true);

    m_panes = new QSplitter(Qt::Horizontal);
    m_panes->setObjectName(QStringLiteral("Panes"));
    m_panes->addWidget(m_books);
    m_panes->addWidget(centre);
    m_panes->addWidget(m_details);
    // The centre pane gets the window's spare width; the book list and the details keep theirs.
    m_panes->setStretchFactor(1, 1);
    // A pane may be dragged narrower than its controls, but never away.
    m_panes->setChildrenCollapsible(false);
    // The opening widths, which the constructor's Restore may replace afterwards.
    m_panes->setSizes({240, 660, 300});
    setCentralWidget(m_panes);

    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("SpellCount"));
    statusBar()->addPermanentWidget(m_count);
    statusBar()->setAccessibleName(QStringLiteral("Status bar"));

    // From the spells to what is chosen, then to what narrows them.
    setTabOrder(m_table, m_details);
    setTabOrder(m_details, m_filter);
    setTabOrder(m_filter, m_level);
    setTabOrder(m_level, m_school);
    setTabOrder(m_school, m_caster);
    setTabOrder(m_caster, m_schoolsButton);
    setTabOrder(m_schoolsButton, m_books);
}

// The bar stays hidden until ShowUnlistedSchools finds at least one school the list lacks.
QWidget* LibraryWindow::BuildSchoolsBar() {
    m_schoolsBar = new QWidget;
    m_schoolsBar->setObjectName(QStringLiteral("UnlistedSchools"));
    m_schoolsText = new QLabel;
    m_schoolsText->setWordWrap(true);
    m_schoolsText->setTextFormat(Qt::PlainText);
    m_schoolsButton = new QPushButton;
    m_schoolsButton->setObjectName(QStringLiteral("AddSchools"));
    connect(m_schoolsButton, &QPushButton::clicked, this, &LibraryWindow::AddUnlistedSchools);
    auto* row = new QHBoxLayout(m_schoolsBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_schoolsText, 1);
    row->addWidget(m_schoolsButton);
    m_schoolsBar->hide();
    return m_schoolsBar;
}

void LibraryWindow::BuildBookList() {
    m_books = new QTreeWidget;
    m_books->setObjectName(QStringLiteral("Spellbooks"));
    m_books->setAccessibleName(QStringLiteral("Spellbooks"));
    m_books->setHeaderLabels({QStringLiteral("Spellbook"), QStringLiteral("Level"),
                              QStringLiteral("Race"), QStringLiteral("Class")});
    m_books->setRootIsDecorated(false);
    m_books->setUniformRowHeights(true);
    // By selection, which the keyboard, the mouse and a screen reader's action all make.
    connect(m_books, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> chosen = m_books->selectedItems();
        // An emptied selection chooses nothing, and the last choice stands.
        if (!chosen.isEmpty()) ChooseSpellbook(chosen.first()->data(0, Qt::UserRole).toString());
    });
}

// Placement worked through: Filter at 0 takes row 0, columns 0 and 1; Level at 1 takes row 0,
// columns 2 and 3; School at 2 takes row 1, columns 0 and 1; Caster at 3 takes row 1, columns 2
// and 3.
QLayout* LibraryWindow::BuildFilters() {
    // Two rows of two, so that a narrow window keeps every label beside its box.
    auto* filters = new QGridLayout;
    int at = 0;
    const auto labelled = [filters, &at](const char* caption, QWidget* control, const char* name) {
        auto* label = new QLabel(QString::fromLatin1(caption));
        label->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
        label->setBuddy(control);
        control->setObjectName(QString::fromLatin1(name));
        control->setAccessibleName(QString::fromLatin1(name));
        filters->addWidget(label, at / 2, (at % 2) * 2);
        filters->addWidget(control, at / 2, (at % 2) * 2 + 1);
        ++at;
    };
    m_filter = new QLineEdit;
    m_filter->setPlaceholderText(NamePlaceholder);
    m_filter->setClearButtonEnabled(true);
    // The window watches the box for Escape; see eventFilter.
    m_filter->installEventFilter(this);
    labelled("&Filter:", m_filter, "Filter");
    // Beside the box it changes, out of the Tab order so that Tab still goes
    // from the box to the next filter: its mnemonic and the menu item's
    // shortcut reach it from the keyboard, and a click leaves the typing in the box.
    m_textSwitch = new QCheckBox(QStringLiteral("Search all te&xt"));
    m_textSwitch->setObjectName(QStringLiteral("SearchText"));
    m_textSwitch->setAccessibleName(QStringLiteral("Search all text"));
    m_textSwitch->setFocusPolicy(Qt::NoFocus);
    m_textSwitch->setToolTip(QStringLiteral(
        "Search names, descriptions, components, range, duration, area of effect, saving "
        "throw and caster, not only names (Ctrl+Shift+F).\n"
        "Words in any order: fire damage\n"
        "A phrase: \"at range\"\n"
        "The start of a word: necro*\n"
        "A word left out: -undead"));
    {
        auto* box = new QHBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        // The box leaves its grid cell and comes back inside a row at the same cell, 0,1. Its
        // label's buddy is still the box.
        filters->removeWidget(m_filter);
        box->addWidget(m_filter, 1);
        box->addWidget(m_textSwitch);
        filters->addLayout(box, 0, 1);
    }
    m_level = new QComboBox;
    labelled("&Level:", m_level, "Level");
    m_school = new QComboBox;
    labelled("&School:", m_school, "School");
    m_caster = new QLineEdit;
    m_caster->setPlaceholderText(QStringLiteral("Part of the caster"));
    m_caster->setClearButtonEnabled(true);
    labelled("C&aster:", m_caster, "Caster");
    // The boxes keep a width of their own whatever the library's names; the
    // lists open as wide as their entries.
    const int em = m_filter->fontMetrics().horizontalAdvance(u'M');
    for (QComboBox* box : {m_level, m_school}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // The level and school boxes show at least eight characters, and grow to fill their
        // columns.
        box->setMinimumContentsLength(8);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    for (QLineEdit* box : {m_filter, m_caster}) box->setMinimumWidth(em * 8);
    // The spare width is split three to two between the filter and level column and the caster
    // column.
    filters->setColumnStretch(1, 3);
    filters->setColumnStretch(3, 2);
    // All four controls lead to FilterChanged, which decides between filtering at once and waiting
    // for the typing to pause.
    connect(m_filter, &QLineEdit::textChanged, this, &LibraryWindow::FilterChanged);
    connect(m_caster, &QLineEdit::textChanged, this, &LibraryWindow::FilterChanged);
    connect(m_level, &QComboBox::currentIndexChanged, this, &LibraryWindow::FilterChanged);
    connect(m_school, &QComboBox::currentIndexChanged, this, &LibraryWindow::FilterChanged);
    return filters;
}

void LibraryWindow::BuildTable() {
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("Spells"));
    m_table->setAccessibleName(QStringLiteral("Spells"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setWordWrap(false);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    // Rows of one height: a hundred thousand rows are never measured.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One fixed height for every row: the font's height plus 6 pixels.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    QHeaderView* columns = m_table->horizontalHeader();
    columns->setSectionsMovable(true);
    columns->setStretchLastSection(false);
    // The indicator can be cleared back to no column, and it starts there. Enabling sorting sorts
    // at once by the indicator's column, and for the model -1 keeps the given order.
    columns->setSortIndicatorClearable(true);
    columns->setSortIndicator(-1, Qt::AscendingOrder);
    const int em = m_table->fontMetrics().horizontalAdvance(u'M');
    // Widths for the first five columns only; the page column keeps the header's default.
    const int widths[] = {18 * em, 4 * em, 14 * em, 12 * em, 4 * em};
    for (int i = 0; i < static_cast<int>(std::size(widths)); ++i)
        m_table->setColumnWidth(i, widths[i]);
    m_table->setSortingEnabled(true);
    // Tab leaves the table for the details, as it leaves any other control.
    m_table->setTabKeyNavigation(false);
    // The viewport's resizes reach eventFilter, which gives the name column the spare width.
    m_table->viewport()->installEventFilter(this);
    // Resizes made by the window set m_givingSpare first. Any other resize is the person's: a
    // resize of the name column drops its spare part, and every such resize shares out the spare
    // width again.
    connect(columns, &QHeaderView::sectionResized, this, [this](int section) {
        // A width the person gives the name column is theirs.
        if (!m_givingSpare && section == LibrarySpellModel::NameColumn) m_nameSpare = 0;
        if (!m_givingSpare) GiveSpareWidthToName();
    });
    // A new current row changes the details.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &LibraryWindow::ShowDetails);
    // A reset loses the current index, so the spell is remembered before the reset and sought
    // again after it. A layout change keeps the current index, and the details are written again
    // for it.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            &LibraryWindow::RememberChoice);
    connect(m_model, &QAbstractItemModel::modelReset, this, &LibraryWindow::RestoreChoice);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &LibraryWindow::ShowDetails);
}

// Worked example: a 1000-pixel viewport holds columns that use 900 pixels, and the name column's
// 300 of those include 50 spare, so its own width is 250. The spare width is 1000 − (900 − 50) =
// 150, and the name column becomes 400. When the columns are wider than the viewport, the spare
// width is 0 and the name column shrinks back to its own width.
void LibraryWindow::GiveSpareWidthToName() {
    QHeaderView* columns = m_table->horizontalHeader();
    const int name = LibrarySpellModel::NameColumn;
    int used = 0;
    for (int i = 0; i < columns->count(); ++i) {
        if (!columns->isSectionHidden(i)) used += columns->sectionSize(i);
    }
    const int own = columns->sectionSize(name) - m_nameSpare;
    const int spare = std::max(0, m_table->viewport()->width() - (used - m_nameSpare));
    // Nothing is resized when the spare width is unchanged, so the resize this causes does not
    // start another.
    if (spare == m_nameSpare) return;
    m_nameSpare = spare;
    // Keeps the handler from taking this resize as the person's, which would zero m_nameSpare and
    // share out the spare width again.
    m_givingSpare = true;
    columns->resizeSection(name, own + spare);
    m_givingSpare = false;
}

void LibraryWindow::RememberChoice() {
    const QModelIndex current = m_table->currentIndex();
    // The row is checked against the model's count before the spell is read, and anything else
    // remembers no spell.
    m_remembered = current.isValid() && current.row() < m_model->rowCount()
                       ? m_model->SpellAt(current.row())
                       : TW_SpellRef();
}

void LibraryWindow::RestoreChoice() {
    // The remembered spell is taken and cleared at once, so no old spell is kept between resets.
    const TW_SpellRef chosen = std::exchange(m_remembered, nullptr);
    if (chosen) {
        // The same record, or on a server's new answer the spell of that name.
        int found = -1;
        const QString name = chosen->Fetch_Spell_Name();
        // The first pass looks for the very same record, by reference. Only if that fails does the
        // second pass take the first row whose name compares equal case-blind.
        for (int row = 0; row < m_model->rowCount() && found < 0; ++row) {
            if (m_model->SpellAt(row) == chosen) found = row;
        }
        for (int row = 0; row < m_model->rowCount() && found < 0; ++row) {
            if (CaseBlindCollation::Compare(m_model->SpellAt(row)->Fetch_Spell_Name(), name) == 0)
                found = row;
        }
        if (found >= 0) {
            const QModelIndex index = m_model->index(found, LibrarySpellModel::NameColumn);
            m_table->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_table->scrollTo(index);
        }
    }
    // Runs whether or not the spell was found; with no current row, the details are cleared.
    ShowDetails();
}

void LibraryWindow::BuildActions() {
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Library"));
    menu->setObjectName(QStringLiteral("Menu_Library"));
    // The handler may be a lambda or a member function of the window; connect takes either.
    const auto add = [this, menu](const char* name, const char* caption,
                                  const QList<QKeySequence>& keys, auto handler) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // Focuses the box and selects its text, so typing replaces the filter.
    add("Library_Filter", "&Filter", {QKeySequence(Qt::CTRL | Qt::Key_F)}, [this] {
        m_filter->setFocus(Qt::ShortcutFocusReason);
        m_filter->selectAll();
    });
    // Switched by the menu, its shortcut, the check box or the stored state alike.
    m_searchText = menu->addAction(QStringLiteral("Search All &Text"));
    m_searchText->setObjectName(QStringLiteral("Library_Search_Text"));
    m_searchText->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    m_searchText->setCheckable(true);
    connect(m_searchText, &QAction::toggled, this, &LibraryWindow::TextSearchSwitched);
    // The check box and the action set each other. Each emits toggled only on a change, so the
    // pair settles after one round.
    connect(m_textSwitch, &QCheckBox::toggled, m_searchText, &QAction::setChecked);
    menu->addSeparator();
    // Export and printing go through RunOnWholeLibrary, which holds them until the library has
    // been read.
    add("Library_Export", "&Export Spells...", {QKeySequence(Qt::CTRL | Qt::Key_E)},
        [this] { RunOnWholeLibrary(&LibraryWindow::ExportSpells); });
    m_exportSpellbook = add("Library_Export_Spellbook", "Export Spell&book...",
                            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
                            [this] { RunOnWholeLibrary(&LibraryWindow::ExportSpellbook); });
    // MarkRows enables it while a spellbook is shown.
    m_exportSpellbook->setEnabled(false);
    menu->addSeparator();
    add("Library_Print_Cards", "Print Spell &Cards...", {QKeySequence(Qt::CTRL | Qt::Key_P)},
        [this] { RunOnWholeLibrary(&LibraryWindow::PrintCards); });
    menu->addSeparator();
    m_addSchools = add("Library_Add_Schools", "&Add Schools to the Library's List...", {},
                       &LibraryWindow::AddUnlistedSchools);
    // ShowUnlistedSchools enables it when schools are missing from the list.
    m_addSchools->setEnabled(false);
    add("Library_Refresh", "&Refresh", {QKeySequence(Qt::Key_F5)}, &LibraryWindow::Refresh);
    // Escape closes the window, except when eventFilter takes it to clear a filter box that holds
    // text.
    add("Library_Close", "&Close",
        {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)}, &QWidget::close);
}

// ---------------------------------------------------------------- The screen

void LibraryWindow::FitSize() {
    // Worked example: with room of 1000×650, a size of 1200×700 and a minimum hint of 600×400, the
    // fitted size is 1000×650. The hint is first bounded to the room, so it can never push the
    // window past the screen.
    const QScreen* shownOn = screen();
    if (shownOn == nullptr) return;
    // The window system's frame is known once the window is shown; it must fit too.
    const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    const QSize room = shownOn->availableGeometry().size().shrunkBy(frame);
    // With no room known, the size is left as it is.
    if (room.isEmpty()) return;
    const QSize fitted = size().boundedTo(room).expandedTo(minimumSizeHint().boundedTo(room));
    // Resizes only on a change, so the resizeEvent this causes finds nothing more to do.
    if (fitted != size()) resize(fitted);
}

void LibraryWindow::FitToScreen() {
    FitSize();
    ScreenFollowing::KeepOnScreen(*this);
}

void LibraryWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // A window manager tells the frame's size when it has framed the window,
    // which moves it.
    if (isVisible()) FitSize();
}

void LibraryWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Wayland's decorations are made after the first size, taking from it.
    if (isVisible()) FitSize();
}

void LibraryWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    ScreenFollowing::Shown(*this, [this] { FitToScreen(); });
}

// The library is on a server when its path is a server URI; otherwise it is a file.
bool LibraryWindow::OnServer() const { return ServerAddress::IsServerUri(m_settings.path); }

// Busy while a read or search is outstanding, while typing waits to be sent, or while a command
// waits for the library.
bool LibraryWindow::IsBusy() const {
    return m_waiting > 0 || m_typing.isActive() || m_waitingCommand != nullptr;
}

// Each request for rows gets a new number. m_asked is the window's copy; m_newest is the atomic
// copy that Search reads on its own thread. An answer whose number is no longer m_asked is
// dropped.
quint64 LibraryWindow::Ask() {
    m_newest.store(++m_asked);
    return m_asked;
}

// Captures m_asked as it stands, so it is called after the Ask it belongs to. Every failure lowers
// m_waiting, but only the newest request's failure is shown.
std::function<void(const TW_Error&)> LibraryWindow::FailureHandler() {
    const quint64 asked = m_asked;
    return [this, asked](const TW_Error& error) {
        --m_waiting;
        if (asked == m_asked) ShowFailure(error);
    };
}

// ---------------------------------------------------------------- Reading

void LibraryWindow::Enter(LibraryState state, const QString& failure) {
    // Every change of state updates the notice above the table.
    m_state = state;
    m_failure = failure;
    if (state == LibraryState::Failed) {
        // What waited for the whole library will not get it.
        m_waitingCommand = nullptr;
        statusBar()->showMessage(QStringLiteral("The library cannot be read"));
    }
    ShowNotice();
}

void LibraryWindow::Load() {
    // Reads are numbered by m_read, apart from m_asked, so a spellbook or a search asked for
    // meanwhile does not make the read's parts be dropped.
    const quint64 asked = ++m_read;
    // Matched by the decrement in either the finishing function or the failure handler.
    ++m_waiting;
    Enter(LibraryState::Reading);
    // The reading function returns the function that brings its result into the window; only that
    // returned function touches the window's state.
    m_loader->Run(
        LibraryLoader::Reader::Loading,
        [this, asked](LibraryReader& reader) -> std::function<void()> {
            auto loaded = std::make_shared<Loaded>();
            loaded->asked = asked;
            // Schools a spell holds that the library does not list can be
            // filtered by too; the lists are made here, away from the window.
            loaded->schools = reader.Schools();
            // The schools the library lists come first; listed counts them, and FillLists offers
            // the ones after them for adding.
            loaded->listed = loaded->schools.size();
            // Keys are case-blind, so a spell's "fire" does not add a second entry beside a listed
            // "Fire".
            std::unordered_set<std::u32string> seenSchools;
            for (const QString& school : loaded->schools)
                seenSchools.insert(CaseBlindCollation::Key(school));
            // The set drops repeated levels and compares them exactly; SortLevels then puts them
            // in the order the list shows.
            std::set<QString> levels;
            const auto gather = [&](const TW_SpellCollection& spells) {
                for (const TW_SpellRef& spell : spells) {
                    levels.insert(spell->Fetch_Spell_Level());
                    // Also makes the list now: the window only reads the spells.
                    const TW_List held = spell->Fetch_Spell_Schools_Collection();
                    // A spell with no schools list adds no school.
                    if (!held) continue;
                    for (const QString& school : *held) {
                        if (seenSchools.insert(CaseBlindCollation::Key(school)).second)
                            loaded->schools.append(school);
                    }
                }
            };
            // Shown as it is read, a part at a time: the first rows come at
            // once from a file, and a part a round trip from a server.
            bool first = true;
            reader.SpellsInParts(PartSize, [&](TW_SpellCollection part) {
                gather(part);
                // Copied into the whole library before the part is moved into the one shown.
                loaded->spells.insert(loaded->spells.end(), part.begin(), part.end());
                // Shared so that the queued function can be copied and still carry the part.
                auto shown = std::make_shared<TW_SpellCollection>(std::move(part));
                // Queued to the window's thread, with the read's number so ShowPart can drop a
                // part of a read that has been passed.
                QMetaObject::invokeMethod(
                    this, [this, asked, shown, first] { ShowPart(asked, *shown, first); },
                    Qt::QueuedConnection);
                first = false;
            });
            loaded->books = reader.Spellbooks();
            loaded->textIndexed = reader.TextIndexed();
            loaded->levels = QStringList(levels.begin(), levels.end());
            SortLevels(loaded->levels);
            // Runs on the window once every part has been queued, so ShowLoaded comes after the
            // last ShowPart.
            return [this, loaded] {
                --m_waiting;
                ShowLoaded(*loaded);
            };
        },
        [this, asked](const TW_Error& error) {
            --m_waiting;
            // A failure of a read that a later Load has passed changes nothing.
            if (asked != m_read) return;
            Enter(LibraryState::Failed, error.Description());
            RowsShown();
        });
}

void LibraryWindow::ShowPart(quint64 asked, const TW_SpellCollection& part, bool first) {
    // A spellbook shown or chosen keeps its rows; All Spells gets the library's at its end.
    if (asked != m_read || !m_chosen.isEmpty() || m_rows == TableRows::Spellbook) return;
    if (first) {
        // The filter is set before the spells, so the first part comes in filtered. It replaces
        // whatever rows were shown with the library's.
        m_model->SetFilter(CurrentFilter());
        ShowRows(TableRows::Library, part);
    } else if (m_rows == TableRows::Library) {
        // Later parts are added only while the rows are still the library's; a query's rows or no
        // rows are left as they are.
        m_model->AppendSpells(part);
    }
    ShowCounts();
}

void LibraryWindow::Refresh() {
    // The loader is reopened before reading, so the new read starts afresh.
    m_loader->Reopen();
    Load();
}

void LibraryWindow::ShowLoaded(const Loaded& loaded) {
    if (loaded.asked != m_read) return;
    // The whole library is kept for the later filters, text searches and server queries that fall
    // back to it.
    m_all = loaded.spells;
    // The parts shown are the library's spells unless a part was left out.
    if (m_rows == TableRows::Library) {
        // Worked example: 1200 spells come in parts of 500, 500 and 200. The model then holds
        // 1200, the same as the read, so only the sort that AppendSpells held back is left to do.
        if (m_model->Total() == int(m_all.size())) {
            m_model->Resort();
        } else {
            // Otherwise the rows are marked None, so ShowChoice sets the whole library anew.
            m_rows = TableRows::None;
        }
    }
    // The lists are filled before the state becomes Ready, since FillLists may clear m_chosen when
    // the spellbook is gone.
    FillLists(loaded);
    Enter(LibraryState::Ready);
    ShowChoice();
}

void LibraryWindow::FillLists(const Loaded& loaded) {
    // The lists are filled anew without each step filtering again.
    const QSignalBlocker levelQuiet(m_level);
    const QSignalBlocker schoolQuiet(m_school);
    const QSignalBlocker booksQuiet(m_books);
    const QString level = m_level->currentIndex() > 0 ? m_level->currentText() : QString();
    m_level->clear();
    m_level->addItem(QStringLiteral("Any level"));
    m_level->addItems(loaded.levels);
    // The chosen level is kept by its text; indexOf gives -1 when it is gone, which lands on "Any
    // level". Worked example: a level at position 4 of the list is index 5, after "Any level".
    m_level->setCurrentIndex(std::max(0, static_cast<int>(loaded.levels.indexOf(level)) + 1));
    const QString school = m_school->currentIndex() > 0 ? m_school->currentText() : QString();
    m_school->clear();
    m_school->addItem(QStringLiteral("Any school"));
    m_school->addItems(loaded.schools);
    m_school->setCurrentIndex(std::max(0, static_cast<int>(loaded.schools.indexOf(school)) + 1));
    // The popup list opens wide enough for the longest school name plus a scroll bar.
    m_school->view()->setMinimumWidth(m_school->view()->sizeHintForColumn(0) +
                                      m_school->style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    m_textIndexed = loaded.textIndexed;
    // Only names the list can hold are offered.
    m_unlisted.clear();
    // The schools after the listed ones are the unlisted ones, and each is kept when
    // SchoolNames::Refusal gives nothing for it.
    for (const QString& unlisted : loaded.schools.mid(loaded.listed)) {
        if (!SchoolNames::Refusal(unlisted)) m_unlisted.append(unlisted);
    }
    ShowUnlistedSchools();

    m_books->clear();
    auto* all = new QTreeWidgetItem(m_books, {AllSpells});
    all->setData(0, Qt::UserRole, QString());
    QTreeWidgetItem* current = all;
    for (const StoredSpellbook& book : loaded.books) {
        // The first four header fields fill the columns Spellbook, Level, Race and Class; the
        // first field is also the name the row keeps.
        auto* item = new QTreeWidgetItem(m_books, book.header.mid(0, 4));
        item->setData(0, Qt::UserRole, book.header.first());
        // The chosen spellbook is found case-blind. If it is gone, All Spells stays current and
        // the choice is cleared.
        if (!m_chosen.isEmpty() && CaseBlindCollation::Compare(book.header.first(), m_chosen) == 0)
            current = item;
    }
    m_books->setCurrentItem(current);
    if (current == all) m_chosen.clear();
}

void LibraryWindow::ShowFailure(const TW_Error& error) {
    m_notice->setText(QStringLiteral("The library cannot be read: ") + error.Description());
    m_notice->show();
    statusBar()->showMessage(QStringLiteral("The library cannot be read"));
    RowsShown();
}

// Sets the choice and selects its row, without the selection calling back here.
void LibraryWindow::ChooseSpellbook(const QString& name) {
    m_chosen = name;
    // Keeps the list in step when the choice comes from elsewhere.
    for (int i = 0; i < m_books->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_books->topLevelItem(i);
        const QString itemName = item->data(0, Qt::UserRole).toString();
        // Comparing emptiness pairs the empty name with the All Spells row only.
        if (itemName.isEmpty() == name.isEmpty() &&
            CaseBlindCollation::Compare(itemName, name) == 0) {
            if (m_books->currentItem() != item) {
                // Blocked so that moving the selection does not call ChooseSpellbook again.
                const QSignalBlocker quiet(m_books);
                m_books->setCurrentItem(item);
            }
            break;
        }
    }
    // While the library is read, the choice is shown once it is.
    if (m_state != LibraryState::Reading) ShowChoice();
}

void LibraryWindow::ShowChoice() {
    // A pending server query is cancelled, since the choice filters anew.
    m_typing.stop();
    if (m_chosen.isEmpty()) {
        // A spellbook's order means nothing here; the library's name order does.
        if (m_rows != TableRows::Library) {
            SpellFilter filter = CurrentFilter();
            // A text filter ranks its rows, so the column sort is set aside before the search.
            if (!filter.text.IsEmpty()) {
                FollowRanking(filter);
                // The spellbook stays until the library's spells are searched.
                if (!OnServer()) {
                    SearchText(TableRows::Library, m_all, filter);
                    return;
                }
                // The server searches them; until it answers, the rest filters here.
                filter.text = {};
                m_model->SetFilter(filter);
            }
            ShowRows(TableRows::Library, m_all);
        }
        ApplyFilter();
        return;
    }
    // A spellbook is read with its own number, so only the newest choice is shown.
    const quint64 asked = Ask();
    ++m_waiting;
    const QString name = m_chosen;
    m_loader->Run(
        LibraryLoader::Reader::Loading,
        [this, asked, name](LibraryReader& reader) -> std::function<void()> {
            auto book = std::make_shared<SpellSelection>(SpellSelection::Read(reader, name, {}));
            // Each spell's schools list is made on the reading side, as the read of the whole
            // library does.
            for (const TW_SpellRef& spell : book->spells) spell->Fetch_Spell_Schools_Collection();
            return [this, asked, book] {
                --m_waiting;
                if (asked == m_asked) ShowBook(*book);
            };
        },
        FailureHandler());
}

void LibraryWindow::ShowBook(const SpellSelection& book) {
    // Kept for export and for the header; it stays only while its rows are shown.
    m_book = book;
    m_bookHeader->setText(HeaderText(book));
    // The filter is set before the rows, so they come in filtered.
    m_model->SetFilter(CurrentFilter());
    ShowRows(TableRows::Spellbook, book.spells);
    ShowCounts();
    RowsShown();
}

void LibraryWindow::ShowRows(TableRows rows, const TW_SpellCollection& spells) {
    // The rows' kind, the kept spellbook and the controls that depend on them are set before the
    // model resets.
    MarkRows(rows);
    m_model->SetSpells(spells);
}

void LibraryWindow::ShowFound(TableRows rows, const TW_SpellCollection& spells,
                              const SpellFilter& filter, std::vector<int> found) {
    MarkRows(rows);
    m_model->SetFound(spells, filter, std::move(found));
}

void LibraryWindow::MarkRows(TableRows rows) {
    m_rows = rows;
    // Only spellbook rows keep a spellbook. Export Spellbook and the header follow whether one is
    // kept.
    if (rows != TableRows::Spellbook) m_book.reset();
    m_exportSpellbook->setEnabled(m_book.has_value());
    m_bookHeader->setVisible(m_book.has_value());
}

void LibraryWindow::RowsShown() {
    // Any command waiting for the whole library runs once the state is Ready, nothing is waited
    // for, and no typing is pending.
    emit rowsShown();
    if (m_waitingCommand != nullptr && m_state == LibraryState::Ready && m_waiting == 0 &&
        !m_typing.isActive()) {
        // Not within the answer being shown: the command may open dialogs.
        QMetaObject::invokeMethod(this, &LibraryWindow::RunWaitingCommand, Qt::QueuedConnection);
    }
}

// ---------------------------------------------------------------- Filtering

SpellFilter LibraryWindow::CurrentFilter() const {
    // Text-search mode puts the parsed words in the text part; otherwise the same words are part
    // of a name. Index 0 of a box is "Any", so it sets no level or school.
    SpellFilter filter;
    if (SearchesText()) {
        filter.text = TextQuery::Parse(m_filter->text());
    } else {
        filter.name = m_filter->text();
    }
    filter.caster = m_caster->text();
    if (m_level->currentIndex() > 0) filter.level = m_level->currentText();
    if (m_school->currentIndex() > 0) filter.schools = QStringList{m_school->currentText()};
    return filter;
}

void LibraryWindow::FilterChanged() {
    // The rows of a file come in while it is read and are filtered as they come.
    if (m_rows == TableRows::None) return;
    // A server is asked once the typing pauses, and once the library is read;
    // the spells at hand are filtered at once.
    if (OnServer() && m_rows != TableRows::Spellbook) {
        // While a server library is read, the timer is not started; ShowLoaded's ShowChoice
        // applies the filter then.
        if (m_state != LibraryState::Reading) m_typing.start();
    } else {
        ApplyFilter();
    }
}

void LibraryWindow::ApplyFilter() {
    const SpellFilter filter = CurrentFilter();
    FollowRanking(filter);
    // Filtered in the window for a file library, or for a spellbook already in hand; otherwise the
    // server is asked.
    const bool local = !OnServer() || m_book.has_value();
    if (local && !filter.text.IsEmpty()) {
        // A spellbook asked for is filtered as it comes.
        if (!m_chosen.isEmpty() && m_rows != TableRows::Spellbook) return;
        // Every spell's text is looked through: not on the window's thread.
        if (m_chosen.isEmpty() && m_rows != TableRows::Library) {
            SearchText(TableRows::Library, m_all, filter);
        } else {
            SearchText(m_rows, m_model->Spells(), filter);
        }
        return;
    }
    // Without text, the filter is applied in the model. On a server this is also done for an empty
    // filter, which needs no query.
    if (local || filter.IsEmpty()) {
        m_model->SetFilter(filter);
        // On a server the spells of a query stood in for the library's.
        if (m_rows == TableRows::Query) ShowRows(TableRows::Library, m_all);
        ShowCounts();
        RowsShown();
        return;
    }
    const quint64 asked = Ask();
    ++m_waiting;
    m_loader->Run(
        LibraryLoader::Reader::Query,
        [this, asked, filter](LibraryReader& reader) -> std::function<void()> {
            // The server has already filtered these spells; each one's schools list is made on the
            // reading side.
            auto found = std::make_shared<TW_SpellCollection>(reader.Spells(filter));
            for (const TW_SpellRef& spell : *found) spell->Fetch_Spell_Schools_Collection();
            return [this, asked, found] {
                --m_waiting;
                if (asked != m_asked) return;
                // The model's filter is emptied, since the server's answer already matches it.
                m_model->SetFilter({});
                ShowRows(TableRows::Query, *found);
                ShowCounts();
                RowsShown();
            };
        },
        FailureHandler());
}

bool LibraryWindow::SearchesText() const { return m_searchText->isChecked(); }

void LibraryWindow::TextSearchSwitched(bool on) {
    m_textSwitch->setChecked(on);
    m_filter->setPlaceholderText(on ? TextPlaceholder : NamePlaceholder);
    // The words typed are read anew, as a part of the name or as a search.
    if (!m_filter->text().isEmpty()) FilterChanged();
    ShowDetails();
}

void LibraryWindow::SearchText(TableRows rows, const TW_SpellCollection& spells,
                               const SpellFilter& filter) {
    // Each search has its own number; starting a new one makes a running one give up.
    const quint64 asked = Ask();
    ++m_waiting;
    // A copy: the spells shown grow while the library is read.
    auto searched = std::make_shared<const TW_SpellCollection>(spells);
    // Made after Ask, so it carries this search's number.
    std::function<void(const TW_Error&)> failed = FailureHandler();
    // The worker reads only the shared copy and the atomic m_newest; all window state is touched
    // in the answer, on the window's thread.
    m_searching->start([this, asked, rows, searched, filter, failed] {
        std::function<void()> answer;
        try {
            // A search that gave up hands back nothing, and its answer is dropped anyway, because
            // m_asked has moved on.
            auto found = std::make_shared<std::vector<int>>(
                LibrarySpellModel::Search(*searched, filter.text, m_newest, asked));
            answer = [this, asked, rows, searched, filter, found] {
                --m_waiting;
                if (asked != m_asked) return;
                // Parts read since are matched as they came; the read's end searches again.
                if (m_state == LibraryState::Reading && m_rows == rows &&
                    m_model->Total() != static_cast<int>(searched->size()))
                    return;
                ShowFound(rows, *searched, filter, std::move(*found));
                ShowCounts();
                RowsShown();
            };
        } catch (...) {
            // Any exception becomes an error handed to the failure handler, so m_waiting is
            // lowered there too.
            const TW_Error error =
                ProgramError(std::current_exception(), {.source = QStringLiteral("Library")});
            answer = [failed, error] { failed(error); };
        }
        // Never delivered once the window is gone: it waits for this thread.
        QMetaObject::invokeMethod(this, std::move(answer), Qt::QueuedConnection);
    });
}

// Worked example: with the table sorted by Level, descending, typing search words clears the
// indicator and the rows go best first. Clearing the words brings back Level, descending, unless
// the person chose a column meanwhile.
void LibraryWindow::FollowRanking(const SpellFilter& filter) {
    const bool ranking = !filter.text.IsEmpty();
    if (ranking == m_ranking) return;
    m_ranking = ranking;
    QHeaderView* columns = m_table->horizontalHeader();
    if (ranking) {
        m_sortBefore = columns->sortIndicatorSection();
        m_orderBefore = columns->sortIndicatorOrder();
        // Cleared only when a column was set; an indicator already at -1 is left alone.
        if (m_sortBefore >= 0) columns->setSortIndicator(-1, Qt::AscendingOrder);
    } else if (m_sortBefore >= 0 && columns->sortIndicatorSection() < 0) {
        columns->setSortIndicator(m_sortBefore, m_orderBefore);
    }
}

// Worked example: 12 rows shown out of 300 read "12 of 300 spells", or "12 of 300 spells match"
// for a text query.
void LibraryWindow::ShowCounts() {
    const int shown = m_model->rowCount();
    const int total = Total();
    const QString counted = CurrentFilter().text.IsEmpty()
                                ? QStringLiteral("%1 of %2 spells")
                                : QStringLiteral("%1 of %2 spells match");
    m_count->setText(counted.arg(shown).arg(total));
    ShowNotice();
}

int LibraryWindow::Total() const {
    // For library or spellbook rows, the model holds them all. A server query's rows are only its
    // matches, so the count comes from the whole library.
    return m_rows == TableRows::Library || m_rows == TableRows::Spellbook
               ? m_model->Total()
               : static_cast<int>(m_all.size());
}

void LibraryWindow::ShowNotice() {
    const int shown = m_model->rowCount();
    const int total = Total();
    QString notice;
    // Reading and failure come first. With no rows shown, the note says whether the filter, the
    // spellbook or the library left none.
    if (m_state == LibraryState::Reading) {
        notice = QStringLiteral("Reading the library...");
    } else if (m_state == LibraryState::Failed) {
        notice = QStringLiteral("The library cannot be read: ") + m_failure;
    } else if (shown == 0) {
        if (total > 0) {
            notice = QStringLiteral("No spells match the filter.");
        } else if (m_book) {
            notice = QStringLiteral("This spellbook lists no spell the library holds.");
        } else {
            notice = QStringLiteral("The library holds no spells.");
        }
    }
    // Added to any other note, and only when the library is Ready with a text query set.
    if (m_state == LibraryState::Ready && !m_textIndexed && !CurrentFilter().text.IsEmpty()) {
        if (!notice.isEmpty()) notice += u' ';
        notice += NotIndexed;
    }
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
}

void LibraryWindow::ShowDetails() {
    const QModelIndex current = m_table->currentIndex();
    if (!current.isValid() || current.row() >= m_model->rowCount()) {
        m_details->clear();
        return;
    }
    const TW_Spell& spell = *m_model->SpellAt(current.row());
    // Only a text query marks words; a name filter shows the details plain.
    const TextQuery query = SearchesText() ? TextQuery::Parse(m_filter->text()) : TextQuery();
    if (query.IsEmpty()) {
        m_details->setPlainText(DetailsText(spell));
        return;
    }
    QTextCharFormat marked;
    // Marks use the palette's highlight colours.
    marked.setBackground(m_details->palette().color(QPalette::Highlight));
    marked.setForeground(m_details->palette().color(QPalette::HighlightedText));
    WriteMarkedDetails(*m_details->document(), spell, query, marked);
}

// ---------------------------------------------------------------- Commands

TW_SpellCollection LibraryWindow::ChosenSpells() const {
    // With no rows selected, every shown spell is taken. A selection is put in row order, since
    // selectedRows keeps the order in which rows were selected.
    QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty()) return m_model->ShownSpells();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    TW_SpellCollection spells;
    spells.reserve(static_cast<std::size_t>(rows.size()));
    for (const QModelIndex& row : rows) spells.push_back(m_model->SpellAt(row.row()));
    return spells;
}

void LibraryWindow::RunOnWholeLibrary(Command command) {
    // Runs at once unless the library is being read, so a command also runs after a failed read.
    // While reading, it replaces any command already waiting.
    if (m_state != LibraryState::Reading) {
        (this->*command)();
        return;
    }
    m_waitingCommand = command;
    statusBar()->showMessage(QStringLiteral("Waiting for the whole library to be read..."));
}

void LibraryWindow::RunWaitingCommand() {
    // Checked again because the call was queued: a new read, search or keystroke may have come
    // between.
    if (m_waitingCommand == nullptr || m_state != LibraryState::Ready || m_waiting > 0 ||
        m_typing.isActive())
        return;
    (this->*std::exchange(m_waitingCommand, nullptr))();
}

WholeFile LibraryWindow::LibraryTarget() const {
    WholeFile target(QStringLiteral("Export"));
    target.Keep(m_settings.path, QStringLiteral("the library"));
    return target;
}

void LibraryWindow::ExportSpells() {
    m_commands->Run({.quietCancel = true}, [this] {
        SpellSelection selection;
        selection.spells = ChosenSpells();
        statusBar()->showMessage(
            LibraryExportCommand::Run(this, m_saveDialog, selection, LibraryTarget()));
    });
}

void LibraryWindow::ExportSpellbook() {
    // Does nothing unless a spellbook is shown.
    if (!m_book) return;
    m_commands->Run({.quietCancel = true}, [this] {
        statusBar()->showMessage(
            LibraryExportCommand::Run(this, m_saveDialog, *m_book, LibraryTarget()));
    });
}

void LibraryWindow::PrintCards() {
    m_commands->Run({.quietCancel = true},
                    [this] { PrintSpellCards(this, ChosenSpells(), LibraryTarget()); });
}

void LibraryWindow::ShowUnlistedSchools() {
    const qsizetype count = m_unlisted.size();
    // "1 school" or, for instance, "3 schools".
    const QString schools = count == 1 ? QStringLiteral("school") : QStringLiteral("schools");
    m_schoolsText->setText(QStringLiteral("The spells use %1 %2 the library's list lacks: %3")
                               .arg(count)
                               .arg(schools, ShownText::Shortened(m_unlisted.join(u", "))));
    m_schoolsButton->setText(
        QStringLiteral("Add %1 %2 to the library's list").arg(count).arg(schools));
    m_schoolsBar->setVisible(count > 0);
    m_addSchools->setEnabled(count > 0);
}

void LibraryWindow::AddUnlistedSchools() {
    if (m_unlisted.isEmpty()) return;
    // A copy of the list the command adds, held while the command runs.
    const QStringList schools = m_unlisted;
    const QString question =
        QStringLiteral("Add %1 %2 to the library's list of schools?\n\n%3")
            .arg(schools.size())
            .arg(schools.size() == 1 ? QStringLiteral("school") : QStringLiteral("schools"),
                 ShownText::Shortened(schools.join(u'\n')));
    if (!MessageBox::Ask(this, question)) return;
    const bool done = m_commands->Run({}, [this, &schools] {
        TW_Library library(m_settings);
        // A failed connection is thrown, so the command ends before any school is added.
        if (const auto& failure = library.ConnectionFailure()) throw *failure;
        // The message counts what AddSchools reports as added.
        const qsizetype added = library.AddSchools(schools).added.size();
        statusBar()->showMessage(
            QStringLiteral("Added %1 %2 to the library's list")
                .arg(added)
                .arg(added == 1 ? QStringLiteral("school") : QStringLiteral("schools")));
    });
    // The lists are read again only when the command went through, so the added schools leave the
    // bar.
    if (done) Refresh();
}

bool LibraryWindow::eventFilter(QObject* watched, QEvent* event) {
    // The viewport's new width changes how much spare width the name column gets.
    if (m_table != nullptr && watched == m_table->viewport() && event->type() == QEvent::Resize)
        GiveSpareWidthToName();
    // Escape in a filter box with text clears it, as search boxes do; only
    // then does it close the window.
    if (watched == m_filter && !m_filter->text().isEmpty() &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // The ShortcutOverride is accepted, so the Escape shortcut of Close does not take the key;
        // the key press that follows clears the box.
        event->accept();
        if (event->type() == QEvent::KeyPress) m_filter->clear();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void LibraryWindow::closeEvent(QCloseEvent* event) {
    // The layout is saved when the window closes.
    SaveState();
    event->accept();
}
