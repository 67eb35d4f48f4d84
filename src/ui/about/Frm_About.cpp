// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about/Frm_About.h"

#include "ui/about/DesktopProgramStarter.h"
#include "ui/about/DesktopRegistry.h"
#include "ui/about/SystemInfo.h"
#include "ui/toolkit/ApplicationInfo.h"
#include "ui/toolkit/MessageBox.h"
#include "ui/toolkit/Twips.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>

#include <exception>

namespace {

// The QPointer clears itself when the box is deleted, so it holds the one open box or null.
QPointer<Frm_About> s_instance;
// Set through UseSystemInfo; while null, the System Info button uses the desktop one.
SystemInfo* s_systemInfo = nullptr;

// The client size in twips, converted to pixels through TwipsToPixels.
constexpr int ClientWidth = 5730;
constexpr int ClientHeight = 3000;
constexpr int IconPixels = 32;

// Built on the first click that needs them. registry and starter are constructed before the
// SystemInfo that is handed them, so they are destroyed after it.
SystemInfo& DesktopSystemInfo() {
    static DesktopRegistry registry;
    static DesktopProgramStarter starter;
    static SystemInfo systemInfo(registry, starter);
    return systemInfo;
}

// The pixmap is rendered at device pixels, then tagged with the ratio, so it shows at 32 logical
// pixels. A ratio of 2 gives a 64-pixel pixmap. It is filled transparent first so that the SVG's
// empty areas stay see-through.
QPixmap ProgramIcon(qreal devicePixelRatio) {
    const int side = qRound(IconPixels * devicePixelRatio);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/about/org.tomewright.TW_Viewer.svg"));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

// Plain text, so a caption is never taken as rich text. The geometry is given in twips.
QLabel* Label(QWidget* parent, const char* name, const QRect& twips) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setGeometry(twips);
    return l;
}

// One pixel of a line of the given colour.
QFrame* Line(QWidget* parent, const char* name, const QColor& colour, int twipsTop) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::NoFrame);
    f->setAutoFillBackground(true);
    QPalette palette = f->palette();
    palette.setColor(QPalette::Window, colour);
    f->setPalette(palette);
    // The line is inset 84 twips on each side. TwipsRect yields a height of 0, which is then set
    // to one pixel.
    const QRect r = TwipsRect(84, twipsTop, ClientWidth - 168, 0);
    f->setGeometry(r.x(), r.y(), r.width(), 1);
    return f;
}

}  // namespace

Frm_About::Frm_About() {
    setObjectName(QStringLiteral("Frm_About"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // A fixed dialog frame: no resizing, no minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixels(ClientWidth), TwipsToPixels(ClientHeight));
    // The fixed layout was drawn for 8.25-point type of a narrow face, as the
    // main window's; the desktop's 10 or 11 points would cut the captions.
    QFont type = font();
    type.setPointSizeF(8.25);
    type.setStretch(QFont::SemiCondensed);
    setFont(type);

    picIcon = Label(this, "picIcon", TwipsRect(240, 240, 540, 540));
    picIcon->setAlignment(Qt::AlignCenter);
    picIcon->setPixmap(ProgramIcon(devicePixelRatioF()));

    lblTitle = Label(this, "lblTitle", TwipsRect(1050, 240, 4440, 480));
    QFont titleFont = lblTitle->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblVersion = Label(this, "lblVersion", TwipsRect(1050, 780, 4440, 285));
    lblDescription = Label(this, "lblDescription", TwipsRect(1050, 1125, 4440, 720));
    lblDescription->setWordWrap(true);
    lblDescription->setText(
        QStringLiteral("Tomewright Viewer is used to view and Import Tomewright Spell (.spel) "
                       "and Spellbook (.sbok) Files."));

    // The grey line has a white one 15 twips below it, drawing a two-tone rule.
    Line1 = Line(this, "Line1", QColor(128, 128, 128), 1950);
    Line2 = Line(this, "Line2", Qt::white, 1965);

    lblDisclaimer = Label(this, "lblDisclaimer", TwipsRect(255, 2160, 3870, 690));
    lblDisclaimer->setWordWrap(true);
    lblDisclaimer->setText(
        QStringLiteral("Warning: This is not an official TSR/ WoTC product, so use at own risk."));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(TwipsRect(4260, 2160, 1260, 345));
    // As the default, OK takes Enter.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });

    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setGeometry(TwipsRect(4260, 2565, 1260, 345));
    // Otherwise focus on System Info would make it the Enter target instead of OK.
    cmdSysInfo->setAutoDefault(false);
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });

    setTabOrder(cmdOK, cmdSysInfo);
    cmdOK->setFocus();
    // The texts are set only after every label exists.
    Form_Load();
}

Frm_About::~Frm_About() = default;

// At most one box exists: a second opening shows, raises and activates the existing one.
Frm_About& Frm_About::Open() {
    if (s_instance.isNull()) s_instance = new Frm_About();
    s_instance->show();
    s_instance->raise();
    s_instance->activateWindow();
    return *s_instance;
}

Frm_About* Frm_About::Instance() { return s_instance.data(); }

// Passing null restores the desktop SystemInfo.
void Frm_About::UseSystemInfo(SystemInfo* systemInfo) { s_systemInfo = systemInfo; }

void Frm_About::Form_Load() {
    setWindowTitle(QStringLiteral("About ") + ApplicationInfo::Title());
    lblVersion->setText(QStringLiteral("Version %1.%2")
                            .arg(ApplicationInfo::Major())
                            .arg(ApplicationInfo::Minor()));
    lblTitle->setText(ApplicationInfo::Title());
}

// Only a bare Escape is taken; Escape with a modifier goes to the base class.
void Frm_About::keyPressEvent(QKeyEvent* event) {
    // Escape presses OK, as the cancel button; Enter reaches the default button below.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Frm_About::closeEvent(QCloseEvent* event) {
    // The base class runs first, so isAccepted reflects the final decision to close.
    QDialog::closeEvent(event);
    // Discarded now, though deleted later: the next opening makes a new box
    // rather than showing one that is about to go.
    if (event->isAccepted() && s_instance == this) s_instance = nullptr;
}

// Closing deletes the box, because of WA_DeleteOnClose.
void Frm_About::cmdOK_Click() { close(); }

// Uses the SystemInfo set through UseSystemInfo, if any, and the desktop one otherwise.
void Frm_About::cmdSysInfo_Click() {
    try {
        (s_systemInfo != nullptr ? *s_systemInfo : DesktopSystemInfo()).StartSysInfo(this);
    } catch (const std::exception&) {
        // StartSysInfo reports its own failures; nothing may leave a click.
        MessageBox::Show(this, SystemInfo::UnavailableMessage);
    }
}
