// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesignStormTab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "BlockRainChart.h"
#include "ErrorDisplay.h"
#include "NumberEdit.h"
#include "ResultsWidgets.h"
#include "frame/FormatSettings.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"

namespace nimbora {

namespace {

// Short helper for the many UTF-8 std::string to QString conversions in this file.
QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// A minute spin box with the given object name, range and start value.
QSpinBox* MakeMinutes(QWidget* parent, const char* name, int min, int max, int value)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(min, max);
    box->setValue(value);
    box->setSuffix(QStringLiteral(" min"));
    return box;
}

} // namespace

TDesignStormTab::TDesignStormTab(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tabDesignStorm"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    // The duration runs from 5 minutes to 10080 (one week), starting at 60.
    FDuration = MakeMinutes(this, "sbDuration", 5, 10080, 60);
    FAnnual = new TNumberEdit(1, 100, this);
    FAnnual->setObjectName(QStringLiteral("edAnnual"));
    FAnnual->SetValue(10);
    FStep = MakeMinutes(this, "sbStep", 1, 1440, 5);
    FType = new QComboBox(this);
    FType->setObjectName(QStringLiteral("cbEulerType"));
    // Each item carries its TEulerType as int data, read back in Compute; Type II comes first, so
    // it is the default.
    FType->addItem(QStringLiteral("Euler Typ II (Spitze bei einem Drittel)"), static_cast<int>(TEulerType::TypeII));
    FType->addItem(QStringLiteral("Euler Typ I (Spitze am Anfang)"), static_cast<int>(TEulerType::TypeI));
    // The fields are laid out two per grid row: entry r goes to grid row r / 2 and columns 0-1 or
    // 2-3, so "Intervall" (r = 2) lands in row 1, columns 0 and 1; column 4 holds the buttons.
    const std::pair<const char*, QWidget*> rows[] = {
        {"&Dauer D:", FDuration}, {"&Wiederkehrzeit T [a]:", FAnnual}, {"&Intervall:", FStep}, {"T&yp:", FType}};
    int row = 0;
    for (const auto& [caption, field] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        // The buddy makes the label's & mnemonic move the focus to the field.
        label->setBuddy(field);
        fields->addWidget(label, row / 2, (row % 2) * 2);
        fields->addWidget(field, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    FCompute = new QPushButton(QStringLiteral("&Berechnen"), this);
    FCompute->setObjectName(QStringLiteral("btnDesignStorm"));
    FCompute->setAutoDefault(false);
    FSave = new QPushButton(QStringLiteral("Als &CSV speichern..."), this);
    FSave->setObjectName(QStringLiteral("btnStormCsv"));
    FSave->setAutoDefault(false);
    FSave->setEnabled(false);
    fields->addWidget(FCompute, 0, 4);
    fields->addWidget(FSave, 1, 4);
    // Only the field columns stretch; the label columns keep their natural width.
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    layout->addLayout(fields);

    FChart = new TBlockRainChart(this);
    layout->addWidget(FChart, 2);
    FTable = MakeValueTable(this, "tblDesignStorm",
                            {QStringLiteral("Ende [min]"), QStringLiteral("hN [mm]"), QStringLiteral("i [l/(s·ha)]")});
    layout->addWidget(FTable, 1);
    FProblem = MakeProblemLabel(this, "lblDesignStormProblem");
    layout->addWidget(FProblem);

    connect(FCompute, &QPushButton::clicked, this, &TDesignStormTab::Compute);
    connect(FSave, &QPushButton::clicked, this, &TDesignStormTab::SaveCsv);
}

// A rain computed before belongs to the old site, so every shown result and the save button are
// cleared; Compute is enabled only while there is a site.
void TDesignStormTab::SetSite(const std::optional<TSiteDepths>& site)
{
    FSite = site;
    FSteps.clear();
    FChart->SetSteps({}, 0);
    FTable->setRowCount(0);
    FProblem->clear();
    FSave->setEnabled(false);
    FCompute->setEnabled(FSite.has_value());
}

void TDesignStormTab::Compute()
{
    if (!FSite)
        return;
    // Clearing first means input rejected below leaves no steps, so SaveCsv does nothing and
    // CsvText answers empty.
    FSteps.clear();
    FSave->setEnabled(false);
    const std::optional<double> annual = FAnnual->Value();
    if (!annual) {
        FProblem->setText(FAnnual->Problem(QStringLiteral("Wiederkehrzeit")));
        return;
    }
    const int iDuration = FDuration->value();
    const int iStep = FStep->value();
    // The steps must fill the duration exactly: 60 minutes with a 7-minute interval is rejected
    // (remainder 4), while a 5-minute interval gives 12 steps.
    if (iDuration % iStep != 0) {
        FProblem->setText(Q("Das Intervall muss die Dauer von " + IntToStr(iDuration) + " min teilen."));
        return;
    }
    const auto type = static_cast<TEulerType>(FType->currentData().toInt());
    // The depth table is in memory: a block rain of a week in minutes is a few thousand steps.
    try {
        // If this throws, the assignment never happens, so FSteps stays empty; the message is
        // shown and the chart and table are emptied.
        FSteps = SiteDesignStorm(*FSite, iDuration, *annual, iStep, type);
    } catch (const std::exception& e) {
        FProblem->setText(Q(e.what()));
        FChart->SetSteps({}, 0);
        FTable->setRowCount(0);
        return;
    }
    FProblem->clear();
    // FInfo records the inputs of this computation, so a later save writes what is shown even if
    // the fields have been changed since.
    FInfo = {FSite->SiteText(), FSite->TileText(), FSite->sDataSource, iDuration, *annual, iStep, type};
    FChart->SetSteps(FSteps, iStep);
    // The rows as the file has them, in the desktop's separator.
    const std::string& separator = UserFormat().DecimalSeparator;
    std::vector<std::vector<std::string>> rows;
    // The table is filled from the CSV text itself, so it shows exactly the file's values; empty
    // lines and lines starting with '#' are skipped, and fields split at ';'.
    for (const std::string& line : SplitString(CsvText(), "\n"))
        if (!line.empty() && line.front() != '#')
            rows.push_back(SplitString(line, ";"));
    FTable->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size() && c < 3; ++c) {
            // The '.' becomes the desktop's decimal separator for display only; the file keeps its
            // points.
            auto* item = new QTableWidgetItem(Q(ReplaceAll(rows[r][c], ".", separator)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            FTable->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    FSave->setEnabled(true);
}

std::string TDesignStormTab::CsvText() const
{
    // Empty while no rain is shown, matching SaveCsv's guard.
    return FSteps.empty() ? std::string() : DesignStormCsv(FInfo, FSteps);
}

void TDesignStormTab::SaveCsv()
{
    if (FSteps.empty())
        return;
    GuardedCall("TResultsWindow.SaveDesignStorm", [this] {
        // No target (the dialog was cancelled) writes nothing.
        const std::optional<std::string> target = AskResultsFile(this, {}, *FSite, "Modellregen", kCsvFilter, ".csv");
        if (target)
            WriteDesignStormCsv(*target, FInfo, FSteps);
    });
}

} // namespace nimbora
