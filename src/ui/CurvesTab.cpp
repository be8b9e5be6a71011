// SPDX-License-Identifier: GPL-3.0-or-later
#include "CurvesTab.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "ErrorDisplay.h"
#include "IdfChart.h"
#include "ResultsWidgets.h"
#include "frame/ReplacingFile.h"

namespace nimbora {

TCurvesTab::TCurvesTab(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tabCurves"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    FSave = new QPushButton(QStringLiteral("Als &PNG speichern..."), this);
    FSave->setObjectName(QStringLiteral("btnCurvesPng"));
    // With autoDefault off, the button does not become the default while focused, so Enter is left
    // to the window's own handling.
    FSave->setAutoDefault(false);
    // The button stays disabled until SetSite gives a site.
    FSave->setEnabled(false);
    buttons->addStretch(1);
    buttons->addWidget(FSave);
    layout->addLayout(buttons);
    FChart = new TIdfChart(this);
    layout->addWidget(FChart, 1);
    connect(FSave, &QPushButton::clicked, this, &TCurvesTab::SavePicture);
}

void TCurvesTab::SetSite(const std::optional<TSiteDepths>& site)
{
    FSite = site;
    // Without a site the chart gets an empty table, which clears it.
    FChart->SetTable(FSite ? SiteResultsTable(*FSite, TResultsKind::Depth) : TResultsTable{});
    FSave->setEnabled(FSite.has_value());
}

void TCurvesTab::SavePicture()
{
    // This guard makes the slot do nothing when it is called directly while no site is set.
    if (!FSite)
        return;
    // Errors from the file dialog, the encoding or the write go to the error display under this
    // name.
    GuardedCall("TResultsWindow.SaveCurves", [this] {
        const std::optional<std::string> target =
            AskResultsFile(this, {}, *FSite, "Kurven", "PNG-Bild|*.png|Alle Dateien|*.*", ".png");
        if (!target)
            return;
        // The picture is encoded to PNG in memory first, so the file only ever receives complete
        // bytes.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        FChart->grab().save(&buffer, "PNG");
        // Never a half-written picture in the place of an older one.
        TReplacingFile file(*target);
        file.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        // The file is committed only after the whole picture has been written.
        file.Commit();
    });
}

} // namespace nimbora
