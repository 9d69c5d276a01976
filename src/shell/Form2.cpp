/*
 * Builds the modal About box for one of four programs. The constructor sizes the frameless dialog
 * from the design, loads its background picture, lays out the labels and the OK button (shifted
 * right for one program), and centres it. The two link labels have no click signal, so this dialog
 * filters their mouse events and opens the web page or a mail link through OpenUrlOrSay.
 * paintEvent draws only the picture; the labels and button, as children, paint over it.
 */
#include "Form2.h"

#include "AppState.h"
#include "ControlPack.h"
#include "DesktopService.h"
#include "WindowFrame.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
// The space the product line keeps from the box's edges, in pixels.
constexpr int AboutMargin = 8;

// The box is taken by value, so the design constant itself is never moved; only the copy's left
// edge changes.
Design::TwipsBox shifted(Design::TwipsBox box, int dx)
{
    box.left += dx;
    return box;
}
} // namespace

QString Form2::siteUrl()
{
    return QStringLiteral("https://quillon.example.org/");
}

QString Form2::siteEmail()
{
    return QStringLiteral("support@quillon.example.org");
}

Form2::Form2(Program program, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    namespace D = Design::About;
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("About...."));
    setModal(true);
    setFixedSize(designSize(D::Width, D::Height));
    m_picture = loadBackground(ProgramFolder() + QStringLiteral("/about.png"));

    // frameshift's box sits 120 twips further right.
    const int dx = program == Frameshift ? 120 : 0;
    const QString sans = QStringLiteral("MS Sans Serif");

    // These defaults hold for three of the programs; only Launchpad changes colour and italics.
    QString label;
    quint32 labelColor = 0x0000FF;
    bool italic = true;
    switch (program) {
    case Splicer: label = QStringLiteral("Video merge"); break;
    case Frameshift: label = QStringLiteral("Vozuv Ezivavavu"); break;
    case Soundshift: label = QStringLiteral("Audio 2 Audio / Video 2 Audio Convertor"); break;
    case Launchpad:
        label = QStringLiteral("Tarn Version");
        labelColor = 0x404040;
        italic = false;
        break;
    }
    Label1 = makeLabel(this, QStringLiteral("Label1"), label, shifted(D::Label1, dx), labelColor, sans,
                       9.75, true, italic);
    // A label longer than the room right of its place keeps its one line and
    // moves left until it ends inside the box.
    Label1->adjustSize();
    const int room = width() - AboutMargin;
    // With a box 400 wide, room is 392: a label at x 300 and 150 wide ends at 450, so it moves to
    // 242. A label 390 wide would give 2, which is raised to 8, so it can still reach past the
    // right edge.
    if (Label1->x() + Label1->width() > room)
        Label1->move(std::max(AboutMargin, room - Label1->width()), Label1->y());
    VersionL = makeLabel(this, QStringLiteral("VersionL"), QStringLiteral("Version : 1.02"),
                         shifted(D::VersionL, dx), 0x954F15, sans, 8.25, true);
    BuildL = makeLabel(this, QStringLiteral("BuildL"), QStringLiteral("Build: 010908"),
                       shifted(D::BuildL, dx), 0x954F15, sans, 8.25, true);
    Label18 = makeLabel(this, QStringLiteral("Label18"), QStringLiteral("WWW   :"),
                        shifted(D::Label18, dx), 0xFFFFFF, sans, 8.25, true);
    SiteURLL = makeLabel(this, QStringLiteral("SiteURLL"), siteUrl(), shifted(D::SiteURLL, dx),
                         0xFFFFFF, sans, 8.25, false);
    Label16 = makeLabel(this, QStringLiteral("Label16"), QStringLiteral("Email :"),
                        shifted(D::Label16, dx), 0xFFFFFF, sans, 8.25, true);
    SiteEmailL = makeLabel(this, QStringLiteral("SiteEmailL"), siteEmail(),
                           shifted(D::SiteEmailL, dx), 0xFFFFFF, sans, 8.25, false);
    // Each link gets a pointing cursor and this dialog as its event filter; a click is then caught
    // in eventFilter.
    for (QLabel* link : {SiteURLL, SiteEmailL}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }

    vkCommand1 = new VkCommand(QStringLiteral("OK"), this);
    vkCommand1->setObjectName(QStringLiteral("vkCommand1"));
    vkCommand1->setGeometry(designRect(shifted(D::vkCommand1, dx)));
    vkCommand1->setDefault(true);
    connect(vkCommand1, &VkCommand::Click, this, &Form2::vkCommand1_Click);

    // Centring comes after setFixedSize, so it uses the final size.
    centreOnScreen(this);
}

void Form2::vkCommand1_Click()
{
    accept();
}

void Form2::SiteURLL_Click()
{
    OpenUrlOrSay(QUrl(siteUrl()), this);
}

void Form2::SiteEmailL_Click()
{
    // The mailto: prefix makes the desktop treat the address as mail rather than a web page.
    OpenUrlOrSay(QUrl(QStringLiteral("mailto:") + siteEmail()), this);
}

bool Form2::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on one of the two links is consumed; returning true keeps it from
    // the label. Every other event goes on to QDialog's filter.
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == SiteURLL) {
            SiteURLL_Click();
            return true;
        }
        if (watched == SiteEmailL) {
            SiteEmailL_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Form2::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintBackground(p, this, m_picture);
}
