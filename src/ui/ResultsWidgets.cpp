// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResultsWidgets.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <cmath>

#include "DpiScaling.h"
#include "QtUserInterface.h"
#include "frame/FileNames.h"
#include "workflow/UserInterface.h"

namespace nimbora {

QTableWidget* MakeValueTable(QWidget* parent, const char* name, const QStringList& headers)
{
    // The table starts with no rows, and callers set the row count as they fill it.
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font height plus 6 pixels, scaled to the parent's DPI, so they do not
    // grow or shrink with their contents.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + ScaleDpi(6, parent));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return table;
}

QLabel* MakeProblemLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #a00000;"));
    return label;
}

std::optional<std::string> AskResultsFile(QWidget* owner, std::string sFolder, const TSiteDepths& site,
                                          const std::string& sWhat, const std::string& filter,
                                          const std::string& extension)
{
    // The home folder stands in when no folder was saved, or when the saved one cannot be reached
    // even after DirectoryExistsReconnect.
    if (sFolder.empty() || !DirectoryExistsReconnect(sFolder))
        sFolder = QDir::homePath().toStdString();
    TQtUserInterface ui(owner);
    // The proposed path is the folder with a trailing separator, then the location as a file name,
    // "-", sWhat and the extension, for example ".../<location>-Werte.csv".
    return AskSaveTarget(ui, filter, extension,
                         WithTrailingSep(sFolder) + FileNameFromText(site.kld.sLocation, "KOSTRA") + "-" + sWhat +
                             extension);
}

double AxisStep(double top, int count)
{
    // Worked example for top 87 and count 5: raw is 17.4, log10 gives 1.24, floor gives 1 and
    // power is 10; 17.4 exceeds 10 but not 20, so the step is 20.
    const double raw = top / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double f : {1.0, 2.0, 5.0})
        if (raw <= f * power)
            return f * power;
    // This is reached only when raw exceeds 5 times the power, for example raw 7 with power 1,
    // which gives 10.
    return 10 * power;
}

} // namespace nimbora
