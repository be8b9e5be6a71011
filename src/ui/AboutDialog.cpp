// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutDialog.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "DesktopOpen.h"
#include "DpiScaling.h"
#include "ErrorDisplay.h"
#include "MakerInfo.h"
#include "ProgramIcon.h"

namespace nimbora {

namespace {

// The picture's design size: DataSourcePicture draws in these coordinates, and TVersionKOSTRA
// gives the picture's label this fixed size.
const QSize kDataSourceSize(42, 70);
// Applied to the title's palette in FormShow, not in the constructor.
const QColor kTitleColor(29, 27, 183);

// A link showing `text` that leads to `address`, which its tooltip names.
QLabel* LinkLabel(const QString& text, const char* address, QWidget* parent, const char* name)
{
    const QString url = QString::fromLatin1(address);
    // Both the address and the shown text are HTML-escaped, so characters such as "&" or "<" stay
    // literal in the rich-text label.
    auto* link =
        new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped()), parent);
    link->setObjectName(QString::fromLatin1(name));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    // The tooltip shows the address unescaped, as the user would type it.
    link->setToolTip(url);
    return link;
}

} // namespace

// Returns OpenUrlInDesktop's result, so a caller can tell whether anything was started.
bool WWWAdresse(const std::string& address)
{
    return OpenUrlInDesktop(QUrl(QString::fromStdString(address)));
}

QPixmap DataSourcePicture(const QSize& size)
{
    // Drawn at twice the requested size so that it stays sharp when the label shows it on a scaled
    // screen.
    QPixmap picture(size * 2);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 42 x 70 design coordinates onto the doubled pixmap: for the design size itself both
    // factors are 2.0, so the cloud at x 4 .. 39 lands on pixels 8 .. 78.
    painter.scale(2.0 * size.width() / kDataSourceSize.width(), 2.0 * size.height() / kDataSourceSize.height());
    // A rain cloud with drops, and the data source's initials below: a drawing of our own.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 160, 175));
    painter.drawEllipse(QRectF(4, 12, 16, 14));
    painter.drawEllipse(QRectF(13, 6, 18, 18));
    painter.drawEllipse(QRectF(24, 13, 15, 13));
    painter.drawRoundedRect(QRectF(4, 18, 35, 9), 4, 4);
    painter.setPen(QPen(QColor(40, 110, 200), 2, Qt::SolidLine, Qt::RoundCap));
    for (const qreal x : {10.0, 18.0, 26.0, 34.0})
        painter.drawLine(QPointF(x, 31), QPointF(x - 3, 40));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(60, 60, 60));
    // The text box spans the full design width of 42, so the initials are centred under the cloud.
    painter.drawText(QRectF(0, 46, 42, 20), Qt::AlignCenter, QStringLiteral("DWD"));
    painter.end();
    return picture;
}

TVersion::TVersion(const std::string& sAppName, QWidget* owner)
    : TVemo_Allgemein(owner)
    , FsAppName(sAppName)
{
    setObjectName(QStringLiteral("Version"));
    setWindowTitle(QStringLiteral(" Information "));
    // CustomizeWindowHint drops the default title-bar buttons, so only the title shows; the dialog
    // is left through the close button or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* layout = new QVBoxLayout(Panel());
    layout->setContentsMargins(8, 8, 8, 4);
    auto* bevel = new QFrame(Panel());
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::StyledPanel);
    bevel->setFrameShadow(QFrame::Sunken);
    FBevelLayout = new QGridLayout(bevel);
    FBevelLayout->setContentsMargins(8, 8, 8, 4);
    // Column 1, the title's column, takes all spare width; column 0 holds the icon and column 2 is
    // kept for a picture.
    FBevelLayout->setColumnStretch(1, 1);

    Image1 = new QLabel(bevel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ProgramIcon().pixmap(32, 32));
    Image1->setFixedSize(32, 32);
    FBevelLayout->addWidget(Image1, 0, 0, Qt::AlignTop);

    Label1 = new QLabel(bevel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    Label1->setFont(titleFont);
    // The window makes room for a long title itself (FormShow), not the layout.
    Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The title's text is set only in FormShow, when the window is first shown.
    FBevelLayout->addWidget(Label1, 0, 1);

    Label2 = new QLabel(QStringLiteral("Nimbora, Version %1\n"
                                       "Daten: Deutscher Wetterdienst (DWD), KOSTRA-DWD, Open Data")
                            .arg(QString::fromStdString(ProgramVersionText())),
                        bevel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    FBevelLayout->addWidget(Label2, 1, 0, 1, 2);

    // What the licence asks an interactive program to tell: the rights notice, that the program may
    // be passed on, that it comes without warranty, and where the licence can be read (Link1).
    Label3 = new QLabel(QStringLiteral("© %1 die Autoren von Nimbora\n"
                                       "Freie Software unter der GNU General Public License,\n"
                                       "Version 3 oder neuer (GPL-3.0-or-later): Weitergabe und\n"
                                       "Änderung erlaubt, ohne jede Gewährleistung.")
                            .arg(QString::fromStdString(CopyrightYears())),
                        bevel);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // This row and the links' row span three columns, so they also run under a picture that a
    // derived dialog puts into column 2.
    FBevelLayout->addWidget(Label3, 2, 0, 1, 3);

    auto* links = new QHBoxLayout;
    Link1 = LinkLabel(QStringLiteral("Lizenztext (GPL-3.0)"), kLicenceTextUrl, bevel, "Link1");
    Link2 = LinkLabel(QStringLiteral("opendata.dwd.de"), kDataSourceUrl, bevel, "Link2");
    links->addWidget(Link1);
    links->addStretch(1);
    links->addWidget(Link2);
    FBevelLayout->addLayout(links, 3, 0, 1, 3);
    layout->addWidget(bevel, 1);

    auto* close = new QPushButton(QStringLiteral("&Schließen"), Panel());
    close->setObjectName(QStringLiteral("ButtonClose"));
    layout->addWidget(close, 0, Qt::AlignHCenter);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Each link's handler runs inside GuardedCall under its own name.
    connect(Link1, &QLabel::linkActivated, this, [this] { GuardedCall("TVersion.Link1Click", [&] { Link1Click(); }); });
    connect(Link2, &QLabel::linkActivated, this, [this] { GuardedCall("TVersion.Link2Click", [&] { Link2Click(); }); });
    // Fixes the size as soon as the contents exist; a derived dialog that adds widgets calls it
    // again.
    FitSize();
}

void TVersion::FitSize()
{
    // At least 452 x 210, the designed size; larger only when the contents' size hint asks for
    // more.
    setFixedSize(std::max(452, sizeHint().width()), std::max(210, sizeHint().height()));
}

void TVersion::Dlg(const std::string& sAppName, QWidget* owner)
{
    TVersion dialog(sAppName, owner);
    dialog.exec();
}

void TVersion::showEvent(QShowEvent* event)
{
    TVemo_Allgemein::showEvent(event);
    // Runs only for a show that the program itself causes, not for one that the window system
    // sends, such as on restoring the window.
    if (!event->spontaneous())
        GuardedCall("TVersion.FormShow", [&] { FormShow(); });
}

void TVersion::FormShow()
{
    Label1->setText(QString::fromStdString(FsAppName));
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, kTitleColor);
    Label1->setPalette(palette);

    // Room for a long title: its width, 48 design pixels to spare and its left position; the
    // window grows when that is wider.
    layout()->activate();
    const int left = Label1->mapTo(this, QPoint(0, 0)).x();
    // Worked example at 100 % scale: left 16, label 300 wide in a window 452 wide gives 136 right
    // of the title and 108 beyond the design's 28; a title 400 wide then needs 400 + 48 + 16 + 108
    // = 572 > 452, so the window widens to 572.
    const int rightOfTitle = width() - left - Label1->width();
    const int beyondDesign = std::max(0, rightOfTitle - ScaleDpi(28, this));
    const int w =
        QFontMetrics(Label1->font()).horizontalAdvance(Label1->text()) + ScaleDpi(48, this) + left + beyondDesign;
    if (w > width())
        setFixedWidth(w);
}

void TVersion::Link1Click()
{
    WWWAdresse(kLicenceTextUrl);
}

void TVersion::Link2Click()
{
    WWWAdresse(kDataSourceUrl);
}

// Adds the data source's picture beside the title, in column 2 over rows 0 and 1.
TVersionKOSTRA::TVersionKOSTRA(const std::string& sAppName, QWidget* owner)
    : TVersion(sAppName, owner)
{
    setObjectName(QStringLiteral("VersionKOSTRA"));
    setWindowTitle(QStringLiteral("Information"));
    auto* imgDWD = new QLabel(BevelLayout()->parentWidget());
    imgDWD->setObjectName(QStringLiteral("imgDWD"));
    imgDWD->setFixedSize(kDataSourceSize);
    // The pixmap is twice the label's size, so scaling the contents shows it at the label's size.
    imgDWD->setScaledContents(true);
    imgDWD->setPixmap(DataSourcePicture(kDataSourceSize));
    imgDWD->setToolTip(QStringLiteral("Datenquelle: Deutscher Wetterdienst"));
    BevelLayout()->addWidget(imgDWD, 0, 2, 2, 1, Qt::AlignTop);
    // Called again because the picture's column widens the size hint that the base constructor
    // measured.
    FitSize();
}

void TVersionKOSTRA::Dlg(const std::string& sAppName, QWidget* owner)
{
    TVersionKOSTRA dialog(sAppName, owner);
    dialog.exec();
}

} // namespace nimbora
