// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results window's tab "Modellregen": a block rain (Euler type I or II) of a duration and
// return period at the site, in steps of a few minutes, as a bar chart and a table. "Als CSV
// speichern..." writes the file nimbora-cli design-storm writes for the same rain, decimal points
// and all, so that both front ends give the sewer simulation the same file.
#include <QWidget>
#include <optional>
#include <vector>

#include "export/DesignStormCsv.h"
#include "workflow/SiteResults.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace nimbora {

class TBlockRainChart;
class TNumberEdit;

class TDesignStormTab final : public QWidget {
    Q_OBJECT

public:
    explicit TDesignStormTab(QWidget* parent);

    void SetSite(const std::optional<TSiteDepths>& site);
    // The rain shown and its file's text; empty while none is shown.
    std::string CsvText() const;

public slots:
    void Compute();
    void SaveCsv();

private:
    std::optional<TSiteDepths> FSite;
    TDesignStormInfo FInfo;
    std::vector<double> FSteps;
    QSpinBox* FDuration = nullptr;
    TNumberEdit* FAnnual = nullptr;
    QSpinBox* FStep = nullptr;
    QComboBox* FType = nullptr;
    QPushButton* FCompute = nullptr;
    QPushButton* FSave = nullptr;
    TBlockRainChart* FChart = nullptr;
    QTableWidget* FTable = nullptr;
    QLabel* FProblem = nullptr;
};

} // namespace nimbora
