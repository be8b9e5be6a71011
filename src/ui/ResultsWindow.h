// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results window ("Werte anzeigen", Ctrl+E): a window of its own beside the main window that
// shows the values of the main window's current location and follows it, the location and the
// edition alike. Its first tab, "Tabelle", holds the depths by duration and return period, or
// what is derived from them (workflow/ResultsTable.h), in the user's number format;
// "Kurven" draws the depths over the duration, "Nachbarn" shows the tiles around the site's,
// "Wiederkehrzeit" says how rare measured rains are there, "Modellregen" gives a design storm.
//
// The values come from the edition in memory. They are read as every long run of the main
// window is, on its worker thread with its status bar and Cancel, so that this window keeps
// painting; once the edition is in memory a change of location costs no reading. Ctrl+C copies
// the table (or the selected cells) as tab-separated text; "Als CSV speichern..." writes it for
// a spreadsheet. The window lives as long as the main window, which owns it; closing it hides it.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "BaseWindow.h"
#include "workflow/ResultsTable.h"
#include "workflow/SiteResults.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace nimbora {

class TCurvesTab;
class TDesignStormTab;
class TNeighboursTab;
class TNimbora;
class TReturnPeriodTab;

class TResultsWindow final : public TVemo_Allgemein {
    Q_OBJECT

public:
    explicit TResultsWindow(TNimbora& main);

    // The text Ctrl+C puts on the clipboard: the whole table with its header, or with several
    // cells selected only those (one line per row of the selection, its cells separated by tabs).
    QString CopyText() const;
    // How many readings the window has shown (values, or why there are none), for a caller that
    // waits for the next one.
    int ShownReadings() const { return FiShownReadings; }

public slots:
    // Reads the values anew when the main window's location or edition changed since they were
    // shown (nothing while the window is hidden or a run of the main window is under way: the
    // run's end calls again).
    void Follow();
    // Shows the values of tile `iTile` (a tile of the map) until the main window's location or
    // edition changes; nothing while a reading is under way.
    void ShowTile(std::int32_t iTile);
    // Reads the values anew whatever they were (F5), after a stopped reading, say.
    void Reread();
    void CopyToClipboard();
    void SaveCsv();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reads on the main window's worker with `read`, the values then stand for `key`.
    void StartReading(const std::string& key, const std::function<TCurrentSite(TNimboraController&)>& read);
    void ShowSite(const TCurrentSite& current, bool bStopped);
    void FillTable();
    void SetStatus(const QString& text, bool bProblem);

    TNimbora& FMain;
    QLabel* FSiteLabel = nullptr;
    QLabel* FTileLabel = nullptr;
    QTabWidget* FTabs = nullptr;
    QComboBox* FKindBox = nullptr;
    QTableWidget* FTable = nullptr;
    QLabel* FNoteLabel = nullptr;
    QLabel* FStatusLabel = nullptr;
    QPushButton* FCsvButton = nullptr;
    TCurvesTab* FCurvesTab = nullptr;
    TNeighboursTab* FNeighboursTab = nullptr;
    TReturnPeriodTab* FReturnPeriodTab = nullptr;
    TDesignStormTab* FDesignStormTab = nullptr;

    // What the shown values were read for (CurrentSiteKey); a reading under way has set it.
    std::string FsKey;
    bool FbReading = false;
    int FiShownReadings = 0;
    std::optional<TSiteDepths> FSite;
    TResultsTable FTableValues;
};

} // namespace nimbora
