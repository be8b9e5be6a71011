// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results window's tab "Kurven": the site's depth-duration curves (TIdfChart) and "Als PNG
// speichern...", which writes the picture as it is drawn.
#include <QWidget>
#include <optional>

#include "workflow/SiteResults.h"

class QPushButton;

namespace nimbora {

class TIdfChart;

class TCurvesTab final : public QWidget {
    Q_OBJECT

public:
    explicit TCurvesTab(QWidget* parent);

    void SetSite(const std::optional<TSiteDepths>& site);
    TIdfChart& Chart() const { return *FChart; }

public slots:
    void SavePicture();

private:
    std::optional<TSiteDepths> FSite;
    TIdfChart* FChart = nullptr;
    QPushButton* FSave = nullptr;
};

} // namespace nimbora
