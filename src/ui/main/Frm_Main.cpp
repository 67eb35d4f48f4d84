// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/Frm_Main.h"

#include "exchange/CViewer.h"
#include "exchange/FileType.h"
#include "exchange/LoadedFile.h"
#include "exchange/RedrawSuspension.h"
#include "library/CheckedSpells.h"
#include "library/ImportCounts.h"
#include "library/TW_Library.h"
#include "model/TW_Error.h"
#include "model/TrimBlanks.h"
#include "model/WholeFile.h"
#include "ui/library/LibraryWindow.h"
#include "ui/main/ClientStretch.h"
#include "ui/main/LibraryMarks.h"
#include "ui/main/LibrarySession.h"
#include "ui/main/PrintCardsCommand.h"
#include "ui/main/ShownFilePipeline.h"
#include "ui/main/SpellDetailsPanel.h"
#include "ui/main/SpellbookPanel.h"
#include "ui/main/WorkStatusPanel.h"
#include "ui/toolkit/CommandRunner.h"
#include "ui/toolkit/FixedLook.h"
#include "ui/toolkit/ImageToolbar.h"
#include "ui/toolkit/MessageBox.h"
#include "ui/toolkit/MultiSelectListBox.h"
#include "ui/toolkit/PointerScope.h"
#include "ui/toolkit/ReportListModel.h"
#include "ui/toolkit/ReportListView.h"
#include "ui/toolkit/ScreenFollowing.h"
#include "ui/toolkit/ShownText.h"
#include "ui/toolkit/StatusBar.h"
#include "ui/toolkit/TextBox.h"
#include "ui/toolkit/Twips.h"
#include "ui/toolkit/WindowUpdateLock.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <ranges>

namespace {

const QString CaptionAtCreation = QStringLiteral(" Tomewright Viewer");

constexpr int ClientWidth = 7800;
constexpr int ClientHeightAtCreation = 7800;
// The stored window heights are outer heights of a window with a caption, a
// menu bar and a thin border; 660 twips of them are that frame. Here the
// window system draws the frame, so the client area gets the rest.
constexpr int FrameHeight = 660;
constexpr int HeightWithPanel = 8460;
constexpr int HeightWithoutPanel = 6720;
constexpr int SchoolsHeightWithPanel = 3885;
constexpr int SchoolsHeightWithoutPanel = 2085;
constexpr int ToolbarHeight = 360;
constexpr int StatusBarHeight = 375;
// The status bar's two panels at their least.
constexpr int LeastClientWidth = 1200 + 1440;

QString CaptionFor(const QString& path) {
    return QStringLiteral("Tomewright Viewer (") + path + u')';
}

// The one local file a drag carries; empty when it carries anything else.
QString DroppedFileIn(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls()) return {};
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile()) return {};
    return urls.constFirst().toLocalFile();
}

}  // namespace

// Resources of a static library are registered by name.
static void RegisterResources() { Q_INIT_RESOURCE(frm_main); }

Frm_Main::Frm_Main(LoadedFile& Shown_File, QWidget* parent)
    : QMainWindow(parent), m_shown(Shown_File) {
    RegisterResources();
    setObjectName(QStringLiteral("Frm_Main"));
    setWindowTitle(CaptionAtCreation);
    // A caption with the system menu, minimize, maximize and close: the window
    // opens at its stored size and may be made larger (the spell list and the
    // description take the room) or smaller (the client area scrolls).
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    // The stored layout was drawn for 8.25-point type of a narrow face; a
    // semi-condensed face keeps the captions within their labels.
    QFont type = font();
    type.setPointSizeF(8.25);
    type.setStretch(QFont::SemiCondensed);
    setFont(type);

    PointerScope::InstallScreenHook();
    BuildMenus();
    // The toolbar and the status bar hold the client area's top and bottom
    // edges whatever the window's size; between them the controls keep their
    // stored places, and scroll on a screen too small for them.
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("ClientFrame"));
    m_scroller = new QScrollArea(frame);
    m_scroller->setObjectName(QStringLiteral("ClientScroller"));
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setFocusPolicy(Qt::NoFocus);
    m_scroller->setWidgetResizable(true);
    m_client = new QWidget(m_scroller);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(frame);
    BuildToolbarAndList();
    BuildDetails();
    BuildStatusBar();
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(Toolbar1);
    column->addWidget(m_scroller, 1);
    column->addWidget(SB);
    StretchRules();
    m_scroller->setWidget(m_client);
    SetClientHeight(ClientHeightAtCreation);
    // Drawn for a light grey face: the whole palette is fixed, menus included,
    // so that a dark desktop cannot put light text on it.
    FixedLook::Apply(*this);

    m_commands = std::make_unique<CommandRunner>(*this, SB);
    m_workStatus = std::make_unique<WorkStatusPanel>(*this, *SB);
    m_library = std::make_unique<LibrarySession>(*this, *m_commands);
    m_marks = std::make_unique<LibraryMarks>(*this, m_LV_Spells->Model());
    m_files = std::make_unique<ShownFilePipeline>(
        m_shown, *m_LV_Spells, *SB, *m_commands,
        [this](FileKind kind, const QString& CaptionPath) { ShowReadFile(kind, CaptionPath); },
        [this] { return MayLeaveSpell(); });

    // Files dropped anywhere on the window open as with File, Open; the text
    // boxes would otherwise take them as text.
    setAcceptDrops(true);
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    m_details->TabOrder().constFirst()->setFocus();
}

Frm_Main::~Frm_Main() = default;

void Frm_Main::BuildMenus() {
    struct Menu {
        QMenu* Frm_Main::*member;
        const char* name;
        const char* caption;
        bool inBar;  // the spell list's context menu is never in the bar
    };
    // clang-format off
    static const Menu Menus[] = {
        {&Frm_Main::Menu_File,      "Menu_File",      "&File",              true},
        {&Frm_Main::Menu_Spellbook, "Menu_Spellbook", "&Spellbook Options", true},
        {&Frm_Main::Menu_Help,      "Menu_Help",      "&About",             true},
        {&Frm_Main::Menu_PopUp,     "Menu_PopUp",     "Menu_PopUp",         false},
    };
    // clang-format on
    using F = Frm_Main;
    enum class Kind { Command, Check, Separator };
    struct Item {
        QMenu* Frm_Main::*menu;
        QAction* Frm_Main::*member;
        const char* name;
        Kind kind;
        const char* caption;
        void (Frm_Main::*click)();
    };
    // In menu order. A check item toggles its own mark on a click; the mark is
    // the option's only storage, and every option starts checked.
    // clang-format off
    static const Item Items[] = {
        {&F::Menu_File,      &F::Menu_File_Open,                 "Menu_File_Open",                 Kind::Command,   "&Open",                               &F::Menu_File_Open_Click},
        {&F::Menu_File,      &F::Menu_File_Print_Cards,          "Menu_File_Print_Cards",          Kind::Command,   "Print Spell &Cards...",               &F::Menu_File_Print_Cards_Click},
        {&F::Menu_File,      &F::Menu_File_Browse_Library,       "Menu_File_Browse_Library",       Kind::Command,   "Browse &Library...",                  &F::Menu_File_Browse_Library_Click},
        {&F::Menu_File,      &F::File_Menu_Divider1,             "File_Menu_Divider1",             Kind::Separator, "",                                    nullptr},
        {&F::Menu_File,      &F::Menu_File_Exit,                 "Menu_File_Exit",                 Kind::Command,   "&Exit",                               &F::Menu_File_Exit_Click},
        {&F::Menu_Spellbook, &F::Menu_Spellbook_Replace,         "Menu_Spellbook_Replace",         Kind::Check,     "&Replace Existing Spellbook List",    nullptr},
        {&F::Menu_Spellbook, &F::Menu_Spellbook_Replace_Details, "Menu_Spellbook_Replace_Details", Kind::Check,     "Replace Existing Spellbook &Details", nullptr},
        {&F::Menu_Spellbook, &F::Divider_Options_1,              "Divider_Options_1",              Kind::Separator, "",                                    nullptr},
        {&F::Menu_Spellbook, &F::Menu_Spellbook_Overwrite,       "Menu_Spellbook_Overwrite",       Kind::Check,     "&Overwrite Existing Spell Details",   nullptr},
        {&F::Menu_Help,      &F::Menu_Help_About,                "Menu_Help_About",                Kind::Command,   "&About",                              &F::Menu_Help_About_Click},
        {&F::Menu_PopUp,     &F::PopUp_Check,                    "PopUp_Check",                    Kind::Command,   "&Check All Spells",                   &F::PopUp_Check_Click},
        {&F::Menu_PopUp,     &F::PopUp_Divide_1,                 "PopUp_Divide_1",                 Kind::Separator, "",                                    nullptr},
        {&F::Menu_PopUp,     &F::PopUp_UnCheck,                  "PopUp_UnCheck",                  Kind::Command,   "&Uncheck All Spells",                 &F::PopUp_UnCheck_Click},
    };
    // clang-format on

    for (const Menu& m : Menus) {
        const QString caption = QString::fromLatin1(m.caption);
        QMenu* menu = m.inBar ? menuBar()->addMenu(caption) : new QMenu(caption, this);
        menu->setObjectName(QString::fromLatin1(m.name));
        this->*m.member = menu;
    }
    for (const Item& i : Items) {
        QMenu* menu = this->*i.menu;
        // A separator is a line and nothing else: some styles draw its text beside it.
        QAction* item = i.kind == Kind::Separator ? menu->addSeparator()
                                                  : menu->addAction(QString::fromLatin1(i.caption));
        item->setObjectName(QString::fromLatin1(i.name));
        if (i.kind == Kind::Check) {
            item->setCheckable(true);
            item->setChecked(true);
        }
        if (i.click != nullptr) connect(item, &QAction::triggered, this, i.click);
        this->*i.member = item;
    }
}

void Frm_Main::BuildToolbarAndList() {
    Toolbar1 = new ImageToolbar(centralWidget());
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setAccessibleName(QStringLiteral("Toolbar"));
    Toolbar1->setFixedHeight(TwipsToPixels(ToolbarHeight));
    Toolbar1->AddButton({QStringLiteral("Save "), QStringLiteral("Save"),
                         QStringLiteral("Update Spell For Import")},
                        QIcon(QStringLiteral(":/tw-viewer/toolbar/save.svg")));
    Toolbar1->AddButton({QStringLiteral("Import"), QStringLiteral("Import"),
                         QStringLiteral("Import Checked Spells")},
                        QIcon(QStringLiteral(":/tw-viewer/toolbar/import.svg")));
    connect(Toolbar1, &ImageToolbar::ButtonClick, this, &Frm_Main::Toolbar1_ButtonClick);

    m_LV_Spells = new ReportListView(m_client);
    m_LV_Spells->setObjectName(QStringLiteral("LV_Spells"));
    m_LV_Spells->setAccessibleName(QStringLiteral("Spells"));
    m_LV_Spells->setGeometry(TwipsRect(120, 480, 7575, 1575));
    m_LV_Spells->SetColumns(
        {QStringLiteral("Spell Name"), QStringLiteral("Level"), QStringLiteral("Caster")},
        {TwipsToPixels(3800), TwipsToPixels(700), TwipsToPixels(2750)});
    connect(m_LV_Spells, &ReportListView::ColumnClick, this, &Frm_Main::LV_Spells_ColumnClick);
    connect(m_LV_Spells, &ReportListView::ItemClick, this, &Frm_Main::LV_Spells_ItemClick);
    connect(m_LV_Spells, &ReportListView::MouseDown, this, &Frm_Main::LV_Spells_MouseDown);
    connect(m_LV_Spells, &ReportListView::ContextMenuKey, this, [this](const QPoint& position) {
        Menu_PopUp->popup(m_LV_Spells->viewport()->mapToGlobal(position));
    });
}

void Frm_Main::BuildDetails() {
    m_details = std::make_unique<SpellDetailsPanel>(*m_client, SchoolsHeightWithPanel);
    fra_Spellbook = new SpellbookPanel(m_client);
    fra_Spellbook->setGeometry(TwipsRect(120, 5640, 5535, 1695));
}

void Frm_Main::BuildStatusBar() {
    SB = new StatusBar(centralWidget());
    SB->setObjectName(QStringLiteral("SB"));
    SB->setFixedHeight(TwipsToPixels(StatusBarHeight));
    SB->setAccessibleName(QStringLiteral("Status bar"));
    QFont bold = font();
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    SB->setFont(bold);
    SB->AddPanel(TwipsToPixels(1200), TwipsToPixels(1200), QStringLiteral("Position"));
    SB->AddPanel(0, TwipsToPixels(1440), QStringLiteral("Status"));

    // Keyboard order: the details panel, the list, the schools, the spellbook boxes.
    QList<QWidget*> order = m_details->TabOrder();
    order << m_LV_Spells << &m_details->Schools() << fra_Spellbook->TabOrder()[0];
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    Toolbar1->setFocusPolicy(Qt::NoFocus);
    SB->setFocusPolicy(Qt::NoFocus);
}

void Frm_Main::StretchRules() {
    using A = ClientStretch::Across;
    using D = ClientStretch::Down;
    struct Rule {
        const char* name;
        A across;
        D down;
    };
    // The list and the description take the room; the right-hand column moves
    // with the description's right edge, the spellbook panel with its bottom.
    // Any other control keeps its place between the list and the description.
    // clang-format off
    static const Rule Rules[] = {
        {"LV_Spells",      A::Widens, D::List},
        {"Label8",         A::Moves,  D::Details},
        {"cbo_Components", A::Moves,  D::Details},
        {"Label6",         A::Moves,  D::Details},
        {"txt_CT",         A::Moves,  D::Details},
        {"cbo_CT",         A::Moves,  D::Details},
        {"Label7",         A::Moves,  D::Details},
        {"txt_ST",         A::Moves,  D::Details},
        {"txt_Desc",       A::Widens, D::Description},
        {"lst_Schools",    A::Moves,  D::Description},
        {"fra_Spellbook",  A::Stays,  D::Below},
    };
    // clang-format on
    m_stretch = std::make_unique<ClientStretch>(TwipsToPixels(ToolbarHeight));
    for (QWidget* control : m_client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        A across = A::Stays;
        D down = D::Details;
        for (const Rule& rule : Rules) {
            if (control->objectName() == QLatin1StringView(rule.name)) {
                across = rule.across;
                down = rule.down;
            }
        }
        m_stretch->Add(*control, across, down);
    }
}

void Frm_Main::StretchClient() {
    m_stretch->Apply(m_client->size());
    // The list's extra width goes to the spells' names.
    const int extra = m_stretch->Extra(m_client->size()).width();
    if (extra == m_nameColumnExtra) return;
    QHeaderView* header = m_LV_Spells->horizontalHeader();
    header->resizeSection(0, std::max(1, header->sectionSize(0) + extra - m_nameColumnExtra));
    m_nameColumnExtra = extra;
}

// ---------------------------------------------------------------- Public API

void Frm_Main::Load(const QString& CommandFile) {
    if (m_loaded) return;
    m_loaded = true;
    Form_Load(CommandFile);
}

void Frm_Main::Show() {
    Load(QString());
    show();
    raise();
    activateWindow();
}

void Frm_Main::ShowThenLoad(const QString& CommandFile) {
    show();
    raise();
    activateWindow();
    Load(CommandFile);
}

int Frm_Main::Height() const { return m_clientTwips + FrameHeight; }

void Frm_Main::SetHeight(int twips) { SetClientHeight(twips - FrameHeight); }

void Frm_Main::SetClientHeight(int twips) {
    m_clientTwips = twips;
    m_storedChanged = true;
    // The controls between the toolbar and the status bar, at their stored size.
    const QSize stored(
        TwipsToPixels(ClientWidth),
        TwipsToPixels(twips) - TwipsToPixels(ToolbarHeight) - TwipsToPixels(StatusBarHeight));
    m_stretch->SetStoredSize(stored);
    m_client->setMinimumSize(stored);
    m_client->resize(m_client->size().expandedTo(stored));
    FitToScreen();
    StretchClient();
}

void Frm_Main::FitToScreen() {
    FitSize();
    ScreenFollowing::KeepOnScreen(*this);
}

void Frm_Main::FitSize() {
    // A desktop that shows menus in its own bar gives the window none to hold.
    const int menus = menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
    const QSize whole(TwipsToPixels(ClientWidth), menus + TwipsToPixels(m_clientTwips));
    const QScreen* shownOn = screen();
    const QRect available = shownOn != nullptr ? shownOn->availableGeometry() : QRect();
    // The window system's frame is known once the window is shown; it must fit too.
    const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    const QSize room = available.size().shrunkBy(frame);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroller);
    // The bars, both panels of the status bar and a little of the controls.
    QSize least(TwipsToPixels(LeastClientWidth) + bar,
                menus + TwipsToPixels(ToolbarHeight + StatusBarHeight) + 3 * bar);
    QSize fit = whole;
    if (!room.isEmpty()) {
        // A scroll bar along one edge takes room from the other: settle both.
        bool tall = false;
        bool wide = false;
        for (int pass = 0; pass < 2; ++pass) {
            tall = whole.height() + (wide ? bar : 0) > room.height();
            wide = whole.width() + (tall ? bar : 0) > room.width();
        }
        fit = QSize(whole.width() + (tall ? bar : 0), whole.height() + (wide ? bar : 0))
                  .boundedTo(room);
        least = least.boundedTo(room);
    }
    // Never larger than the screen's free area, also where a window system
    // rounds the size it gives up by a pixel.
    setMinimumSize(least);
    setMaximumSize(room.isEmpty() ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : room);
    // A size given here is followed as the stored height and the screen
    // change; a size the person gave (or the window system) is kept as far as
    // the screen holds it, and a new stored height only makes it larger. A
    // scaled window system may round the size it was given by a pixel.
    const QSize off = size() - m_givenSize;
    const bool ours = std::abs(off.width()) <= 1 && std::abs(off.height()) <= 1;
    QSize given = fit;
    if (isVisible() && !ours) {
        given = m_storedChanged ? size().expandedTo(fit) : size();
        if (!room.isEmpty()) given = given.boundedTo(room);
    }
    m_storedChanged = false;
    m_givenSize = given.expandedTo(least);
    if (size() != m_givenSize) resize(m_givenSize);
}

ReportListView& Frm_Main::LV_Spells() { return *m_LV_Spells; }

QString Frm_Main::cbo_Components_Text() const { return m_details->cbo_Components_Text(); }
QString Frm_Main::txt_Duration_Text() const { return m_details->txt_Duration_Text(); }
QString Frm_Main::txt_Range_Text() const { return m_details->txt_Range_Text(); }
QString Frm_Main::txt_CT_Text() const { return m_details->txt_CT_Text(); }
QString Frm_Main::cbo_CT_Text() const { return m_details->cbo_CT_Text(); }
QString Frm_Main::txt_AOE_Text() const { return m_details->txt_AOE_Text(); }
QString Frm_Main::txt_ST_Text() const { return m_details->txt_ST_Text(); }
QString Frm_Main::txt_Desc_Text() const { return m_details->txt_Desc_Text(); }
int Frm_Main::lst_Schools_ListCount() const { return m_details->Schools().ListCount(); }
QString Frm_Main::lst_Schools_List(int index) const { return m_details->Schools().List(index); }
bool Frm_Main::lst_Schools_Selected(int index) const {
    return m_details->Schools().Selected(index);
}

TW_Library* Frm_Main::SpellLibrary() const { return m_library->Get(); }

const CViewer* Frm_Main::SpellViewer() const { return m_files->Reader(); }

// ---------------------------------------------------------------- Details panel

void Frm_Main::Refresh_Lst_CastingTimeTypes() { m_details->FillCastingTimeUnits(); }

void Frm_Main::Refresh_Lst_Components() { m_details->FillComponents(); }

void Frm_Main::Refresh_Lst_Schools() {
    // Drawn once at the end, and drawn again also when the library fails.
    WindowUpdateLock suspended(m_details->Schools());
    m_details->FillSchools([this] { return m_library->Library().Fetch_Schools_List(); });
}

void Frm_Main::Clear_Spell_Details() { m_details->Clear(); }

void Frm_Main::Display_Spell_Details() {
    m_commands->Run({.clearsStatus = true}, [this] {
        const int selected = m_LV_Spells->SelectedIndex();
        if (selected == 0) {
            // No row to show (an empty list): an empty panel, not a failure.
            m_shownRow = QPersistentModelIndex();
            m_shownName.clear();
            Clear_Spell_Details();
            SB->SetPanelText(1, QString());
            SB->SetPanelText(2, QString());
            return;
        }
        const QString name = TrimBlanks(m_LV_Spells->Text(selected));

        // Rows and records meet by the trimmed name on both sides, so a row
        // whose name has blanks around it still finds its spell.
        TW_SpellRef spell;
        for (const TW_SpellRef& candidate : m_shown.spells) {
            if (TrimBlanks(candidate->Fetch_Spell_Name()) == name) {
                spell = candidate;
                break;
            }
        }
        if (!spell) return;

        m_shownRow = QPersistentModelIndex(m_LV_Spells->Model().index(selected - 1, 0));
        m_shownName = name;
        m_details->ShowSpell(*spell);

        QString status = QStringLiteral("Displaying details for ") + ShownText::Shortened(name);
        if (spell->WasUpdated()) status += QStringLiteral(" - UPDATED");
        SB->SetPanelText(2, status);
        ShowPosition();
    });
}

bool Frm_Main::HoldsEdits() const { return m_details->IsEdited() && !m_shownName.isEmpty(); }

bool Frm_Main::MayLeaveSpell() {
    if (!HoldsEdits()) return true;
    const QString question = QStringLiteral("Save the changes to the spell \"%1\"?")
                                 .arg(ShownText::Shortened(m_shownName));
    const ModalAnswers::SaveAnswer answer = MessageBox::AskToSave(this, question);
    // A client's read while the question was up has replaced the spell and
    // its changes already: the person stays with what the client showed.
    if (!HoldsEdits()) return false;
    switch (answer) {
        case ModalAnswers::SaveAnswer::Save:
            // Save says itself why it cannot: the spell then stays shown.
            return m_commands->Run({.clearsStatus = true}, [this] { SaveSpell(); });
        case ModalAnswers::SaveAnswer::Discard:
            m_details->ForgetEdits();
            return true;
        case ModalAnswers::SaveAnswer::Cancel:
            break;
    }
    return false;
}

void Frm_Main::ShowPosition() {
    const int selected = m_LV_Spells->SelectedIndex();
    SB->SetPanelText(1, selected == 0
                            ? QString()
                            : QStringLiteral("%1 of %2").arg(selected).arg(m_LV_Spells->Count()));
}

// ---------------------------------------------------------------- Spellbook panel

void Frm_Main::Show_Spellbook_Panel() {
    SetHeight(HeightWithPanel);
    m_stretch->SetStoredHeight(m_details->Schools(), TwipsToPixels(SchoolsHeightWithPanel));
    StretchClient();
    Menu_Spellbook->menuAction()->setVisible(true);
    fra_Spellbook->setVisible(true);
    for (int field = 0; field < SpellbookPanel::Fields; ++field) {
        fra_Spellbook->Box(field)->SetText(TrimBlanks(m_shown.header.Field(field)));
    }
}

void Frm_Main::Hide_Spellbook_Panel() {
    SetHeight(HeightWithoutPanel);
    m_stretch->SetStoredHeight(m_details->Schools(), TwipsToPixels(SchoolsHeightWithoutPanel));
    StretchClient();
    Menu_Spellbook->menuAction()->setVisible(false);
    fra_Spellbook->setVisible(false);
}

void Frm_Main::Read_Spellbook_Panel() {
    for (int field = 0; field < SpellbookPanel::Fields; ++field) {
        m_shown.header.Field(field) = TrimBlanks(fra_Spellbook->Box(field)->Text());
    }
}

// ---------------------------------------------------------------- Commands

void Frm_Main::Form_Load(const QString& CommandFile) {
    // The pick lists do not depend on the library: a viewer without one still
    // shows and corrects spells.
    if (m_library->Open()) m_commands->Run({}, [this] { Refresh_Lst_Schools(); });
    Refresh_Lst_CastingTimeTypes();
    Refresh_Lst_Components();
    m_files->OpenAtLoad(CommandFile);
}

void Frm_Main::ShowReadFile(FileKind kind, const QString& CaptionPath) {
    // The person was asked before a file they chose was read; a client's read
    // waits for no one, and what it replaced is said.
    const QString discarded = HoldsEdits() ? m_shownName : QString();
    File_Type = kind;
    if (kind == SpellbookFile) {
        Show_Spellbook_Panel();
    } else {
        Hide_Spellbook_Panel();
    }
    SB->SetPanelText(2, QString());
    setWindowTitle(CaptionFor(CaptionPath));
    m_marks->Refresh(m_library->Usable(), m_shown.spells);
    Display_Spell_Details();
    if (!discarded.isEmpty()) {
        m_details->ForgetEdits();
        SB->SetPanelText(2, QStringLiteral("Unsaved changes to ") +
                                ShownText::Shortened(discarded) +
                                QStringLiteral(" were discarded"));
    }
}

void Frm_Main::ReadForClient(FileKind kind, const QString& FileLocation) {
    m_files->ReadForClient(kind, FileLocation);
}

void Frm_Main::OpenCommandFileForClient(const QString& CommandFile) {
    m_files->OpenForClient(CommandFile);
}

void Frm_Main::Menu_File_Open_Click() {
    m_commands->Run({.clearsStatus = true, .quietCancel = true},
                    [this] { m_files->OpenChosen(CD, *this); });
}

void Frm_Main::Menu_File_Print_Cards_Click() {
    m_commands->Run({.clearsStatus = true, .quietCancel = true}, [this] {
        WholeFile target(QStringLiteral("PrintCards"));
        target.Keep(CD.FileName(), QStringLiteral("the file being read"));
        PrintCardsCommand::Run(this, m_printDialog, m_shown.spells, *m_LV_Spells, target, *SB);
    });
}

void Frm_Main::Menu_File_Browse_Library_Click() {
    m_commands->Run({}, [this] { LibraryWindow::ShowFor(*this); });
}

void Frm_Main::LV_Spells_ColumnClick(int ColumnHeader) {
    m_commands->Run({}, [this, ColumnHeader] {
        const PointerScope busy = PointerScope::Busy(*this);
        const Qt::SortOrder order = Sort_Descending ? Qt::AscendingOrder : Qt::DescendingOrder;
        Sort_Descending = !Sort_Descending;
        m_LV_Spells->SetSortKey(ColumnHeader - 1);
        m_LV_Spells->SetSortOrder(order);
        m_LV_Spells->SetSorted(true);
        // An empty list has no position to show, which is no failure.
        ShowPosition();
    });
}

void Frm_Main::LV_Spells_ItemClick(int Item) {
    if (HoldsEdits() && m_shownRow.isValid()) {
        const int shown = m_shownRow.row() + 1;
        // The changed spell itself: its changes stay in the panel.
        if (Item == shown) return;
        // The question is asked with the changed spell's row chosen, which
        // Save finds its spell by, and the person stays there unless they go on.
        m_LV_Spells->SetSelectedIndex(shown);
        if (!MayLeaveSpell()) return;
        m_LV_Spells->SetSelectedIndex(Item);
    }
    Display_Spell_Details();
}

void Frm_Main::LV_Spells_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers /*Shift*/,
                                   const QPoint& position) {
    if (Button != Qt::RightButton) return;
    Menu_PopUp->popup(m_LV_Spells->viewport()->mapToGlobal(position));
}

void Frm_Main::PopUp_Check_Click() { SetAllChecks(true); }

void Frm_Main::PopUp_UnCheck_Click() { SetAllChecks(false); }

void Frm_Main::SetAllChecks(bool checked) {
    m_commands->Run({}, [this, checked] {
        RedrawSuspension suspended(*m_LV_Spells);
        const int n = m_LV_Spells->Count();
        for (int i = 1; i <= n; ++i) m_LV_Spells->SetChecked(i, checked);
    });
}

void Frm_Main::Menu_File_Exit_Click() {
    if (!MayLeaveSpell()) return;
    m_shown = LoadedFile();
    close();
}

void Frm_Main::Menu_Help_About_Click() {
    m_commands->Run({}, [this] {
        const PointerScope busy = PointerScope::Busy(*this);
        emit aboutRequested();
    });
}

void Frm_Main::Toolbar1_ButtonClick(const ToolbarButton& Button) {
    struct Command {
        const char* tag;
        void (Frm_Main::*run)();
    };
    // The buttons are told apart by their tag alone; any other tag does nothing.
    static constexpr Command Commands[] = {
        {.tag = "Save", .run = &Frm_Main::SaveSpell},
        {.tag = "Import", .run = &Frm_Main::ImportShownFile},
    };
    m_commands->Run({.clearsStatus = true}, [this, &Button] {
        const QString tag = TrimBlanks(Button.Tag);
        for (const Command& command : Commands) {
            if (tag == QLatin1StringView(command.tag)) (this->*command.run)();
        }
    });
}

void Frm_Main::SaveSpell() {
    m_library->Library();  // without a library no school can be chosen: say why
    if (m_details->Schools().SelCount() == 0) {
        throw TW_Error(TW_Error::ObjectError, QString(),
                       QStringLiteral("You must select at least one School"));
    }
    const PointerScope busy = PointerScope::Busy(*this);
    // The row marks' thread may be reading the records: the saved ones are
    // changed as copies, which the next marks read.
    const QString name = TrimBlanks(m_LV_Spells->SelectedItemText());
    for (TW_SpellRef& spell : m_shown.spells) {
        if (TrimBlanks(spell->Fetch_Spell_Name()) == name)
            spell = std::make_shared<TW_Spell>(*spell);
    }
    m_library->Library().SaveItem(*this, m_shown.spells);
    m_details->ForgetEdits();
    m_marks->Refresh(m_library->Usable(), m_shown.spells);
    SB->SetPanelText(2, ShownText::Shortened(m_LV_Spells->SelectedItemText()) +
                            QStringLiteral(" has been updated for Import"));
}

void Frm_Main::ImportShownFile() {
    if (m_LV_Spells->Count() == 0) return;
    // What is imported is the spells as saved: changes still in the panel
    // are saved, or given up and shown as stored, or the import waits.
    if (HoldsEdits()) {
        if (!MayLeaveSpell()) return;
        Display_Spell_Details();
    }
    if (File_Type == SpellFile) {
        TW_SpellCollection spells = CheckedSpells(m_shown.spells, *m_LV_Spells);
        // Asked before the import connects for writing, so no answer awaited
        // here ever keeps a shared library locked.
        TW_SpellCollection differing;
        {
            const PointerScope busy = PointerScope::Busy();
            differing = m_library->Differing(spells);
        }
        const auto answer = differing.empty() ? ModalAnswers::ReplaceAnswer::Replace
                                              : AskToReplace(differing.size());
        if (answer == ModalAnswers::ReplaceAnswer::Cancel) return;
        const bool leave = answer == ModalAnswers::ReplaceAnswer::Leave;
        if (leave) {
            std::erase_if(spells, [&differing](const TW_SpellRef& spell) {
                return std::ranges::find(differing, spell) != differing.end();
            });
        }
        const PointerScope busy = PointerScope::Busy();
        SB->SetPanelText(2, QStringLiteral("Importing Checked Spells..."));
        SB->repaint();
        ImportCounts counts = m_library->Library().ImportSpells(spells);
        if (differing.empty()) {
            SB->SetPanelText(2, QStringLiteral("Checked Spells Imported"));
        } else {
            if (leave) counts.leftAlone += int(differing.size());
            SB->SetPanelText(2, QStringLiteral("Checked Spells Imported: %1 added, %2 replaced, "
                                               "%3 left alone")
                                    .arg(counts.added)
                                    .arg(counts.overwritten)
                                    .arg(counts.leftAlone));
        }
    } else if (File_Type == SpellbookFile) {
        const PointerScope busy = PointerScope::Busy();
        SB->SetPanelText(2, QStringLiteral("Importing Spellbook..."));
        SB->repaint();
        Read_Spellbook_Panel();
        m_library->Library().ImportSpellbook(
            m_shown.header, CheckedSpells(m_shown.spells, *m_LV_Spells),
            Menu_Spellbook_Replace->isChecked(), Menu_Spellbook_Replace_Details->isChecked(),
            Menu_Spellbook_Overwrite->isChecked());
        SB->SetPanelText(2, QStringLiteral("Spellbook Imported"));
    }
    m_marks->Refresh(m_library->Usable(), m_shown.spells, /*stored=*/true);
    LibraryWindow::RefreshFor(*this);
}

ModalAnswers::ReplaceAnswer Frm_Main::AskToReplace(std::size_t differing) {
    const QString question =
        differing == 1
            ? QStringLiteral("1 checked spell would replace a stored spell that differs.")
            : QStringLiteral("%1 checked spells would replace stored spells that differ.")
                  .arg(differing);
    const PointerScope normal = PointerScope::Normal(*this);
    return MessageBox::AskToReplace(
        this, question + QStringLiteral("\n\nReplace, leave as stored, or cancel the import?"));
}

// ---------------------------------------------------------------- Window events

void Frm_Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    ScreenFollowing::Shown(*this, [this] { FitToScreen(); });
}

void Frm_Main::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // An X11 window manager tells the frame's size when it has framed the
    // window, which moves it; where the person then moves it is theirs.
    if (isVisible()) FitSize();
}

void Frm_Main::closeEvent(QCloseEvent* event) {
    if (!MayLeaveSpell()) {
        event->ignore();
        return;
    }
    event->accept();
    emit unloaded();
}

bool Frm_Main::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildPolished:
            // Menus made when asked for (a text box's edit menu) look like the window.
            if (auto* menu = qobject_cast<QMenu*>(static_cast<QChildEvent*>(event)->child())) {
                FixedLook::Follow(*menu, this);
            }
            break;
        case QEvent::Resize:
            if (watched == m_client) StretchClient();
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (HandleFileDrop(event)) return true;
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool Frm_Main::HandleFileDrop(QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = DroppedFileIn(drop->mimeData());
    if (path.isEmpty()) return false;
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() == QEvent::Drop) m_files->OpenDropped(path);
    return true;
}
