// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The map window ("Karte", Ctrl+K): a window of its own that draws every tile of the main
// window's edition filled by its hN for a chosen duration and return period, with the stored
// sites and the current one marked (MapView.h). It follows the main window as the results window
// does: a change of edition, files or sites draws the map anew, once the main window's run has
// read what it needs (the edition in memory, the tile workbook) on its worker.
//
// Pointing at a tile names it and its hN below the map; clicking it shows its values in the
// results window; "Neuer Ort hier" in the context menu opens the location dialog on the point.
// "Karte speichern..." (Ctrl+Shift+S) writes the view as a picture of the window's size with
// heading, legend and source; asked before the map is drawn, it is written once it is.
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "BaseWindow.h"
#include "workflow/EditionMap.h"

class QAction;
class QComboBox;
class QLabel;

namespace nimbora {

class TMapView;
class TNimbora;

class TMapWindow final : public TVemo_Allgemein {
    Q_OBJECT

public:
    explicit TMapWindow(TNimbora& main);

    TMapView* View() const { return FView; }
    // How many readings the window has shown (a map, or why there is none).
    int ShownReadings() const { return FiShownReadings; }
    // The picture "Karte speichern..." writes, in the format of `target`'s extension (PNG, JPEG
    // or BMP; PNG for any other). Raises when it cannot be written.
    void WritePicture(const std::string& target) const;

public slots:
    // Reads the map anew when the main window's edition, files or sites changed since it was
    // drawn (nothing while hidden or while a run of the main window is under way).
    void Follow();
    // Reads the map anew whatever it was (F5).
    void Reread();
    void SavePicture();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowMap(const std::shared_ptr<const TEditionMap>& map, const std::string& sProblem, bool bStopped);
    void FillDurations(const TEditionMap& map);
    void ChoiceChanged();
    void ShowHover(int iTile);
    void SetStatus(const QString& text, bool bProblem);
    void WritePending();

    TNimbora& FMain;
    TMapView* FView = nullptr;
    QComboBox* FDurationBox = nullptr;
    QComboBox* FPeriodBox = nullptr;
    QLabel* FStatusLabel = nullptr;
    QAction* FSaveAction = nullptr;

    // What the shown map was read for (EditionMapKey); a reading under way has set it.
    std::string FsKey;
    bool FbReading = false;
    int FiShownReadings = 0;
    // A picture asked for before the map was drawn.
    std::optional<std::string> FsPendingSave;
};

} // namespace nimbora
