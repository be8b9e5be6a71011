// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultsWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "CurvesTab.h"
#include "DesignStormTab.h"
#include "DpiScaling.h"
#include "ErrorDisplay.h"
#include "MainWindow.h"
#include "NeighboursTab.h"
#include "ResultsWidgets.h"
#include "ReturnPeriodTab.h"
#include "frame/FileNames.h"
#include "frame/FormatSettings.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"

namespace nimbora {

namespace {

// A reading that ends sooner shows no "reading" text, so that a change of location does not
// make the window flicker.
constexpr int kReadingNoticeDelayMs = 150;

// Converts the workflow's UTF-8 std::string texts to QString.
QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// The user can select the label's text with the mouse, so site and tile texts can be copied.
QLabel* MakeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// Builds everything inside TVemo_Allgemein's Panel(): the site and tile labels on top, then the
// tabs, then the status label and a Close button; the first tab holds the kind box, the CSV
// button, the value table and a note.
TResultsWindow::TResultsWindow(TNimbora& main)
    : TVemo_Allgemein(&main, TWindowRole::Main)
    , FMain(main)
{
    setObjectName(QStringLiteral("Results"));
    setWindowTitle(QStringLiteral("Werte"));
    auto* layout = new QVBoxLayout(Panel());
    const int margin = ScaleDpi(8, this);
    layout->setContentsMargins(margin, margin, margin, margin);

    FSiteLabel = MakeLabel(Panel(), "lblSite");
    QFont bold = FSiteLabel->font();
    bold.setBold(true);
    FSiteLabel->setFont(bold);
    FTileLabel = MakeLabel(Panel(), "lblTile");
    layout->addWidget(FSiteLabel);
    layout->addWidget(FTileLabel);

    FTabs = new QTabWidget(Panel());
    FTabs->setObjectName(QStringLiteral("tabsResults"));
    auto* tablePage = new QWidget(FTabs);
    tablePage->setObjectName(QStringLiteral("tabTable"));
    auto* pageLayout = new QVBoxLayout(tablePage);
    auto* choice = new QHBoxLayout;
    auto* kindLabel = new QLabel(QStringLiteral("&Anzeige:"), tablePage);
    // Only ShowSite fills this box, so it stays empty until the first reading has been shown.
    FKindBox = new QComboBox(tablePage);
    FKindBox->setObjectName(QStringLiteral("cbKind"));
    FKindBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    kindLabel->setBuddy(FKindBox);
    FCsvButton = new QPushButton(QStringLiteral("Als &CSV speichern..."), tablePage);
    FCsvButton->setObjectName(QStringLiteral("btnCsv"));
    FCsvButton->setAutoDefault(false);
    choice->addWidget(kindLabel);
    choice->addWidget(FKindBox);
    choice->addStretch(1);
    choice->addWidget(FCsvButton);
    pageLayout->addLayout(choice);

    QStringList headers;
    // One header per column, with the same kResultsColumns bound that FillTable uses for the
    // cells.
    for (std::size_t c = 0; c < kResultsColumns; ++c)
        headers << Q(ResultsColumnHeader(c));
    FTable = MakeValueTable(tablePage, "tblValues", headers);
    FTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTable->setAlternatingRowColors(true);
    pageLayout->addWidget(FTable, 1);
    FNoteLabel = MakeLabel(tablePage, "lblNote");
    FNoteLabel->setWordWrap(true);
    pageLayout->addWidget(FNoteLabel);
    FTabs->addTab(tablePage, QStringLiteral("&Tabelle"));
    FCurvesTab = new TCurvesTab(FTabs);
    FTabs->addTab(FCurvesTab, QStringLiteral("K&urven"));
    FNeighboursTab = new TNeighboursTab(FTabs);
    FTabs->addTab(FNeighboursTab, QStringLiteral("Nachba&rn"));
    FReturnPeriodTab = new TReturnPeriodTab(main, FTabs);
    FTabs->addTab(FReturnPeriodTab, QStringLiteral("Wieder&kehrzeit"));
    FDesignStormTab = new TDesignStormTab(FTabs);
    FTabs->addTab(FDesignStormTab, QStringLiteral("&Modellregen"));
    layout->addWidget(FTabs, 1);

    FStatusLabel = MakeLabel(Panel(), "lblStatus");
    FStatusLabel->setWordWrap(true);
    layout->addWidget(FStatusLabel);
    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("Schließen"), Panel());
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Ctrl+C belongs to the window, wherever its focus is: the table's own copy would take the
    // current cell only.
    auto* copy = new QAction(QStringLiteral("Kopieren"), this);
    copy->setObjectName(QStringLiteral("AcCopy"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WindowShortcut);
    addAction(copy);
    auto* reread = new QAction(QStringLiteral("Neu lesen"), this);
    reread->setObjectName(QStringLiteral("AcReread"));
    reread->setShortcut(QKeySequence(Qt::Key_F5));
    reread->setShortcutContext(Qt::WindowShortcut);
    addAction(reread);

    connect(copy, &QAction::triggered, this, &TResultsWindow::CopyToClipboard);
    connect(reread, &QAction::triggered, this, &TResultsWindow::Reread);
    connect(FCsvButton, &QPushButton::clicked, this, &TResultsWindow::SaveCsv);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // A change of kind refills the table from the values in FSite without reading again; ShowSite
    // blocks this signal while it rebuilds the box.
    connect(FKindBox, &QComboBox::currentIndexChanged, this, [this] { FillTable(); });
    // Every state change of the main window reaches Follow, which itself drops the call when the
    // window is hidden, a run is busy or the key is unchanged.
    connect(&FMain, &TNimbora::StateChanged, this, &TResultsWindow::Follow);

    // The height leaves room for 22 table rows plus 230 scaled pixels for everything around the
    // table.
    resize(ScaleDpi(720, this), FTable->verticalHeader()->defaultSectionSize() * 22 + ScaleDpi(230, this));
    // The button stays disabled until FillTable has a site to save.
    FCsvButton->setEnabled(false);
}

void TResultsWindow::showEvent(QShowEvent* event)
{
    // The zero-delay timer runs Follow from the event loop once the show has completed, rather
    // than inside this handler.
    TVemo_Allgemein::showEvent(event);
    // The main window may have changed while this one was hidden.
    QTimer::singleShot(0, this, &TResultsWindow::Follow);
}

void TResultsWindow::Follow()
{
    // FbReading stops a second reading from starting while one is pending.
    if (!isVisible() || FbReading || FMain.Busy())
        return;
    TNimboraController& controller = FMain.Controller();
    const std::string key = CurrentSiteKey(controller);
    // The key is compared with that of the shown or pending values, so an unchanged location or
    // edition costs no reading.
    if (key == FsKey)
        return;
    StartReading(key, ReadCurrentSite);
}

void TResultsWindow::ShowTile(std::int32_t iTile)
{
    // Unlike Follow, this does not check whether the window is visible.
    if (FbReading || FMain.Busy())
        return;
    // The key of the main window's location: the tile's values stay until that changes.
    StartReading(CurrentSiteKey(FMain.Controller()),
                 [iTile](TNimboraController& controller) { return ReadTileResults(controller, iTile); });
}

void TResultsWindow::StartReading(const std::string& key, const std::function<TCurrentSite(TNimboraController&)>& read)
{
    TNimboraController& controller = FMain.Controller();
    // FsKey is set before the read finishes, so a Follow arriving in the meantime compares against
    // the pending key and does not start the same reading twice.
    FsKey = key;
    FbReading = true;
    // The notice checks FbReading only when it fires: a reading that ended within
    // kReadingNoticeDelayMs has already reset it, so no text appears.
    QTimer::singleShot(kReadingNoticeDelayMs, this, [this] {
        if (FbReading)
            SetStatus(QStringLiteral("Die Werte werden gelesen ... (Esc im Hauptfenster bricht ab)"), false);
    });
    // The window lives as long as the main window, whose destructor waits for the run: `this`
    // outlasts it.
    const bool bStarted = FMain.RunLong([this, &controller, read] {
        TCurrentSite current;
        bool bStopped = false;
        try {
            // EStopped marks a stop; any other std::exception leaves its message in
            // current.sProblem, which ShowSite shows when there is no site.
            current = read(controller);
        } catch (const EStopped&) {
            bStopped = true;
        } catch (const std::exception& e) {
            current.sProblem = e.what();
        }
        // As every handler of the main window does: a stop asked for is used up.
        controller.ClearStop();
        // The result goes back through a queued call on `this`, so ShowSite runs on the window's
        // thread, with `current` copied into the lambda.
        QMetaObject::invokeMethod(
            this, [this, current, bStopped] { ShowSite(current, bStopped); }, Qt::QueuedConnection);
    });
    // A refused run leaves nothing pending: both fields are reset, so the next Follow tries again.
    if (!bStarted) {
        FbReading = false;
        FsKey.clear();
    }
}

void TResultsWindow::Reread()
{
    // Clearing the key lets Follow get past its comparison; the hidden and busy guards still
    // apply.
    FsKey.clear();
    Follow();
}

void TResultsWindow::ShowSite(const TCurrentSite& current, bool bStopped)
{
    // This is reset first, so the delayed notice and later Follow calls see the reading as
    // finished.
    FbReading = false;
    // After a stop, FSite and the table keep the values shown before.
    if (bStopped) {
        // The key stays, so that the run's end does not start the reading again; F5 does.
        SetStatus(QStringLiteral("Das Lesen wurde abgebrochen. F5 liest die Werte neu."), true);
        // A stopped reading counts as shown, so a caller waiting on ShownReadings is released too.
        ++FiShownReadings;
        return;
    }
    FSite = current.site;
    if (FSite) {
        FSiteLabel->setText(Q(FSite->SiteText(UserFormat())));
        FTileLabel->setText(Q(FSite->TileText() + " · " + FSite->sDataSource));
        setWindowTitle(Q("Werte: " + FSite->SiteText(UserFormat())));
    } else {
        FSiteLabel->setText(QString());
        FTileLabel->setText(QString());
        setWindowTitle(QStringLiteral("Werte"));
    }

    // This keeps the kind chosen before, or uses Depth while the box is still empty before the
    // first reading.
    const TResultsKind kind = FKindBox->currentIndex() >= 0 ? static_cast<TResultsKind>(FKindBox->currentData().toInt())
                                                            : TResultsKind::Depth;
    // Which kinds are offered depends on whether the site has uncertainties; with no site, the
    // list without them is used.
    const std::vector<TResultsKind> kinds = ResultsKinds(FSite && HasUncertainties(*FSite));
    {
        // The blocker keeps clear, addItem and setCurrentIndex from firing currentIndexChanged, so
        // FillTable runs once, below, on the finished box.
        const QSignalBlocker block(FKindBox);
        FKindBox->clear();
        for (const TResultsKind k : kinds)
            FKindBox->addItem(Q(ResultsKindCaption(k)), static_cast<int>(k));
        const auto kept = std::find(kinds.begin(), kinds.end(), kind);
        // The previous kind is selected again if it is still offered, otherwise the first entry.
        FKindBox->setCurrentIndex(kept == kinds.end() ? 0 : static_cast<int>(kept - kinds.begin()));
    }
    FillTable();
    FCurvesTab->SetSite(FSite);
    // The neighbours tab gets the whole TCurrentSite, while the other tabs get only the site.
    FNeighboursTab->SetSite(current);
    FReturnPeriodTab->SetSite(FSite);
    FDesignStormTab->SetSite(FSite);

    if (!FSite) {
        SetStatus(Q(current.sProblem), true);
    } else if (!FSite->warnings.empty()) {
        std::string text = "Es fehlen Werte: " + FSite->warnings.front().Text();
        if (FSite->warnings.size() > 1)
            text += " (und " + IntToStr(FSite->warnings.size() - 1) + " weitere)";
        SetStatus(Q(text), true);
        // This must follow SetStatus, which clears the tooltip; the tooltip lists every warning,
        // one per line.
        FStatusLabel->setToolTip(Q(JoinStrings(
            [&] {
                std::vector<std::string> lines;
                for (const TReadWarning& w : FSite->warnings)
                    lines.push_back(w.Text());
                return lines;
            }(),
            "\n")));
    } else {
        SetStatus(QString(), false);
    }
    // The counter goes up only after all tabs are filled, so a caller waiting for it sees the
    // whole reading.
    ++FiShownReadings;
}

void TResultsWindow::FillTable()
{
    // The selection is cleared first, so CopyText never combines an old selection with the new
    // rows.
    FTable->clearSelection();
    if (!FSite) {
        FTableValues = {};
        FTable->setRowCount(0);
        FNoteLabel->clear();
        FCsvButton->setEnabled(false);
        return;
    }
    // With a site, ShowSite has filled the box, so its current data holds a kind.
    const auto kind = static_cast<TResultsKind>(FKindBox->currentData().toInt());
    FTableValues = SiteResultsTable(*FSite, kind);
    const TFormatSettings& fs = UserFormat();
    FTable->setRowCount(static_cast<int>(FTableValues.rows.size()));
    for (std::size_t r = 0; r < FTableValues.rows.size(); ++r)
        for (std::size_t c = 0; c < kResultsColumns; ++c) {
            auto* item = new QTableWidgetItem(Q(ResultsCellText(FTableValues, r, c, fs)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Column c above 0 shows rows[r][c - 1]; for example, cell 3 shows value 2, and a
            // missing value gets the tooltip.
            if (c > 0 && !FTableValues.rows[r][c - 1])
                item->setToolTip(QStringLiteral("Kein Wert"));
            FTable->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    // The note depends on the kind and on the site's class factor type.
    FNoteLabel->setText(Q(ResultsKindNote(kind, FSite->kld.ClassFactorType) + ". Datenbasis: Deutscher Wetterdienst"));
    FCsvButton->setEnabled(true);
}

QString TResultsWindow::CopyText() const
{
    if (!FSite)
        return {};
    const QModelIndexList selected = FTable->selectionModel()->selectedIndexes();
    // With no cell or only one cell selected, the whole table is copied with its header through
    // ResultsTableText.
    if (selected.size() < 2)
        return Q(ResultsTableText(FTableValues, UserFormat()));
    // These loops find the bounding rectangle of all selected cells.
    int top = selected.front().row();
    int bottom = top;
    int left = selected.front().column();
    int right = left;
    for (const QModelIndex& index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    QString text;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            if (c > left)
                text += QLatin1Char('\t');
            // Unselected cells inside the rectangle give empty fields, so columns stay aligned:
            // selecting (0,1) and (2,3) gives three lines of three tab-separated fields.
            if (FTable->selectionModel()->isSelected(FTable->model()->index(r, c)))
                text += FTable->item(r, c)->text();
        }
        text += QLatin1Char('\n');
    }
    return text;
}

void TResultsWindow::CopyToClipboard()
{
    const QString text = CopyText();
    // An empty text, as when there is no site, leaves the clipboard unchanged.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TResultsWindow::SaveCsv()
{
    if (!FSite)
        return;
    // The body runs inside GuardedCall under the name "TResultsWindow.SaveCsv".
    GuardedCall("TResultsWindow.SaveCsv", [this] {
        const std::optional<std::string> target =
            AskResultsFile(this, GetRegKey("csvfolder", "", true), *FSite, "Werte", kCsvFilter, ".csv");
        if (!target)
            return;
        WriteResultsCsv(*target, *FSite, FTableValues, UserFormat());
        // The folder is remembered only after WriteResultsCsv has returned.
        SetRegKey("csvfolder", ExtractFilePath(*target), true);
        SetStatus(Q("Gespeichert: " + *target), false);
    });
}

void TResultsWindow::SetStatus(const QString& text, bool bProblem)
{
    FStatusLabel->setText(text);
    // Every status clears the tooltip; ShowSite sets the warning tooltip after calling this.
    FStatusLabel->setToolTip(QString());
    FStatusLabel->setStyleSheet(bProblem ? QStringLiteral("color: #a00000;") : QString());
}

} // namespace nimbora
