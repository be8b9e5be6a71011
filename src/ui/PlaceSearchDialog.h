// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TKOSTRAOSM, the place search: the user types a place name or address, searches it with the
// geocoder, picks one of at most ten results and hands its name and position back. The search
// texts are kept as a history in the window's value "oldsearches" (";Berlin;Hamburg").
//
//   TLocation place{"Gießen"};
//   if (TKOSTRAOSM::Dlg(this, place))
//       use(place.sPlace, place.dLat, place.dLon);
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "geocoding/GlobalSearchData.h"
#include "ui/BaseWindow.h"
#include "ui/DialogStep.h"

class QAction;
class QListWidget;
class QStatusBar;

namespace nimbora {

class TGeoCoding;
class TPopupComboBoxButton;

struct TLocation {
    std::string sPlace; // on entry the text to search; on return the result's display name
    double dLon = 0;    // longitude in decimal degrees, on return
    double dLat = 0;    // latitude in decimal degrees, on return
};

class TKOSTRAOSM : public TVemo_Allgemein {
    Q_OBJECT

public:
    // Shows the dialog modally over `owner`; true when the user confirmed a result, which then
    // replaces `rLocation` (a result without a readable position comes with 0 and 0). False
    // leaves `rLocation` unchanged.
    static bool Dlg(QWidget* owner, TLocation& rLocation);

    // Where the dialog's geocoder comes from; empty (the default) reads the server
    // configuration as the program does. Tests point it at their own server.
    using TGeoCodingFactory = std::function<std::unique_ptr<TGeoCoding>()>;
    static void SetGeoCodingFactory(TGeoCodingFactory factory);

    explicit TKOSTRAOSM(QWidget* owner);
    ~TKOSTRAOSM() override;

    // The selected result: its display name, and its position when that converts.
    TLocation GetLocation() const;

    // Searches the text of the search field (the search button and Enter in the field). The
    // request runs off the window's thread: the dialog paints meanwhile, and Esc or "Abbrechen"
    // stop the search (the dialog stays open with the previous results).
    void acOSMExecute();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The history into "oldsearches", also when the user emptied it.
    void SaveSearches();
    void RefreshResults();
    void edSearchAuswahlChange();
    void edSearchButtonClick();
    void AcOkExecute();
    void AcCancelExecute();
    // The controls that start a search or take a result, off while a search runs.
    void SetSearching(bool bSearching);

    std::unique_ptr<TGeoCoding> Fgeo;
    TGlobalSearchData FGlobalSearchData;
    TPopupComboBoxButton* edSearch;
    QListWidget* lbResults;
    QAction* acOSM;
    QAction* AcOk;
    QAction* AcCancel;
    QStatusBar* StatusBar1;
    TDialogStep FSearch;
    QPointer<QWidget> FFocusBeforeSearch;
};

} // namespace nimbora
