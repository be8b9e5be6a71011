// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results window's tab "Nachbarn": the 3 x 3 tiles around the site's tile for a duration and
// return period chosen here, each with its depth and its difference to the site's tile in percent,
// the site's tile marked; tiles without data and beyond the raster said as such; for a site given by
// latitude/longitude the distance from its point to the nearest border of its tile.
#include <QWidget>
#include <memory>
#include <optional>

#include "workflow/SiteResults.h"

class QComboBox;
class QLabel;
class QTableWidget;

namespace nimbora {

class TNeighboursTab final : public QWidget {
    Q_OBJECT

public:
    explicit TNeighboursTab(QWidget* parent);

    void SetSite(const TCurrentSite& current);

private:
    void Fill();

    std::optional<TSiteDepths> FSite;
    std::shared_ptr<const TEditionDepths> FEdition;
    QComboBox* FDuration = nullptr;
    QComboBox* FPeriod = nullptr;
    QTableWidget* FGrid = nullptr;
    QLabel* FBorder = nullptr;
};

} // namespace nimbora
