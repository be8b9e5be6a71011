// SPDX-License-Identifier: GPL-3.0-or-later
#include "NeighboursTab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "DpiScaling.h"
#include "frame/FormatSettings.h"
#include "frame/NumberText.h"
#include "workflow/SiteNeighbours.h"

namespace nimbora {

namespace {

// Builds one cell's text, with the tile's column and row on the first line. An Outside or NoData
// tile gets only a note and no depth. A Data tile must carry d_hN, because it is dereferenced
// without a check. The site's cell gets the prefix "Ort: " and no percentage, since it is the
// reference the others are measured against.
std::string CellText(const TNeighbour& n, bool bSite)
{
    const std::string place = "Spalte " + IntToStr(n.iCol) + ", Zeile " + IntToStr(n.iRow);
    switch (n.state) {
    case TNeighbourState::Outside: return place + "\naußerhalb des Rasters";
    case TNeighbourState::NoData: return place + "\nkeine Daten";
    case TNeighbourState::Data: break;
    }
    std::string text = (bSite ? "Ort: " : "") + place + "\nhN = " + FormatFixed(*n.d_hN, 1, UserFormat()) + " mm";
    if (!bSite && n.dDifferencePercent) {
        // Rounding comes before the sign test. A difference of 0.04 rounds to 0.0 and so shows as
        // "0,0 %" without a "+". A difference of 3.46 shows as "+3,5 %", while a negative
        // difference takes its "-" from FormatFixed.
        const double d = RoundHalfAway(*n.dDifferencePercent, 1);
        text += "\n" + std::string(d > 0 ? "+" : "") + FormatFixed(d, 1, UserFormat()) + " %";
    }
    return text;
}

} // namespace

TNeighboursTab::TNeighboursTab(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tabNeighbours"));
    auto* layout = new QVBoxLayout(this);
    auto* choice = new QHBoxLayout;
    FDuration = new QComboBox(this);
    FDuration->setObjectName(QStringLiteral("cbNeighbourDuration"));
    FPeriod = new QComboBox(this);
    FPeriod->setObjectName(QStringLiteral("cbNeighbourPeriod"));
    // Each return period is shown as whole years but kept as the double item data that Fill reads
    // back and passes to SiteNeighbours.
    for (const double t : kReturnPeriods)
        FPeriod->addItem(QString::fromStdString("T = " + IntToStr(static_cast<int>(t)) + " a"), t);
    // Preselects the fifth entry of kReturnPeriods.
    FPeriod->setCurrentIndex(4);
    auto* durationLabel = new QLabel(QStringLiteral("&Dauer:"), this);
    durationLabel->setBuddy(FDuration);
    auto* periodLabel = new QLabel(QStringLiteral("&Wiederkehrzeit:"), this);
    periodLabel->setBuddy(FPeriod);
    choice->addWidget(durationLabel);
    choice->addWidget(FDuration);
    choice->addWidget(periodLabel);
    choice->addWidget(FPeriod);
    choice->addStretch(1);
    layout->addLayout(choice);

    // The nine neighbours fill the table row by row: grid index i goes to row i / 3 and column i %
    // 3, so the centre index 4 is the site's own tile.
    FGrid = new QTableWidget(3, 3, this);
    FGrid->setObjectName(QStringLiteral("tblNeighbours"));
    FGrid->horizontalHeader()->hide();
    FGrid->verticalHeader()->hide();
    FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(FGrid, 1);
    FBorder = new QLabel(this);
    FBorder->setObjectName(QStringLiteral("lblBorder"));
    FBorder->setWordWrap(true);
    layout->addWidget(FBorder);

    // Any change of duration or period redraws the grid; SetSite blocks the duration box while
    // rebuilding it, so that redraw happens once.
    connect(FDuration, &QComboBox::currentIndexChanged, this, [this] { Fill(); });
    connect(FPeriod, &QComboBox::currentIndexChanged, this, [this] { Fill(); });
}

void TNeighboursTab::SetSite(const TCurrentSite& current)
{
    FSite = current.site;
    FEdition = current.edition;
    {
        // Without the blocker, clear() and each addItem would emit currentIndexChanged and run
        // Fill on a half-built list.
        const QSignalBlocker block(FDuration);
        // The chosen duration survives a change of site: a site whose edition lacks it (kept 15
        // min, not offered) falls back to the first entry, and on first use 60 min is preferred.
        // With no site the box stays empty and Fill returns early.
        const QVariant kept = FDuration->currentData();
        FDuration->clear();
        if (FSite)
            for (const std::int32_t d : EditionDurations(FSite->version))
                FDuration->addItem(QString::fromStdString(IntToStr(d) + " min"), d);
        const int index = FDuration->findData(kept.isValid() ? kept : QVariant(60));
        FDuration->setCurrentIndex(index >= 0 ? index : 0);
    }
    // The distance is given in metres and shown in km with two decimals: 1234 m becomes "1,23 km".
    // Without a distance, a site gets the note that it is a tile, and no site leaves the label
    // empty.
    if (current.dBorderMetres)
        FBorder->setText(QString::fromStdString("Abstand des Orts zur nächsten Grenze seiner Kachel: " +
                                                FormatFixed(*current.dBorderMetres / 1000.0, 2, UserFormat()) + " km"));
    else
        FBorder->setText(FSite ? QStringLiteral("Der Ort ist als Kachel gegeben: kein Punkt, kein Abstand zur Grenze.")
                               : QString());
    Fill();
}

void TNeighboursTab::Fill()
{
    // Clearing first means a lost site or empty duration list leaves an empty grid, never the
    // previous site's values.
    FGrid->clearContents();
    if (!FSite || !FEdition || FDuration->currentIndex() < 0)
        return;
    const TNeighbourGrid grid =
        SiteNeighbours(*FEdition, FSite->iTile, FDuration->currentData().toInt(), FPeriod->currentData().toDouble());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        auto* item = new QTableWidgetItem(QString::fromStdString(CellText(grid[i], i == 4)));
        item->setTextAlignment(Qt::AlignCenter);
        // The site's cell is set apart in bold on the alternate base colour; neighbours without
        // data are greyed with the placeholder colour.
        if (i == 4) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            item->setBackground(palette().color(QPalette::AlternateBase));
        } else if (grid[i].state != TNeighbourState::Data) {
            item->setForeground(palette().color(QPalette::PlaceholderText));
        }
        FGrid->setItem(static_cast<int>(i / 3), static_cast<int>(i % 3), item);
    }
}

} // namespace nimbora
