#include "ui/main/Frm_Main.h"

#include "exchange/CViewer.h"
#include "exchange/FileType.h"
#include "exchange/LoadedFile.h"
#include "exchange/RedrawSuspension.h"
#include "library/CheckedSpells.h"
#include "library/TW_Library.h"
#include "library/engine/LibraryFile.h"
#include "library/engine/ServerAddress.h"
#include "model/ErrorConversion.h"
#include "model/TW_Error.h"
#include "model/TrimBlanks.h"
#include "ui/main/CastingTimeUnit.h"
#include "ui/main/PrintCardsCommand.h"
#include "ui/main/SpellbookPanel.h"
#include "ui/toolkit/BusyPointer.h"
#include "ui/toolkit/ChooseOnlyComboBox.h"
#include "ui/toolkit/ImageToolbar.h"
#include "ui/toolkit/MessageBox.h"
#include "ui/toolkit/MultiSelectListBox.h"
#include "ui/toolkit/Pointers.h"
#include "ui/toolkit/ReportListView.h"
#include "ui/toolkit/RichTextBox.h"
#include "ui/toolkit/ShownText.h"
#include "ui/toolkit/StatusBar.h"
#include "ui/toolkit/TextBox.h"
#include "ui/toolkit/Twips.h"
#include "ui/toolkit/WindowUpdateLock.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

namespace {

const QString CaptionAtCreation = QStringLiteral(" Tomewright Viewer");
const QString OpenFilter = QStringLiteral("Tomewright Files (*.spel;*.sbok)|*.spel;*.sbok");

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
constexpr int StatusBarHeight = 375;
// Details-panel text boxes bound typing to these lengths.
constexpr int TextLimit = 45;
constexpr int CastingTimeLimit = 5;

QString captionFor(const QString& path) {
    return QStringLiteral("Tomewright Viewer (") + path + u')';
}

// The one local file a drag carries; empty when it carries anything else.
QString droppedFileIn(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls()) return {};
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile()) return {};
    return urls.constFirst().toLocalFile();
}

// What a path that names no kind of file is told, from whichever entry it came.
QString UnknownKind(const QString& path) {
    return QStringLiteral(
               "\"%1\" was not opened: TW Viewer opens spell files (.spel) and spellbook "
               "files (.sbok).")
        .arg(path);
}

// A question or message is never asked under the busy pointer; the pointers
// the command had come back when it is answered.
class NormalPointers {
public:
    explicit NormalPointers(QWidget& window)
        : m_window(window), m_screen(Pointers::Screen()), m_own(Pointers::Window(window)) {
        Pointers::SetScreen(MousePointer::Default);
        Pointers::SetWindow(m_window, MousePointer::Default);
    }
    ~NormalPointers() {
        Pointers::SetScreen(m_screen);
        Pointers::SetWindow(m_window, m_own);
    }
    NormalPointers(const NormalPointers&) = delete;
    NormalPointers& operator=(const NormalPointers&) = delete;

private:
    QWidget& m_window;
    MousePointer::Shape m_screen;
    MousePointer::Shape m_own;
};

}  // namespace

// Resources of a static library are registered by name.
static void registerResources() { Q_INIT_RESOURCE(frm_main); }

Frm_Main::Frm_Main(LoadedFile& Shown_File, QWidget* parent)
    : QMainWindow(parent), m_shown(Shown_File) {
    registerResources();
    setObjectName(QStringLiteral("Frm_Main"));
    setWindowTitle(CaptionAtCreation);
    // A fixed single border: a caption with the system menu, minimize and close.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);
    setAutoFillBackground(true);
    // The stored layout was drawn for 8.25-point type of a narrow face; a
    // semi-condensed face keeps the captions within their labels.
    QFont type = font();
    type.setPointSizeF(8.25);
    type.setStretch(QFont::SemiCondensed);
    setFont(type);

    Pointers::InstallScreenHook();
    buildMenus();
    buildClientArea();
    setClientHeight(ClientHeightAtCreation);

    // Files dropped anywhere on the window open as with File, Open; the text
    // boxes would otherwise take them as text.
    setAcceptDrops(true);
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    txt_Duration->setFocus();
}

Frm_Main::~Frm_Main() = default;

void Frm_Main::buildMenus() {
    struct Menu {
        QMenu* Frm_Main::*member;
        const char* name;
        const char* caption;
        bool inBar;  // the spell list's context menu is never in the bar
    };
    static const Menu Menus[] = {
        {.member = &Frm_Main::Menu_File, .name = "Menu_File", .caption = "&File", .inBar = true},
        {.member = &Frm_Main::Menu_Spellbook,
         .name = "Menu_Spellbook",
         .caption = "&Spellbook Options",
         .inBar = true},
        {.member = &Frm_Main::Menu_Help, .name = "Menu_Help", .caption = "&About", .inBar = true},
        {.member = &Frm_Main::Menu_PopUp,
         .name = "Menu_PopUp",
         .caption = "Menu_PopUp",
         .inBar = false},
    };
    enum class Kind { Command, Check, Separator };
    struct Item {
        QMenu* Frm_Main::*menu;
        QAction* Frm_Main::*member;
        const char* name;
        Kind kind;
        const char* caption = "";
        void (Frm_Main::*click)() = nullptr;
    };
    // In menu order. A check item toggles its own mark on a click; the mark is
    // the option's only storage, and every option starts checked.
    static const Item Items[] = {
        {.menu = &Frm_Main::Menu_File,
         .member = &Frm_Main::Menu_File_Open,
         .name = "Menu_File_Open",
         .kind = Kind::Command,
         .caption = "&Open",
         .click = &Frm_Main::Menu_File_Open_Click},
        {.menu = &Frm_Main::Menu_File,
         .member = &Frm_Main::Menu_File_Print_Cards,
         .name = "Menu_File_Print_Cards",
         .kind = Kind::Command,
         .caption = "Print Spell &Cards...",
         .click = &Frm_Main::Menu_File_Print_Cards_Click},
        {.menu = &Frm_Main::Menu_File,
         .member = &Frm_Main::File_Menu_Divider1,
         .name = "File_Menu_Divider1",
         .kind = Kind::Separator},
        {.menu = &Frm_Main::Menu_File,
         .member = &Frm_Main::Menu_File_Exit,
         .name = "Menu_File_Exit",
         .kind = Kind::Command,
         .caption = "&Exit",
         .click = &Frm_Main::Menu_File_Exit_Click},
        {.menu = &Frm_Main::Menu_Spellbook,
         .member = &Frm_Main::Menu_Spellbook_Replace,
         .name = "Menu_Spellbook_Replace",
         .kind = Kind::Check,
         .caption = "&Replace Existing Spellbook List"},
        {.menu = &Frm_Main::Menu_Spellbook,
         .member = &Frm_Main::Menu_Spellbook_Replace_Details,
         .name = "Menu_Spellbook_Replace_Details",
         .kind = Kind::Check,
         .caption = "Replace Existing Spellbook &Details"},
        {.menu = &Frm_Main::Menu_Spellbook,
         .member = &Frm_Main::Divider_Options_1,
         .name = "Divider_Options_1",
         .kind = Kind::Separator},
        {.menu = &Frm_Main::Menu_Spellbook,
         .member = &Frm_Main::Menu_Spellbook_Overwrite,
         .name = "Menu_Spellbook_Overwrite",
         .kind = Kind::Check,
         .caption = "&Overwrite Existing Spell Details"},
        {.menu = &Frm_Main::Menu_Help,
         .member = &Frm_Main::Menu_Help_About,
         .name = "Menu_Help_About",
         .kind = Kind::Command,
         .caption = "&About",
         .click = &Frm_Main::Menu_Help_About_Click},
        {.menu = &Frm_Main::Menu_PopUp,
         .member = &Frm_Main::PopUp_Check,
         .name = "PopUp_Check",
         .kind = Kind::Command,
         .caption = "&Check All Spells",
         .click = &Frm_Main::PopUp_Check_Click},
        {.menu = &Frm_Main::Menu_PopUp,
         .member = &Frm_Main::PopUp_Divide_1,
         .name = "PopUp_Divide_1",
         .kind = Kind::Separator},
        {.menu = &Frm_Main::Menu_PopUp,
         .member = &Frm_Main::PopUp_UnCheck,
         .name = "PopUp_UnCheck",
         .kind = Kind::Command,
         .caption = "&Uncheck All Spells",
         .click = &Frm_Main::PopUp_UnCheck_Click},
    };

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

void Frm_Main::buildClientArea() {
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(m_client);

    Toolbar1 = new ImageToolbar(m_client);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setAccessibleName(QStringLiteral("Toolbar"));
    Toolbar1->setGeometry(TwipsRect(0, 0, ClientWidth, 360));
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

    // The details panel: each box with the caption label to its left, 255
    // twips high; a caption running under its box stays behind it. Positions
    // in twips within the client area.
    struct Detail {
        TextBox* Frm_Main::*text = nullptr;               // a text box, or else
        ChooseOnlyComboBox* Frm_Main::*choice = nullptr;  // a drop-down list
        const char* name;
        const char* accessible;
        int left;
        int top;
        int width;
        int typingLimit = 0;
        const char* label = nullptr;  // none: the unit beside the casting time
        const char* caption = "";
        int labelLeft = 0;
        int labelWidth = 0;
    };
    static const Detail Details[] = {
        {.text = &Frm_Main::txt_Duration,
         .name = "txt_Duration",
         .accessible = "Duration",
         .left = 840,
         .top = 2160,
         .width = 3015,
         .typingLimit = TextLimit,
         .label = "Label3",
         .caption = "Duration:",
         .labelLeft = 120,
         .labelWidth = 855},
        {.choice = &Frm_Main::cbo_Components,
         .name = "cbo_Components",
         .accessible = "Components",
         .left = 5040,
         .top = 2160,
         .width = 2655,
         .label = "Label8",
         .caption = "Components:",
         .labelLeft = 3960,
         .labelWidth = 1095},
        {.text = &Frm_Main::txt_Range,
         .name = "txt_Range",
         .accessible = "Range",
         .left = 840,
         .top = 2520,
         .width = 3015,
         .typingLimit = TextLimit,
         .label = "Label2",
         .caption = "Range:",
         .labelLeft = 120,
         .labelWidth = 615},
        {.text = &Frm_Main::txt_CT,
         .name = "txt_CT",
         .accessible = "Casting Time",
         .left = 5040,
         .top = 2520,
         .width = 615,
         .typingLimit = CastingTimeLimit,
         .label = "Label6",
         .caption = "Casting Time:",
         .labelLeft = 3960,
         .labelWidth = 1095},
        {.choice = &Frm_Main::cbo_CT,
         .name = "cbo_CT",
         .accessible = "Casting Time unit",
         .left = 5760,
         .top = 2520,
         .width = 1935},
        {.text = &Frm_Main::txt_AOE,
         .name = "txt_AOE",
         .accessible = "AoE",
         .left = 840,
         .top = 2880,
         .width = 3015,
         .typingLimit = TextLimit,
         .label = "Label4",
         .caption = "AoE:",
         .labelLeft = 120,
         .labelWidth = 495},
        {.text = &Frm_Main::txt_ST,
         .name = "txt_ST",
         .accessible = "Saving Throw",
         .left = 5040,
         .top = 2880,
         .width = 2655,
         .typingLimit = TextLimit,
         .label = "Label7",
         .caption = "Saving Throw:",
         .labelLeft = 3960,
         .labelWidth = 1095},
    };
    const auto label = [this](const char* name, const char* caption, int left, int top, int width,
                              QWidget* buddy) {
        auto* l = new QLabel(QString::fromLatin1(caption), m_client);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(TwipsRect(left, top, width, 255));
        l->setBuddy(buddy);
        l->lower();
    };
    for (const Detail& d : Details) {
        QWidget* box = nullptr;
        if (d.text != nullptr) {
            auto* text = new TextBox(m_client);
            text->setGeometry(TwipsRect(d.left, d.top, d.width, 285));
            text->SetTypingLimit(d.typingLimit);
            this->*d.text = text;
            box = text;
        } else {
            auto* choice = new ChooseOnlyComboBox(m_client);
            choice->setGeometry(TwipsRect(d.left, d.top, d.width, 315));
            this->*d.choice = choice;
            box = choice;
        }
        box->setObjectName(QString::fromLatin1(d.name));
        box->setAccessibleName(QString::fromLatin1(d.accessible));
        if (d.label != nullptr) label(d.label, d.caption, d.labelLeft, d.top, d.labelWidth, box);
    }

    txt_Desc = new RichTextBox(m_client);
    txt_Desc->setObjectName(QStringLiteral("txt_Desc"));
    txt_Desc->setAccessibleName(QStringLiteral("Description"));
    txt_Desc->setGeometry(TwipsRect(120, 3480, 5535, 2115));
    label("Label5", "Description:", 120, 3240, 975, txt_Desc);

    lst_Schools = new MultiSelectListBox(m_client);
    lst_Schools->setObjectName(QStringLiteral("lst_Schools"));
    lst_Schools->setAccessibleName(QStringLiteral("Schools"));
    lst_Schools->setGeometry(TwipsRect(5760, 3480, 1935, SchoolsHeightWithPanel));

    fra_Spellbook = new SpellbookPanel(m_client);
    fra_Spellbook->setGeometry(TwipsRect(120, 5640, 5535, 1695));

    SB = new StatusBar(m_client);
    SB->setObjectName(QStringLiteral("SB"));
    SB->setAccessibleName(QStringLiteral("Status bar"));
    QFont bold = font();
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    SB->setFont(bold);
    SB->AddPanel(TwipsToPixels(1200), TwipsToPixels(1200), QStringLiteral("Position"));
    SB->AddPanel(0, TwipsToPixels(1440), QStringLiteral("Status"));

    // Keyboard order: the details panel, the list, the schools, the spellbook boxes.
    const QList<QWidget*> order = {txt_Duration,
                                   cbo_Components,
                                   txt_Range,
                                   txt_CT,
                                   cbo_CT,
                                   txt_AOE,
                                   txt_ST,
                                   txt_Desc,
                                   m_LV_Spells,
                                   lst_Schools,
                                   fra_Spellbook->TabOrder()[0]};
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    Toolbar1->setFocusPolicy(Qt::NoFocus);
    SB->setFocusPolicy(Qt::NoFocus);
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

int Frm_Main::Height() const { return PixelsToTwips(m_client->height()) + FrameHeight; }

void Frm_Main::SetHeight(int twips) { setClientHeight(twips - FrameHeight); }

void Frm_Main::setClientHeight(int twips) {
    const int client = TwipsToPixels(twips);
    const int width = TwipsToPixels(ClientWidth);
    // A desktop that shows menus in its own bar gives the window none to hold.
    const int menus = menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
    setFixedSize(width, menus + client);
    m_client->setFixedSize(width, client);
    // The status bar stays on the bottom edge, the toolbar on the top.
    const int bar = TwipsToPixels(StatusBarHeight);
    SB->setGeometry(0, client - bar, width, bar);
}

ReportListView& Frm_Main::LV_Spells() { return *m_LV_Spells; }

QString Frm_Main::cbo_Components_Text() const { return cbo_Components->Text(); }
QString Frm_Main::txt_Duration_Text() const { return txt_Duration->Text(); }
QString Frm_Main::txt_Range_Text() const { return txt_Range->Text(); }
QString Frm_Main::txt_CT_Text() const { return txt_CT->Text(); }
QString Frm_Main::cbo_CT_Text() const { return CastingTimeUnit::UnitForEntry(cbo_CT->Text()); }
QString Frm_Main::txt_AOE_Text() const { return txt_AOE->Text(); }
QString Frm_Main::txt_ST_Text() const { return txt_ST->Text(); }
QString Frm_Main::txt_Desc_Text() const { return txt_Desc->Text(); }
int Frm_Main::lst_Schools_ListCount() const { return lst_Schools->ListCount(); }
QString Frm_Main::lst_Schools_List(int index) const { return lst_Schools->List(index); }
bool Frm_Main::lst_Schools_Selected(int index) const { return lst_Schools->Selected(index); }

TW_Library& Frm_Main::Library() const {
    if (!Spell_Library) {
        throw TW_Error(TW_Error::ObjectNotSet, QString(),
                       QStringLiteral("The spell library has not been opened"));
    }
    // A library that could not be opened is each command's failure, as it was the load's.
    if (const auto& failure = Spell_Library->ConnectionFailure()) throw *failure;
    return *Spell_Library;
}

void Frm_Main::Show_Failure(const QString& description) {
    MessageBox::Show(this, TrimBlanks(description));
}

// ---------------------------------------------------------------- Details panel

void Frm_Main::Refresh_Lst_CastingTimeTypes() {
    cbo_CT->Clear();
    for (const QString& entry : CastingTimeUnit::Entries()) cbo_CT->AddItem(entry);
    cbo_CT->SetListIndex(-1);
}

void Frm_Main::Refresh_Lst_Components() {
    cbo_Components->Clear();
    for (const char* entry : {"V", "S", "M", "V,S", "S,M", "V,M", "V,S,M"}) {
        cbo_Components->AddItem(QString::fromLatin1(entry));
    }
    cbo_Components->SetListIndex(-1);
}

void Frm_Main::Refresh_Lst_Schools() {
    // Drawn once at the end, and drawn again also when the library fails.
    WindowUpdateLock suspended(*lst_Schools);
    lst_Schools->Clear();
    const QStringList schools = Library().Fetch_Schools_List();
    for (const QString& school : schools) lst_Schools->AddItem(school);
}

void Frm_Main::Clear_Spell_Details() {
    cbo_Components->SetListIndex(-1);
    txt_Range->SetText(QString());
    txt_Duration->SetText(QString());
    txt_AOE->SetText(QString());
    txt_CT->SetText(QString());
    cbo_CT->SetListIndex(-1);
    txt_ST->SetText(QString());
    txt_Desc->SetText(QString());
    const int n = lst_Schools->ListCount();
    for (int i = 0; i < n; ++i) lst_Schools->SetSelected(i, false);
}

void Frm_Main::Display_Spell_Details() {
    try {
        const int selected = m_LV_Spells->SelectedIndex();
        if (selected == 0) {
            // No row to show (an empty list): an empty panel, not a failure.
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

        Clear_Spell_Details();
        const QString components = spell->Fetch_Spell_Components();
        if (!components.isEmpty()) cbo_Components->SetText(components);
        txt_Range->SetText(spell->Fetch_Spell_Range());
        txt_Duration->SetText(spell->Fetch_Spell_Duration());
        txt_AOE->SetText(spell->Fetch_Spell_Area_of_Effect());
        txt_CT->SetText(spell->Fetch_Spell_Casting_Time());
        const QString unit = spell->Fetch_Spell_Casting_Time_Type();
        if (!unit.isEmpty()) cbo_CT->SetText(CastingTimeUnit::EntryForUnit(unit));
        txt_ST->SetText(spell->Fetch_Spell_Saving_Throw());
        txt_Desc->SetText(spell->Fetch_Spell_Description());

        const int entries = lst_Schools->ListCount();
        if (entries > 0) {
            const TW_List schools = spell->Fetch_Spell_Schools_Collection();
            const qsizetype count = schools ? schools->size() : 0;
            for (qsizetype s = 0; s < count; ++s) {
                const QString& school = schools->at(s);
                for (int i = 0; i < entries; ++i) {
                    if (lst_Schools->List(i) == school) {
                        lst_Schools->SetSelected(i, true);
                        break;
                    }
                }
            }
        }

        QString status = QStringLiteral("Displaying details for ") + ShownText::Shortened(name);
        if (spell->WasUpdated()) status += QStringLiteral(" - UPDATED");
        SB->SetPanelText(2, status);
        Show_Position();
    } catch (const std::exception& failure) {
        SB->SetPanelText(2, QString());
        Show_Failure(ProgramError(failure).Description());
    }
}

void Frm_Main::Show_Position() {
    const int selected = m_LV_Spells->SelectedIndex();
    SB->SetPanelText(1, selected == 0
                            ? QString()
                            : QStringLiteral("%1 of %2").arg(selected).arg(m_LV_Spells->Count()));
}

// ---------------------------------------------------------------- Spellbook panel

void Frm_Main::Show_Spellbook_Panel() {
    SetHeight(HeightWithPanel);
    lst_Schools->resize(lst_Schools->width(), TwipsToPixels(SchoolsHeightWithPanel));
    Menu_Spellbook->menuAction()->setVisible(true);
    fra_Spellbook->setVisible(true);
    for (int field = 0; field < SpellbookPanel::Fields; ++field) {
        fra_Spellbook->Box(field)->SetText(TrimBlanks(m_shown.header.Field(field)));
    }
}

void Frm_Main::Hide_Spellbook_Panel() {
    SetHeight(HeightWithoutPanel);
    lst_Schools->resize(lst_Schools->width(), TwipsToPixels(SchoolsHeightWithoutPanel));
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
    // The reader may leave the busy pointer on; whoever showed the window set
    // the pointer it had before, and gets it back.
    const MousePointer::Shape pointerBefore = Pointers::Screen();
    // The pick lists do not depend on the library: a viewer without one still
    // shows and corrects spells.
    Open_Library();
    Refresh_Lst_CastingTimeTypes();
    Refresh_Lst_Components();

    const QString file = TrimBlanks(CommandFile);
    if (file.isEmpty()) return;
    const FileKind kind = Command_File_Kind(file);
    if (kind != SpellFile && kind != SpellbookFile) {
        Pointers::SetScreen(MousePointer::Default);
        Show_Failure(UnknownKind(CommandFile));
        Pointers::SetScreen(pointerBefore);
        return;
    }
    try {
        Show_Exchange_File(kind, CommandFile, CommandFile);
        Pointers::SetScreen(pointerBefore);
    } catch (const std::exception& failure) {
        Pointers::SetScreen(MousePointer::Default);
        Show_Failure(ProgramError(failure).Description());
    }
}

void Frm_Main::Open_Library() {
    const LibrarySettings settings = LibrarySettings::Load();
    bool reported = false;
    // A library on a server is made there on purpose, with tw-library create.
    if (!settings.path.isEmpty() && !ServerAddress::IsServerUri(settings.path) &&
        !QFileInfo::exists(settings.path)) {
        const NormalPointers normal(*this);
        const QString question =
            QStringLiteral(
                "There is no spell library at \"%1\" yet. Create it now, with the "
                "standard schools?\n\nWithout a library, spells can be shown and "
                "corrected but not imported.")
                .arg(settings.path);
        reported = true;  // the question tells of the missing library
        if (MessageBox::Ask(this, question)) {
            try {
                LibraryFile::Create(settings, LibraryFile::StandardSchools());
            } catch (const std::exception& failure) {
                Show_Failure(ProgramError(failure).Description());
            }
        }
    }
    Spell_Library = std::make_unique<TW_Library>(settings);
    try {
        if (const auto& failure = Spell_Library->ConnectionFailure()) {
            if (!reported) {
                const NormalPointers normal(*this);
                Show_Failure(failure->Description());
            }
            return;
        }
        Refresh_Lst_Schools();
    } catch (const std::exception& failure) {
        const NormalPointers normal(*this);
        Show_Failure(ProgramError(failure).Description());
    }
}

FileKind Frm_Main::Command_File_Kind(const QString& trimmedPath) {
    const QString end = trimmedPath.right(4);
    if (end.compare(u"spel", Qt::CaseInsensitive) == 0) return SpellFile;
    if (end.compare(u"sbok", Qt::CaseInsensitive) == 0) return SpellbookFile;
    return InvalidFile;
}

void Frm_Main::Show_Exchange_File(FileKind kind, const QString& FileName,
                                  const QString& CaptionPath) {
    const MousePointer::Shape pointerBefore = Pointers::Screen();
    Pointers::SetScreen(MousePointer::Hourglass);
    const QString title = TrimBlanks(QFileInfo(FileName).fileName());
    SB->SetPanelText(2, QStringLiteral("Loading Spells from ") + title + QStringLiteral("..."));
    SB->repaint();  // the read holds the event loop; show the text now
    try {
        Spell_Viewer = std::make_unique<CViewer>(*m_LV_Spells);
        m_shown.Replace(kind == SpellbookFile ? Spell_Viewer->OpenSpellbookFile(FileName)
                                              : Spell_Viewer->OpenSpellFile(FileName));
    } catch (...) {
        SB->SetPanelText(2, QString());
        Pointers::SetScreen(MousePointer::Default);
        throw;
    }
    File_Type = kind;
    if (kind == SpellbookFile) {
        Show_Spellbook_Panel();
    } else {
        Hide_Spellbook_Panel();
    }
    SB->SetPanelText(2, QString());
    setWindowTitle(captionFor(CaptionPath));
    Pointers::SetScreen(pointerBefore);  // before the display, which may have to show a message
    Display_Spell_Details();
}

void Frm_Main::Read_For_Client(FileKind kind, const QString& FileLocation) {
    Show_Exchange_File(kind, FileLocation, FileLocation);
    Spell_Viewer.reset();
}

void Frm_Main::Open_Command_File_For_Client(const QString& CommandFile) {
    const QString file = TrimBlanks(CommandFile);
    const FileKind kind = Command_File_Kind(file);
    if (kind != SpellFile && kind != SpellbookFile) {
        SB->SetPanelText(2, QString());
        throw TW_Error(TW_Error::ObjectError, QStringLiteral("ShowFile"), UnknownKind(CommandFile));
    }
    try {
        Show_Exchange_File(kind, CommandFile, CommandFile);
    } catch (const std::exception& failure) {
        const TW_Error error = ProgramError(failure);
        throw TW_Error(error.Number(), QStringLiteral("ShowFile"), error.Description());
    }
}

void Frm_Main::Menu_File_Open_Click() {
    try {
        CD.SetFilter(OpenFilter);
        CD.SetCancelError(true);
        CD.ShowOpen(this);
    } catch (const std::exception& failure) {
        Open_Failed(ProgramError(failure));
        return;
    }
    Open_Exchange_File(CD.FileName(), CD.FileTitle());
}

void Frm_Main::Menu_File_Print_Cards_Click() {
    try {
        PrintCardsCommand::Run(this, CD_Save, m_shown.spells, *m_LV_Spells, *SB);
    } catch (const std::exception& failure) {
        SB->SetPanelText(2, QString());
        Pointers::SetScreen(MousePointer::Default);
        const TW_Error error = ProgramError(failure);
        if (error.Number() != TW_Error::CancelError) Show_Failure(error.Description());
    }
}

void Frm_Main::Open_Exchange_File(const QString& FileName, const QString& FileTitle) {
    const FileKind kind = Check_File_Type(TrimBlanks(FileTitle));
    if (kind != SpellFile && kind != SpellbookFile) {
        // A refused request changes nothing the window shows, File_Type included.
        SB->SetPanelText(2, QString());
        Show_Failure(QStringLiteral("A file of an invalid type was requested to be opened"));
        return;
    }
    try {
        Show_Exchange_File(kind, TrimBlanks(FileName), FileName);
        Spell_Viewer.reset();
    } catch (const std::exception& failure) {
        Open_Failed(ProgramError(failure));
    }
}

void Frm_Main::Open_Failed(const TW_Error& failure) {
    Spell_Viewer.reset();
    SB->SetPanelText(2, QString());
    Pointers::SetScreen(MousePointer::Default);
    if (failure.Number() != TW_Error::CancelError) Show_Failure(failure.Description());
}

FileKind Frm_Main::Check_File_Type(const QString& FileName) const {
    return KindOfFileTitle(FileName);
}

void Frm_Main::LV_Spells_ColumnClick(int ColumnHeader) {
    try {
        BusyPointer busy(*this);
        Qt::SortOrder order;
        if (Sort_Descending) {
            order = Qt::AscendingOrder;
            Sort_Descending = false;
        } else {
            order = Qt::DescendingOrder;
            Sort_Descending = true;
        }
        m_LV_Spells->SetSortKey(ColumnHeader - 1);
        m_LV_Spells->SetSortOrder(order);
        m_LV_Spells->SetSorted(true);
        // An empty list has no position to show, which is no failure.
        Show_Position();
    } catch (const std::exception& failure) {
        Pointers::SetWindow(*this, MousePointer::Default);
        Show_Failure(ProgramError(failure).Description());
    }
}

void Frm_Main::LV_Spells_ItemClick(int /*Item*/) { Display_Spell_Details(); }

void Frm_Main::LV_Spells_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers /*Shift*/,
                                   const QPoint& position) {
    if (Button != Qt::RightButton) return;
    Menu_PopUp->popup(m_LV_Spells->viewport()->mapToGlobal(position));
}

void Frm_Main::PopUp_Check_Click() { Set_All_Checks(true); }

void Frm_Main::PopUp_UnCheck_Click() { Set_All_Checks(false); }

void Frm_Main::Set_All_Checks(bool checked) {
    try {
        RedrawSuspension suspended(*m_LV_Spells);
        const int n = m_LV_Spells->Count();
        for (int i = 1; i <= n; ++i) m_LV_Spells->SetChecked(i, checked);
    } catch (const std::exception& failure) {
        Show_Failure(ProgramError(failure).Description());
    }
}

void Frm_Main::Menu_File_Exit_Click() {
    m_shown = LoadedFile();
    close();
}

void Frm_Main::Menu_Help_About_Click() {
    try {
        BusyPointer busy(*this);
        emit aboutRequested();
    } catch (const std::exception& failure) {
        Show_Failure(ProgramError(failure).Description());
    }
}

void Frm_Main::Toolbar1_ButtonClick(const ToolbarButton& Button) {
    try {
        const QString tag = TrimBlanks(Button.Tag);
        if (tag == u"Save") {
            Library();  // without a library no school can be chosen: say why
            if (lst_Schools->SelCount() > 0) {
                BusyPointer busy(*this);
                Library().SaveItem(*this, m_shown.spells);
                SB->SetPanelText(2, ShownText::Shortened(m_LV_Spells->SelectedItemText()) +
                                        QStringLiteral(" has been updated for Import"));
            } else {
                SB->SetPanelText(2, QString());
                Show_Failure(QStringLiteral("You must select at least one School"));
            }
        } else if (tag == u"Import") {
            if (m_LV_Spells->Count() == 0) return;
            if (File_Type == SpellFile) {
                BusyPointer busy;
                SB->SetPanelText(2, QStringLiteral("Importing Checked Spells..."));
                SB->repaint();
                Library().ImportSpells(CheckedSpells(m_shown.spells, *m_LV_Spells));
                SB->SetPanelText(2, QStringLiteral("Checked Spells Imported"));
            } else if (File_Type == SpellbookFile) {
                BusyPointer busy;
                SB->SetPanelText(2, QStringLiteral("Importing Spellbook..."));
                SB->repaint();
                Read_Spellbook_Panel();
                const bool replaceSpellList = Menu_Spellbook_Replace->isChecked();
                const bool replaceDetails = Menu_Spellbook_Replace_Details->isChecked();
                const bool overwrite = Menu_Spellbook_Overwrite->isChecked();
                Library().ImportSpellbook(m_shown.header,
                                          CheckedSpells(m_shown.spells, *m_LV_Spells),
                                          replaceSpellList, replaceDetails, overwrite);
                SB->SetPanelText(2, QStringLiteral("Spellbook Imported"));
            }
        }
    } catch (const std::exception& failure) {
        SB->SetPanelText(2, QString());
        Pointers::SetScreen(MousePointer::Default);
        Pointers::SetWindow(*this, MousePointer::Default);
        Show_Failure(ProgramError(failure).Description());
    }
}

// ---------------------------------------------------------------- Window events

void Frm_Main::closeEvent(QCloseEvent* event) {
    event->accept();
    emit unloaded();
}

bool Frm_Main::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (handleFileDrop(event)) return true;
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool Frm_Main::handleFileDrop(QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = droppedFileIn(drop->mimeData());
    if (path.isEmpty()) return false;
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() != QEvent::Drop) return true;
    const QString title = QFileInfo(path).fileName();
    const FileKind kind = Check_File_Type(TrimBlanks(title));
    if (kind == SpellFile || kind == SpellbookFile) {
        Open_Exchange_File(path, title);
    } else {
        SB->SetPanelText(2, QString());
        Show_Failure(UnknownKind(path));
    }
    return true;
}
