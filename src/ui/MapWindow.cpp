// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapWindow.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "DpiScaling.h"
#include "ErrorDisplay.h"
#include "MainWindow.h"
#include "MapView.h"
#include "QtUserInterface.h"
#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/FormatSettings.h"
#include "frame/NumberText.h"
#include "frame/ReplacingFile.h"
#include "rain/TileCaption.h"
#include "workflow/SiteResults.h"
#include "workflow/UserInterface.h"

namespace nimbora {

namespace {

// A read that finishes within this delay shows no notice, so fast reads do not make the status
// line flicker.
constexpr int kReadingNoticeDelayMs = 150;
// These defaults are used while the registry holds no stored choice.
constexpr std::int32_t kDefaultDuration = 60;
constexpr std::int32_t kDefaultPeriod = 100;
// A point of the map is given to the location dialog to five decimals, a metre or so: finer
// than a pixel at the closest zoom, and no longer than a user would type.
constexpr double kPointDecimals = 1e5;

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

QAction* MakeAction(QWidget& window, const char* name, const QString& caption, const QList<QKeySequence>& keys)
{
    // The window owns the action. Because it is added to the window with WindowShortcut, its keys
    // work wherever focus lies in the window, the combo boxes included.
    auto* action = new QAction(caption, &window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    return action;
}

QToolButton* MakeButton(QWidget* parent, QAction* action, Qt::ToolButtonStyle style)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(style);
    // TabFocus means a click on the button does not take focus, so focus stays where it was, for
    // example on the map for the arrow keys.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The image format of a picture's file name; PNG unless the name says otherwise.
const char* ImageFormat(const std::string& target)
{
    // The suffix is compared in lower case, so "Bild.JPG" is written as JPG. Any other suffix,
    // ".tif" for instance, gets PNG, while the file name itself is kept.
    const QString suffix = QFileInfo(Q(target)).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "JPG";
    if (suffix == QLatin1String("bmp"))
        return "BMP";
    return "PNG";
}

} // namespace

TMapWindow::TMapWindow(TNimbora& main)
    : TVemo_Allgemein(&main, TWindowRole::Main)
    , FMain(main)
{
    setObjectName(QStringLiteral("Map"));
    setWindowTitle(QStringLiteral("Karte"));
    auto* layout = new QVBoxLayout(Panel());
    const int margin = ScaleDpi(8, this);
    layout->setContentsMargins(margin, margin, margin, margin);

    auto* fit = MakeAction(*this, "AcFitMap", QStringLiteral("&Ganze Karte"), {QKeySequence(Qt::Key_Home)});
    auto* zoomIn =
        MakeAction(*this, "AcZoomIn", QStringLiteral("+"),
                   {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence::ZoomIn});
    auto* zoomOut =
        MakeAction(*this, "AcZoomOut", QStringLiteral("−"),
                   {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence::ZoomOut});
    FSaveAction = MakeAction(*this, "AcSaveMap", QStringLiteral("Karte &speichern..."),
                             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    auto* reread = MakeAction(*this, "AcReread", QStringLiteral("Neu lesen"), {QKeySequence(Qt::Key_F5)});
    zoomIn->setToolTip(QStringLiteral("Vergrößern (+, Mausrad)"));
    zoomOut->setToolTip(QStringLiteral("Verkleinern (-, Mausrad)"));
    fit->setToolTip(QStringLiteral("Zeigt die ganze Karte (Pos1)"));
    FSaveAction->setToolTip(QStringLiteral("Speichert die Ansicht als Bild (Strg+Umschalt+S)"));

    auto* choice = new QHBoxLayout;
    auto* durationLabel = new QLabel(QStringLiteral("&Dauerstufe:"), Panel());
    FDurationBox = new QComboBox(Panel());
    FDurationBox->setObjectName(QStringLiteral("cbMapDuration"));
    FDurationBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    durationLabel->setBuddy(FDurationBox);
    auto* periodLabel = new QLabel(QStringLiteral("&Wiederkehrzeit:"), Panel());
    FPeriodBox = new QComboBox(Panel());
    FPeriodBox->setObjectName(QStringLiteral("cbMapPeriod"));
    FPeriodBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    periodLabel->setBuddy(FPeriodBox);
    // If the stored period is not one of kReturnPeriods, no index is set here, and the first item
    // added stays current.
    const std::int32_t storedPeriod = GetRegKey("period", kDefaultPeriod, true);
    for (std::size_t k = 0; k < kReturnPeriods.size(); ++k) {
        const auto years = static_cast<int>(kReturnPeriods[k]);
        // The item data is the position in kReturnPeriods. ChoiceChanged uses the box's current
        // index, which is the same number.
        FPeriodBox->addItem(Q(IntToStr(years) + " a"), static_cast<int>(k));
        if (years == storedPeriod)
            FPeriodBox->setCurrentIndex(static_cast<int>(k));
    }
    choice->addWidget(durationLabel);
    choice->addWidget(FDurationBox);
    choice->addSpacing(ScaleDpi(12, this));
    choice->addWidget(periodLabel);
    choice->addWidget(FPeriodBox);
    choice->addStretch(1);
    choice->addWidget(MakeButton(Panel(), zoomIn, Qt::ToolButtonTextOnly));
    choice->addWidget(MakeButton(Panel(), zoomOut, Qt::ToolButtonTextOnly));
    choice->addWidget(MakeButton(Panel(), fit, Qt::ToolButtonTextOnly));
    choice->addWidget(MakeButton(Panel(), FSaveAction, Qt::ToolButtonTextOnly));
    layout->addLayout(choice);

    FView = new TMapView(Panel());
    layout->addWidget(FView, 1);

    FStatusLabel = new QLabel(Panel());
    FStatusLabel->setObjectName(QStringLiteral("lblMapStatus"));
    FStatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(FStatusLabel);
    auto* buttons = new QHBoxLayout;
    auto* hint = new QLabel(QStringLiteral("Klick: Werte der Kachel · Rechtsklick: Neuer Ort hier"), Panel());
    hint->setObjectName(QStringLiteral("lblMapHint"));
    // Disabled, the hint label is drawn greyed.
    hint->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Schließen"), Panel());
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);
    buttons->addWidget(hint);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(fit, &QAction::triggered, FView, &TMapView::FitAll);
    connect(zoomIn, &QAction::triggered, FView, &TMapView::ZoomIn);
    connect(zoomOut, &QAction::triggered, FView, &TMapView::ZoomOut);
    connect(FSaveAction, &QAction::triggered, this, &TMapWindow::SavePicture);
    connect(reread, &QAction::triggered, this, &TMapWindow::Reread);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The boxes are connected only after they are filled, so filling them here triggers no
    // ChoiceChanged. The duration box stays empty until FillDurations has a map.
    connect(FDurationBox, &QComboBox::currentIndexChanged, this, [this] { ChoiceChanged(); });
    connect(FPeriodBox, &QComboBox::currentIndexChanged, this, [this] { ChoiceChanged(); });
    connect(FView, &TMapView::TileHovered, this, &TMapWindow::ShowHover);
    connect(FView, &TMapView::TileClicked, this, [this](int iTile) { FMain.ShowTileValues(iTile); });
    connect(FView, &TMapView::NewSiteRequested, this, [this](double lon, double lat) {
        // The point is rounded to five decimals, so a longitude of 8.6821234 is passed as 8.68212.
        FMain.AddLocationAt(
            {std::round(lon * kPointDecimals) / kPointDecimals, std::round(lat * kPointDecimals) / kPointDecimals});
    });
    // Every change of the main window's state is checked. Follow reads again only when the map's
    // key changes.
    connect(&FMain, &TNimbora::StateChanged, this, &TMapWindow::Follow);

    resize(ScaleDpi(720, this), ScaleDpi(820, this));
    // This message shows until the first read ends.
    FView->SetMessage(QStringLiteral("Die Karte wird gelesen ..."));
    FView->setFocus();
}

void TMapWindow::showEvent(QShowEvent* event)
{
    TVemo_Allgemein::showEvent(event);
    // Deferring the call to the event loop lets the show finish before Follow checks isVisible and
    // starts a read.
    QTimer::singleShot(0, this, &TMapWindow::Follow);
}

void TMapWindow::Follow()
{
    // A change that arrives while hidden, reading or busy is not queued. It is taken up by the
    // next call.
    if (!isVisible() || FbReading || FMain.Busy())
        return;
    TNimboraController& controller = FMain.Controller();
    const std::string key = EditionMapKey(controller);
    if (key == FsKey)
        return;
    // The key is set before the read, so a further call for the same state starts no second read.
    FsKey = key;
    FbReading = true;
    // Another edition or other files: the old map lets go of its edition before the new one is
    // read, so that the two are never in memory at once.
    if (FView->Map() != nullptr && FView->Map()->TilesKey() != controller.EditionDepthsKey()) {
        FView->SetMap(nullptr, false);
        FView->SetMessage(QStringLiteral("Die Karte wird gelesen ..."));
    }
    // The notice appears only if the read is still running after the delay.
    QTimer::singleShot(kReadingNoticeDelayMs, this, [this] {
        if (FbReading)
            SetStatus(QStringLiteral("Die Karte wird gelesen ... (Esc im Hauptfenster bricht ab)"), false);
    });
    // The window lives as long as the main window, whose destructor waits for the run.
    const bool bStarted = FMain.RunLong([this, &controller, previous = FView->Map()] {
        std::shared_ptr<const TEditionMap> map;
        std::string sProblem = EditionFilesProblem(controller);
        bool bStopped = false;
        try {
            // A problem found with the edition's files skips the read and is reported like an
            // exception's message.
            if (sProblem.empty())
                map = ReadEditionMap(controller, previous.get());
        } catch (const EStopped&) {
            bStopped = true;
        } catch (const std::exception& e) {
            sProblem = e.what();
        }
        // The stop request is cleared after every run, so it cannot stop the next read.
        controller.ClearStop();
        // Queued to the window's thread, ShowMap runs in its event loop and not inside the run.
        QMetaObject::invokeMethod(
            this, [this, map, sProblem, bStopped] { ShowMap(map, sProblem, bStopped); }, Qt::QueuedConnection);
    });
    if (!bStarted) {
        // If the run could not start, the key is cleared so a later Follow tries again.
        FbReading = false;
        FsKey.clear();
    }
}

void TMapWindow::Reread()
{
    // Clearing the key makes Follow read again even when nothing changed. Follow's other checks
    // still apply.
    FsKey.clear();
    Follow();
}

void TMapWindow::ShowMap(const std::shared_ptr<const TEditionMap>& map, const std::string& sProblem, bool bStopped)
{
    FbReading = false;
    ++FiShownReadings;
    // After a stop or a failure FsKey still holds the key, so Follow will not retry the same state
    // by itself. Only Reread (F5) clears it. The view keeps what it showed, and a pending save
    // stays pending.
    if (bStopped) {
        SetStatus(QStringLiteral("Das Lesen wurde abgebrochen. F5 liest die Karte neu."), true);
        return;
    }
    if (map == nullptr) {
        FView->SetMap(nullptr, false);
        FView->SetMessage(Q(sProblem));
        SetStatus(Q(sProblem), true);
        setWindowTitle(QStringLiteral("Karte"));
        return;
    }
    // Another edition or other files are shown whole; other sites keep the view.
    const bool bNewTiles = FView->Map() == nullptr || FView->Map()->TilesKey() != map->TilesKey();
    setWindowTitle(Q("Karte: " + map->DataSource()));
    if (bNewTiles)
        FillDurations(*map);
    FView->SetMap(map, bNewTiles);
    ChoiceChanged();
    SetStatus(QString(), false);
    // A save asked for during the read is written now, once the map is drawn.
    WritePending();
}

void TMapWindow::FillDurations(const TEditionMap& map)
{
    // The current duration is kept by its value, not its position, because editions may list other
    // durations. The first time, it comes from the registry. If the value is missing, the first
    // item, which clear and addItem make current, is used.
    const int kept = FDurationBox->currentIndex() >= 0 ? FDurationBox->currentData().toInt()
                                                       : GetRegKey("duration", kDefaultDuration, true);
    // Signals are blocked during the refill. ShowMap calls ChoiceChanged once afterwards.
    const QSignalBlocker block(FDurationBox);
    FDurationBox->clear();
    const std::span<const std::int32_t> durations = map.Edition().Durations();
    for (std::size_t d = 0; d < durations.size(); ++d) {
        FDurationBox->addItem(Q(IntToStr(durations[d]) + " min"), durations[d]);
        if (durations[d] == kept)
            FDurationBox->setCurrentIndex(static_cast<int>(d));
    }
}

void TMapWindow::ChoiceChanged()
{
    const std::shared_ptr<const TEditionMap>& map = FView->Map();
    // With no map, or no durations yet, there is no field to choose and nothing is stored.
    if (map == nullptr || FDurationBox->currentIndex() < 0)
        return;
    SetRegKey("duration", static_cast<std::int32_t>(FDurationBox->currentData().toInt()), true);
    SetRegKey("period", static_cast<std::int32_t>(kReturnPeriods[static_cast<std::size_t>(FPeriodBox->currentIndex())]),
              true);
    // The duration index follows the order of the edition's Durations, in which FillDurations
    // added them. The period index follows kReturnPeriods.
    FView->SetField(map->Field(static_cast<std::size_t>(FDurationBox->currentIndex()),
                               static_cast<std::size_t>(FPeriodBox->currentIndex())));
}

void TMapWindow::ShowHover(int iTile)
{
    const std::shared_ptr<const TEditionMap>& map = FView->Map();
    if (map == nullptr || iTile == -1) {
        FStatusLabel->clear();
        return;
    }
    std::string text = TileCaption(iTile, map->Version());
    const TMapField& field = FView->Field();
    // A tile may have no place in the field, or a NaN depth. Both read as "keine Daten". Otherwise
    // the text ends, for example, in " · hN = 42.3 mm".
    const std::optional<std::size_t> index = map->MapIndex(iTile);
    if (index && !std::isnan(field.depths[*index]))
        text += " · hN = " + FormatFixed(field.depths[*index], 1, UserFormat()) + " mm";
    else
        text += " · keine Daten";
    SetStatus(Q(text), false);
}

void TMapWindow::SetStatus(const QString& text, bool bProblem)
{
    FStatusLabel->setText(text);
    // An empty style sheet restores the default text colour after a problem.
    FStatusLabel->setStyleSheet(bProblem ? QStringLiteral("color: #a00000;") : QString());
}

void TMapWindow::SavePicture()
{
    GuardedCall("TMapWindow.SavePicture", [this] {
        // During a read there is no map yet, but a save may still be asked for. It is written when
        // the map is shown.
        if (FView->Map() == nullptr && !FbReading) {
            SetStatus(QStringLiteral("Es gibt keine Karte zu speichern."), true);
            return;
        }
        std::string folder = GetRegKey("folder", "", true);
        // A stored folder that no longer exists falls back to the home folder.
        if (folder.empty() || !DirectoryExistsReconnect(folder))
            folder = QDir::homePath().toStdString();
        // The suggested name comes from the map's data source, or "Karte" while no map is shown
        // yet.
        const std::string name = FView->Map() != nullptr ? FView->Map()->DataSource() : std::string("Karte");
        TQtUserInterface ui(this);
        const std::optional<std::string> target =
            AskSaveTarget(ui, "PNG-Bild|*.png|JPEG-Bild|*.jpg;*.jpeg|BMP-Bild|*.bmp|Alle Dateien|*.*",
                          std::vector<std::string>{".png", ".jpg", ".jpeg", ".bmp"},
                          WithTrailingSep(folder) + FileNameFromText("Karte " + name, "Karte") + ".png");
        if (!target)
            return;
        // The chosen folder is remembered for the next save.
        SetRegKey("folder", ExtractFilePath(*target), true);
        FsPendingSave = target;
        if (FbReading)
            SetStatus(QStringLiteral("Die Karte wird gespeichert, sobald sie gezeichnet ist."), false);
        else
            WritePending();
    });
}

void TMapWindow::WritePending()
{
    if (!FsPendingSave || FView->Map() == nullptr)
        return;
    const std::string target = *FsPendingSave;
    // The request is taken before writing, so a failed write is not tried again on the next
    // ShowMap.
    FsPendingSave.reset();
    GuardedCall("TMapWindow.SavePicture", [&] {
        WritePicture(target);
        SetStatus(Q("Gespeichert: " + target), false);
    });
}

void TMapWindow::WritePicture(const std::string& target) const
{
    // The picture has the window's logical size, at no fewer than one device pixel per logical
    // pixel.
    const QImage picture = FView->Picture(size(), std::max<qreal>(1.0, devicePixelRatioF()));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded in memory first. A failed encoding throws before the target file is
    // touched.
    QImageWriter writer(&buffer, ImageFormat(target));
    if (!writer.write(picture))
        throw Exception("Das Bild \"" + target +
                        "\" konnte nicht erzeugt werden: " + writer.errorString().toStdString());
    // Never a half-written picture in the place of an older one.
    TReplacingFile file(target);
    file.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    file.Commit();
}

} // namespace nimbora
