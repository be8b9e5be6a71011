// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parts the results window's tabs share, so that their tables and messages look alike.
#include <QStringList>

class QLabel;
class QTableWidget;
class QWidget;

namespace nimbora {

// A read-only table of values with the column heads `headers`, without row heads, its rows as
// high as their text (so that an edition's 22 durations fit without scrolling).
QTableWidget* MakeValueTable(QWidget* parent, const char* name, const QStringList& headers);
// A label that says in red why a tab shows no values, wrapped to its width.
QLabel* MakeProblemLabel(QWidget* parent, const char* name);

} // namespace nimbora
