// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReturnPeriodTab.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "MainWindow.h"
#include "NumberEdit.h"
#include "ResultsWidgets.h"
#include "frame/FormatSettings.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"

namespace nimbora {

namespace {

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

// Splits the text at semicolons and spaces and skips empty fields; every remaining field must be a
// positive finite number, so "25; 32,5; 48" with a comma as the user's separator gives {25, 32.5,
// 48}. The first bad field goes to sBad and nullopt is returned; blank text gives an empty vector
// instead.
std::optional<std::vector<double>> ParseDepthList(const std::string& text, std::string& sBad)
{
    std::vector<double> depths;
    for (const std::string& part : SplitString(ReplaceAll(text, ";", " "), " ")) {
        const std::string field = Trim(part);
        if (field.empty())
            continue;
        // Read as the number fields read (TNumberEdit): the user's separator or a decimal point.
        double d = 0;
        // !(d > 0) also rejects NaN along with zero and negative values; isfinite rejects
        // infinity.
        if (!TryParseDecimal(field, d, UserFormat()) || !(d > 0) || !std::isfinite(d)) {
            sBad = field;
            return std::nullopt;
        }
        depths.push_back(d);
    }
    return depths;
}

TReturnPeriodTab::TReturnPeriodTab(TNimbora& main, QWidget* parent)
    : QWidget(parent)
    , FMain(main)
{
    setObjectName(QStringLiteral("tabReturnPeriod"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    FDuration = new TNumberEdit(5, 10080, this);
    FDuration->setObjectName(QStringLiteral("edDuration"));
    // The duration field starts at 60 minutes.
    FDuration->SetValue(60);
    FDepths = new QLineEdit(this);
    FDepths->setObjectName(QStringLiteral("edDepths"));
    FDepths->setPlaceholderText(QStringLiteral("z. B. 25; 32,5; 48"));
    auto* durationLabel = new QLabel(QStringLiteral("&Dauer D [min]:"), this);
    durationLabel->setBuddy(FDuration);
    auto* depthsLabel = new QLabel(QStringLiteral("gemessene &Niederschlagshöhen hN [mm]:"), this);
    depthsLabel->setBuddy(FDepths);
    FCompute = new QPushButton(QStringLiteral("&Berechnen"), this);
    FCompute->setObjectName(QStringLiteral("btnReturnPeriod"));
    FCompute->setAutoDefault(false);
    fields->addWidget(durationLabel, 0, 0);
    fields->addWidget(FDuration, 0, 1);
    fields->addWidget(depthsLabel, 1, 0);
    fields->addWidget(FDepths, 1, 1);
    fields->addWidget(FCompute, 1, 2);
    fields->setColumnStretch(1, 1);
    layout->addLayout(fields);

    FTable = MakeValueTable(this, "tblReturnPeriods",
                            {QStringLiteral("hN [mm]"), QStringLiteral("Wiederkehrzeit"), QStringLiteral("Verfahren")});
    // The method's text takes what the numbers leave, and its rows grow with it.
    FTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The first two columns fit their numbers, while the third keeps the Stretch mode
    // MakeValueTable set.
    FTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    FTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    FTable->setWordWrap(true);
    layout->addWidget(FTable, 1);
    FProblem = MakeProblemLabel(this, "lblReturnPeriodProblem");
    layout->addWidget(FProblem);

    connect(FCompute, &QPushButton::clicked, this, &TReturnPeriodTab::Compute);
    // Pressing Enter in the depths field computes as well.
    connect(FDepths, &QLineEdit::returnPressed, this, &TReturnPeriodTab::Compute);
}

void TReturnPeriodTab::SetSite(const std::optional<TSiteDepths>& site)
{
    FSite = site;
    // A new site drops the old results and message; computing is possible only with a site.
    FTable->setRowCount(0);
    FProblem->clear();
    FCompute->setEnabled(FSite.has_value());
}

void TReturnPeriodTab::Compute()
{
    if (!FSite)
        return;
    const std::optional<double> duration = FDuration->Value();
    if (!duration) {
        // An unreadable duration shows the field's own problem text, with "Dauer" as the field
        // name.
        FProblem->setText(FDuration->Problem(QStringLiteral("Dauer")));
        return;
    }
    std::string bad;
    const std::optional<std::vector<double>> depths = ParseDepthList(FDepths->text().toStdString(), bad);
    if (!depths || depths->empty()) {
        // There are two cases: a field that is no positive number, quoted in shortened form, or no
        // field at all.
        FProblem->setText(depths ? QStringLiteral("Bitte mindestens eine Niederschlagshöhe in mm eingeben.")
                                 : Q("„" + ShortForMessage(bad) + "“ ist keine Niederschlagshöhe über 0 mm."));
        return;
    }
    FProblem->clear();
    // The parameter table is the process's own: the computation runs where the main window's
    // runs do, one at a time.
    const TSiteDepths site = *FSite;
    const double dDuration = *duration;
    const std::vector<double> measured = *depths;
    TNimboraController& controller = FMain.Controller();
    const bool bStarted = FMain.RunLong([this, &controller, site, dDuration, measured] {
        std::vector<TReturnPeriodResult> results;
        std::string sProblem;
        try {
            // On a stop, the problem text becomes EStopped::kText and results stays empty.
            results = SiteReturnPeriods(controller, site, dDuration, measured);
        } catch (const EStopped&) {
            sProblem = EStopped::kText;
        } catch (const std::exception& e) {
            sProblem = e.what();
        }
        // Any stop that was asked for is used up here, as StartReading does in the results window.
        controller.ClearStop();
        // measured travels with the results, so that row i can pair the i-th depth with the i-th
        // result.
        QMetaObject::invokeMethod(
            this, [this, measured, results, sProblem] { ShowResults(measured, results, sProblem); },
            Qt::QueuedConnection);
    });
    // A refused run only shows the busy message; nothing was sent to the worker.
    if (!bStarted)
        FProblem->setText(QStringLiteral("Das Hauptfenster ist beschäftigt; bitte gleich noch einmal."));
}

void TReturnPeriodTab::ShowResults(const std::vector<double>& depths, const std::vector<TReturnPeriodResult>& results,
                                   const std::string& sProblem)
{
    // An empty sProblem clears the label; after a failure results is empty, so the table is
    // emptied as well.
    FProblem->setText(Q(sProblem));
    FTable->setRowCount(static_cast<int>(results.size()));
    for (std::size_t i = 0; i < results.size(); ++i) {
        const auto row = static_cast<int>(i);
        auto* depth = new QTableWidgetItem(Q(FloatToStr(depths[i], UserFormat())));
        depth->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        FTable->setItem(row, 0, depth);
        FTable->setItem(row, 1, new QTableWidgetItem(Q(ReturnPeriodText(results[i], UserFormat()))));
        // The method text uses the data source of the site held at display time.
        FTable->setItem(row, 2, new QTableWidgetItem(Q(ReturnPeriodMethodText(results[i], FSite->sDataSource))));
    }
}

} // namespace nimbora
