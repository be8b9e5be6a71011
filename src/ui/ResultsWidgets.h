// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parts the results window's tabs share, so that their tables and messages look alike.
#include <QStringList>
#include <optional>
#include <string>

#include "workflow/SiteResults.h"

class QLabel;
class QTableWidget;
class QWidget;

namespace nimbora {

// A read-only table of values with the column heads `headers`, without row heads, its rows as
// high as their text (so that an edition's 22 durations fit without scrolling).
QTableWidget* MakeValueTable(QWidget* parent, const char* name, const QStringList& headers);
// A label that says in red why a tab shows no values, wrapped to its width.
QLabel* MakeProblemLabel(QWidget* parent, const char* name);
// The save dialog's filter for the tabs' CSV files (";"-separated).
inline constexpr const char* kCsvFilter = "CSV-Datei (Semikolon)|*.csv|Alle Dateien|*.*";
// The save dialog for a file of the site's results, proposing "<site>-<sWhat><extension>" in
// `sFolder` (the home folder when it is empty or gone); the extension and the overwrite question
// as AskSaveTarget handles them. nullopt when the user cancelled.
std::optional<std::string> AskResultsFile(QWidget* owner, std::string sFolder, const TSiteDepths& site,
                                          const std::string& sWhat, const std::string& filter,
                                          const std::string& extension);
// The step between the labels of a chart's value axis: 1, 2 or 5 times a power of ten, giving
// about `count` steps up to `top` (above 0).
double AxisStep(double top, int count);

} // namespace nimbora
