// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlaceSearchDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "DialogActions.h"
#include "ErrorDisplay.h"
#include "PopupComboBoxButton.h"
#include "frame/StringUtils.h"
#include "geocoding/Geocoding.h"
#include "workflow/UserInterface.h"

namespace nimbora {

namespace {

// Key of the stored search history, read in the constructor and written by SaveSearches.
constexpr const char* kOldSearches = "oldsearches";

// A function-local static, created on first use, so the factory exists whenever
// SetGeoCodingFactory or a constructor reaches it; empty until set.
TKOSTRAOSM::TGeoCodingFactory& GeoCodingFactory()
{
    static TKOSTRAOSM::TGeoCodingFactory factory;
    return factory;
}

} // namespace

// Only dialogs constructed afterwards see the new factory: each dialog creates its geocoder once,
// in its constructor.
void TKOSTRAOSM::SetGeoCodingFactory(TGeoCodingFactory factory)
{
    GeoCodingFactory() = std::move(factory);
}

// FSearch is given StatusBar1, which is valid only because StatusBar1 is declared, and therefore
// initialised, before FSearch; reordering those members would break this.
TKOSTRAOSM::TKOSTRAOSM(QWidget* owner)
    : TVemo_Allgemein(owner)
    , edSearch(nullptr)
    , lbResults(nullptr)
    , acOSM(new QAction(ActionPicture(TActionPicture::Search), QStringLiteral("Suchen"), this))
    , AcOk(new QAction(ActionPicture(TActionPicture::Ok), QStringLiteral("&Übernehmen"), this))
    , AcCancel(new QAction(ActionPicture(TActionPicture::Cancel), QStringLiteral("&Abbrechen"), this))
    , StatusBar1(new QStatusBar(this))
    , FSearch(*this, StatusBar1)
{
    setObjectName(QStringLiteral("KOSTRAOSM"));
    setWindowTitle(QStringLiteral("KOSTRAOSM"));
    setMinimumSize(369, 330);
    resize(369, 330);

    auto* layout = new QVBoxLayout(Panel());
    auto* groupAddress = new QGroupBox(QStringLiteral(" Adresse "), Panel());
    groupAddress->setObjectName(QStringLiteral("GroupBox1"));
    auto* addressLayout = new QVBoxLayout(groupAddress);
    edSearch = new TPopupComboBoxButton(groupAddress);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->SetShowButtonHint(false);
    edSearch->SetButton_Enabled(false);
    addressLayout->addWidget(edSearch);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(ActionButton(acOSM, groupAddress, "Button3"));
    searchRow->addStretch(1);
    addressLayout->addLayout(searchRow);
    layout->addWidget(groupAddress);

    auto* groupResults = new QGroupBox(QStringLiteral(" Suchergebnisliste "), Panel());
    groupResults->setObjectName(QStringLiteral("GroupBox2"));
    auto* resultsLayout = new QVBoxLayout(groupResults);
    lbResults = new QListWidget(groupResults);
    lbResults->setObjectName(QStringLiteral("lbResults"));
    resultsLayout->addWidget(lbResults);
    layout->addWidget(groupResults, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ActionButton(AcCancel, Panel(), "Button2"));
    QPushButton* ok = ActionButton(AcOk, Panel(), "Button1");
    // Enter in the search field searches; on a focused button it presses that one.
    ok->setDefault(true);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    WindowLayout()->addWidget(StatusBar1);

    // OK stays off until RefreshResults selects a result.
    AcOk->setEnabled(false);
    connect(acOSM, &QAction::triggered, this,
            [this] { GuardedCall("TKOSTRAOSM.acOSMExecute", [&] { acOSMExecute(); }); });
    connect(AcOk, &QAction::triggered, this, [this] { AcOkExecute(); });
    connect(AcCancel, &QAction::triggered, this, [this] { AcCancelExecute(); });
    // A double-click takes the result as OK does.
    connect(lbResults, &QListWidget::itemDoubleClicked, this, [this] { AcOkExecute(); });
    // Typing in the field or picking a history entry re-evaluates the search button, the delete
    // button and the results.
    edSearch->SetOnAuswahlChange([this](TPopupComboBoxButton*) { edSearchAuswahlChange(); });
    edSearch->SetOnButtonClick([this](TPopupComboBoxButton*) {
        GuardedCall("TKOSTRAOSM.edSearchButtonClick", [&] { edSearchButtonClick(); });
    });
    edSearch->SetOnKeyPress([this](TPopupComboBoxButton*, QChar& key) {
        GuardedCall("TKOSTRAOSM.edSearchKeyPress", [&] {
            // The Enter that searched is used up: it must not go on to the default button.
            if (key == QLatin1Char('\r') && acOSM->isEnabled()) {
                acOSMExecute();
                // A null key makes the box's event filter swallow the key press.
                key = QChar();
            }
        });
    });

    // Stored entries are separated by ";"; empty pieces (the leading one) are no entries.
    for (const std::string& line : SplitLines(ReplaceAll(GetRegKey(kOldSearches, "", true), ";", "\n"))) {
        if (!line.empty())
            edSearch->Auswahl_Add(line);
    }
    // Without a factory the default TGeoCoding is used; Fgeo is never null afterwards, which
    // RefreshResults relies on.
    Fgeo = GeoCodingFactory() ? GeoCodingFactory()() : std::make_unique<TGeoCoding>();
    // At most ten results are listed, however many the geocoder returns.
    FGlobalSearchData.iLimit = 10;
    // Sets the buttons from the field's text, since loading the history raises no change.
    edSearchAuswahlChange();
}

TKOSTRAOSM::~TKOSTRAOSM()
{
    // The history is saved before FormDestroy runs.
    GuardedCall("TKOSTRAOSM.FormDestroy", [&] { SaveSearches(); });
    FormDestroy();
}

// Writes ";Berlin;Hamburg" for two entries, skipping empty ones; an empty history writes "".
void TKOSTRAOSM::SaveSearches()
{
    std::string text;
    for (int i = 0; i < edSearch->Auswahl_Count(); ++i) {
        const std::string entry = edSearch->Auswahl_Items(i);
        if (!entry.empty())
            text += ";" + entry;
    }
    // An emptied history is written as well: keeping the former value would bring back the
    // entries the user deleted.
    SetRegKey(kOldSearches, text, true);
}

bool TKOSTRAOSM::Dlg(QWidget* owner, TLocation& rLocation)
{
    TKOSTRAOSM dialog(owner);
    // The match is case-insensitive (MatchFixedString), so "gießen" selects a stored "Gießen"
    // rather than adding a second entry. No search runs here; the user starts it.
    if (!rLocation.sPlace.empty()) {
        if (dialog.edSearch->Auswahl_IndexOf(rLocation.sPlace) < 0)
            dialog.edSearch->Auswahl_Add(rLocation.sPlace);
        dialog.edSearch->SetAuswahl_ItemIndex(dialog.edSearch->Auswahl_IndexOf(rLocation.sPlace));
    }
    // Selecting by index raises no change event, so the button state is set here explicitly.
    dialog.edSearchAuswahlChange();
    // Cancelling, or closing without a selected row, leaves rLocation untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.lbResults->currentRow() < 0)
        return false;
    rLocation = dialog.GetLocation();
    return true;
}

TLocation TKOSTRAOSM::GetLocation() const
{
    TLocation location;
    const QListWidgetItem* item = lbResults->currentItem();
    if (Fgeo == nullptr || item == nullptr)
        return location;
    location.sPlace = item->text().toStdString();
    double dLon = 0;
    double dLat = 0;
    // The item's data is its index into the geocoder's results; if that position does not convert,
    // 0 and 0 remain.
    if (Fgeo->osm_lonlat(dLon, dLat, item->data(Qt::UserRole).toInt())) {
        location.dLon = dLon;
        location.dLat = dLat;
    }
    return location;
}

// Rebuilds the list from the geocoder's current results, selects the first and adds the field's
// text to the history when missing.
void TKOSTRAOSM::RefreshResults()
{
    lbResults->clear();
    for (int i = 0; i < Fgeo->ResultCount() && lbResults->count() < FGlobalSearchData.iLimit; ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(Fgeo->getDisplayName(i)), lbResults);
        item->setData(Qt::UserRole, i);
    }
    if (lbResults->count() > 0)
        lbResults->setCurrentRow(0);

    const std::string text = edSearch->Auswahl_Text();
    bool known = false;
    // This comparison is exact and case-sensitive, unlike Auswahl_IndexOf in Dlg.
    for (int i = 0; i < edSearch->Auswahl_Count() && !known; ++i)
        known = edSearch->Auswahl_Items(i) == text;
    if (!text.empty() && !known)
        edSearch->Auswahl_Add(text);

    AcOk->setEnabled(lbResults->currentRow() >= 0);
}

void TKOSTRAOSM::edSearchAuswahlChange()
{
    GuardedCall("TKOSTRAOSM.edSearchAuswahlChange", [&] {
        acOSM->setEnabled(!edSearch->Auswahl_Text().empty());
        edSearch->ChangeButtonIcon(acOSM->isEnabled() ? Loeschenaktiv : loescheninaktiv);
        RefreshResults();
    });
}

void TKOSTRAOSM::acOSMExecute()
{
    // Also guards Enter pressed again while a search is running.
    const std::string text = edSearch->Auswahl_Text();
    if (text.empty() || FSearch.Running())
        return;
    std::string sFailure;
    bool bStopped = false;
    {
        // However the search ends, the geocoder stops reporting and the controls come back.
        struct TSearching {
            TKOSTRAOSM& dialog;
            explicit TSearching(TKOSTRAOSM& d)
                : dialog(d)
            {
                dialog.SetSearching(true);
            }
            ~TSearching()
            {
                dialog.Fgeo->SetProgress({});
                dialog.SetSearching(false);
            }
            TSearching(const TSearching&) = delete;
            TSearching& operator=(const TSearching&) = delete;
        } const searching(*this);
        try {
            FSearch.Run("Suche nach „" + ShortForMessage(text) + "“ ... (Esc bricht ab)", [&](const TStopToken& stop) {
                // ThrowIfRequested aborts Retrieve from within the geocoder once a stop is asked;
                // the catch below takes EStopped as a cancelled search.
                Fgeo->SetProgress([&stop](std::int64_t, std::int64_t) { stop.ThrowIfRequested(); });
                // The failure is kept and reported only after the controls are back.
                if (!Fgeo->Retrieve(text, WGS84))
                    sFailure = Fgeo->LastFailure();
            });
        } catch (const EStopped&) {
            bStopped = true;
        }
    }
    // Runs after success, stop and failure alike; the list shows whatever the geocoder holds then.
    RefreshResults();
    // A close asked during the search, held off by closeEvent, is carried out now that the worker
    // has ended.
    if (FSearch.CloseRequested()) {
        reject();
        return;
    }
    if (bStopped)
        StatusBar1->showMessage(QStringLiteral("Suche abgebrochen."));
    else if (!sFailure.empty())
        UI().Message(sFailure, TMessageKind::Error);
}

void TKOSTRAOSM::SetSearching(bool bSearching)
{
    // Disabling the focused field would hand the focus to a button; it comes back afterwards.
    if (bSearching)
        FFocusBeforeSearch = focusWidget();
    edSearch->setEnabled(!bSearching);
    lbResults->setEnabled(!bSearching);
    if (bSearching) {
        acOSM->setEnabled(false);
        AcOk->setEnabled(false);
    } else {
        acOSM->setEnabled(!edSearch->Auswahl_Text().empty());
        AcOk->setEnabled(lbResults->currentRow() >= 0);
        if (FFocusBeforeSearch != nullptr && FFocusBeforeSearch->isEnabled())
            FFocusBeforeSearch->setFocus(Qt::OtherFocusReason);
    }
}

void TKOSTRAOSM::AcCancelExecute()
{
    // During a search Cancel only stops it; the dialog stays open.
    if (FSearch.Running())
        FSearch.Stop();
    else
        reject();
}

void TKOSTRAOSM::closeEvent(QCloseEvent* event)
{
    // The search's worker uses the dialog's geocoder: the dialog closes once it has stopped.
    if (FSearch.StopToClose()) {
        // The close is refused while the worker still runs; acOSMExecute rejects the dialog once
        // it has ended.
        event->ignore();
        return;
    }
    TVemo_Allgemein::closeEvent(event);
}

void TKOSTRAOSM::edSearchButtonClick()
{
    // Removing the field's own text also empties the field, so RefreshResults does not add it back
    // to the history.
    edSearch->Auswahl_Remove(edSearch->Auswahl_Text());
    edSearchAuswahlChange();
    lbResults->clear();
    RefreshResults();
}

void TKOSTRAOSM::AcOkExecute()
{
    // Ignores OK and double-clicks while no result is selected.
    if (lbResults->currentRow() >= 0)
        accept();
}

} // namespace nimbora
