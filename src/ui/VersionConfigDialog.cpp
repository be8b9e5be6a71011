// SPDX-License-Identifier: GPL-3.0-or-later
#include "VersionConfigDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "DialogActions.h"
#include "ErrorDisplay.h"
#include "core/EditionCatalogue.h"
#include "update/WebFile.h"

namespace nimbora {

namespace {

// The name to select the next time the list is filled; emptied by that fill.
std::string sPreselectVersion;

// The catalogue keeps its names as one "#"-separated list and each edition in a section named
// after it: such a name would come back as other editions.
bool IsStorableVersionName(const std::string& name)
{
    // The forbidden characters are '#', brackets, CR and LF. For example, "A#B" would be read back
    // from the list as the two editions "A" and "B".
    return name.find_first_of("#[]\r\n") == std::string::npos;
}

} // namespace

TVersionConfig::TVersionConfig(QWidget* form)
    : TVemo_Allgemein(form)
    , StatusBar1(new QStatusBar(this))
    , FTest(*this, StatusBar1)
{
    setObjectName(QStringLiteral("VersionConfig"));
    // The title bar has no close button, so the dialog is normally left through acOk, which first
    // stops a running server test.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // Each action gets an icon and a tooltip but no text. Its object name is used again to name
    // the place that GuardedCall reports.
    auto action = [this](TActionPicture picture, const QString& hint, const char* name) {
        auto* a = new QAction(ActionPicture(picture), QString(), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        return a;
    };
    acAddVersion = action(TActionPicture::Add, QStringLiteral("neuen Eintrag hinzufügen"), "acAddVersion");
    acDeleteVersion = action(TActionPicture::Delete, QStringLiteral("ausgewählten Eintrag löschen"), "acDeleteVersion");
    acEdit = action(TActionPicture::Edit, QStringLiteral("aktuellen Eintrag bearbeiten"), "acEdit");
    acAbort = action(TActionPicture::Abort, QStringLiteral("Editiervorgang abbrechen"), "acAbort");
    acConfirmNew = action(TActionPicture::Save, QStringLiteral("neuen Eintrag speichern"), "acConfirmNew");
    // acOk is built by hand because it carries the visible text "Schließen" for ActionButton.
    acOk = new QAction(ActionPicture(TActionPicture::Close), QStringLiteral("Schließen"), this);
    acOk->setObjectName(QStringLiteral("acOk"));
    acTestURL = action(TActionPicture::TestUrl, QStringLiteral("prüfen ob der Server verfügbar ist"), "acTestURL");

    // The tool buttons show their action's picture and follow its enabled state;
    // setAutoRaise(false) keeps their frame drawn.
    auto imageButton = [this](QAction* a, const char* name) {
        auto* button = new QToolButton(Panel());
        button->setObjectName(QString::fromLatin1(name));
        button->setDefaultAction(a);
        button->setAutoRaise(false);
        return button;
    };

    auto* layout = new QVBoxLayout(Panel());
    layout->setContentsMargins(26, 16, 16, 10);
    auto* top = new QHBoxLayout;
    cbVersions = new QComboBox(Panel());
    cbVersions->setObjectName(QStringLiteral("cbVersions"));
    top->addWidget(cbVersions, 1);
    top->addWidget(imageButton(acAddVersion, "Button3"));
    top->addWidget(imageButton(acEdit, "Button2"));
    top->addWidget(imageButton(acConfirmNew, "Button7"));
    top->addSpacing(12);
    top->addWidget(imageButton(acDeleteVersion, "Button4"));
    top->addWidget(imageButton(acAbort, "Button5"));
    layout->addLayout(top);
    layout->addSpacing(18);

    auto* fields = new QGridLayout;
    edVersion = new QLineEdit(Panel());
    edVersion->setObjectName(QStringLiteral("edVersion"));
    edUrl = new QLineEdit(Panel());
    edUrl->setObjectName(QStringLiteral("edUrl"));
    auto* nameLabel = new QLabel(QStringLiteral("Versionsname:"), Panel());
    nameLabel->setBuddy(edVersion);
    auto* urlLabel = new QLabel(QStringLiteral("URL:"), Panel());
    urlLabel->setBuddy(edUrl);
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(edVersion, 0, 1, 1, 2);
    fields->addWidget(urlLabel, 1, 0);
    fields->addWidget(edUrl, 1, 1);
    fields->addWidget(imageButton(acTestURL, "Button6"), 1, 2);
    fields->setColumnStretch(1, 1);
    layout->addLayout(fields);
    layout->addStretch(1);

    auto* bottom = new QHBoxLayout;
    cbUpdater = new QCheckBox(QStringLiteral("Updater ist aktiv"), Panel());
    cbUpdater->setObjectName(QStringLiteral("cbUpdater"));
    bottom->addWidget(cbUpdater);
    bottom->addStretch(1);
    bottom->addWidget(ActionButton(acOk, Panel(), "Button1"));
    layout->addLayout(bottom);

    setMinimumWidth(290);
    // The width is at least 303 pixels or the size hint, and the height is fixed to at least 240,
    // so the dialog can only be resized sideways.
    resize(std::max(303, sizeHint().width()), 240);
    setFixedHeight(std::max(240, sizeHint().height()));

    // activated fires only on a choice by the user. The setCurrentIndex calls in FillVersions do
    // not fire it, which is why FillVersions calls ShowSelectedVersion itself.
    connect(cbVersions, &QComboBox::activated, this,
            [this] { GuardedCall("TVersionConfig.cbVersionsChange", [&] { cbVersionsChange(); }); });
    connect(edVersion, &QLineEdit::textChanged, this, [this] { edUrlChange(); });
    connect(edUrl, &QLineEdit::textChanged, this, [this] { edUrlChange(); });
    const std::pair<QAction*, void (TVersionConfig::*)()> handlers[] = {
        {acAddVersion, &TVersionConfig::acAddVersionExecute},
        {acEdit, &TVersionConfig::acEditExecute},
        {acConfirmNew, &TVersionConfig::acConfirmNewExecute},
        {acDeleteVersion, &TVersionConfig::acDeleteVersionExecute},
        {acAbort, &TVersionConfig::acAbortExecute},
        {acTestURL, &TVersionConfig::acTestURLExecute},
    };
    for (const auto& [a, handler] : handlers) {
        // For example, acEdit gives "TVersionConfig.acEditExecute".
        const std::string where = "TVersionConfig." + a->objectName().toStdString() + "Execute";
        connect(a, &QAction::triggered, this,
                [this, where, handler = handler] { GuardedCall(where, [&] { (this->*handler)(); }); });
    }
    // acOk is not wrapped in GuardedCall.
    connect(acOk, &QAction::triggered, this, [this] { acOkExecute(); });
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // The status bar goes below the panel; FTest was given it in the initializer list and shows
    // its progress text there.
    WindowLayout()->addWidget(StatusBar1);

    // The list is filled first, so that ToViewMode can enable Edit and Delete from the current
    // selection.
    FillVersions();
    ToViewMode();
}

// The chosen name, or else the last stored one, is preselected. The catalogue is saved to sIni
// however the dialog was closed, and the function always returns true.
bool TVersionConfig::Dlg(QWidget* form, const std::string& sIni, bool& bUpdaterActive, const std::string& sVersion)
{
    if (!sVersion.empty()) {
        sPreselectVersion = sVersion;
    } else {
        const std::vector<std::string> names = GetVersionNames();
        sPreselectVersion = names.empty() ? std::string() : names.back();
    }
    TVersionConfig dialog(form);
    dialog.cbUpdater->setChecked(bUpdaterActive);
    dialog.exec();
    bUpdaterActive = dialog.cbUpdater->isChecked();
    SaveVersions(sIni);
    return true;
}

void TVersionConfig::FillVersions()
{
    const int k = cbVersions->currentIndex();
    // A pending preselection wins over the current entry and is used only once. The match is
    // case-insensitive, and without a match the last entry is chosen.
    QString name = QString::fromStdString(sPreselectVersion);
    sPreselectVersion.clear();
    if (k != -1 && name.isEmpty())
        name = cbVersions->itemText(k);
    cbVersions->clear();
    for (const std::string& version : GetVersionNames())
        cbVersions->addItem(QString::fromStdString(version));
    const int found = name.isEmpty() ? -1 : cbVersions->findText(name, Qt::MatchFixedString);
    if (found >= 0) {
        cbVersions->setCurrentIndex(found);
        ShowSelectedVersion();
        return;
    }
    // With an empty list the name and URL fields are left as they were.
    if (cbVersions->count() == 0)
        return;
    cbVersions->setCurrentIndex(cbVersions->count() - 1);
    ShowSelectedVersion();
}

void TVersionConfig::ShowSelectedVersion()
{
    // The fields are cleared first, so they stay empty when nothing is selected.
    edVersion->clear();
    edUrl->clear();
    if (cbVersions->currentIndex() < 0)
        return;
    const TKOSTRA_LinkData rec = FindVersion(cbVersions->currentText().toStdString());
    edVersion->setText(QString::fromStdString(rec.sVersNr));
    edUrl->setText(QString::fromStdString(rec.sUrl));
    // A long address shows its beginning, where the server is named.
    edUrl->setCursorPosition(0);
}

void TVersionConfig::UpdateActionStates()
{
    const bool editing = Fvc == vcAdd || Fvc == vcEdit;
    const bool selected = cbVersions->currentIndex() >= 0;
    acAddVersion->setEnabled(!editing);
    acEdit->setEnabled(!editing && selected);
    acDeleteVersion->setEnabled(!editing && selected);
    acAbort->setEnabled(editing);
    acOk->setEnabled(!editing);
    acTestURL->setEnabled(!edUrl->text().isEmpty());
    // Save is always disabled here; edUrlChange enables it on the next edit. Even Edit therefore
    // needs a change to a field before Save becomes active.
    acConfirmNew->setEnabled(false);
    edVersion->setEnabled(editing);
    edUrl->setEnabled(editing);
}

void TVersionConfig::UpdateCaption()
{
    const char* mode = Fvc == vcAdd ? " (Hinzufügen)" : Fvc == vcEdit ? " (Editieren)" : "";
    setWindowTitle(QStringLiteral("Versionskonfiguration") + QString::fromUtf8(mode));
}

void TVersionConfig::ToViewMode()
{
    Fvc = vcView;
    UpdateActionStates();
    UpdateCaption();
}

void TVersionConfig::edUrlChange()
{
    // Save needs editing mode, which is the only time the URL field is enabled, and both fields
    // filled. In acAddVersionExecute the clear() calls run this while the fields are still
    // disabled.
    acConfirmNew->setEnabled(edUrl->isEnabled() && !edVersion->text().isEmpty() && !edUrl->text().isEmpty());
    acTestURL->setEnabled(!edUrl->text().isEmpty());
}

void TVersionConfig::cbVersionsChange()
{
    ShowSelectedVersion();
    UpdateActionStates();
    UpdateCaption();
}

void TVersionConfig::acAddVersionExecute()
{
    Fvc = vcAdd;
    edVersion->clear();
    edUrl->clear();
    UpdateActionStates();
    UpdateCaption();
    edVersion->setFocus();
}

void TVersionConfig::acEditExecute()
{
    if (cbVersions->currentIndex() < 0)
        return;
    Fvc = vcEdit;
    UpdateActionStates();
    UpdateCaption();
    edVersion->setFocus();
}

void TVersionConfig::acConfirmNewExecute()
{
    if (edVersion->text().isEmpty() || edUrl->text().isEmpty())
        return;
    const std::string name = edVersion->text().toStdString();
    const std::string url = edUrl->text().toStdString();
    const std::string selected = cbVersions->currentText().toStdString();
    // Adding requires a new name; editing lets IsVersionNameFree decide from the old and the new
    // name.
    if (!IsStorableVersionName(name) || (Fvc == vcAdd && VersionExists(name)) ||
        (Fvc == vcEdit && !IsVersionNameFree(selected, name))) {
        showmessage("Es wurde keine gültige Version angegeben!");
        return;
    }
    // The edition and its sheet data are stored or renamed together. The new name is then
    // preselected so that the refill shows it.
    if (Fvc == vcAdd) {
        StoreVersion(NewVersion(name, url));
        StoreSheetData(NewSheetData(name));
    } else {
        RenameVersion(selected, name, url);
        RenameSheetData(selected, name);
    }
    sPreselectVersion = name;
    FillVersions();
    ToViewMode();
}

void TVersionConfig::acDeleteVersionExecute()
{
    const int k = cbVersions->currentIndex();
    if (k < 0)
        return;
    // A mistaken click would lose the edition's settings: only Yes deletes.
    QMessageBox question(QMessageBox::Warning, QApplication::applicationDisplayName(),
                         QStringLiteral("Soll die Version %1 gelöscht werden?").arg(cbVersions->itemText(k)),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::No);
    question.setEscapeButton(QMessageBox::No);
    if (question.exec() != QMessageBox::Yes)
        return;
    DeleteVersion(cbVersions->itemText(k).toStdString());
    cbVersions->removeItem(k);
    // The entry that moved into the deleted place is selected, or else the new last one. For
    // example, deleting index 2 of 3 selects index 1. FillVersions then keeps that selection by
    // name.
    cbVersions->setCurrentIndex(k < cbVersions->count() ? k : cbVersions->count() - 1);
    FillVersions();
    // Edit and delete have nothing to work on once the list is empty.
    UpdateActionStates();
}

void TVersionConfig::acAbortExecute()
{
    // Refilling reloads the fields from the catalogue, which discards whatever was typed.
    FillVersions();
    ToViewMode();
}

void TVersionConfig::acTestURLExecute()
{
    if (FTest.Running())
        return;
    const std::string sUrl = edUrl->text().toStdString();
    bool reachable = false;
    bool stopped = false;
    SetTesting(true);
    try {
        // reachable is read only after Run returns. Each progress callback of the request checks
        // the stop token, which ends the test with EStopped.
        FTest.Run("Server wird geprüft ... (Esc bricht ab)", [&](const TStopToken& stop) {
            reachable =
                IsUrlReachable(sUrl, THttpOptions(), [&stop](std::int64_t, std::int64_t) { stop.ThrowIfRequested(); });
        });
    } catch (const EStopped&) {
        stopped = true;
    }
    SetTesting(false);
    // A close asked for during the test through acOk is carried out here, once the test has ended.
    if (FTest.CloseRequested()) {
        accept();
        return;
    }
    if (stopped) {
        StatusBar1->showMessage(QStringLiteral("Prüfung abgebrochen."));
        return;
    }
    showmessage(reachable ? "Server wurde erfolgreich angesprochen!" : "Server konnte nicht erreicht werden!");
}

void TVersionConfig::acOkExecute()
{
    // While a test runs, StopToClose keeps the dialog open; acTestURLExecute then accepts it when
    // the test returns.
    if (!FTest.StopToClose())
        accept();
}

void TVersionConfig::SetTesting(bool bTesting)
{
    cbVersions->setEnabled(!bTesting);
    cbUpdater->setEnabled(!bTesting);
    // acOk stays enabled during a test so that the dialog can still be closed. Afterwards the
    // states are worked out again from the mode and the field contents.
    if (bTesting) {
        edVersion->setEnabled(false);
        edUrl->setEnabled(false);
        for (QAction* a : {acAddVersion, acDeleteVersion, acEdit, acAbort, acConfirmNew, acTestURL})
            a->setEnabled(false);
        return;
    }
    UpdateActionStates();
    edUrlChange();
}

} // namespace nimbora
