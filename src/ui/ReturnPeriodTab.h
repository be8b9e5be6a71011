// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results window's tab "Wiederkehrzeit": how rare measured rains are at the site. A duration
// and one or more measured depths in, for each the return period out, found as nimbora-cli
// return-period finds it (the edition's distribution parameters where it has them, else the depth
// table) and said in the same words, in the desktop's number format.
#include <QWidget>
#include <optional>
#include <vector>

#include "workflow/SiteResults.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace nimbora {

class TNimbora;
class TNumberEdit;

class TReturnPeriodTab final : public QWidget {
    Q_OBJECT

public:
    TReturnPeriodTab(TNimbora& main, QWidget* parent);

    // The site whose depths answer; none: nothing can be computed.
    void SetSite(const std::optional<TSiteDepths>& site);

public slots:
    // Reads the fields and computes on the main window's worker (the parameter table may have to
    // be read first).
    void Compute();

private:
    void ShowResults(const std::vector<double>& depths, const std::vector<TReturnPeriodResult>& results,
                     const std::string& sProblem);

    TNimbora& FMain;
    std::optional<TSiteDepths> FSite;
    TNumberEdit* FDuration = nullptr;
    QLineEdit* FDepths = nullptr;
    QPushButton* FCompute = nullptr;
    QTableWidget* FTable = nullptr;
    QLabel* FProblem = nullptr;
};

// The depths of a text such as "12,5; 30 41.7" (the user's separator or a decimal point, the
// numbers apart by ";" or blanks); nullopt and the offending part in `sBad` when one is no depth
// above 0.
std::optional<std::vector<double>> ParseDepthList(const std::string& text, std::string& sBad);

} // namespace nimbora
