// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutDialog.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QTextEdit>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <algorithm>

#include "DesktopOpen.h"
#include "DpiScaling.h"
#include "ErrorDisplay.h"
#include "ImageZoom.h"
#include "MakerInfo.h"
#include "ProgramIcon.h"

namespace nimbora {

namespace {

const QSize kAddressSize(196, 41);
const QSize kDataSourceSize(42, 70);
const QColor kTitleColor(29, 27, 183);

QLabel* LinkLabel(const QString& text, QWidget* parent, const char* name)
{
    auto* link = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    link->setObjectName(QString::fromLatin1(name));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    link->setToolTip(text);
    return link;
}

// Every pixel of exactly the colour of the bottom row's second pixel becomes `background`, so
// that the picture's own background disappears into the dialog.
QPixmap OnBackground(const QPixmap& picture, const QColor& background)
{
    QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
    if (image.width() < 2 || image.height() < 1)
        return QPixmap::fromImage(image);
    const QRgb key = image.pixel(1, image.height() - 1);
    const QRgb fill = background.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == key)
                line[x] = fill;
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace

bool WWWAdresse(const std::string& address)
{
    QString text = QString::fromStdString(address);
    const QString lower = text.toLower();
    if (!lower.contains(QLatin1String("http://")) && !lower.contains(QLatin1String("https://")))
        text.prepend(QLatin1String("http://"));
    return OpenUrlInDesktop(QUrl(text));
}

bool EMailAdresse(const std::string& address, const std::string& subject, const std::string& body)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(QString::fromStdString(address));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QString::fromStdString(subject));
    query.addQueryItem(QStringLiteral("body"), QString::fromStdString(body));
    url.setQuery(query);
    return OpenUrlInDesktop(url);
}

QPixmap AddressPicture()
{
    // Drawn at twice the size so that it stays sharp where the screen has the pixels for it.
    QPixmap picture(kAddressSize * 2);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.scale(2, 2);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath drop;
    drop.moveTo(18, 4);
    drop.cubicTo(24, 14, 29, 20, 29, 26);
    drop.arcTo(QRectF(7, 15, 22, 22), 0, -180);
    drop.cubicTo(7, 20, 12, 14, 18, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kTitleColor);
    painter.drawPath(drop);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(kTitleColor);
    painter.drawText(QRectF(38, 3, 156, 18), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(MakerName()));
    // An address longer than the picture is written smaller, down to a size still legible.
    const QRectF addressBox(38, 21, 156, 16);
    const QString address = QString::fromStdString(MakerAddress());
    font.setBold(false);
    for (int size = 10; size >= 7; --size) {
        font.setPixelSize(size);
        if (QFontMetricsF(font).horizontalAdvance(address) <= addressBox.width())
            break;
    }
    painter.setFont(font);
    painter.setPen(QColor(60, 60, 60));
    painter.drawText(addressBox, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(address, Qt::ElideRight, addressBox.width()));
    painter.end();
    return picture;
}

QPixmap DataSourcePicture(const QSize& size)
{
    QPixmap picture(size * 2);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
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
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* layout = new QVBoxLayout(Panel());
    layout->setContentsMargins(8, 8, 8, 4);
    auto* bevel = new QFrame(Panel());
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::StyledPanel);
    bevel->setFrameShadow(QFrame::Sunken);
    FBevelLayout = new QGridLayout(bevel);
    FBevelLayout->setContentsMargins(8, 8, 8, 4);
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
    FBevelLayout->addWidget(Label1, 0, 1);

    Label2 = new QLabel(QStringLiteral("Version %1\nDaten: Deutscher Wetterdienst (DWD), KOSTRA-DWD")
                            .arg(QString::fromStdString(ProgramVersionText())),
                        bevel);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    FBevelLayout->addWidget(Label2, 1, 0, 1, 2);

    Image2 = new QLabel(bevel);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedSize(kAddressSize);
    FBevelLayout->addWidget(Image2, 2, 0, 1, 2, Qt::AlignHCenter);

    Label3 = new QTextEdit(bevel);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setReadOnly(true);
    Label3->setFrameShape(QFrame::NoFrame);
    Label3->setLineWrapMode(QTextEdit::NoWrap);
    Label3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Label3->viewport()->setAutoFillBackground(false);
    Label3->setFixedHeight(Label3->fontMetrics().lineSpacing() +
                           2 * static_cast<int>(Label3->document()->documentMargin()) + 2);
    Label3->setPlainText(QStringLiteral("© %1 %2. Alle Rechte vorbehalten.")
                             .arg(QString::fromStdString(CopyrightYears()), QString::fromStdString(MakerName())));
    Label3->setAlignment(Qt::AlignCenter);
    FBevelLayout->addWidget(Label3, 3, 0, 1, 3);

    auto* links = new QHBoxLayout;
    Link1 = LinkLabel(QString::fromStdString(MakerWebSite()), bevel, "Link1");
    Link2 = LinkLabel(QString::fromStdString(MakerEMail()), bevel, "Link2");
    links->addWidget(Link1);
    links->addStretch(1);
    links->addWidget(Link2);
    FBevelLayout->addLayout(links, 4, 0, 1, 3);
    layout->addWidget(bevel, 1);

    auto* close = new QPushButton(QStringLiteral("&Schließen"), Panel());
    close->setObjectName(QStringLiteral("ButtonClose"));
    layout->addWidget(close, 0, Qt::AlignHCenter);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(Link1, &QLabel::linkActivated, this, [this] { GuardedCall("TVersion.Link1Click", [&] { Link1Click(); }); });
    connect(Link2, &QLabel::linkActivated, this, [this] { GuardedCall("TVersion.Link2Click", [&] { Link2Click(); }); });
    FitSize();
}

void TVersion::FitSize()
{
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
    // window grows when that is wider (the picture below stays centred by its layout).
    layout()->activate();
    const int left = Label1->mapTo(this, QPoint(0, 0)).x();
    const int rightOfTitle = width() - left - Label1->width();
    const int beyondDesign = std::max(0, rightOfTitle - ScaleDpi(28, this));
    const int w =
        QFontMetrics(Label1->font()).horizontalAdvance(Label1->text()) + ScaleDpi(48, this) + left + beyondDesign;
    if (w > width())
        setFixedWidth(w);

    const QColor panel = Panel()->palette().color(QPalette::Window);
    const QPixmap picture = OnBackground(AddressPicture(), panel);
    ZoomInImage(
        this, Image2, panel, false, picture, [] {}, true);
}

void TVersion::Link1Click()
{
    WWWAdresse(MakerWebSite());
}

void TVersion::Link2Click()
{
    EMailAdresse(MakerEMail(), "Feedback", "");
}

TVersionKOSTRA::TVersionKOSTRA(const std::string& sAppName, QWidget* owner)
    : TVersion(sAppName, owner)
{
    setObjectName(QStringLiteral("VersionKOSTRA"));
    setWindowTitle(QStringLiteral("Information"));
    auto* imgDWD = new QLabel(BevelLayout()->parentWidget());
    imgDWD->setObjectName(QStringLiteral("imgDWD"));
    imgDWD->setFixedSize(kDataSourceSize);
    imgDWD->setScaledContents(true);
    imgDWD->setPixmap(DataSourcePicture(kDataSourceSize));
    imgDWD->setToolTip(QStringLiteral("Datenquelle: Deutscher Wetterdienst"));
    BevelLayout()->addWidget(imgDWD, 0, 2, 3, 1, Qt::AlignTop);
    FitSize();
}

void TVersionKOSTRA::Dlg(const std::string& sAppName, QWidget* owner)
{
    TVersionKOSTRA dialog(sAppName, owner);
    dialog.exec();
}

} // namespace nimbora
